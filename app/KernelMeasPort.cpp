/*
 * Translates the measurement control's interface into calls on the kernel. Most methods pass their
 * arguments and result straight through; the rest read or set the kernel's public flags, or go to
 * the device object or data manager behind it. Those two are fetched afresh at each use and may be
 * absent, in which case a query gives a fixed answer and a setter does nothing. The adapter holds
 * no state of its own, so two calls in a row can see different kernel states.
 */
#include "KernelMeasPort.h"

#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/PreFilterRecord.h"
#include "kernel/hardware/ZelkorHard.h"

#include <cerrno>
#include <cstring>

UINT CKernelMeasPort::GetSystemState()
{
    return m_Kernel.GetSystemState();
}

void CKernelMeasPort::SetSystemState(UINT state)
{
    m_Kernel.SetSystemState(state);
}

UINT CKernelMeasPort::GetSdoState()
{
    return m_Kernel.GetSdoState();
}

void CKernelMeasPort::SetSdoState(UINT state)
{
    m_Kernel.SetSdoState(state);
}

int CKernelMeasPort::NewMeas(int restart, int sdoState)
{
    return m_Kernel.NewMeas(restart, sdoState);
}

void CKernelMeasPort::H_StartSystem()
{
    m_Kernel.H_StartSystem();
}

void CKernelMeasPort::H_PauseSystem()
{
    m_Kernel.H_PauseSystem();
}

void CKernelMeasPort::H_ContinueSystem()
{
    m_Kernel.H_ContinueSystem();
}

void CKernelMeasPort::H_StopSystem()
{
    m_Kernel.H_StopSystem();
}

void CKernelMeasPort::H_StartSdo()
{
    m_Kernel.H_StartSdo();
}

void CKernelMeasPort::H_StopSdo()
{
    m_Kernel.H_StopSdo();
}

void CKernelMeasPort::D_StopSDO()
{
    m_Kernel.D_StopSDO();
}

LONG CKernelMeasPort::H_GetStartTime()
{
    return m_Kernel.H_GetStartTime();
}

DWORD CKernelMeasPort::H_GetSumEvents()
{
    return m_Kernel.H_GetSumEvents();
}

DWORD CKernelMeasPort::H_GetOscSize()
{
    return m_Kernel.H_GetOscSize();
}

UINT CKernelMeasPort::H_GetDin()
{
    return m_Kernel.H_GetDin();
}

int CKernelMeasPort::H_GetFastAbility()
{
    return m_Kernel.H_GetFastAbility();
}

void CKernelMeasPort::H_RestoreChannels()
{
    m_Kernel.H_RestoreChannels();
}

int CKernelMeasPort::DevicesRunning()
{
    const CZelkorHard* hard = m_Kernel.GetHardPtr();
    // No device object means nothing is running, hence 0.
    return hard && hard->IsRunning() ? 1 : 0;
}

int CKernelMeasPort::DevicesPrepared()
{
    const CZelkorHard* hard = m_Kernel.GetHardPtr();
    // Here a missing device object answers 1, the opposite of DevicesRunning: with no devices
    // there is nothing left to prepare, and a caller waiting for 0 to become 1 would wait forever.
    return !hard || hard->m_bDevicesPrepared.load() ? 1 : 0;
}

void CKernelMeasPort::D_SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs)
{
    m_Kernel.D_SetUpperLimitTime(hours, minutes, intervalUs);
}

void CKernelMeasPort::D_SetMeasTime(UINT hours, UINT minutes)
{
    m_Kernel.D_SetMeasTime(hours, minutes);
}

void CKernelMeasPort::D_SetMeasType(UINT* limits)
{
    m_Kernel.D_SetMeasType(limits);
}

void CKernelMeasPort::D_SetIsType(int time, int hits, int counts, int fileSize, int oscillograms)
{
    m_Kernel.D_SetIsType(time, hits, counts, fileSize, oscillograms);
}

void CKernelMeasPort::D_SetRepeat(int on)
{
    m_Kernel.D_SetRepeat(on);
}

void CKernelMeasPort::D_SetNumSDO(UINT n)
{
    m_Kernel.D_SetNumSDO(n);
}

void CKernelMeasPort::D_DontWriteData(int on)
{
    m_Kernel.D_DontWriteData(on);
}

void CKernelMeasPort::D_DontWritePar(int on)
{
    m_Kernel.D_DontWritePar(on);
}

void CKernelMeasPort::D_DontWriteNoise(int on)
{
    m_Kernel.D_DontWriteNoise(on);
}

void CKernelMeasPort::D_DontWriteSDO(int on)
{
    m_Kernel.D_DontWriteSDO(on);
}

void CKernelMeasPort::D_UsePrefilter(int on)
{
    m_Kernel.D_UsePrefilter(on);
}

// The buffer must hold at least 672 bytes, the size of the filter record, because that many are
// copied whatever the caller allocated.
void CKernelMeasPort::D_SetPreFilter(uint8_t* preFilter)
{
    // Stops the build if the record's layout changes size, since the byte buffer carries no length
    // that could be checked at run time.
    static_assert(sizeof(TAGPreFilterData) == 672);
    TAGPreFilterData filter;
    // Copied instead of cast: a byte buffer need not be aligned for the record. The kernel is then
    // given the address of this local, which is valid only during the call.
    std::memcpy(&filter, preFilter, sizeof(filter));
    m_Kernel.D_SetPreFilter(&filter);
}

// A bare pointer is handed on, so the file object must stay alive for as long as the kernel may
// write through it.
void CKernelMeasPort::D_SetDataFilePtr(QFile* file)
{
    m_Kernel.D_SetDataFilePtr(file);
}

