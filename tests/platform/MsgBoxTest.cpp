#include "platform/MsgBox.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace
{

// Leaves no handler behind for the next test.
class MessageBoxes : public ::testing::Test
{
protected:
    void TearDown() override { SetMessageBoxHandler({}); }
};

} // namespace

TEST_F(MessageBoxes, HandlerAnswersOnTheCallingThread)
{
    MessageBoxRequest seen;
    std::thread::id answeredOn;
    SetMessageBoxHandler([&](const MessageBoxRequest& req) {
        seen = req;
        answeredOn = std::this_thread::get_id();
        return IDYES;
    });
    EXPECT_EQ(MessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Zelkor"),
                         MB_YESNOCANCEL | MB_ICONQUESTION),
              IDYES);
    EXPECT_EQ(seen.text, QStringLiteral("Сохранить изменения?"));
    EXPECT_EQ(seen.caption, QStringLiteral("Zelkor"));
    EXPECT_EQ(seen.type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    std::thread::id worker;
    int answer = 0;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        answer = MessageBox(QStringLiteral("x"), QStringLiteral("y"), MB_OK);
    });
    t.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(answeredOn, worker);
}

TEST_F(MessageBoxes, InstallingReturnsThePreviousHandler)
{
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    MessageBoxHandler previous = SetMessageBoxHandler([](const MessageBoxRequest&) { return IDNO; });
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous({}), IDOK);
    EXPECT_EQ(MessageBox({}, {}, MB_YESNO), IDNO);
}

// The test program has no GUI application: a box without a handler is written to stderr and
// answered with the default button.
TEST_F(MessageBoxes, WithoutHandlerOrGuiTheDefaultAnswerIsGiven)
{
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const int answer = MessageBox(QStringLiteral("Файл не найден"), QStringLiteral("Zelkor"), c.type);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << "type " << c.type;
        EXPECT_EQ(printed, "Zelkor: Файл не найден\n");
    }
}
