// Where the simulation delivers what the devices send: implemented by the driver's transports
// (records to the poll buffer or as kind-29 packets, events as window messages or kind-30
// packets, oscillograms to the oscillogram queue or as kind-31 packets).
#pragma once

#include "DrvRecords.h"

#include <cstdint>
#include <vector>

namespace zkdrv
{

class ISimSink
{
public:
    virtual ~ISimSink() = default;
    virtual void OnRecord(uint32_t input, const uint8_t record[DRV_RECORD_SIZE]) = 0;
    virtual void OnEvent(uint32_t input, uint32_t code, uint32_t deviceWord) = 0;
    // frameFormat: the format word the module puts into the frame itself (network packets).
    virtual void OnOscillogram(uint32_t input, const DrvOscBlockHead& head,
                               const std::vector<int16_t>& samples, uint16_t threshold,
                               uint16_t frameFormat) = 0;
    virtual void OnPacket(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload) = 0;
    // A network device's link goes down (up false) or may be connected again (up true).
    virtual void OnLink(uint32_t /*input*/, bool /*up*/) {}
};

} // namespace zkdrv