void CKernelMeasPort::D_SetSDOFilePtr(QFile* file)
{
    m_Kernel.D_SetSDOFilePtr(file);
}

int CKernelMeasPort::D_IsUnsavedData()
{
    return m_Kernel.D_IsUnsavedData();
}

int CKernelMeasPort::D_IsUnsavedSDO()
{
    return m_Kernel.D_IsUnsavedSDO();
}

int CKernelMeasPort::DoSaveConfigData(QFile* file, int all)
{
    return m_Kernel.DoSaveConfigData(file, all);
}

int CKernelMeasPort::IsFileExist(const QString& path)
{
    return m_Kernel.IsFileExist(path);
}

void CKernelMeasPort::ShowFileError(const QString& path, const CFileException* e)
{
    m_Kernel.ShowFileError(path, e);
}

UINT CKernelMeasPort::GetContrVersion()
{
    return m_Kernel.GetContrVersion();
}

UINT CKernelMeasPort::GetContrCPIIDVersion()
{
    return m_Kernel.GetContrCPIIDVersion();
}

LONG CKernelMeasPort::H_InsertTimeMarker(DWORD number)
{
    return m_Kernel.H_InsertTimeMarker(number);
}

void CKernelMeasPort::H_InsertMarkerText(QString* text, DWORD number)
{
    m_Kernel.H_InsertMarkerText(text, number);
}

void CKernelMeasPort::H_SetSound(int on)
{
    m_Kernel.H_SetSound(on);
}

void CKernelMeasPort::H_SetAutoThreshold(int on)
{
    m_Kernel.H_SetAutoThreshold(on);
}

int CKernelMeasPort::H_IsAutoThreshold()
{
    return m_Kernel.H_IsAutoThreshold();
}

int CKernelMeasPort::StartAllowed()
{
    return m_Kernel.m_bStartAllowed;
}

void CKernelMeasPort::SetStartAllowed(int on)
{
    m_Kernel.m_bStartAllowed = on;
}

int CKernelMeasPort::RecordSdo()
{
    return m_Kernel.m_bRecordSdo ? 1 : 0;
}

// Any nonzero value is stored as 1, so 4 reads back as 1.
void CKernelMeasPort::SetRecordSdo(int on)
{
    m_Kernel.m_bRecordSdo = on ? 1 : 0;
}

int CKernelMeasPort::SdoFileError()
{
    return m_Kernel.m_bSdoWriteFailed;
}

void CKernelMeasPort::SetSdoFileError(int on)
{
    m_Kernel.m_bSdoWriteFailed = on;
}

// A nonzero argument picks m_bFileConfig, zero picks m_bFileLoaded.
int CKernelMeasPort::RestoreFlag(int second)
{
    return second ? m_Kernel.m_bFileConfig : m_Kernel.m_bFileLoaded;
}

// Chooses as RestoreFlag does, so a flag tested with 1 must be cleared with 1. The conditional
// yields the member itself, which is why the assignment reaches the kernel and leaves the other
// flag alone.
void CKernelMeasPort::ClearRestoreFlag(int second)
{
    (second ? m_Kernel.m_bFileConfig : m_Kernel.m_bFileLoaded) = 0;
}

void CKernelMeasPort::ClearFastRead()
{
    m_Kernel.m_bFastRead = 0;
}

void CKernelMeasPort::ResetOptionFlags()
{
    // Reset means that all 32 bits are set, not cleared.
    m_Kernel.m_nFlags = 0xFFFFFFFF;
}

int CKernelMeasPort::RecordGain()
{
    // Every measurement prepared by this kernel records the gain of each hit with the hit.
    return 1;
}

// A negative length is stored as 0. Without that, -1 would become 18446744073709551615 in the
// unsigned field.
void CKernelMeasPort::SetDataFileLength(int64_t length)
{
    if (CDataMan* dm = m_Kernel.GetDataManPtr())
        dm->m_nFileLength = uint64_t(length < 0 ? 0 : length);
}

// The counter is read atomically, but separately from SdoLimit, so the two values are not one
// snapshot.
uint32_t CKernelMeasPort::SdoCount()
{
    CDataMan* dm = m_Kernel.GetDataManPtr();
    return dm ? dm->m_nSdoWritten.load() : 0;
}

uint32_t CKernelMeasPort::SdoLimit()
{
    CDataMan* dm = m_Kernel.GetDataManPtr();
    // Without a data manager the largest 32-bit value stands for no limit; SdoCount gives 0 then,
    // so a test of count against limit still finds room.
    return dm ? dm->m_nMaxSdo.load() : 0xFFFFFFFF;
}

void CKernelMeasPort::SetDataWritten()
{
    if (CDataMan* dm = m_Kernel.GetDataManPtr())
        dm->m_bSaved = 1;
}

// The data manager does the flush when there is one; the code below it serves only a kernel
// without one and does not look at sdo.
bool CKernelMeasPort::FlushWrittenFile(QFile& file, bool sdo, CFileException* e, int64_t* length)
{
    if (CDataMan* dm = m_Kernel.GetDataManPtr())
        return dm->FlushWrittenFile(file, sdo, e, length);
    // Cleared first so that an error number left by an earlier call is not reported as the cause
    // of this flush failing.
    errno = 0;
    const bool ok = file.flush();
    // errno is read right after the flush, before another call can change it. On success e is left
    // untouched.
    if (!ok && e)
        *e = CFileException::FromFile(file, errno);
    // The size is given even when the flush failed, so the caller has to judge by the return
    // value.
    if (length)
        *length = file.size();
    return ok;
}

void CKernelMeasPort::SetSdoWritten()
{
    if (CDataMan* dm = m_Kernel.GetDataManPtr())
        dm->m_bSdoSaved = 1;
}
