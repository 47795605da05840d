#include "SphereGrid.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

double Acos(double v)
{
    return v <= -1 ? kPi : (v >= 1 ? 0 : std::acos(v));
}

// The search tables are made only up to this size; a finer grid computes its cells.
constexpr double kMaxTableBytes = double(uint64_t(192) << 20);

int32_t Mod(int64_t v, int32_t n)
{
    const int64_t r = v % n;
    return int32_t(r < 0 ? r + n : r);
}

} // namespace

bool CSphereGrid::Init(double radius, double cellSize, double velocity, double highVelocity,
                       const std::vector<CLocalPoint3D>& sensors, int32_t capacity)
{
    m_Rings.clear();
    m_Sensors.clear();
    m_Queue.clear();
    m_Marks.clear();
    m_nMark = 0;
    m_RingStart.clear();
    m_nTables = 0;
    m_Times.clear();
    m_nQueueHead = m_nQueueLength = 0;
    if (!(radius > 0) || !(cellSize > 0) || !(velocity > 0) || !(highVelocity > 0) || capacity < 1)
        return false;
    const double b = 1 / radius;
    m_dRadius = radius;
    m_dStep = cellSize * b;
    m_dExtraTol = 10 * b;
    m_dSurfaceSpeed = velocity * b;
    m_dFastSpeed = highVelocity * b / 1000;
    const double hemi = std::ceil((kPi / 2) / m_dStep);
    // The mark map holds one byte per cell of the largest ring and ring: keep it indexable.
    if (hemi > 20000)
        return false;
    m_nHemiRings = std::max(1, int32_t(hemi));
    m_nRingCount = 2 * m_nHemiRings + 1;
    m_dRingStep = (kPi / 2) / m_nHemiRings;
    m_Rings.resize(size_t(m_nRingCount));
    for (int32_t r = 0; r <= m_nHemiRings; ++r) {
        Ring& g = m_Rings[size_t(r)];
        g.theta = r * m_dRingStep;
        g.sinTheta = std::sin(g.theta);
        g.cells = std::max(1, int32_t(std::ceil(g.sinTheta * 2 * kPi / m_dStep)));
        g.width = 2 * kPi / g.cells;
    }
    m_nLargestRing = m_Rings[size_t(m_nHemiRings)].cells;
    for (int32_t r = m_nHemiRings + 1; r < m_nRingCount; ++r) {
        m_Rings[size_t(r)] = m_Rings[size_t(2 * m_nHemiRings - r)];
        m_Rings[size_t(r)].theta = kPi - m_Rings[size_t(r)].theta;
    }
    if (double(m_nLargestRing) * m_nRingCount > 256e6)
        return false;
    for (const CLocalPoint3D& p : sensors) {
        SensorPos s;
        s.theta = kPi / 2 - p.nY * b;
        s.phi = p.nX * b;
        if (s.phi > kPi)
            s.phi -= 2 * kPi;
        s.tol = p.nZ * b;
        const int32_t ring = std::clamp(RoundToInt(s.theta / m_dRingStep), 0, m_nRingCount - 1);
        const Ring& g = m_Rings[size_t(ring)];
        s.cell = {ring, Mod(RoundToInt(s.phi / g.width), g.cells)};
        m_Sensors.push_back(s);
    }
    m_Queue.resize(size_t(capacity));
    m_RingStart.resize(size_t(m_nRingCount) + 1);
    int64_t cells = 0;
    for (int32_t r = 0; r < m_nRingCount; ++r) {
        m_RingStart[size_t(r)] = int32_t(cells);
        cells += m_Rings[size_t(r)].cells;
    }
    m_RingStart[size_t(m_nRingCount)] = int32_t(cells);
    m_Marks.assign(size_t(cells), 0);
    return true;
}

void CSphereGrid::SensorTimes(Cell c, const SensorPos& s, double* fastTime, double* slowTime) const
{
    const Ring& g = m_Rings[size_t(c.ring)];
    const double thc = g.theta, phc = c.cell * g.width;
    const double st = std::sin(thc), ct = std::cos(thc);
    const double psi = Acos(std::cos(phc - s.phi) * std::sin(s.theta) * st + std::cos(s.theta) * ct);
    const double tol = s.tol + m_dExtraTol;
    *fastTime = std::max(0.0, psi - tol) / m_dFastSpeed;
    *slowTime = (psi + tol) / m_dSurfaceSpeed;
}

