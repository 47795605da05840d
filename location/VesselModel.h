// CVesselModel: locates the source of one event on the surface of a cylindrical vessel that may
// carry an elliptic head at either end. A grid of cells covers the whole surface (rings on the
// heads, rows and columns on the shell); every cell whose surface distances to the hit sensors
// agree with the arrival times (an emission-time interval common to all hits, with slowest and
// fastest wave speeds and tolerance radii) is accepted, the accepted cells are averaged into the
// located point, and the surface distance from that point to every hit sensor is reported.
//
// The vessel axis is z; head 1 closes the top end, head 2 the bottom end. A surface point is
// addressed by its part, its meridian distances from the head-1 end and from the head-2 end, and
// its azimuth. Inside, lengths are in shell radii, times in microseconds.
#pragma once

#include "VesselHead.h"

#include <cstdint>
#include <functional>
#include <vector>

// How a sensor's position along the meridian is measured.
enum : int32_t {
    VESSEL_FROM_HEAD1_END = 0, // meridian distance from the head-1 end
    VESSEL_FROM_HEAD2_END = 1,
    VESSEL_FROM_SEAM1 = 2, // axial distance along the shell from the head-1 seam; < 0 on head 1
    VESSEL_FROM_SEAM2 = 3,
};

// Parts of the surface.
enum : int32_t { VESSEL_SHELL = 0, VESSEL_HEAD1 = 1, VESSEL_HEAD2 = 2 };

struct CVesselSensor {
    int32_t m_nPlace = VESSEL_FROM_HEAD1_END;
    double m_dPos = 0; // mm, as m_nPlace says
    double m_dArc = 0; // arc length around the shell from azimuth 0, mm
    double m_dTol = 0; // tolerance radius of the position, mm
};

struct CVesselParams {
    uint32_t m_bHead1 = 0; // 1 present; a depth of 0 or less also means absent
    uint32_t m_bHead2 = 0;
    double m_dRadius = 0;      // shell radius, mm
    double m_dShellLength = 0; // between the two seams, mm
    double m_dDepth1 = 0;      // mm
    double m_dDepth2 = 0;
    double m_dVelLow = 0; // slowest wave, m/s
    double m_dVelHigh = 0;
    std::vector<CVesselSensor> m_pSensors;
    double m_dCellSize = 0;    // mm, at least 1
    double m_dMaxArea = 0;     // largest area of accepted cells, m^2
    int32_t m_nMaxSilent = -1; // -1: silent sensors are not counted
};

struct CVesselHit {
    int32_t m_nSensor = 0;
    double m_dTime = 0; // us after the event's first hit
    double m_dDist = 0; // output: surface distance from the located point, mm
};

struct CVesselPoint {
    int32_t m_nPart = VESSEL_SHELL;
    double m_dS1 = 0;
    double m_dS2 = 0;
    double m_dPhi = 0;
    double m_dTol = 0;
    double m_dRingRadius = 0; // head points: distance from the axis
    double m_dPolar = 0;      // head points: angle from the pole on the equivalent sphere
};

// A grid position: meridian distance from the head-1 end and circumferential coordinate (-piR to
// piR), mm.
struct CVesselCell {
    int32_t m_nMer = 0;
    int32_t m_nCirc = 0;
};

struct CVesselLocResult {
    CVesselCell m_Cell;
    double m_dX = 0, m_dY = 0, m_dZ = 0; // sums of the accepted cells' positions, then their mean
    CVesselPoint m_Point;
    int32_t m_nCells = 0;
    std::vector<CVesselCell> m_pCells; // room for the model's largest count
    int32_t m_bStop = 0;
};

class CVesselModel
{
public:
    // Builds the model. false (and an empty model) when the geometry cannot be searched: a radius
    // or wave speed not above 0, a negative shell length, or cells smaller than 1 mm.
    bool Init(const CVesselParams& params);
    void Free();

    // Locates one event (hits in arrival order); fills m_dDist of every hit and leaves the result
    // in m_Result. The number of accepted cells (0: not located).
    int32_t Locate(CVesselHit* hits, int32_t count);

    const CVesselLocResult& Result() const { return m_Result; }

