// The arithmetic of CHitStatFolder's blocks. Every quantity is computed with the very operations,
// in the very order, of the single-hit formulas (zk::hard::EnergyJ, zk::hard::HitRmsMkV,
// zk::records::HitFrequencyCode, the ratios of the statistics), so each result is the same double:
// IEEE multiplication, division and square root give one correctly rounded result whether computed
// one at a time or several in a vector register. The choices between a formula and its fixed
// value are made after both are computed, by masks (no branch). The comparisons keep the scalar
// forms' answers for NaN: an ordered "<", ">" or "==" is false for it, "!=" true.
#include "HitStatFolder.h"

#include <cmath>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define ZK_HITMATH_X86 1
#endif

namespace
{

// One hit, as the single-hit formulas compute it.
inline void ComputeOne(SHitBlockMath& m, size_t i)
{
    const double a = m.dAmp[i];
    const double k = m.dKmkV[i];
    const double F = m.dBase[i];
    const double E = m.dEnergy[i];
    const double D = m.dDur[i];
    const double R = m.dRise[i];
    const double mkV = a == 0.0 ? 1.0 : k * a;
    m.dMkV[i] = mkV;
    const double kk = k * E * k * 1000.0;
    m.dJoules[i] = F != 0.0 ? kk / F : 0.0;
    double rms = 1.0;
    if (E != 0.0) {
        const double p = kk / (D < 1.0 ? 1.0 : D) / F;
        rms = !(F > 0.0) ? 0.0 : (p > 0.0 ? std::sqrt(p) : 0.0);
    }
    m.dRms[i] = rms;
    m.dPeakRms[i] = rms != 0.0 ? mkV / rms : 0.0;
    m.dDurRise[i] = D / (R < 1.0 ? 1.0 : R);
    m.dFreq[i] = D == 0.0 ? 0.0 : m.dFreqNum[i] / D;
}

#ifdef ZK_HITMATH_X86

// Two hits at a time (SSE2, every x86-64 processor has it).
size_t ComputeSse2(SHitBlockMath& m, size_t n)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128d thousand = _mm_set1_pd(1000.0);
    const auto blend = [](__m128d mask, __m128d yes, __m128d no) {
        return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
    };
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128d a = _mm_loadu_pd(m.dAmp + i);
        const __m128d k = _mm_loadu_pd(m.dKmkV + i);
        const __m128d F = _mm_loadu_pd(m.dBase + i);
        const __m128d E = _mm_loadu_pd(m.dEnergy + i);
        const __m128d D = _mm_loadu_pd(m.dDur + i);
        const __m128d R = _mm_loadu_pd(m.dRise + i);
        const __m128d mkV = blend(_mm_cmpeq_pd(a, zero), one, _mm_mul_pd(k, a));
        const __m128d kk = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(k, E), k), thousand);
        const __m128d joules = _mm_and_pd(_mm_cmpneq_pd(F, zero), _mm_div_pd(kk, F));
        const __m128d Dm = blend(_mm_cmplt_pd(D, one), one, D);
        const __m128d p = _mm_div_pd(_mm_div_pd(kk, Dm), F);
        __m128d rms = _mm_and_pd(_mm_cmpgt_pd(p, zero), _mm_sqrt_pd(p));
        rms = _mm_and_pd(_mm_cmpgt_pd(F, zero), rms);
        rms = blend(_mm_cmpeq_pd(E, zero), one, rms);
        const __m128d peak = _mm_and_pd(_mm_cmpneq_pd(rms, zero), _mm_div_pd(mkV, rms));
        const __m128d Rm = blend(_mm_cmplt_pd(R, one), one, R);
        const __m128d dr = _mm_div_pd(D, Rm);
        const __m128d freq = _mm_andnot_pd(_mm_cmpeq_pd(D, zero), _mm_div_pd(_mm_loadu_pd(m.dFreqNum + i), D));
        _mm_storeu_pd(m.dMkV + i, mkV);
        _mm_storeu_pd(m.dJoules + i, joules);
        _mm_storeu_pd(m.dRms + i, rms);
        _mm_storeu_pd(m.dPeakRms + i, peak);
        _mm_storeu_pd(m.dDurRise + i, dr);
        _mm_storeu_pd(m.dFreq + i, freq);
    }
    return i;
}

#if defined(__GNUC__)
// Four hits at a time (AVX), where the processor has it.
__attribute__((target("avx"))) size_t ComputeAvx(SHitBlockMath& m, size_t n)
{
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d thousand = _mm256_set1_pd(1000.0);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_loadu_pd(m.dAmp + i);
        const __m256d k = _mm256_loadu_pd(m.dKmkV + i);
        const __m256d F = _mm256_loadu_pd(m.dBase + i);
        const __m256d E = _mm256_loadu_pd(m.dEnergy + i);
        const __m256d D = _mm256_loadu_pd(m.dDur + i);
        const __m256d R = _mm256_loadu_pd(m.dRise + i);
        // blendv takes the second operand where the mask is set.
        const __m256d mkV = _mm256_blendv_pd(_mm256_mul_pd(k, a), one, _mm256_cmp_pd(a, zero, _CMP_EQ_OQ));
        const __m256d kk = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(k, E), k), thousand);
        const __m256d joules = _mm256_and_pd(_mm256_cmp_pd(F, zero, _CMP_NEQ_UQ), _mm256_div_pd(kk, F));
        const __m256d Dm = _mm256_blendv_pd(D, one, _mm256_cmp_pd(D, one, _CMP_LT_OQ));
        const __m256d p = _mm256_div_pd(_mm256_div_pd(kk, Dm), F);
        __m256d rms = _mm256_and_pd(_mm256_cmp_pd(p, zero, _CMP_GT_OQ), _mm256_sqrt_pd(p));
        rms = _mm256_and_pd(_mm256_cmp_pd(F, zero, _CMP_GT_OQ), rms);
        rms = _mm256_blendv_pd(rms, one, _mm256_cmp_pd(E, zero, _CMP_EQ_OQ));
        const __m256d peak = _mm256_and_pd(_mm256_cmp_pd(rms, zero, _CMP_NEQ_UQ), _mm256_div_pd(mkV, rms));
        const __m256d Rm = _mm256_blendv_pd(R, one, _mm256_cmp_pd(R, one, _CMP_LT_OQ));
        const __m256d dr = _mm256_div_pd(D, Rm);
        const __m256d freq = _mm256_andnot_pd(_mm256_cmp_pd(D, zero, _CMP_EQ_OQ),
                                              _mm256_div_pd(_mm256_loadu_pd(m.dFreqNum + i), D));
        _mm256_storeu_pd(m.dMkV + i, mkV);
        _mm256_storeu_pd(m.dJoules + i, joules);
        _mm256_storeu_pd(m.dRms + i, rms);
        _mm256_storeu_pd(m.dPeakRms + i, peak);
        _mm256_storeu_pd(m.dDurRise + i, dr);
        _mm256_storeu_pd(m.dFreq + i, freq);
    }
    return i;
}

const bool g_bAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
#endif

#endif // ZK_HITMATH_X86

} // namespace

void SHitBlockMath::Compute(size_t n, Path path)
{
    size_t i = 0;
#ifdef ZK_HITMATH_X86
#if defined(__GNUC__)
    if (path == Best && g_bAvx)
        i = ComputeAvx(*this, n);
#endif
    if (i == 0 && path != Scalar)
        i = ComputeSse2(*this, n);
#endif
    for (; i < n; ++i)
        ComputeOne(*this, i);
}
