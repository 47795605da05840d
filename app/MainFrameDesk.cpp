// The frame's alarms (their array, the alarm manager, the marker and picture notices), the
// synchronised text view and the channel panel of the view bar.
#include "MainFrame.h"

#include "AppHelpers.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "desk/AlarmConditions.h"
#include "desk/AlarmEnv.h"
#include "desk/AlarmList.h"
#include "desk/AlarmMan.h"
#include "desk/DeskStrings.h"
#include "desk/SyncView.h"
#include "desk/ViewWnd.h"
#include "kernel/Kernel.h"
#include "location/module/LocationModule.h"
#include "platform/Dialogs.h"
#include "views/ZKNXMComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

namespace
{

constexpr UINT ALARM_BLOCK = 12;
// View-bar controls: the channel panel's placeholder and the two three-state check boxes.
constexpr int IDC_PANEL_PLACE = 1435;
constexpr int IDC_SHOW_ALL = 1436;
constexpr int IDC_OSC_ALL = 1010;

// What the alarm dialogs take from the frame: the kernel's channels and system, the location
// groups, the sound output and the frame's dialogs.
class CFrameAlarmEnv : public IAlarmEnv
{
public:
    explicit CFrameAlarmEnv(CMainFrame& frame) : m_Frame(frame), m_Kernel(frame.m_Kernel) {}

    int SystemType() override { return m_Kernel.GetSystemType(); }
    QString ParamName(int code) override
    {
        if (code == CAlarmConditions::NONE)
            return zk::LoadString(zk::ids::IDS_PAR_NONE);
        // The names follow the system type and the parametric inputs' names: built anew each time.
        CZKNXMComboBox table;
        m_Frame.FillAlarmParamNames(table);
        return table.GetKeyText(code);
    }
    QString ChannelText(uint32_t channel) override
    {
        if (channel == 0)
            return QString();
        return m_Kernel.H_GetChanString(channel - 1, 0, 1, -1) + m_Kernel.AddRadioNum(channel - 1, nullptr);
    }
    uint32_t ParseChannel(const QString& text) override
    {
        QString t = text;
        return m_Kernel.H_GetChanFromString(&t, nullptr, nullptr, nullptr, nullptr);
    }
    bool FileExists(const QString& path) override { return !path.isEmpty() && m_Kernel.IsFileExist(path); }
    bool HasAudioOutput() override { return m_Frame.m_nWaveDevices > 0; }
    void PlaySound(const QString& path) override
    {
        // Once, without waiting; the effect is replaced by the next test.
        m_pSound = std::make_unique<QSoundEffect>();
        m_pSound->setSource(QUrl::fromLocalFile(path));
        m_pSound->play();
    }
    uint32_t GroupCount() override
    {
        CLocationModule* loc = m_Frame.Location();
        return loc ? loc->GetGroupCount() : 0;
    }
    QString GroupName(uint32_t group) override
    {
        CLocationModule* loc = m_Frame.Location();
        return loc ? loc->GetGroupNames().value(int(group)) : QString();
    }
    bool IsPictureGroup(uint32_t group) override
    {
        CLocationModule* loc = m_Frame.Location();
        return loc && group < loc->GetGroupCount() && loc->IsPictureGroup(int(group));
    }
    // The sections are the zones of the location's groups, each shown in a picture group.
    bool SectionInfo(uint32_t group, int32_t section, QString* name, uint32_t* pictureGroup) override
    {
        CLocationModule* loc = m_Frame.Location();
        int picture = -1;
        if (!loc || !loc->PictureSectionInfo(int(group), section, name, &picture) || picture < 0)
            return false;
        if (pictureGroup)
            *pictureGroup = uint32_t(picture);
        return true;
    }
    bool SelectSection(uint32_t group, int32_t* section, uint32_t* pictureGroup) override
    {
        CLocationModule* loc = m_Frame.Location();
        int chosen = section ? *section : -1, picture = -1;
        if (!loc || !loc->ChoosePictureSection(int(group), &chosen, &picture) || picture < 0)
            return false;
        if (section)
            *section = chosen;
        if (pictureGroup)
            *pictureGroup = uint32_t(picture);
        return true;
    }

private:
    CMainFrame& m_Frame;
    CKernel& m_Kernel;
    std::unique_ptr<QSoundEffect> m_pSound;
};

} // namespace

// ---- creation and the blocks -------------------------------------------------------------------------------

void CMainFrame::CreateDesk()
{
    m_pAlarms = std::make_unique<CAlarmList>(&m_Kernel);
    m_pAlarmEnv = std::make_unique<CFrameAlarmEnv>(*this);
    InitAlarms();

    OnCommand(cmd::ID_ALARM_MAN, [this] { OnAlarmman(); });
    CreateSyncAndPanel();
}

