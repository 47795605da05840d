// CSphereGrid: locates an event directly on a spherical vessel from the arrival times at any
// sensors. The surface is covered by rings of cells of nearly equal size from pole to pole; a cell
// agrees with the event when the emission-time intervals of all its hits overlap pairwise (each
// interval from the slowest and the fastest wave over the great-circle distance, widened by the
// sensor's and a fixed tolerance). The search descends from the first hit's sensor to the cell of
// least disagreement, grows the region of agreeing cells around it and reports its centre, its
// spread and the distance from the centre to every hit sensor.
#pragma once

#include "LocRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSphereGrid
{
public:
    struct Cell {
        int32_t ring = 0;
        int32_t cell = 0;
    };
    struct Hit {
        double time = 0; // us after the first used hit
        int32_t sensor = 0;
        double distM = 0; // output: great-circle distance from the located point, m
    };
    struct Result {
        int32_t x = 0;      // arc along the equator from longitude 0, mm (0 to 2 pi R)
        int32_t y = 0;      // arc from the equator towards the north pole, mm
        int32_t spread = 0; // largest distance from the centre to a cell of the region, mm
    };
    struct SensorPos {
        double theta = 0; // colatitude
        double phi = 0;   // longitude in (-pi, pi]
        double tol = 0;   // tolerance angle
        Cell cell;
    };

    // Builds the grid. radius and cellSize in mm, velocity in mm/us, highVelocity (the fastest
    // wave) in m/s, sensors with X the arc along the equator, Y the arc from the equator towards
    // the north pole and Z the tolerance radius (mm), capacity the largest region in cells. false
    // when the sphere, the cells or the speeds are not above 0 or the grid is too fine to index.
    bool Init(double radius, double cellSize, double velocity, double highVelocity,
              const std::vector<CLocalPoint3D>& sensors, int32_t capacity);

    // Sums, over pairs of hits, by how much their emission intervals miss each other at the cell.
    double CellMisfit(Cell c, const Hit* hits, int32_t count) const;
    int32_t CellNeighbours(Cell c, Cell* out) const; // at most 10
    // From the first hit's sensor to the cell of least misfit, a neighbour at a time; path (when
    // given) gets the cells passed, the first and the last among them.
    Cell DescendToBestCell(const Hit* hits, int32_t count, std::vector<Cell>* path = nullptr) const;
    // 1 located (result and hit distances filled), 0 not.
    int LocateOnGrid(Hit* hits, int32_t count, Result* result);

    double Colatitude(int32_t ring) const;
    // Longitude of a cell.
    double Longitude(Cell c) const { return c.cell * m_Rings[size_t(c.ring)].width; }
    int32_t RingCount() const { return m_nRingCount; }
    int32_t RingCells(int32_t ring) const { return m_Rings[size_t(ring)].cells; }
    const std::vector<SensorPos>& Sensors() const { return m_Sensors; }
    // The region of the last location, in the order it grew.
    const std::vector<Cell>& Region() const { return m_Queue; }
    // The cells the descent of the last location passed, as DescendToBestCell's path.
    const std::vector<Cell>& Descent() const { return m_Path; }
    int32_t RegionLength() const { return m_nQueueLength; }
    double Radius() const { return m_dRadius; }

    // The widest vectors (128, 256 or 512 bits, at most what the processor has) the searches of
    // every grid use for their bounds; returns the width taken. They start at the widest the
    // processor has; the results do not depend on it.
    static int32_t UseVectorBits(int32_t bits);

private:
    // The emission-time offsets of a hit of sensor s at cell c: over the fastest wave from the
    // distance less the tolerances, over the slowest from the distance plus them.
    void SensorTimes(Cell c, const SensorPos& s, double* fastTime, double* slowTime) const;
    // The search tables, made at the first location after Init: per cell (rings in order) and
    // sensor the two offsets (the divisions CellMisfit makes), so that a cell's misfit costs no
    // trigonometry. false (and the cells are computed as CellMisfit computes them) when the grid
    // is too fine for them.
    bool BuildTables();
    int32_t CellIndex(Cell c) const { return m_RingStart[size_t(c.ring)] + c.cell; }
    // A cell's row of the tables: the fast offset of every sensor, then the slow offset of every
    // sensor.
    const double* Row(int32_t index) const { return &m_Times[size_t(index) * m_Sensors.size() * 2]; }
    // CellMisfit over the tables, its sum stopped as soon as it reaches limit (the sum only grows):
    // exact below limit, at least limit otherwise (then possibly a sum in another order, when
    // that is certainly at least limit).
    double TableMisfit(Cell c, const Hit* hits, int32_t count, double limit) const;
    // CellMisfit's sum over the intervals' latest and earliest emission times, stopped as
    // TableMisfit's.
    static double OrderedSum(const double* lt, const double* et, int32_t count, double limit);
    // TableMisfit through the sums already made for this location: a cell's exact sum, or a sum
    // stopped at a limit not below the one asked, is reused (the callers decide the same from
    // either); otherwise the sum is made and kept.
    double KeptMisfit(Cell c, const Hit* hits, int32_t count, double limit);
    // Asks the processor to fetch the table rows of cells about to be summed.
    void PrefetchRows(const Cell* cells, int32_t n, bool floats) const;
    Cell TableDescent(const Hit* hits, int32_t count);

    // The search with bounds: a cell's misfit is first enclosed from a sum of its pair terms made
    // from the rows in floats, in another order and many at a time (see Enclose), and made exactly
    // (CellMisfit's sum from the table) only where the plain search compares two cells whose
    // enclosures overlap, or where a cell's agreement is closer than the floats can tell. Used
    // when every offset of the table is moderate and no fast offset exceeds its slow one, for
    // events of at most kBoundedHits hits with moderate times (see BoundedEvent).
    struct Bounds {
        double lo = 0, hi = 0; // lo <= misfit <= hi; lo == hi when exact
    };
    static constexpr int32_t kBoundedHits = 16;
    bool BoundedEvent(const Hit* hits, int32_t count);
    // The sums of the misfit's terms in another order, from the float rows, of the cells with
    // these indices (see Enclose).
    void QuickMisfits(const int32_t* indices, int32_t k, double* out) const;
    Bounds Enclose(double quick) const;
    void Keep(int32_t index, double lo, double hi);
    bool BoundedAgrees(Cell c, const Hit* hits, int32_t count);
    double ExactMisfit(Cell c, const Hit* hits, int32_t count) const;
    // The enclosure through the sums already made for this location (kept in m_Kept as lo, hi).
    Bounds KeptBounds(Cell c);
    Bounds ExactBounds(Cell c, const Hit* hits, int32_t count);
    Cell BoundedDescent(const Hit* hits, int32_t count);

    struct Ring {
        int32_t cells = 1;
        double theta = 0, sinTheta = 0, width = 0;
    };
    double m_dRadius = 0;
    double m_dStep = 0;         // grid step angle
    double m_dExtraTol = 0;     // 10 mm as an angle
    double m_dSurfaceSpeed = 0; // slowest wave, rad/us
    double m_dFastSpeed = 0;    // fastest wave, rad/us
    double m_dRingStep = 0;
    int32_t m_nHemiRings = 0, m_nRingCount = 0, m_nLargestRing = 0;
    std::vector<Ring> m_Rings;
    std::vector<SensorPos> m_Sensors;
    // The region's cells; the queue holds at most m_nQueueCapacity (the largest area, no more than
    // the grid's cells) and grows to that from kQueueStart as regions need it.
    std::vector<Cell> m_Queue;
    int32_t m_nQueueCapacity = 0;
    static constexpr int32_t kQueueStart = 4096;
    // Doubles the queue up to its capacity; false when it is there already (or memory fails).
    bool GrowQueue();
    std::vector<Cell> m_Path;
    // Cells of the region: a cell is marked when its entry equals the location's number.
    std::vector<uint32_t> m_Marks;
    uint32_t m_nMark = 0;
    std::vector<int32_t> m_RingStart; // index of each ring's first cell
    int32_t m_nTables = 0;            // 0 not made, 1 made, -1 too large
    bool m_bBoundedTable = false;     // m_RowsF made: every offset moderate, fast <= slow
    double m_dLargestOffset = 0;      // the largest offset of the table
    double m_dEventSlack = 0;         // how far the quick sum's terms may lie from the exact ones
    double m_dTimeSlack = 0;          // and an emission time from the float rows
    // The event of the bounded search: per hit its time and its sensor (its column in a row), and
    // the number of hits.
    alignas(16) double m_EventTimes[kBoundedHits] = {};
    int32_t m_EventOffsets[kBoundedHits] = {};
    int32_t m_nEventHits = 0;
    bool m_bWholeRows = false; // every sensor heard once: m_EventTimes in the sensors' order
    // Memory for large tables on huge pages where the system gives them (the searches jump
    // between rings far apart in the table; with small pages most of their reads miss the
    // address translation caches).
    static void* AllocateTable(size_t bytes);
    static void FreeTable(void* p, size_t bytes);
    template <class T> struct HugePageAllocator {
        using value_type = T;
        HugePageAllocator() = default;
        template <class U> HugePageAllocator(const HugePageAllocator<U>&) {}
        T* allocate(size_t n) { return static_cast<T*>(AllocateTable(n * sizeof(T))); }
        void deallocate(T* p, size_t n) { FreeTable(p, n * sizeof(T)); }
        template <class U> bool operator==(const HugePageAllocator<U>&) const { return true; }
    };
    std::vector<double, HugePageAllocator<double>> m_Times; // per cell: see Row
    std::vector<float, HugePageAllocator<float>> m_RowsF;   // m_Times in floats, for the bounds
    const float* RowF(int32_t index) const { return &m_RowsF[size_t(index) * m_Sensors.size() * 2]; }
    // The sums made for the current location: a table indexed by a hash of the cell index (a
    // later sum takes the place of an earlier one of another cell), its entries valid when their
    // key holds the location's stamp and the cell index.
    struct KeptSum {
        uint64_t key = 0;
        double value = 0, limit = 0; // exact when value < limit; the bounded search: lo, hi
    };
    static constexpr int32_t kKeptBits = 10;
    KeptSum& Kept(int32_t index) { return m_Kept[(uint32_t(index) * 2654435761u) >> (32 - kKeptBits)]; }
    uint64_t KeptKey(int32_t index) const { return uint64_t(m_nKeptStamp) << 32 | uint32_t(index); }
    std::vector<KeptSum> m_Kept;
    uint32_t m_nKeptStamp = 0;
    int32_t m_nQueueHead = 0, m_nQueueLength = 0;
};
