// The controller (service-channel) records of block 253 live in the data manager; without one a copy is kept so that storing the configuration does not lose them.
#include "ZelkorHard.h"

#include "kernel/DataMan.h"
#include "kernel/Kernel.h"

#include <cstring>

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
