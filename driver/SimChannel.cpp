/*
 * Builds a channel from its configuration and clears its measurement state on request, keeping
 * received settings and the random sequence.
 */
#include "SimChannel.h"

namespace zkdrv
{

CSimChannel::CSimChannel(const SimChannelConfig& config, uint16_t number, int32_t gain, uint64_t seed)
    : silent(config.silent), gainDrv(gain), rng(seed), m_config(config), m_number(number)
{
    osc[1].points = 2000;
}

void CSimChannel::ResetAcquisition()
{
    busyUntilNs = 0;
    current = IntervalStats{};
    next = IntervalStats{};
}

} // namespace zkdrv
