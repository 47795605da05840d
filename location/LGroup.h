// CLGroup: the base of every location group. It owns what all groups share: the sensor points and
// antennas, the channel map, the per-channel store of the hits of the current portion, the
// location-filter settings and the parametric gate, the Ef-cluster counters, the GB/T
// accumulation, the zones, the time origin of the accumulation windows, and the exchange of its
// settings with the group's set-up record. The location manager drives it: once per finished
// data block ProcessNewData, at the start of a measurement or a file Restart, and when the number
// of channels of the system changes UpdateMaxChan. Everything runs on the program's main thread,
// inside the kernel's block notification; nothing is locked.
#pragma once

#include "Group.h"
#include "LocCritData.h"
#include "LocEnv.h"
#include "LocGroupViews.h"
#include "LocRecords.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct TAG_MEAS_HEADER;

class CLGroup
{
public:
    // The hits of one channel in the current portion, sorted by arrival time, with one 8-byte
    // value per hit (for hits of a stored file the position of the hit's record).
    struct SChanStore {
        std::vector<TAG_EV_DATA_OUT> hits; // capacity = size
        std::vector<uint64_t> values;
        uint32_t count = 0;
    };
    static constexpr uint32_t kStoreCapacity = 1536;
    // How long a portion keeps its latest hits for the next one, us.
    static constexpr int64_t kKeepUs = 500000;

    CLGroup(CLocEnv& env, const QString& name, int number);
    virtual ~CLGroup() = default;
    CLGroup(const CLGroup&) = delete;
    CLGroup& operator=(const CLGroup&) = delete;

    // ---- the operations every group fulfils ---------------------------------------------------
    // Builds what follows from the settings (channel map, stores, derived tables).
    virtual void CalculateAll();
    // Everything that depends on the system's channel count, made anew: 1 done, 0 out of memory,
    // -1 done but a sensor names a channel the system does not have.
    virtual int UpdateMaxChan(uint32_t channels);
    // Processes the hits of one finished block (final: the last block of a measurement or file;
    // fromOscillograms: the hits are already in the store).
    virtual int ProcessNewData(uint32_t block, int final, int fromOscillograms) = 0;
    // Locates the hits of an oscillogram set and writes the results back into them.
    virtual int ComputeOSCData(uint32_t count, TAG_EV_DATA_OUT* hits) = 0;
    virtual int Restart(int resetMap, int resetAmplitude);
    // Hits per event (1 for a group that forms no events of a fixed size).
    virtual int GetHitsPerEvent() const { return 1; }

    // ---- the set-up record --------------------------------------------------------------------
    // Takes the record's settings, points, antennas, filter, zones and Ef clusters.
    virtual void TakeSettings(const CGroup& record);
    // Fills a record with the group's current settings (the window-state blocks excepted).
    virtual void GiveSettings(CGroup& record) const;

    // ---- the portion -------------------------------------------------------------------------
    // Appends the block's hits to the stores (through the parametric gate), resets their location
    // fields, sorts them and applies the least arrival-time difference rule; the gate's verdict, or
    // 0 after an out-of-memory report.
    int PrepareLocStorage(uint32_t block);
    // Sorts hits by arrival time (equal times keep their order), the values moving along.
    void SortHits(TAG_EV_DATA_OUT* hits, uint32_t count, uint64_t* values) const;
    // An event's n hits copied in time order, each with its own 8-byte value, location amplitude
    // and attenuation (the windows keep them hit by hit); values may be null (0 then).
    void SortEventHits(TAG_EV_DATA_OUT* const* hits, const uint64_t* values, const uint16_t* locAmps,
                       const int16_t* attens, uint32_t n, TAG_EV_DATA_OUT* outHits, uint64_t* outValues,
                       uint16_t* outAmps, int16_t* outAttens) const;
    // Marks with status 5 hits on different channels closer than the least difference.
    void ApplyLeastTimeDifference();
    // The arrival time of a hit in microseconds (plus its rise time when locating by the time of
    // the amplitude maximum).
    int64_t HitTime(const TAG_EV_DATA_OUT& h) const;
    void SetStartTime(uint32_t second);
    // The portion's hits merged in time order with the block's other records: located hits
    // counted into the accumulation and Ef windows, hits for the synchronised view, and the
    // location-filtered data file.
    void OutputLocatedHits(int final, int emptyBlock);

