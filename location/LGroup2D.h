// CLGroup2D: the base of the groups that compute coordinates from arrival-time differences on a
// plane or a developed surface (linear, planar and tank wall, and the vessel schemes). It adds the
// sensor coordinate tables, the zone areas, the located points of a portion and the event forming:
//
// - free forming (the location parameters' switch on): one pass over the hits of all the group's
//   channels in time order; an event is every run of hits within the event window of its first
//   hit, located on whichever antenna matches its channels;
// - per-antenna forming (switch off): for every antenna the combinations of one hit per sensor
//   whose arrival-time differences lie within the antenna window.
//
// The hits of the last 0.5 s of a portion wait in the store for the next one, so that no event is
// cut at a block boundary; a final portion forms everything. The subclasses solve one event
// (LocateEvent) and set their windows up.
#pragma once

#include "LGroup.h"
#include "common/PlanePredicates.h"

#include <array>

class CLGroup2D : public CLGroup
{
public:
    // Entries of the current-antenna block: positions of antenna entries 1-3 relative to entry 0
    // and the solvers' factors.
    enum { X1 = 0, Y1, K1, X2, Y2, K2, X3, Y3, K3 };

    CLGroup2D(CLocEnv& env, const QString& name, int number);

    void CalculateAll() override;
    int UpdateMaxChan(uint32_t channels) override;
    int ProcessNewData(uint32_t block, int final, int fromOscillograms) override;
    int ComputeOSCData(uint32_t count, TAG_EV_DATA_OUT* hits) override;
    int Restart(int resetMap, int resetAmplitude) override;
    int GetHitsPerEvent() const override { return m_nA; }

    // ---- the geometry of the subclasses -----------------------------------------------------------
    virtual void PrepareModel() {}
    virtual int LocateModel(int /*fromOscillograms*/, const uint32_t* /*channels*/, const uint32_t* /*hits*/,
                            uint32_t /*count*/)
    {
        return 0;
    }
    // Forms and locates the events of one antenna from the store (shared by the plane-solved
    // groups).
    virtual void SelectZone(uint32_t antenna);
    // Sets a location map (role 0) or the location-amplitude window (role 1) up.
    virtual int SetupLocWindow(int reset, int role, int option) = 0;
    // Sets the 3-D model window up (the vessel groups); the plane groups have no such window.
    virtual int SetupModelWindow() { return 1; }
    // Copies antenna i with its entries reordered (order 1 none, 2 entries 0 and 1 swapped, 3 entries
    // 0 and 2, 4 entries 0 and 3) and fills the current-antenna block.
    virtual void GetTriadChannels(int32_t out[3], uint32_t i, int order);
    virtual void GetQuadChannels(int32_t out[4], uint32_t i, int order);
    // Solves, checks and records one event: d1 to d3 are the arrival time of entry 0 minus those
    // of entries 1 to 3 (us); the hits and their store positions in entry order; the antenna's point
    // indices in the same order (null for a linear segment) and the antenna number. 1 located.
    virtual int LocateEvent(double d1, double d2, double d3, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                            TAG_EV_DATA_OUT* h2, TAG_EV_DATA_OUT* h3, uint32_t i0, uint32_t i1, uint32_t i2,
                            uint32_t i3, const int32_t* antenna, uint32_t antennaNumber) = 0;
    virtual void ComputeZones();
    // 1 when the first antenna (in list order) that contains the point is the given one.
    virtual int CheckZone(const ZPOINT& p, uint32_t antenna) const;

    // ---- the checks and records the subclasses use -----------------------------------------------
    using CLGroup::AddGbtEvent;
    int CheckFlightTimes(double a, double b, double c, double d) const;
    void ComputeLocAmplitudes(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1, const TAG_EV_DATA_OUT* h2,
                              const TAG_EV_DATA_OUT* h3, double x, double y, const double* antenna,
                              uint16_t locAmp[4], int16_t atten10[4]);
    int CheckAmplitudeCriterion(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1,
                                const TAG_EV_DATA_OUT* h2, const TAG_EV_DATA_OUT* h3, double x, double y,
                                const double* antenna);
    int CheckCellNeighbourhood(const ZPOINT& p, uint32_t antenna) const;
    static int64_t TriangleArea2(const ZPOINT& p0, const ZPOINT& p1, const ZPOINT& p2);
    int AddGbtEvent(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1, const TAG_EV_DATA_OUT* h2,
                    const TAG_EV_DATA_OUT* h3, double x, double y, const double* antenna, int16_t atten10[4]);
    void AddLocatedPoint(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, const ZPOINT& p,
                         const int32_t* antenna, const uint16_t locAmp[4], const int32_t timeOffsets[4],
                         const int16_t atten10[4], double residual, double fittedV2);
    void StartDeadTime(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1, const TAG_EV_DATA_OUT* h2,
                       const TAG_EV_DATA_OUT* h3);
    int IsAfterDeadTime(const TAG_EV_DATA_OUT& h) const;
    // ---- the arbitrary antenna (a surface model over any number of hits) --------------------------
    // Location amplitudes and attenuations (tenths of dB/m) of n hits at the given distances (m):
    // fixed, fitted or tabled attenuation; where it is 0 the location amplitude is the hit's own.
    void ModelLocAmplitudes(TAG_EV_DATA_OUT* const* hits, const double* distM, uint32_t n, uint16_t* locAmp,
                            int16_t* atten10) const;
    // 1 when no hit at a nearer sensor is quieter than one at a farther sensor by more than the
    // amplitude criterion's tolerance.
    int ModelAmplitudeOrder(TAG_EV_DATA_OUT* const* hits, const double* dist, uint32_t n) const;
    // Records a located event of n hits: the coordinate filter, the hits' location fields, the
    // windows, the alarms and the zones.
    void StoreModelEvent(int fromOscillograms, uint32_t n, TAG_EV_DATA_OUT* const* hits,
                         const uint64_t* values, int32_t x, int32_t y, int32_t third, const uint16_t* locAmp,
                         const int16_t* atten10, const int32_t* timeOffsets);

