/*
 * Builds the windows that suit a location group's type and options, hands them to the host and
 * then passes the group's results on to them. CreateWindows chooses the set, the Make helpers
 * create each window, and Place sizes it and reports it to the host. Later calls reach a window
 * through its guarded pointer and skip it when that is null, so a group without some window needs
 * no special handling by the caller. Windows() is the common list behind the page, ownership and
 * destroy methods. Windows must exist before set-up, restart or results can have an effect.
 */
#include "LocGroupWindows.h"

#include "LGroup.h"

#include "common/ModuleStrings.h"
#include "windows/2DLocalWnd.h"
#include "windows/EFFWnd.h"
#include "windows/EFWnd.h"
#include "windows/LocEventsWnd.h"
#include "windows/PostRecords.h"
#include "windows/PostWnd.h"
#include "windows/WndStrings.h"
#include "windows/TableWnd.h"
#include "views/ClusterParams.h"
#include "views/GraphWnd.h"
#include "views/ViewFrame.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace
{

using namespace locwnd;

// The titles of a type's location map, accumulation and location-amplitude windows.
struct STitles {
    // A zero map or amp id means the type has no such window, and CreateWindows tests for it.
    uint32_t map, accum, amp;
};

STitles TitlesOf(int type)
{
    switch (type) {
    case LOC_TYPE_LINEAR:
        return {IDS_MAP_LINEAR, IDS_ACCUM_LINEAR, IDS_AMP_LINEAR};
    case LOC_TYPE_PLANAR:
        return {IDS_MAP_PLANAR, IDS_ACCUM_PLANAR, IDS_AMP_PLANAR};
    case LOC_TYPE_TANK_WALL:
        return {IDS_MAP_TANK, IDS_ACCUM_PLANAR, IDS_AMP_TANK};
    case LOC_TYPE_CYLINDER:
        return {IDS_MAP_CYLINDER, IDS_ACCUM_CYLINDER, IDS_AMP_CYLINDER};
    case LOC_TYPE_SPHERE:
        return {IDS_MAP_SPHERE, IDS_ACCUM_SPHERE, IDS_AMP_SPHERE};
    case LOC_TYPE_BOTTOM:
        return {IDS_MAP_HEAD, IDS_ACCUM_HEAD, IDS_AMP_HEAD};
    case LOC_TYPE_CONE:
        return {IDS_MAP_CONE, IDS_ACCUM_CONE, IDS_AMP_CONE};
    case LOC_TYPE_VOLUME:
        // Volume and zonal groups have no flat map, so only the accumulation title is set.
        return {0, IDS_ACCUM_VOLUME, 0};
    case LOC_TYPE_ZONAL:
        return {0, IDS_ACCUM_ZONAL, 0};
    default:
        return {0, 0, 0};
    }
}

// The cascade step: a window's caption and sizing frame.
int CascadeStep()
{
    // With a 24-pixel caption and a 4-pixel frame the step is 28, enough to leave the caption of
    // the window behind visible.
    QStyle* style = QApplication::style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight) + style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

} // namespace

// Keeps a reference to the group, which must outlive this object. No window is made until
// CreateWindows is called.
CLocGroupWindows::CLocGroupWindows(CLGroup& group, SLocWndHost host) : m_Group(group), m_Host(std::move(host)) {}

CLocGroupWindows::~CLocGroupWindows()
{
    // A virtual call in a destructor runs this class's version, so a subclass has to destroy its
    // own windows in its own destructor.
    DestroyWindows();
}

QString CLocGroupWindows::Title(uint32_t id) const
{
    // The group's name is an argument, never a format.
    QString t = zk::LoadString(id);
    // The number goes in before the name, so a "%d" inside the name survives: "%d. %s" with group
    // 3 named "A%d" gives "3. A%d".
    t.replace(QStringLiteral("%d"), QString::number(m_Group.GetNumber()));
    return t.replace(QStringLiteral("%s"), m_Group.GetName());
}

// One offset serves as both x and y, so growing offsets cascade the windows diagonally. The host
// hears of a window here, after its Create has succeeded.
void CLocGroupWindows::Place(CMyWnd* w, int at, int width, int height)
{
    if (w->Frame())
        w->Frame()->setGeometry(at, at, width, height);
    if (m_Host.fnAdd)
        m_Host.fnAdd(w);
}

