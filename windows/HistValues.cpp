/*
 * Reduces a hit to one whole number for the selected code and gives the width of the bins it is
 * sorted into. Setup must run before counting, since it fixes code and width and clears the
 * last-hit times that code 61 compares against.
 */
#include "HistValues.h"

#include "common/TextField.h"

#include <cmath>

uint32_t CHistValues::BinWidth(int code, float step)
{
    const double w = InThousandths(code) ? double(step) / 0.001 : double(step);
    // Rounding absorbs the error of the float step, and the minimum of 1 keeps BinStart from
    // dividing by zero.
    const int r = RoundToInt(w);
    return r < 1 ? 1u : uint32_t(r);
}

void CHistValues::Setup(int code, float step, unsigned channels)
{
    m_nCode = code;
    m_nBinWidth = BinWidth(code, step);
    m_arrLastHit.assign(channels, TAG_AETIME{0, 0});
}

int64_t CHistValues::Value(IHitConv& conv, const TAG_EV_DATA_OUT& hit, uint32_t flags)
{
    double v = 0;
    switch (m_nCode) {
    case 5:
        v = conv.AmpDb(hit) * 1000;
        break;
    case 11:
        v = conv.EnerDb(hit) * 1000;
        break;
    case 12:
        v = conv.Marse(hit);
        break;
    case 13:
        v = conv.Extract(hit, 15);
        break;
    case 14:
        v = conv.Extract(hit, 16);
        break;
    case 15:
        v = conv.Extract(hit, 17);
        break;
    case 16:
        v = conv.Extract(hit, 18);
        break;
    case 8:
        v = conv.Extract(hit, 10) * 1000;
        break;
    case 81:
        v = conv.Extract(hit, 25) * (m_eLogAmp == ELogAmp::thousandths ? 1000 : 1);
        break;
    case 23:
        // The field counts only with a usable first result and bit 4 set in flags; 0x35 then gives
        // 3.
        v = hit.nResult[0] != HIT_NO_VALUE && hit.nResult[0] != HIT_TAKEN && (flags & 4) ? double(hit.wFlagsB >> 4) : 0;
        break;
    case 61: {
        const unsigned c = hit.wChannel;
        if (c >= m_arrLastHit.size())
            return 0;
        TAG_AETIME& last = m_arrLastHit[c];
        // An all-zero time means no hit yet: the first hit only sets the reference.
        if (last.nSec == 0 && last.nMicroSec == 0) {
            last = hit.Time;
            return 0;
        }
        const int64_t d = (int64_t(hit.Time.nSec) - int64_t(last.nSec)) * 1000000 +
                          (int64_t(hit.Time.nMicroSec) - int64_t(last.nMicroSec));
        // A hit that is not later than the reference gives 0 and leaves the reference where it
        // was.
        if (d < 1)
            return 0;
        last = hit.Time;
        return d > kMaxInterval ? kMaxInterval : d;
    }
    default:
        return 0;
    }
    // Only NaN differs from itself; it is counted as 0 because llround has no defined result for
    // it.
    return v == v ? std::llround(v) : 0;
}