void CMainFrame::InitAlarms()
{
    if (!m_pAlarms)
        return;
    // The alarms of the configuration (none without the block), always handed to the kernel.
    m_pAlarms->FreeAlarmData();
    UINT length = 0;
    if (const void* block = m_Kernel.GetBlockPtr_T(ALARM_BLOCK, &length))
        m_pAlarms->FromBlock(static_cast<const uint8_t*>(block), length);
    m_Kernel.H_UpdateAlarmStorage(m_pAlarms->GetCount(), const_cast<TAGAlarmData*>(m_pAlarms->GetData()));
}

void CMainFrame::RestoreSyncView()
{
    // Without its block the synchronised view is hidden.
    if (m_pSyncView && !m_pSyncView->RestoreState())
        m_pSyncView->hide();
}

void CMainFrame::StoreDeskBlocks()
{
    if (!m_pAlarms)
        return;
    const std::vector<uint8_t> block = m_pAlarms->ToBlock();
    if (block.empty())
        m_Kernel.RemoveBlock(ALARM_BLOCK);
    else
        m_Kernel.UpdateConfigBlock(ALARM_BLOCK, block.data(), UINT(block.size()));
    if (m_pSyncView)
        m_pSyncView->SaveState();
}

// ---- alarms ------------------------------------------------------------------------------------------------

void CMainFrame::ClearAlarms()
{
    m_pAlarms->FreeAlarmData();
}

void CMainFrame::OnAlarmman()
{
    CAlarmMan dlg(*m_pAlarmEnv, &m_Kernel, this);
    if (!dlg.SetAlarmData(m_pAlarms->GetCount(), m_pAlarms->GetData()))
        return;
    dlg.OnInitDialog();
    if (platform::RunModal(dlg) == IDOK) {
        UINT count = 0;
        const TAGAlarmData* records = dlg.GetAlarmData(&count);
        if (!m_pAlarms->SetAlarmData(count, records, QStringLiteral("CMainFrame::OnAlarmman")))
            m_pAlarms->FreeAlarmData();
        m_Kernel.H_UpdateAlarmStorage(m_pAlarms->GetCount(), const_cast<TAGAlarmData*>(m_pAlarms->GetData()));
    }
    dlg.FreeAlarmData();
}

void CMainFrame::OnAlarmMarker(const std::vector<uint32_t>& values)
{
    if (values.size() < 2 || values[0] >= m_pAlarms->GetCount())
        return;
    const TAGAlarmData& alarm = m_pAlarms->Record(values[0]);
    // The marker first, at the moment of the notice.
    const int index = NewTimeMarker();
    const QString name = CopyAnsiToWide(alarm.szName, int(sizeof alarm.szName)).trimmed();
    QString text = name;
    CZKNXMComboBox table;
    FillAlarmParamNames(table);
    // The (code, value) pairs; the count word bounds them, and so does the array's own length.
    const size_t n = std::min<size_t>(values[1], values.size());
    for (size_t i = 2; i + 1 < n; i += 2) {
        const int code = int(values[i]);
        const int32_t value = int32_t(values[i + 1]);
        QString param = table.GetKeyText(code);
        if (code == 2) {
            text += QStringLiteral("\n%1: %2").arg(param, m_Kernel.H_GetChanString(UINT(value - 1), 0, 1, -1));
        } else if (code == 17 || code == 18 || code == 19 || (code >= 34 && code <= 52) ||
                   (code >= 54 && code <= 60)) {
            if (code == 56)
                param = zk::LoadString(desk::IDS_ON_SHELF);
            else if (code == 57)
                param = zk::LoadString(desk::IDS_OFF_SHELF);
            if (param != name)
                text += QStringLiteral("\n%1").arg(param);
        } else {
            text += QStringLiteral("\n%1: %2").arg(param, QString::number(value));
        }
    }
    SetMarkerText(index, text);
}

void CMainFrame::OnAlarmPicture(const std::vector<uint32_t>& values)
{
    if (values.empty() || values[0] >= m_pAlarms->GetCount())
        return;
    const TAGAlarmData& alarm = m_pAlarms->Record(values[0]);
    CLocationModule* loc = Location();
    if (!loc || alarm.nGroup >= loc->GetGroupCount() || alarm.nSection == -1)
        return;
    LocalPictureAlarm(alarm.nGroup, alarm.nSection, alarm.bPutOut);
}

// ---- synchronised view and channel panel -------------------------------------------------------------------

