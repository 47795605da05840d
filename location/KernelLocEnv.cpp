/*
 * Adapts the kernel to the interface the location engine calls: conversions, alarms, versions and
 * messages go straight to the kernel. Block hits and block records come from its data manager as
 * borrowed pointers, without a copy.
 */
#include "KernelLocEnv.h"

#include "kernel/DataMan.h"
#include "kernel/Kernel.h"

#include <algorithm>
#include <limits>

uint32_t CKernelLocEnv::MaxChannel()
{
    return m_Kernel.H_GetMaxChannel();
}

uint32_t CKernelLocEnv::SystemState()
{
    return m_Kernel.GetSystemState();
}

double CKernelLocEnv::ExactAmpDb(const TAG_EV_DATA_OUT& hit)
{
    // The kernel call takes a non-const pointer, hence the cast here and in ExactEnerDb.
    return m_Kernel.Calc_Exact_Amp_dB(const_cast<TAG_EV_DATA_OUT*>(&hit));
}

double CKernelLocEnv::ExactEnerDb(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Ener_dB(const_cast<TAG_EV_DATA_OUT*>(&hit));
}

uint32_t CKernelLocEnv::BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits, const uint64_t** values)
{
    const CDataMan* dm = m_Kernel.GetDataManPtr();
    // Count and buffer tables are checked separately because their lengths may differ; a missing
    // parallel table costs just the values, not the hits.
    if (!dm || channel >= dm->m_arHitCount.size() || channel >= dm->m_arHitBuf.size()) {
        *hits = nullptr;
        *values = nullptr;
        return 0;
    }
    *hits = dm->m_arHitBuf[channel];
    *values = channel < dm->m_arParallel.size() ? dm->m_arParallel[channel] : nullptr;
    // The count is 0 whenever the buffer pointer is null, so a non-zero result guarantees readable
    // hits.
    return *hits ? dm->m_arHitCount[channel] : 0;
}

const double* CKernelLocEnv::AvgParamet(uint32_t block, uint32_t input)
{
    return m_Kernel.D_GetAvgParamet(block, input);
}

double CKernelLocEnv::CalcParam(double raw, uint32_t channel, uint32_t input)
{
    return m_Kernel.Calc_Param(raw, channel, input);
}

void CKernelLocEnv::AvgInterval(uint32_t* mantissa, uint32_t* scale)
{
    m_Kernel.D_GetAvgParam(nullptr, mantissa, nullptr, scale);
}

int CKernelLocEnv::AlarmProcessing(TAG_EV_DATA_OUT* hit)
{
    return m_Kernel.H_AlarmProcessing(hit, 1);
}

void CKernelLocEnv::MemFailed(const QString& place, uint64_t bytes)
{
    // Saturates instead of wrapping: with a 32-bit UINT, 5,000,000,000 bytes are reported as
    // 4,294,967,295, not 705,032,704.
    m_Kernel.MemFailed(place, UINT(std::min<uint64_t>(bytes, std::numeric_limits<UINT>::max())));
}

void CKernelLocEnv::ShowFileError(const QString& path, const CFileException& e)
{
    m_Kernel.ShowFileError(path, &e);
}

int CKernelLocEnv::ChanFromString(const QString& text)
{
    // The kernel takes a pointer to the string, so it works on a copy and the caller's text stays
    // unchanged.
    QString t = text;
    return int(m_Kernel.H_GetChanFromString(&t, nullptr, nullptr, nullptr, nullptr));
}

uint32_t CKernelLocEnv::ContrVersion()
{
    return m_Kernel.GetContrVersion();
}

uint32_t CKernelLocEnv::ContrCPIIDVersion()
{
    return m_Kernel.GetContrCPIIDVersion();
}

SLocBlockRecords CKernelLocEnv::BlockRecords()
{
    SLocBlockRecords r;
    const CDataMan* dm = m_Kernel.GetDataManPtr();
    if (!dm)
        return r;
    // These pointers refer to the data manager's own arrays and go stale when one of them is
    // reallocated, so fetch the records anew rather than keep them.
    r.pParam = dm->m_arParam.data();
    r.nParam = uint32_t(dm->m_arParam.size());
    r.pUniParam = dm->m_arUniParam.data();
    r.nUniParam = uint32_t(dm->m_arUniParam.size());
    r.pUniAvg = dm->m_arUniAvg.data();
    r.nUniAvg = uint32_t(dm->m_arUniAvg.size());
    r.pChInfo = dm->m_arChInfo.data();
    r.nChInfo = uint32_t(dm->m_arChInfo.size());
    r.pAvg = dm->m_arAvg.data();
    r.nAvg = uint32_t(dm->m_arAvg.size());
    r.pMarkers = dm->m_arMarker.data();
    r.nMarkers = uint32_t(dm->m_arMarker.size());
    return r;
}

int CKernelLocEnv::SaveConfigImage(QFile* file)
{
    return m_Kernel.DoSaveConfigData(file, 1);
}
