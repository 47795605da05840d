#include "VelocityModule.h"

#include "calibration/CalibrEnv.h"
#include "calibration/ClbStrings.h"
#include "calibration/VelocityDlg.h"
#include "calibration/VelocityHistWnd.h"
#include "calibration/VelocityKernelEnv.h"
#include "calibration/VelocityMeas.h"
#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "files/FileStrings.h"
#include "location/LocalMan.h"
#include "location/module/LocationModule.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "shell/CommandTable.h"
#include "windows/WndPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace
{

CLocalMan* LocalMan(IVelocityFrame& frame)
{
    CLocationModule* location = frame.Location();
    return location ? &location->Manager() : nullptr;
}

} // namespace

CVelocityModule::CVelocityModule(CKernel& kernel, IFrameServices& services, IVelocityFrame& frame)
    : m_Kernel(kernel), m_Services(services), m_Frame(frame)
{
}

CVelocityModule::~CVelocityModule() = default;

void CVelocityModule::RegisterCommands(CCommandTable& table)
{
    // Enabled by the frame's command rules.
    table.Add(clbrun::CMD_NEW_VELOCITY, [this] {
        if (IsOpen() && m_Frame.IsFileReadingIdle())
            Edit(0);
        else
            New(QString());
    });
    table.Add(clbrun::CMD_OPEN_VELOCITY, [this] {
        // A settings file named without a folder is looked for in the open project's folder.
        const QString folder = m_Services.ProjectFolder();
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
        Open(QString(), true);
    });
    table.Add(clbrun::CMD_CLOSE_VELOCITY, [this] { Close(); });
}

bool CVelocityModule::Build(const CVelocitySettings& set, uint32_t count)
{
    if (CLocalMan* man = LocalMan(m_Frame))
        man->SaveVelWindow(m_pWnd, m_pAttenWnd);
    Delete();
    if (CLocalMan* man = LocalMan(m_Frame))
        man->SetVelocityOpen(0, QString(), 0, 0);
    if (set.Validate().stringId != 0)
        return false;
    if (!m_pEnv) {
        m_pEnv = std::make_unique<CVelocityKernelEnv>(m_Kernel);
        m_pEnv->m_SetMark = [this](uint32_t v) { m_Frame.MarkOscVelocity(v); };
    }
    const int32_t mode = set.m_nAction == 0 ? 0 : 1;
    auto make = [this](uint32_t titleId, const QPoint& at) -> CVelocityHistWnd* {
        auto* w = new CVelocityHistWnd;
        const QRect rc(at, QSize(450, 300));
        if (!w->Create(zk::LoadString(titleId), m_Services.WindowArea(), 6, 0, &rc)) {
            delete w;
            return nullptr;
        }
        if (w->Frame())
            w->Frame()->show();
        m_Services.AddWindow(w);
        return w;
    };
    m_pWnd = make(mode == 0 ? clbrun::IDS_VEL_HIST : clbrun::IDS_DIST_HIST, QPoint(0, 0));
    if (set.m_bAttenWnd && mode == 0) {
        // The second window one title bar below and right of the first.
        QWidget* parent = m_Services.DialogParent();
        QStyle* style = parent ? parent->style() : QApplication::style();
        const int d = style->pixelMetric(QStyle::PM_TitleBarHeight) +
                      style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        m_pAttenWnd = make(clbrun::IDS_ATTEN_HIST, QPoint(d, d));
    }
    m_pVelocity = std::make_unique<CVelocityMeas>(m_Frame.CalibrEnv(), *m_pEnv, m_pWnd, m_pAttenWnd, mode);
    m_pVelocity->Configure(set);
    m_pSet = std::make_unique<CVelocitySettings>(set);
    // Channels are 0-based: the measurement needs one more than its higher sensor channel. Made
    // for fewer channels (opened from its file, the operator chose to go on with it), it goes on
    // with those.
    m_nNeed = uint32_t(std::max(set.m_nNearChan, set.m_nFarChan)) + 1;
    m_nChannels = std::min(count, m_nNeed);
    if (CLocalMan* man = LocalMan(m_Frame)) {
        man->SetVelocityOpen(1, set.m_strFileName, m_nNeed, m_pAttenWnd ? 1 : 0);
        man->PlaceVelocityWindows(m_pWnd, m_pAttenWnd);
    }
    return true;
}

