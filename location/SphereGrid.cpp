#include "SphereGrid.h"

#include "common/TextField.h"
#include "common/VectorState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

// The bounded search takes offsets up to this size (a float holds them) and times up to
// kModerate: no difference or sum of at most 16 x 16 of their differences can overflow.
constexpr double kModerateOffset = 1e30;
constexpr double kModerate = 1e150;
// Pads the earliest times of the bounded sums: far before any latest time, its terms are +0.
constexpr double kFarBefore = -1e300;
constexpr double kFarAfter = 1e300;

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
    m_nQueueCapacity = 0;
    m_Path.clear();
    m_Marks.clear();
    m_nMark = 0;
    m_RingStart.clear();
    m_nTables = 0;
    m_bBoundedTable = false;
    m_dLargestOffset = 0;
    m_RowsF.clear();
    m_RowsF.shrink_to_fit();
    m_nEventHits = 0;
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
    m_Path.reserve(256);
    m_RingStart.resize(size_t(m_nRingCount) + 1);
    int64_t cells = 0;
    for (int32_t r = 0; r < m_nRingCount; ++r) {
        m_RingStart[size_t(r)] = int32_t(cells);
        cells += m_Rings[size_t(r)].cells;
    }
    m_RingStart[size_t(m_nRingCount)] = int32_t(cells);
    m_Marks.assign(size_t(cells), 0);
    // A region holds each cell once at most, so the largest area counts no further than the grid
    // (a file may ask for billions of cells); the queue grows to the largest region met.
    m_nQueueCapacity = int32_t(std::min<int64_t>(capacity, cells));
    m_Queue.resize(size_t(std::min(m_nQueueCapacity, kQueueStart)));
    return true;
}

bool CSphereGrid::GrowQueue()
{
    const size_t size = m_Queue.size();
    if (size >= size_t(m_nQueueCapacity))
        return false;
    try {
        m_Queue.resize(std::min(2 * size, size_t(m_nQueueCapacity)));
    } catch (const std::bad_alloc&) {
        return false;
    }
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
                t[s] = std::max(0.0, psi - tol[s]) / m_dFastSpeed;
                t[S + s] = (psi + tol[s]) / m_dSurfaceSpeed;
            }
        }
    }
    // The rows in floats for the bounded search, when every offset is moderate and no fast offset
    // exceeds its slow one.
    double largest = 0;
    bool bounded = S <= size_t(kBoundedHits);
    for (size_t k = 0; k < m_Times.size() && bounded; k += 2 * S)
        for (size_t s = 0; s < S; ++s) {
            const double fast = m_Times[k + s], slow = m_Times[k + S + s];
            if (!(fast >= 0 && fast <= slow && slow <= kModerateOffset)) {
                bounded = false;
                break;
            }
            largest = std::max(largest, slow);
        }
    if (bounded) {
        try {
            m_RowsF.resize(m_Times.size() + 16); // room for reads of eight floats past the last row
        } catch (const std::bad_alloc&) {
            bounded = false;
        }
    }
    if (bounded) {
        for (size_t k = 0; k < m_Times.size(); ++k)
            m_RowsF[k] = float(m_Times[k]);
        m_dLargestOffset = largest;
    }
    m_bBoundedTable = bounded;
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
    const double* t = Row(CellIndex(c));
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
        const double* v = t + size_t(hits[i].sensor);
        lt[i] = hits[i].time - v[0];
        et[i] = hits[i].time - v[S];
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
    KeptSum& e = Kept(index);
    if (e.key == KeptKey(index) && (e.value < e.limit || limit <= e.limit))
        return e.value;
    const double v = TableMisfit(c, hits, count, limit);
    e = {KeptKey(index), v, limit};
    return v;
}

