// The controller and standard network transports: the devices' records wait in one buffer that
// ZKD_Drv_M_GetData drains, captured oscillograms wait for ZKD_Drv_M_GetOsc, and device events and
// oscillogram notices are posted to the windows given at initialisation.
#pragma once

#include "DrvRecords.h"
#include "platform/Win.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace zkdrv
{

class CPollTransport
{
public:
    static constexpr size_t kMaxRecords = size_t(1) << 21; // the device buffer; newer records are lost
    static constexpr size_t kMaxOscillograms = 64;

    void SetTargets(const HWND hWnd[3], const UINT nMsg[3]);
    void Clear();
    // The reader's data event (borrowed; null for none): set when a record arrives in an empty
    // buffer, reset when a read leaves it empty, so that the reader blocks on it while nothing waits.
    void SetDataEvent(platform::CEvent* event) { m_dataEvent = event; }

    void PushRecord(const uint8_t record[DRV_RECORD_SIZE]);
    // Copies up to maxRecords records; returns how many.
    uint32_t PopRecords(uint8_t* buffer, uint32_t maxRecords);
    size_t PendingRecords() const { return m_records.size(); }
    uint64_t LostRecords() const { return m_lost; }

    // Keeps a captured oscillogram block and posts the oscillogram notice.
    void PushOscillogram(std::vector<uint8_t>&& block);
    // Size of the oldest oscillogram block (0 when none).
    size_t NextOscillogramSize() const { return m_osc.empty() ? 0 : m_osc.front().size(); }
    std::vector<uint8_t> PopOscillogram();

    // Posts a device event ("AE: Err Message": wParam code, lParam device word).
    void PostEvent(uint32_t code, uint32_t deviceWord) const;

private:
    std::deque<std::array<uint8_t, DRV_RECORD_SIZE>> m_records;
    std::deque<std::vector<uint8_t>> m_osc;
    HWND m_hWnd[3] = {};
    UINT m_nMsg[3] = {};
    uint64_t m_lost = 0;
    platform::CEvent* m_dataEvent = nullptr;
};

} // namespace zkdrv
