/*
 * Carries each driver test from a clean start to a clean end and turns the driver's C calls into
 * values a test can compare. A test calls Open first, then moves time with Advance, which also
 * delivers posted messages to the log that Count searches. Records and packets don't arrive that
 * way: Drain and Packets fetch them by repeated reads until nothing is left.
 */
#include "DriverHarness.h"

size_t CEventLog::Count(UINT msg, uint32_t code) const
{
    size_t n = 0;
    for (const auto& e : events)
        n += e.msg == msg && e.code == code ? 1 : 0;
    return n;
}

void DriverTest::SetUp()
{
    ZKD_Sim_Shutdown();
}

void DriverTest::TearDown()
{
    // Runs while log and netEvents still exist, as members are destroyed only after TearDown.
    ZKD_Sim_Shutdown();
    platform::PumpMessages(); // nothing may be left for a later test
}

bool DriverTest::Open(const char* scenario, uint32_t mode)
{
    EXPECT_EQ(ZKD_Sim_SetScenarioText(scenario), 0);
    ZKD_Sim_SetSpeed(0.0);
    ZKD_TARGETS targets{{nullptr, log.GetSafeHwnd(), log.GetSafeHwnd()}, {0, kSdoMsg, kErrMsg}};
    if (ZKD_Drv_M_DLL(mode) != 0)
        return false;
    if (mode != 5)
        return ZKD_Drv_M_Init(0, &targets) == 0;
    for (uint32_t k = 0; k < 9; ++k) {
        if (ZKD_Drv_M_Init(k, &targets) != 0 || ZKGM_M_Init(k, &netEvents[k]) != 0)
            return false;
    }
    return true;
}

void DriverTest::Advance(double ms)
{
    // Whole microseconds, the fraction cut off: 0.5 ms gives 500. A failure leaves only this
    // function, so the caller carries on.
    ASSERT_EQ(ZKD_Sim_Advance(static_cast<uint32_t>(ms * 1000.0)), 0);
    platform::PumpMessages();
}

std::vector<Record> DriverTest::Drain()
{
    std::vector<Record> out;
    std::vector<uint8_t> buffer(0x10000);
    // One call has room for 65536 / 32 = 2048 records, so reading repeats until a call reports
    // none.
    for (;;) {
        uint32_t count = 0;
        EXPECT_EQ(ZKD_Drv_M_GetData(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &count), 0);
        if (count == 0)
            break;
        for (uint32_t i = 0; i < count; ++i) {
            Record r;
            std::memcpy(r.data(), buffer.data() + 32 * i, 32);
            out.push_back(r);
        }
    }
    return out;
}

std::vector<Record> DriverTest::Run(double ms)
{
    std::vector<Record> all;
    for (double t = 0; t < ms; t += 50.0) {
        // The last step is shortened to end exactly on ms: 120 runs as 50, 50 and 20.
        Advance(std::min(50.0, ms - t));
        auto part = Drain();
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

int32_t DriverTest::Command(uint32_t input, uint32_t device, uint32_t first, uint32_t command,
                            std::vector<uint32_t> words)
{
    uint32_t block[16] = {};
    block[0] = static_cast<uint32_t>(words.size());
    block[2] = first;
    block[3] = command;
    // Four header words plus at most 12 arguments fill the 16 words, 64 bytes.
    for (size_t i = 0; i < words.size() && i < 12; ++i)
        block[4 + i] = words[i];
    const uint32_t descriptor[4] = {0, 16, 0, 0};
    return ZKD_Drv_M_SetRegs(input, (device << 16) | 0xFFFF, descriptor, block, 64);
}

std::vector<Packet> DriverTest::Packets(uint32_t input)
{
    std::vector<Packet> out;
    std::vector<uint8_t> buffer(0x10000);
    for (;;) {
        Packet p;
        uint8_t second = 0;
        uint32_t length = 0;
        const int32_t n = ZKGM_M_GetData(input, &p.source, &p.kind, &second, &length, buffer.data(),
                                         static_cast<uint32_t>(buffer.size()));
        // Zero and negative results both end the reading, so an error looks like an empty input.
        if (n <= 0)
            break;
        EXPECT_EQ(static_cast<uint32_t>(n), length);
        p.data.assign(buffer.begin(), buffer.begin() + n);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Record> DriverTest::OfType(const std::vector<Record>& records, uint16_t type)
{
    std::vector<Record> out;
    for (const auto& r : records)
        if (U16(r, 4) == type)
            out.push_back(r);
    return out;
}