bool CSphereGrid::BoundedEvent(const Hit* hits, int32_t count)
{
    m_nEventHits = 0;
    if (!m_bBoundedTable || count > kBoundedHits)
        return false;
    double largestTime = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!(std::fabs(hits[i].time) <= kModerate))
            return false;
        largestTime = std::max(largestTime, std::fabs(hits[i].time));
    }
    // The enclosure does not depend on the order of the hits: when every sensor is heard once,
    // the times are kept in the sensors' order and a row is read as it lies.
    uint32_t heard = 0;
    if (size_t(count) == m_Sensors.size()) {
        for (int32_t i = 0; i < count; ++i) {
            heard |= 1u << hits[i].sensor;
            m_EventTimes[hits[i].sensor] = hits[i].time;
        }
    }
    m_bWholeRows = size_t(count) == m_Sensors.size() && heard == (uint32_t(1) << count) - 1;
    for (int32_t i = 0; i < count; ++i) {
        if (!m_bWholeRows)
            m_EventTimes[i] = hits[i].time;
        m_EventOffsets[i] = m_bWholeRows ? i : hits[i].sensor;
    }
    m_nEventHits = count;
    // How far a term from the float rows can lie from CellMisfit's (see KeptBounds), times the
    // number of terms.
    constexpr double u = std::numeric_limits<double>::epsilon() / 2;
    constexpr double uFloat = std::numeric_limits<float>::epsilon() / 2;
    const double term = 2.1 * uFloat * m_dLargestOffset + 12 * u * (largestTime + m_dLargestOffset) + 0x1p-140;
    m_dEventSlack = 1.01 * double(count) * count * term;
    // How far an emission time from the float rows can lie from the one made from the table.
    m_dTimeSlack = 1.01 * uFloat * m_dLargestOffset + 3 * u * (largestTime + m_dLargestOffset) + 0x1p-140;
    return true;
}

