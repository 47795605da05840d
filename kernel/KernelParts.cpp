// The kernel's wiring to its hardware manager and data manager: one member per step the kernel
// asks of them. The managers are not part of this build yet: the creating steps leave their
// pointers null, every other step is only reached while its manager exists, and the ending
// steps have nothing to stop or free. Each manager joins the kernel here.
#include "Kernel.h"

void CKernel::CreateHardManager()
{
    m_pHard = nullptr;
}

BOOL CKernel::CreateDataManager()
{
    m_pDataMan = nullptr;
    return TRUE;
}

void CKernel::HardLoadGeneralCfg() {}

void CKernel::HardSetOffline() {}

BOOL CKernel::HardInitHardware()
{
    return FALSE;
}

void CKernel::HardQueryExit() {}

void CKernel::HardSaveConfig(int /*all*/) {}

BOOL CKernel::HardOpenConfig()
{
    return FALSE;
}

int CKernel::HardOpenConfigData(int /*a*/, int /*b*/)
{
    return 0;
}

void CKernel::DataOpenConfig() {}

BOOL CKernel::DataQueryStart()
{
    return FALSE;
}

void CKernel::DataUpdateMaxChan() {}

void CKernel::StopPartThreads()
{
    // The data manager's poll and reader threads and the hardware manager's workers end here,
    // before the parts they use are deleted.
}

void CKernel::DeleteManagers()
{
    m_pHard = nullptr;
    m_pDataMan = nullptr;
}

void CKernel::DeleteRadioStatus()
{
    m_pRadioStatusDlg = nullptr;
}
