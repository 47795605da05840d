/*
 * Adapts one CKernel to the calibration's environment interface by passing requests straight
 * through to it. Only the types change on the way: non-zero results become bool, const hits lose
 * their const for the call, and large byte counts are narrowed. No answer is stored here, so a
 * caller that needs a stable value has to keep its own.
 */
#include "CalibrKernelEnv.h"

#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ChanRecord.h"

#include <algorithm>
#include <limits>

uint32_t CCalibrKernelEnv::MaxChannel()
{
    return m_Kernel.H_GetMaxChannel();
}

QString CCalibrKernelEnv::ChanString(uint32_t channel)
{
    return m_Kernel.H_GetChanString(channel, 0, 1, -1);
}

bool CCalibrKernelEnv::CalibInfo(uint32_t channel, TAGClbModInfo* info)
{
    return m_Kernel.H_GetCalibStruct(channel, nullptr, info) != 0;
}

bool CCalibrKernelEnv::IsBoardEqual(uint32_t a, uint32_t b)
{
    return m_Kernel.H_IsBoardEqual(a, b) != 0;
}

float CCalibrKernelEnv::ChannelDbThresh(uint32_t channel)
{
    return m_Kernel.H_GetChanneldBThresh(int(channel));
}

bool CCalibrKernelEnv::IsReady()
{
    // False only when the system is stopped and a start is not allowed; in any other state the
    // start permission is not consulted.
    return m_Kernel.GetSystemState() != SYS_STOPPED || m_Kernel.m_bStartAllowed != 0;
}

QStringList CCalibrKernelEnv::ProfileNames()
{
    QStringList names;
    m_Kernel.H_GetProfileNames(&names);
    // A negative count becomes 0, which empties the list. With 5 names and a count of 3, the first
    // 3 stay; a list already shorter than the count is left as it is.
    const int count = std::max(0, m_Kernel.H_GetProfileNums());
    if (names.size() > count)
        names.resize(count);
    return names;
}

uint32_t CCalibrKernelEnv::ContrVersion()
{
    return m_Kernel.GetContrVersion();
}

uint32_t CCalibrKernelEnv::ContrCPIIDVersion()
{
    return m_Kernel.GetContrCPIIDVersion();
}

double CCalibrKernelEnv::ExactAmpDb(const TAG_EV_DATA_OUT& hit)
{
    // The kernel takes a non-const pointer, so the cast is needed here and in the next two
    // methods; the caller still counts on its hit staying unchanged.
    return m_Kernel.Calc_Exact_Amp_dB(const_cast<TAG_EV_DATA_OUT*>(&hit));
}

double CCalibrKernelEnv::ExactEnerDb(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Ener_dB(const_cast<TAG_EV_DATA_OUT*>(&hit));
}

double CCalibrKernelEnv::HitValue(const TAG_EV_DATA_OUT& hit, uint16_t code)
{
    return m_Kernel.ExtractData(const_cast<TAG_EV_DATA_OUT*>(&hit), code);
}

void CCalibrKernelEnv::ShowFileError(const QString& path, const CFileException& e)
{
    m_Kernel.ShowFileError(path, &e);
}

void CCalibrKernelEnv::MemFailed(const QString& place, uint64_t bytes)
{
    // The kernel's size argument is a UINT. A plain cast would turn 5 GiB into 1 GiB, so larger
    // sizes are reported as the UINT maximum.
    m_Kernel.MemFailed(place, UINT(std::min<uint64_t>(bytes, std::numeric_limits<UINT>::max())));
}
