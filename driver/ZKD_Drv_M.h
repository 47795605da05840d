// The acquisition driver library ZKD_Drv_M: the calls the kernel makes to discover, set up and
// read the acquisition devices, backed by simulated devices (see driver/README.md).
//
// Conventions of every call:
// - Arguments are 32-bit. First the input (0..8; always 0 with the controller and standard
//   network transports), then the address: device number (1-based) in the high half, channel of
//   the device in the low half (0 = the whole device or input).
// - The result is 0 on success and one of the ZKD_ERR_* codes of driver/DrvRecords.h otherwise;
//   ZKD_Drv_M_GetInfo answers 0x1003 for an item the device lacks (with the enhanced network
//   transport also for an item whose answer follows as an information packet).
// - Outcomes of device control calls arrive later as events: the registered message given as
//   pair 3 to ZKD_Drv_M_Init (wParam event code, lParam device word = device << 16), or, with
//   the enhanced transport, as packets of kind 30 on the device's input.
// - Every call is thread-safe; none blocks for longer than copying its data.
#pragma once

#include "driver/DrvRecords.h"
#include "platform/Win.h"

#include <cstdint>

namespace platform
{
class CEvent;
}

#if defined(ZKD_DRV_M_BUILD)
#define ZKD_API extern "C" __attribute__((visibility("default")))
#else
#define ZKD_API extern "C"
#endif

// Window/message pairs of ZKD_Drv_M_Init: three window handles, then three message numbers.
// Pair 1 is not used; pair 2 receives the oscillogram notice ("AE: Sdo Message", wParam and
// lParam 0, one notice per captured oscillogram); pair 3 receives the device events.
struct ZKD_TARGETS {
    HWND hWnd[3];
    UINT nMsg[3];
};

// ---- Set-up --------------------------------------------------------------------------------
// Selects the transport: 2 controller, 3 standard network, 5 enhanced network; 0 releases the
// current one (closes every input).
ZKD_API int32_t ZKD_Drv_M_DLL(uint32_t mode);
// Opens one input of the selected transport and keeps the window/message pairs (copied). 0 when
// the transport answers: the simulated devices use that transport.
ZKD_API int32_t ZKD_Drv_M_Init(uint32_t input, const ZKD_TARGETS* targets);
ZKD_API int32_t ZKD_Drv_M_Close(uint32_t input);
// Fills buffer (size >= 16): u32 code at 0, u32 answer length at 4, u32 value at 8, a zero-ended
// 8-bit text (or a second u32) from 12. *length gets the bytes written.
ZKD_API int32_t ZKD_Drv_M_GetInfo(uint32_t input, uint32_t address, uint32_t code, uint32_t reserved,
                                  void* buffer, uint32_t size, uint32_t* length);

