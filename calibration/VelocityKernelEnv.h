// The velocity measurement's kernel over the program's CKernel: the finished block's hits and
// their file positions, the system state, the sensor channels and oscillogram arrival times kept
// by the kernel; the velocity for the oscillogram windows goes to a hook the frame sets.
#pragma once

#include "VelocityMeas.h"

#include <functional>

class CKernel;

class CVelocityKernelEnv : public IVelocityEnv
{
public:
    explicit CVelocityKernelEnv(CKernel& kernel) : m_Kernel(kernel) {}

    uint32_t SystemState() override;
    uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits, const uint64_t** positions) override;
    void SetVelChannels(uint16_t nearChan, uint16_t farChan) override;
    void VelTimes(TAG_AETIME* nearTime, TAG_AETIME* farTime) override;
    void SetOscVelocityMark(uint32_t velocity) override
    {
        if (m_SetMark)
            m_SetMark(velocity);
    }

    std::function<void(uint32_t)> m_SetMark;

private:
    CKernel& m_Kernel;
};
