// The frame after the system set-up: which windows do what for each bit of the change mask, the
// sheet opened from the frame, the radio-station and location-window commands, the restart's body
// and the system information block written before a start.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "SettingsReaction.h"

#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "kernel/setup/GeneralSetupDlg.h"
#include "kernel/setup/MainSetupDlg.h"
#include "ProbeWnd.h"
#include "views/ViewMessages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(SettingsReaction, EachBitReachesItsWindows)
{
    using R = CSettingsReaction;
    struct SCase {
        uint32_t flags;
        int type;
        uint32_t actions;
    };
    const SCase cases[] = {
        {0, 4, 0},
        {R::CH_TOTAL_COLOUR, 4, R::ACT_COLOURS | R::ACT_REDRAW},
        {R::CH_REFERENCE, 4, 0},
        {R::CH_NUMBERING, 4, 0},
        {0x119, 4, R::ACT_COLOURS | R::ACT_REDRAW},
        {R::CH_REFINED_SPECTRUM, 151, R::ACT_REDRAW | R::ACT_OSC_SHOW},
        {R::CH_REFINED_SPECTRUM, 101, R::ACT_REDRAW},
        {R::CH_OSC_SCALE, 150, R::ACT_REDRAW | R::ACT_OSC_SHOW},
        {R::CH_OSC_SCALE, 199, R::ACT_REDRAW},
        {R::CH_ONLINE_SPECTRUM, 199, R::ACT_RESET_SPECTRA},
        {R::CH_ONLINE_SPECTRUM, 101, 0},
        {R::CH_NO_LEGEND, 101, R::ACT_OSC_COLOURS},
        {R::CH_NO_LEGEND, 151, R::ACT_OSC_COLOURS},
        {R::CH_NO_LEGEND, 4, 0},
        {R::CH_LENGTH_UNIT, 33, R::ACT_UNITS},
        {R::CH_FILTER_COLUMNS | R::CH_SYNC_COLUMNS, 4, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(R::WindowActions(c.flags, c.type), c.actions)
            << std::hex << c.flags << " type " << std::dec << c.type;
}

class FrameSysSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        boxes->texts.clear();
    }
    void TearDown() override
    {
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // The next modal dialog, once it shows, goes to act.
    static void WhenModal(const std::function<void(QWidget*)>& act)
    {
        QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
    }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameSysSetup, TheSheetReportsTheUnitAndNothingWhenCancelled)
{
    WhenModal([](QWidget* w) {
        auto* sheet = qobject_cast<CMainSetupDlg*>(w);
        ASSERT_NE(sheet, nullptr);
        sheet->reject();
    });
    EXPECT_EQ(frame->OnGeneralSettings(), 0u);

    WhenModal([](QWidget* w) {
        auto* sheet = qobject_cast<CMainSetupDlg*>(w);
        ASSERT_NE(sheet, nullptr);
        sheet->m_pGeneral->m_pUnit->setCurrentIndex(2);
        sheet->accept();
    });
    EXPECT_EQ(frame->OnGeneralSettings(), 0x80u);
    EXPECT_EQ(kernel->m_pHard->m_General.nLengthUnit, 2u);
    // Every bit at once reaches the frame's windows without harm.
    frame->ApplySettingsChanges(0x7FF);
}

namespace
{
// A data window that only counts the colour notices it is sent.
class CRefreshProbe : public CProbeWnd
{
public:
    explicit CRefreshProbe(int noGraph) : CProbeWnd(noGraph) {}

    int colourNotices = 0;

protected:
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_VIEW_DATA && wParam == VIEW_CHANNEL_COLORS)
            ++colourNotices;
        return 0;
    }
};
} // namespace

TEST_F(FrameSysSetup, TheRefreshSkipsWindowsWithoutAPlot)
{
    // A plot window and a table-like window (no plot) both in the frame's list.
    auto* plot = new CRefreshProbe(0);
    auto* table = new CRefreshProbe(1);
    ASSERT_EQ(plot->Create(QStringLiteral("Плот"), frame->PostArea(), 0, 1), 1);
    ASSERT_EQ(table->Create(QStringLiteral("Таблица"), frame->PostArea(), 0, 1), 1);
    frame->m_arrWindows.push_back(plot);
    frame->m_arrWindows.push_back(table);

    frame->ApplySettingsChanges(0x1);
    EXPECT_EQ(plot->colourNotices, 1);
    EXPECT_EQ(table->colourNotices, 0);

    frame->m_arrWindows.clear();
    plot->DestroyWindow();
    table->DestroyWindow();
}

TEST_F(FrameSysSetup, LocationRadioAndRestartCommands)
{
    frame->OnLocWindows(0);
    EXPECT_EQ(frame->m_bLocWindowsCleared, 1);
    frame->OnLocWindows(1);
    EXPECT_EQ(frame->m_bLocWindowsCleared, 0);

    frame->OnRadioTuning();
    EXPECT_EQ(frame->m_bRadioTuning, 1);
    // The restart's body switches tuning off and forbids a start until the devices are prepared.
    kernel->m_bStartAllowed = 1;
    frame->RestartSystem();
    EXPECT_EQ(frame->m_bRadioTuning, 0);
    EXPECT_EQ(kernel->m_bStartAllowed, 0);

    // Restart asks first; No does nothing.
    boxes->answers = {IDNO};
    frame->OnRestart();
    ASSERT_EQ(boxes->texts.size(), 1);
    EXPECT_TRUE(
        boxes->texts[0].startsWith(QStringLiteral("Вы действительно хотите перезапустить комплекс?")));

    // The radio panel shows and hides on each command.
    kernel->H_OnShowRadioStatus();
    EXPECT_EQ(kernel->H_GetShowRadioStatus(), 1);
    kernel->H_OnShowRadioStatus();
    EXPECT_EQ(kernel->H_GetShowRadioStatus(), 0);
}

TEST_F(FrameSysSetup, TheSystemInformationBlockReadsBack)
{
    frame->WriteSystemInfo();
    UINT len = 0;
    const auto* p = static_cast<const char16_t*>(kernel->GetBlockPtr_T(27, &len));
    ASSERT_NE(p, nullptr);
    ASSERT_GE(len, 4u);
    ASSERT_EQ(len % 2, 0u);
    const QString text = QString::fromUtf16(p, len / 2);
    EXPECT_EQ(text.back(), QChar(0x0101)) << "the last line feed marks the raw field";
    const QStringList lines = text.left(text.size() - 1).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << "no device and no module texts off-line";
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Zelkor Bерсия 6.10d exe-module build of ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Orvesk dll-модуль, сборка от ")));
    // Read back as a file's header shows it: the lines, without the mark.
    const QString shown = CMainFrame::StoredSystemInfo(p, len);
    EXPECT_EQ(shown, lines.join(QStringLiteral("\r\n")).chopped(1));
    EXPECT_FALSE(shown.contains(QChar(0x0101)));
    EXPECT_EQ(CMainFrame::StoredSystemInfo(nullptr, 0), QString());

    const QStringList devices = {QStringLiteral("A"), QStringLiteral("B")};
    const QStringList modules = {QStringLiteral("m")};
    EXPECT_TRUE(CMainFrame::SystemInfoText(QStringLiteral("K"), &devices, &modules)
                    .endsWith(QStringLiteral("\r\nK\r\nA\r\nB\r\nm\r\n")));
}

} // namespace
