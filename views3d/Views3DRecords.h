// Records and small types of the 3-D views: model points, location cells, sensor markers, mesh
// faces, the graph-state record of a page, the point rows of the correlation and histogram views
// and the location display settings the 3-D location views read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Graph modes (the model drawn), chosen by the view from its scheme kind.
inline constexpr int32_t GRAPH3D_NONE = 0;
inline constexpr int32_t GRAPH3D_CYLINDER = 1;
inline constexpr int32_t GRAPH3D_SPHERE = 2;
inline constexpr int32_t GRAPH3D_VOLUME = 3;
inline constexpr int32_t GRAPH3D_BOTTOM = 4;
inline constexpr int32_t GRAPH3D_CONE = 5;

// Point styles: 0 point clouds, 1 cells (or histogram bins), 2 individual located points.
inline constexpr int32_t POINT3D_CLOUD = 0;
inline constexpr int32_t POINT3D_CELLS = 1;
inline constexpr int32_t POINT3D_POINTS = 2;

// A located event in model coordinates.
struct TAGPoint3D {
    float x;
    float y;
    float z;
};
static_assert(sizeof(TAGPoint3D) == 12);

// One cell of the location grid (or one located point in point style 2).
struct TAGLocal3DPixel {
    uint32_t nValue; // shown value: the count, or the percentage while a relative display is on
    uint32_t nRaw;   // the count while a relative display is on
    float x1;        // corner 1 and 2 of the cell on the vessel-head disc
    float x2;
    float y1;
    float y2;
    int32_t bVisible; // the cell lies on the model
};
static_assert(sizeof(TAGLocal3DPixel) == 28);

// A sensor marker: colour as floats, position in the model, channel number + 1 and, in the
// volume mode, the source record's second field.
struct TAGSensorMarker {
    float r;
    float g;
    float b;
    float x;
    float y;
    float z;
    int32_t nChannel;
    int32_t nExtra;
};
static_assert(sizeof(TAGSensorMarker) == 32);

// A sensor of a surface model as the location view hands it over (developed coordinates, mm).
struct TAGSurfaceSensor {
    int32_t nChannel; // 0-based
    int32_t nUnused;
    int32_t x;
    int32_t y;
    uint32_t crColor;
};
static_assert(sizeof(TAGSurfaceSensor) == 20);

// A sensor of a volume model (box coordinates, mm).
struct TAGVolumeSensor {
    int32_t nChannel; // 0-based
    int32_t nSecond;
    int32_t x;
    int32_t y;
    int32_t z;
    uint32_t crColor;
};
static_assert(sizeof(TAGVolumeSensor) == 24);

// A mesh face: vertex indices A, B, C and the edge-visibility flags AB, BC, CA as read.
struct TAGMeshFace {
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t ab;
    int32_t bc;
    int32_t ca;
};
static_assert(sizeof(TAGMeshFace) == 24);

// The graph part of a 3-D page state (13 words).
struct TAG3DGraphState {
    uint32_t crBack;   // 0
    int32_t nFrameX;   // 1: axis frame mode X
    int32_t nFrameY;   // 2
    int32_t nZero1[2]; // 3, 4
    int32_t bCellGrid; // 5
    uint32_t crFrame;  // 6
    int32_t nFrameZ;   // 7
    int32_t nZero2[5]; // 8..12
};
static_assert(sizeof(TAG3DGraphState) == 52);
static_assert(offsetof(TAG3DGraphState, crFrame) == 24);

// One channel's points of a correlation cloud or histogram.
struct C3DPointRow {
    uint32_t nCapacity = 0;          // points the buffer holds
    uint32_t nDrawn = 0;             // leading points already drawn by the incremental draw
    uint32_t nCount = 0;             // points in use
    std::vector<TAGPoint3D> pPoints; // the buffer (size = capacity)
    int32_t bShown = 1;
    int32_t bSummed = 0;
    int32_t bCumulative = 0;
    int32_t nMaxZ = 0;
    double dZScale = 0;
    int32_t nXMax = 0, nYMax = 0, nZMax = 0;
    int32_t nXMin = 0, nYMin = 0, nZMin = 0;
    int32_t nXMaxStep = 0, nYMaxStep = 0, nZMaxStep = 0;
    int32_t nXMinStep = 0, nYMinStep = 0, nZMinStep = 0;
    uint32_t nHidden = 0;        // leading points hidden (point clouds)
    std::vector<float> pHiddenZ; // per point: z set aside (histograms)
};

// The location display settings the 3-D location views read: cell sizes (mm), the five level
// colours (COLORREF), the count and percentage thresholds and the relative density mode
// (0 counts, 1 percent of the events since the last clear, 2 percent of the largest cell).
struct C3DCellSettings {
    int32_t nCellX = 200;
    int32_t nCellY = 200;
    int32_t nCellZ = 200;
    uint32_t crLevels[5] = {0xFF0000, 0x00FF00, 0x00FFFF, 0x00A5FF, 0x0000FF};
    uint32_t nCountThresholds[4] = {2, 10, 25, 100};
    uint32_t nPercentThresholds[4] = {40, 50, 60, 70};
    int32_t nDensityMode = 0;
};
