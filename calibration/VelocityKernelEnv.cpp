#include "VelocityKernelEnv.h"

#include "kernel/DataMan.h"
#include "kernel/Kernel.h"

uint32_t CVelocityKernelEnv::SystemState()
{
    return m_Kernel.GetSystemState();
}

uint32_t CVelocityKernelEnv::BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits,
                                       const uint64_t** positions)
{
    const CDataMan* dm = m_Kernel.GetDataManPtr();
    *hits = nullptr;
    *positions = nullptr;
    if (!dm || channel >= dm->m_arHitCount.size() || channel >= dm->m_arHitBuf.size())
        return 0;
    *hits = dm->m_arHitBuf[channel];
    *positions = channel < dm->m_arParallel.size() ? dm->m_arParallel[channel] : nullptr;
    return *hits ? dm->m_arHitCount[channel] : 0;
}

void CVelocityKernelEnv::SetVelChannels(uint16_t nearChan, uint16_t farChan)
{
    // A block completion reads the channels under the block lock, and may be waiting for this
    // thread meanwhile (the start's notice to the windows): they are stored atomically instead.
    std::atomic_ref<WORD>(m_Kernel.m_nVelChannel[0]).store(nearChan);
    std::atomic_ref<WORD>(m_Kernel.m_nVelChannel[1]).store(farChan);
}

void CVelocityKernelEnv::VelTimes(TAG_AETIME* nearTime, TAG_AETIME* farTime)
{
    m_Kernel.VelTimes(nearTime, farTime);
}