    // ---- the location-filtered data file ---------------------------------------------------------
    // Opens the file (named by the set-up) for a prepared measurement, with the measurement's
    // record: a measured-data file holding the group's located hits. An existing file is
    // overwritten only when it is such a file and the operator agrees; another file is refused.
    // 1 when the file is open for writing.
    int OpenFilterFile(const TAG_MEAS_HEADER& measRecord);
    // Finishes the file with the final measurement record (the hit total) and closes it.
    void CloseFilterFile(const TAG_MEAS_HEADER& measRecord);
    // The file is being written; a file was made since the group was built.
    int IsWritingFiltered() const { return m_bWriteFiltered; }
    int IsFileWritten() const { return m_bFileWritten; }
    uint32_t FilterHitsWritten() const { return m_nFilterHits; }

    // ---- criteria --------------------------------------------------------------------------------
    void AddGbtIntensity(double q);
    // GB/T accumulation of one event from its first hits: the sensor-image value of them, or first
    // when given; never more than the group's sensors.
    int AddGbtEvent(const int32_t* pointIndices, const int32_t* hitIndices, int first = -1);
    void ClassifyEf(const TAG_EV_DATA_OUT& hit);
    int CheckLocAmpSpread(const uint16_t* values, int count) const;
    // One event of the amplitude criterion from its first GetHitsPerEvent() hits (point and hit
    // indices into the stores; count, when given, is the number of hits the caller holds and caps
    // the hits read): counted, with its largest exact amplitude; 0 when an index names no stored hit.
    int AddAmpCriterionEvent(const int32_t* pointIndices, const int32_t* hitIndices, int count = -1);
    uint32_t GetAmpCritEvents() const { return m_nAmpCritEvents; }
    double GetAmpCritMaxDb() const { return m_dAmpCritMax; }
    // The Ef-cluster block of the set-up record: the bounds and the seven window parameters packed
    // into its upper bits.
    void SetEfSettings(const int32_t block[15]);
    int GetEfSettings(int32_t block[15]) const;

    // ---- zones ----------------------------------------------------------------------------------
    void SetZones(int on, uint32_t count, const TAGLocCritData* records);
    int GetZones(std::vector<TAGLocCritData>* copy) const;
    TAGLocCritData* GetZoneArray(int i);
    int GetZoneName(int i, QString* name, int32_t* link) const;
    // The protocol lines of the zones whose count passed their highest switched-on level.
    QString GetZoneReport(int* counter, int* leakFlag, QStringList* names, int crlf) const;
    // A section of a picture group lit, or put out (null: all of them).
    void LightZone(const TAGLocCritData* zone);
    void ExtinguishZone(const TAGLocCritData* zone);

