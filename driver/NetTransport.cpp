/*
 * Keeps one packet queue per input between the code that pushes packets and the reader that pops
 * them. Packets go in and out only while the input is open. The event is borrowed, and nothing
 * here locks, so callers must serialise access.
 */
#include "NetTransport.h"

#include "platform/Win.h"

namespace zkdrv
{

void CNetTransport::Open(uint32_t input)
{
    if (input < ZKD_INPUT_COUNT)
        m_inputs[input].open = true;
}

void CNetTransport::Close(uint32_t input)
{
    if (input >= ZKD_INPUT_COUNT)
        return;
    // A fresh Input also drops the queue and the event pointer, so a reopened input needs SetEvent
    // again.
    m_inputs[input] = Input{};
    connected[input] = false;
}

void CNetTransport::SetEvent(uint32_t input, platform::CEvent* event)
{
    if (input >= ZKD_INPUT_COUNT)
        return;
    m_inputs[input].event = event;
    // Packets queued before the event was attached gave no signal, so it is given here.
    if (event != nullptr && !m_inputs[input].packets.empty())
        event->Set();
}

void CNetTransport::Wake(uint32_t input)
{
    if (input < ZKD_INPUT_COUNT && m_inputs[input].event != nullptr)
        m_inputs[input].event->Set();
}

void CNetTransport::Clear(uint32_t input)
{
    if (input < ZKD_INPUT_COUNT)
        m_inputs[input].packets.clear();
}

void CNetTransport::Push(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload)
{
    // A full queue keeps its older packets and drops the new one.
    if (!IsOpen(input) || m_inputs[input].packets.size() >= kMaxPackets)
        return;
    m_inputs[input].packets.push_back(NetPacket{kind, source, std::move(payload)});
    if (m_inputs[input].event != nullptr)
        m_inputs[input].event->Set();
}

bool CNetTransport::Pop(uint32_t input, NetPacket& packet)
{
    if (!IsOpen(input) || m_inputs[input].packets.empty())
        return false;
    packet = std::move(m_inputs[input].packets.front());
    m_inputs[input].packets.pop_front();
    return true;
}

} // namespace zkdrv
