// CLocGroupWindows: the windows of one location group, as the program shows them: the location
// map and the location-amplitude window (C2DLocalWnd), the accumulation window (CLocEventsWnd),
// the three Ef windows (CEFWnd, CEFFWnd), for a linear group the correlation window of located X
// against time (CPostWnd) and, for a zonal group, the zone table (CTableWnd). It
// makes them for the group's type and options when the group is built, places them as the group's
// constructor would, sets them up at every restart, feeds them the group's results, and removes
// them with the group. The 3-D windows belong to their own subsystem.
#pragma once

#include "LocGroupViews.h"

#include "windows/2DLocalWnd.h"
#include "windows/EFFWnd.h"
#include "windows/EFWnd.h"
#include "windows/LocEventsWnd.h"
#include "windows/PostWnd.h"
#include "windows/TableWnd.h"

#include <QPointer>

#include <functional>
#include <vector>

class CLGroup;
class CMyWnd;
class QMdiArea;

// Where the windows go: the main frame's MDI area, and its window list.
struct SLocWndHost {
    QMdiArea* pArea = nullptr;
    std::function<void(CMyWnd*)> fnAdd;
    std::function<void(CMyWnd*)> fnRemove;
};

class CLocGroupWindows : public CLocGroupViews
{
public:
    CLocGroupWindows(CLGroup& group, SLocWndHost host);
    ~CLocGroupWindows() override;
    CLocGroupWindows(const CLocGroupWindows&) = delete;
    CLocGroupWindows& operator=(const CLocGroupWindows&) = delete;

    // Makes the group's windows (a window that cannot be made ends the making; the group keeps
    // those made so far).
    void CreateWindows();
    // Takes every window out of the frame's list and destroys it.
    virtual void DestroyWindows();

    C2DLocalWnd* Map() const { return m_pMap; }
    C2DLocalWnd* AmpWnd() const { return m_pAmp; }
    CLocEventsWnd* AccumWnd() const { return m_pAccum; }
    CEFWnd* EfIndexWnd() const { return m_pEfIndex; }
    CEFFWnd* EfRateWnd() const { return m_pEfRate; }
    CEFWnd* BearingWnd() const { return m_pBearing; }
    CTableWnd* TableWnd() const { return m_pTable; }
    CPostWnd* CorrelationWnd() const { return m_pCorr; }
    // Every window the group has (those of the subclasses too), in the order they are placed.
    virtual std::vector<CMyWnd*> Windows() const;

    // ---- CLocGroupViews ----
    int SetupScheme(int role, const SLocSchemeSetup& scheme, int reset, int option) override;
    void AddLocatedEvent(int role, int32_t x, int32_t y, int amp, const SLocEventDetails* details) override;
    void AddCorrelationEvent(const TAG_EV_DATA_OUT* hits, uint32_t count, const SLocEventDetails* details) override;
    void RestartCorrelation(uint32_t startSecond, int32_t yLow, int32_t yHigh) override;
    void SetCorrelationStart(uint32_t startSecond) override;
    void SetGbtLabel(const QString& text) override;
    void PrepareZoneTable(uint32_t sensors, const int32_t* channels, int twoHits) override;
    void AddBurst(const int32_t* sensors, uint32_t size) override;
    void RefreshZoneTable() override;
    int RestartZoneTable() override;
    void MarkNewEvents() override;
    void RestartAccumulation() override;
    void FlushAccumulation(const uint32_t* located, uint32_t channels, const int32_t* ef,
                           const int32_t* efRate) override;
    bool FilterSchemeValues(uint32_t out[7]) const override;
    void SetPageCount(unsigned count) override;
    void PlaceWindows(int page) override;
    void ShowOnPage(int page) override;
    CMyWnd* StateWindow(int kind) const override;
    void ViewCommand(int command) override;
    bool OwnsWindow(const void* window) const override;
    void LightZone(const TAGLocCritData* zone) override;
    void ExtinguishZone(const TAGLocCritData* zone) override;
    void ClearPictureHighlight() override;
    void SetOverlay(int count, const std::vector<int32_t>& pairs) override;
    void ClearOverlay() override;

private:
    C2DLocalWnd* MakeMap(uint32_t titleId, int classIndex, int wndType, int startA, int startB, int at);
    template <class W>
    W* MakeTimeGraph(uint32_t titleId, int at);
    CPostWnd* MakeCorrelation(int at);
    QString Title(uint32_t id) const;
    void Place(CMyWnd* w, int at, int width, int height);

    CLGroup& m_Group;
    SLocWndHost m_Host;
    // Guarded: the frame may close a window before the group goes.
    QPointer<C2DLocalWnd> m_pMap;
    QPointer<C2DLocalWnd> m_pAmp;
    QPointer<CLocEventsWnd> m_pAccum;
    QPointer<CEFWnd> m_pEfIndex;
    QPointer<CEFFWnd> m_pEfRate;
    QPointer<CEFWnd> m_pBearing;
    QPointer<CTableWnd> m_pTable;
    QPointer<CPostWnd> m_pCorr;
    std::vector<int> m_Located; // one accumulation interval's values
    std::vector<int32_t> m_HitRefs;
    std::vector<int16_t> m_LocAmps;
    std::vector<int64_t> m_CorrRefs; // a correlation point's hit positions
};
