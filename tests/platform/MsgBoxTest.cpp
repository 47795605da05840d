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

namespace
{

// Where a shown box may break a line that has no blank: after a path separator and within a long
// run; never inside rich text, between the halves of a surrogate pair or before a mark.
TEST(BoxText, BreaksGoWhereALineMayBreak)
{
    const QString zw(QChar(0x200B));
    const QString x24(24, QLatin1Char('x'));
    const QString smile = QString::fromUtf16(u"\U0001F600");
    const struct {
        const char* what;
        QString text, shown;
    } cases[] = {
        {"separators", QStringLiteral("/a/b\\c"), "/" + zw + "a/" + zw + "b\\" + zw + "c"},
        {"a separator before a blank or at the end", QStringLiteral("км / ч /"), QStringLiteral("км / ч /")},
        {"short words", QStringLiteral("Файл не найден"), QStringLiteral("Файл не найден")},
        {"a long run", x24 + x24 + "x", x24 + zw + x24 + zw + "x"},
        {"a run of 24", x24 + " " + x24, x24 + " " + x24},
        {"a surrogate pair", QString(23, QLatin1Char('x')) + smile + "x",
         QString(23, QLatin1Char('x')) + smile + zw + "x"},
        {"a mark", x24 + QChar(0x0301) + "x", x24 + QChar(0x0301) + zw + "x"},
        {"rich text", QStringLiteral("<b>a/b</b>"), QStringLiteral("<b>a/b</b>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BreakableText(c.text), c.shown) << c.what;
}

} // namespace