    int LocateTriadZone(uint32_t antenna, const CTriad& triple);
    int LocateQuadZone(uint32_t antenna, const CQuad& quadruple);
    int LocateFree(int fromOscillograms);
    int LocateLinearFree();

    // ---- what the portion located (read by tests and the windows) ----------------------------------
    const std::vector<TAG_LocalPointInfo>& LocatedPoints() const { return m_Located; }
    uint32_t LocatedCount() const { return m_nLocated; }
    // Events the arbitrary antenna located since the group was built.
    uint32_t ModelLocatedCount() const { return m_nLocatedModel; }
    const double* AntennaBlock() const { return m_dAnt; }
    uint32_t FormingChannelCount() const { return uint32_t(m_FormChannels.size()); }
    int32_t GetEventWindow() const { return m_nE; }

protected:
    std::vector<ZPOINT> m_AbsXY;      // sensor coordinates, mm
    std::vector<ZPOINT> m_RelXY;      // [i * N + j]: point i seen from point j
    std::vector<int32_t> m_FirstHit;  // per channel: may open an event
    double m_dAnt[9] = {};            // the current-antenna block
    int m_nA = 3;                     // hits per event
    std::vector<int64_t> m_ZoneAreas; // twice the area of every antenna, mm^2
    std::vector<TAG_LocalPointInfo> m_Located;
    uint32_t m_nLocated = 0;
    uint32_t m_nLocatedModel = 0;
    std::vector<uint32_t> m_FormChannels; // the channels events are formed over
    // Per antenna its channels (by the channel map), sorted: the event's channels are matched
    // against them.
    std::vector<std::array<int32_t, 4>> m_AntennaChannels;

    // The current event of free forming.
    std::vector<uint32_t> m_EvChan, m_EvHit; // entry 0 the first hit
    uint32_t m_nEvEntries = 0;               // entries recorded after entry 0
    uint32_t m_nEvHits = 0;                  // the event's hit count for location

    bool IsLinear() const { return m_nType == LOC_TYPE_LINEAR; }
    // Antenna entry a relative to the reference entry r in the plane the antenna is solved in.
    virtual ZPOINT RelativePosition(int32_t a, int32_t r) const;
    // The sensor coordinates the antenna zones are drawn on (the cone: its own coordinates).
    virtual const std::vector<ZPOINT>& ZoneTable() const { return m_AbsXY; }
    // Whether a hit may take part in per-antenna forming.
    bool Eligible(const TAG_EV_DATA_OUT& h) const
    {
        return h.bLocStatus != LOC_STATUS_EXCLUDED && (!m_bDeadTime || IsAfterDeadTime(h));
    }
    // d = t(p) - t(q) against the antenna window (the kernel's rule): 1 within.
    int Within(const TAG_EV_DATA_OUT& p, const TAG_EV_DATA_OUT& q, int window, int* d) const
    {
        return zk::records::TimeDiffWithin(p, q, m_nLocTimeRef, window, d);
    }
    int32_t SegmentLength(uint32_t k) const; // c(k) of a linear scheme
    // What every vessel group's 3-D window takes: the sensors (the channels in the group), the
    // sensor image value, the shift (none for the arbitrary antenna, whose points are shown as
    // located) and the cut-off zone, or the cell size of the arbitrary antenna.
    SLocModelSetup ModelBase(int kind) const;
    // The sensors as set up, as 2-D points (of points in space the channel, image, X, Y and colour),
    // no more than the group's sensor count.
    std::vector<CLocalPoint> PlanePoints() const;
    // The model to the 3-D window (1 without windows).
    int ShowModel(const SLocModelSetup& model) { return m_pViews ? m_pViews->SetupModel(model) : 1; }

private:
    void FreeForming(int final, int fromOscillograms, bool gate, bool* cut, int64_t* cutTime);
    void ProcessLocatedPoints(int fromOscillograms);
    void StoreLocatedEvent(int fromOscillograms, uint32_t count, const TAG_LocalPointInfo& p,
                           TAG_EV_DATA_OUT* hits[4], const uint64_t* values);
    void FinishPortion(bool keep);
    void FormTriadEvents(SChanStore* const lists[3], int order, uint32_t antenna);
    void FormQuadEvents(SChanStore* const lists[4], int order, uint32_t antenna);
    bool AntennaPoint(int32_t point, ZPOINT* out) const;
    std::vector<int32_t> m_Taken; // per channel: the hit taken into the event, or -1
    std::vector<uint32_t> m_Cursor;
    std::vector<uint8_t> m_HasCandidate;
};
