// The driver behind the C interface: the transport's set-up, addressing, device information,
// device control and the channel, oscillograph, parametric, pre-filter and filter-bank settings.
// Records, oscillograms and network packets are handed out in DriverData.cpp; the simulation's clock
// and its control in DriverSim.cpp.
#include "Driver.h"

#include "RecordEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zkdrv
{

namespace
{

// Upper limit for the points and the pretrigger in SetOsc. The 0x4000 in the buffer size below is
// twice this number, so the two belong together.
constexpr uint32_t kOscMaxPoints = 8192;
// Oscillogram buffer the kernel needs: the block head and the longest wave.
constexpr uint32_t kOscBufferSize = 0x4000 + 32;
// In bytes, and enforced by LoadFilterBank; kBankWords below is only reported through GetInfo.
constexpr uint32_t kMaxBankSize = 1u << 20;
constexpr uint32_t kBanksPerGroup = 8;
constexpr uint32_t kBankWords = 4096; // largest bank, 16-bit words
constexpr uint32_t kLoadSteps = 3;

std::string VersionText(uint32_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return text;
}

} // namespace

// The object is created on the first call, which C++ makes thread-safe, and destroyed at program
// exit, where the destructor joins the pump thread.
CDriver& CDriver::Instance()
{
    static CDriver driver;
    return driver;
}

// The stop flag is set under the mutex, so a thread that tests it under the same mutex cannot miss
// the wake-up. The lock is released before the join, because a pump waiting for the mutex could
// otherwise never finish.
CDriver::~CDriver()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopPump = true;
        m_engine.reset();
    }
    m_wake.notify_all();
    if (m_pump.joinable())
        m_pump.join();
}

// ---- Set-up --------------------------------------------------------------------------------------

void CDriver::CloseAll()
{
    std::fill(std::begin(m_open), std::end(m_open), false);
    DestroyEngine();
}

int32_t CDriver::Dll(uint32_t mode)
{
    CCallLock lock(*this);
    if (mode != ZKD_MODE_NONE && mode != ZKD_MODE_CONTROLLER && mode != ZKD_MODE_NETWORK &&
        mode != ZKD_MODE_ENHANCED)
        return ZKD_ERR_BAD_ARG;
    // Choosing the current mode again keeps open inputs and the engine; a real change closes
    // everything, since the engine was made for the old transport. Going to ZKD_MODE_NONE
    // therefore shuts the driver down until another mode is chosen.
    if (mode != m_mode)
        CloseAll();
    m_mode = mode;
    return ZKD_OK;
}

// Opens one input. The engine is shared by all inputs: the first successful call creates it and
// later ones only mark their input open. Polling mode knows input 0 alone, and targets are used in
// that mode only.
int32_t CDriver::Init(uint32_t input, const ZKD_TARGETS* targets)
{
    CCallLock lock(*this);
    if (m_mode == ZKD_MODE_NONE)
        return ZKD_ERR_NOT_INIT;
    if (input >= ZKD_INPUT_COUNT || (PollMode() && input != 0))
        return ZKD_ERR_BAD_ARG;
    const SimScenario& sc = ChosenScenario();
    // The scenario must be for the chosen transport, otherwise the call fails before any engine is
    // created or input marked open.
    if (sc.none || static_cast<uint32_t>(sc.transport) != m_mode)
        return ZKD_ERR_TRANSPORT; // nothing answers on this transport
    const bool first = !m_engine;
    if (first)
        CreateEngine();
    m_open[input] = true;
    if (PollMode()) {
        HWND wnd[3] = {};
        UINT msg[3] = {};
        if (targets != nullptr)
            for (int i = 0; i < 3; ++i) {
                wnd[i] = targets->hWnd[i];
                msg[i] = targets->nMsg[i];
            }
        // A null targets pointer passes on null windows and zero messages. Repeated calls replace
        // the targets but do not schedule the load events again.
        m_poll.SetTargets(wnd, msg);
        // Boards load their firmware and filter bank when the driver opens them.
        if (first)
            for (auto& d : m_engine->Devices())
                ScheduleLoadEvents(*d);
    } else {
        m_net.Open(input);
    }
    return ZKD_OK;
}

