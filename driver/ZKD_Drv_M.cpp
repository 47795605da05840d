// The exported acquisition interface (ZKD_Drv_M_*, ZKGM_M_*): each forwards to the one driver object.
#include "ZKD_Drv_M.h"

#include "Driver.h"

using zkdrv::CDriver;

namespace
{
CDriver& D()
{
    return CDriver::Instance();
}
using CS = CDriver::ChannelSetting;
using OS = CDriver::OscSetting;
using PS = CDriver::ParamSetting;
using FS = CDriver::PrefSetting;
} // namespace

ZKD_API int32_t ZKD_Drv_M_DLL(uint32_t mode)
{
    // The driver's result is returned as it comes, here and in each call below, so the meaning of
    // a result code is settled in CDriver alone. These functions hold no state of their own and
    // check no arguments.
    return D().Dll(mode);
}
ZKD_API int32_t ZKD_Drv_M_Init(uint32_t input, const ZKD_TARGETS* targets)
{
    return D().Init(input, targets);
}
ZKD_API int32_t ZKD_Drv_M_Close(uint32_t input)
{
    return D().Close(input);
}
// The fourth argument is unnamed and stays out of the driver call, so the answer cannot depend on
// it. It keeps its place in the signature because callers pass by position.
ZKD_API int32_t ZKD_Drv_M_GetInfo(uint32_t input, uint32_t address, uint32_t code, uint32_t /*reserved*/,
                                  void* buffer, uint32_t size, uint32_t* length)
{
    return D().GetInfo(input, address, code, buffer, size, length);
}

ZKD_API int32_t ZKD_Drv_M_Start(uint32_t input, uint32_t address)
{
    return D().Start(input, address);
}
ZKD_API int32_t ZKD_Drv_M_Stop(uint32_t input, uint32_t address)
{
    return D().Stop(input, address);
}
// The address is dropped, so the reset covers the whole input even when a device word is given:
// 0x00020000 (device 2) has the same effect as 0.
ZKD_API int32_t ZKD_Drv_M_Reset(uint32_t input, uint32_t /*address*/)
{
    return D().Reset(input);
}
ZKD_API int32_t ZKD_Drv_M_Enable(uint32_t input, uint32_t address)
{
    return D().Enable(input, address);
}
ZKD_API int32_t ZKD_Drv_M_Disable(uint32_t input, uint32_t address)
{
    return D().Disable(input, address);
}
ZKD_API int32_t ZKD_Drv_M_Relogin(uint32_t input, uint32_t address)
{
    return D().Relogin(input, address);
}
ZKD_API int32_t ZKD_Drv_M_TestMode(uint32_t input, uint32_t address, uint32_t on)
{
    return D().TestMode(input, address, on);
}

// Gain, filter, zero and calibrator calls all funnel into SetChannel, and the CS selector is what
// tells them apart. A wrong selector would still compile and send the value to another setting.
ZKD_API int32_t ZKD_Drv_M_SetGain(uint32_t input, uint32_t address, int32_t gainDb)
{
    return D().SetChannel(input, address, CS::Gain, gainDb);
}
ZKD_API int32_t ZKD_Drv_M_SetHPF(uint32_t input, uint32_t address, uint32_t index)
{
    return D().SetChannel(input, address, CS::Hpf, index);
}
ZKD_API int32_t ZKD_Drv_M_SetLPF(uint32_t input, uint32_t address, uint32_t index)
{
    return D().SetChannel(input, address, CS::Lpf, index);
}
// Signed like the gain, whereas the filter indices are unsigned, so the value passed to SetChannel
// can be below zero.
ZKD_API int32_t ZKD_Drv_M_SetZero(uint32_t input, uint32_t address, int32_t offset)
{
    return D().SetChannel(input, address, CS::Zero, offset);
}
// The oscillograph number travels beside the address and is not packed into it: oscillograph 2 on
// channel 3 of device 1 is address 0x00010003 with osc 2.
ZKD_API int32_t ZKD_Drv_M_SetOThresh(uint32_t input, uint32_t address, uint32_t osc, uint32_t threshold)
{
    return D().SetOsc(input, address, osc, OS::Threshold, threshold);
}

