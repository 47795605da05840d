/*
 * Turns hit counts and loading-line points into one value per averaging interval. Prepare zeroes
 * the running totals; OnBlock and OnBatch then add a block's counts, evaluate the interval at m_dT
 * and move m_dT on, so blocks must come in time order. StepValue keeps the hit total and load of
 * the last evaluated step, from which the next one is measured.
 */
#include "LocalDynamicCalc.h"

#include "common/TextField.h"

#include <cmath>

// Mantissa 5 with exponent 1 gives 5 x 10^5 us, an interval of 0.5 s.
void CLocalDynamicCalc::Prepare(int64_t lParam, uint32_t mantissa, uint32_t exponent, bool fastLoading)
{
    if (lParam != 0)
        return;
    m_bBatchBuffer = fastLoading;
    m_nN = 0;
    m_nNLast = 0;
    m_nLoadLast = 0;
    // The interval: m x 10^(6 - e) us.
    m_dDeltaT = double(mantissa) * std::pow(10.0, 6.0 - double(exponent)) / 1.0e6;
    m_dT = 0;
}

void CLocalDynamicCalc::AddCounts(const double* counts, uint32_t channels)
{
    for (uint32_t c = 0; c < channels; ++c)
        m_nN += int64_t(counts[c]);
}

// Load rising from 100 to 200 while the hits grow from 950 to 1000 gives (200 / 100) x (50 / 1000)
// / 0.01 = 10.
int32_t CLocalDynamicCalc::StepValue(int32_t p, int32_t noHitsValue)
{
    const int64_t dN = m_nN - m_nNLast;
    m_nNLast = m_nN;
    const double dP = double(p) - double(m_nLoadLast);
    m_nLoadLast = p;
    // Both baselines have moved by now, so after a fall the next rise counts from the lower load.
    // The test also keeps dP from being a zero divisor.
    if (!(dP > 0))
        return 0;
    if (m_nN == 0)
        return noHitsValue;
    const int32_t v = RoundToInt(double(p) / dP * double(dN) / double(m_nN) / kYFactor);
    return v == 0 ? 1 : v;
}

int32_t CLocalDynamicCalc::EvaluateInterval(const SLoadingLinePoints& line, int32_t noHitsValue)
{
    for (const auto& [t, p] : line.points) {
        const double tk = double(t);
        if (m_dT <= tk && tk < m_dT + m_dDeltaT)
            return StepValue(p, noHitsValue);
    }
    // An interval without a point leaves the baselines alone, so the next step spans it too.
    return 0;
}

int32_t CLocalDynamicCalc::EvaluateInterpolated(const SLoadingLinePoints& line)
{
    const auto& pts = line.points;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const double t0 = double(pts[k].first);
        const double t1 = double(pts[k + 1].first);
        // Two points at the same time would make the slope divide by zero.
        if (!(t0 <= m_dT && m_dT <= t1) || t0 == t1)
            continue;
        const double p0 = double(pts[k].second);
        const double p1 = double(pts[k + 1].second);
        // Points (10, 100) and (20, 200) at T = 13 give 30 + 100 = 130.
        const int32_t p = int32_t(int64_t(RoundToInt((p1 - p0) / (t1 - t0) * (m_dT - t0))) + pts[k].second);
        return StepValue(p, 1);
    }
    return 0;
}

bool CLocalDynamicCalc::OnBlock(const double* counts, uint32_t channels, const SLoadingLinePoints& line,
                                int32_t* out)
{
    if (!counts || !line.bShown)
        return false;
    AddCounts(counts, channels);
    *out = EvaluateInterval(line, 0);
    m_dT += m_dDeltaT;
    return true;
}

bool CLocalDynamicCalc::OnBatch(const double* counts, uint32_t channels, uint32_t blocks,
                                const SLoadingLinePoints& line, std::vector<int32_t>* out)
{
    if (!m_bBatchBuffer || !counts || !line.bShown || blocks < 1 || blocks > kBatch)
        return false;
    out->assign(blocks, 0);
    for (uint32_t b = 0; b < blocks; ++b) {
        AddCounts(counts + size_t(b) * channels, channels);
        if (b + 1 == blocks && blocks < kBatch)
            (*out)[b] = EvaluateInterpolated(line);
        else
            (*out)[b] = EvaluateInterval(line, 1);
        m_dT += m_dDeltaT;
    }
    return true;
}