// Stops the devices of this input alone; others keep measuring. A second call for the same input
// returns ZKD_ERR_NOT_INIT.
int32_t CDriver::Close(uint32_t input)
{
    CCallLock lock(*this);
    if (input >= ZKD_INPUT_COUNT)
        return ZKD_ERR_BAD_ARG;
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    m_open[input] = false;
    m_net.Close(input);
    for (auto& d : m_engine->Devices())
        if (d->Input() == input)
            m_engine->StopAcquisition(*d);
    // The engine goes with the last open input, which upholds the rule that an open input implies
    // an engine.
    if (std::none_of(std::begin(m_open), std::end(m_open), [](bool b) { return b; }))
        DestroyEngine();
    return ZKD_OK;
}

// Announces a board's loading for kinds 3, 4, 5 and 7 and does nothing for the rest. With an
// acknowledge delay of 1 ms the steps come after 1, 2 and 3 ms and the completion after 4 ms. The
// step number is or-ed into the device word.
void CDriver::ScheduleLoadEvents(CSimDevice& d)
{
    const uint16_t kind = d.Config().kind;
    if (kind != 3 && kind != 4 && kind != 5 && kind != 7)
        return;
    const uint64_t step = m_engine->AckDelayNs();
    for (uint32_t i = 1; i <= kLoadSteps; ++i)
        m_engine->ScheduleEvent(d.Input(), EV_LOAD_STEP, d.DeviceWord() | i, step * i);
    m_engine->ScheduleEvent(d.Input(), EV_LOAD_DONE, d.DeviceWord(), step * (kLoadSteps + 1));
}

// ---- Addressing ----------------------------------------------------------------------------------

int32_t CDriver::FindDevice(uint32_t input, uint32_t address, CSimDevice*& device)
{
    if (input >= ZKD_INPUT_COUNT)
        return ZKD_ERR_BAD_ARG;
    // This test must precede any use of m_engine: Init creates the engine before marking an input
    // open, and it is destroyed once none is left.
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    device = m_engine->FindDevice(input, DevicePart(address));
    return device ? ZKD_OK : ZKD_ERR_NO_DEVICE;
}

// A missing channel gives the same ZKD_ERR_NO_DEVICE as a missing device, so callers cannot tell
// the two apart.
int32_t CDriver::FindChannel(uint32_t input, uint32_t address, CSimDevice*& device, CSimChannel*& channel)
{
    const int32_t r = FindDevice(input, address, device);
    if (r != ZKD_OK)
        return r;
    channel = device->Channel(ChannelPart(address));
    return channel ? ZKD_OK : ZKD_ERR_NO_DEVICE;
}

// Turns an address into a list: device part 0 selects the whole input, anything else exactly one
// device. The list may be empty with ZKD_OK when the input has no devices. Its pointers belong to
// the engine and must not outlive it.
int32_t CDriver::Devices(uint32_t input, uint32_t address, std::vector<CSimDevice*>& devices)
{
    if (input >= ZKD_INPUT_COUNT)
        return ZKD_ERR_BAD_ARG;
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    devices.clear();
    if (DevicePart(address) == 0) {
        for (auto& d : m_engine->Devices())
            if (d->Input() == input)
                devices.push_back(d.get());
        return ZKD_OK;
    }
    CSimDevice* d = m_engine->FindDevice(input, DevicePart(address));
    if (d == nullptr)
        return ZKD_ERR_NO_DEVICE;
    devices.push_back(d);
    return ZKD_OK;
}

// ---- Information ------------------------------------------------------------------------------