// ---- Device control ----------------------------------------------------------------------------
// Start with address 0 starts acquisition on every device of the input; with a device address it
// restarts that device, which then asks to be enabled (event 4116). Stop with address 0 stops the
// input's acquisition. Reset stops everything of the input and drops what it has not delivered.
ZKD_API int32_t ZKD_Drv_M_Start(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_Stop(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_Reset(uint32_t input, uint32_t address = 0);
ZKD_API int32_t ZKD_Drv_M_Enable(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_Disable(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_Relogin(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_TestMode(uint32_t input, uint32_t address, uint32_t on);

// ---- Channel settings ------------------------------------------------------------------------
ZKD_API int32_t ZKD_Drv_M_SetGain(uint32_t input, uint32_t address, int32_t gainDb);
ZKD_API int32_t ZKD_Drv_M_SetHPF(uint32_t input, uint32_t address, uint32_t index);
ZKD_API int32_t ZKD_Drv_M_SetLPF(uint32_t input, uint32_t address, uint32_t index);
ZKD_API int32_t ZKD_Drv_M_SetZero(uint32_t input, uint32_t address, int32_t offset);
ZKD_API int32_t ZKD_Drv_M_SetOThresh(uint32_t input, uint32_t address, uint32_t osc, uint32_t threshold);

// ---- Oscillographs (osc = oscillograph number 1 or 2) -------------------------------------------
ZKD_API int32_t ZKD_Drv_M_SetOScale(uint32_t input, uint32_t address, uint32_t osc, uint32_t divisor);
ZKD_API int32_t ZKD_Drv_M_SetOPre(uint32_t input, uint32_t address, uint32_t osc, uint32_t pretrigger);
ZKD_API int32_t ZKD_Drv_M_SetOSync(uint32_t input, uint32_t address, uint32_t osc, uint32_t sync);
ZKD_API int32_t ZKD_Drv_M_SetOSize(uint32_t input, uint32_t address, uint32_t osc, uint32_t points);
// Arms the oscillograph for one capture; a captured wave is announced by the oscillogram notice.
ZKD_API int32_t ZKD_Drv_M_OStartEx(uint32_t input, uint32_t address, uint32_t osc, uint32_t flags);
// Copies the oldest captured wave (DrvOscBlockHead, then its samples) into buffer; *count gets
// the bytes copied, 0 when nothing waits.
ZKD_API int32_t ZKD_Drv_M_GetOsc(uint32_t input, void* buffer, uint32_t size, uint32_t* count);

// ---- Calibrator and parametric inputs (n = parametric input 1..4) ------------------------------
ZKD_API int32_t ZKD_Drv_M_CStart(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_CStop(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_SetCAmp(uint32_t input, uint32_t address, uint32_t code, double step = 0.0);
ZKD_API int32_t ZKD_Drv_M_SetCSpeed(uint32_t input, uint32_t address, uint32_t pulsesPerSecond);
ZKD_API int32_t ZKD_Drv_M_PStart(uint32_t input, uint32_t address, uint32_t n);
ZKD_API int32_t ZKD_Drv_M_PStop(uint32_t input, uint32_t address, uint32_t n);
ZKD_API int32_t ZKD_Drv_M_SetPGain(uint32_t input, uint32_t address, uint32_t n, float gain);
// frequency: low half the mantissa, high half the power of ten of the sampling rate in Hz.
ZKD_API int32_t ZKD_Drv_M_SetPSpeed(uint32_t input, uint32_t address, uint32_t n, uint32_t frequency);

// ---- Hardware pre-filter -------------------------------------------------------------------------
// Types: 1 duration (us), 2 amplitude (ADC), 3 rise time (us), 4 counts, 5 energy; 0 unused.
// Range index = row + bound pair x 256. Mode: 1 keep the hits that satisfy, 3 keep the others;
// with +4 the device drops the other hits, without it passes every hit.
ZKD_API int32_t ZKD_Drv_M_PrefReset(uint32_t input, uint32_t address);
ZKD_API int32_t ZKD_Drv_M_PrefFlags(uint32_t input, uint32_t address, uint32_t mode);
ZKD_API int32_t ZKD_Drv_M_PrefMask(uint32_t input, uint32_t address, uint32_t index, uint32_t andMask);
ZKD_API int32_t ZKD_Drv_M_PrefPrmType(uint32_t input, uint32_t address, uint32_t row, uint32_t type);
ZKD_API int32_t ZKD_Drv_M_PrefPrmRange(uint32_t input, uint32_t address, uint32_t index, uint32_t lower,
                                       uint32_t upper);

// ---- Filter banks --------------------------------------------------------------------------------
// Device address with bank 0: reload the board's firmware and bank (load events 8224.., 8225);
// bank 0xFFFFFFFF: re-apply. Channel address: the channel takes that loaded bank (0 = none).
ZKD_API int32_t ZKD_Drv_M_SetFilterBank(uint32_t input, uint32_t address, uint32_t bank);
// Keeps a copy of a filter-bank file (magic "ZKNF") under its bank number.
ZKD_API int32_t ZKD_Drv_M_LoadFilterBank(uint32_t input, uint32_t bank, const void* data, uint32_t size);

// ---- Data and module commands ------------------------------------------------------------------
// Copies whole records (stride 32) into buffer; *count gets the number of records.
ZKD_API int32_t ZKD_Drv_M_GetData(uint32_t input, void* buffer, uint32_t size, uint32_t* count);
// Our addition: hands over an auto-reset event (input 0) that the driver sets whenever records
// wait for ZKD_Drv_M_GetData, so that the reader may block on it instead of polling; null takes it
// back. It is also set when the simulated clock is moved by hand and when a stress stream begins.
// The caller keeps the event alive until it has taken it back.
ZKD_API int32_t ZKD_Drv_M_SetDataEvent(uint32_t input, platform::CEvent* event);
// Our addition: the devices' own time in microseconds since the driver was opened, the clock their
// answers, events and records come by (with simulated devices the simulation's clock, which a test
// may move by hand). A wait for a device's answer counts its time-out on it too. ZKD_ERR_NOT_INIT
// while no input is open.
ZKD_API int32_t ZKD_Drv_M_GetDeviceTime(uint64_t* microseconds);
// Module command: address = device << 16 | 0xFFFF, descriptor DrvRegsDescriptor, block
// DrvModuleCommand, length 64.
ZKD_API int32_t ZKD_Drv_M_SetRegs(uint32_t input, uint32_t address, const void* descriptor, const void* block,
                                  uint32_t length);

// ---- Enhanced network inputs ---------------------------------------------------------------------
// Init hands over the input's auto-reset event, which the driver signals whenever packets wait.
ZKD_API int32_t ZKGM_M_Init(uint32_t input, platform::CEvent* event);
ZKD_API int32_t ZKGM_M_Done(uint32_t input);
// One packet: > 0 its length in bytes (payload in buffer), 0 none waiting, < 0 failure (a packet
// larger than the buffer is dropped).
ZKD_API int32_t ZKGM_M_GetData(uint32_t input, uint32_t* source, uint8_t* kind, uint8_t* second,
                               uint32_t* length, void* buffer, uint32_t size);
// Code 8: connect (block: u16 16, four IPv4 bytes; answer gets the 4-byte connection identifier)
// or disconnect (block: u16 8, the identifier high byte first).
ZKD_API int32_t ZKGM_M_Ctrl(uint32_t input, uint32_t code, uint32_t reserved, uint32_t length,
                            const void* block, void* answer);
ZKD_API int32_t ZKGM_M_Cmd(uint32_t input, uint32_t reserved, uint32_t command, uint32_t count,
                           const void* args);

// ---- Simulation control (our own; not part of the acquisition interface) ------------------------
// These select and drive the simulated devices, for tests and for the program's settings. They
// take effect at the next ZKD_Drv_M_DLL/ZKD_Drv_M_Init unless stated.
//
// Uses the settings file at path (see driver/README.md); nullptr or "" returns to the built-in
// default; "none" means no devices at all. Without a call the environment variable
// ZK_SIM_SCENARIO decides the same way. Fails (and keeps the previous choice) on a bad file.
ZKD_API int32_t ZKD_Sim_SetScenarioFile(const char* path);
// The same from a text in memory.
ZKD_API int32_t ZKD_Sim_SetScenarioText(const char* text);
// Overrides the scenario's seed.
ZKD_API int32_t ZKD_Sim_SetSeed(uint32_t seed);
// Simulated seconds per real second (1 = real time); 0 = manual clock driven by ZKD_Sim_Advance.
// Takes effect at once.
ZKD_API int32_t ZKD_Sim_SetSpeed(double factor);
// Manual clock: moves the simulated time forward and delivers everything due. Takes effect at once.
ZKD_API int32_t ZKD_Sim_Advance(uint32_t microseconds);
// Simulated time in microseconds since the transport was opened.
ZKD_API int32_t ZKD_Sim_GetTime(uint64_t* microseconds);
// Stress setting: running devices stream hits as fast as they are read. Takes effect at once.
ZKD_API int32_t ZKD_Sim_SetStress(int32_t on);
// Makes a device (channel half 0) or one channel stop answering commands. Takes effect at once.
ZKD_API int32_t ZKD_Sim_SetSilent(uint32_t input, uint32_t address, int32_t silent);
// Gives a device's controller (address: device << 16) another name. A network device that is
// connected reports the new name at once, unasked, as it reports every controller's name after
// its connection. Enhanced transport only.
ZKD_API int32_t ZKD_Sim_RenameController(uint32_t input, uint32_t address, uint32_t name);
// True positions of the scenario's sources, for checks against located events: coordinates in
// the object's own (see driver/README.md: plate x, y; cylinder and vessel arc length around and
// axial or meridian position; sphere longitude, latitude in degrees; cone azimuth in degrees and
// distance along its side; line x; volume x, y, z; lengths in metres), emission rate in Hz,
// amplitude in dB re 1 uV at the source.
struct ZKD_SIM_SOURCE {
    double x;
    double y;
    double rateHz;
    double amplitudeDb;
    double z;
};
ZKD_API int32_t ZKD_Sim_GetSourceCount(uint32_t* count);
ZKD_API int32_t ZKD_Sim_GetSource(uint32_t index, ZKD_SIM_SOURCE* source);
// The scenario's sensors, device after device and channel after channel: the device's input and
// number, the channel's number on its device, whether its sensor is off, and its place.
struct ZKD_SIM_SENSOR {
    uint32_t input;
    uint32_t address;
    uint32_t channel;
    int32_t deaf;
    double x;
    double y;
    double z;
};
ZKD_API int32_t ZKD_Sim_GetSensorCount(uint32_t* count);
ZKD_API int32_t ZKD_Sim_GetSensor(uint32_t index, ZKD_SIM_SENSOR* sensor);
// The length in metres of the path a wave takes between two points of the chosen scenario's
// object (coordinates as above, {x, y, z}).
ZKD_API int32_t ZKD_Sim_GetDistance(const double* a, const double* b, double* metres);
// The last module command handed to ZKD_Drv_M_SetRegs with a descriptor, a block and a length of at
// least 64 bytes, as it arrived, whatever the call's result: its input, address word, the 16-byte
// descriptor and the 64-byte block (each pointer may be null). ZKD_ERR_NOT_INIT before the first.
ZKD_API int32_t ZKD_Sim_GetLastRegs(uint32_t* input, uint32_t* address, void* descriptor, void* block);
// The hit log: every hit record the simulated devices hand to a transport (what a reader can get),
// in delivery order, with its input. On clears the log and starts it; off stops it and keeps it.
// At most ZKD_SIM_HIT_LOG_MAX hits are kept.
struct ZKD_SIM_HIT {
    uint32_t input;
    uint8_t record[32];
};
constexpr uint32_t ZKD_SIM_HIT_LOG_MAX = 1u << 20;
ZKD_API int32_t ZKD_Sim_SetHitLog(int32_t on);
// Copies up to max logged hits from index first on; *count gets the number copied (hits may be
// null to ask for the number logged from first on).
ZKD_API int32_t ZKD_Sim_GetHitLog(uint32_t first, ZKD_SIM_HIT* hits, uint32_t max, uint32_t* count);
// How far the reader of an input has got, for tests that move the clock by hand: *pending gets the
// records (controller and standard network transports, input 0) or packets (enhanced transport)
// waiting on the input, *emptyReads the number of reads of the input that found nothing so far
// (either pointer may be null). A read that found nothing, counted after a moment at which nothing
// waited, tells that the reader had handled everything it took before that moment.
ZKD_API int32_t ZKD_Sim_GetReads(uint32_t input, uint32_t* pending, uint32_t* emptyReads);
// Closes every input and forgets the devices (the next DLL/Init starts afresh) and the data event.
ZKD_API int32_t ZKD_Sim_Shutdown();
