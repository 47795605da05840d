// CKernel's members for the data side: the interval rows and block accessors, the handler lists and
// data messages, the measurement parameters and pre-filter, and the automatic threshold. Each hands
// its arguments to the data manager or the hardware manager; without that part it answers as a part
// that cannot act (0, null, nothing changed).
#include "Kernel.h"

#include "DataMan.h"
#include "hardware/ZelkorHard.h"

#include <cstdlib>

// ---- Write switches -----------------------------------------------------------------------------

void CKernel::D_DontWriteData(int on)
{
    // The switch is stored straight into the data manager's field, not kept in the kernel. A value
    // set while no data manager exists is lost and has to be set again once there is one.
    if (m_pDataMan)
        m_pDataMan->m_bDontWriteData = on;
}

void CKernel::D_DontWriteNoise(int on)
{
    if (m_pDataMan)
        m_pDataMan->m_bDontWriteNoise = on;
}

void CKernel::D_DontWritePar(int on)
{
    if (m_pDataMan)
        m_pDataMan->m_bDontWritePar = on;
}

void CKernel::D_DontWriteSDO(int on)
{
    if (m_pDataMan)
        m_pDataMan->m_bDontWriteSdo = on;
}

// The result tells whether there was a block to free: 0 for null, 1 after the release.
int CKernel::D_FreeMem(void* p)
{
    // Blocks the kernel hands out to the program are allocated with malloc.
    if (!p)
        return 0;
    // Only the start address of a malloc, calloc or realloc block may come here, and only once.
    // Memory from new has to go back through delete instead. The caller's own pointer keeps its
    // old value, so it must not be used afterwards.
    std::free(p);
    return 1;
}

// ---- Interval rows ------------------------------------------------------------------------------

double* CKernel::D_GetASLEvents(UINT interval)
{
    // The interval goes on without a range check here, and the data manager's pointer comes back
    // unchanged. The caller has to test for null before reading the row, since null is the answer
    // while there is no data manager.
    return m_pDataMan ? m_pDataMan->GetASLEvents(interval) : nullptr;
}

double* CKernel::D_GetAvgAmp(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgAmp(interval) : nullptr;
}

double* CKernel::D_GetAvgDuration(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgDuration(interval) : nullptr;
}

double* CKernel::D_GetAvgEnergy(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgEnergy(interval) : nullptr;
}

double* CKernel::D_GetAvgEvents(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgEvents(interval) : nullptr;
}

double* CKernel::D_GetAvgGain(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgGain(interval) : nullptr;
}

// Without a data manager none of the four outputs is written, and the void result does not show
// it. Callers should set their variables to a usable value before the call.
void CKernel::D_GetAvgParam(UINT* count, UINT* mantissa, UINT* measTime, UINT* decimals)
{
    if (m_pDataMan)
        m_pDataMan->GetAvgParam(count, mantissa, measTime, decimals);
}

double* CKernel::D_GetAvgParamet(UINT interval, UINT input)
{
    return m_pDataMan ? m_pDataMan->GetAvgParamet(interval, input) : nullptr;
}

UINT* CKernel::D_GetAvgRadioPar(UINT interval, int param)
{
    // The parameter is signed here but unsigned in the data manager. Without the test, -1 would
    // arrive there as 4294967295; with it the caller gets null. The upper end is not checked here.
    return m_pDataMan && param >= 0 ? m_pDataMan->GetAvgRadioPar(interval, UINT(param)) : nullptr;
}

double* CKernel::D_GetAvgRiseTime(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgRiseTime(interval) : nullptr;
}

double* CKernel::D_GetAvgThresh(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgThresh(interval) : nullptr;
}

double* CKernel::D_GetAvgTig(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetAvgTig(interval) : nullptr;
}

double* CKernel::D_GetLostEvents(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetLostEvents(interval) : nullptr;
}

double* CKernel::D_GetMaxAmp(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetMaxAmp(interval) : nullptr;
}

ZPOINT* CKernel::D_GetMaxCount(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetMaxCount(interval) : nullptr;
}

ZPOINT* CKernel::D_GetMaxMaxAmp(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetMaxMaxAmp(interval) : nullptr;
}

double* CKernel::D_GetNoiseEvents(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetNoiseEvents(interval) : nullptr;
}

int CKernel::D_GetNoiseStatistics(UINT channel, WORD n, float* a, float* b, float* c, float* d)
{
    // A result of 0 for want of a data manager leaves the arrays behind a, b, c and d as they
    // were, so their contents count only after a nonzero result.
    return m_pDataMan ? m_pDataMan->GetNoiseStatistics(channel, n, a, b, c, d) : 0;
}

double* CKernel::D_GetRMSEvents(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetRMSEvents(interval) : nullptr;
}

int* CKernel::D_GetServData(UINT interval)
{
    return m_pDataMan ? m_pDataMan->GetServData(interval) : nullptr;
}