int32_t CDriver::GetInfo(uint32_t input, uint32_t address, uint32_t code, void* buffer, uint32_t size,
                         uint32_t* length)
{
    CCallLock lock(*this);
    if (buffer == nullptr || length == nullptr)
        return ZKD_ERR_BAD_ARG;
    *length = 0;
    if (size < INFO_MIN_BUFFER)
        return ZKD_ERR_BUFFER;
    if (input >= ZKD_INPUT_COUNT)
        return ZKD_ERR_BAD_ARG;
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    Catchup();
    const SimScenario& sc = m_engine->Scenario();
    SimInfo info;
    bool driverLevel = true;
    switch (code) {
    case INFO_DRIVER_VERSION:
        info.result = ZKD_OK;
        info.value = sc.driverVersion;
        info.text = VersionText(sc.driverVersion);
        break;
    case INFO_RECORD_SIZE:
        info.result = ZKD_OK;
        info.value = DRV_RECORD_SIZE;
        break;
    case INFO_OSC_SIZE:
        info.result = ZKD_OK;
        info.value = kOscBufferSize;
        break;
    case INFO_DEVICE_COUNT: {
        info.result = ZKD_OK;
        // Counts only the devices on this input, not those of the whole engine.
        for (auto& d : m_engine->Devices())
            info.value += d->Input() == input ? 1u : 0u;
        break;
    }
    case INFO_BANKS_1:
    case INFO_BANKS_2:
        info.result = ZKD_OK;
        info.value = kBanksPerGroup;
        break;
    case INFO_BANK_SIZE_1:
    case INFO_BANK_SIZE_2:
        info.result = ZKD_OK;
        info.value = kBankWords;
        break;
    case INFO_BANK_FIRST_1:
    case INFO_BANK_FIRST_2:
        info.result = ZKD_OK;
        info.value = code == INFO_BANK_FIRST_1 ? 0x1000 : 0x2000;
        info.second = 0x3FFF;
        info.hasSecond = true;
        break;
    default:
        driverLevel = false;
        break;
    }
    if (!driverLevel) {
        CSimDevice* device = nullptr;
        const int32_t r = FindDevice(input, address, device);
        if (r != ZKD_OK)
            return r;
        // Channel part 0 asks about the device itself; any other value must name an existing
        // channel.
        if (ChannelPart(address) != 0 && device->Channel(ChannelPart(address)) == nullptr)
            return ZKD_ERR_NO_DEVICE;
        info = device->Info(code, ChannelPart(address));
        if (Enhanced()) {
            // A network device answers over the network: the answer follows as a kind-17 packet.
            std::vector<uint8_t> payload =
                info.hasSecond || info.text.empty()
                    ? CRecordEncoder::NetInfo(code, static_cast<uint32_t>(info.result), info.value,
                                              info.second)
                    : CRecordEncoder::NetInfoText(code, static_cast<uint32_t>(info.result), info.value,
                                                  info.text.c_str());
            if (!device->silent)
                m_engine->SchedulePacket(input, PKT_INFO, address, std::move(payload),
                                         m_engine->AckDelayNs());
            // Here the code means that the buffer holds no answer, not that the request failed;
            // the length stays 0. A silent device returns the same code but sends no packet.
            return ZKD_ERR_NO_ITEM;
        }
    }
    if (info.result != ZKD_OK)
        return info.result;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Clearing the whole buffer also supplies the zero byte that ends the text and leaves no stale
    // bytes behind the answer.
    std::memset(out, 0, size);
    uint32_t used = INFO_TEXT_AT;
    if (info.hasSecond) {
        std::memcpy(out + INFO_TEXT_AT, &info.second, sizeof info.second);
        used += sizeof info.second;
    } else {
        // One byte is kept for the terminator. INFO_MIN_BUFFER has to exceed INFO_TEXT_AT, or this
        // unsigned subtraction would wrap. A text that is too long is cut without an error: with
        // room for 4, ten characters become four plus the terminator, and used grows by 5.
        const uint32_t room = size - INFO_TEXT_AT - 1;
        const uint32_t n = std::min<uint32_t>(room, static_cast<uint32_t>(info.text.size()));
        std::memcpy(out + INFO_TEXT_AT, info.text.data(), n);
        used += n + 1;
    }
    DrvInfoAnswer head{code, used, info.value};
    // The head is written last, when used is known, and must fit below INFO_TEXT_AT so as not to
    // overwrite the text.
    std::memcpy(out, &head, sizeof head);
    *length = used;
    return ZKD_OK;
}

// ---- Device control ------------------------------------------------------------------------------

int32_t CDriver::Start(uint32_t input, uint32_t address)
{
    CCallLock lock(*this);
    std::vector<CSimDevice*> devices;
    const int32_t r = Devices(input, address, devices);
    if (r != ZKD_OK)
        return r;
    Catchup();
    for (CSimDevice* d : devices) {
        if (DevicePart(address) == 0) {
            // Start of acquisition: every device that is switched on (and, on a network input,
            // connected) starts measuring.
            if (d->poweredOff || (Enhanced() && !m_net.connected[input]))
                continue;
            m_engine->StartAcquisition(*d);
            // The stress stream is made as it is read: the reader has records from now on.
            if (m_engine->Stress())
                SignalData();
            if (d->Config().startCommands > 0 && !d->silent)
                m_engine->ScheduleEvent(d->Input(), EV_COMMAND_ACK, d->DeviceWord(), m_engine->AckDelayNs());
        } else {
            // Restart of one device: it comes back and asks to be enabled.
            m_engine->StopAcquisition(*d);
            d->poweredOff = false;
            // A restarted board loses its armed oscillographs and must be armed again through
            // SetOsc; thresholds and sizes are not touched here.
            for (auto& ch : d->Channels())
                ch.osc[0].armed = ch.osc[1].armed = false;
            if (!d->silent)
                m_engine->ScheduleEvent(d->Input(), EV_ENABLE_REQUEST, d->DeviceWord(),
                                        2 * m_engine->AckDelayNs());
        }
    }
    return ZKD_OK;
}

