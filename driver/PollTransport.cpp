/*
 * Buffers records and oscillogram blocks, oldest first, until the reader fetches them. Records
 * signal their arrival through the data event, oscillograms through a window message, and device
 * events are posted without being stored.
 */
#include "PollTransport.h"

#include <cstring>

namespace zkdrv
{

void CPollTransport::SetTargets(const HWND hWnd[3], const UINT nMsg[3])
{
    for (int i = 0; i < 3; ++i) {
        m_hWnd[i] = hWnd[i];
        m_nMsg[i] = nMsg[i];
    }
}

void CPollTransport::Clear()
{
    m_records.clear();
    m_osc.clear();
}

void CPollTransport::PushRecord(const uint8_t record[DRV_RECORD_SIZE])
{
    // A full buffer keeps what it holds; the new record is only counted as lost, and Clear leaves
    // that count alone.
    if (m_records.size() >= kMaxRecords) {
        ++m_lost;
        return;
    }
    m_records.emplace_back();
    std::memcpy(m_records.back().data(), record, DRV_RECORD_SIZE);
    // Only the step from empty to one record signals; later records find the event already set.
    if (m_records.size() == 1 && m_dataEvent)
        m_dataEvent->Set();
}

uint32_t CPollTransport::PopRecords(uint8_t* buffer, uint32_t maxRecords)
{
    uint32_t n = 0;
    while (n < maxRecords && !m_records.empty()) {
        std::memcpy(buffer + static_cast<size_t>(n) * DRV_RECORD_SIZE, m_records.front().data(),
                    DRV_RECORD_SIZE);
        m_records.pop_front();
        ++n;
    }
    if (m_records.empty() && m_dataEvent)
        m_dataEvent->Reset();
    return n;
}

void CPollTransport::PushOscillogram(std::vector<uint8_t>&& block)
{
    if (m_osc.size() >= kMaxOscillograms)
        return; // the oscillograph memory is full: the capture is lost
    // The block is stored before the notice goes out, so the window's handler finds it.
    m_osc.push_back(std::move(block));
    if (m_hWnd[1] != nullptr && m_nMsg[1] != 0)
        PostMessage(m_hWnd[1], m_nMsg[1], 0, 0);
}

std::vector<uint8_t> CPollTransport::PopOscillogram()
{
    // Stays empty when nothing waits.
    std::vector<uint8_t> block;
    if (!m_osc.empty()) {
        block = std::move(m_osc.front());
        m_osc.pop_front();
    }
    return block;
}

void CPollTransport::PostEvent(uint32_t code, uint32_t deviceWord) const
{
    if (m_hWnd[2] != nullptr && m_nMsg[2] != 0)
        PostMessage(m_hWnd[2], m_nMsg[2], static_cast<WPARAM>(code), static_cast<LPARAM>(deviceWord));
}

} // namespace zkdrv
