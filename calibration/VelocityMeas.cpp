/*
 * Pairs the hits of two sensor channels block by block and counts a value for each accepted pair.
 * Configure and then Start come before a run, because Start derives the pairing window from the
 * limits and the known value that Configure copied. OnNewData fetches the block's hits; PairHits
 * matches them, computes the value and feeds the histograms. With the dead time on, an accepted
 * pair also sets an end time in m_DeadEnd for its channels, which PassesDeadTime tests for later
 * hits, across blocks too.
 */
#include "VelocityMeas.h"

#include "CalibrEnv.h"

#include "common/TextField.h"
#include "kernel/KernelTypes.h"

#include <cmath>

namespace
{

// Carries whole seconds out of the microseconds: 5 s and 1200000 us become 6 s and 200000 us.
// Borrowing stops at 0 s, so a time before zero keeps its negative microseconds.
void Normalize(TAG_AETIME& t)
{
    while (t.nMicroSec >= 1000000) {
        t.nMicroSec -= 1000000;
        ++t.nSec;
    }
    while (t.nMicroSec < 0 && t.nSec > 0) {
        t.nMicroSec += 1000000;
        --t.nSec;
    }
}

} // namespace

CVelocityMeas::CVelocityMeas(ICalibrEnv& env, IVelocityEnv& venv, IVelocityHist* mainWnd,
                             IVelocityHist* attenWnd, int32_t mode)
    : m_nMode(mode), m_pMainWnd(mainWnd), m_pAttenWnd(attenWnd), m_Env(env), m_VEnv(venv)
{
    m_bAttenWnd = attenWnd ? 1 : 0;
    UpdateMaxChan();
}

void CVelocityMeas::Configure(const CVelocitySettings& s)
{
    // The mode and the attenuation window are not taken from the settings: the constructor fixes
    // both. A changed limit or known value reaches the pairing window only with the next Start.
    m_nNearChan = s.m_nNearChan;
    m_nFarChan = s.m_nFarChan;
    m_nKnown = s.m_nKnown;
    m_nLowLimit = s.m_nLowLimit;
    m_nHighLimit = s.m_nHighLimit;
    m_nDivisions = s.m_nDivisions;
    m_bByPeak = s.m_nTimeRef;
    m_bAmpCrit = s.m_bAmpCrit;
    m_nAmpResidual = s.m_nAmpResidual;
    m_bDeadTime = s.m_bDeadTime;
    m_nDeadTime = s.m_nDeadTime;
}

void CVelocityMeas::UpdateMaxChan()
{
    m_nChannels = int32_t(m_Env.MaxChannel());
    // Indexed by channel; refilling the table also ends the dead times still running.
    m_DeadEnd.assign(size_t(m_nChannels), TAG_AETIME{0, 0});
}

void CVelocityMeas::ClearDeadTimes()
{
    for (auto& t : m_DeadEnd)
        t = TAG_AETIME{0, 0};
}

// The window is in microseconds, mm divided by m/s times 1000: 5000 mm at a lowest velocity of
// 1000 m/s gives 5000 us; in distance mode 6000 mm at 5000 m/s gives 1200 us.
bool CVelocityMeas::Start(bool)
{
    if (m_pMainWnd && !m_pMainWnd->SetupHistogram(m_nHighLimit, m_nLowLimit, m_nDivisions, false))
        return false;
    // The pairing window: the travel time at the lowest velocity or over the largest distance. The
    // settings were validated (no zero divisor); a zero is still kept from dividing. A window beyond
    // the int range (a huge known distance) is the int range: every pair is within it.
    if (m_nMode == 0)
        m_nWindow = m_nLowLimit > 0 ? RoundToInt(double(m_nKnown) / m_nLowLimit * 1000.0) : 0;
    else
        m_nWindow = m_nKnown > 0 ? RoundToInt(double(m_nHighLimit) / m_nKnown * 1000.0) : 0;
    if (m_pAttenWnd && !m_pAttenWnd->SetupHistogram(50, 0, m_nDivisions, true))
        return false;
    ClearDeadTimes();
    m_nPairs = 0;
    // The kernel gets the channels first, since ShowOscVelocity then asks it for the arrival times
    // of these two.
    m_VEnv.SetVelChannels(uint16_t(m_nNearChan), uint16_t(m_nFarChan));
    ShowOscVelocity();
    return true;
}

