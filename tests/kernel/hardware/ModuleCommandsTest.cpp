// The module command senders: the 64-byte command block, the register descriptor and the address
// word as the simulated driver receives them, checked byte by byte; the driver's result passed
// back unchanged.
#include "kernel/hardware/ModuleCommands.h"

#include "driver/ZKD_Drv_M.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// The fields start with values that no test expects, so anything the simulator does not fill in
// shows up as a mismatch and not as a plausible zero.
struct SCaptured {
    uint32_t input = 0xFFFFFFFF;
    uint32_t address = 0;
    std::vector<uint8_t> descriptor = std::vector<uint8_t>(16, 0xEE);
    std::vector<uint8_t> block = std::vector<uint8_t>(64, 0xEE);
};

// Reads back the most recent command only, so it must be called before the next one is sent.
SCaptured LastCommand()
{
    SCaptured c;
    EXPECT_EQ(ZKD_Sim_GetLastRegs(&c.input, &c.address, c.descriptor.data(), c.block.data()), 0);
    return c;
}

// 64 bytes: word 0 count, word 1 zero, word 2 channel, word 3 code, words 4.. data, rest zero.
std::vector<uint8_t> Block(uint32_t count, uint32_t channel, uint32_t code, const std::vector<uint32_t>& data)
{
    std::vector<uint8_t> b(64, 0);
    // Writes a word with its low byte first whatever the byte order of the host: 0xABCD becomes CD
    // AB 00 00.
    auto put = [&](size_t word, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[word * 4 + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, count);
    put(2, channel);
    put(3, code);
    // Words 4 to 15 leave room for twelve data words. The helper does not check this, and a
    // thirteenth would be written past the 64 bytes.
    for (size_t i = 0; i < data.size(); ++i)
        put(4 + i, data[i]);
    return b;
}

// The same for every command, whatever its count of data words.
const std::vector<uint8_t> kDescriptor = {0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class ModuleCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The built-in system: one board, device 1 on input 0.
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetScenarioFile(nullptr), 0);
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
        // Only input 0 is opened, which is why a command to input 3 is refused further down.
        ASSERT_EQ(ZKD_Drv_M_Init(0, nullptr), 0);
    }
    void TearDown() override { ZKD_Sim_Shutdown(); }
};

TEST_F(ModuleCommands, BlocksAsTheDriverReceivesThem)
{
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures. The data arrays below are
        // static for this reason: a lambda can use them without capturing them.
        int32_t (*send)();
        uint32_t address;
        std::vector<uint8_t> block;
    };
    static const uint32_t twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFFFFFFFF};
    static const uint32_t two[2] = {0x10, 2};
    // The address has the module number in the upper 16 bits and 0xFFFF below, so module 2 gives
    // 0x2FFFF. Without a data pointer the count is still sent, over zero data words. The short
    // form sends one word, with code 9 for channel 0 and code 15 for channel 3.
    const Case cases[] = {
        {"no data words", [] { return SendModuleCommand(0, 1, 0, 26, 0, nullptr); }, 0x1FFFF,
         Block(0, 0, 26, {})},
        {"no data pointer", [] { return SendModuleCommand(0, 1, 4, 17, 3, nullptr); }, 0x1FFFF,
         Block(3, 4, 17, {})},
        {"two words to a channel", [] { return SendModuleCommand(0, 1, 3, 16, 2, two); }, 0x1FFFF,
         Block(2, 3, 16, {0x10, 2})},
        {"twelve words", [] { return SendModuleCommand(0, 1, 0, 2, 12, twelve); }, 0x1FFFF,
         Block(12, 0, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFFFFFFFF})},
        {"short to the module", [] { return SendModuleCommandShort(0, 1, 0, 12); }, 0x1FFFF,
         Block(1, 0, 9, {12})},
        {"short to a channel", [] { return SendModuleCommandShort(0, 1, 3, 0xABCD); }, 0x1FFFF,
         Block(1, 3, 15, {0xABCD})},
        {"module 2", [] { return SendModuleCommandShort(0, 2, 0, 0); }, 0x2FFFF, Block(1, 0, 9, {0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is not looked at here; only the bytes that reached the driver count.
        c.send();
        const SCaptured got = LastCommand();
        EXPECT_EQ(got.input, 0u);
        EXPECT_EQ(got.address, c.address);
        EXPECT_EQ(got.descriptor, kDescriptor);
        EXPECT_EQ(got.block, c.block);
    }
}

TEST_F(ModuleCommands, TheDriversResultComesBackUnchanged)
{
    EXPECT_EQ(SendModuleCommandShort(0, 1, 0, 0), 0);
    EXPECT_EQ(SendModuleCommandShort(0, 9, 0, 0), zkdrv::ZKD_ERR_NO_DEVICE) << "no device 9";
    EXPECT_EQ(SendModuleCommand(3, 1, 0, 2, 0, nullptr), zkdrv::ZKD_ERR_NOT_INIT) << "input 3 is not open";
    const SCaptured got = LastCommand();
    // The refused command was still handed to the driver, which recorded it with its input number.
    EXPECT_EQ(got.input, 3u);
}

TEST_F(ModuleCommands, MoreThanTwelveWordsAreRefusedUnsent)
{
    // A command that does go out first gives the simulator a known block to hold on to.
    SendModuleCommandShort(0, 1, 0, 5);
    const SCaptured before = LastCommand();
    const uint32_t words[13] = {};
    EXPECT_EQ(SendModuleCommand(0, 1, 0, 2, 13, words), zkdrv::ZKD_ERR_BAD_ARG);
    const SCaptured after = LastCommand();
    // Had the thirteen words been sent, the block would now have code 2 and another count instead
    // of code 9 and the word 5.
    EXPECT_EQ(after.block, before.block);
}

} // namespace