void CMainFrame::CreateSyncAndPanel()
{
    m_pSyncView = new CSyncView(m_Kernel, this);
    m_pSyncView->m_fnFormatTime = [](const TAG_EV_DATA_OUT& h, QString* date, QString* time) {
        FormatEventTime(h, date, time);
    };
    // A row's oscillogram number opens that oscillogram of the loaded file in its channel's window.
    m_pSyncView->m_fnOpenOsc = [this](int index) {
        return index >= 0 && LoadNumOSC(QString(), uint32_t(index), 1) != 0;
    };
    m_pSyncView->Create();
    RestoreSyncView();
    OnCommand(cmd::ID_SYNC_VIEW, [this] { OnSyncView(); });
    OnUpdate(cmd::ID_SYNC_VIEW, [this](QAction* a) {
        a->setEnabled(true);
        a->setCheckable(true);
        a->setChecked(m_pSyncView->isVisible());
    });

    // The channel panel in the place of the view bar's placeholder, inset by 5 pixels.
    QWidget* place = m_ViewBarCtrls.value(IDC_PANEL_PLACE);
    if (!place)
        return;
    CViewWnd::SHost host;
    host.toggleShow = [this](int c) { ToggleChannelShow(c); };
    host.toggleOsc = [this](int c) { ToggleChannelOsc(c); };
    host.runWorker = [this](std::function<void()> fn) { return LaunchWorker(std::move(fn)); };
    // Only a calibration that runs its stages keeps the operator's hands off the calibrators: an
    // open one that has ended (or not begun) leaves them to the operator.
    host.isCalibrRunning = [this] { return IsCalibrRunning() != 0; };
    host.setStatusText = [this](const QString& text) { statusBar()->showMessage(text); };
    m_pViewWnd = new CViewWnd(m_Kernel, std::move(host), place);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_pViewWnd);
    m_pViewWnd->CreateBoardButtons(m_Kernel.H_GetMaxChannel());
    m_pViewWnd->CreateChannelButtons();
    m_pViewWnd->ArrangeButtons();
    m_pViewWnd->UpdateButtons();
    m_pViewWnd->DrawChannelColors(-1);
}

void CMainFrame::OnSyncView()
{
    if (m_pSyncView->isVisible()) {
        m_pSyncView->hide();
        return;
    }
    m_pSyncView->show();
    m_pSyncView->raise();
}

void CMainFrame::SyncViewAddRecords()
{
    if (!m_pSyncView)
        return;
    m_pSyncView->SetStartTime(MeasStartTime());
    m_pSyncView->AddRecords(nullptr, 0, 0, nullptr);
}

void CMainFrame::SyncViewQueryStart()
{
    if (m_pSyncView)
        m_pSyncView->QueryStart();
}

void CMainFrame::DrawChannelColors(int channel)
{
    if (!m_pViewWnd)
        return;
    // Every refresh of all channels also takes their switches' states.
    if (channel < 0)
        m_pViewWnd->UpdateButtons();
    m_pViewWnd->DrawChannelColors(channel);
}

void CMainFrame::DrawChannelStatus()
{
    if (m_pViewWnd)
        m_pViewWnd->DrawChannelStatus();
}

void CMainFrame::SetBoardStatus(int board, int code)
{
    if (m_pViewWnd)
        m_pViewWnd->SetBoardStatus(LPARAM(uint32_t(board)), UINT(code));
}

void CMainFrame::ViewWndRebuild(uint32_t count)
{
    if (!m_pViewWnd)
        return;
    m_pViewWnd->Rebuild(count);
    m_pViewWnd->UpdateButtons();
}

void CMainFrame::SetChannelAllBox(bool osc)
{
    // The three-state box of the view bar: none, all or some of the channels shown, respectively
    // with their oscillograph on.
    int& state = osc ? m_nOscAll : m_nShowAll;
    state = osc ? AllSomeNone([this](uint32_t c) { return m_Kernel.H_IsOSCChannelEnabled(c, 0) != 0; })
                : AllSomeNone([this](uint32_t c) { return m_Kernel.H_IsShowedChannel(int(c)) != 0; });
    if (auto* box = qobject_cast<QCheckBox*>(m_ViewBarCtrls.value(osc ? IDC_OSC_ALL : IDC_SHOW_ALL)))
        box->setCheckState(BoxState(state));
}

void CMainFrame::ToggleChannelShow(int channel)
{
    m_bSettingsBaselinePending = 0; // the operator's change
    m_Kernel.H_ShowChannel(uint64_t(channel));
    SetChannelAllBox(false);
    // The location group chosen for the synchronised view no longer matches the shown channels.
    ClearGroupSelection();
    if (m_pViewWnd)
        m_pViewWnd->UpdateButtons();
    // The windows take the shown channels anew, and the acquisition's hits of the channel follow
    // the change from now on.
    m_Kernel.D_UpdateShowChannel();
}

void CMainFrame::ToggleChannelOsc(int channel)
{
    // On a worker thread: the kernel may wait for the devices; the frame's state and the boxes
    // change on the UI thread.
    RunOnUiThread([this] { m_bSettingsBaselinePending = 0; }); // the operator's change
    // The mark stands for the channel's first oscillograph: the kernel toggles oscillograph 0.
    m_Kernel.H_ActivateOSCChannel(uint64_t(channel), 0);
    RunOnUiThread([this] {
        SetChannelAllBox(true);
        if (m_pViewWnd)
            m_pViewWnd->UpdateButtons();
    });
}
