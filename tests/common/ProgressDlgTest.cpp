/*
 * Tests the progress window: first the arithmetic of position and percentage, which needs no
 * window, then the window over a real owner. While it is shown the owner is disabled, position
 * updates let waiting events and posted messages run, and a cancel request just leaves a flag. The
 * fixture gives each test a fresh, visible owner.
 */
#include "common/ProgressDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// A receiver of platform messages that counts what it was given.
class CountingTarget : public CMsgTarget
{
public:
    ~CountingTarget() override { DestroyHandle(); }
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override
    {
        ++m_nCount;
        return 1;
    }
    int m_nCount = 0;
};

TEST(ProgressPercent, Rule)
{
    // Percent is the share of the range: 15 in 10..20 is 5 of 10, so 50%. Past the end whole
    // hundreds drop out, so 110 gives 10% and 200 gives 0%, while exactly 100 stays 100%.
    const struct {
        int pos, lower, upper;
        const char* text;
    } cases[] = {
        {0, 0, 100, "0%"},
        {100, 0, 100, "100%"},
        {110, 0, 100, "10%"}, // stepped past the end
        {50, 0, 200, "25%"},
        {200, 0, 100, "0%"},
        {15, 10, 20, "50%"},
        {5, 5, 5, "0%"},                    // empty range
        {2000000000, 0, 2100000000, "95%"}, // products beyond 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProgressDlg::PercentText(c.pos, c.lower, c.upper), QString::fromLatin1(c.text))
            << c.pos << " in " << c.lower << ".." << c.upper;
}

TEST(ProgressPercent, StepWrapsPastTheUpperEnd)
{
    // The upper end itself stays; beyond it the excess counts from the lower end, so 25 in 10..20
    // is 5 too far and becomes 15. A position below the range becomes the lower end.
    EXPECT_EQ(CProgressDlg::WrapPos(100, 0, 100), 100);
    EXPECT_EQ(CProgressDlg::WrapPos(110, 0, 100), 10);
    EXPECT_EQ(CProgressDlg::WrapPos(25, 10, 20), 15);
    EXPECT_EQ(CProgressDlg::WrapPos(-5, 0, 100), 0);
    EXPECT_EQ(CProgressDlg::WrapPos(15, 10, 10), 10);
}

class ProgressDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_owner.resize(300, 200);
        m_owner.show();
    }
    QMainWindow m_owner;
};

TEST_F(ProgressDlgTest, DisablesItsOwnerWhileShown)
{
    // Create is given a child, but it must find and disable the top-level window around it.
    auto* child = new QWidget(&m_owner);
    {
        CProgressDlg dlg;
        ASSERT_EQ(dlg.Create(child), 1);
        EXPECT_EQ(dlg.m_pOwner.data(), &m_owner);
        EXPECT_FALSE(m_owner.isEnabled());
        EXPECT_EQ(dlg.m_bOwnerDisabled, 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.isEnabled()); // the window itself stays usable
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Загружаются данные... Подождите, пожалуйста."));
        EXPECT_EQ(dlg.PercentShown(), QStringLiteral(" 0 %"));
        dlg.DestroyWindow();
        EXPECT_TRUE(m_owner.isEnabled());
        EXPECT_EQ(dlg.m_bOwnerDisabled, 0);
        EXPECT_FALSE(dlg.isVisible());
    }
    {
        CProgressDlg dlg(227);
        dlg.Create(&m_owner);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Загружаются данные..."));
        EXPECT_FALSE(m_owner.isEnabled());
    } // the destructor enables the owner again
    EXPECT_TRUE(m_owner.isEnabled());
}

TEST_F(ProgressDlgTest, LeavesAnAlreadyDisabledOwnerDisabled)
{
    m_owner.setEnabled(false);
    {
        CProgressDlg dlg;
        dlg.Create(&m_owner);
        // The flag stays 0 because this window did not disable the owner, so its end must not
        // enable it.
        EXPECT_EQ(dlg.m_bOwnerDisabled, 0);
    }
    EXPECT_FALSE(m_owner.isEnabled());
    m_owner.setEnabled(true);
}

TEST_F(ProgressDlgTest, PositionStepAndPercent)
{
    CProgressDlg dlg;
    dlg.Create(&m_owner);
    // SetPos and StepIt return the position before the change: the later step from 100 reaches
    // 110, wraps to 10 and returns 100.
    EXPECT_EQ(dlg.SetPos(100), 0);
    EXPECT_EQ(dlg.PercentShown(), QStringLiteral("100%"));
    EXPECT_EQ(dlg.SetStep(10), 10);
    EXPECT_EQ(dlg.StepIt(), 100);
    EXPECT_EQ(dlg.PercentShown(), QStringLiteral("10%"));
    EXPECT_EQ(dlg.GetPos(), 10);
    EXPECT_EQ(dlg.StepIt(), 10);
    EXPECT_EQ(dlg.PercentShown(), QStringLiteral("20%"));

    dlg.SetRange(0, 400);
    dlg.SetPos(100);
    EXPECT_EQ(dlg.PercentShown(), QStringLiteral("25%"));
    dlg.SetStatus(QStringLiteral("Чтение блока 3"));
    EXPECT_EQ(dlg.StatusShown(), QStringLiteral("Чтение блока 3"));
}

TEST_F(ProgressDlgTest, UpdatesLetWaitingEventsThrough)
{
    CProgressDlg dlg;
    dlg.Create(&m_owner);
    bool ran = false;
    // The timer fires when events are processed, so ran shows that SetPos did so before returning.
    QTimer::singleShot(0, [&ran] { ran = true; });
    dlg.SetPos(5);
    EXPECT_TRUE(ran);
    ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    dlg.StepIt();
    EXPECT_TRUE(ran);

    CountingTarget target;
    // The posted message waits in the queue until SetPos; a count of 1 shows it was delivered
    // once.
    ASSERT_TRUE(PostMessage(target.GetSafeHwnd(), WM_USER + 1, 0, 0));
    dlg.SetPos(6);
    EXPECT_EQ(target.m_nCount, 1);
}

TEST_F(ProgressDlgTest, CancelOnlySetsTheFlag)
{
    CProgressDlg dlg;
    dlg.Create(&m_owner);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_EQ(dlg.m_bCancel, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(m_owner.isEnabled());

    // Cleared so that the close request has to set it anew.
    dlg.m_bCancel = 0;
    EXPECT_FALSE(dlg.close()); // as the close box asks
    EXPECT_EQ(dlg.m_bCancel, 1);
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
