// CLocGroupViews: what a location group shows. The group's windows (location map, location-
// amplitude window, accumulation, Ef and correlation windows, 3-D window) implement it; a group
// without windows has none, and the engine then only locates, counts and alarms.
#pragma once

#include "LocCritData.h"
#include "LocRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

class CMyWnd;

// The scheme a location map is set up with.
struct SLocSchemeSetup {
    int32_t nType = 0;       // location type code
    int32_t nLength = 0;     // horizontal extent, mm
    int32_t nWidth = 0;      // vertical extent (tank wall: the wall height), mm
    int32_t nSensorSize = 0; // sensor image value
    int32_t nShiftX = 0;
    int32_t nShiftY = 0;
    int32_t nCutoff = 0; // plot margin (linear: bar count)
    int32_t nOption = 0; // linear: low 16 bits of the third-window option
    int32_t nRing1 = 0;  // vessels: head lengths, cone half circumferences, sphere gores
    int32_t nRing2 = 0;
    int32_t nVariant = 0;    // vessels: orientation or sensor arrangement
    int32_t nVariantCode = 0; // cylinder and cone: the antenna kind
    int32_t bKeepAspect = 0; // equal scaling of both axes
    const CLocalPoint* pPoints = nullptr;
    uint32_t nPoints = 0;
    const int32_t* pCoordFilter = nullptr; // action, then the nine filter words
};

// The model a group's 3-D window is set up with (the window's own model fields):
// sizes in mm, the sensors as 2-D points on the developed surface or as points in space.
struct SLocModelSetup {
    int32_t nKind = 0;           // 2 cylinder, 3 sphere, 4 vessel head, 5 volume, 7 mesh, 8 cone
    uint32_t nSensors = 0;       // channels in the group
    int32_t nSensorSize = 0;     // sensor image value
    uint32_t nLength = 0;        // first size
    uint32_t nRadius = 0;        // second size
    uint32_t nWidth = 0;         // third size
    int32_t nShiftX = 0;         // added to every located coordinate before it is drawn
    int32_t nShiftY = 0;
    uint32_t nHead1 = 0;         // cylinder: head lengths; cone: rim radii; sphere: sectors
    uint32_t nHead2 = 0;
    uint32_t nDisplayParam = 0;  // cut-off zone, or the cell size of the arbitrary antenna
    // The model variant, which the window draws by: the vessels' antenna kind, 2 for the picture.
    // With the arbitrary antenna each located cell is a point of its own and the cylinder's
    // coordinates run from head 1's seam; the picture's points stand alone as well (it counts no
    // events, so no cells are laid over it).
    int32_t nAntenna = ANTENNA_TRIADS;
    std::vector<CLocalPoint> aPoints;
    std::vector<CLocalPoint3D> aPoints3D;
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
    // The windows whose layout the set-up records keep, one kind each.
    enum EStateWindow {
        WND_MAP = 0,     // location map
        WND_MODEL,       // 3-D location or model window
        WND_TABLE,       // zone table
        WND_ACCUM,       // accumulation
        WND_EF_INDEX,    // Ef index
        WND_EF_RATE,     // Ef cluster rate
        WND_BEARING,     // bearing capacity
        WND_CORRELATION, // located coordinate against time
        WND_AMPLITUDE,   // location-amplitude window
    };
    virtual ~CLocGroupViews() = default;

