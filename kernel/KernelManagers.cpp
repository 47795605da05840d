// The kernel's wiring to its hardware manager and data manager: one member per step the kernel
// asks of them.
#include "Kernel.h"

#include "DataMan.h"
#include "hardware/HardDialogs.h"
#include "hardware/ZelkorHard.h"
#include "setup/RadioStatusDlg.h"
#include "setup/SetupDialogs.h"

#include <QCoreApplication>

#include <atomic>

void CKernel::CreateHardManager()
{
    m_pHard = new CZelkorHard(this);
    // The set-up sheets the manager opens are the kernel's own dialogs.
    m_pHard->m_pOwnDialogs = MakeSetupDialogs(this);
    m_pHard->SetDialogs(m_pHard->m_pOwnDialogs.get());
}

BOOL CKernel::CreateDataManager()
{
    try {
        m_pDataMan = new CDataMan(this);
    } catch (const CDataMan::CCreateError&) {
        m_pDataMan = nullptr;
        return FALSE;
    } catch (const std::bad_alloc&) {
        m_pDataMan = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CKernel::HardLoadGeneralCfg()
{
    m_pHard->LoadGeneralCfg();
}

void CKernel::HardSetOffline()
{
    m_pHard->SetOffline();
}

BOOL CKernel::HardInitHardware()
{
    try {
        return m_pHard->InitHardware() ? TRUE : FALSE;
    } catch (const CDataMan::CCreateError&) {
        // A network input's handler could not be made: the initialisation fails.
        return FALSE;
    }
}

void CKernel::HardQueryExit()
{
    m_pHard->QueryExit();
}

void CKernel::HardSaveConfig(int all)
{
    m_pHard->SaveConfig(all);
}

bool CKernel::HardSaveConfigWhenIdle()
{
    if (m_pHard->RunningThreads() == 0) {
        m_pHard->SaveConfig(1);
        return true;
    }
    m_pHard->SaveOwnSettings();
    return false;
}

BOOL CKernel::HardOpenConfig()
{
    return m_pHard->OpenConfig() ? TRUE : FALSE;
}

int CKernel::HardOpenConfigData(int a, int b)
{
    return m_pHard->OpenConfigData(a, b);
}

void CKernel::DataOpenConfig()
{
    m_pDataMan->OpenConfig();
}

BOOL CKernel::DataQueryStart()
{
    return m_pDataMan->QueryStart();
}

void CKernel::DataUpdateMaxChan()
{
    m_pDataMan->UpdateMaxChan();
}

void CKernel::StopManagerThreads()
{
    // The hardware manager's workers first (they use the data manager), then the data manager's
    // poll and reader threads.
    if (m_pHard)
        m_pHard->StopThreads();
    if (m_pDataMan)
        m_pDataMan->StopThreads();
}

void CKernel::DeleteManagers()
{
    delete m_pHard;
    m_pHard = nullptr;
    delete m_pDataMan;
    m_pDataMan = nullptr;
}

void CKernel::DeleteRadioStatus()
{
    CRadioStatusDlg* panel = std::atomic_ref<CRadioStatusDlg*>(m_pRadioStatusDlg).exchange(nullptr);
    // A panel whose parent window is already gone went with it; its widgets go only while the
    // application exists.
    if (panel && QCoreApplication::instance())
        delete panel;
}