namespace
{

// The sum over i and j below n of max(0, et[j] - lt[i]), with lt[i] = times[i] - row[offsets[i]]
// and et[i] = times[i] - row[S + offsets[i]] in doubles (offsets[i] = i for whole rows), in any
// order.
double QuickSum(const float* row, size_t S, const double* times, const int32_t* offsets, int32_t n, bool)
{
    alignas(16) double lt[16], et[16];
    const int32_t m = (n + 1) & ~1;
    et[n] = kFarBefore;
    for (int32_t i = 0; i < n; ++i) {
        lt[i] = times[i] - double(row[offsets[i]]);
        et[i] = times[i] - double(row[S + size_t(offsets[i])]);
    }
    double quick = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    __m128d sum0 = zero, sum1 = zero;
    for (int32_t i = 0; i < n; ++i) {
        const __m128d li = _mm_set1_pd(lt[i]);
        int32_t j = 0;
        for (; j + 3 < m; j += 4) {
            sum0 = _mm_add_pd(sum0, _mm_max_pd(_mm_sub_pd(_mm_load_pd(et + j), li), zero));
            sum1 = _mm_add_pd(sum1, _mm_max_pd(_mm_sub_pd(_mm_load_pd(et + j + 2), li), zero));
        }
        if (j < m)
            sum0 = _mm_add_pd(sum0, _mm_max_pd(_mm_sub_pd(_mm_load_pd(et + j), li), zero));
    }
    sum0 = _mm_add_pd(sum0, sum1);
    quick = _mm_cvtsd_f64(_mm_add_sd(sum0, _mm_unpackhi_pd(sum0, sum0)));
#else
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j)
            quick += std::max(et[j] - lt[i], 0.0);
#endif
    return quick;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZK_SPHERE_AVX2 1
// QuickSum four terms at a time, where the processor has the instructions.
__attribute__((target("avx2"))) double QuickSumAvx2(const float* row, size_t S, const double* times,
                                                    const int32_t* offsets, int32_t n, bool whole)
{
    alignas(32) double lt[16], et[16];
    const int32_t m = (n + 3) & ~3;
    int32_t k = 0;
    if (whole)
        for (; k + 4 <= n; k += 4) {
            const __m256d t = _mm256_loadu_pd(times + k);
            _mm256_store_pd(lt + k, _mm256_sub_pd(t, _mm256_cvtps_pd(_mm_loadu_ps(row + k))));
            _mm256_store_pd(et + k, _mm256_sub_pd(t, _mm256_cvtps_pd(_mm_loadu_ps(row + S + size_t(k)))));
        }
    for (; k < n; ++k) {
        lt[k] = times[k] - double(row[offsets[k]]);
        et[k] = times[k] - double(row[S + size_t(offsets[k])]);
    }
    for (; k < m; ++k)
        et[k] = kFarBefore;
    const __m256d zero = _mm256_setzero_pd();
    __m256d sum0 = zero, sum1 = zero;
    if (m == 8) {
        // Four sums side by side: the additions do not wait for each other.
        const __m256d e0 = _mm256_load_pd(et), e1 = _mm256_load_pd(et + 4);
        __m256d sum2 = zero, sum3 = zero;
        int32_t i = 0;
        for (; i + 1 < n; i += 2) {
            const __m256d li = _mm256_broadcast_sd(lt + i), lj = _mm256_broadcast_sd(lt + i + 1);
            sum0 = _mm256_add_pd(sum0, _mm256_max_pd(_mm256_sub_pd(e0, li), zero));
            sum1 = _mm256_add_pd(sum1, _mm256_max_pd(_mm256_sub_pd(e1, li), zero));
            sum2 = _mm256_add_pd(sum2, _mm256_max_pd(_mm256_sub_pd(e0, lj), zero));
            sum3 = _mm256_add_pd(sum3, _mm256_max_pd(_mm256_sub_pd(e1, lj), zero));
        }
        if (i < n) {
            const __m256d li = _mm256_broadcast_sd(lt + i);
            sum0 = _mm256_add_pd(sum0, _mm256_max_pd(_mm256_sub_pd(e0, li), zero));
            sum1 = _mm256_add_pd(sum1, _mm256_max_pd(_mm256_sub_pd(e1, li), zero));
        }
        sum0 = _mm256_add_pd(sum0, sum2);
        sum1 = _mm256_add_pd(sum1, sum3);
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const __m256d li = _mm256_broadcast_sd(lt + i);
            for (int32_t j = 0; j < m; j += 4)
                sum0 = _mm256_add_pd(sum0, _mm256_max_pd(_mm256_sub_pd(_mm256_load_pd(et + j), li), zero));
        }
    }
    const __m256d sum = _mm256_add_pd(sum0, sum1);
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
    return _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

// QuickSumAvx2 over the rows of several cells (rows + index * 2 S), for events of at most 8 hits:
// the latest times of hits beyond n are far after and the earliest far before, so that their
// terms are +0; whole rows are read eight floats at a time (the table has room after its last
// row).
__attribute__((target("avx2"))) void QuickSumsAvx2(const float* rows, size_t S, const int32_t* indices, int32_t k,
                                                   const double* times, const int32_t* offsets, int32_t n,
                                                   bool whole, double* out)
{
    if (n > 8) {
        for (int32_t c = 0; c < k; ++c)
            out[c] = QuickSumAvx2(rows + size_t(indices[c]) * 2 * S, S, times, offsets, n, whole);
        return;
    }
    alignas(32) double padded[8] = {};
    for (int32_t i = 0; i < n; ++i)
        padded[i] = times[i];
    const __m256d t0 = _mm256_load_pd(padded), t1 = _mm256_load_pd(padded + 4);
    const __m256i lane0 = _mm256_setr_epi64x(0, 1, 2, 3), lane1 = _mm256_setr_epi64x(4, 5, 6, 7);
    const __m256i count = _mm256_set1_epi64x(n);
    const __m256d in0 = _mm256_castsi256_pd(_mm256_cmpgt_epi64(count, lane0));
    const __m256d in1 = _mm256_castsi256_pd(_mm256_cmpgt_epi64(count, lane1));
    const __m256d late = _mm256_set1_pd(kFarAfter), early = _mm256_set1_pd(kFarBefore);
    const __m256d zero = _mm256_setzero_pd();
    for (int32_t c = 0; c < k; ++c) {
        const float* row = rows + size_t(indices[c]) * 2 * S;
        __m128 f0, f1, l0, l1;
        if (whole) {
            f0 = _mm_loadu_ps(row);
            f1 = _mm_loadu_ps(row + 4);
            l0 = _mm_loadu_ps(row + S);
            l1 = _mm_loadu_ps(row + S + 4);
        } else {
            alignas(16) float fast[8] = {}, slow[8] = {};
            for (int32_t i = 0; i < n; ++i) {
                fast[i] = row[offsets[i]];
                slow[i] = row[S + size_t(offsets[i])];
            }
            f0 = _mm_load_ps(fast);
            f1 = _mm_load_ps(fast + 4);
            l0 = _mm_load_ps(slow);
            l1 = _mm_load_ps(slow + 4);
        }
        alignas(32) double lt[8];
        _mm256_store_pd(lt, _mm256_blendv_pd(late, _mm256_sub_pd(t0, _mm256_cvtps_pd(f0)), in0));
        _mm256_store_pd(lt + 4, _mm256_blendv_pd(late, _mm256_sub_pd(t1, _mm256_cvtps_pd(f1)), in1));
        const __m256d e0 = _mm256_blendv_pd(early, _mm256_sub_pd(t0, _mm256_cvtps_pd(l0)), in0);
        const __m256d e1 = _mm256_blendv_pd(early, _mm256_sub_pd(t1, _mm256_cvtps_pd(l1)), in1);
        // Four sums side by side: the additions do not wait for each other.
        __m256d sum0 = zero, sum1 = zero, sum2 = zero, sum3 = zero;
        for (int32_t i = 0; i < 8; i += 2) {
            const __m256d li = _mm256_broadcast_sd(lt + i), lj = _mm256_broadcast_sd(lt + i + 1);
            sum0 = _mm256_add_pd(sum0, _mm256_max_pd(_mm256_sub_pd(e0, li), zero));
            sum1 = _mm256_add_pd(sum1, _mm256_max_pd(_mm256_sub_pd(e1, li), zero));
            sum2 = _mm256_add_pd(sum2, _mm256_max_pd(_mm256_sub_pd(e0, lj), zero));
            sum3 = _mm256_add_pd(sum3, _mm256_max_pd(_mm256_sub_pd(e1, lj), zero));
        }
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(sum0, sum2), _mm256_add_pd(sum1, sum3));
        const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
        out[c] = _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
    }
}

