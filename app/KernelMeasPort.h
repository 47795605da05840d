// The program's measurement control reaches the kernel through this adapter: the kernel's members,
// its public words and the data manager's words, each named once here.
#pragma once

#include "MeasControl.h"

class CKernel;

// CMeasControl receives this adapter as a unique_ptr while CMainFrame is still building its base
// classes, before the frame's own m_Kernel member is bound. It therefore takes the kernel from the
// constructor argument and must not call back into the frame.
class CKernelMeasPort : public IMeasKernel
{
public:
    explicit CKernelMeasPort(CKernel& kernel) : m_Kernel(kernel) {}

    UINT GetSystemState() override;
    void SetSystemState(UINT state) override;
    UINT GetSdoState() override;
    void SetSdoState(UINT state) override;

    // The calls from here to H_RestoreChannels add no check of the system state; the order of
    // preparing, starting, pausing and stopping is up to the caller.
    int NewMeas(int restart, int sdoState) override;
    void H_StartSystem() override;
    void H_PauseSystem() override;
    void H_ContinueSystem() override;
    void H_StopSystem() override;
    void H_StartSdo() override;
    void H_StopSdo() override;
    void D_StopSDO() override;
    LONG H_GetStartTime() override;
    DWORD H_GetSumEvents() override;
    DWORD H_GetOscSize() override;
    UINT H_GetDin() override;
    int H_GetFastAbility() override;
    void H_RestoreChannels() override;
    int DevicesRunning() override;
    int DevicesPrepared() override;

    void D_SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs) override;
    void D_SetMeasTime(UINT hours, UINT minutes) override;
    void D_SetMeasType(UINT* limits) override;
    void D_SetIsType(int time, int hits, int counts, int fileSize, int oscillograms) override;
    void D_SetRepeat(int on) override;
    void D_SetNumSDO(UINT n) override;
    void D_DontWriteData(int on) override;
    void D_DontWritePar(int on) override;
    void D_DontWriteNoise(int on) override;
    void D_DontWriteSDO(int on) override;
    void D_UsePrefilter(int on) override;
    // Expects a whole 672-byte filter record and only reads it.
    void D_SetPreFilter(uint8_t* preFilter) override;

    void D_SetDataFilePtr(QFile* file) override;
    void D_SetSDOFilePtr(QFile* file) override;
    int D_IsUnsavedData() override;
    int D_IsUnsavedSDO() override;
    int DoSaveConfigData(QFile* file, int all) override;
    int IsFileExist(const QString& path) override;
    void ShowFileError(const QString& path, const CFileException* e) override;
    UINT GetContrVersion() override;
    UINT GetContrCPIIDVersion() override;

    LONG H_InsertTimeMarker(DWORD number) override;
    void H_InsertMarkerText(QString* text, DWORD number) override;
    void H_SetSound(int on) override;
    void H_SetAutoThreshold(int on) override;
    int H_IsAutoThreshold() override;

    // Yes and no travel as int. SetRecordSdo reduces its argument to 0 or 1, while SetStartAllowed
    // and SetSdoFileError assign it as given, so pass 0 or 1 there.
    int StartAllowed() override;
    void SetStartAllowed(int on) override;
    int RecordSdo() override;
    void SetRecordSdo(int on) override;
    int SdoFileError() override;
    void SetSdoFileError(int on) override;
    int RestoreFlag(int second) override;
    void ClearRestoreFlag(int second) override;
    void ClearFastRead() override;
    void ResetOptionFlags() override;
    int RecordGain() override;

    void SetDataFileLength(int64_t length) override;
    // Safe defaults apply without a data manager: 0 written and a limit of 4294967295.
    uint32_t SdoCount() override;
    uint32_t SdoLimit() override;
    void SetDataWritten() override;
    void SetSdoWritten() override;
    // e and length may be null when the caller does not want them.
    bool FlushWrittenFile(QFile& file, bool sdo, CFileException* e, int64_t* length) override;

private:
    // Not owned; the kernel has to outlive the adapter, as it outlives the frame.
    CKernel& m_Kernel;
};