bool CSphereGrid::BuildTables()
{
    const size_t cells = size_t(m_RingStart.back());
    const size_t S = m_Sensors.size();
    if (S == 0 || double(cells) * double(S) * 16 > kMaxTableBytes)
        return false;
    try {
        m_Times.assign(cells * S * 2, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // SensorTimes with what depends only on the ring or only on the sensor computed once (the
    // same operations on the same values: the same results).
    std::vector<double> sinTheta(S), cosTheta(S), tol(S);
    for (size_t s = 0; s < S; ++s) {
        sinTheta[s] = std::sin(m_Sensors[s].theta);
        cosTheta[s] = std::cos(m_Sensors[s].theta);
        tol[s] = m_Sensors[s].tol + m_dExtraTol;
    }
    for (int32_t r = 0; r < m_nRingCount; ++r) {
        const Ring& g = m_Rings[size_t(r)];
        const double thc = g.theta;
        const double st = std::sin(thc), ct = std::cos(thc);
        for (int32_t k = 0; k < g.cells; ++k) {
            const double phc = k * g.width;
            double* t = &m_Times[size_t(CellIndex({r, k})) * S * 2];
            for (size_t s = 0; s < S; ++s) {
                const double psi = Acos(std::cos(phc - m_Sensors[s].phi) * sinTheta[s] * st + cosTheta[s] * ct);
                t[2 * s] = std::max(0.0, psi - tol[s]) / m_dFastSpeed;
                t[2 * s + 1] = (psi + tol[s]) / m_dSurfaceSpeed;
            }
        }
    }
    return true;
}

double CSphereGrid::Colatitude(int32_t ring) const
{
    return m_Rings[size_t(ring)].theta;
}

double CSphereGrid::CellMisfit(Cell c, const Hit* hits, int32_t count) const
{
    double latest[64], earliest[64];
    std::vector<double> buf;
    double* lt = latest;
    double* et = earliest;
    if (count > 64) {
        buf.resize(size_t(count) * 2);
        lt = buf.data();
        et = buf.data() + count;
    }
    for (int32_t i = 0; i < count; ++i) {
        double fast, slow;
        SensorTimes(c, m_Sensors[size_t(hits[i].sensor)], &fast, &slow);
        lt[i] = hits[i].time - fast;
        et[i] = hits[i].time - slow;
    }
    double misfit = 0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j) {
            if (et[j] > lt[i])
                misfit += et[j] - lt[i];
            else if (et[i] > lt[j])
                misfit += et[i] - lt[j];
        }
    return misfit;
}

double CSphereGrid::TableMisfit(Cell c, const Hit* hits, int32_t count, double limit) const
{
    const size_t S = m_Sensors.size();
    const double* t = &m_Times[size_t(CellIndex(c)) * S * 2];
    double latest[64], earliest[64];
    std::vector<double> buf;
    double* lt = latest;
    double* et = earliest;
    if (count > 64) {
        buf.resize(size_t(count) * 2);
        lt = buf.data();
        et = buf.data() + count;
    }
    for (int32_t i = 0; i < count; ++i) {
        const double* v = t + 2 * size_t(hits[i].sensor);
        lt[i] = hits[i].time - v[0];
        et[i] = hits[i].time - v[1];
    }
    double misfit = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (et[j] > lt[i])
                misfit += et[j] - lt[i];
            else if (et[i] > lt[j])
                misfit += et[i] - lt[j];
        }
        if (misfit >= limit)
            return misfit;
    }
    return misfit;
}

CSphereGrid::Cell CSphereGrid::TableDescent(const Hit* hits, int32_t count) const
{
    Cell best = m_Sensors[size_t(hits[0].sensor)].cell;
    double x = TableMisfit(best, hits, count, std::numeric_limits<double>::infinity());
    Cell nb[10];
    for (;;) {
        if (x == 0)
            return best; // no neighbour does better
        const int32_t n = CellNeighbours(best, nb);
        int32_t pick = -1;
        double v = x;
        for (int32_t i = 0; i < n; ++i) {
            const double m = TableMisfit(nb[i], hits, count, v);
            if (m < v) {
                v = m;
                pick = i;
            }
        }
        if (pick < 0)
            return best;
        best = nb[pick];
        x = v;
    }
}

int32_t CSphereGrid::CellNeighbours(Cell c, Cell* out) const
{
    const int32_t T = m_nRingCount;
    const Ring& g = m_Rings[size_t(c.ring)];
    int32_t n = 0;
    if (g.cells <= 1) {
        const int32_t other = c.ring == 0 ? 1 : (c.ring == T - 1 ? T - 2 : -1);
        if (other < 0)
            return 0;
        // A pole touches every cell of the ring next to it (at most the cells a ring can have near
        // a pole; the caller's list has room for 10).
        const int32_t cells = std::min(m_Rings[size_t(other)].cells, 10);
        for (int32_t k = 0; k < cells; ++k)
            out[n++] = {other, k};
        return n;
    }
    out[n++] = {c.ring, Mod(int64_t(c.cell) + 1, g.cells)};
    out[n++] = {c.ring, Mod(int64_t(c.cell) + g.cells - 1, g.cells)};
    auto ringCells = [&](int32_t r) {
        const Ring& h = m_Rings[size_t(r)];
        if (h.cells != g.cells) {
            const int64_t j = int64_t(std::floor(c.cell * g.width / h.width));
            for (int64_t d = -1; d <= 2; ++d)
                out[n++] = {r, Mod(j + d, h.cells)};
        } else {
            for (int64_t d = -1; d <= 1; ++d)
                out[n++] = {r, Mod(c.cell + d, g.cells)};
        }
    };
    if (c.ring >= 2)
        ringCells(c.ring - 1);
    else if (c.ring == 1)
        out[n++] = {0, 0};
    if (c.ring < T - 2)
        ringCells(c.ring + 1);
    else if (c.ring == T - 2)
        out[n++] = {T - 1, 0};
    return n;
}