// QuickSumsAvx2 with eight terms at a time, for events of at most 8 hits. (The compiler's own
// intrinsics start some results from an undefined vector, which its flow analysis reports.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) void QuickSumsAvx512(const float* rows, size_t S, const int32_t* indices,
                                                        int32_t k, const double* times, const int32_t* offsets,
                                                        int32_t n, bool whole, double* out)
{
    alignas(64) double padded[8] = {};
    for (int32_t i = 0; i < n; ++i)
        padded[i] = times[i];
    const __m512d t = _mm512_load_pd(padded);
    const __mmask8 in = __mmask8((1u << n) - 1);
    const __m512d late = _mm512_set1_pd(kFarAfter), early = _mm512_set1_pd(kFarBefore);
    const __m512d zero = _mm512_setzero_pd();
    for (int32_t c = 0; c < k; ++c) {
        const float* row = rows + size_t(indices[c]) * 2 * S;
        __m256 f, l;
        if (whole) {
            f = _mm256_loadu_ps(row);
            l = _mm256_loadu_ps(row + S);
        } else {
            alignas(32) float fast[8] = {}, slow[8] = {};
            for (int32_t i = 0; i < n; ++i) {
                fast[i] = row[offsets[i]];
                slow[i] = row[S + size_t(offsets[i])];
            }
            f = _mm256_load_ps(fast);
            l = _mm256_load_ps(slow);
        }
        alignas(64) double lt[8];
        _mm512_store_pd(lt, _mm512_mask_blend_pd(in, late, _mm512_sub_pd(t, _mm512_cvtps_pd(f))));
        const __m512d e = _mm512_mask_blend_pd(in, early, _mm512_sub_pd(t, _mm512_cvtps_pd(l)));
        __m512d sum0 = _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[0])), zero);
        __m512d sum1 = _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[1])), zero);
        __m512d sum2 = _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[2])), zero);
        __m512d sum3 = _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[3])), zero);
        sum0 = _mm512_add_pd(sum0, _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[4])), zero));
        sum1 = _mm512_add_pd(sum1, _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[5])), zero));
        sum2 = _mm512_add_pd(sum2, _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[6])), zero));
        sum3 = _mm512_add_pd(sum3, _mm512_max_pd(_mm512_sub_pd(e, _mm512_set1_pd(lt[7])), zero));
        out[c] = _mm512_reduce_add_pd(_mm512_add_pd(_mm512_add_pd(sum0, sum1), _mm512_add_pd(sum2, sum3)));
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

