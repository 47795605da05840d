// The time a wait for the devices has taken. The devices answer as their own clock moves (the
// driver's); a time-out of an answer ends only when both that clock and the host's have run past
// it. In the program the devices' clock runs with the host's and the time-outs are the host's;
// simulated devices whose clock is moved by hand (the tests) are never timed out by host time that
// a busy machine spent before their time came. A device clock that goes back (the driver opened
// anew) counts from where it went; without devices the host's clock alone counts.
#pragma once

#include "driver/DrvRecords.h"
#include "driver/ZKD_Drv_M.h"
#include "platform/Win.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

class CDeviceWait
{
public:
    CDeviceWait() : m_nStart(platform::GetTickCount()) { m_bDevice = DeviceNow(&m_nDeviceLast); }

    // Milliseconds the wait has taken on both clocks.
    DWORD Spent()
    {
        const DWORD host = platform::GetTickCount() - m_nStart;
        uint64_t now = 0;
        if (!m_bDevice || !DeviceNow(&now))
            return host;
        if (now > m_nDeviceLast)
            m_nDeviceSpentUs += now - m_nDeviceLast;
        m_nDeviceLast = now;
        return DWORD(std::min<uint64_t>(host, m_nDeviceSpentUs / 1000));
    }

    // The devices' time in microseconds: false without devices.
    static bool DeviceNow(uint64_t* us) { return ZKD_Drv_M_GetDeviceTime(us) == zkdrv::ZKD_OK; }

private:
    DWORD m_nStart;
    bool m_bDevice = false;
    uint64_t m_nDeviceLast = 0;
    uint64_t m_nDeviceSpentUs = 0;
};

// A time-out armed on one thread and looked at on another (a channel command's): due once both
// clocks have run past it, as CDeviceWait counts them.
class CDeviceTimer
{
public:
    void Arm(uint32_t ms)
    {
        uint64_t now = 0;
        m_nDeviceArmed.store(CDeviceWait::DeviceNow(&now) ? now : kNoDevice);
        m_nHostDue.store(platform::GetTickCount() + ms);
        m_nMs.store(ms);
    }
    bool Due() const
    {
        if (int32_t(platform::GetTickCount() - m_nHostDue.load()) < 0)
            return false;
        const uint64_t armed = m_nDeviceArmed.load();
        uint64_t now = 0;
        if (armed == kNoDevice || !CDeviceWait::DeviceNow(&now) || now < armed)
            return true;
        return now - armed >= uint64_t(m_nMs.load()) * 1000;
    }

private:
    static constexpr uint64_t kNoDevice = ~uint64_t(0);
    std::atomic<uint32_t> m_nHostDue{0};
    std::atomic<uint32_t> m_nMs{0};
    std::atomic<uint64_t> m_nDeviceArmed{kNoDevice};
};