// Returns null when Create fails, and the window is then deleted before the host has seen it.
C2DLocalWnd* CLocGroupWindows::MakeMap(uint32_t titleId, int classIndex, int wndType, int startA, int startB, int at)
{
    auto* w = new C2DLocalWnd;
    w->SetStartFlags(startA, startB);
    // Title id 0, used by the picture map, gives a plain "number. name" title. Both arguments go
    // to one arg call, which substitutes them together, so a "%1" in the name is not expanded.
    const QString title = titleId ? Title(titleId)
                                  : QStringLiteral("%1. %2").arg(QString::number(m_Group.GetNumber()), m_Group.GetName());
    if (!w->Create(title, m_Host.pArea, classIndex, wndType)) {
        delete w;
        return nullptr;
    }
    Place(w, at, 450, 300);
    return w;
}

// The caller names the window class, since nothing in the arguments can tell it. A failed Create
// gives null, as in MakeMap.
template <class W>
W* CLocGroupWindows::MakeTimeGraph(uint32_t titleId, int at)
{
    auto* w = new W;
    if (!w->Create(Title(titleId), m_Host.pArea, 7, 0)) {
        delete w;
        return nullptr;
    }
    Place(w, at, 450, 300);
    return w;
}

CPostWnd* CLocGroupWindows::MakeCorrelation(int at)
{
    // One series for all channels: the located X against the time of the event's first hit.
    auto* w = new CPostWnd(1);
    const QString title = QStringLiteral("%1. %2 %3 / %4")
                              .arg(QString::number(m_Group.GetNumber()), m_Group.GetName(),
                                   zk::LoadString(dwnd::IDS_P_LOC_X), zk::LoadString(dwnd::IDS_TIME));
    if (!w->Create(title, m_Host.pArea, 3, 0)) {
        delete w;
        return nullptr;
    }
    // The braces zero every descriptor field that is not set below.
    CPostWin d{};
    d.nX = 1;
    d.nY = 20;
    d.nZ = -1;
    d.nChannel = -1;
    w->SetDescriptor(d);
    Place(w, at, 450, 300);
    return w;
}