int32_t WidestVectors()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? 512 : (__builtin_cpu_supports("avx2") ? 256 : 128);
}
#endif

// The widest vectors the quick sums use, in bits.
std::atomic<int32_t> g_nVectorBits{
#if defined(ZK_SPHERE_AVX2)
    WidestVectors()
#else
    128
#endif
};

} // namespace

int32_t CSphereGrid::UseVectorBits(int32_t bits)
{
#if defined(ZK_SPHERE_AVX2)
    const int32_t widest = WidestVectors();
#else
    const int32_t widest = 128;
#endif
    g_nVectorBits.store(std::clamp(bits, 128, widest), std::memory_order_relaxed);
    return g_nVectorBits.load(std::memory_order_relaxed);
}

void CSphereGrid::QuickMisfits(const int32_t* indices, int32_t k, double* out) const
{
    const size_t S = m_Sensors.size();
#if defined(ZK_SPHERE_AVX2)
    const int32_t bits = g_nVectorBits.load(std::memory_order_relaxed);
    if (bits >= 512 && m_nEventHits <= 8) {
        QuickSumsAvx512(m_RowsF.data(), S, indices, k, m_EventTimes, m_EventOffsets, m_nEventHits, m_bWholeRows, out);
        return;
    }
    if (bits >= 256) {
        QuickSumsAvx2(m_RowsF.data(), S, indices, k, m_EventTimes, m_EventOffsets, m_nEventHits, m_bWholeRows, out);
        return;
    }
#endif
    for (int32_t c = 0; c < k; ++c)
        out[c] = QuickSum(RowF(indices[c]), S, m_EventTimes, m_EventOffsets, m_nEventHits, m_bWholeRows);
}

double CSphereGrid::ExactMisfit(Cell c, const Hit* hits, int32_t count) const
{
    const size_t S = m_Sensors.size();
    const double* t = Row(CellIndex(c));
    double lt[kBoundedHits], et[kBoundedHits];
    for (int32_t i = 0; i < count; ++i) {
        const double* v = t + size_t(hits[i].sensor);
        lt[i] = hits[i].time - v[0];
        et[i] = hits[i].time - v[S];
    }
    return OrderedSum(lt, et, count, std::numeric_limits<double>::infinity());
}

