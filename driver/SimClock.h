// Simulated time: real time scaled by a speed factor, or a manual clock moved by the caller.
#pragma once

#include <chrono>
#include <cstdint>

namespace zkdrv
{

class CSimClock
{
public:
    // Starts at time 0.
    explicit CSimClock(double speed = 1.0) : m_speed(speed > 0.0 ? speed : 0.0) {}

    // Simulated seconds per real second; 0 stops the clock (manual mode). Time never jumps.
    void SetSpeed(double speed);
    double Speed() const { return m_speed; }
    bool Manual() const { return m_speed <= 0.0; }
    uint64_t NowNs() const;
    // Manual mode: moves the time forward.
    void Advance(uint64_t ns);

private:
    using Clock = std::chrono::steady_clock;
    double m_speed = 1.0;
    uint64_t m_baseNs = 0;
    Clock::time_point m_origin = Clock::now();
};

} // namespace zkdrv
