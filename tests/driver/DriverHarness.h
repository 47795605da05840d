// Drives the driver library through its C interface for the tests: a chosen scenario on the
// manual clock, the window targets of a receiver that logs every event, the record stream read
// back, module commands built as the kernel builds them, and field access by byte offset (the
// tests read the records by the offsets of the record tables, not through the driver's structs).
#pragma once

#include "driver/ZKD_Drv_M.h"
#include "platform/Win.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using Record = std::array<uint8_t, 32>;

inline uint16_t U16(const uint8_t* p, size_t off)
{
    return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline uint32_t U32(const uint8_t* p, size_t off)
{
    return U16(p, off) | (static_cast<uint32_t>(U16(p, off + 2)) << 16);
}
inline uint16_t BE16(const uint8_t* p, size_t off)
{
    return static_cast<uint16_t>((p[off] << 8) | p[off + 1]);
}
inline uint32_t BE32(const uint8_t* p, size_t off)
{
    return (static_cast<uint32_t>(BE16(p, off)) << 16) | BE16(p, off + 2);
}
inline uint16_t U16(const Record& r, size_t off)
{
    return U16(r.data(), off);
}
inline uint32_t U32(const Record& r, size_t off)
{
    return U32(r.data(), off);
}

constexpr uint32_t kErrMsg = 0xC101;
constexpr uint32_t kSdoMsg = 0xC102;

struct LoggedEvent {
    UINT msg;
    uint32_t code;
    uint32_t word;
};

class CEventLog : public CMsgTarget
{
public:
    ~CEventLog() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        events.push_back({message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)});
        return 0;
    }
    size_t Count(UINT msg, uint32_t code) const;
    std::vector<LoggedEvent> events;
};

// A network packet read with ZKGM_M_GetData.
struct Packet {
    uint32_t source = 0;
    uint8_t kind = 0;
    std::vector<uint8_t> data;
};

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses the scenario, the manual clock, the transport and opens input 0 (poll transports) or
    // inputs 0..8 (enhanced). False when the transport does not answer.
    bool Open(const char* scenario, uint32_t mode = 2);
    // Moves the simulated time and serves the posted events.
    void Advance(double ms);
    // Reads every waiting record of the poll transport.
    std::vector<Record> Drain();
    // Advances and reads, in steps, for a simulated duration.
    std::vector<Record> Run(double ms);
    // Module command as the kernel sends it (64-byte block, descriptor, address device << 16 | 0xFFFF).
    int32_t Command(uint32_t input, uint32_t device, uint32_t first, uint32_t command,
                    std::vector<uint32_t> words = {});
    // Packets waiting on a network input.
    std::vector<Packet> Packets(uint32_t input);
    static std::vector<Record> OfType(const std::vector<Record>& records, uint16_t type);

    CEventLog log;
    platform::CEvent netEvents[9];
};
