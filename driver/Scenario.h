// What the simulated acquisition system consists of: the test object, the devices with their
// channels and sensors, the sources and the loading curve. Filled by CScenarioParser from a
// settings file (or the built-in default) and read by the simulation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zkdrv
{

// The test object. Plate: flat; cylinder: a shell without ends; vessel: a cylindrical shell closed
// by an elliptic head at either end (a head of depth 0 leaves that end open); sphere; cone: a
// conical shell between two rims; line: a pipe or rod seen as one-dimensional; volume: a solid
// body the waves cross in straight lines.
enum class ObjectShape { Plate, Cylinder, Sphere, Line, Vessel, Cone, Volume };

// Transport the simulated devices are reached by (the value of ZKD_Drv_M_DLL that finds them).
enum class SimTransport { Controller = 2, Network = 3, Enhanced = 5 };

// A point in the object's coordinates (see CGeometry); z only in a volume.
struct SimPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct SimObject {
    ObjectShape shape = ObjectShape::Plate;
    double width = 2.0;       // plate: metres along x
    double height = 1.0;      // plate: metres along y
    double radius = 1.0;      // cylinder, vessel and sphere; the cone's first rim: metres
    double radius2 = 0.5;     // cone: radius of the second rim, metres
    double length = 4.0;      // cylinder and vessel shell (axial), line, cone (along its side): metres
    double head1 = 0.5;       // vessel: depth of the head at y = 0 along the axis, metres (0: open end)
    double head2 = 0.5;       // vessel: depth of the head at the other end
    double velocity = 3000.0; // wave speed, m/s
    double attenuation = 4.0; // dB per metre
};

struct SimChannelConfig {
    SimPoint position;
    bool placed = false;  // the settings file gave the position
    bool silent = false;  // answers no command
    bool deaf = false;    // its sensor is off: it hears no wave, its pulser reaches no sensor
    double noiseUv = 4.0; // background noise, microvolts RMS at the sensor
};

struct SimDeviceConfig {
    // Values marked "by kind" are filled from the kind when the settings file leaves them out.
    uint16_t kind = 3;        // device kind of the hardware manager (1..7)
    uint16_t typeCode = 0;    // answer to information 0x102021 (0: by kind)
    std::string name;         // device name, text of information 3 ("": by kind)
    uint32_t input = 0;       // network input (enhanced transport), else 0
    uint16_t address = 1;     // device number on its input
    int32_t moduleFlags = -1; // module flags of the channel header (0x1001 network form; by kind)
    int32_t deviceFlags = -1; // device flags of the device header (by kind)
    int32_t firmware = -1;    // module version number of the channel header (by kind)
    uint32_t controllerVersion = 0x01020000;
    uint32_t displayName = 0;     // answer to information 0x102020 (0 = the device number)
    int32_t startCommands = -1;   // answer to 0x201080: takes module start commands 20, 21 (by kind)
    uint32_t intervalCommand = 1; // answer to 0x2010A0: takes module command 22
    uint16_t quantumCode = 0;     // time-quantum code of hit durations (0/1: 1 us, 2: 2, 4: 0.5, 6: 0.25)
    int32_t gainRef = -1;         // gain reference in dB (-1: by kind, 26 for kinds 3, 4, 5, 7, else 34)
    double adcStepUv = 0.0;       // 0: by kind (61.03515625 for kinds 2-5 and 7, else 305.17578125)
    uint32_t baseKHz = 0;         // oscillograph base sampling frequency, 0: by kind
    std::string ip;               // enhanced transport: IPv4 address of its network device ("" = any)
    bool silent = false;          // answers no command
    double failAfterS = 0.0;      // fails this long after an acquisition start (0 = never)
    uint8_t failStatus = 0x11;    // device status byte of the failure (0x11 short circuit)
    uint32_t radioStations = 0;   // radio stations reporting their state with each timer record (0-14)
    std::vector<SimChannelConfig> channels;
};

struct SimSourceConfig {
    SimPoint position;
    double rateHz = 1.0;       // mean emission rate (Poisson)
    double periodS = 0.0;      // > 0: emits every period instead, from start + period / 2
    double amplitudeDb = 80.0; // dB re 1 uV at the source
    double spreadDb = 4.0;     // standard deviation of the amplitude, dB
    double riseUs = 20.0;      // rise time of the burst at the source
    double decayUs = 300.0;    // decay time constant of the burst envelope
    double freqKHz = 150.0;    // carrier frequency
    double startS = 0.0;       // active from this simulated second
    double stopS = 0.0;        // ... to this one (0 = no end)
    bool followsLoad = false;  // emits only while the load rises above its previous maximum
};

struct SimLoadPoint {
    double timeS = 0.0;
    double value = 0.0;
};

// The loading curve seen by one parametric input (physical value = k1 x raw + k2).
struct SimLoadConfig {
    uint32_t inputNumber = 1; // parametric input 1..4
    double k1 = 1.563;
    double k2 = -3200.0;
    std::vector<SimLoadPoint> curve;
};

// A network device (enhanced transport) that loses its link at a simulated time and, when back is
// given, can be connected again from then on.
struct SimOutageConfig {
    uint32_t input = 0; // network input 0..8
    double atS = 0.0;   // simulated seconds since the transport was opened
    double backS = 0.0; // 0: the link stays down
};

struct SimScenario {
    bool none = false; // no devices at all
    uint32_t seed = 1;
    double speed = 1.0;
    bool stress = false;
    uint32_t ackDelayMs = 20;   // delay of confirmations and events, simulated ms
    uint32_t intervalMs = 1000; // averaging interval until module command 22 sets one
    uint32_t driverVersion = 0x01030105;
    uint32_t timerPeriodMs = 1000; // module timer records
    bool syncTimers = false;       // emit synchronisation timer records while running
    SimTransport transport = SimTransport::Controller;
    SimObject object;
    std::vector<SimDeviceConfig> devices;
    std::vector<SimSourceConfig> sources;
    std::vector<SimLoadConfig> loads;
    std::vector<SimOutageConfig> outages;
};

} // namespace zkdrv
