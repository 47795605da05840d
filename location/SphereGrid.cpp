#include "SphereGrid.h"

#include "common/TextField.h"
#include "common/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // The neighbour searches ask for a cell at most a few cells outside the ring: no division.
    if (v >= 0 && v < n)
        return int32_t(v);
    if (v < 0 && v >= -int64_t(n))
        return int32_t(v + n);
    if (v >= n && v < 2 * int64_t(n))
        return int32_t(v - n);
    const int64_t r = v % n;
    return int32_t(r < 0 ? r + n : r);
}

} // namespace

void* CSphereGrid::AllocateTable(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < kHugePage) {
        if (void* p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    // Fresh pages aligned to a huge page, marked before they are first touched.
    const size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* m = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    char* const base = static_cast<char*>(m);
    char* const p = base + (kHugePage - reinterpret_cast<uintptr_t>(base) % kHugePage) % kHugePage;
    if (p > base)
        munmap(base, size_t(p - base));
    if (p + size < base + size + kHugePage)
        munmap(p + size, size_t(base + size + kHugePage - (p + size)));
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void CSphereGrid::FreeTable(void* p, size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < kHugePage)
        std::free(p);
    else
        munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
}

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
    m_Kept.clear();
    m_nKeptStamp = 0;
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
    zk::ClearUpperVectorState();
    const size_t cells = size_t(m_RingStart.back());
    const size_t S = m_Sensors.size();
    if (S == 0 || double(cells) * double(S) * 16 > kMaxTableBytes)
        return false;
    try {
        m_Times.assign(cells * S * 2, 0.0);
        m_Kept.assign(size_t(1) << kKeptBits, KeptSum{});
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
                const double psi =
                    Acos(std::cos(phc - m_Sensors[s].phi) * sinTheta[s] * st + cosTheta[s] * ct);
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
    // CellMisfit's pair terms: for finite or infinite times x > y exactly when x - y > 0 (and a
    // NaN is never above), so a pair's term is et[j] - lt[i] when that is above 0, else
    // et[i] - lt[j] when that is, else +0 (which leaves a sum as it is).
    const int32_t pairs = count * (count - 1) / 2;
    if (count > 32)
        return OrderedSum(lt, et, count, limit);
    double terms[32 * 31 / 2];
    double quick = 0;
#if defined(__SSE2__)
    {
        const __m128d zero = _mm_setzero_pd();
        __m128d sum = zero;
        int32_t k = 0;
        for (int32_t i = 0; i < count; ++i) {
            const __m128d li = _mm_set1_pd(lt[i]), ei = _mm_set1_pd(et[i]);
            int32_t j = i + 1;
            for (; j + 1 < count; j += 2, k += 2) {
                const __m128d a = _mm_sub_pd(_mm_loadu_pd(et + j), li);
                const __m128d b = _mm_sub_pd(ei, _mm_loadu_pd(lt + j));
                const __m128d ma = _mm_cmpgt_pd(a, zero), mb = _mm_cmpgt_pd(b, zero);
                const __m128d term = _mm_or_pd(_mm_and_pd(ma, a), _mm_andnot_pd(ma, _mm_and_pd(mb, b)));
                _mm_storeu_pd(terms + k, term);
                sum = _mm_add_pd(sum, term);
            }
            if (j < count) {
                const double a = et[j] - lt[i], b = et[i] - lt[j];
                terms[k] = a > 0 ? a : (b > 0 ? b : 0.0);
                sum = _mm_add_sd(sum, _mm_set_sd(terms[k++]));
            }
        }
        quick = _mm_cvtsd_f64(_mm_add_sd(sum, _mm_unpackhi_pd(sum, sum)));
    }
#else
    for (int32_t i = 0, k = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j, ++k) {
            const double a = et[j] - lt[i], b = et[i] - lt[j];
            terms[k] = a > 0 ? a : (b > 0 ? b : 0.0);
            quick += terms[k];
        }
#endif
    // The terms are not negative: a sum in any order is 0 only when every term is, and then the
    // ordered sum is +0.
    if (!(quick > 0))
        return 0.0;
    // Both the quick sum and the ordered one are within (pairs - 1) units of rounding, relative,
    // of the true sum: when the quick sum lowered by twice that (and a margin) reaches the limit,
    // so does the ordered sum, and the quick sum (above the limit) answers as well.
    const double lowered = 1 - double(4 * pairs + 8) * std::numeric_limits<double>::epsilon() / 2;
    if (quick < std::numeric_limits<double>::infinity() && quick * lowered >= limit)
        return quick;
    double misfit = 0;
    for (int32_t i = 0, k = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j)
            misfit += terms[k++];
        if (misfit >= limit)
            return misfit;
    }
    return misfit;
}