// Expects that the group has no windows yet: a second call without DestroyWindows would overwrite
// the pointers, and the earlier windows would drop out of Windows() while still in the host's
// list.
void CLocGroupWindows::CreateWindows()
{
    // Without an MDI area all pointers stay null and the other methods find nothing to act on.
    if (!m_Host.pArea)
        return;
    const int type = m_Group.GetType();
    const STitles t = TitlesOf(type);
    int step = CascadeStep();
    if (type == LOC_TYPE_PICTURE) {
        // A picture shown in 2-D (a non-zero antenna kind) has its background-picture map; one
        // shown in 3-D has its model window alone.
        CGroup settings;
        m_Group.GiveSettings(settings);
        // The test reads a settings copy filled by the group. Either way the picture type leaves
        // here, before the accumulation, amplitude and Ef options are looked at.
        if (settings.m_nAntenna != 0)
            m_pMap = MakeMap(0, 7, 33, 1, 1, 0);
        return;
    }
    if (type == LOC_TYPE_ZONAL) {
        auto* table = new CTableWnd;
        if (!table->Create(Title(IDS_TABLE_ZONAL), m_Host.pArea, 10)) {
            delete table;
            return;
        }
        // Stored only once Create has succeeded, so the member never refers to a deleted table.
        m_pTable = table;
        Place(table, 0, 300, 300);
        // The accumulation window opens one step from the table at 0. Zonal groups return after
        // it, so the Ef options have no effect on them.
        if (m_Group.GetAccumWindowOption()) {
            m_pAccum = MakeTimeGraph<CLocEventsWnd>(t.accum, step);
            if (m_pAccum)
                m_pAccum->SetLogWnd();
        }
        return;
    }
    if (t.map) {
        const bool linear = type == LOC_TYPE_LINEAR;
        // The linear map differs from the others in its class index and in its second start flag.
        m_pMap = MakeMap(t.map, linear ? 6 : 7, 0, 1, linear ? 0 : 1, 0);
        if (!m_pMap)
            return;
    }
    if (m_Group.GetAccumWindowOption()) {
        m_pAccum = MakeTimeGraph<CLocEventsWnd>(t.accum, step);
        if (!m_pAccum)
            return;
        m_pAccum->SetLogWnd();
        // Doubling moves the next window past this one: with a step of 28 the map is at 0,
        // accumulation at 28 and the amplitude window at 56. Without an accumulation window the
        // amplitude window takes 28.
        step *= 2;
    }
    // A map that failed has already ended the making, so a null map here belongs to a type that
    // has none.
    if (m_Group.GetAmpWindowOption() && t.amp && m_pMap) {
        const bool linear = type == LOC_TYPE_LINEAR;
        m_pAmp = MakeMap(t.amp, 7, 0, 1, linear ? 0 : 1, step);
        if (!m_pAmp)
            return;
        // The sphere and the cylinder open their next window a step further.
        if (type == LOC_TYPE_SPHERE || type == LOC_TYPE_CYLINDER)
            step *= 2;
    }
    // The three Ef windows come as a set under one option, but a failure leaves the earlier ones
    // in place. Each is initialised right after its creation.
    if (m_Group.GetEfWindowsOption()) {
        m_pEfIndex = MakeTimeGraph<CEFWnd>(IDS_EF_INDEX, step);
        if (!m_pEfIndex)
            return;
        m_pEfIndex->InitGraph();
        m_pEfRate = MakeTimeGraph<CEFFWnd>(IDS_EF_RATE, 2 * step);
        if (!m_pEfRate)
            return;
        m_pEfRate->InitWnd();
        m_pBearing = MakeTimeGraph<CEFWnd>(IDS_EF_BEARING, 4 * step);
        if (!m_pBearing)
            return;
        m_pBearing->InitGraph();
        // Example for a linear group with accumulation and a step of 28: the Ef windows open at
        // 56, 112 and 224, the step becomes 224, and the correlation window opens at 448.
        step *= 4;
    }
    // The linear group's correlation window: asked for by the high half of its third-window option.
    if (type == LOC_TYPE_LINEAR && m_Group.GetThirdWindowOption() > 65535)
        m_pCorr = MakeCorrelation(2 * step);
}

// Virtual so that a subclass can add its windows, which the page and ownership methods then cover
// as well.
std::vector<CMyWnd*> CLocGroupWindows::Windows() const
{
    std::vector<CMyWnd*> all;
    // A guarded pointer is null for a window never made or already deleted, so the result holds
    // live windows only.
    for (CMyWnd* w : std::initializer_list<CMyWnd*>{m_pMap.data(), m_pTable.data(), m_pAccum.data(),
                                                    m_pEfIndex.data(), m_pEfRate.data(), m_pBearing.data(),
                                                    m_pCorr.data(), m_pAmp.data()})
        if (w)
            all.push_back(w);
    return all;
}

void CLocGroupWindows::DestroyWindows()
{
    // The qualified call bypasses a subclass's override: only the windows held by this class are
    // destroyed here.
    for (CMyWnd* w : CLocGroupWindows::Windows()) {
        // The host drops the window before it is destroyed, so its list does not keep a dead
        // pointer.
        if (m_Host.fnRemove)
            m_Host.fnRemove(w);
        w->DestroyWindow();
    }
    // A QPointer clears itself only when its object is really deleted. Clearing by hand turns
    // later calls into no-ops at once, and lets the destructor run after an explicit
    // DestroyWindows without destroying anything twice.
    m_pMap = nullptr;
    m_pAmp = nullptr;
    m_pAccum = nullptr;
    m_pEfIndex = nullptr;
    m_pBearing = nullptr;
    m_pEfRate = nullptr;
    m_pTable = nullptr;
    m_pCorr = nullptr;
}

// Compares bare addresses and never dereferences the argument, which must therefore be the
// window's CMyWnd address.
bool CLocGroupWindows::OwnsWindow(const void* window) const
{
    if (!window)
        return false;
    for (CMyWnd* w : Windows())
        if (w == window)
            return true;
    return false;
}