    // Sets a location map (role MAP) or the location-amplitude window up; 0 on failure.
    virtual int SetupScheme(int /*role*/, const SLocSchemeSetup& /*scheme*/, int /*reset*/, int /*option*/)
    {
        return 1;
    }
    // Sets the 3-D window up with the group's model; 0 on failure.
    virtual int SetupModel(const SLocModelSetup& /*model*/) { return 1; }
    // One located event (x, y in mm after the shift; amp the largest location amplitude, dB).
    virtual void AddLocatedEvent(int /*role*/, int32_t /*x*/, int32_t /*y*/, int /*amp*/,
                                 const SLocEventDetails* /*details*/)
    {
    }
    // One located event in the correlation window (located X against time): its first hit while
    // measuring; all its hits in time order, with their details, while stored data are replayed.
    virtual void AddCorrelationEvent(const TAG_EV_DATA_OUT* /*hits*/, uint32_t /*count*/,
                                     const SLocEventDetails* /*details*/)
    {
    }
    // A point of the 3-D window: a located event, or one cell of a located region; counted flags
    // the one point of each event that counts it among the window's events.
    virtual void AddModelPoint(int32_t /*x*/, int32_t /*y*/, int /*counted*/) {}
    // A point located in space (the volumetric group's 3-D window).
    virtual void AddModelPoint3D(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    // The zonal group's count tables: one square table per sensor, labelled by the channels;
    // twoHits when two hits make a burst.
    virtual void PrepareZoneTable(uint32_t /*sensors*/, const int32_t* /*channels*/, int /*twoHits*/) {}
    // A counted burst: the sensors in burst order (the first picks the table, the second and the
    // third, or the second twice, the cell).
    virtual void AddBurst(const int32_t* /*sensors*/, uint32_t /*size*/) {}
    virtual void RefreshZoneTable() {}
    // Clears the count tables; 0 on failure.
    virtual int RestartZoneTable() { return 1; }
    virtual void MarkNewEvents() {}
    // The GB/T class label of the location map (empty: none).
    virtual void SetGbtLabel(const QString& /*text*/) {}
    // The correlation window restarts: time from the measurement's start second, the located X
    // from yLow to yHigh.
    virtual void RestartCorrelation(uint32_t /*startSecond*/, int32_t /*yLow*/, int32_t /*yHigh*/) {}
    // The measurement started: the correlation window counts time from its start second.
    virtual void SetCorrelationStart(uint32_t /*startSecond*/) {}
    // The accumulation and Ef windows restart at a measurement start.
    virtual void RestartAccumulation() {}
    // A display command of the location manager (1 background, 2 axis colours, 3 channel colours,
    // 4 clear, 5 restore).
    virtual void ViewCommand(int /*command*/) {}
    // The mesh drawn in the group's 3-D window: loaded from a file; the name of the one loaded
    // (false without one).
    virtual void LoadMesh(const QString& /*fileName*/) {}
    virtual bool GetMeshFileName(QString* /*name*/) const { return false; }
    // The window is one of the group's.
    virtual bool OwnsWindow(const void* /*window*/) const { return false; }
    // The picture items of a display group: a section (zone) lit or put out (null: all put out).
    virtual void LightZone(const TAGLocCritData* /*zone*/) {}
    virtual void ExtinguishZone(const TAGLocCritData* /*zone*/) {}
    // A new portion: the highlight marks of a picture are cleared.
    virtual void ClearPictureHighlight() {}
    // The marks of a selected event in the group's windows: count pairs of a hit's file
    // reference and its attribute word; ClearOverlay takes them away.
    virtual void SetOverlay(int /*count*/, const std::vector<int32_t>& /*pairs*/) {}
    virtual void ClearOverlay() {}
    // One averaging interval of the accumulation and Ef windows: the per-channel located-hit
    // counters, the four Ef counters (clusters 1-3 and their total) and the three further ones.
    virtual void FlushAccumulation(const uint32_t* /*located*/, uint32_t /*channels*/, const int32_t* /*ef*/,
                                   const int32_t* /*efRate*/)
    {
    }
    // The seven scheme values a location-filtered file's measurement record carries: the map's
    // extents, its origins less the shift, the cell sizes and the margin. false without a map (the
    // record keeps what it was handed).
    virtual bool FilterSchemeValues(uint32_t /*out*/[7]) const { return false; }
    // Pages: the frame's page count for every window; the windows put on one page only (shown
    // there at once when placed, left for the frame's page display when only moved).
    virtual void SetPageCount(unsigned /*count*/) {}
    virtual void PlaceWindows(int /*page*/) {}
    virtual void ShowOnPage(int /*page*/) {}
    // The group's window of a kind (EStateWindow), null when the group has none: the location
    // manager takes its page and graph states into the set-up records and puts them back when the
    // group is built again.
    virtual CMyWnd* StateWindow(int /*kind*/) const { return nullptr; }
};
