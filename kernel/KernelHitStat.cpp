// The statistics of the hits of a stored data file that is read back: the extremes the histogram
// and correlation windows take their default axis ranges from, and the shortest and longest time
// between two hits of a channel.
#include "Kernel.h"

#include "HitStatFolder.h"
#include "KernelRecords.h"
#include "KernelTypes.h"
#include "common/TextField.h"
#include "hardware/UnitConv.h"
#include "hardware/ZelkorHard.h"

#include <algorithm>

using namespace zk::hitstat;

void CKernel::UpdateMinMaxStorages(void* p, UINT flags)
{
    if (!p || !m_pHard)
        return;
    const auto& hit = *static_cast<const TAG_EV_DATA_OUT*>(p);
    UINT* w = m_nHitStat;
    double* d = m_dHitStat;

    // 1. The extremes of the hit's quantities; the words compare unsigned.
    const double amp = zk::records::ExtractData(hit, 5);
    FoldWord(UINT(RoundToInt(amp)), w[W_MAX_AMP], w[W_MIN_AMP]);
    const double mkV = m_pHard->Calc_Exact_Amp_mkV(&hit);
    FoldReal(mkV, d[D_AMP_MKV], d[D_MIN + D_AMP_MKV]);
    FoldWord(UINT(RoundToInt(m_pHard->Calc_Exact_Amp_dB(&hit))), w[W_MAX_AMP_DB], w[W_MIN_AMP_DB]);
    const double joules = m_pHard->Calc_Exact_Ener_J(&hit);
    FoldWord(UINT(RoundToInt(zk::hard::EnergyDb(joules))), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    FoldReal(joules, d[D_ENERGY_J], d[D_MIN + D_ENERGY_J]);
    const double duration = zk::records::ExtractData(hit, 15);
    const double rise = zk::records::ExtractData(hit, 16);
    FoldWord(UINT(RoundToInt(duration)), w[W_MAX_DURATION], w[W_MIN_DURATION]);
    FoldWord(UINT(RoundToInt(rise)), w[W_MAX_DURATION + 1], w[W_MIN_DURATION + 1]);
    FoldWord(UINT(RoundToInt(zk::records::ExtractData(hit, 17))), w[W_MAX_DURATION + 2], w[W_MIN_DURATION + 2]);
    FoldWord(UINT(RoundToInt(zk::records::ExtractData(hit, 18))), w[W_MAX_DURATION + 3], w[W_MIN_DURATION + 3]);
    w[W_MAX_LOCATION] = std::max<UINT>(w[W_MAX_LOCATION], UINT(hit.wFlagsB >> 4));
    double rms = 1.0;
    m_pHard->Calc_Exact_AmpRms_dB(&hit, &rms);
    FoldReal(rms, d[D_RMS], d[D_MIN + D_RMS]);
    FoldReal(rms != 0.0 ? mkV / rms : 0.0, d[D_PEAK_RMS], d[D_MIN + D_PEAK_RMS]);
    FoldReal(duration / std::max(rise, 1.0), d[D_DUR_RISE], d[D_MIN + D_DUR_RISE]);

    // 2. The two signed result fields, unless the coordinate ranges are the program's.
    if (flags != 0 && m_nCoordMode == 0) {
        if (flags & 2)
            FoldSigned(hit.nResult[1], w[W_MAX_FIELD40], w[W_MIN_FIELD40]);
        FoldSigned(hit.nResult[0], w[W_MAX_FIELD36], w[W_MIN_FIELD36]);
    }

    // 3. Time since the channel's previous hit (the caller has counted this hit already).
    const uint32_t c = hit.wChannel;
    if (!m_pHitCounts || !m_pLastHitTime || c >= m_nTableChannels)
        return;
    if (m_pHitCounts[c] > 1) {
        const TAG_AETIME& last = m_pLastHitTime[c];
        int64_t dt = (int64_t(hit.Time.nSec) - int64_t(last.nSec)) * 1000000 + int64_t(hit.Time.nMicroSec) -
                     int64_t(last.nMicroSec);
        if (dt <= 0)
            return;
        dt = std::min<int64_t>(dt, MAX_INTERVAL_US);
        FoldWord(UINT(dt), w[W_MAX_INTERVAL], w[W_MIN_INTERVAL]);
    }
    m_pLastHitTime[c] = hit.Time;
}
