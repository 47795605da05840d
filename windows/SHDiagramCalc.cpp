/*
 * Turns hit counts and average energies, delivered per interval and channel, into one S-H point
 * per channel. Prepare sizes and clears the running totals. Each OnBlocks call then folds its
 * blocks into the total and the mean energy per hit, and takes S and the recent mean from the
 * ISHSource.
 */
#include "SHDiagramCalc.h"

#include "common/TextField.h"

#include <cmath>
#include <new>

bool CSHDiagramCalc::Prepare(uint32_t channels)
{
    // Zero until every array is allocated, so that OnBlocks refuses to work after a failure.
    m_nChannels = 0;
    try {
        m_arrMean.assign(channels, 0.0);
        m_arrTotal.assign(channels, 0);
        m_arrPrevious.assign(channels, 0);
        m_arrBlockEnergy.assign(channels, 0.0);
        m_arrBlockHits.assign(channels, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nChannels = channels;
    return true;
}

uint32_t CSHDiagramCalc::RecentCount(uint32_t n)
{
    // The steps join without a jump: 75 / 5 is 15 and 1000 / 5 is 200.
    if (n <= 15)
        return n;
    if (n <= 75)
        return 15;
    if (n <= 1000)
        return n / 5;
    return 200;
}

bool CSHDiagramCalc::OnBlocks(const double* counts, const double* energies, uint32_t blocks,
                              ISHSource& source, std::vector<SSHPoint>* points)
{
    if (!counts || !energies || m_nChannels == 0 || blocks > kBatch)
        return false;
    std::fill(m_arrBlockEnergy.begin(), m_arrBlockEnergy.end(), 0.0);
    std::fill(m_arrBlockHits.begin(), m_arrBlockHits.end(), 0.0);
    if (blocks == 0) {
        for (uint32_t c = 0; c < m_nChannels; ++c) {
            m_arrBlockEnergy[c] = source.EnergyJ(energies[c], c, 0, 0) * counts[c];
            m_arrBlockHits[c] = counts[c];
        }
    } else {
        for (uint32_t b = 0; b < blocks; ++b) {
            const size_t row = size_t(b) * m_nChannels;
            for (uint32_t c = 0; c < m_nChannels; ++c) {
                m_arrBlockEnergy[c] += source.EnergyJ(energies[row + c], c, int32_t(b), 1) * counts[row + c];
                m_arrBlockHits[c] += counts[row + c];
            }
        }
    }
    points->assign(m_nChannels, SSHPoint{});
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        m_arrPrevious[c] = m_arrTotal[c];
        const double hits = m_arrBlockHits[c] > 0 ? m_arrBlockHits[c] : 0.0;
        // Capped because converting a larger double to uint32_t is undefined.
        m_arrTotal[c] += uint32_t(std::min(hits, 4294967295.0));
        const uint32_t n = m_arrTotal[c];
        // Weighted by hits: 4 hits of mean 2 and 2 new ones totalling 6 give (4 * 2 + 6) / 6 =
        // 2.33.
        if (n != 0)
            m_arrMean[c] = (double(m_arrPrevious[c]) * m_arrMean[c] + m_arrBlockEnergy[c]) / double(n);
        const double s = source.SValue(n < 10 ? n : 10, c);
        SSHPoint& p = (*points)[c];
        p.y = s != 0 ? 10.0 * std::log10(s) : 0.0;
        const double sk = source.SkValue(RecentCount(n), c);
        // A recent mean of twice the overall mean gives 200.
        p.x = m_arrMean[c] != 0 ? RoundToInt(sk / m_arrMean[c] / kXFactor) : 0;
    }
    return true;
}