void CVelocityModule::Delete()
{
    if (m_pVelocity)
        m_pVelocity->CloseWindows();
    m_pVelocity.reset();
    for (CVelocityHistWnd** w : {&m_pWnd, &m_pAttenWnd}) {
        if (*w) {
            m_Services.RemoveWindow(*w);
            (*w)->DestroyWindow();
            *w = nullptr;
        }
    }
}

int CVelocityModule::New(const QString& path)
{
    CVelocityDlg dlg(m_Frame.CalibrEnv(), m_Services.DialogParent());
    // The dialog offers the channels the system has when it opens.
    const uint32_t count = m_Frame.CalibrEnv().MaxChannel();
    dlg.m_Set.SetNew(count);
    if (!path.isEmpty())
        return dlg.SaveVfgFile(path);
    if (platform::RunModal(dlg) != IDOK)
        return 0;
    return Built(dlg, count, true);
}

int CVelocityModule::Built(const CVelocityDlg& dlg, uint32_t count, bool fresh)
{
    const bool built = Build(dlg.m_Set, count);
    // Settings refused by the build leave no measurement: the one they were to replace is gone.
    RelabelMenu();
    if (!built)
        return 0;
    m_bModified = dlg.m_Set.m_bModified;
    // The kernel's notices are served while the dialog is open: a channel count that changed
    // meanwhile is taken now, and a sensor the system no longer has is asked about («Нет» closes
    // the measurement just made).
    const uint32_t now = m_Frame.CalibrEnv().MaxChannel();
    if (now != count && !ChannelCount(now))
        return 0;
    m_pVelocity->Start(fresh);
    // The measurement takes the hits of the data file open, read again.
    m_Frame.ReloadDataFile(0);
    return 1;
}

int CVelocityModule::Open(const QString& path, bool interactive)
{
    if (interactive && IsOpen() && !path.isEmpty() && m_pSet && path == m_pSet->m_strFileName)
        return Edit(0);
    QuerySave();
    CVelocityDlg dlg(m_Frame.CalibrEnv(), m_Services.DialogParent());
    const uint32_t count = m_Frame.CalibrEnv().MaxChannel();
    dlg.m_Set.SetNew(count);
    if (!dlg.LoadVfgFile(path, true))
        return 0;
    if (path.isEmpty() || interactive) {
        if (platform::RunModal(dlg) != IDOK)
            return 0;
    } else if (dlg.m_Set.Validate().stringId != 0) {
        CMsgMan::ErrMsg(dlg.m_Set.Validate().stringId);
        return 0;
    }
    return Built(dlg, count, true);
}

int CVelocityModule::Edit(int saveOnly)
{
    if (!IsOpen() || !m_pSet)
        return 0;
    CVelocityDlg dlg(m_Frame.CalibrEnv(), m_Services.DialogParent());
    dlg.m_Set = *m_pSet;
    dlg.m_Set.m_bModified = m_bModified;
    if (saveOnly) {
        if (!dlg.SaveVfgFile(m_pSet->m_strFileName))
            return 0;
        m_bModified = 0;
        return 1;
    }
    // The kernel's notices are served while the dialog is open: a channel-count change answered
    // «Нет» there closes the measurement under the dialog, and nothing is built from its copy.
    const uint32_t count = m_Frame.CalibrEnv().MaxChannel();
    const uint32_t serial = m_nCloseSerial;
    if (platform::RunModal(dlg) != IDOK || serial != m_nCloseSerial)
        return 0;
    // Kept there with «Да» on fewer channels, the measurement goes on with them while its sensors
    // stay; new sensors are taken for the channels the dialog offered.
    const CVelocitySettings& set = dlg.m_Set;
    const bool sameSensors = uint32_t(std::max(set.m_nNearChan, set.m_nFarChan)) + 1 == m_nNeed;
    return Built(dlg, sameSensors ? std::min(count, m_nChannels) : count, false);
}