// ---- the location map -----------------------------------------------------------------------------

int CLocGroupWindows::SetupScheme(int role, const SLocSchemeSetup& s, int reset, int option)
{
    // Any role other than MAP selects the amplitude window, here and in AddLocatedEvent.
    C2DLocalWnd* w = role == MAP ? m_pMap.data() : m_pAmp.data();
    // A missing window gives 1, the same answer RestartZoneTable gives without a table.
    if (!w)
        return 1;
    // The points are rebuilt at every set-up, so none of an earlier scheme remain. A null point
    // array leaves the list empty whatever nPoints says.
    w->m_Points.clear();
    for (uint32_t i = 0; i < s.nPoints && s.pPoints; ++i) {
        const CLocalPoint& p = s.pPoints[i];
        TAGSchemeSensor q;
        q.nX = p.nX;
        q.nY = p.nY;
        q.crColor = uint32_t(p.nColor);
        q.nChannel = p.nChannel;
        q.nId = p.nImage;
        w->m_Points.push_back(q);
    }
    w->m_nPoints = uint32_t(w->m_Points.size());
    w->m_nSensorSize = s.nSensorSize;
    w->m_nHorz = s.nLength;
    w->m_nVert = s.nWidth;
    w->m_nShift[0] = s.nShiftX;
    w->m_nShift[1] = s.nShiftY;
    w->m_nRing1 = s.nRing1;
    w->m_nRing2 = s.nRing2;
    w->m_nKind = s.nType;
    w->m_nVariant = s.nVariant;
    // A linear scheme's cut-off zone is its bar count (its margin the low half of the third-window
    // option); every other scheme's is its margin.
    const bool linear = s.nType == LOC_TYPE_LINEAR;
    // A negative cut-off is raised to 0 before the unsigned conversion, which would turn -1 into
    // 4294967295 bars.
    w->m_nBars = linear ? unsigned(std::max(s.nCutoff, 0)) : 0;
    w->m_nMargin = linear ? s.nOption : s.nCutoff;
    // Comes last, so that the window's own set-up starts with all the scheme fields filled.
    return w->SetupScheme(reset, role, option, s.pCoordFilter, s.bKeepAspect, s.nVariantCode);
}

void CLocGroupWindows::AddLocatedEvent(int role, int32_t x, int32_t y, int amp, const SLocEventDetails* d)
{
    C2DLocalWnd* w = role == MAP ? m_pMap.data() : m_pAmp.data();
    if (!w)
        return;
    // Without hits or their references the event is added as a bare point with its amplitude.
    if (!d || d->nHits == 0 || !d->pValues) {
        w->AddLocatedEvent(x, y, amp);
        return;
    }
    // The plot keeps 32-bit references and 16-bit location amplitudes per hit.
    m_HitRefs.resize(d->nHits);
    // Both buffers are members, so their storage is reused from one event to the next.
    m_LocAmps.resize(d->nHits);
    for (uint32_t i = 0; i < d->nHits; ++i) {
        m_HitRefs[i] = int32_t(d->pValues[i]);
        // Missing location amplitudes are passed as zeros, while the attenuation pointer goes
        // through as it is.
        m_LocAmps[i] = d->pLocAmps ? int16_t(d->pLocAmps[i]) : 0;
    }
    w->AddLocatedEvent(x, y, amp, d->nHits, m_HitRefs.data(), m_LocAmps.data(), d->pAttens);
}

void CLocGroupWindows::AddCorrelationEvent(const TAG_EV_DATA_OUT* hits, uint32_t count, const SLocEventDetails* d)
{
    if (!m_pCorr || !hits || count == 0)
        return;
    // The details' own hit count takes precedence over count, because the reference arrays are
    // sized by it. Without details the hits go in with no references at all.
    if (d && d->nHits && d->pValues)
        m_pCorr->AddEvent(hits, int(d->nHits), d->pValues, d->pLocAmps, d->pAttens);
    else
        m_pCorr->AddEvent(hits, int(count), nullptr, nullptr, nullptr);
}

