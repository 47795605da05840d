// The enhanced network transport: nine inputs, each with its queue of packets (kinds 9, 17, 29,
// 30, 31) and the event the reader thread waits on, which is signalled whenever a packet waits.
#pragma once

#include "DrvRecords.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace platform
{
class CEvent;
}

namespace zkdrv
{

struct NetPacket {
    uint8_t kind = 0;
    uint32_t source = 0;
    std::vector<uint8_t> payload;
};

class CNetTransport
{
public:
    static constexpr size_t kMaxPackets = size_t(1) << 20;

    void Open(uint32_t input);
    void Close(uint32_t input);
    bool IsOpen(uint32_t input) const { return input < ZKD_INPUT_COUNT && m_inputs[input].open; }
    void SetEvent(uint32_t input, platform::CEvent* event);
    void Clear(uint32_t input);
    // Signals the input's event (the reader looks again).
    void Wake(uint32_t input);

    void Push(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload);
    // The oldest packet of the input; false when none waits.
    bool Pop(uint32_t input, NetPacket& packet);
    size_t Pending(uint32_t input) const
    {
        return input < ZKD_INPUT_COUNT ? m_inputs[input].packets.size() : 0;
    }

    bool connected[ZKD_INPUT_COUNT] = {};

private:
    struct Input {
        bool open = false;
        platform::CEvent* event = nullptr;
        std::deque<NetPacket> packets;
    };
    Input m_inputs[ZKD_INPUT_COUNT];
};

} // namespace zkdrv
