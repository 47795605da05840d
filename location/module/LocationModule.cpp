#include "LocationModule.h"

#include "LocationEnv.h"
#include "LocationFrame.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LocStrings.h"
#include "location/LocalMan.h"
#include "location/ZonePictureItems.h"
#include "location/schemes/SchemeHooks.h"
#include "location/setup/SetupEnv.h"
#include "platform/MsgBox.h"
#include "shell/CommandTable.h"
#include "windows/WndStrings.h"

#include <QDir>
#include <QFileInfo>

CLocationModule::CLocationModule(CKernel& kernel, IFrameServices& services, ILocationFrame& frame)
    : m_Kernel(kernel), m_Services(services), m_Frame(frame)
{
    // The location set-up dialogs ask this kernel; the scheme editors serve their groups.
    SetupEnv().FromKernel(kernel);
    InstallSchemeHooks();
    // The picture groups' zones are painted by the plot area through the zone readers.
    zk::zones::InstallPictureReaders();
    m_pEnv = std::make_unique<CLocationEnv>(kernel, services, frame);
    m_pMan = std::make_unique<CLocalMan>(*m_pEnv);
    m_pEnv->SetManager(m_pMan.get());
}

CLocationModule::~CLocationModule()
{
    m_pEnv->SetManager(nullptr);
    m_pMan.reset(); // asks to save a changed location
    m_pEnv.reset();
    zk::zones::RemovePictureReaders();
    // The set-up dialogs asked this module's kernel, which may go before the next module comes.
    SetupEnv().ForgetKernel();
}

CLocEnv& CLocationModule::Env()
{
    return *m_pEnv;
}

bool CLocationModule::IsOpen() const
{
    return m_pMan && m_pMan->IsLocationOpen();
}

void CLocationModule::RegisterCommands(CCommandTable& table)
{
    // Enabled and checked by the frame's command rules.
    table.Add(zk::locstr::CMD_LOCATION, [this] { NewOrEdit(); });
    table.Add(zk::locstr::CMD_OPEN_LOCATION, [this] { OpenFile(QString(), 0); });
    table.Add(zk::locstr::CMD_LOCATION_FILTER, [this] { EditFilter(); });
    table.Add(zk::locstr::CMD_CLOSE_LOCATION, [this] { Close(); });
}

bool CLocationModule::QueryClose()
{
    m_pMan->QuerySaveLocation();
    return !(IsOpen() && m_pMan->IsModified());
}

void CLocationModule::RelabelMenu()
{
    m_pMan->ShowMenuLabel();
}

// ---- the commands ---------------------------------------------------------------------------------

void CLocationModule::NewOrEdit()
{
    if (!IsOpen() || m_Frame.IsReadingFile()) {
        m_Services.SaveState();
        if (!m_pMan->NewLocation(QString()))
            return;
    } else {
        // A band drawn in a group's map gives that group's filter bounds.
        m_Frame.StoreLocZoom();
        if (!m_pMan->EditLocalCfg(0))
            return;
    }
    ShowLocation();
}

void CLocationModule::EditFilter()
{
    // The group chosen in the view bar's list; the filtered file it made is offered for opening.
    const int group = m_Frame.SelectedGroup();
    if (group < 0)
        return;
    m_Frame.StoreLocZoom();
    QString file;
    if (!m_pMan->EditLocFilter(group, &file) || file.isEmpty())
        return;
    if (CMsgMan::YesNoMsg(locwnd::IDS_LOAD_RESULT))
        m_Frame.DataFileOpen(QFileInfo(file).absoluteFilePath());
}

void CLocationModule::Close()
{
    m_pMan->CloseLocation();
    m_Services.UpdateTitle();
}

int CLocationModule::OpenFile(const QString& path, int flag)
{
    m_Services.SaveState();
    // A location file named without a folder is looked for in the open project's folder.
    const QString folder = m_Services.ProjectFolder();
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    const int ok = m_pMan->OpenLocation(path, flag);
    if (ok)
        ShowLocation();
    const QString name = path.isEmpty() ? m_pMan->GetLocFile() : path;
    m_Kernel.WriteReportStr(zk::FormatStringOf<zk::locstr::LOCATION_LOADED, zk::locstr::LOCATION_FAILED>(
        ok ? zk::locstr::LOCATION_LOADED : zk::locstr::LOCATION_FAILED, name));
    return ok;
}

void CLocationModule::ShowLocation()
{
    // The group list follows the location; the windows the command made are placed on the page.
    m_Frame.FillGroupCombo();
    m_Frame.ShowCurrentPage();
}

// ---- the protocol and the alarms --------------------------------------------------------------------