// Stops one device or, with device part 0, all on the input. Unlike Disable it leaves the power
// state alone and schedules no event here, so a later Start for the whole input includes these
// devices again.
int32_t CDriver::Stop(uint32_t input, uint32_t address)
{
    CCallLock lock(*this);
    std::vector<CSimDevice*> devices;
    const int32_t r = Devices(input, address, devices);
    if (r != ZKD_OK)
        return r;
    Catchup();
    for (CSimDevice* d : devices)
        m_engine->StopAcquisition(*d);
    return ZKD_OK;
}

// Brings an input to rest: measuring, armed oscillographs, calibrators and parametric inputs all
// go off. Power state and settings such as gain or filters are not changed here.
int32_t CDriver::Reset(uint32_t input)
{
    CCallLock lock(*this);
    std::vector<CSimDevice*> devices;
    const int32_t r = Devices(input, 0, devices);
    if (r != ZKD_OK)
        return r;
    Catchup();
    for (CSimDevice* d : devices) {
        m_engine->StopAcquisition(*d);
        for (auto& ch : d->Channels()) {
            ch.osc[0].armed = ch.osc[1].armed = false;
            ch.calibratorOn = false;
        }
        std::fill(d->paramOn, d->paramOn + 4, false);
    }
    // Comes after the stops, so that anything they leave pending is dropped as well; the queue for
    // the reader is then emptied. Polling mode has a single input, so its queue needs no input
    // number.
    m_engine->DropPending(input);
    if (PollMode())
        m_poll.Clear();
    else
        m_net.Clear(input);
    return ZKD_OK;
}

// Clears the power-off mark and acknowledges, but does not start measuring; that takes a Start for
// the whole input.
int32_t CDriver::Enable(uint32_t input, uint32_t address)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    Catchup();
    d->poweredOff = false;
    if (!d->silent)
        m_engine->ScheduleEvent(input, EV_COMMAND_ACK, d->DeviceWord(), m_engine->AckDelayNs());
    return ZKD_OK;
}

int32_t CDriver::Disable(uint32_t input, uint32_t address)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    Catchup();
    m_engine->StopAcquisition(*d);
    // Start for the whole input passes over this device until Enable, Relogin or a Start with its
    // own address clears the mark.
    d->poweredOff = true;
    if (!d->silent)
        m_engine->ScheduleEvent(input, EV_SWITCHED_OFF, d->DeviceWord(), m_engine->AckDelayNs());
    return ZKD_OK;
}

// Works like Start with a device address, except that armed oscillographs stay armed.
int32_t CDriver::Relogin(uint32_t input, uint32_t address)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    Catchup();
    m_engine->StopAcquisition(*d);
    d->poweredOff = false;
    if (!d->silent)
        m_engine->ScheduleEvent(input, EV_ENABLE_REQUEST, d->DeviceWord(), 2 * m_engine->AckDelayNs());
    return ZKD_OK;
}

// Any non-zero value switches the mode on. Only the flag changes; no event is scheduled.
int32_t CDriver::TestMode(uint32_t input, uint32_t address, uint32_t on)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    d->testMode = on != 0;
    return ZKD_OK;
}

// ---- Channel settings ----------------------------------------------------------------------------

int32_t CDriver::SetChannel(uint32_t input, uint32_t address, ChannelSetting what, int64_t value)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    CSimChannel* ch = nullptr;
    const int32_t r = FindChannel(input, address, d, ch);
    if (r != ZKD_OK)
        return r;
    Catchup();
    switch (what) {
    case ChannelSetting::Gain:
        // Both ends are allowed: 120 is stored, 121 is refused.
        if (value < -40 || value > 120)
            return ZKD_ERR_BAD_ARG;
        ch->gainDrv = static_cast<int32_t>(value);
        break;
    case ChannelSetting::Hpf:
    case ChannelSetting::Lpf:
        // Both filters share this check, which admits indices 0 to 19; the setting then decides
        // which index is written.
        if (value < 0 || value >= 20)
            return ZKD_ERR_BAD_ARG;
        (what == ChannelSetting::Hpf ? ch->hpfIndex : ch->lpfIndex) = static_cast<uint32_t>(value);
        break;
    case ChannelSetting::Zero:
        if (value < -32768 || value > 32767)
            return ZKD_ERR_BAD_ARG;
        ch->zeroOffset = static_cast<int32_t>(value);
        break;
    case ChannelSetting::CalibAmp:
        if (value < 1 || value > 0xFFFF)
            return ZKD_ERR_BAD_ARG;
        ch->calibratorCode = static_cast<uint32_t>(value);
        break;
    case ChannelSetting::CalibSpeed:
        if (value < 1 || value > 1000)
            return ZKD_ERR_BAD_ARG;
        ch->calibratorRate = static_cast<uint32_t>(value);
        break;
    // The value is ignored for start and stop. The flag is set before StartCalibrator runs, and
    // stopping only clears it.
    case ChannelSetting::CalibStart:
        ch->calibratorOn = true;
        m_engine->StartCalibrator(*d, *ch);
        break;
    case ChannelSetting::CalibStop:
        ch->calibratorOn = false;
        break;
    }
    return ZKD_OK;
}