TAG_AETIME CVelocityMeas::Arrival(const TAG_EV_DATA_OUT& hit)
{
    TAG_AETIME t = hit.Time;
    if (m_bByPeak)
        t.nMicroSec += RoundToInt(m_Env.HitValue(hit, 16));
    return t;
}

bool CVelocityMeas::PassesDeadTime(const TAG_EV_DATA_OUT& hit)
{
    if (!m_bDeadTime || hit.wChannel >= m_DeadEnd.size())
        return true;
    return zk::records::IsEventLater(Arrival(hit), m_DeadEnd[hit.wChannel], 0, 0) != 0;
}

void CVelocityMeas::OnNewData()
{
    if (m_nNearChan < 0 || m_nFarChan < 0 || m_nNearChan >= m_nChannels || m_nFarChan >= m_nChannels)
        return;
    const TAG_EV_DATA_OUT *nearHits = nullptr, *farHits = nullptr;
    const uint64_t *nearPos = nullptr, *farPos = nullptr;
    const uint32_t nn = m_VEnv.BlockHits(uint32_t(m_nNearChan), &nearHits, &nearPos);
    const uint32_t nf = m_VEnv.BlockHits(uint32_t(m_nFarChan), &farHits, &farPos);
    if (nn == 0 || nf == 0 || !nearHits || !farHits)
        return;
    // The shorter list drives the outer loop. The order argument tells PairHits which side is
    // near: 1 for the outer hits, 2 for the inner ones.
    if (nn <= nf)
        PairHits(nearHits, farHits, nn, nf, 1, nearPos, farPos);
    else
        PairHits(farHits, nearHits, nf, nn, 2, farPos, nearPos);
    if (m_pMainWnd)
        m_pMainWnd->MarkNewEvents();
    if (m_pAttenWnd)
        m_pAttenWnd->MarkNewEvents();
}

void CVelocityMeas::PairHits(const TAG_EV_DATA_OUT* outer, const TAG_EV_DATA_OUT* inner, uint32_t outerCount,
                             uint32_t innerCount, int32_t order, const uint64_t* outerPos,
                             const uint64_t* innerPos)
{
    const bool stopped = m_VEnv.SystemState() == SYS_STOPPED;
    uint32_t s = 0;
    for (uint32_t j = 0; j < outerCount; ++j) {
        const TAG_EV_DATA_OUT& o = outer[j];
        if (!PassesDeadTime(o))
            continue;
        for (uint32_t i = s; i < innerCount; ++i) {
            const TAG_EV_DATA_OUT& in = inner[i];
            if (!PassesDeadTime(in))
                continue;
            int diff = 0;
            const bool within = zk::records::TimeDiffWithin(o, in, m_bByPeak, m_nWindow, &diff) != 0;
            if (!within) {
                // diff is outer time minus inner time. A negative one outside the window means the
                // inner hit is already too late, and with hits in time order so are the rest; a
                // positive one means it is too early and the next may fit.
                if (diff < 0)
                    break;
                continue;
            }
            // This inner hit is now used up, whether or not it ends in a count: later outer hits
            // start behind it, so no inner hit is counted twice.
            s = i + 1;
            // Far time minus near time: a near outer hit at 100 us and a far one at 1100 us give
            // diff -1000 and f 1000.
            const int64_t f = order == 1 ? -int64_t(diff) : int64_t(diff);
            if (f < 0)
                continue;
            if (f == 0)
                break;
            const TAG_EV_DATA_OUT& nearHit = order == 1 ? o : in;
            const TAG_EV_DATA_OUT& farHit = order == 1 ? in : o;
            const double hv =
                m_nMode == 0 ? double(m_nKnown) / double(f) * 1000.0 : double(m_nKnown) * double(f) / 1000.0;
            // 5000 mm over 1000 us is 5000 m/s. The limits are checked in 64 bits, as a huge
            // distance over 1 us exceeds 32; only a value within them is narrowed below. Dropping
            // the fraction lets 6000.9 pass an upper limit of 6000.
            const int64_t h = int64_t(hv); // toward zero
            if (h < m_nLowLimit || h > m_nHighLimit)
                break;
            uint64_t refs[2] = {0, 0};
            const uint64_t* pr = nullptr;
            if (stopped && outerPos && innerPos) {
                refs[0] = order == 1 ? outerPos[j] : innerPos[i];
                refs[1] = order == 1 ? innerPos[i] : outerPos[j];
                pr = refs;
            }
            if (m_pAttenWnd || m_bAmpCrit) {
                double aNear = m_Env.ExactAmpDb(nearHit);
                const double aFar = m_Env.ExactAmpDb(farHit);
                // With a residual of 3 dB and a far hit of 60 dB, a near hit of 57 dB passes and
                // one of 56 dB does not. The test precedes both histograms, so a refused pair
                // enters neither.
                if (m_bAmpCrit && aNear < aFar - m_nAmpResidual)
                    break;
                if (m_pAttenWnd) {
                    // A far hit stronger than the near one counts as no attenuation, not as a
                    // negative one. Otherwise 10 dB over 5000 mm gives 2000, that is 2 dB per
                    // metre.
                    if (aNear < aFar)
                        aNear = aFar;
                    m_pAttenWnd->AddValue(RoundToInt((aNear - aFar) * 1000000.0 / double(m_nKnown)), pr);
                }
            }
            if (m_pMainWnd)
                m_pMainWnd->AddValue(int32_t(h), pr);
            ++m_nPairs;
            if (m_bDeadTime)
                UpdateDeadTimes(nearHit, farHit);
            break;
        }
    }
}