void CLocGroupWindows::RestartCorrelation(uint32_t startSecond, int32_t yLow, int32_t yHigh)
{
    // The located X runs along the window's Y axis: its extent is the one of the X code.
    if (m_pCorr)
        m_pCorr->QueryStart(startSecond, 1, yLow, yHigh);
}

void CLocGroupWindows::SetCorrelationStart(uint32_t startSecond)
{
    if (m_pCorr)
        m_pCorr->SetStartTime(startSecond);
}

void CLocGroupWindows::SetGbtLabel(const QString& text)
{
    if (m_pMap)
        m_pMap->SetRowLabel(text, 1);
}

void CLocGroupWindows::MarkNewEvents()
{
    // The graph is tested apart from the window, since a window may be there without one.
    for (C2DLocalWnd* w : {m_pMap.data(), m_pAmp.data()})
        if (w && w->m_pGraph)
            w->m_pGraph->MarkNewEvents();
}

void CLocGroupWindows::ViewCommand(int command)
{
    // Commands outside 1 to 5 are ignored; the rest go to the map and the amplitude window alike.
    if (command < 1 || command > 5)
        return;
    for (C2DLocalWnd* w : {m_pMap.data(), m_pAmp.data()})
        if (w)
            w->ViewCommand(command);
}

void CLocGroupWindows::LightZone(const TAGLocCritData* zone)
{
    // The cast is there because the map's call takes a non-const pointer.
    if (m_pMap && zone)
        m_pMap->AddPictureItem(const_cast<TAGLocCritData*>(zone));
}

void CLocGroupWindows::ExtinguishZone(const TAGLocCritData* zone)
{
    // A null zone is passed on to the map here, whereas LightZone drops it.
    if (m_pMap)
        m_pMap->RemovePictureItem(const_cast<TAGLocCritData*>(zone));
}

void CLocGroupWindows::ClearPictureHighlight()
{
    if (m_pMap && m_pMap->m_pGraph)
        m_pMap->m_pGraph->ClearPictureHighlight();
}

// ---- the zone table ---------------------------------------------------------------------------------

void CLocGroupWindows::PrepareZoneTable(uint32_t sensors, const int32_t* channels, int twoHits)
{
    // Prepares only a table that has no sensors yet, so a repeated call keeps the storages, and a
    // changed channel list is not taken up by it.
    if (m_pTable && m_pTable->Counts().Sensors() == 0)
        m_pTable->PrepareStorages(sensors, channels, twoHits);
}

void CLocGroupWindows::AddBurst(const int32_t* sensors, uint32_t size)
{
    if (m_pTable)
        m_pTable->AddEvent(sensors, size);
}

void CLocGroupWindows::RefreshZoneTable()
{
    if (m_pTable)
        m_pTable->Refresh(0);
}

int CLocGroupWindows::RestartZoneTable()
{
    return m_pTable ? m_pTable->ResetCounts() : 1;
}

// ---- accumulation and Ef windows -------------------------------------------------------------------

void CLocGroupWindows::RestartAccumulation()
{
    if (m_pAccum)
        m_pAccum->Restart();
    // The same bounds, rows of five values, go to all three Ef windows.
    const int32_t(*clusters)[5] = m_Group.GetEfBounds();
    if (m_pEfIndex)
        m_pEfIndex->Restart(clusters, SEfBearing{});
    // The clamp precedes the 16-bit conversion: 70000 becomes 65000 instead of wrapping to 4464,
    // and 0 becomes 3.
    if (m_pEfRate)
        m_pEfRate->Restart(clusters, uint16_t(std::clamp(m_Group.GetEfRateParam(), 3, 65000)));
    if (m_pBearing) {
        // The group must supply at least six values here: four numbers, then bWH and bWC.
        const int32_t* b = m_Group.GetBearing();
        SEfBearing s;
        s.nWH = b[0];
        s.nWC = b[1];
        s.nWHMax = b[2];
        s.nWCMin = b[3];
        s.bWH = b[4];
        s.bWC = b[5];
        m_pBearing->Restart(clusters, s);
    }
}