// Changes one of a channel's two oscillographs. The number counts from 1, so osc = 2 selects
// ch->osc[1]; 0 and 3 are refused before anything is changed.
int32_t CDriver::SetOsc(uint32_t input, uint32_t address, uint32_t osc, OscSetting what, uint32_t value)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    CSimChannel* ch = nullptr;
    const int32_t r = FindChannel(input, address, d, ch);
    if (r != ZKD_OK)
        return r;
    if (osc < 1 || osc > 2)
        return ZKD_ERR_BAD_ARG;
    Catchup();
    SimOscillograph& o = ch->osc[osc - 1];
    switch (what) {
    case OscSetting::Threshold:
        if (value == 0 || value > 0x1FFFF)
            return ZKD_ERR_BAD_ARG;
        o.threshold = value;
        break;
    case OscSetting::Scale:
        // Zero is refused because the value is stored as a divisor.
        if (value == 0 || value > 1000)
            return ZKD_ERR_BAD_ARG;
        o.divisor = value;
        break;
    case OscSetting::Pretrigger:
        // Checked against the overall maximum, not the current number of points, so the two can be
        // set in either order. Valid values are 0 to 8191, while the size runs from 1 to 8192.
        if (value >= kOscMaxPoints)
            return ZKD_ERR_BAD_ARG;
        o.pretrigger = value;
        break;
    case OscSetting::Sync:
        o.sync = value;
        break;
    case OscSetting::Size:
        if (value == 0 || value > kOscMaxPoints)
            return ZKD_ERR_BAD_ARG;
        o.points = value;
        break;
    case OscSetting::Arm:
        // Arming takes the settings as they stand and ignores the value; Reset and a restart
        // through Start disarm again.
        o.armed = true;
        break;
    }
    return ZKD_OK;
}

int32_t CDriver::SetParam(uint32_t input, uint32_t address, uint32_t n, ParamSetting what, uint32_t value)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    if (ChannelPart(address) != 0 && d->Channel(ChannelPart(address)) == nullptr)
        return ZKD_ERR_NO_DEVICE;
    // Number 0 is accepted for Stop only, where it means all four inputs; it must not get further
    // otherwise, because n - 1 is used as an index.
    const bool all = what == ParamSetting::Stop && n == 0;
    if (!all && (n < 1 || n > 4))
        return ZKD_ERR_BAD_ARG;
    Catchup();
    switch (what) {
    case ParamSetting::Start:
        d->paramOn[n - 1] = true;
        // There is one channel field per device, so the latest Start sets it for all four inputs.
        d->paramChannel = static_cast<uint16_t>(ChannelPart(address));
        m_engine->StartParametric(*d);
        break;
    case ParamSetting::Stop:
        if (all)
            std::fill(d->paramOn, d->paramOn + 4, false);
        else
            d->paramOn[n - 1] = false;
        break;
    case ParamSetting::Gain:
        break; // the simulated inputs deliver the raw value whatever the gain
    // The low 16 bits hold the mantissa and the high 16 bits a power of ten: 0x00020005 gives 5 *
    // 100 = 500 Hz. Larger products are cut to 10000 Hz, as with 0x0004FFFF. The rate belongs to
    // the device, so n does not select anything here.
    case ParamSetting::Speed: {
        const uint32_t mantissa = value & 0xFFFF;
        const uint32_t power = value >> 16;
        if (mantissa == 0 || power > 4)
            return ZKD_ERR_BAD_ARG;
        const double hz = mantissa * std::pow(10.0, power);
        d->paramRateHz = static_cast<uint32_t>(std::clamp(hz, 1.0, 10000.0));
        break;
    }
    }
    return ZKD_OK;
}

