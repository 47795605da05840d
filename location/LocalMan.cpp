#include "LocalMan.h"

#include "LGroupPicture.h"

#include "CalibrSession.h"
#include "LGroup2.h"
#include "LGroup3.h"
#include "LGroup3DCalc.h"
#include "LGroupBot.h"
#include "LGroupCone.h"
#include "LGroupSphere.h"
#include "LGroupVol.h"
#include "LGroupZon.h"
#include "LocStrings.h"
#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "files/FileStrings.h"
#include "kernel/KernelTypes.h"
#include "views/MyWnd.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

using namespace zk::locstr;

namespace
{

QString SetupDialogName()
{
    QString name = zk::LoadString(SETUP_DIALOG).trimmed();
    if (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name.trimmed();
}

// The window-state blocks of a set-up record, in record order: the window they belong to, page
// or graph state, and the text reported when the state cannot be taken.
struct SStateBlock {
    int nKind;
    bool bGraph;
    bool bAmpOnly; // only with the location-amplitude window option
    const char* pText;
};
constexpr SStateBlock kStateBlocks[CGroup::kBlocks] = {
    {CLocGroupViews::WND_MAP, false, false, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_MAP, true, false, "CLocalMan::GetLocImpBlock"},
    {CLocGroupViews::WND_MODEL, false, false, "CLocalMan::Get3DLocCfgBlock"},
    {CLocGroupViews::WND_TABLE, false, false, "CLocalMan::GetTLocCfgBlock"},
    {CLocGroupViews::WND_ACCUM, false, false, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_EF_INDEX, false, false, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_EF_RATE, false, false, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_BEARING, false, false, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_CORRELATION, false, false, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_AMPLITUDE, false, true, "CLocalMan::GetLocCfgBlock"},
    {CLocGroupViews::WND_AMPLITUDE, true, true, "CLocalMan::GetLocImpBlock"},
};
// The order the blocks are applied in when a group is built: the location map, the graph states
// of both maps, the other windows, the location-amplitude window last.
constexpr int kApplyOrder[CGroup::kBlocks] = {0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9};

// A window whose stored states were applied goes on the group's page only, shown there as its
// state says; a state that had it off that page still shows it (a group's windows are on its page).
void ShowStored(CMyWnd& w, int page)
{
    const UINT show = w.IsOnPage(page);
    w.RemoveFromAllPages();
    if (page >= 0 && size_t(page) < w.m_pPlacements.size())
        w.m_pPlacements[size_t(page)].showCmd = show;
    w.AddToPage(page, 0);
    w.SetCurPage(page);
}

} // namespace

CLocalMan::CLocalMan(CLocEnv& env) : m_Env(env) {}

CLocalMan::~CLocalMan()
{
    QuerySaveLocation();
    DeleteGroups();
}

CLocSetupData CLocalMan::MakeSetup()
{
    CLocSetupData setup(m_nPages, m_nCurPage, m_PageNames, &m_Env);
    setup.m_nSystemChannels = m_Env.MaxChannel();
    return setup;
}

// ---- building ------------------------------------------------------------------------------------------

void CLocalMan::DeleteGroups()
{
    for (CLocGroupViews* v : m_Views)
        if (v)
            m_Env.DestroyGroupViews(v);
    m_Views.clear();
    m_Groups.clear();
    m_GroupNames.clear();
    m_nGroups = 0;
    m_bLocOpen = 0;
    ++m_nLocSerial;
}

void CLocalMan::CreateNewGroup(const CGroup& record, uint32_t index)
{
    const int type = record.m_nType;
    if (type < 0 || type > LOC_TYPE_TANK_WALL)
        return;
    // The orientation of the vessel maps and the sphere's sensor arrangement.
    const int variant = record.m_nSchemeVariant;
    const int number = int(m_Groups.size()) + 1;
    std::unique_ptr<CLGroup> group;
    if (type == LOC_TYPE_LINEAR) {
        group.reset(new (std::nothrow) CLGroup2(m_Env, record.m_strName, number));
    } else if (type == LOC_TYPE_PLANAR || type == LOC_TYPE_TANK_WALL) {
        group.reset(new (std::nothrow) CLGroup3(m_Env, record.m_strName, number, type));
    } else if (type == LOC_TYPE_CYLINDER) {
        group.reset(new (std::nothrow) CLGroupVol(m_Env, record.m_strName, number, variant));
    } else if (type == LOC_TYPE_SPHERE) {
        group.reset(new (std::nothrow) CLGroupSphere(m_Env, record.m_strName, number, variant));
    } else if (type == LOC_TYPE_BOTTOM) {
        group.reset(new (std::nothrow) CLGroupBot(m_Env, record.m_strName, number));
    } else if (type == LOC_TYPE_CONE) {
        group.reset(new (std::nothrow) CLGroupCone(m_Env, record.m_strName, number, variant));
    } else if (type == LOC_TYPE_VOLUME) {
        group.reset(new (std::nothrow) CLGroup3DCalc(m_Env, record.m_strName, number));
    } else if (type == LOC_TYPE_ZONAL) {
        group.reset(new (std::nothrow) CLGroupZon(m_Env, record.m_strName, number));
    } else {
        // The picture: 2-D with a non-zero antenna type, else 3-D.
        group.reset(new (std::nothrow) CLGroupPicture(m_Env, record.m_strName, number, record.m_nAntenna));
    }
    if (!group) {
        CMsgMan::ErrMsg(CREATE_GROUP_FAILED);
        return;
    }
    group->TakeSettings(record);
    CLocGroupViews* views = m_Env.CreateGroupViews(*group);
    group->SetViews(views);
    if (views && m_nPages > 0) {
        // The windows go on the group's page (the last page when the group's is gone): in their
        // default places, then those the record keeps a layout for as they were.
        if (int(group->GetPage()) >= m_nPages)
            group->SetPage(uint32_t(m_nPages - 1));
        views->SetPageCount(unsigned(m_nPages));
        views->PlaceWindows(int(group->GetPage()));
        PutWindowStates(*views, record, index, int(group->GetPage()));
    }
    group->CalculateAll();
    m_Groups.push_back(std::move(group));
    m_Views.push_back(views);
    m_GroupNames.append(record.m_strName);
    ++m_nGroups;
}

void CLocalMan::RestartGroups()
{
    m_Env.ClearEventHits();
    for (uint32_t i = 0; i < m_Groups.size(); ++i) {
        const int resetLoc = i < m_ResetLocWnd.size() ? m_ResetLocWnd[i] : 0;
        const int resetAmp = i < m_ResetAmpWnd.size() ? m_ResetAmpWnd[i] : 0;
        m_Groups[i]->Restart(resetLoc, resetAmp);
        if (i < m_ResetLocWnd.size())
            m_ResetLocWnd[i] = 0;
        if (i < m_ResetAmpWnd.size())
            m_ResetAmpWnd[i] = 0;
    }
}

bool CLocalMan::BuildFromSetup(const CLocSetupData& setup, const std::vector<int32_t>* oldAmp, bool fresh,
                               uint32_t channels)
{
    DeleteGroups();
    m_strLocFile = setup.m_strFileName;
    const uint32_t n = setup.GroupCount();
    m_GroupChanged.assign(n, 0);
    m_ResetLocWnd.assign(n, 0);
    m_ResetAmpWnd.assign(n, 0);
    std::vector<std::pair<CLocGroupViews*, QString>> meshes;
    for (uint32_t i = 0; i < n; ++i) {
        const CGroup& r = setup.m_pGroups[i];
        m_GroupChanged[i] = i < setup.m_aGroupChanged.size() ? setup.m_aGroupChanged[i] : 0;
        m_ResetLocWnd[i] = i < setup.m_aGeometryChanged.size() ? setup.m_aGeometryChanged[i] : 0;
        if (oldAmp && i < oldAmp->size())
            m_ResetAmpWnd[i] = (r.m_bAmpWindow && !(*oldAmp)[i]) ? 1 : 0;
        else
            m_ResetAmpWnd[i] = r.m_bAmpWindow;
        const size_t made = m_Views.size();
        CreateNewGroup(r, i);
        if (r.m_bAuxBlock && m_Views.size() > made && m_Views.back())
            meshes.emplace_back(m_Views.back(), CopyAnsiToWide(r.m_AuxBlock.data(), 255));
    }
    RestartGroups();
    // The meshes go into the 3-D windows once their models are set up.
    for (const auto& [views, name] : meshes)
        if (!name.isEmpty())
            views->LoadMesh(name);
    m_bLocOpen = 1;
    m_bLocModified = setup.m_bChanged;
    if (fresh) {
        m_nLocChannels = channels;
        // A channel-count change served while the set-up was open (its notice came while no
        // location, or the one replaced, was open) is handled now for the location just built: a
        // scheme on channels the system no longer has is asked about, and «Нет» closes it.
        const uint32_t now = m_Env.MaxChannel();
        if (now != channels && !UpdateLocChannelCount(now))
            return false;
    }
    bool gate = false;
    for (const auto& g : m_Groups)
        gate |= g->GetParamGate() != 0;
    // The data file runs through the new groups; the files they wrote are named once, after it.
    m_bReloading = 1;
    const int reloaded = m_Env.ReloadDataFile(gate ? 1 : 0);
    m_bReloading = 0;
    if (reloaded)
        ReportFilterFiles();
    ShowMenuLabel();
    return true;
}

// ---- the location commands -------------------------------------------------------------------------------

int CLocalMan::NewLocation(const QString& path)
{
    // The location is built for the channels the system had when the dialog opened.
    const uint32_t channels = m_Env.MaxChannel();
    CLocSetupData setup = MakeSetup();
    if (!path.isEmpty()) {
        setup.SaveFile(path); // reports its own errors
        return 1;
    }
    const int answer = m_Env.RunSetupDialog(setup);
    if (answer < 0)
        m_Env.ReportUnavailable(SetupDialogName());
    if (answer != 1)
        return 0;
    return BuildFromSetup(setup, nullptr, true, channels) ? 1 : 0;
}

int CLocalMan::OpenLocation(const QString& path, int interactive)
{
    if (interactive && m_bLocOpen && path == m_strLocFile)
        return EditLocalCfg(0);
    QuerySaveLocation();
    const uint32_t channels = m_Env.MaxChannel();
    CLocSetupData setup = MakeSetup();
    if (!setup.LoadFile(path))
        return 0;
    if (path.isEmpty() || interactive) {
        // Without the set-up dialog the file's location is opened as it stands.
        if (m_Env.RunSetupDialog(setup) == 0)
            return 0;
    }
    DeleteGroups();
    if (setup.GroupCount() == 0) {
        // A file without groups closes the open location.
        ShowMenuLabel();
        return 0;
    }
    return BuildFromSetup(setup, nullptr, true, channels) ? 1 : 0;
}

bool CLocalMan::FillSetup(CLocSetupData& setup, std::vector<int32_t>* oldAmp)
{
    if (!setup.CreateStorage(m_nGroups))
        return false;
    setup.m_nSystemChannels = m_nLocChannels;
    setup.m_strFileName = m_strLocFile;
    setup.m_bChanged = m_bLocModified;
    SLocRect rect;
    const int selected = m_Env.RecordedSelection(&rect);
    for (uint32_t i = 0; i < m_nGroups; ++i) {
        CGroup& r = setup.m_pGroups[i];
        m_Groups[i]->GiveSettings(r);
        // The mesh of the group's 3-D window goes with the settings.
        QString mesh;
        if (i < m_Views.size() && m_Views[i] && m_Views[i]->GetMeshFileName(&mesh)) {
            r.m_bAuxBlock = 1;
            r.m_AuxBlock.fill(0);
            CopyWideToAnsi(mesh, r.m_AuxBlock.data(), int(r.m_AuxBlock.size()));
        }
        if (int(r.m_nPage) >= m_nPages)
            r.m_nPage = uint16_t(m_nCurPage);
        if (i < m_Views.size() && m_Views[i])
            TakeWindowStates(*m_Views[i], r);
        if (oldAmp)
            oldAmp->push_back(r.m_bAmpWindow);
        if (selected == int(i) + 1) {
            r.m_aCoordFilter[3] = rect.left;
            r.m_aCoordFilter[4] = rect.right;
            r.m_aCoordFilter[5] = rect.bottom;
            r.m_aCoordFilter[6] = rect.top;
        }
    }
    return true;
}

void CLocalMan::TakeWindowStates(const CLocGroupViews& views, CGroup& r)
{
    for (int b = 0; b < CGroup::kBlocks; ++b) {
        const SStateBlock& k = kStateBlocks[b];
        std::vector<uint8_t>& block = r.m_Blocks[size_t(b)];
        block.clear();
        if (k.bAmpOnly && !r.m_bAmpWindow)
            continue;
        CMyWnd* w = views.StateWindow(k.nKind);
        if (!w)
            continue; // a window the group does not have keeps no block
        // A window made after the frame's pages were counted takes them now (its layout on each).
        if (!k.bGraph && w->m_nPageCount != unsigned(std::max(m_nPages, 1)))
            w->SetPageCount(unsigned(std::max(m_nPages, 1)));
        const int size = k.bGraph ? w->GetGraphStateSize() : w->GetStateSize();
        if (size <= 0)
            continue;
        try {
            block.assign(size_t(size), 0);
        } catch (const std::bad_alloc&) {
            block.clear();
            m_Env.MemFailed(QStringLiteral("CLocalMan::EditLocalCfg"), uint64_t(size));
            return;
        }
        const int taken = k.bGraph ? w->GetGraphState(block.data(), size)
                                   : w->GetPageState(block.data(), size, int(r.m_nPage));
        if (!taken) {
            // No block rather than one of zeros: the window comes back in its default place.
            block.clear();
            m_Env.MemFailed(QString::fromLatin1(k.pText), uint64_t(size));
            return;
        }
    }
}

void CLocalMan::PutWindowStates(const CLocGroupViews& views, const CGroup& r, uint32_t index, int page)
{
    const int keepMinimised = index < m_GroupChanged.size() && m_GroupChanged[index] ? 0 : 1;
    const bool resetMap = index < m_ResetLocWnd.size() && m_ResetLocWnd[index];
    for (const int b : kApplyOrder) {
        const SStateBlock& k = kStateBlocks[b];
        const std::vector<uint8_t>& block = r.m_Blocks[size_t(b)];
        if (block.empty() || (k.bAmpOnly && !r.m_bAmpWindow))
            continue;
        CMyWnd* w = views.StateWindow(k.nKind);
        if (!w)
            continue;
        const int size = int(std::min<size_t>(block.size(), INT32_MAX));
        if (k.bGraph) {
            // A group whose scheme changed shows its maps with their default graph settings.
            if (!resetMap && size == w->GetGraphStateSize())
                w->SetGraphState(block.data(), size);
            continue;
        }
        if (size != w->GetStateSize())
            continue; // another window's state: the default place stays
        w->SetPageCount(unsigned(m_nPages)); // the live layout on every page first
        bool applied = true;
        for (int p = 0; p < m_nPages; ++p)
            applied = w->SetPageState(block.data(), size, p, keepMinimised) != 0 && applied;
        if (applied) {
            ShowStored(*w, page);
        } else {
            // A damaged state: every page takes the window's default layout again.
            w->SetPageCount(unsigned(m_nPages));
            w->RemoveFromAllPages();
            w->AddToPage(page, 1);
        }
    }
}

bool CLocalMan::WriteLocation(const QString& path)
{
    CLocSetupData setup = MakeSetup();
    if (!FillSetup(setup, nullptr))
        return false;
    return setup.SaveFile(path) != 0;
}

int CLocalMan::EditLocalCfg(int saveOnly)
{
    if (m_nGroups == 0)
        return 0;
    CLocSetupData setup = MakeSetup();
    std::vector<int32_t> oldAmp;
    if (!FillSetup(setup, &oldAmp))
        return 0;
    if (saveOnly) {
        if (setup.SaveFile(m_strLocFile))
            m_bLocModified = 0;
        return 1;
    }
    // The kernel's notices are served while the dialog is open: a channel-count change answered
    // «Нет» there closes the location under the dialog. Its records then name channels the system
    // may no longer have, and nothing is built from them.
    const uint32_t serial = m_nLocSerial;
    const int answer = m_Env.RunSetupDialog(setup);
    if (answer < 0)
        m_Env.ReportUnavailable(SetupDialogName());
    if (answer != 1 || serial != m_nLocSerial)
        return 0;
    BuildFromSetup(setup, &oldAmp, false, m_nLocChannels);
    return 1;
}

void CLocalMan::CloseLocation()
{
    // A channel-count change that comes while the save question is open waits, and finds the
    // location closed.
    ++m_nAsking;
    QuerySaveLocation();
    DeleteGroups();
    m_Env.ClearEventHits();
    ShowMenuLabel();
    m_Env.FillGroupCombo();
    --m_nAsking;
    TakeWaitingCount();
}

void CLocalMan::ShowMenuLabel()
{
    m_Env.SetMenuItemText(CMD_LOCATION, m_bLocOpen ? EDIT_LOCATION : NEW_LOCATION);
}

void CLocalMan::QuerySaveLocation()
{
    // A channel-count change that comes while the operator is asked (the boxes and the file prompt
    // serve the kernel's notices) waits for the answer: the location found then takes it. Served
    // there, a «Нет» to its question would close the location under this one, which then wrote
    // what was left of it: no group.
    ++m_nAsking;
    AskSaveLocation();
    --m_nAsking;
    TakeWaitingCount();
}

void CLocalMan::TakeWaitingCount()
{
    if (m_nAsking > 0 || !m_bCountWaits)
        return;
    m_bCountWaits = false;
    UpdateLocChannelCount(m_nWaitingCount);
}

void CLocalMan::AskSaveLocation()
{
    if (!m_bLocModified || !m_bLocOpen)
        return;
    if (!CMsgMan::YesNoMsg(SAVE_LOCATION)) {
        m_bLocModified = 0; // the operator chose not to keep the changes
        return;
    }
    QString name = m_strLocFile;
    bool prompt = name.isEmpty();
    if (!prompt && QFileInfo::exists(name)) {
        const QString question = zk::FormatString<filestr::IDS_FILE_EXISTS>(name.toUtf8().constData());
        prompt = !CMsgMan::YesNoMsg(question);
    }
    if (prompt && !CLocSetupData::PromptFile(m_Env, &name, false))
        return; // nothing written: the location stays marked as changed
    if (WriteLocation(name)) {
        m_strLocFile = name;
        m_bLocModified = 0;
    }
}

// ---- notifications ---------------------------------------------------------------------------------------

void CLocalMan::SetGroupsDataHeader(const TAG_MEAS_HEADER* measRecord)
{
    TAG_MEAS_HEADER empty{};
    for (const auto& g : m_Groups)
        if (g->IsSaveFiltered())
            g->OpenFilterFile(measRecord ? *measRecord : empty);
}

void CLocalMan::SaveLocFilterFiles(const TAG_MEAS_HEADER* measRecord)
{
    TAG_MEAS_HEADER empty{};
    for (const auto& g : m_Groups)
        g->CloseFilterFile(measRecord ? *measRecord : empty);
}

void CLocalMan::ProcessNewData(int syncGroup, uint32_t block, int final)
{
    const bool feedSync = m_Env.SyncViewVisible() && m_Env.SystemState() == SYS_RUNNING;
    for (uint32_t i = 0; i < m_Groups.size(); ++i) {
        m_Groups[i]->SetVisibleAcq(int(i) == syncGroup && feedSync ? 1 : 0);
        m_Groups[i]->ProcessNewData(block, final, 0);
    }
}

void CLocalMan::UpdateChannelCount(uint32_t channels, const std::function<bool()>& velocityStep)
{
    if (!UpdateLocChannelCount(channels))
        return;
    if (velocityStep && !velocityStep())
        return;
    // The open calibration prepares its run buffers for the new count (with the worker idle).
    if (m_bCalibrOpen && m_pCalibr)
        m_pCalibr->Quiesce([this, channels] {
            if (CLGroup* g = m_pCalibr->Group())
                g->UpdateMaxChan(channels);
        });
}

bool CLocalMan::UpdateLocChannelCount(uint32_t channels)
{
    if (!m_bLocOpen || channels == m_nLocChannels)
        return true;
    // While the operator is asked about the location (this question, or its save question), the
    // change waits for the answer.
    if (m_nAsking > 0) {
        m_bCountWaits = true;
        m_nWaitingCount = channels;
        return true;
    }
    bool missing = false;
    for (const auto& g : m_Groups) {
        const int r = g->UpdateMaxChan(channels);
        if (r == -1) {
            missing = true;
        } else if (r == 0) {
            CloseLocation();
            return false;
        } else if (r != 1) {
            break;
        }
    }
    if (missing) {
        ++m_nAsking;
        const bool keep = CMsgMan::YesNoMsg(MISSING_CHANNELS) != 0;
        --m_nAsking;
        if (!keep) {
            CloseLocation();
            return false;
        }
    }
    m_nLocChannels = channels;
    TakeWaitingCount();
    return m_bLocOpen != 0;
}

void CLocalMan::SetStartTime(uint32_t second)
{
    for (const auto& g : m_Groups)
        g->SetStartTime(second);
}

void CLocalMan::SetPages(int count, const QStringList& names, int apply)
{
    m_nPages = count;
    m_PageNames = names;
    if (!apply || count <= 0)
        return;
    for (CLocGroupViews* v : m_Views)
        if (v)
            v->SetPageCount(unsigned(count));
    if (m_bCalibrOpen && m_pCalibr)
        for (CMyWnd* w : {m_pCalibr->WindowA(), m_pCalibr->WindowB()})
            if (w)
                w->SetPageCount(unsigned(count));
}

void CLocalMan::SetCurrentPage(int page, int apply)
{
    m_nCurPage = page;
    if (!apply)
        return;
    for (size_t i = 0; i < m_Groups.size(); ++i) {
        CLGroup& g = *m_Groups[i];
        if (int(g.GetPage()) >= m_nPages)
            g.SetPage(uint32_t(std::max(m_nPages - 1, 0)));
        if (i < m_Views.size() && m_Views[i])
            m_Views[i]->ShowOnPage(int(g.GetPage()));
    }
}

// ---- queries ---------------------------------------------------------------------------------------------

int CLocalMan::GetGroupType(int i) const
{
    if (i >= 0 && uint32_t(i) < m_nGroups)
        return m_Groups[size_t(i)]->GetType();
    return m_bCalibrOpen ? LOC_TYPE_CALIBR : -1;
}

const CLGroup* CLocalMan::GroupOrCalibration(int i) const
{
    if (i >= 0 && uint32_t(i) < m_nGroups)
        return m_Groups[size_t(i)].get();
    return m_bCalibrOpen && m_pCalibr ? m_pCalibr->Group() : nullptr;
}

uint32_t CLocalMan::GetGroupSensorCount(int i) const
{
    const CLGroup* g = GroupOrCalibration(i);
    return g ? g->GetSensorCount() : 0;
}

int CLocalMan::GetGroupChannels(int i, std::vector<uint32_t>* out) const
{
    const CLGroup* g = GroupOrCalibration(i);
    if (!g || !out)
        return 0;
    out->clear();
    for (int32_t c : g->GetChannelMap())
        out->push_back(uint32_t(c));
    return 1;
}

int CLocalMan::GetAntennaSize(int i) const
{
    return i >= 0 && uint32_t(i) < m_nGroups ? m_Groups[size_t(i)]->GetHitsPerEvent() : 1;
}

int CLocalMan::ComputeOSCData(int i, uint32_t count, TAG_EV_DATA_OUT* hits)
{
    if (i < 0 || uint32_t(i) >= m_nGroups)
        return 0;
    return m_Groups[size_t(i)]->ComputeOSCData(count, hits);
}

int CLocalMan::IsPictureGroup(int i) const
{
    return i >= 0 && uint32_t(i) < m_nGroups && m_Groups[size_t(i)]->GetType() == LOC_TYPE_PICTURE ? 1 : 0;
}