CSphereGrid::Cell CSphereGrid::DescendToBestCell(const Hit* hits, int32_t count) const
{
    Cell best = m_Sensors[size_t(hits[0].sensor)].cell;
    double x = CellMisfit(best, hits, count);
    Cell nb[10];
    for (;;) {
        const int32_t n = CellNeighbours(best, nb);
        int32_t pick = -1;
        double v = x;
        for (int32_t i = 0; i < n; ++i) {
            const double m = CellMisfit(nb[i], hits, count);
            if (m < v) {
                v = m;
                pick = i;
            }
        }
        if (pick < 0)
            return best;
        best = nb[pick];
        x = v;
    }
}

int CSphereGrid::LocateOnGrid(Hit* hits, int32_t count, Result* result)
{
    m_nQueueHead = m_nQueueLength = 0;
    if (count < 1 || m_Queue.empty())
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (hits[i].sensor < 0 || size_t(hits[i].sensor) >= m_Sensors.size())
            return 0;
    if (m_nTables == 0)
        m_nTables = BuildTables() ? 1 : -1;
    const bool tables = m_nTables > 0;
    // A cell agrees when its misfit is 0: the sum is stopped at its first positive term.
    auto agrees = [&](Cell c) {
        return tables ? !(TableMisfit(c, hits, count, std::numeric_limits<double>::denorm_min()) > 0)
                      : !(CellMisfit(c, hits, count) > 0);
    };
    const Cell best = tables ? TableDescent(hits, count) : DescendToBestCell(hits, count);
    if (!agrees(best))
        return 0;
    // A new number marks this location's cells; the marks are cleared when the numbers wrap.
    if (++m_nMark == 0) {
        std::fill(m_Marks.begin(), m_Marks.end(), 0u);
        m_nMark = 1;
    }
    auto marked = [&](Cell c) { return m_Marks[size_t(CellIndex(c))] == m_nMark; };
    auto mark = [&](Cell c) { m_Marks[size_t(CellIndex(c))] = m_nMark; };
    mark(best);
    m_Queue[0] = best;
    m_nQueueLength = 1;
    Cell nb[10];
    while (m_nQueueHead < m_nQueueLength) {
        const Cell c = m_Queue[size_t(m_nQueueHead++)];
        const int32_t n = CellNeighbours(c, nb);
        for (int32_t i = 0; i < n; ++i) {
            if (marked(nb[i]) || !agrees(nb[i]))
                continue;
            mark(nb[i]);
            if (m_nQueueLength >= int32_t(m_Queue.size()))
                return 0; // the region is larger than the largest area
            m_Queue[size_t(m_nQueueLength++)] = nb[i];
        }
    }
    double X = 0, Y = 0, Z = 0;
    for (int32_t i = 0; i < m_nQueueLength; ++i) {
        const Cell c = m_Queue[size_t(i)];
        const double th = Colatitude(c.ring), ph = Longitude(c);
        X += std::sin(th) * std::cos(ph);
        Y += std::sin(th) * std::sin(ph);
        Z += std::cos(th);
    }
    const double thc = std::atan2(std::hypot(X, Y), Z), phc = std::atan2(Y, X);
    auto angle = [&](double th, double ph) {
        return Acos(std::cos(phc - ph) * std::sin(th) * std::sin(thc) + std::cos(th) * std::cos(thc));
    };
    double spread = 0;
    for (int32_t i = 0; i < m_nQueueLength; ++i) {
        const Cell c = m_Queue[size_t(i)];
        spread = std::max(spread, angle(Colatitude(c.ring), Longitude(c)));
    }
    for (int32_t i = 0; i < count; ++i) {
        const SensorPos& s = m_Sensors[size_t(hits[i].sensor)];
        hits[i].distM = angle(s.theta, s.phi) * m_dRadius / 1000;
    }
    const double ph = phc < 0 ? phc + 2 * kPi : phc;
    result->x = RoundToInt(ph * m_dRadius);
    result->y = RoundToInt((kPi / 2 - thc) * m_dRadius);
    result->spread = RoundToInt(spread * m_dRadius);
    return 1;
}
