/*
 * Adds real time since an origin, scaled by speed, to a base that stands alone when stopped.
 */
#include "SimClock.h"

namespace zkdrv
{

void CSimClock::SetSpeed(double speed)
{
    // Must be read at the old speed and origin, or time would jump.
    m_baseNs = NowNs();
    m_origin = Clock::now();
    m_speed = speed > 0.0 ? speed : 0.0;
}

uint64_t CSimClock::NowNs() const
{
    if (m_speed <= 0.0)
        return m_baseNs;
    const double real = std::chrono::duration<double, std::nano>(Clock::now() - m_origin).count();
    return m_baseNs + static_cast<uint64_t>(real * m_speed);
}

void CSimClock::Advance(uint64_t ns)
{
    if (m_speed <= 0.0)
        m_baseNs += ns;
}

} // namespace zkdrv