    // ---- access ---------------------------------------------------------------------------------
    int GetType() const { return m_nType; }
    const QString& GetName() const { return m_strName; }
    int GetNumber() const { return m_nNumber; }
    uint32_t GetSensorCount() const { return m_nSensors; }
    const std::vector<int32_t>& GetChannelMap() const { return m_ChannelMap; }
    uint32_t GetPage() const { return m_nPage; }
    void SetPage(uint32_t page) { m_nPage = page; }
    void SetVisibleAcq(int on) { m_bVisibleAcq = on; }
    void SetViews(CLocGroupViews* views) { m_pViews = views; }
    CLocGroupViews* GetViews() const { return m_pViews; }
    int IsCalculated() const { return m_bCalculated; }
    int IsSaveFiltered() const { return m_bSaveFiltered; }
    const QString& GetFilteredFile() const { return m_strFilteredFile; }
    int GetAmpWindowOption() const { return m_bAmpWindow; }
    int GetAccumWindowOption() const { return m_bAccumWindow; }
    int GetEfWindowsOption() const { return m_bEfWindows; }
    uint32_t GetThirdWindowOption() const { return m_nThirdWindow; }
    // The Ef clusters {energy from, to, frequency from, to, colour}, the cluster-rate smoothing and
    // the six bearing-capacity parameters ([WH], [WC], (WH) max, (WC) min, WH and WC switches).
    const int32_t (*GetEfBounds() const)[5] { return m_EfBounds; }
    int32_t GetEfRateParam() const { return m_nEfRateParam; }
    const int32_t* GetBearing() const { return m_nBearing; }
    uint32_t GetSchemeLength() const { return m_nLength; }
    uint32_t GetSchemeWidth() const { return m_nWidth; }
    uint32_t GetCutoff() const { return m_nCutoff; }
    int32_t GetAntennaWindow() const { return m_nW; }
    int GetParamGate() const { return m_bParamGate; }
    const SChanStore& Store(uint32_t channel) const { return m_Store[channel]; }
    uint32_t GetMaxChan() const { return m_nMaxChan; }
    // GB/T accumulation: the number of events, the intensities and the four period counters.
    int GetGbtCount() const { return m_nGbtEvents; }
    const double* GetGbtIntensities() const { return m_dGbtQ; }
    const int32_t* GetGbtPeriods() const { return m_nGbtN; }
    const int32_t* GetEfCounters() const { return m_nEf; }
    const uint32_t* GetLocatedCounters() const { return m_LocatedCount.data(); }

protected:
    // The sensors a 3-D window draws: the channels in the group, no more than the points held.
    uint32_t ModelSensors(size_t points) const
    {
        return uint32_t(std::min<size_t>(std::min<size_t>(m_nChannels, m_nSensors), points));
    }
    // The stored hit an event's point and hit index name; nullptr when either lies outside the store.
    const TAG_EV_DATA_OUT* EventHit(int32_t pointIndex, int32_t hitIndex) const;

    CLocEnv& m_Env;
    CLocGroupViews* m_pViews = nullptr;

    // Identity.
    int32_t m_bCalculated = 0;
    uint32_t m_nMaxChan = 0;
    int32_t m_nType = LOC_TYPE_LINEAR;
    QString m_strName;
    QString m_strLocFile;
    int m_nNumber = 0; // 1-based group number
    uint32_t m_nPage = 0;
    uint32_t m_nChannels = 0; // channels in the group, as set up
    int32_t m_bVisibleAcq = 0;

    // Geometry and wave speed.
    double m_dV = 0; // mm/us
    double m_dV2 = 0;
    double m_dVelHigh2 = 36; // ((m/s) / 1000)^2 of the velocity search bounds
    double m_dVelLow2 = 1;
    double m_dResidual2 = 0; // squared residual tolerance, mm^2
    uint32_t m_nLength = 0, m_nWidth = 10, m_nHeight = 10;
    uint32_t m_nCutoff = 200;
    int32_t m_nW = 0; // antenna time window, us
    int32_t m_nE = 0; // event window, us
    int32_t m_nAntenna = ANTENNA_TRIADS;
    int32_t m_bQuadCheck = 0;
    int32_t m_nQuadResidual = 0;
    int32_t m_bVelocityFit = 0;
    int32_t m_nVelocityFitHigh = 6000;
    int32_t m_nVelocityFitLow = 1000;
    int32_t m_nShiftX = 0, m_nShiftY = 0;

    // Display settings held for the windows.
    uint32_t m_nSensorSize = 3;
    uint32_t m_nFurther[6] = {3, 0, 0,
                              0, 0, 1}; // ring sensors, head 1 depth and presence, head 2, head option
    int32_t m_nAmpWindowMode = 1;
    int32_t m_nAccumMode = 1;
    int32_t m_nOrientation = 0;
    int32_t m_bKeepAspect = 0;
    int32_t m_bKeepOutside = 0;
    uint32_t m_nCellSize = 10, m_nMaxRegion = 10000;
    uint16_t m_nMinBurstHits = 3, m_nMaxUsedHits = 3, m_bSilentCheck = 0, m_nMaxSilent = 0;
    int32_t m_bAmpWindow = 0, m_bAccumWindow = 0, m_bEfWindows = 0;
    uint32_t m_nThirdWindow = 0;