void CLocGroupWindows::FlushAccumulation(const uint32_t* located, uint32_t channels, const int32_t* ef,
                                         const int32_t* efRate)
{
    // Each kind of result may be null on its own, and its windows are then left alone. The values
    // are copied because the window takes an array of int.
    if (m_pAccum && located) {
        m_Located.assign(located, located + channels);
        m_pAccum->AddValues(m_Located.data(), channels);
    }
    // The index and bearing windows are fed from the same values.
    if (ef) {
        if (m_pEfIndex)
            m_pEfIndex->AddValues(ef);
        if (m_pBearing)
            m_pBearing->AddValues(ef);
    }
    if (efRate && m_pEfRate) {
        // Exactly three values are read, into a local copy that keeps the caller's array const.
        int32_t counts[3] = {efRate[0], efRate[1], efRate[2]};
        m_pEfRate->AddValues(counts);
    }
}

// ---- the location-filtered file ----------------------------------------------------------------------

bool CLocGroupWindows::FilterSchemeValues(uint32_t out[7]) const
{
    // The values come from the map window, so a group without a map returns false and leaves out
    // untouched.
    const C2DLocalWnd* w = m_pMap.data();
    if (!w)
        return false;
    out[0] = uint32_t(w->m_nHorz);
    out[1] = uint32_t(w->m_nVert);
    // The Y origin precedes the X origin. A negative difference is stored modulo 2^32: -50 becomes
    // 4294967246, which is -50 again when read as a signed 32-bit value.
    out[2] = uint32_t(w->m_nOriginY - w->m_nShift[1]);
    out[3] = uint32_t(w->m_nOriginX - w->m_nShift[0]);
    if (w->m_nKind == LOC_TYPE_LINEAR) {
        // A linear map's bars: the length over the bar size; no Y cells, no margin.
        const int bars = int(std::max(w->m_nBars, 1u));
        // Whole-number division can change the bar count: a length of 1000 with 300 bars gives a
        // bar size of 3 and so 333 bars. The lower limits of 1 prevent division by zero, both for
        // a bar count of 0 and for a length shorter than the bar count.
        const int barSize = std::max(w->m_nHorz / bars, 1);
        out[4] = uint32_t(w->m_nHorz / barSize);
        out[5] = 0;
        out[6] = 0;
        return true;
    }
    // The density cells of the location display settings (one set for every group).
    TAGClusterParams cells = CClusterParams::Defaults();
    // Without a view frame the default cells stand.
    if (CViewFrame* frame = GetViewFrame())
        cells = frame->ClusterSettings();
    out[4] = uint32_t(cells.nLengthX);
    out[5] = uint32_t(cells.nWidthY);
    out[6] = uint32_t(w->m_nMargin);
    return true;
}

// ---- pages -------------------------------------------------------------------------------------------

void CLocGroupWindows::SetPageCount(unsigned count)
{
    for (CMyWnd* w : Windows())
        w->SetPageCount(count);
}

void CLocGroupWindows::PlaceWindows(int page)
{
    // Each window lives on its group's page only; the page it leaves keeps its state.
    for (CMyWnd* w : Windows()) {
        w->SwitchPage(page, 0);
        // Must come before AddToPage, or the new page would be cleared as well.
        w->RemoveFromAllPages();
        w->AddToPage(page, 1);
    }
}

void CLocGroupWindows::ShowOnPage(int page)
{
    for (CMyWnd* w : Windows()) {
        // The same sequence as in PlaceWindows, with both flags reversed.
        w->SwitchPage(page, 1);
        w->RemoveFromAllPages();
        w->AddToPage(page, 0);
    }
}

// Null can mean an unknown kind, a window never made or one already deleted, so callers have to
// test the result.
CMyWnd* CLocGroupWindows::StateWindow(int kind) const
{
    switch (kind) {
    case WND_MAP:
        return m_pMap.data();
    case WND_TABLE:
        return m_pTable.data();
    case WND_ACCUM:
        return m_pAccum.data();
    case WND_EF_INDEX:
        return m_pEfIndex.data();
    case WND_EF_RATE:
        return m_pEfRate.data();
    case WND_BEARING:
        return m_pBearing.data();
    case WND_CORRELATION:
        return m_pCorr.data();
    case WND_AMPLITUDE:
        return m_pAmp.data();
    default:
        return nullptr; // the 3-D window is its own subsystem's
    }
}