// The enclosure of a cell's misfit from its quick sum.
//
// The terms: with fast <= slow the latest emission time lt = t - fast is not before the earliest
// et = t - slow (the subtraction is monotonic), for every hit. A pair's term in CellMisfit is
// et[j] - lt[i] when that is above 0, else et[i] - lt[j] when that is, else 0; the exact sum of
// the two differences is (et[j] - lt[j]) + (et[i] - lt[i]) <= 0, so at most one of them is above
// 0 (and its rounding keeps its sign): the term is max(0, et[j] - lt[i]) + max(0, et[i] - lt[j]).
// The misfit is therefore the sum of the n x n terms max(0, et[j] - lt[i]) over all i and j (a hit
// with itself gives 0).
//
// The quick sum makes these terms from the float rows: an offset is off by at most uFloat times
// the largest offset M (and the float's least step), each difference of doubles by a unit of
// rounding, so that each term lies within 2 (1 + u) uFloat M + 8 u (T + M) of CellMisfit's (T the
// largest time; max(0, x) moves by no more than x does): the true sums of the two sets of terms
// are within the event's slack (n x n times that, with a margin) of each other. Pads (latest
// times far after, earliest far before) add +0. Summed in any order, k non-negative terms (here
// at most 16 x 16) are within (k - 1) units of rounding, relative, of their true sum, both the
// quick sum and CellMisfit's ordered one: the enclosure is the quick sum widened by twice that,
// with a margin that also covers the rounding of the widening, and by the slack.
CSphereGrid::Bounds CSphereGrid::Enclose(double quick) const
{
    constexpr double widen = (4 * kBoundedHits * kBoundedHits + 16) * std::numeric_limits<double>::epsilon();
    return {std::max(0.0, quick * (1 - widen) - m_dEventSlack), quick * (1 + widen) + m_dEventSlack};
}

void CSphereGrid::Keep(int32_t index, double lo, double hi)
{
    KeptSum& e = Kept(index);
    e.key = KeptKey(index);
    e.value = lo;
    e.limit = hi;
}

CSphereGrid::Bounds CSphereGrid::KeptBounds(Cell c)
{
    const int32_t index = CellIndex(c);
    KeptSum& e = Kept(index);
    if (e.key == KeptKey(index))
        return {e.value, e.limit};
    double quick;
    QuickMisfits(&index, 1, &quick);
    const Bounds b = Enclose(quick);
    e = {KeptKey(index), b.lo, b.hi};
    return b;
}

bool CSphereGrid::BoundedAgrees(Cell c, const Hit* hits, int32_t count)
{
    // With fast <= slow no term of a hit with itself is above 0, and a difference of two doubles
    // is above 0 exactly when the first is above the second: the misfit is 0 exactly when the
    // earliest emission time of every hit is not after the latest of every other, i.e. when the
    // last earliest time is not after the first latest one. From the float rows each of these
    // times is within m_dTimeSlack of its own; only a comparison closer than that asks for the
    // exact misfit.
    const float* row = RowF(CellIndex(c));
    const size_t S = m_Sensors.size();
    double earliest = -std::numeric_limits<double>::infinity();
    double latest = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < m_nEventHits; ++i) {
        const double t = m_EventTimes[i];
        latest = std::min(latest, t - double(row[m_EventOffsets[i]]));
        earliest = std::max(earliest, t - double(row[S + size_t(m_EventOffsets[i])]));
    }
    if (earliest + 2.5 * m_dTimeSlack < latest)
        return true;
    if (earliest - 2.5 * m_dTimeSlack > latest)
        return false;
    return ExactBounds(c, hits, count).hi == 0;
}

CSphereGrid::Bounds CSphereGrid::ExactBounds(Cell c, const Hit* hits, int32_t count)
{
    const int32_t index = CellIndex(c);
    KeptSum& e = Kept(index);
    if (e.key == KeptKey(index) && e.value == e.limit)
        return {e.value, e.limit};
    const double v = ExactMisfit(c, hits, count);
    e = {KeptKey(index), v, v};
    return {v, v};
}