void CVelocityMeas::UpdateDeadTimes(const TAG_EV_DATA_OUT& nearHit, const TAG_EV_DATA_OUT& farHit)
{
    for (const TAG_EV_DATA_OUT* h : {&nearHit, &farHit}) {
        if (h->wChannel >= m_DeadEnd.size())
            continue;
        TAG_AETIME t = Arrival(*h);
        // Split so that a long dead time cannot overflow the microseconds: 2500000 us adds 2 s and
        // 500000 us.
        t.nMicroSec += int32_t(m_nDeadTime % 1000000);
        t.nSec += m_nDeadTime / 1000000;
        Normalize(t);
        m_DeadEnd[h->wChannel] = t;
    }
}

void CVelocityMeas::ShowOscVelocity()
{
    TAG_AETIME nearT{0, 0}, farT{0, 0};
    m_VEnv.VelTimes(&nearT, &farT);
    // Without both arrival times nothing is sent, so the velocity shown before stays.
    if ((farT.nSec == 0 && farT.nMicroSec == 0) || (nearT.nSec == 0 && nearT.nMicroSec == 0))
        return;
    Normalize(nearT);
    Normalize(farT);
    // In 32 bits, as the stamps wrap.
    const int64_t us = int64_t(farT.nMicroSec) - int64_t(nearT.nMicroSec);
    // The signed result tells a far arrival before the near one, which shows 0. From 10 s 999900
    // us to 11 s 100 us it is 1000000 - 999800 = 200 us; with 1000 mm that is 5000 m/s.
    const int32_t dt = int32_t((farT.nSec - nearT.nSec) * 1000000u + uint32_t(us));
    uint32_t v = 0;
    if (dt > 0 && m_nMode == 0) {
        // A known distance of some kilometres over a microsecond is beyond the mark's range: its end.
        const double velocity = double(m_nKnown) / dt * 1000.0;
        v = velocity >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(velocity);
    }
    m_VEnv.SetOscVelocityMark(v);
}

void CVelocityMeas::CloseWindows()
{
    m_VEnv.SetOscVelocityMark(0);
    // OnNewData and PairHits test these pointers, so a block that still arrives finds no window to
    // feed.
    m_pMainWnd = nullptr;
    m_pAttenWnd = nullptr;
    m_bAttenWnd = 0;
}
