#include "CalibrModule.h"

#include "calibration/CalibrControl.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrKernelRun.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibratDlg.h"
#include "calibration/ClbStrings.h"
#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LocalMan.h"
#include "location/module/LocationModule.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "shell/CommandTable.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

namespace
{

// Alarm actions bound to the calibration's pause and continuation.
constexpr UINT CMD_CALIBR_PAUSED = 46;
constexpr UINT CMD_CALIBR_CONTINUED = 47;
// The status-word bits of a calibration test that did not end well.
constexpr UINT FLAGS_CALIBR_TEST_FAILED = 0x30;

// A small lettered image for the stage buttons.
QIcon LetterIcon(const QString& text, QColor colour)
{
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

CLocalMan* LocalMan(ICalibrFrame& frame)
{
    CLocationModule* location = frame.Location();
    return location ? &location->Manager() : nullptr;
}

// The calibration windows' layout (the open calibration's, else the one kept) to a settings
// dialog: a file saved from it carries the layout.
void HandLayout(CLocalMan* man, CCalibratDlg& dlg)
{
    if (!man)
        return;
    if (ICalibrSession* open = man->GetCalibration())
        man->SaveCalibrWindow(open->WindowA(), open->WindowB());
    const std::vector<uint8_t>& a = man->CalibrWndState(0);
    const std::vector<uint8_t>& b = man->CalibrWndState(1);
    if (a.empty())
        return;
    const uint32_t lengths[3] = {uint32_t(a.size()), uint32_t(b.size()), 0};
    dlg.SetCfgBlocks(a.data(), b.empty() ? nullptr : b.data(), nullptr, lengths);
}

} // namespace

CCalibrModule::CCalibrModule(CKernel& kernel, IFrameServices& services, ICalibrFrame& frame)
    : m_Kernel(kernel), m_Services(services), m_Frame(frame)
{
}

CCalibrModule::~CCalibrModule() = default;

// ---- the commands ---------------------------------------------------------------------------------------

void CCalibrModule::RegisterCommands(CCommandTable& table)
{
    // Enabled and checked by the frame's command rules.
    // A calibration made or opened: its windows placed on the page and the calibration bar shown;
    // closed: the bar hidden.
    table.Add(clbrun::CMD_NEW_CALIBRATION, [this] {
        if (New())
            Show();
    });
    table.Add(clbrun::CMD_OPEN_CALIBRATION, [this] {
        if (Open(QString(), true))
            Show();
    });
    table.Add(clbrun::CMD_EDIT_CALIBRATION, [this] {
        if (Edit())
            m_Frame.PageDisplay();
    });
    table.Add(clbrun::CMD_CLOSE_CALIBRATION, [this] {
        Close();
        if (QToolBar* bar = m_Frame.CalibrBar())
            bar->hide();
    });
    FillBar();
    table.Add(clbrun::CMD_CALIBR_NOISE, [this] { OnNoise(); });
    table.Add(clbrun::CMD_CALIBR_TEST, [this] { OnTest(); });
    table.Add(clbrun::CMD_CALIBR_MAIN, [this] { OnMain(); });
    table.Add(clbrun::CMD_CALIBR_THIRD, [this] { OnThird(); });
    table.Add(clbrun::CMD_CALIBR_OPTION, [this] { OnOption(); });
    table.Add(clbrun::CMD_CALIBR_START, [this] { OnStartCmd(); });
    table.Add(clbrun::CMD_CALIBR_STOP, [this] { OnStop(); });
    table.Add(clbrun::CMD_CALIBR_PAUSE, [this] { OnPause(); });
    table.Add(clbrun::CMD_CALIBR_CONTINUE, [this] { OnContinue(); });
    table.Add(clbrun::CMD_CALIBR_BAR, [this] {
        if (QToolBar* bar = m_Frame.CalibrBar())
            bar->setVisible(!bar->isVisible());
    });
}

void CCalibrModule::FillBar()
{
    QToolBar* bar = m_Frame.CalibrBar();
    if (!bar)
        return;
    struct Button {
        uint32_t command;
        const char* letter;
        const char* tip;
    };
    static const Button kButtons[] = {
        {clbrun::CMD_CALIBR_NOISE, "Ш", "Контроль уровня шума"},
        {clbrun::CMD_CALIBR_TEST, "Т", "Тест калибровки"},
        {clbrun::CMD_CALIBR_MAIN, "К", "Калибровка"},
        {0, nullptr, nullptr},
        {clbrun::CMD_CALIBR_START, nullptr, "Старт калибровки"},
        {clbrun::CMD_CALIBR_STOP, nullptr, "Стоп калибровки"},
        {clbrun::CMD_CALIBR_PAUSE, nullptr, "Пауза калибровки"},
        {clbrun::CMD_CALIBR_CONTINUE, nullptr, "Продолжение калибровки"},
        {0, nullptr, nullptr},
        {clbrun::CMD_CALIBR_THIRD, "3", "Третий этап калибровки"},
        {clbrun::CMD_CALIBR_OPTION, "О", "Опция калибровки"},
    };
    QWidget* parent = m_Services.DialogParent();
    QStyle* style = parent ? parent->style() : QApplication::style();
    bar->setIconSize(QSize(16, 16));
    for (const Button& b : kButtons) {
        if (b.command == 0) {
            bar->addSeparator();
            continue;
        }
        const QIcon icon = b.letter ? LetterIcon(QString::fromUtf8(b.letter), QColor(0, 90, 200))
                                    : style->standardIcon(b.command == clbrun::CMD_CALIBR_START  ? QStyle::SP_MediaPlay
                                                          : b.command == clbrun::CMD_CALIBR_STOP ? QStyle::SP_MediaStop
                                                          : b.command == clbrun::CMD_CALIBR_PAUSE
                                                              ? QStyle::SP_MediaPause
                                                              : QStyle::SP_MediaSkipForward);
        QAction* a = m_Frame.AddBarCommand(b.command, QString::fromUtf8(b.tip), icon);
        a->setToolTip(QString::fromUtf8(b.tip));
        bar->addAction(a);
    }
}

bool CCalibrModule::IsBarVisible() const
{
    QToolBar* bar = m_Frame.CalibrBar();
    return bar && bar->isVisible();
}

// ---- the environments -------------------------------------------------------------------------------------

ICalibrEnv& CCalibrModule::Env()
{
    if (!m_pEnv)
        m_pEnv = std::make_unique<CCalibrKernelEnv>(m_Kernel);
    return *m_pEnv;
}

CCalibrKernelRun& CCalibrModule::Run()
{
    if (!m_pRun) {
        m_pRun = std::make_unique<CCalibrKernelRun>(m_Kernel);
        CCalibrKernelRun& r = *m_pRun;
        // A stage text becomes a marker of its own, numbered after the markers before it.
        r.m_InsertMarker = [this](const QString& text) {
            m_Frame.RunOnUiThread([this, text] { m_Frame.InsertMarker(text); });
        };
        r.m_StopLoc = [this] { m_Frame.RunOnUiThread([this] { ProcessData(0, 0); }); };
        // The bar's values, the profile switch and the channel marks come from the calibration's
        // worker and wait for the user-interface thread. The bar's start command is queued: it
        // passes the bar's state to the calibration, which waits for the worker to be idle.
        r.m_SetModes = [this](int32_t a, int32_t b, int32_t c, int32_t d) {
            m_Frame.RunOnUiThread([this, a, b, c, d] { SetModes(a, b, c, d); });
        };
        r.m_FrameStart = [this] {
            if (m_bStartQueued.exchange(true))
                return;
            m_Frame.QueueOnUiThread([this] {
                OnStartCmd();
                m_bStartQueued = false;
            });
        };
        r.m_ProfileBack = [this] { m_Frame.RunOnUiThread([this] { SwitchProfile(0); }); };
        r.m_ChannelMark = [this](uint32_t channel) {
            m_Frame.RunOnUiThread([this, channel] { m_Frame.DrawChannelColors(int(channel)); });
        };
    }
    return *m_pRun;
}

// ---- the settings -----------------------------------------------------------------------------------------

void CCalibrModule::PrepareDialog(CCalibratDlg& dlg)
{
    dlg.m_Set.SetNew(Env().MaxChannel());
    HandLayout(LocalMan(m_Frame), dlg);
}

int CCalibrModule::New()
{
    CCalibratDlg dlg(Env(), m_Services.DialogParent());
    PrepareDialog(dlg);
    if (platform::RunModal(dlg) != IDOK)
        return 0;
    Keep(dlg);
    return Build() ? 1 : 0;
}

int CCalibrModule::Open(const QString& path, bool interactive)
{
    if (interactive && IsOpen() && !path.isEmpty() && path == m_strFile)
        return Edit();
    CCalibratDlg dlg(Env(), m_Services.DialogParent());
    PrepareDialog(dlg);
    if (!dlg.LoadClbFile(path, 1))
        return 0;
    if (interactive && platform::RunModal(dlg) != IDOK)
        return 0;
    Keep(dlg);
    return Build() ? 1 : 0;
}

int CCalibrModule::Edit()
{
    if (!IsOpen() || !m_pSet)
        return 0;
    CCalibratDlg dlg(Env(), m_Services.DialogParent());
    dlg.m_Set = *m_pSet;
    dlg.m_strFilePath = m_strFile;
    // The bar's present state goes with the settings (and into a file saved from the dialog).
    for (int i = 0; i < 4; ++i)
        dlg.m_Set.m_Params.CalibrModes[i] = uint8_t(m_nModes[i]);
    HandLayout(LocalMan(m_Frame), dlg);
    if (platform::RunModal(dlg) != IDOK)
        return 0;
    Keep(dlg);
    return Build() ? 1 : 0;
}

void CCalibrModule::Keep(const CCalibratDlg& dlg)
{
    m_pSet = std::make_unique<CCalibrSettings>(dlg.m_Set);
    m_strFile = dlg.m_strFilePath;
}

bool CCalibrModule::Build()
{
    CLocalMan* man = LocalMan(m_Frame);
    // The old calibration goes (its layout kept by the manager) before the new one is built.
    if (man)
        man->CloseCalibration();
    if (!m_pSet || !man) {
        m_Frame.FillGroupCombo();
        return false;
    }
    CCalibrControl::SWindowList list;
    list.add = [this](CMyWnd* w) { m_Services.AddWindow(w); };
    list.remove = [this](CMyWnd* w) { m_Services.RemoveWindow(w); };
    auto ctl = std::make_unique<CCalibrControl>(Env(), Run(), m_Services.WindowArea(), list,
                                                &m_Frame.Location()->Env());
    if (!ctl->Open(*m_pSet)) {
        m_Frame.FillGroupCombo();
        return false;
    }
    CCalibrControl* open = ctl.get();
    man->AttachCalibration(std::move(ctl), m_strFile);
    // The windows come back where the last calibration (or the settings file) had them.
    man->PlaceCalibrWindows(open->WindowA(), open->WindowB(), m_pSet->CfgBlock(0), m_pSet->CfgLength(0),
                            m_pSet->CfgBlock(1), m_pSet->CfgLength(1));
    m_Frame.FillGroupCombo();
    // The bar takes the options and the state the settings carry.
    const TAGCalibrParams& p = m_pSet->m_Params;
    SetOptions(p.NT.Enable != 0 ? 1 : 0, p.CT.Enable != 0 ? 1 : 0, p.StatsStored != 0 ? 1 : 0);
    SetModes(p.CalibrModes[0], p.CalibrModes[1], p.CalibrModes[2], p.CalibrModes[3]);
    ApplyModes();
    CopyProfileIfNamed();
    return true;
}

void CCalibrModule::CopyProfileIfNamed()
{
    if (!m_pSet || m_pSet->m_strProfile.isEmpty())
        return;
    m_Kernel.H_CopyProfile(m_pSet->m_strProfile, m_pSet->m_Params.AutoCreateProfile, 0);
    m_Frame.FillProfileCombo();
}

void CCalibrModule::SwitchProfile(int toCalibration)
{
    if (!m_pSet)
        return;
    const QString test = m_pSet->m_strProfile;
    const QString got = m_Kernel.H_CopyProfile(toCalibration ? test : m_strWorkProfile, 0, 1);
    // The profile left for the calibration's is the one to come back to; once back, the next
    // calibration remembers the profile current then.
    if (toCalibration && m_strWorkProfile.isEmpty() && got != test)
        m_strWorkProfile = got;
    else if (!toCalibration)
        m_strWorkProfile.clear();
    m_Frame.FillProfileCombo();
    m_Frame.EnableProfileCombo(!(m_Kernel.GetSystemState() != SYS_STOPPED && toCalibration && !test.isEmpty()));
}

void CCalibrModule::Close()
{
    // The layout stays with the location manager for the next calibration; nothing is asked.
    if (CLocalMan* man = LocalMan(m_Frame)) {
        man->CloseCalibration();
        m_Frame.FillGroupCombo();
    }
}

void CCalibrModule::Show()
{
    m_Frame.PageDisplay();
    if (QToolBar* bar = m_Frame.CalibrBar())
        bar->show();
}

int CCalibrModule::OpenFile(const QString& path)
{
    const QString folder = m_Services.ProjectFolder();
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    const int ok = Open(path, false);
    if (ok)
        Show();
    m_Kernel.WriteReportStr(zk::FormatStringOf<clbrun::IDS_CALIBR_LOADED, clbrun::IDS_CALIBR_FAILED>(
        ok ? clbrun::IDS_CALIBR_LOADED : clbrun::IDS_CALIBR_FAILED, path));
    return ok;
}

// ---- the calibration run ----------------------------------------------------------------------------------

bool CCalibrModule::IsOpen() const
{
    CLocalMan* man = LocalMan(m_Frame);
    return man && man->IsCalibrationOpen() && man->GetCalibration();
}

CCalibrControl* CCalibrModule::Control() const
{
    CLocalMan* man = LocalMan(m_Frame);
    return man ? dynamic_cast<CCalibrControl*>(man->GetCalibration()) : nullptr;
}

void CCalibrModule::ForwardModes()
{
    if (CLocalMan* man = LocalMan(m_Frame))
        man->OnCalibrCommand(m_nModes[0], uint32_t(m_nModes[1]), m_nModes[2], m_nModes[3] != 0 ? 1 : 0);
}

void CCalibrModule::StartStage()
{
    CLocalMan* man = LocalMan(m_Frame);
    if (!man)
        return;
    if (m_nModes[1] != 0)
        man->StartCalibration();
    else if (m_nModes[2] == 1)
        man->StartCalibrTest();
    else
        man->StartNoiseControl();
}

void CCalibrModule::MeasStopped()
{
    SwitchProfile(0);
    if (m_nModes[0] || m_nModes[3]) {
        m_nModes[0] = 0;
        ForwardModes();
    }
}

// ---- the bar's state and commands ------------------------------------------------------------------------

void CCalibrModule::SetModes(int run, int stage, int test, int option)
{
    const int oldRun = m_nModes[0];
    if (run >= 0 && run <= 3)
        m_nModes[0] = run;
    if (stage >= 0 && stage <= 3)
        m_nModes[1] = stage;
    if (test == 0 || test == 1)
        m_nModes[2] = test;
    if (option == 0 || option == 1)
        m_nModes[3] = option;
    // The profile selector is free again unless the calibration runs on the devices.
    if (m_nModes[0] != oldRun && (m_nModes[0] == 0 || m_nModes[0] == 1))
        m_Frame.EnableProfileCombo(!IsRunning());
}

void CCalibrModule::GetModes(int* run, int* stage, int* test, int* option) const
{
    int* out[4] = {run, stage, test, option};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = m_nModes[i];
}

void CCalibrModule::SetOptions(int noise, int test, int third)
{
    if (noise != -1)
        m_nEnableNoise = noise;
    if (test != -1)
        m_nEnableTest = test;
    if (third != -1)
        m_nEnable3 = third;
}

int CCalibrModule::IsRunning()
{
    return m_Kernel.GetSystemState() == SYS_RUNNING && IsOpen() && m_nModes[0] == 1 ? 1 : 0;
}

void CCalibrModule::ApplyModes()
{
    if ((m_Kernel.m_bFileLoaded || m_Kernel.m_bReadingFile) && m_nModes[1] == 0) {
        m_nModes[1] = 1;
        m_nModes[0] = 1;
    }
    ForwardModes();
}

void CCalibrModule::OnNoise()
{
    m_nModes[1] = 0;
    m_nModes[2] = 0;
    ForwardModes();
}

void CCalibrModule::OnTest()
{
    m_nModes[1] = 0;
    m_nModes[2] = 1;
    ForwardModes();
}

void CCalibrModule::OnMain()
{
    m_nModes[1] = 1;
    ForwardModes();
}

void CCalibrModule::OnThird()
{
    m_nModes[1] = 3;
    ForwardModes();
}

void CCalibrModule::OnOption()
{
    m_nModes[3] = m_nModes[3] ? 0 : 1;
    ForwardModes();
}

void CCalibrModule::OnStartCmd()
{
    int& run = m_nModes[0];
    int& stage = m_nModes[1];
    if (m_Kernel.GetSystemState() != SYS_RUNNING) {
        // Only the main calibration runs on stored data (a data file loaded or replayed); else
        // nothing starts.
        if ((m_Kernel.m_bFileLoaded || m_Kernel.m_bReadingFile) && stage == 1 && run == 0) {
            run = 1;
            ForwardModes();
        }
        return;
    }
    // The stages keep their status in the kernel's option bits: the test's success clears its
    // bits, so the main calibration it starts by itself asks nothing; a new measurement sets them
    // again, so its main calibration asks until a test of its own has passed.
    if (stage != 0 && (m_Kernel.m_nFlags.load() & FLAGS_CALIBR_TEST_FAILED)) {
        const QString question =
            zk::LoadString(clbrun::IDS_NOT_DONE_TEST) + zk::LoadString(clbrun::IDS_CALIBR_ASK_START) +
            zk::LoadString(clbrun::IDS_CALIBR_ASK_YES_NO) + zk::LoadString(clbrun::IDS_CALIBR_ASK_CANCEL);
        const int answer = platform::MessageBox(question, m_Frame.SystemTitle(),
                                                MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDCANCEL) {
            run = 0;
            ForwardModes();
            return;
        }
        // The kernel's notices are served while the question is open: a measurement that stopped
        // meanwhile (its limit, a device failure, a restart under way) starts no stage.
        if (m_Kernel.GetSystemState() != SYS_RUNNING)
            return;
        if (answer == IDNO) {
            // The calibration test instead, without asking again.
            stage = 0;
            m_nModes[2] = 1;
        }
    }
    // The stage chosen starts: its operation is the calibration's, told by the state forwarded.
    run = 1;
    SwitchProfile(1);
    ForwardModes();
    StartStage();
}

void CCalibrModule::OnStop()
{
    m_nModes[0] = 0;
    SwitchProfile(0);
    ForwardModes();
}

void CCalibrModule::OnPause()
{
    m_nModes[0] = 3;
    ForwardModes();
    m_Kernel.H_CommandProcessing(CMD_CALIBR_PAUSED);
}

void CCalibrModule::OnContinue()
{
    m_nModes[0] = 1;
    ForwardModes();
    m_Kernel.H_CommandProcessing(CMD_CALIBR_CONTINUED);
}

// ---- what the kernel's notifications ask -----------------------------------------------------------------

void CCalibrModule::ProcessData(int group, int flag)
{
    if (CLocalMan* man = LocalMan(m_Frame))
        man->ProcessCalibrData(group, flag);
}

void CCalibrModule::SetDataHeader()
{
    if (CLocalMan* man = LocalMan(m_Frame))
        man->SetCalibrDataHeader(m_Frame.MeasRecord());
}

void CCalibrModule::SaveFilterFile()
{
    if (CLocalMan* man = LocalMan(m_Frame))
        man->SaveCalibrFilterFile(m_Frame.MeasRecord());
}

void CCalibrModule::StartStep()
{
    if (CLocalMan* man = LocalMan(m_Frame))
        man->StartCalibrStep();
}
