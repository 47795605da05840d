/*
 * Applies single arrow steps to the cluster bounds and percentages. Step works out the new value,
 * refuses it or clamps it, and stores it through Set, whose answer tells the dialog whether to
 * redraw. Neighbouring clusters share an energy bound that is stored twice, and Step writes both
 * copies together.
 */
#include "EfSetupRules.h"

#include <algorithm>

namespace
{

enum { E_FROM = 0, E_TO = 1, F_FROM = 2, F_TO = 3 };

// False for an unchanged value, so a percentage already clamped at its limit reports no change.
bool Set(int32_t& v, int32_t value)
{
    if (v == value)
        return false;
    v = value;
    return true;
}

} // namespace

bool CEfSetupRules::Step(int spinner, int step)
{
    auto& c = m_Clusters;
    auto frequency = [&](int k, int which) {
        const int32_t next = c[k][which] + step;
        // Both bounds stay strictly apart: a range from 100 to 101 can be narrowed from neither
        // side.
        const bool ok = which == F_FROM ? (next > 0 && next < c[k][F_TO]) : (next > c[k][F_FROM] && next < kMax);
        return ok && Set(c[k][which], next);
    };
    switch (spinner) {
    case LOW_E_FROM: {
        const int32_t next = c[0][E_FROM] + step;
        return next > 0 && next < c[0][E_TO] && Set(c[0][E_FROM], next);
    }
    case MID_E_FROM: {
        const int32_t next = c[1][E_FROM] + step;
        // The test comes before either write, so a refused step leaves both copies alone. With the
        // middle cluster at 40 to 60, a step up sets both its lower bound and the lower cluster's
        // upper bound to 41.
        if (!(next > c[0][E_FROM] && next < c[1][E_TO]))
            return false;
        c[0][E_TO] = next;
        return Set(c[1][E_FROM], next);
    }
    case UP_E_FROM: {
        const int32_t next = c[2][E_FROM] + step;
        if (!(next > c[1][E_FROM] && next <= kMax))
            return false;
        c[1][E_TO] = next;
        return Set(c[2][E_FROM], next);
    }
    case LOW_F_FROM:
        return frequency(0, F_FROM);
    case LOW_F_TO:
        return frequency(0, F_TO);
    case MID_F_FROM:
        return frequency(1, F_FROM);
    case MID_F_TO:
        return frequency(1, F_TO);
    case UP_F_FROM:
        return frequency(2, F_FROM);
    case UP_F_TO:
        return frequency(2, F_TO);
    case WH:
        // WH stays below its maximum: with 80 it ends at 79. The inner max keeps the upper limit
        // from falling below 0, since std::clamp needs ordered limits.
        return Set(m_nWH, std::clamp(m_nWH + step, 0, std::max(0, m_nWHMax - 1)));
    case WH_MAX:
        return Set(m_nWHMax, std::clamp(m_nWHMax + step, std::min(100, m_nWH + 1), 100));
    case WC:
        return Set(m_nWC, std::clamp(m_nWC + step, std::min(100, m_nWCMin + 1), 100));
    case WC_MIN:
        return Set(m_nWCMin, std::clamp(m_nWCMin + step, 0, std::max(0, m_nWC - 1)));
    case SMOOTHING:
        return Set(m_nSmoothing, std::clamp(m_nSmoothing + step, 3, 65000));
    default:
        return false;
    }
}

void CEfSetupRules::Range(int spinner, int32_t* low, int32_t* high) const
{
    const auto& c = m_Clusters;
    switch (spinner) {
    case LOW_E_FROM:
        *low = 1, *high = c[0][E_TO] - 1;
        break;
    case MID_E_FROM:
        *low = c[0][E_FROM] + 1, *high = c[1][E_TO] - 1;
        break;
    case UP_E_FROM:
        *low = c[1][E_FROM] + 1, *high = kMax;
        break;
    case LOW_F_FROM:
    case MID_F_FROM:
    case UP_F_FROM: {
        const int k = spinner == LOW_F_FROM ? 0 : (spinner == MID_F_FROM ? 1 : 2);
        *low = 1, *high = c[k][F_TO] - 1;
        break;
    }
    case LOW_F_TO:
    case MID_F_TO:
    case UP_F_TO: {
        const int k = spinner == LOW_F_TO ? 0 : (spinner == MID_F_TO ? 1 : 2);
        *low = c[k][F_FROM] + 1, *high = kMax - 1;
        break;
    }
    case SMOOTHING:
        *low = 3, *high = 65000;
        break;
    default:
        *low = 0, *high = 100;
        break;
    }
}