// Changes pre-filter settings for one device or the whole input. Arguments are checked before the
// loops, so a refused value leaves every device unchanged.
int32_t CDriver::SetPref(uint32_t input, uint32_t address, PrefSetting what, uint32_t index, uint32_t a,
                         uint32_t b)
{
    CCallLock lock(*this);
    std::vector<CSimDevice*> devices;
    const int32_t r = Devices(input, address, devices);
    if (r != ZKD_OK)
        return r;
    // The index packs two numbers: 0x0203 means row 3 and pair 2, the highest combination that
    // Range accepts.
    const uint32_t row = index & 0xFF;
    const uint32_t pair = index >> 8;
    switch (what) {
    case PrefSetting::Reset:
        for (CSimDevice* d : devices)
            d->ClearPrefilter();
        return ZKD_OK;
    case PrefSetting::Flags:
        if (a > 7)
            return ZKD_ERR_BAD_ARG;
        for (CSimDevice* d : devices)
            d->prefMode = a;
        return ZKD_OK;
    case PrefSetting::Mask:
        for (CSimDevice* d : devices)
            d->prefAndMask = a;
        return ZKD_OK;
    case PrefSetting::Type:
        if (row >= 4 || a > 5)
            return ZKD_ERR_BAD_ARG;
        for (CSimDevice* d : devices)
            d->prefType[row] = a;
        return ZKD_OK;
    case PrefSetting::Range:
        if (row >= 4 || pair >= 3)
            return ZKD_ERR_BAD_ARG;
        // With a channel part the limits go to that channel's own table; without one they go to
        // the device's table and the channels' tables stay as they are.
        if (ChannelPart(address) != 0) {
            CSimChannel* ch = devices.front()->Channel(ChannelPart(address));
            if (ch == nullptr)
                return ZKD_ERR_NO_DEVICE;
            ch->ampRangeSet[row][pair] = true;
            ch->ampLower[row][pair] = a;
            ch->ampUpper[row][pair] = b;
            return ZKD_OK;
        }
        for (CSimDevice* d : devices) {
            d->prefRangeSet[row][pair] = true;
            d->prefLower[row][pair] = a;
            d->prefUpper[row][pair] = b;
        }
        return ZKD_OK;
    }
    // Reached only for a setting the switch does not list.
    return ZKD_ERR_BAD_ARG;
}

// With a channel part it selects a bank for that channel; without one it addresses the whole
// board.
int32_t CDriver::SetFilterBank(uint32_t input, uint32_t address, uint32_t bank)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    Catchup();
    if (ChannelPart(address) == 0) {
        // Bank 0 reloads the board (firmware and bank), all bits set re-applies the banks.
        if (bank == 0 && !d->silent)
            ScheduleLoadEvents(*d);
        // A silent board and a bank number other than 0 also end here with ZKD_OK, without any
        // event.
        return ZKD_OK;
    }
    CSimChannel* ch = d->Channel(ChannelPart(address));
    if (ch == nullptr)
        return ZKD_ERR_NO_DEVICE;
    // Bank 0 needs no data, while any other must have come in through LoadFilterBank first. The
    // test looks at the stored bytes, so a bank whose contents could not be read as a filter can
    // still be selected.
    if (bank != 0 && m_banks.find(bank) == m_banks.end())
        return ZKD_ERR_BAD_ARG;
    ch->filterBank = bank;
    return ZKD_OK;
}

// Stores a bank under its number, replacing earlier data. The input must be open but is not part
// of the key, so a bank loaded through one input can be selected on another.
int32_t CDriver::LoadFilterBank(uint32_t input, uint32_t bank, const void* data, uint32_t size)
{
    CCallLock lock(*this);
    if (input >= ZKD_INPUT_COUNT || data == nullptr)
        return ZKD_ERR_BAD_ARG;
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    // The size is tested before memcmp, so the four-byte signature is never read from a shorter
    // block.
    if (size < 16 || size > kMaxBankSize || std::memcmp(data, "ZKNF", 4) != 0)
        return ZKD_ERR_BAD_ARG;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller may release its buffer after the call.
    m_banks[bank].assign(p, p + size);
    SimFilterBank band;
    if (SimFilterBank::Read(m_banks[bank], band))
        m_filterBanks[bank] = band;
    else
        m_filterBanks.erase(bank);
    return ZKD_OK;
}

} // namespace zkdrv