CSphereGrid::Cell CSphereGrid::BoundedDescent(const Hit* hits, int32_t count)
{
    // DescendToBestCell's steps, each comparison of two misfits decided by their enclosures when
    // these do not overlap, else by the two exact misfits.
    Cell best = m_Sensors[size_t(hits[0].sensor)].cell;
    Bounds x = KeptBounds(best);
    m_Path.push_back(best);
    Cell nb[10];
    Bounds bounds[10];
    int32_t fresh[10], indices[10];
    double quick[10];
    for (;;) {
        if (x.hi == 0)
            return best; // no neighbour does better
        const int32_t n = CellNeighbours(best, nb);
        PrefetchRows(nb, n, true);
        // The neighbours' enclosures: kept ones, and the others made together.
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t index = CellIndex(nb[i]);
            const KeptSum& e = Kept(index);
            if (e.key == KeptKey(index)) {
                bounds[i] = {e.value, e.limit};
            } else {
                fresh[k] = i;
                indices[k++] = index;
            }
        }
        if (k > 0) {
            QuickMisfits(indices, k, quick);
            for (int32_t f = 0; f < k; ++f) {
                const Bounds b = Enclose(quick[f]);
                bounds[fresh[f]] = b;
                Keep(indices[f], b.lo, b.hi);
            }
        }
        int32_t pick = -1;
        Cell vc = best;
        Bounds v = x;
        for (int32_t i = 0; i < n; ++i) {
            Bounds m = bounds[i];
            bool less;
            if (m.hi < v.lo)
                less = true;
            else if (m.lo >= v.hi)
                less = false;
            else {
                m = ExactBounds(nb[i], hits, count);
                v = ExactBounds(vc, hits, count);
                less = m.lo < v.lo;
            }
            if (less) {
                v = m;
                vc = nb[i];
                pick = i;
            }
        }
        if (pick < 0)
            return best;
        best = vc;
        x = v;
        m_Path.push_back(best);
    }
}

void CSphereGrid::PrefetchRows(const Cell* cells, int32_t n, bool floats) const
{
    const size_t bytes = m_Sensors.size() * 2 * (floats ? sizeof(float) : sizeof(double));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = CellIndex(cells[i]);
        const char* row = floats ? reinterpret_cast<const char*>(RowF(index))
                                 : reinterpret_cast<const char*>(Row(index));
        for (size_t off = 0; off < bytes; off += 64)
            __builtin_prefetch(row + off);
        __builtin_prefetch(row + bytes - 1);
    }
}

CSphereGrid::Cell CSphereGrid::TableDescent(const Hit* hits, int32_t count)
{
    Cell best = m_Sensors[size_t(hits[0].sensor)].cell;
    double x = KeptMisfit(best, hits, count, std::numeric_limits<double>::infinity());
    m_Path.push_back(best);
    Cell nb[10];
    for (;;) {
        if (x == 0)
            return best; // no neighbour does better
        const int32_t n = CellNeighbours(best, nb);
        PrefetchRows(nb, n, false);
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
        m_Path.push_back(best);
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
            // Not negative: truncation is the floor.
            const int64_t j = int64_t(c.cell * g.width / h.width);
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

CSphereGrid::Cell CSphereGrid::DescendToBestCell(const Hit* hits, int32_t count, std::vector<Cell>* path) const
{
    Cell best = m_Sensors[size_t(hits[0].sensor)].cell;
    double x = CellMisfit(best, hits, count);
    if (path)
        path->push_back(best);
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
        if (path)
            path->push_back(best);
    }
}

int CSphereGrid::LocateOnGrid(Hit* hits, int32_t count, Result* result)
{
    zk::ClearUpperVectorState();
    m_nQueueHead = m_nQueueLength = 0;
    m_Path.clear();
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
    const bool bounded = tables && BoundedEvent(hits, count);
    // A cell agrees when its misfit is 0: the sum is stopped at its first positive term (with
    // bounds: see BoundedAgrees).
    auto agrees = [&](Cell c) {
        if (bounded)
            return BoundedAgrees(c, hits, count);
        return tables ? !(KeptMisfit(c, hits, count, std::numeric_limits<double>::denorm_min()) > 0)
                      : !(CellMisfit(c, hits, count) > 0);
    };
    const Cell best = bounded ? BoundedDescent(hits, count)
                              : (tables ? TableDescent(hits, count) : DescendToBestCell(hits, count, &m_Path));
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
            PrefetchRows(nb, n, bounded);
        for (int32_t i = 0; i < n; ++i) {
            if (marked(nb[i]) || !agrees(nb[i]))
                continue;
            mark(nb[i]);
            if (m_nQueueLength >= int32_t(m_Queue.size()) && !GrowQueue())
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