ZKD_API int32_t ZKD_Drv_M_SetOScale(uint32_t input, uint32_t address, uint32_t osc, uint32_t divisor)
{
    return D().SetOsc(input, address, osc, OS::Scale, divisor);
}
ZKD_API int32_t ZKD_Drv_M_SetOPre(uint32_t input, uint32_t address, uint32_t osc, uint32_t pretrigger)
{
    return D().SetOsc(input, address, osc, OS::Pretrigger, pretrigger);
}
ZKD_API int32_t ZKD_Drv_M_SetOSync(uint32_t input, uint32_t address, uint32_t osc, uint32_t sync)
{
    return D().SetOsc(input, address, osc, OS::Sync, sync);
}
ZKD_API int32_t ZKD_Drv_M_SetOSize(uint32_t input, uint32_t address, uint32_t osc, uint32_t points)
{
    return D().SetOsc(input, address, osc, OS::Size, points);
}
// Arming takes the same route as the oscillograph settings. The 0 merely fills the value place,
// and the flags are not passed on.
ZKD_API int32_t ZKD_Drv_M_OStartEx(uint32_t input, uint32_t address, uint32_t osc, uint32_t /*flags*/)
{
    return D().SetOsc(input, address, osc, OS::Arm, 0);
}
ZKD_API int32_t ZKD_Drv_M_GetOsc(uint32_t input, void* buffer, uint32_t size, uint32_t* count)
{
    return D().GetOsc(input, buffer, size, count);
}

// Start and stop are two selectors with a filler value of 0, unlike TestMode, which hands an
// on/off value to one driver method.
ZKD_API int32_t ZKD_Drv_M_CStart(uint32_t input, uint32_t address)
{
    return D().SetChannel(input, address, CS::CalibStart, 0);
}
ZKD_API int32_t ZKD_Drv_M_CStop(uint32_t input, uint32_t address)
{
    return D().SetChannel(input, address, CS::CalibStop, 0);
}
// The driver receives just the code, so two calls that differ only in step act alike.
ZKD_API int32_t ZKD_Drv_M_SetCAmp(uint32_t input, uint32_t address, uint32_t code, double /*step*/)
{
    return D().SetChannel(input, address, CS::CalibAmp, code);
}
ZKD_API int32_t ZKD_Drv_M_SetCSpeed(uint32_t input, uint32_t address, uint32_t pulsesPerSecond)
{
    return D().SetChannel(input, address, CS::CalibSpeed, pulsesPerSecond);
}
// n goes on 1-based as the caller gave it; nothing here turns it into an array index.
ZKD_API int32_t ZKD_Drv_M_PStart(uint32_t input, uint32_t address, uint32_t n)
{
    return D().SetParam(input, address, n, PS::Start, 0);
}
ZKD_API int32_t ZKD_Drv_M_PStop(uint32_t input, uint32_t address, uint32_t n)
{
    return D().SetParam(input, address, n, PS::Stop, 0);
}
ZKD_API int32_t ZKD_Drv_M_SetPGain(uint32_t input, uint32_t address, uint32_t n, float /*gain*/)
{
    return D().SetParam(input, address, n, PS::Gain, 0);
}
// The packed word is passed on undecoded. For example, 0x00030005 has mantissa 5 and exponent 3,
// which is 5 x 10^3 = 5000 Hz.
ZKD_API int32_t ZKD_Drv_M_SetPSpeed(uint32_t input, uint32_t address, uint32_t n, uint32_t frequency)
{
    return D().SetParam(input, address, n, PS::Speed, frequency);
}

