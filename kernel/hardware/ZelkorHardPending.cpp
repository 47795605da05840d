// The places where the hardware manager hands work to its parts that join the library later: the
// network connection, the device-preparation window, the filter-bank loading thread and the
// controllers' version lines of the module reports.
// Until their owners fill them in they start nothing, so initialisation and the device events run
// their own steps and go on. The controller (service-channel) records of block 253 live in the data
// manager; without one a copy is kept so that storing the configuration does not lose them.
#include "ZelkorHard.h"

#include "kernel/DataMan.h"
#include "kernel/Kernel.h"

#include <cstring>

// ---- Device-preparation window (started by the first loading step of a board) ---------------------
void CZelkorHard::StartProgressWindow() {}

// ---- Network devices: connection thread (enabling and line login: ZelkorHardEnable.cpp) -----------
void CZelkorHard::CloseNetInputs() {}
void CZelkorHard::StartNetConnectThread() {}

// ---- Filter banks: the loading thread started at initialisation, the upload after a change --------
void CZelkorHard::StartFilterBankThread() {}
void CZelkorHard::StartFilterUploadThread() {}

// ---- Module reports: the DSP and FPGA version lines of the network controllers --------------------
void CZelkorHard::WriteControllerVersions() {}

// ---- Controller records (block 253) ---------------------------------------------------------------
void CZelkorHard::SetControllerRecords(const void* records, uint32_t length)
{
    if (CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr) {
        dm->SetServRecords(records, length);
        m_ControllerCopy.clear();
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(records);
    m_ControllerCopy.assign(bytes, bytes + length);
}

std::vector<uint8_t> CZelkorHard::GetControllerRecords() const
{
    if (CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr)
        return dm->GetServRecords();
    return m_ControllerCopy;
}
