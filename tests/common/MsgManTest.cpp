/*
 * Tests the message boxes of CMsgMan without showing any. The fixture installs its own handler,
 * which records each request and returns a scripted button. A test fills the script first, makes
 * the call, then compares the returned value and the recorded request.
 */
#include "common/MsgMan.h"

#include "platform/MsgBox.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{

// Answers every box from a script and records what was asked.
class MsgManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler captures this, so it must not outlive the fixture; the one it replaces is
        // kept for TearDown.
        m_previous = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            m_asked.push_back(r);
            // With the script used up a box is answered with OK, so front() is not called on an
            // empty deque.
            if (m_answers.empty())
                return IDOK;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    void TearDown() override { platform::SetMessageBoxHandler(m_previous); }

    platform::MessageBoxHandler m_previous;
    std::deque<int> m_answers;
    std::vector<platform::MessageBoxRequest> m_asked;
};

TEST_F(MsgManTest, BoxesCarryTheirTextCaptionAndKind)
{
    const QString app = QStringLiteral("TestCommon");
    const struct {
        const char* name;
        std::function<int()> call;
        int answer;
        int result;
        QString text;
        QString caption;
        UINT type;
    } cases[] = {
        {"error by id", [] { return CMsgMan::ErrMsg(5001); }, IDOK, 0, "Файл не найден.", app,
         MB_OK | MB_ICONERROR},
        {"error by text", [] { return CMsgMan::ErrMsg("Сбой", "Диск"); }, IDOK, 0, "Сбой", "Диск",
         MB_OK | MB_ICONERROR},
        {"error without caption", [] { return CMsgMan::ErrMsg("Сбой"); }, IDOK, 0, "Сбой", app,
         MB_OK | MB_ICONERROR},
        {"information by id", [] { return CMsgMan::InfoMsg(5003); }, IDOK, IDOK, "Готово.", app,
         MB_OK | MB_ICONINFORMATION},
        {"information by text", [] { return CMsgMan::InfoMsg("Сведения", "Заголовок"); }, IDOK, IDOK,
         "Сведения", "Заголовок", MB_OK | MB_ICONINFORMATION},
        {"yes by id", [] { return int(CMsgMan::YesNoMsg(5002)); }, IDYES, 1, "Продолжить?", app,
         MB_YESNO | MB_ICONQUESTION},
        {"no by id", [] { return int(CMsgMan::YesNoMsg(5002)); }, IDNO, 0, "Продолжить?", app,
         MB_YESNO | MB_ICONQUESTION},
        {"yes by text", [] { return int(CMsgMan::YesNoMsg("Удалить?", "Файл")); }, IDYES, 1, "Удалить?",
         "Файл", MB_YESNO | MB_ICONQUESTION},
        {"closed question is no", [] { return int(CMsgMan::YesNoMsg("Удалить?")); }, IDCANCEL, 0, "Удалить?",
         app, MB_YESNO | MB_ICONQUESTION},
    };
    // Each case starts with an empty record and one answer, so m_asked[0] is its own box. In the
    // yes/no cases IDYES becomes 1, while IDNO and IDCANCEL both give 0.
    for (const auto& c : cases) {
        m_asked.clear();
        m_answers = {c.answer};
        EXPECT_EQ(c.call(), c.result) << c.name;
        // ASSERT ends the test on a wrong count, before m_asked[0] is read.
        ASSERT_EQ(m_asked.size(), 1u) << c.name;
        EXPECT_EQ(m_asked[0].text, c.text) << c.name;
        EXPECT_EQ(m_asked[0].caption, c.caption) << c.name;
        EXPECT_EQ(m_asked[0].type, c.type) << c.name;
    }
}

TEST_F(MsgManTest, CallableOnAnInstance)
{
    CMsgMan msgMan;
    // One answer for two boxes: YesNoMsg takes it, and ErrMsg gets IDOK from the handler's
    // fallback.
    m_answers = {IDYES};
    EXPECT_EQ(msgMan.YesNoMsg(5002), 1u);
    EXPECT_EQ(msgMan.ErrMsg(5001), 0);
}

} // namespace