QString CLocationModule::Report(int crlf)
{
    QString text;
    if (IsOpen())
        m_pMan->GetLocationReport(&text, crlf);
    return text;
}

void CLocationModule::PictureAlarm(int group, int section, int putOut)
{
    m_pMan->PictureSectionAction(group, section, nullptr, nullptr, putOut ? -1 : 1);
}

bool CLocationModule::PictureSectionInfo(int group, int section, QString* name, int* pictureGroup)
{
    return m_pMan->PictureSectionAction(group, section, name, pictureGroup, 0) != 0;
}

bool CLocationModule::ChoosePictureSection(int group, int* section, int* pictureGroup)
{
    return m_pMan->SelectPictureSections(group, section, nullptr, pictureGroup) != 0;
}

// ---- what the kernel's notifications ask ------------------------------------------------------------

void CLocationModule::ReportFilterFiles()
{
    if (IsOpen())
        m_pMan->ReportFilterFiles();
}

void CLocationModule::ProcessNewData(int group, uint32_t block, int final)
{
    // During acquisition the groups count their intervals from the kernel's start second: a block
    // that comes before the start worker handed the start over re-bases them first.
    const UINT state = m_Kernel.GetSystemState();
    if ((state == SYS_RUNNING || state == SYS_PAUSED) && !m_Kernel.m_bFileLoaded) {
        const uint32_t start = uint32_t(m_Kernel.H_GetStartTime());
        if (start != 0)
            SetStartTime(start);
    }
    m_pMan->ProcessNewData(group, block, final);
}

void CLocationModule::RestartGroups()
{
    m_nStartTime = 0; // until a measurement starts, the groups keep the origin they restarted on
    m_pMan->RestartGroups();
}

void CLocationModule::SetGroupsDataHeader()
{
    m_pMan->SetGroupsDataHeader(m_Frame.MeasRecord());
}

void CLocationModule::SaveFilterFiles()
{
    m_pMan->SaveLocFilterFiles(m_Frame.MeasRecord());
}

void CLocationModule::UpdateWindows(int command)
{
    m_pMan->UpdateWindows(command);
}

void CLocationModule::UpdateChannelCount(uint32_t count, const std::function<bool()>& velocityStep)
{
    m_pMan->UpdateChannelCount(count, velocityStep);
}

void CLocationModule::SetStartTime(uint32_t startTime)
{
    if (startTime == m_nStartTime)
        return;
    m_pMan->SetStartTime(startTime);
    m_nStartTime = startTime;
}

void CLocationModule::SetPages(int count, const QStringList& names)
{
    m_pMan->SetPages(count, names, 1);
}

void CLocationModule::SetCurrentPage(int page, int apply)
{
    m_pMan->SetCurrentPage(page, apply);
}

// ---- what the frame asks of the groups ----------------------------------------------------------------------

uint32_t CLocationModule::GetGroupCount() const
{
    return m_pMan->GetGroupCount();
}

QStringList CLocationModule::GetGroupNames() const
{
    return m_pMan->GetGroupNames();
}

bool CLocationModule::IsCalibrationOpen() const
{
    return m_pMan->IsCalibrationOpen();
}

int CLocationModule::GetGroupType(int group) const
{
    return m_pMan->GetGroupType(group);
}

uint32_t CLocationModule::GetGroupSensorCount(int group) const
{
    return m_pMan->GetGroupSensorCount(group);
}

int CLocationModule::GetGroupChannels(int group, std::vector<uint32_t>* out) const
{
    return m_pMan->GetGroupChannels(group, out);
}

int CLocationModule::IsPictureGroup(int group) const
{
    return m_pMan->IsPictureGroup(group);
}

int CLocationModule::GetAntennaSize(int group) const
{
    return m_pMan->GetAntennaSize(group);
}

int CLocationModule::FindGroupWindow(const void* window) const
{
    return m_pMan->FindGroupWindow(window);
}

int CLocationModule::NewLocation(const QString& path)
{
    return m_pMan->NewLocation(path);
}

int CLocationModule::ComputeOSCData(int group, uint32_t count, TAG_EV_DATA_OUT* hits)
{
    return m_pMan->ComputeOSCData(group, count, hits);
}

void CLocationModule::SetWindowsOverlay(int count, const int64_t* pairs)
{
    m_pMan->SetWindowsOverlay(count, pairs);
}

void CLocationModule::ClearWindowsOverlay()
{
    m_pMan->ClearWindowsOverlay();
}

const TAGClusterLegend& CLocationModule::ClusterLegend()
{
    return ProgramClusterLegend();
}
