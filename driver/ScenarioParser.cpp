/*
 * Turns the text of a settings file into a checked SimScenario, or into an error message that says
 * where the text went wrong. Load reads the file and hands its text to Parse, which sends each
 * "key = value" line to the Set function of the current section; these convert and range-check the
 * value through CLineReader. Once all lines are read, Parse fills the defaults that depend on kind
 * and transport, then checks rules that span several entries, then places the remaining sensors,
 * and finally tests positions against the object. That order matters, since sections may come in
 * any order and each step uses what the step before completed.
 */
#include "ScenarioParser.h"

#include "Geometry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zkdrv
{

namespace
{

// 1 MiB in bytes (1048576). Load compares after each block it appends, so a file of exactly this
// size still passes.
constexpr size_t kMaxFileSize = 1 << 20;
constexpr size_t kMaxDevices = 64;
constexpr size_t kMaxChannels = 64;
constexpr size_t kMaxSources = 1000;
constexpr size_t kMaxCurvePoints = 10000;

// Goes through the same Parse as a user's file, so the same rules bind it, such as "channels"
// before "noise_uv" and "ch1". FromEnvironment does not look at the result of parsing it, so an
// edit that breaks it would leave the caller with a scenario without devices.
const char kDefaultText[] = R"(# One 8-channel board on a 2 x 1 m steel plate.
[simulation]
seed = 1
speed = 1
transport = controller
interval_ms = 1000

[object]
shape = plate
width = 2.0
height = 1.0
velocity = 3000
attenuation = 4

[device]
kind = 3
channels = 8
noise_uv = 4
ch1 = 0.1, 0.1
ch2 = 0.7, 0.1
ch3 = 1.3, 0.1
ch4 = 1.9, 0.1
ch5 = 0.1, 0.9
ch6 = 0.7, 0.9
ch7 = 1.3, 0.9
ch8 = 1.9, 0.9

# A weld defect, a corrosion spot, and crack growth that follows the pressure (Kaiser effect).
[source]
x = 0.5
y = 0.4
rate = 2
amplitude = 76

[source]
x = 1.45
y = 0.65
rate = 0.5
amplitude = 84
decay_us = 500

[source]
x = 1.0
y = 0.3
rate = 6
amplitude = 70
rise_us = 10
decay_us = 150
follows_load = 1

# Pressure on parametric input 1 (kPa with the kernel's default scale): 0 to 40 MPa in an hour.
[load]
input = 1
k1 = 1.563
k2 = -3200
curve = 0:0, 3600:40000
)";

// The casts to unsigned char are needed because std::isspace is undefined for negative values,
// which a plain char can hold for non-ASCII text. A string of blanks gives an empty one.
std::string Trim(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Returns at least one part, even for an empty string, and keeps empty parts: "1,,2" gives "1", ""
// and "2". A stray or trailing separator therefore reaches the number readers as an empty string,
// which they refuse.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(Trim(cur));
    return parts;
}

// The whole string must be a number: "3m" stops at the "m" and fails, "1e999" fails through errno,
// and "nan" or "inf" through isfinite. errno is cleared first because strtod does not reset it on
// success. out keeps its value on failure.
bool ToDouble(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The minus sign is refused up front because strtoull accepts it and wraps the result to a huge
// positive number. Base 0 takes the base from the prefix, so 0x10 is 16 and 010 is octal, giving
// 8. out is written only on success.
bool ToUnsigned(const std::string& s, uint64_t limit, uint64_t& out)
{
    if (s.empty() || s[0] == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != '\0' || v > limit)
        return false;
    out = v;
    return true;
}

// Reads the values of one "key = value" line into the scenario; false with a reason.
class CLineReader
{
public:
    // Keeps references to the three strings, so a reader must not outlive them. The Set functions
    // create one as a local for a single line.
    CLineReader(const std::string& key, const std::string& value, std::string& why)
        : m_key(key), m_value(value), m_why(why)
    {
    }

    // Both limits are allowed values. A refused value leaves out as it was and puts the permitted
    // range in the message.
    bool Dbl(double& out, double lo, double hi)
    {
        double v = 0;
        if (!ToDouble(m_value, v) || v < lo || v > hi)
            return Fail("a number from " + Num(lo) + " to " + Num(hi));
        out = v;
        return true;
    }
    // hi must fit into T, because the cast would silently cut off higher bits. For example,
    // failStatus is a uint8_t and is read with a limit of 0x77.
    template <typename T> bool Uns(T& out, uint64_t lo, uint64_t hi)
    {
        uint64_t v = 0;
        if (!ToUnsigned(m_value, hi, v) || v < lo)
            return Fail("a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<T>(v);
        return true;
    }
    // Reads through double, which holds every int32_t exactly, so that signs work and the range
    // test comes before the cast. Unlike Uns, it also takes forms such as "20.0" or "2e1" for 20.
    bool Int(int32_t& out, int32_t lo, int32_t hi)
    {
        double v = 0;
        if (!ToDouble(m_value, v) || v != std::floor(v) || v < lo || v > hi)
            return Fail("a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<int32_t>(v);
        return true;
    }
    bool Flag(bool& out)
    {
        uint32_t v = 0;
        if (!Uns(v, 0, 1))
            return false;
        out = v != 0;
        return true;
    }
    // Fills a local point first, so p is not left half written when a later coordinate is
    // malformed. With two numbers z becomes 0. Whether the point lies on the object is tested at
    // the end of Parse, when the object is known.
    bool Point(SimPoint& p)
    {
        const auto parts = Split(m_value, ',');
        SimPoint q;
        if ((parts.size() != 2 && parts.size() != 3) || !ToDouble(parts[0], q.x) ||
            !ToDouble(parts[1], q.y) || (parts.size() == 3 && !ToDouble(parts[2], q.z)))
            return Fail("two numbers \"x, y\" (three, \"x, y, z\", in a volume)");
        p = q;
        return true;
    }
    // Returns false so that callers can report and leave in one statement. The reason names the
    // key; Parse puts the line number in front of it.
    bool Fail(const std::string& what)
    {
        m_why = "\"" + m_key + "\" needs " + what;
        return false;
    }

private:
    // A stream prints limits in short form, 0.001 as "0.001", where std::to_string would give
    // "0.001000".
    static std::string Num(double v)
    {
        std::ostringstream o;
        o << v;
        return o.str();
    }
    const std::string& m_key;
    const std::string& m_value;
    std::string& m_why;
};

// A repeated key overwrites the earlier value, and keys that are left out keep the defaults of
// SimScenario. The key arrives in lower case from Parse, but the value does not, hence the Lower
// call for the transport name.
bool SetSimulation(SimScenario& sc, const std::string& key, const std::string& value, std::string& why)
{
    CLineReader r(key, value, why);
    if (key == "seed")
        return r.Uns(sc.seed, 0, 0xFFFFFFFFu);
    if (key == "speed")
        return r.Dbl(sc.speed, 0.0, 1.0e6);
    if (key == "stress")
        return r.Flag(sc.stress);
    if (key == "ack_delay_ms")
        return r.Uns(sc.ackDelayMs, 0, 60000);
    if (key == "interval_ms")
        return r.Uns(sc.intervalMs, 10, 3600000);
    if (key == "driver_version")
        return r.Uns(sc.driverVersion, 0, 0xFFFFFFFFu);
    if (key == "timer_ms")
        return r.Uns(sc.timerPeriodMs, 10, 3600000);
    if (key == "sync_timers")
        return r.Flag(sc.syncTimers);
    if (key == "transport") {
        const std::string v = Lower(value);
        if (v == "controller")
            sc.transport = SimTransport::Controller;
        else if (v == "network")
            sc.transport = SimTransport::Network;
        else if (v == "enhanced")
            sc.transport = SimTransport::Enhanced;
        else
            return r.Fail("controller, network or enhanced");
        return true;
    }
    why = "unknown key \"" + key + "\"";
    return false;
}

// Checks each value on its own and accepts sizes the chosen shape does not use, since the shape
// may be given on a later line. CGeometry::Valid judges the object as a whole after the last line.
bool SetObject(SimObject& o, const std::string& key, const std::string& value, std::string& why)
{
    CLineReader r(key, value, why);
    if (key == "shape") {
        const std::string v = Lower(value);
        if (v == "plate")
            o.shape = ObjectShape::Plate;
        else if (v == "cylinder")
            o.shape = ObjectShape::Cylinder;
        else if (v == "sphere")
            o.shape = ObjectShape::Sphere;
        else if (v == "line")
            o.shape = ObjectShape::Line;
        else if (v == "vessel")
            o.shape = ObjectShape::Vessel;
        else if (v == "cone")
            o.shape = ObjectShape::Cone;
        else if (v == "volume")
            o.shape = ObjectShape::Volume;
        else
            return r.Fail("plate, cylinder, vessel, sphere, cone, line or volume");
        return true;
    }
    if (key == "width")
        return r.Dbl(o.width, 0.001, 1.0e4);
    if (key == "height")
        return r.Dbl(o.height, 0.001, 1.0e4);
    if (key == "radius")
        return r.Dbl(o.radius, 0.001, 1.0e4);
    if (key == "radius2")
        return r.Dbl(o.radius2, 0.0, 1.0e4);
    if (key == "length")
        return r.Dbl(o.length, 0.001, 1.0e5);
    if (key == "head1")
        return r.Dbl(o.head1, 0.0, 1.0e4);
    if (key == "head2")
        return r.Dbl(o.head2, 0.0, 1.0e4);
    if (key == "velocity")
        return r.Dbl(o.velocity, 10.0, 20000.0);
    if (key == "attenuation")
        return r.Dbl(o.attenuation, 0.0, 1000.0);
    why = "unknown key \"" + key + "\"";
    return false;
}

// Values left out keep their "by kind" marker (-1, 0 or an empty string) until FillDeviceDefaults
// replaces it, so "kind" may come after the values it would otherwise decide. Channel settings do
// depend on order: they address entries of d.channels, which is empty until "channels" has been
// read.
bool SetDevice(SimDeviceConfig& d, const std::string& key, const std::string& value, std::string& why)
{
    CLineReader r(key, value, why);
    if (key == "kind")
        return r.Uns(d.kind, 1, 7);
    if (key == "type")
        return r.Uns(d.typeCode, 0, 0xFFFF);
    if (key == "name") {
        d.name = value;
        return true;
    }
    if (key == "channels") {
        size_t n = 0;
        if (!r.Uns(n, 1, kMaxChannels))
            return false;
        // Resizing keeps the settings of channels that already exist and gives added ones the
        // defaults of SimChannelConfig; a smaller number drops the last channels.
        d.channels.resize(n);
        return true;
    }
    if (key == "input")
        return r.Uns(d.input, 0, 8);
    if (key == "address")
        return r.Uns(d.address, 1, 0xFFFE);
    if (key == "module_flags")
        return r.Int(d.moduleFlags, 0, 0xFFFF);
    if (key == "device_flags")
        return r.Int(d.deviceFlags, 0, 0xFFFF);
    if (key == "firmware")
        return r.Int(d.firmware, 0, 0xFFFF);
    if (key == "controller_version")
        return r.Uns(d.controllerVersion, 0, 0xFFFFFFFFu);
    if (key == "display_name")
        return r.Uns(d.displayName, 0, 0xFFFF);
    if (key == "start_commands")
        return r.Int(d.startCommands, 0, 1);
    if (key == "interval_command")
        return r.Uns(d.intervalCommand, 0, 1);
    if (key == "quantum") {
        if (!r.Uns(d.quantumCode, 0, 7))
            return false;
        return true;
    }
    if (key == "gain_ref")
        return r.Int(d.gainRef, 0, 100);
    if (key == "adc_step_uv")
        return r.Dbl(d.adcStepUv, 0.001, 100000.0);
    if (key == "base_khz")
        return r.Uns(d.baseKHz, 100, 20000);
    if (key == "ip") {
        // b only receives the checked numbers; the address is stored as text. An empty value
        // splits into one part and is refused, so "any address" is expressed by leaving the key
        // out.
        const auto parts = Split(value, '.');
        uint64_t b = 0;
        if (parts.size() != 4)
            return r.Fail("an IPv4 address a.b.c.d");
        for (const auto& p : parts)
            if (!ToUnsigned(p, 255, b))
                return r.Fail("an IPv4 address a.b.c.d");
        d.ip = value;
        return true;
    }
    if (key == "silent")
        return r.Flag(d.silent);
    if (key == "fail_after")
        return r.Dbl(d.failAfterS, 0.0, 1.0e7);
    if (key == "fail_status")
        return r.Uns(d.failStatus, 1, 0x77);
    if (key == "radio_stations")
        return r.Uns(d.radioStations, 0, 14);
    if (key == "silent_channels") {
        for (const auto& part : Split(value, ',')) {
            uint64_t ch = 0;
            // Channel numbers start at 1. Zero must be refused here because ch - 1 would wrap
            // round and index far outside the vector. Before "channels" the limit is 0, so no
            // number passes.
            if (!ToUnsigned(part, d.channels.size(), ch) || ch == 0)
                return r.Fail("channel numbers of this device (set \"channels\" first)");
            d.channels[ch - 1].silent = true;
        }
        return true;
    }
    if (key == "deaf_channels") {
        for (const auto& part : Split(value, ',')) {
            uint64_t ch = 0;
            if (!ToUnsigned(part, d.channels.size(), ch) || ch == 0)
                return r.Fail("channel numbers of this device (set \"channels\" first)");
            d.channels[ch - 1].deaf = true;
        }
        return true;
    }
    if (key == "noise_uv") {
        double v = 0;
        if (!r.Dbl(v, 0.0, 1.0e6))
            return false;
        // Reaches the channels that exist when this line is read, so it belongs after "channels";
        // channels added later start with the default noise of 4 microvolts.
        for (auto& ch : d.channels)
            ch.noiseUv = v;
        return true;
    }
    // Must stay below the test for "channels", which starts with the same two letters and would be
    // taken here as a channel called "annels". The length test sends a bare "ch" on to the
    // unknown-key message.
    if (key.size() > 2 && key.compare(0, 2, "ch") == 0) {
        uint64_t ch = 0;
        if (!ToUnsigned(key.substr(2), d.channels.size(), ch) || ch == 0) {
            why = "\"" + key + "\" names no channel of this device (set \"channels\" first)";
            return false;
        }
        // Marks the channel so that PlaceSensors leaves it alone. Setting the mark before the
        // position has been read does no harm, because a failure makes Parse drop the whole
        // scenario.
        d.channels[ch - 1].placed = true;
        return r.Point(d.channels[ch - 1].position);
    }
    why = "unknown key \"" + key + "\"";
    return false;
}

// The coordinate limits are deliberately wider than a typical object, as the real test against its
// surface follows in Parse. "period" cannot be set to 0, so random emission at the mean rate is
// chosen by leaving that key out.
bool SetSource(SimSourceConfig& s, const std::string& key, const std::string& value, std::string& why)
{
    CLineReader r(key, value, why);
    if (key == "x")
        return r.Dbl(s.position.x, -1.0e5, 1.0e5);
    if (key == "y")
        return r.Dbl(s.position.y, -1.0e5, 1.0e5);
    if (key == "z")
        return r.Dbl(s.position.z, -1.0e5, 1.0e5);
    if (key == "rate")
        return r.Dbl(s.rateHz, 0.0, 1.0e5);
    if (key == "period")
        return r.Dbl(s.periodS, 1.0e-5, 1.0e6);
    if (key == "amplitude")
        return r.Dbl(s.amplitudeDb, 0.0, 140.0);
    if (key == "spread")
        return r.Dbl(s.spreadDb, 0.0, 40.0);
    if (key == "rise_us")
        return r.Dbl(s.riseUs, 0.1, 10000.0);
    if (key == "decay_us")
        return r.Dbl(s.decayUs, 1.0, 100000.0);
    if (key == "freq_khz")
        return r.Dbl(s.freqKHz, 1.0, 2000.0);
    if (key == "start")
        return r.Dbl(s.startS, 0.0, 1.0e9);
    if (key == "stop")
        return r.Dbl(s.stopS, 0.0, 1.0e9);
    if (key == "follows_load")
        return r.Flag(s.followsLoad);
    why = "unknown key \"" + key + "\"";
    return false;
}

bool SetLoad(SimLoadConfig& l, const std::string& key, const std::string& value, std::string& why)
{
    CLineReader r(key, value, why);
    if (key == "input")
        return r.Uns(l.inputNumber, 1, 4);
    if (key == "k1") {
        if (!r.Dbl(l.k1, -1.0e9, 1.0e9))
            return false;
        // The physical value is k1 x raw + k2, so with k1 = 0 each raw value would give the same
        // result and no raw value could be worked out from a point of the curve.
        if (l.k1 == 0.0)
            return r.Fail("a non-zero number");
        return true;
    }
    if (key == "k2")
        return r.Dbl(l.k2, -1.0e9, 1.0e9);
    if (key == "curve") {
        // A second "curve" line replaces the first instead of extending it.
        l.curve.clear();
        for (const auto& part : Split(value, ',')) {
            const auto tv = Split(part, ':');
            SimLoadPoint p;
            // Times must rise strictly, so two neighbouring points span more than zero seconds:
            // "0:0, 3600:40000" passes and "0:0, 0:5" does not. An empty value yields a part
            // without a colon and is refused, so an accepted curve has at least one point.
            if (tv.size() != 2 || !ToDouble(tv[0], p.timeS) || !ToDouble(tv[1], p.value) || p.timeS < 0 ||
                (!l.curve.empty() && p.timeS <= l.curve.back().timeS) || l.curve.size() >= kMaxCurvePoints)
                return r.Fail("points \"t:value\" with rising times");
            l.curve.push_back(p);
        }
        return true;
    }
    why = "unknown key \"" + key + "\"";
    return false;
}

// Does not compare "at" with "back", because the two lines may come in either order; Parse does so
// after the last line.
bool SetOutage(SimOutageConfig& o, const std::string& key, const std::string& value, std::string& why)
{
    CLineReader r(key, value, why);
    if (key == "input")
        return r.Uns(o.input, 0, 8);
    if (key == "at")
        return r.Dbl(o.atS, 0.0, 1.0e6);
    if (key == "back")
        return r.Dbl(o.backS, 0.0, 1.0e6);
    why = "unknown key \"" + key + "\"";
    return false;
}

} // namespace

const char* CScenarioParser::DefaultText()
{
    return kDefaultText;
}

// Replaces the values still at their "by kind" marker and leaves given ones untouched. Needs a
// kind from 1 to 7, since it indexes kTypes; SetDevice enforces that range and the default kind is
// 3.
void CScenarioParser::FillDeviceDefaults(SimDeviceConfig& d, bool onLines)
{
    // Kind 7 shares the start commands of kinds 1 and 6 but gets its own module flags and firmware
    // number below, which is why it is tested first there.
    const bool network = d.kind == 1 || d.kind == 6 || d.kind == 7;
    if (d.typeCode == 0) {
        static const uint16_t kTypes[8] = {0, 0xAF11, 0xAF02, 0xAF08, 0xAF18, 0xAF28, 0xAF51, 0xAF20};
        d.typeCode = kTypes[d.kind];
    }
    if (d.name.empty()) {
        switch (d.kind) {
        case 2:
            d.name = "ZELKOR_AE_PB/AE_PB_4";
            break;
        case 3:
            d.name = "ZELKOR_AE_PB/AE_PB_8";
            break;
        case 7:
            d.name = "ZELKOR_AE_PB/ZKMB-8EMG";
            break;
        default:
            d.name = "ZELKOR_NET/LINE";
            break;
        }
    }
    if (d.moduleFlags < 0)
        d.moduleFlags = d.kind == 7 ? 0x9001 : (network ? 0x1001 : 0);
    if (d.deviceFlags < 0)
        d.deviceFlags = d.kind == 6 ? 0x1001 : 0;
    if (d.firmware < 0)
        d.firmware = d.kind == 7 ? 20050 : (network ? 10304 : 20020);
    if (d.startCommands < 0)
        d.startCommands = network ? 1 : 0;
    if (d.gainRef < 0)
        d.gainRef = (d.kind == 3 || d.kind == 4 || d.kind == 5 || d.kind == 7) ? 26 : 34;
    // Kind 2 shares this step with kinds 3, 4, 5 and 7 but not their gain reference: it gets 34 dB
    // above.
    if (d.adcStepUv <= 0.0)
        d.adcStepUv = (d.kind >= 2 && d.kind <= 5) || d.kind == 7 ? 61.03515625 : 305.17578125;
    if (d.baseKHz == 0) {
        switch (d.kind) {
        case 2:
            d.baseKHz = 5000;
            break;
        case 3:
        case 4:
        case 5:
        case 7:
            d.baseKHz = 2000;
            break;
        default:
            // Modules on a line sample at 4 MHz (the kernel's setting for them), others at 1 MHz.
            d.baseKHz = onLines ? 4000 : 1000;
            break;
        }
    }
    // Gives each device at least one channel, and so must run before PlaceSensors counts them. A
    // device left at this default cannot have settings for single channels, because those need a
    // "channels" line first.
    if (d.channels.empty())
        d.channels.resize(d.kind == 6 || d.kind == 1 ? 4 : 8);
}

// Needs the final channel counts and a valid object. It writes no errors; Parse tests the computed
// positions together with the given ones.
void CScenarioParser::PlaceSensors(SimScenario& sc)
{
    // Channels without a position are spread evenly over the object so that every channel hears
    // something; an explicit position always wins.
    size_t total = 0;
    for (const auto& d : sc.devices)
        total += d.channels.size();
    // Counts through all devices, including channels that have a position, so giving one channel a
    // position does not move the others.
    size_t k = 0;
    for (auto& d : sc.devices) {
        for (auto& ch : d.channels) {
            // The middle of the k-th of total equal slices, so f stays strictly between 0 and 1
            // and off both ends. With 4 channels it is 0.125, 0.375, 0.625 and 0.875, which on the
            // default 2 x 1 m plate gives x = 0.25, 0.75, 1.25 and 1.75 with y alternating between
            // 0.1 and 0.9.
            const double f = (static_cast<double>(k) + 0.5) / static_cast<double>(std::max<size_t>(total, 1));
            if (!ch.placed) {
                switch (sc.object.shape) {
                case ObjectShape::Plate:
                    ch.position = {f * sc.object.width, (k % 2 ? 0.9 : 0.1) * sc.object.height};
                    break;
                case ObjectShape::Cylinder:
                case ObjectShape::Vessel:
                    // A helix: three turns around the shell while y runs once along it. x is not
                    // brought back into one turn; with radius 1 and length 4, f = 0.5 gives x =
                    // 9.42 and y = 2.
                    ch.position = {f * 2.0 * M_PI * sc.object.radius * 3.0, f * sc.object.length};
                    break;
                case ObjectShape::Sphere:
                    // Angles in degrees here, three rounds in the first coordinate starting at
                    // -180, so f = 0.5 gives 360. Neighbouring channels alternate between 30
                    // degrees on either side of zero in the second.
                    ch.position = {f * 360.0 * 3.0 - 180.0, (k % 2 ? 30.0 : -30.0)};
                    break;
                case ObjectShape::Cone:
                    // Mixed units: the first coordinate is an angle in degrees as for the sphere,
                    // the second a distance in metres along the side.
                    ch.position = {f * 360.0 * 3.0 - 180.0, f * sc.object.length};
                    break;
                case ObjectShape::Line:
                    ch.position = {f * sc.object.length, 0.0};
                    break;
                case ObjectShape::Volume:
                    ch.position = {f * sc.object.width, (k % 2 ? 0.9 : 0.1) * sc.object.height, 0.0};
                    break;
                }
            }
            ++k;
        }
    }
}

// Works on a local scenario and moves it to out at the very end, so a failure leaves the caller's
// scenario unchanged. Messages found while reading carry a line number; the checks after the loop
// name the device, source or outage by its position in the file, counted from 1.
bool CScenarioParser::Parse(const std::string& text, SimScenario& out, std::string& error)
{
    SimScenario sc;
    // Selects the receiver of the following keys. The list sections add an entry before setting
    // this, so back() below is valid. Repeating [simulation] or [object] continues the same
    // settings, whereas each [device], [source], [load] or [outage] starts a new entry.
    enum class Sec { None, Simulation, Object, Device, Source, Load, Outage } sec = Sec::None;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNo;
        std::string line = raw;
        // Cuts at the first mark wherever it stands, as there is no quoting: "name = A#1" gives
        // the name "A".
        const size_t hash = line.find_first_of("#;");
        if (hash != std::string::npos)
            line.erase(hash);
        // Also removes the carriage return of files with Windows line ends, which stays in the
        // line because Load opens the file in binary mode.
        line = Trim(line);
        if (line.empty())
            continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (line.front() == '[') {
            // A lone "[" fails here too, since its last character is not "]". The line therefore
            // has at least two characters below, and size() - 2 cannot wrap.
            if (line.back() != ']') {
                error = where + "a section needs \"[name]\"";
                return false;
            }
            const std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
            if (name == "simulation") {
                sec = Sec::Simulation;
            } else if (name == "object") {
                sec = Sec::Object;
            } else if (name == "device") {
                if (sc.devices.size() >= kMaxDevices) {
                    error = where + "too many devices";
                    return false;
                }
                sec = Sec::Device;
                sc.devices.emplace_back();
                // The size already includes the new entry, so devices are numbered 1, 2, 3 in file
                // order whatever their input. An "address" line overrides this, but does not shift
                // the others: if the first device asks for 2, the second still gets 2 and the
                // uniqueness check refuses the pair when they share an input.
                sc.devices.back().address = static_cast<uint16_t>(sc.devices.size());
                sc.devices.back().channels.clear();
            } else if (name == "source") {
                if (sc.sources.size() >= kMaxSources) {
                    error = where + "too many sources";
                    return false;
                }
                sec = Sec::Source;
                sc.sources.emplace_back();
            } else if (name == "load") {
                // One curve for each of the parametric inputs 1 to 4.
                if (sc.loads.size() >= 4) {
                    error = where + "at most four loading curves";
                    return false;
                }
                sec = Sec::Load;
                sc.loads.emplace_back();
            } else if (name == "outage") {
                if (sc.outages.size() >= 64) {
                    error = where + "too many outages";
                    return false;
                }
                sec = Sec::Outage;
                sc.outages.emplace_back();
            } else {
                error = where + "unknown section [" + name + "]";
                return false;
            }
            continue;
        }
        // The first "=" separates, so a value may itself contain one.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = where + "expected \"key = value\"";
            return false;
        }
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value = Trim(line.substr(eq + 1));
        std::string why;
        bool ok = false;
        switch (sec) {
        case Sec::None:
            why = "a key outside any section";
            break;
        case Sec::Simulation:
            ok = SetSimulation(sc, key, value, why);
            break;
        case Sec::Object:
            ok = SetObject(sc.object, key, value, why);
            break;
        case Sec::Device:
            ok = SetDevice(sc.devices.back(), key, value, why);
            break;
        case Sec::Source:
            ok = SetSource(sc.sources.back(), key, value, why);
            break;
        case Sec::Load:
            ok = SetLoad(sc.loads.back(), key, value, why);
            break;
        case Sec::Outage:
            ok = SetOutage(sc.outages.back(), key, value, why);
            break;
        }
        if (!ok) {
            error = where + why;
            return false;
        }
    }
    // Has to wait for the last line, because the sampling default depends on the transport and
    // [simulation] may follow the devices.
    for (auto& d : sc.devices)
        FillDeviceDefaults(d, sc.transport != SimTransport::Controller);
    // Device numbers must be unique per input: they address the devices.
    for (size_t i = 0; i < sc.devices.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (sc.devices[i].input == sc.devices[j].input &&
                sc.devices[i].address == sc.devices[j].address) {
                error = "device " + std::to_string(i + 1) + " has the input and address of device " +
                        std::to_string(j + 1);
                return false;
            }
    if (sc.transport != SimTransport::Enhanced)
        for (size_t i = 0; i < sc.devices.size(); ++i)
            if (sc.devices[i].input != 0) {
                error =
                    "device " + std::to_string(i + 1) + ": only the enhanced transport has inputs above 0";
                return false;
            }
    // A backS of 0 means the link stays down and is exempt. Equal times are refused, since the
    // outage would last no time.
    for (size_t i = 0; i < sc.outages.size(); ++i)
        if (sc.outages[i].backS != 0.0 && sc.outages[i].backS <= sc.outages[i].atS) {
            error = "outage " + std::to_string(i + 1) + ": \"back\" must come after \"at\"";
            return false;
        }
    // Must come before the sensors are spread and before a CGeometry is built from the object. The
    // message is written by Valid and carries no line number.
    if (!CGeometry::Valid(sc.object, error))
        return false;
    PlaceSensors(sc);
    // Sensors and sources must lie on the object.
    const CGeometry geometry(sc.object);
    for (size_t i = 0; i < sc.devices.size(); ++i)
        for (size_t c = 0; c < sc.devices[i].channels.size(); ++c)
            if (std::string why; !geometry.OnObject(sc.devices[i].channels[c].position, why)) {
                error = "device " + std::to_string(i + 1) + ", ch" + std::to_string(c + 1) + ": " + why;
                return false;
            }
    for (size_t i = 0; i < sc.sources.size(); ++i)
        if (std::string why; !geometry.OnObject(sc.sources[i].position, why)) {
            error = "source " + std::to_string(i + 1) + ": " + why;
            return false;
        }
    // A text without any [device] section, even an empty one, is accepted and counts as a system
    // with no devices.
    sc.none = sc.devices.empty();
    out = std::move(sc);
    return true;
}

// The word "none" is tested before any file is opened, so a file of that name needs a path such as
// "./none". On failure the scenario is left as it was, and messages from Parse get the path in
// front.
bool CScenarioParser::Load(const std::string& path, SimScenario& scenario, std::string& error)
{
    if (Lower(Trim(path)) == "none") {
        scenario = SimScenario{};
        scenario.none = true;
        return true;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buf[4096];
    // The last block is normally short: read() then reports failure although gcount() bytes
    // arrived, hence the second condition. A file of 5000 bytes gives blocks of 4096 and 904, and
    // the next attempt delivers 0 and ends the loop.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<size_t>(f.gcount()));
        // Testing inside the loop stops a huge or endless input after at most one block beyond the
        // limit.
        if (text.size() > kMaxFileSize) {
            error = path + " is larger than 1 MiB";
            return false;
        }
    }
    if (!Parse(text, scenario, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// A non-empty error does not mean that there is no scenario: the caller still gets the default one
// and decides what to do with the message.
SimScenario CScenarioParser::FromEnvironment(std::string& error)
{
    SimScenario sc;
    const char* env = std::getenv("ZK_SIM_SCENARIO");
    if (env != nullptr && *env != '\0' && Load(env, sc, error))
        return sc;
    // Reached when the variable is unset or empty, or when Load failed. Parse does not reset error
    // at its start, so the message about a bad file stays for the caller.
    Parse(kDefaultText, sc, error);
    return sc;
}

} // namespace zkdrv
