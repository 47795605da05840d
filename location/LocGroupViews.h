// CLocGroupViews: what a location group shows. The group's windows (location map, location-
// amplitude window, accumulation, Ef and correlation windows, 3-D window) implement it; a group
// without windows has none, and the engine then only locates, counts and alarms.
#pragma once

#include "LocRecords.h"

#include <QString>

#include <cstdint>

// The scheme a location map is set up with.
struct SLocSchemeSetup {
    int32_t nType = 0;       // location type code
    int32_t nLength = 0;     // horizontal extent, mm
    int32_t nWidth = 0;      // vertical extent (tank wall: the wall height), mm
    int32_t nSensorSize = 0; // sensor image value
    int32_t nShiftX = 0;
    int32_t nShiftY = 0;
    int32_t nCutoff = 0;     // plot margin (linear: bar count)
    int32_t nOption = 0;     // linear: low 16 bits of the third-window option
    int32_t bKeepAspect = 0; // equal scaling of both axes
    const CLocalPoint* pPoints = nullptr;
    uint32_t nPoints = 0;
    const int32_t* pCoordFilter = nullptr; // action, then the nine filter words
};

// The hits behind a located point shown while stored data are replayed.
struct SLocEventDetails {
    uint32_t nHits = 0;
    const uint64_t* pValues = nullptr; // file positions of the hits
    const uint16_t* pLocAmps = nullptr;
    const int16_t* pAttens = nullptr;
};

class CLocGroupViews
{
public:
    enum { MAP = 0, AMPLITUDE = 1 };
    virtual ~CLocGroupViews() = default;

    // Sets a location map (role MAP) or the location-amplitude window up; 0 on failure.
    virtual int SetupScheme(int /*role*/, const SLocSchemeSetup& /*scheme*/, int /*reset*/, int /*option*/)
    {
        return 1;
    }
    virtual int SetupModel() { return 1; }
    // One located event (x, y in mm after the shift; amp the largest location amplitude, dB).
    virtual void AddLocatedEvent(int /*role*/, int32_t /*x*/, int32_t /*y*/, int /*amp*/,
                                 const SLocEventDetails* /*details*/)
    {
    }
    virtual void AddCorrelationEvent(const TAG_EV_DATA_OUT* /*hits*/, uint32_t /*count*/) {}
    virtual void AddModelPoint(int32_t /*x*/, int32_t /*y*/) {}
    virtual void MarkNewEvents() {}
    // The GB/T class label of the location map (empty: none).
    virtual void SetGbtLabel(const QString& /*text*/) {}
    virtual void RestartCorrelation(uint32_t /*startSecond*/, int32_t /*yLow*/, int32_t /*yHigh*/) {}
    // The accumulation and Ef windows restart at a measurement start.
    virtual void RestartAccumulation() {}
    // One averaging interval of the accumulation and Ef windows: the per-channel located-hit
    // counters, the four Ef counters (clusters 1-3 and their total) and the three further ones.
    virtual void FlushAccumulation(const uint32_t* /*located*/, uint32_t /*channels*/, const int32_t* /*ef*/,
                                   const int32_t* /*efRate*/)
    {
    }
};
