/*
 * Both senders fill a zeroed command block on the stack and pass it to SendBlock, which adds the
 * register descriptor and address and makes the one driver call.
 */
#include "ModuleCommands.h"

#include "driver/ZKD_Drv_M.h"

#include <cstring>

namespace
{

int32_t SendBlock(uint16_t input, uint16_t module, const zkdrv::DrvModuleCommand& block)
{
    zkdrv::DrvRegsDescriptor descriptor{};
    descriptor.dwZero = 0;
    descriptor.dwWords = sizeof(zkdrv::DrvModuleCommand) / sizeof(uint32_t);
    // Widened before the shift, since a module number of 0x8000 or more would overflow a signed
    // int; module 3 gives 0x3FFFF.
    const uint32_t address = (uint32_t(module) << 16) + zkdrv::REGS_ADDRESS_LOW;
    return ZKD_Drv_M_SetRegs(uint32_t(input), address, &descriptor, &block, sizeof block);
}

} // namespace

int32_t SendModuleCommand(uint16_t input, uint16_t module, uint16_t channel, uint16_t code, uint16_t n,
                          const uint32_t* data)
{
    // The block has room for 12 words; a longer list would run past it.
    if (n > MODULE_COMMAND_MAX_WORDS)
        return zkdrv::ZKD_ERR_BAD_ARG;
    zkdrv::DrvModuleCommand block{};
    block.dwCount = n;
    block.dwZero = 0;
    block.dwFirst = channel;
    block.dwCommand = code;
    // With a count but null data the words stay zero, and the command still goes out with that
    // count.
    if (n != 0 && data)
        std::memcpy(block.dwWord, data, size_t(n) * sizeof(uint32_t));
    return SendBlock(input, module, block);
}

int32_t SendModuleCommandShort(uint16_t input, uint16_t module, uint16_t channel, uint16_t value)
{
    zkdrv::DrvModuleCommand block{};
    block.dwCount = 1;
    block.dwZero = 0;
    block.dwFirst = channel;
    block.dwCommand = channel != 0 ? 15 : 9;
    block.dwWord[0] = value;
    return SendBlock(input, module, block);
}
