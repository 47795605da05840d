// The calibration bar and the frame's calibration state: the stage chosen (noise-level control,
// calibration test, main calibration, third stage), the option, and the run state (stopped,
// running, paused). Every change is handed to the calibration (ForwardCalibrModes).
#include "FrameTexts.h"
#include "MainFrame.h"
#include "ToolIcons.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "desk/DeskStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "desk/ProjectWnd.h"
#include "location/module/LocationModule.h"
#include "platform/MsgBox.h"
#include "calibration/ClbStrings.h"

#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

namespace
{

// Alarm actions bound to the calibration's pause and continuation.
constexpr UINT CMD_CALIBR_PAUSED = 46;
constexpr UINT CMD_CALIBR_CONTINUED = 47;
// The kernel's flags of a calibration test that did not end well.
constexpr UINT FLAGS_CALIBR_TEST_FAILED = 0x30;

// A small lettered image for the stage buttons.
QIcon LetterIcon(const QString& text, QColor colour)
{
    // The bitmap is 32 by 32 device pixels at a ratio of 2, so all drawing below works in a 16 by
    // 16 logical square and stays sharp on dense screens.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    // A pixmap created by size has undefined contents, so it is cleared before the frame and
    // letter are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1));
    // The half-unit inset centres the one-unit pen on 0.5 and 15.5, so the stroke covers 0 to 1
    // and 15 to 16 and is not cut off at the edges.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

} // namespace

// Each argument is checked on its own, and a value out of range leaves its field as it was: (-1,
// 1, -1, -1) changes only the stage. Nothing is forwarded to the calibration here.
void CMainFrame::SetCalibrModes(int run, int stage, int test, int option)
{
    // The old run state is kept so that the profile selector is touched only on a real change. A
    // change to the paused state, 3, leaves the selector as it is.
    const int oldRun = m_nCalibrRun;
    if (run >= 0 && run <= 3)
        m_nCalibrRun = run;
    if (stage >= 0 && stage <= 3)
        m_nCalibrStage = stage;
    if (test == 0 || test == 1)
        m_bCalibrTest = test;
    if (option == 0 || option == 1)
        m_bCalibrOption = option;
    // The profile selector is free again unless the calibration runs on the devices.
    if (m_nCalibrRun != oldRun && (m_nCalibrRun == 0 || m_nCalibrRun == 1) && m_wndProfileCombo)
        m_wndProfileCombo->setEnabled(!IsCalibrRunning());
}

// A null pointer is skipped, so a caller can ask for just the values it needs.
void CMainFrame::GetCalibrModes(int* run, int* stage, int* test, int* option) const
{
    if (run)
        *run = m_nCalibrRun;
    if (stage)
        *stage = m_nCalibrStage;
    if (test)
        *test = m_bCalibrTest;
    if (option)
        *option = m_bCalibrOption;
}

// Here -1 means "leave unchanged"; any other value is stored without a range check.
void CMainFrame::SetCalibrOptions(int noise, int test, int third)
{
    if (noise != -1)
        m_nCalibrEnableNoise = noise;
    if (test != -1)
        m_nCalibrEnableTest = test;
    if (third != -1)
        m_nCalibrEnable3 = third;
}

// Returns 1 only while the system runs, a calibration is open and the run state is 1. A paused
// calibration, state 3, therefore counts as not running.
int CMainFrame::IsCalibrRunning()
{
    return m_Kernel.GetSystemState() == SYS_RUNNING && IsCalibrationOpen() && m_nCalibrRun == 1 ? 1 : 0;
}

void CMainFrame::ForwardCalibrModes()
{
    PassCalibrModes();
}

void CMainFrame::ApplyCalibrModes()
{
    // Stage 0 is not used with stored data: it is replaced by the main calibration, already
    // running. With a loaded file, stage 0 and run 0 become stage 1 and run 1, while stage 3 keeps
    // its stage and run state.
    if ((m_Kernel.m_bFileLoaded || m_Kernel.m_bReadingFile) && m_nCalibrStage == 0) {
        m_nCalibrStage = 1;
        m_nCalibrRun = 1;
    }
    ForwardCalibrModes();
}

// Noise control and the calibration test share stage 0; m_bCalibrTest tells them apart, so both
// fields are set before forwarding.
void CMainFrame::OnCalibrNoise()
{
    m_nCalibrStage = 0;
    m_bCalibrTest = 0;
    ForwardCalibrModes();
}

void CMainFrame::OnCalibrTest()
{
    m_nCalibrStage = 0;
    m_bCalibrTest = 1;
    ForwardCalibrModes();
}

// m_bCalibrTest keeps its last value here, so it has to be read together with the stage.
void CMainFrame::OnCalibrMain()
{
    m_nCalibrStage = 1;
    ForwardCalibrModes();
}

void CMainFrame::OnCalibrThird()
{
    m_nCalibrStage = 3;
    ForwardCalibrModes();
}

void CMainFrame::OnCalibrOption()
{
    m_bCalibrOption = m_bCalibrOption ? 0 : 1;
    ForwardCalibrModes();
}

void CMainFrame::OnCalibrStartCmd()
{
    if (m_Kernel.GetSystemState() != SYS_RUNNING) {
        // Calibration on stored data; otherwise the operator learns why nothing starts.
        const bool stored = m_Kernel.m_bFileLoaded || m_Kernel.m_bReadingFile;
        // Stored data needs only the run state forwarded: neither the profile switch nor
        // OnCalibrStart is used on this path. If the run state is already nonzero, the command
        // does nothing and shows no message.
        if (stored && m_nCalibrStage == 1 && m_nCalibrRun == 0) {
            m_nCalibrRun = 1;
            ForwardCalibrModes();
        } else if (m_nCalibrRun == 0) {
            CMsgMan::InfoMsg(QString::fromUtf8(stored ? frametexts::kCalibrStoredMainOnly
                                                       : frametexts::kCalibrNeedsRun));
        }
        return;
    }
    // Either bit of the mask is enough to raise the question. Stage 0 is exempt because it
    // includes the test itself, which must be startable after a failure.
    if (m_nCalibrStage != 0 && (m_Kernel.m_nFlags & FLAGS_CALIBR_TEST_FAILED)) {
        const QString question =
            zk::LoadString(clbrun::IDS_NOT_DONE_TEST) + zk::LoadString(prj::IDS_CALIBR_ASK_START) +
            zk::LoadString(prj::IDS_CALIBR_ASK_YES_NO) + zk::LoadString(prj::IDS_CALIBR_ASK_CANCEL);
        const int answer = platform::MessageBox(question, GetSystemTitle(), MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel forwards the stopped state and keeps the chosen stage, so a later start asks
        // about the same stage. Yes passes both branches and starts that stage.
        if (answer == IDCANCEL) {
            m_nCalibrRun = 0;
            ForwardCalibrModes();
            return;
        }
        if (answer == IDNO) {
            // The calibration test instead, without asking again.
            m_nCalibrStage = 0;
            m_bCalibrTest = 1;
        }
    }
    // The stage chosen starts: its operation is the calibration's, told by the state forwarded.
    m_nCalibrRun = 1;
    // OnCalibrStart takes no arguments, so the modes must be forwarded before it; otherwise the
    // calibration would start with the previous stage or run state.
    SwitchCalibrProfile(1);
    ForwardCalibrModes();
    OnCalibrStart();
}

// Only the run state and the profile are reset. Stage, test and option stay, so the next start
// uses the same selection.
void CMainFrame::OnCalibrStop()
{
    m_nCalibrRun = 0;
    SwitchCalibrProfile(0);
    ForwardCalibrModes();
}

// The profile is not switched back during a pause. The new state is forwarded before the kernel
// carries out the command bound to the pause.
void CMainFrame::OnCalibrPause()
{
    m_nCalibrRun = 3;
    ForwardCalibrModes();
    m_Kernel.H_CommandProcessing(CMD_CALIBR_PAUSED);
}

// Continuing does not call OnCalibrStart, so the stage is not started afresh.
void CMainFrame::OnCalibrContinue()
{
    m_nCalibrRun = 1;
    ForwardCalibrModes();
    m_Kernel.H_CommandProcessing(CMD_CALIBR_CONTINUED);
}

void CMainFrame::RegisterCalibrBarCommands()
{
    // The bars must be created first, because m_wndCalibrBar is used below without a null check.
    CreateReadAndCalibrBars();
    struct Button {
        UINT command;
        const char* letter;
        const char* tip;
    };
    // Row order is button order. A zero command stands for a separator, and a null letter selects
    // a standard media icon instead of a drawn one.
    static const Button kCalibr[] = {
        {cmd::ID_CALIBR_NOISE, "Ш", "Контроль уровня шума"},
        {cmd::ID_CALIBR_TEST, "Т", "Тест калибровки"},
        {cmd::ID_CALIBR_MAIN, "К", "Калибровка"},
        {0, nullptr, nullptr},
        {cmd::ID_CALIBR_START, nullptr, "Старт калибровки"},
        {cmd::ID_CALIBR_STOP, nullptr, "Стоп калибровки"},
        {cmd::ID_CALIBR_PAUSE, nullptr, "Пауза калибровки"},
        {cmd::ID_CALIBR_CONTINUE, nullptr, "Продолжение калибровки"},
        {0, nullptr, nullptr},
        {cmd::ID_CALIBR_THIRD, "3", "Третий этап калибровки"},
        {cmd::ID_CALIBR_OPTION, "О", "Опция калибровки"},
    };
    m_wndCalibrBar->setIconSize(QSize(16, 16));
    for (const Button& b : kCalibr) {
        if (b.command == 0) {
            m_wndCalibrBar->addSeparator();
            continue;
        }
        // The action returned by the menu is also placed on the bar, so both show the same icon,
        // tip and state.
        QAction* a = m_pMenu->AddCommand(b.command, QString::fromUtf8(b.tip));
        if (b.letter)
            a->setIcon(ToolBarIcon(LetterIcon(QString::fromUtf8(b.letter), QColor(0, 90, 200))));
        else
            a->setIcon(ToolBarIcon(style()->standardIcon(b.command == cmd::ID_CALIBR_START  ? QStyle::SP_MediaPlay
                                                         : b.command == cmd::ID_CALIBR_STOP ? QStyle::SP_MediaStop
                                                         : b.command == cmd::ID_CALIBR_PAUSE
                                                             ? QStyle::SP_MediaPause
                                                             : QStyle::SP_MediaSkipForward)));
        a->setToolTip(QString::fromUtf8(b.tip));
        m_wndCalibrBar->addAction(a);
    }
    OnCommand(cmd::ID_CALIBR_NOISE, [this] { OnCalibrNoise(); });
    OnCommand(cmd::ID_CALIBR_TEST, [this] { OnCalibrTest(); });
    OnCommand(cmd::ID_CALIBR_MAIN, [this] { OnCalibrMain(); });
    OnCommand(cmd::ID_CALIBR_THIRD, [this] { OnCalibrThird(); });
    OnCommand(cmd::ID_CALIBR_OPTION, [this] { OnCalibrOption(); });
    OnCommand(cmd::ID_CALIBR_START, [this] { OnCalibrStartCmd(); });
    OnCommand(cmd::ID_CALIBR_STOP, [this] { OnCalibrStop(); });
    OnCommand(cmd::ID_CALIBR_PAUSE, [this] { OnCalibrPause(); });
    OnCommand(cmd::ID_CALIBR_CONTINUE, [this] { OnCalibrContinue(); });
    // This command has no row in the table above, since a button on the bar could not bring the
    // bar back once hidden.
    OnCommand(cmd::ID_CALIBR_BAR, [this] { m_wndCalibrBar->setVisible(!m_wndCalibrBar->isVisible()); });
}

// Copies the current state into c as plain values. Missing windows count as not visible, and
// nSelGroupType keeps the caller's value when no group is selected or there is no location module.
void CMainFrame::GatherBarConditions(SCommandConditions& c)
{
    c.nSystemType = m_Kernel.GetSystemType();
    c.bLoginRestart = m_Kernel.IsEnableLogin(1) ? 1 : 0;
    c.nCalibrRun = m_nCalibrRun;
    c.nCalibrStage = m_nCalibrStage;
    c.bCalibrTest = m_bCalibrTest;
    c.bCalibrOption = m_bCalibrOption;
    c.nCalibrEnable3 = m_nCalibrEnable3;
    c.nCalibrEnableTest = m_nCalibrEnableTest;
    c.nCalibrEnableNoise = m_nCalibrEnableNoise;
    c.bCalibrBarVisible = m_wndCalibrBar && m_wndCalibrBar->isVisible() ? 1 : 0;
    c.bWindowsCleared = m_bWindowsCleared;
    c.bProjectOpen = m_Project.bOpen ? 1 : 0;
    c.bProjectWndVisible = m_pProjectWnd && m_pProjectWnd->isVisible() ? 1 : 0;
    c.bRadioSystem = m_Kernel.IsRadioModuleSystem() ? 1 : 0;
    // Uses bRadioSystem from the line above, so the order matters; the kernel is asked about the
    // radio status only on a radio system.
    c.bRadioStatusShown = c.bRadioSystem && m_Kernel.H_GetShowRadioStatus() ? 1 : 0;
    c.bReadBarVisible = m_wndReadBar && m_wndReadBar->isVisible() ? 1 : 0;
    c.bSyncScroll = m_Kernel.m_bSyncScroll ? 1 : 0;
    c.bPageBar = m_bPageBar;
    c.bViewBar = m_bViewBar;
    if (m_nSelGroup >= 0 && m_pLocation)
        c.nSelGroupType = m_pLocation->GetGroupType(m_nSelGroup);
}