    // Attenuation.
    int32_t m_nAttenMode = 0;
    double m_dAttenuation = 1.5;
    std::vector<TAGAttenPoint> m_AttenTable;

    // Location filter.
    int32_t m_nCoordAction = 1;
    int32_t m_aCoordFilter[9] = {}; // X, Y, Z on; X, Y, Z lower and upper
    int32_t m_bSaveFiltered = 0, m_bFileWritten = 0, m_bKeepUnlocated = 0;
    QString m_strFilteredFile;
    int32_t m_bAmpCriterion = 0, m_nAmpCriterionTol = 0;
    int32_t m_bAmpDifference = 0;
    uint32_t m_nAmpDifference = 10;
    int32_t m_bTimeDifference = 0, m_nTimeDifference = 3;
    int32_t m_bDeadTime = 0, m_nDeadTime = 0;
    uint16_t m_bParamGate = 0;
    int16_t m_nGateMode = 0;
    int32_t m_nGateFrom = 0, m_nGateTo = 0;
    uint16_t m_nGateInput = 0, m_nGateChannel = 0;
    int32_t m_nLocTimeRef = 0;
    TAGPackFilterData m_LocParams = {};

    // Sensors and antennas.
    std::vector<CLocalPoint> m_aPoints;
    std::vector<CLocalPoint3D> m_aPoints3D;
    std::vector<CTriad> m_aTriads;
    std::vector<CQuad> m_aQuads;
    uint32_t m_nSensors = 0;
    uint32_t m_nAntennas = 0;
    std::vector<int32_t> m_ChannelMap;

    // The hit store and dead time (per channel).
    std::vector<SChanStore> m_Store;
    std::vector<int64_t> m_DeadTimeEnd; // us; 0 none

    // Zones, Ef clusters, GB/T accumulation, accumulation window.
    int32_t m_bZones = 0;
    std::vector<TAGLocCritData> m_Zones;
    int32_t m_EfBounds[3][5] = {}; // energy from, to (dB), frequency from, to (kHz), colour
    int32_t m_nEfRateParam = 0;
    int32_t m_nBearing[6] = {};
    int32_t m_nEf[4] = {};     // hits in clusters 1-3 and their total
    int32_t m_nEfRate[3] = {}; // the second set
    std::vector<uint32_t> m_LocatedCount;
    double m_dGbtQ[5] = {};
    int32_t m_nGbtEvents = 0;
    int32_t m_nGbtN[4] = {};
    uint32_t m_nAmpCritEvents = 0;
    double m_dAmpCritMax = 0;
    uint64_t m_nIntervalUs = 1000000;
    int64_t m_nIntervalEnd = 0; // us

    // What the portion's merge hands the synchronised view.
    std::vector<TAG_EV_DATA_OUT> m_SyncHits;
    // The location-filtered data file: open while it is written (the write flag clears on any
    // error), and the hit records written.
    int32_t m_bWriteFiltered = 0;
    std::unique_ptr<QFile> m_pFilterFile;
    uint32_t m_nFilterHits = 0;
    bool WriteFilterRecord(uint16_t kind, const void* payload, uint16_t length);
    void FilterWriteFailed();
    void FillFilterRecord(TAG_MEAS_HEADER& rec, uint32_t hitTotal) const;

    // The GB/T class text for an intensity and the four counters ("" when off).
    QString GetGbtClass(double q, const int32_t n[4]) const;
    // The text of the accumulated events, to the location map's label.
    void ShowGbtClass();
    // The time of the hit's peak amplitude correction, as used by all the groups.
    int RiseUs(const TAG_EV_DATA_OUT& h) const;
    bool GrowStore(SChanStore& s, uint32_t needed, const char* place);
};
