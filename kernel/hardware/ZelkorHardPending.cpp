// Steps of the block operations that belong to other parts of the hardware manager: the protocol
// file, the network inputs and the data manager's controller array. Until those parts join the
// build they do nothing, and block 253 is kept as it was read so that storing the configuration
// does not lose it.
#include "ZelkorHard.h"

#include <cstring>

void CZelkorHard::WriteStateReport(uint32_t /*stringId*/) {}

void CZelkorHard::CloseNetInputs() {}

void CZelkorHard::CloseProtocolFile() {}

void CZelkorHard::SetControllerRecords(const void* records, uint32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(records);
    m_ControllerCopy.assign(bytes, bytes + length);
}

std::vector<uint8_t> CZelkorHard::GetControllerRecords() const
{
    return m_ControllerCopy;
}
