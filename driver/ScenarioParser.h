// Reads the settings file of the simulated acquisition system.
//
// Format: lines "key = value" grouped in sections "[name]"; "#" or ";" start a comment; blank
// lines are ignored; numbers are decimal or 0x-hex; lists are separated by commas. Sections:
//   [simulation]  seed, speed (simulated s per real s), stress (0/1), ack_delay_ms, interval_ms,
//                 transport (controller | network | enhanced), driver_version, timer_ms,
//                 sync_timers (0/1)
//   [object]      shape (plate | cylinder | sphere | line), width, height, radius, length (m),
//                 velocity (m/s), attenuation (dB/m)
//   [device]      one per device, in device order: kind (1-7), type (type code), name, channels,
//                 input, address, module_flags, device_flags, firmware, controller_version,
//                 display_name, start_commands, interval_command, quantum, gain_ref, adc_step_uv,
//                 base_khz, ip, silent, silent_channels (list), noise_uv, ch1 .. chN (sensor
//                 position "x, y"; channels without one are spread over the object)
//   [source]      x, y, rate (Hz), amplitude (dB re 1 uV), spread (dB), rise_us, decay_us,
//                 freq_khz, start, stop (s), follows_load (0/1)
//   [load]        input (1-4), k1, k2 (value = k1 x raw + k2), curve ("t:value, t:value, ...", s)
// Unknown sections or keys and malformed values are errors (a typo must not pass unnoticed).
#pragma once

#include "Scenario.h"

#include <string>

namespace zkdrv
{

class CScenarioParser
{
public:
    // The built-in default: one 8-channel board on a steel plate, three sources and a slow
    // pressure ramp on parametric input 1.
    static const char* DefaultText();

    // Parses text into scenario (replacing it). False with a message naming the line on error.
    static bool Parse(const std::string& text, SimScenario& scenario, std::string& error);
    // Reads and parses a file (at most 1 MiB). "none" (any case) gives the empty system.
    static bool Load(const std::string& path, SimScenario& scenario, std::string& error);
    // The scenario chosen by the environment: ZK_SIM_SCENARIO names a file or is "none"; unset or
    // empty gives the default. A bad file gives the default and the message in error.
    static SimScenario FromEnvironment(std::string& error);

private:
    // onLines: the devices are reached over a network transport, their channels being modules on
    // a line.
    static void FillDeviceDefaults(SimDeviceConfig& device, bool onLines);
    static void PlaceSensors(SimScenario& scenario);
};

} // namespace zkdrv