DWORD CKernel::H_GetSumEvents()
{
    // The count is read directly from the data manager's field, although the other H_ members of
    // the measurement cycle work mainly on the hardware manager. A 0 can mean no hits or no data
    // manager.
    return m_pDataMan ? m_pDataMan->m_nHits : 0;
}

double CKernel::H_GetSValue(UINT a, UINT b)
{
    return m_pDataMan ? m_pDataMan->GetSValue(a, b) : 0.0;
}

double CKernel::H_GetSkValue(UINT a, UINT b)
{
    return m_pDataMan ? m_pDataMan->GetSkValue(a, b) : 0.0;
}

// ---- Handler lists and data messages ------------------------------------------------------------

UINT CKernel::D_RegisterHandler(UINT list, HWND wnd, UINT msg)
{
    // A registration tried before the data manager exists is not remembered for later: the caller
    // gets 0 and has to register again.
    return m_pDataMan ? m_pDataMan->RegisterHandler(list, wnd, msg) : 0;
}

void CKernel::D_UnRegisterHandler(UINT handle)
{
    if (m_pDataMan)
        m_pDataMan->UnRegisterHandler(handle);
}

void CKernel::D_SetBackColorToAll()
{
    if (m_pDataMan)
        m_pDataMan->SetBackColorToAll();
}

void CKernel::D_SetColorToAll()
{
    if (m_pDataMan)
        m_pDataMan->SetColorToAll();
}

void CKernel::D_UpdateColorChannel()
{
    if (m_pDataMan)
        m_pDataMan->UpdateColorChannel();
}

void CKernel::D_UpdateShowChannel()
{
    if (m_pDataMan)
        m_pDataMan->UpdateShowChannel();
}

void CKernel::D_UpdateShowThresh(UINT a)
{
    if (m_pDataMan)
        m_pDataMan->UpdateShowThresh(a);
}

void CKernel::H_RestartOSC()
{
    // H_ActivateOSCChannel passes the window value it got from the hardware manager to this same
    // call, and only when m_bStartAllowed is set. Here the argument is a fixed 0 and the start
    // flag is not consulted.
    if (m_pDataMan)
        m_pDataMan->RestartOSC(0);
}

// ---- Measurement parameters and pre-filter ------------------------------------------------------

void CKernel::D_SetIsType(int a, int b, int c, int d, int e)
{
    if (m_pDataMan)
        m_pDataMan->SetIsType(a, b, c, d, e);
}

void CKernel::D_SetMeasTime(UINT hours, UINT minutes)
{
    if (m_pDataMan)
        m_pDataMan->SetMeasTime(hours, minutes);
}

void CKernel::D_SetMeasType(UINT* type)
{
    if (m_pDataMan)
        m_pDataMan->SetMeasType(type);
}

void CKernel::D_SetNumSDO(UINT n)
{
    // The number is stored as it comes, with no limit applied here.
    if (m_pDataMan)
        m_pDataMan->m_nMaxSdo = n;
}

void CKernel::D_SetPreFilter(TAGPreFilterData* filter)
{
    // The pointer is handed on untested, null included.
    if (m_pDataMan)
        m_pDataMan->SetPreFilter(filter);
}

void CKernel::D_SetRealLimitTime(LONG first, LONG last, UINT intervalUs)
{
    if (m_pDataMan)
        m_pDataMan->SetRealLimitTime(first, last, intervalUs);
}

void CKernel::D_SetRepeat(int on)
{
    if (m_pDataMan)
        m_pDataMan->m_bRepeat = on;
}

void CKernel::D_SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs)
{
    if (m_pDataMan)
        m_pDataMan->SetUpperLimitTime(hours, minutes, intervalUs);
}

void CKernel::D_StartPreFilter()
{
    if (m_pDataMan)
        m_pDataMan->StartPreFilter();
}

void CKernel::D_StartTime(LONG seconds)
{
    if (m_pDataMan)
        m_pDataMan->SetStartTime(seconds);
}

void CKernel::H_SetSound(int on)
{
    if (m_pDataMan)
        m_pDataMan->SwitchSound(on);
}

// ---- Automatic threshold ------------------------------------------------------------------------

void CKernel::H_GetAThParams(int* a, int* b, int* c, int* d, int* e)
{
    // Without a hardware manager the five outputs keep the caller's values, so they should be
    // initialised before the call.
    if (m_pHard)
        m_pHard->GetAThParams(a, b, c, d, e);
}

void CKernel::H_SetAThParams(int a, int b, int c, int d, int e)
{
    if (m_pHard)
        m_pHard->SetAThParams(a, b, c, d, e);
}

void CKernel::H_SetAutoThreshold(int on)
{
    if (m_pHard)
        m_pHard->SetAutoThreshold(on);
}

int CKernel::H_IsAutoThreshold()
{
    // A 0 does not tell a threshold mode that is off from a missing hardware manager.
    // H_SetAutoThreshold(1) without that manager is dropped, and this still answers 0 afterwards.
    return m_pHard ? m_pHard->IsAutoThreshold() : 0;
}