double CSphereGrid::OrderedSum(const double* lt, const double* et, int32_t count, double limit)
{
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

double CSphereGrid::KeptMisfit(Cell c, const Hit* hits, int32_t count, double limit)
{
    const int32_t index = CellIndex(c);
    const uint32_t mask = (1u << kKeptBits) - 1;
    uint32_t slot = (uint32_t(index) * 2654435761u) >> (32 - kKeptBits);
    KeptSum* free = nullptr;
    for (int probe = 0; probe < 8; ++probe, slot = (slot + 1) & mask) {
        KeptSum& e = m_Kept[slot];
        if (e.stamp != m_nKeptStamp) {
            free = &e;
            break;
        }
        if (e.index == index) {
            if (e.value < e.limit || limit <= e.limit)
                return e.value;
            free = &e;
            break;
        }
    }
    const double v = TableMisfit(c, hits, count, limit);
    if (free)
        *free = {index, m_nKeptStamp, v, limit};
    return v;
}

void CSphereGrid::PrefetchRows(const Cell* cells, int32_t n) const
{
    const size_t bytes = m_Sensors.size() * 2 * sizeof(double);
    for (int32_t i = 0; i < n; ++i) {
        const char* row =
            reinterpret_cast<const char*>(&m_Times[size_t(CellIndex(cells[i])) * m_Sensors.size() * 2]);
        for (size_t off = 0; off < bytes; off += 64)
            __builtin_prefetch(row + off);
        __builtin_prefetch(row + bytes - 1);
    }
}

CSphereGrid::Cell CSphereGrid::TableDescent(const Hit* hits, int32_t count)
{
    Cell best = m_Sensors[size_t(hits[0].sensor)].cell;
    double x = KeptMisfit(best, hits, count, std::numeric_limits<double>::infinity());
    Cell nb[10];
    for (;;) {
        if (x == 0)
            return best; // no neighbour does better
        const int32_t n = CellNeighbours(best, nb);
        PrefetchRows(nb, n);
        int32_t pick = -1;
        double v = x;
        for (int32_t i = 0; i < n; ++i) {
            const double m = KeptMisfit(nb[i], hits, count, v);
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
    zk::ClearUpperVectorState();
    m_nQueueHead = m_nQueueLength = 0;
    if (count < 1 || m_Queue.empty())
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (hits[i].sensor < 0 || size_t(hits[i].sensor) >= m_Sensors.size())
            return 0;
    if (m_nTables == 0)
        m_nTables = BuildTables() ? 1 : -1;
    const bool tables = m_nTables > 0;
    if (tables && ++m_nKeptStamp == 0) {
        std::fill(m_Kept.begin(), m_Kept.end(), KeptSum{});
        m_nKeptStamp = 1;
    }
    // A cell agrees when its misfit is 0: the sum is stopped at its first positive term.
    auto agrees = [&](Cell c) {
        return tables ? !(KeptMisfit(c, hits, count, std::numeric_limits<double>::denorm_min()) > 0)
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
        if (tables)
            PrefetchRows(nb, n);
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