ZKD_API int32_t ZKD_Drv_M_PrefReset(uint32_t input, uint32_t address)
{
    return D().SetPref(input, address, FS::Reset, 0, 0, 0);
}
// SetPref takes an index and then two values; the mode goes into the first value and the index
// stays 0. Mode 5 is 1 + 4: hits that satisfy are kept and the device drops the rest.
ZKD_API int32_t ZKD_Drv_M_PrefFlags(uint32_t input, uint32_t address, uint32_t mode)
{
    return D().SetPref(input, address, FS::Flags, 0, mode, 0);
}
ZKD_API int32_t ZKD_Drv_M_PrefMask(uint32_t input, uint32_t address, uint32_t index, uint32_t andMask)
{
    return D().SetPref(input, address, FS::Mask, index, andMask, 0);
}
// The type given for a row decides the unit of that row's bounds in PrefPrmRange: microseconds for
// type 1, ADC units for type 2.
ZKD_API int32_t ZKD_Drv_M_PrefPrmType(uint32_t input, uint32_t address, uint32_t row, uint32_t type)
{
    return D().SetPref(input, address, FS::Type, row, type, 0);
}
// The one pre-filter call that fills both values of SetPref. The index packs two numbers: row 2
// with bound pair 1 is 2 + 1 x 256 = 258.
ZKD_API int32_t ZKD_Drv_M_PrefPrmRange(uint32_t input, uint32_t address, uint32_t index, uint32_t lower,
                                       uint32_t upper)
{
    return D().SetPref(input, address, FS::Range, index, lower, upper);
}

// The meaning of bank 0 depends on the address: with 0x00010000 device 1 reloads its firmware and
// bank, with 0x00010002 channel 2 of that device is left without a bank.
ZKD_API int32_t ZKD_Drv_M_SetFilterBank(uint32_t input, uint32_t address, uint32_t bank)
{
    return D().SetFilterBank(input, address, bank);
}
// Has no device address, as the bank is kept under its number for the input. It must be loaded
// before a channel can take it through SetFilterBank.
ZKD_API int32_t ZKD_Drv_M_LoadFilterBank(uint32_t input, uint32_t bank, const void* data, uint32_t size)
{
    return D().LoadFilterBank(input, bank, data, size);
}

// size is in bytes but *count is in records: a 1000-byte buffer takes at most 31 records, which
// fill 992 bytes.
ZKD_API int32_t ZKD_Drv_M_GetData(uint32_t input, void* buffer, uint32_t size, uint32_t* count)
{
    return D().GetData(input, buffer, size, count);
}
ZKD_API int32_t ZKD_Drv_M_SetDataEvent(uint32_t input, platform::CEvent* event)
{
    return D().SetDataEvent(input, event);
}
// Calls the same driver method as ZKD_Sim_GetTime, so a caller timing an answer and a test moving
// the clock by hand read one clock.
ZKD_API int32_t ZKD_Drv_M_GetDeviceTime(uint64_t* microseconds)
{
    return D().SimGetTime(microseconds);
}
// The low half of the address is 0xFFFF instead of a channel, so a command to device 3 carries
// 0x0003FFFF.
ZKD_API int32_t ZKD_Drv_M_SetRegs(uint32_t input, uint32_t address, const void* descriptor, const void* block,
                                  uint32_t length)
{
    return D().SetRegs(input, address, descriptor, block, length);
}

ZKD_API int32_t ZKGM_M_Init(uint32_t input, platform::CEvent* event)
{
    return D().NetInit(input, event);
}
ZKD_API int32_t ZKGM_M_Done(uint32_t input)
{
    return D().NetDone(input);
}
// Success is a positive length here, so a caller must not test for 0 as with the other calls: 0
// means that no packet was waiting.
ZKD_API int32_t ZKGM_M_GetData(uint32_t input, uint32_t* source, uint8_t* kind, uint8_t* second,
                               uint32_t* length, void* buffer, uint32_t size)
{
    return D().NetGetData(input, source, kind, second, length, buffer, size);
}
// With the reserved argument left out, length directly follows code in the driver call. Both are
// uint32_t, so the compiler would not notice a swap.
ZKD_API int32_t ZKGM_M_Ctrl(uint32_t input, uint32_t code, uint32_t /*reserved*/, uint32_t length,
                            const void* block, void* answer)
{
    return D().NetCtrl(input, code, length, block, answer);
}
ZKD_API int32_t ZKGM_M_Cmd(uint32_t input, uint32_t /*reserved*/, uint32_t command, uint32_t count,
                           const void* args)
{
    return D().NetCmd(input, command, count, args);
}
