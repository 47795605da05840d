#include "SphereGrid.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

double Acos(double v)
{
    return v <= -1 ? kPi : (v >= 1 ? 0 : std::acos(v));
}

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
    m_Marks.assign(size_t(m_nLargestRing) * size_t(m_nRingCount), 0);
    return true;
}

double CSphereGrid::Colatitude(int32_t ring) const
{
    return m_Rings[size_t(ring)].theta;
}

double CSphereGrid::CellMisfit(Cell c, const Hit* hits, int32_t count) const
{
    const Ring& g = m_Rings[size_t(c.ring)];
    const double thc = g.theta, phc = c.cell * g.width;
    const double st = std::sin(thc), ct = std::cos(thc);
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
        const SensorPos& s = m_Sensors[size_t(hits[i].sensor)];
        const double psi = Acos(std::cos(phc - s.phi) * std::sin(s.theta) * st + std::cos(s.theta) * ct);
        const double tol = s.tol + m_dExtraTol;
        lt[i] = hits[i].time - std::max(0.0, psi - tol) / m_dFastSpeed;
        et[i] = hits[i].time - (psi + tol) / m_dSurfaceSpeed;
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
    const Cell best = DescendToBestCell(hits, count);
    if (CellMisfit(best, hits, count) > 0)
        return 0;
    std::fill(m_Marks.begin(), m_Marks.end(), 0);
    auto mark = [&](Cell c) -> uint8_t& {
        return m_Marks[size_t(c.cell) * size_t(m_nRingCount) + size_t(c.ring)];
    };
    mark(best) = 1;
    m_Queue[0] = best;
    m_nQueueLength = 1;
    Cell nb[10];
    while (m_nQueueHead < m_nQueueLength) {
        const Cell c = m_Queue[size_t(m_nQueueHead++)];
        const int32_t n = CellNeighbours(c, nb);
        for (int32_t i = 0; i < n; ++i) {
            if (mark(nb[i]) || CellMisfit(nb[i], hits, count) > 0)
                continue;
            mark(nb[i]) = 1;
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