bool CVelocityModule::QueryClose()
{
    QuerySave();
    return !(IsOpen() && m_bModified);
}

void CVelocityModule::RelabelMenu()
{
    m_Services.SetMenuItemText(clbrun::CMD_NEW_VELOCITY,
                               IsOpen() ? clbrun::IDS_EDIT_VELOCITY : clbrun::IDS_NEW_VELOCITY);
}

void CVelocityModule::QuerySave()
{
    // A channel-count change that comes while the operator is asked (the box and the file prompt
    // serve the kernel's notices) waits for the answer: the measurement found then takes it.
    ++m_nAsking;
    AskSave();
    --m_nAsking;
    TakeWaitingCount();
}

void CVelocityModule::AskSave()
{
    if (!IsOpen() || !m_bModified)
        return;
    if (!CMsgMan::YesNoMsg(clbrun::IDS_VEL_NOT_SAVED)) {
        m_bModified = 0;
        return;
    }
    // The settings go back to their own file, but never over an existing one unless the operator
    // agrees: No, or no file name yet, asks for the file to write.
    QString path = m_pSet->m_strFileName;
    bool prompt = path.isEmpty();
    if (!prompt && QFileInfo::exists(path))
        prompt = !CMsgMan::YesNoMsg(zk::FormatString<filestr::IDS_FILE_EXISTS>(path));
    if (prompt && !CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(clbrun::IDS_VFG_FILTER),
                                               zk::LoadString(clbrun::IDS_VFG_EXT), path, QString()))
        return; // nothing written: the settings stay marked as changed
    m_pSet->m_strFileName = path;
    Edit(1);
}

bool CVelocityModule::ChannelCount(uint32_t count)
{
    if (!IsOpen() || !m_pSet)
        return true;
    // A change that comes while the operator is asked about the measurement (its question and the
    // save question and file prompt of its close serve the kernel's notices) waits for the answer:
    // the measurement found then takes it. Served there, it would close the measurement under the
    // question, which then went on with what is gone.
    if (m_nAsking > 0) {
        m_bCountWaits = true;
        m_nWaitingCount = count;
        return true;
    }
    // Asked only when the count drops below what the measurement goes on with: the channels its
    // sensors take, or fewer once the operator chose to keep it on fewer. A later notice of the
    // same count (every set-up ends with one), or a rise, asks nothing; a rise brings the sensors
    // back, so a later fall below them asks again.
    if (count < m_nChannels) {
        ++m_nAsking;
        const bool keep = CMsgMan::YesNoMsg(clbrun::IDS_MISSING_CHANNELS) != 0;
        --m_nAsking;
        if (!keep) {
            Close();
            return false;
        }
    }
    m_nChannels = std::min(count, m_nNeed);
    m_pVelocity->UpdateMaxChan();
    TakeWaitingCount();
    return IsOpen();
}

void CVelocityModule::TakeWaitingCount()
{
    if (m_nAsking > 0 || !m_bCountWaits)
        return;
    m_bCountWaits = false;
    ChannelCount(m_nWaitingCount);
}

void CVelocityModule::Close()
{
    // The count change that comes while the save question is open waits, and finds the
    // measurement closed.
    ++m_nAsking;
    QuerySave();
    if (CLocalMan* man = LocalMan(m_Frame)) {
        man->SaveVelWindow(m_pWnd, m_pAttenWnd);
        man->SetVelocityOpen(0, QString(), 0, 0);
    }
    Delete();
    m_pSet.reset();
    ++m_nCloseSerial;
    RelabelMenu();
    --m_nAsking;
    TakeWaitingCount();
}

void CVelocityModule::ProcessData(int flag)
{
    if (!m_pVelocity)
        return;
    if (flag)
        m_pVelocity->ShowOscVelocity();
    else
        m_pVelocity->OnNewData();
}

void CVelocityModule::Restart()
{
    if (m_pVelocity)
        m_pVelocity->Start(false);
}