    // ---- the geometry (public for the group and the tests) ---------------------------------------
    CVesselPoint PlaceSensor(const CVesselSensor& s) const;
    void PointToXYZ(const CVesselPoint& p, double* x, double* y, double* z) const;
    CVesselPoint XYZToPoint(double x, double y, double z) const;
    CVesselCell PointToCell(const CVesselPoint& p) const;
    void DistanceBounds(const CVesselPoint& a, const CVesselPoint& b, double* lower, double* upper) const;
    // Number of hits the cell agrees with (0: rejected).
    int TestCell(const CVesselPoint& cell, const CVesselHit* hits, int32_t count) const;
    int64_t GridCells() const;

    uint32_t m_bHead1 = 0, m_bHead2 = 0;
    double m_dRadius = 0;
    double m_dShell = 0;
    double m_dDepth1 = 0, m_dDepth2 = 0;
    double m_dVelLow = 0, m_dVelHigh = 0; // radii per us
    int32_t m_nSensors = 0;
    std::vector<CVesselPoint> m_pSensors;
    std::vector<int32_t> m_pHitMarks;
    double m_dStep = 0;
    double m_dMaxArea = 0;
    int32_t m_nMaxSilent = -1;
    double m_dInvRadius = 0;
    double m_dTotal = 0;
    double m_dCellTol = 0;
    int32_t m_nMaxCells = 0;
    CVesselHead m_Head1, m_Head2;
    int32_t m_nRows = 0, m_nCols = 0;
    double m_dRowStep = 0, m_dColStep = 0;
    double m_dHeight = 0;
    CVesselLocResult m_Result;

private:
    // One cell of the grid as the scan meets it: its part, the index of its row or ring and its
    // index along that row or ring.
    using CellVisitor = std::function<bool(const CVesselPoint& p, int32_t line, int32_t index)>;
    // Visits every cell in scan order (head 1 pole to rim, shell rows, head 2 rim to pole) until
    // the visitor returns false.
    void ForEachCell(const CellVisitor& visit) const;
    void Scan(const CVesselHit* hits, int32_t count);
    void AddCell(const CVesselPoint& p);

    // ---- search tables ----------------------------------------------------------------------
    // What depends only on the geometry and the sensors, made at the first Locate after Init:
    // every cell's grid position and surface point, and per cell and sensor the longest and the
    // shortest travel time its distance bounds allow (the divisions the cell test makes). The
    // cells are grouped into tiles of neighbouring cells of one part that keep, per sensor, the
    // longest and the shortest of their cells' times: the emission intervals over the tile's
    // extremes contain every cell's, so a tile whose widened intervals cannot overlap holds no
    // cell that passes, and the cells of the other tiles are tested exactly as the scan tests
    // them. Accepted cells are taken in scan order, so the result is the scan's.
    struct STile {
        int32_t nPart = VESSEL_SHELL;
        int32_t nFirst = 0; // into m_TileCells
        int32_t nCount = 0;
        bool bBounded = false; // every time of its cells is finite: the extremes bound them
    };
    bool BuildTables();
    // The scan's cell test over the tables; used: the hits the cell's part hears, in hit order.
    int TestTableCell(int32_t cell, int32_t part, const CVesselHit* hits, int32_t count, const int32_t* used,
                      int32_t nUsed) const;
    void LocateOnTables(const CVesselHit* hits, int32_t count);

    int32_t m_nTables = 0; // 0 not made, 1 made, -1 too large: the plain scan
    std::vector<CVesselCell> m_TabCell;
    std::vector<double> m_TabXYZ;   // 3 per cell
    std::vector<double> m_TabTimes; // per cell and sensor: longest, shortest travel time
    std::vector<STile> m_Tiles;
    std::vector<int32_t> m_TileCells;
    std::vector<double> m_TileTimes; // per tile and sensor: the longest longest, the shortest shortest
    std::vector<int32_t> m_Accepted; // scratch of one location
    double L1() const { return m_bHead1 ? m_Head1.m_dArc : 0; }
    double L2() const { return m_bHead2 ? m_Head2.m_dArc : 0; }
    bool Opposite(const CVesselPoint& a, const CVesselPoint& b) const
    {
        return (a.m_nPart == VESSEL_HEAD1 && b.m_nPart == VESSEL_HEAD2) ||
               (a.m_nPart == VESSEL_HEAD2 && b.m_nPart == VESSEL_HEAD1);
    }
};
