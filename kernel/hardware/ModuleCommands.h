// The one way the kernel sends a command to an acquisition module: the command is packed into the
// driver's fixed 64-byte module command block (driver/DrvRecords.h: a data-word count, the channel
// within the module, the command code and up to 12 data words) and handed to ZKD_Drv_M_SetRegs
// with its 16-byte register descriptor and the address word (module << 16) | 0xFFFF. The senders
// keep no state and take no lock: any thread may call them. The driver's result is returned as it
// is.
#pragma once

#include <cstdint>

// Most data words one command carries.
inline constexpr uint16_t MODULE_COMMAND_MAX_WORDS = 12;

// Command code with n data words (data may be null when n is 0) to a channel of the module
// (channel 0: the module itself). More than 12 data words are refused with the driver's
// bad-argument code and nothing is sent.
int32_t SendModuleCommand(uint16_t input, uint16_t module, uint16_t channel, uint16_t code, uint16_t n,
                          const uint32_t* data);
// One value: command 15 to a channel, command 9 to the module itself (channel 0).
int32_t SendModuleCommandShort(uint16_t input, uint16_t module, uint16_t channel, uint16_t value);
