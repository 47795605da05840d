#include "SimDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zkdrv
{

namespace
{

// Module command numbers the devices act on.
enum : uint32_t {
    CMD_RESET = 0,
    CMD_LINE_POWER = 2,
    CMD_CHANNEL_OFF = 4,
    CMD_SHORT_DEVICE = 9, // channel 0: module report item request; channel n: filter-set slot
    CMD_PARAM_START = 10,
    CMD_PARAM_STOP = 11,
    CMD_SHORT_CHANNEL = 15,
    CMD_CALIB_ON = 16,
    CMD_CALIB_OFF = 17,
    CMD_TIME_PARAMS = 18,
    CMD_START_NUMBER = 20,
    CMD_START_END = 21,
    CMD_INTERVAL = 22,
    CMD_OSC_STOP = 24,
    CMD_MODULE_TEST = 26,
    CMD_STATISTICS = 27,
    CMD_CALIB_MODE3 = 28,
    CMD_SERVICE = 30,
    CMD_FILTER_TABLE = 31,
};

constexpr uint16_t kReportDay = 15;
constexpr uint16_t kReportMonth = 3;
constexpr uint16_t kReportYear = 2024;
constexpr uint16_t kReportBuild = 0x0123;
constexpr uint16_t kTimeQuantum = 1000; // the kernel's time quantum for tenths of a microsecond
constexpr uint16_t kFilterCheckItem = 68;
// Module reports of the network form: two filter sets from item 12, three parameter groups from 28
// (items above 30 would be taken for table-block confirmations).
constexpr uint16_t kFilterFirstItem = 12;
constexpr uint16_t kFilterSets = 2;
constexpr uint16_t kGroupFirstItem = 28;
constexpr uint16_t kGroupCount = 3;
constexpr uint16_t kFilterHighPass[kFilterSets] = {30, 100};
constexpr uint16_t kFilterLowPass[kFilterSets] = {500, 300};

uint16_t Lo(uint32_t v)
{
    return static_cast<uint16_t>(v & 0xFFFF);
}

} // namespace

CSimDevice::CSimDevice(const SimDeviceConfig& config, uint64_t seed) : m_config(config)
{
    silent = config.silent;
    // The gain of the kernel's default channel record for this kind, as the kernel gives it to
    // the driver: the record gain for kinds 0, 1 and 6, else record gain - reference + 34.
    int32_t recordGain = 34;
    switch (m_config.kind) {
    case 3:
    case 4:
    case 5:
        recordGain = 26;
        break;
    case 7:
        recordGain = 32;
        break;
    default:
        break;
    }
    const int32_t gainDrv = PlainGainKind() ? recordGain : recordGain - m_config.gainRef + 34;
    m_channels.reserve(config.channels.size());
    for (size_t i = 0; i < config.channels.size(); ++i)
        m_channels.emplace_back(config.channels[i], static_cast<uint16_t>(i + FirstChannel()), gainDrv,
                                seed * 1000003ull + (static_cast<uint64_t>(config.input) << 40) +
                                    (static_cast<uint64_t>(config.address) << 20) + i);
}

CSimChannel* CSimDevice::Channel(uint32_t number)
{
    if (number < FirstChannel() || number - FirstChannel() >= m_channels.size())
        return nullptr;
    return &m_channels[number - FirstChannel()];
}

bool CSimDevice::PlainGainKind() const
{
    return m_config.kind == 0 || m_config.kind == 1 || m_config.kind == 6;
}

double CSimDevice::FullScale() const
{
    return (m_config.kind >= 2 && m_config.kind <= 5) || m_config.kind == 7 ? 32767.0 : 8191.0;
}

double CSimDevice::GainDb(const CSimChannel& ch) const
{
    if (PlainGainKind())
        return ch.gainDrv;
    return ch.gainDrv - 34 + m_config.gainRef;
}

double CSimDevice::UvPerCount(const CSimChannel& ch) const
{
    return m_config.adcStepUv / std::pow(10.0, GainDb(ch) / 20.0);
}

int8_t CSimDevice::GainByte(const CSimChannel& ch) const
{
    const int32_t g = PlainGainKind() || m_config.kind == 2 ? ch.gainDrv : ch.gainDrv - 34;
    return static_cast<int8_t>(std::clamp(g, -128, 127));
}

RecordForm CSimDevice::DeviceForm() const
{
    RecordForm f;
    f.network = NetworkForm();
    f.compressed = (m_config.moduleFlags & 0x8001) == 0x8001;
    // The old form has no extension word the kernel reads: its times are always in microseconds.
    f.quantumCode = f.network ? m_config.quantumCode : 0;
    f.startNumber = startNumber;
    return f;
}

RecordForm CSimDevice::Form(const CSimChannel& ch) const
{
    RecordForm f = DeviceForm();
    f.gainByte = GainByte(ch);
    f.uvPerCount = UvPerCount(ch);
    f.energyFactor = 2.0;
    return f;
}

void CSimDevice::AdvanceStartNumber()
{
    if (commandedStart >= 1 && commandedStart <= 7) {
        startNumber = commandedStart;
        commandedStart = 0;
        return;
    }
    startNumber = startNumber >= 7 ? 1 : static_cast<uint16_t>(startNumber + 1);
}

SimInfo CSimDevice::Info(uint32_t code, uint32_t channel) const
{
    SimInfo a;
    auto ok = [&](uint32_t v) {
        a.result = ZKD_OK;
        a.value = v;
    };
    if (channel != 0) {
        switch (code) {
        case INFO_RADIO_NUMBER:
            ok(0);
            a.hasSecond = true;
            break;
        case INFO_TIME_OFFSET:
            ok(0);
            break;
        default:
            break;
        }
        return a;
    }
    switch (code) {
    case INFO_CONTROLLER_VERSION: {
        ok(m_config.controllerVersion);
        const uint32_t v = m_config.controllerVersion;
        a.text = std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
                 std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
        break;
    }
    case INFO_DEVICE_TYPE:
        ok(m_config.typeCode);
        a.text = m_config.name;
        break;
    case INFO_LINE_LOGIN: {
        // Modules on the line; a network controller counts itself as one more.
        ok(static_cast<uint32_t>(m_channels.size()) + (HasLines() ? 1u : 0u));
        break;
    }
    case INFO_CONTROLLER_NAME:
        ok(m_config.displayName ? m_config.displayName : m_config.address);
        break;
    case INFO_CLOCK:
        ok(kTimeQuantum);
        break; // the kernel's quantum = 1e6 / value
    case INFO_CHANNEL_STEP:
        ok(0);
        break; // the channels sample in step
    case INFO_TEMPERATURE:
        ok(36);
        a.text = "36.6";
        break;
    case INFO_START_COMMANDS:
        ok(m_config.startCommands > 0 ? 1 : 0);
        break;
    case INFO_INTERVAL_COMMAND:
        ok(m_config.intervalCommand);
        break;
    case INFO_FLAG_201020:
    case INFO_FLAG_1300100:
    case INFO_FLAG_1300101:
        ok(0);
        break;
    default:
        break;
    }
    return a;
}

void CSimDevice::ReportItem(uint32_t channel, uint16_t item, uint16_t w[7]) const
{
    std::fill(w, w + 7, 0);
    const bool network = NetworkForm();
    const uint16_t kind = m_config.kind;
    const bool plainKind = kind == 0 || kind == 1 || kind == 6 || (kind == 1 && network);
    if (channel == 0) {
        // Device report: header, line module counts (12) and the device words (14).
        switch (item) {
        case 0: // header; the controller's program (DSP) version: number, day, month, year
            w[0] = 12;
            w[1] = static_cast<uint16_t>(m_config.firmware);
            w[2] = kReportDay;
            w[3] = kReportMonth;
            w[4] = kReportYear;
            w[6] = static_cast<uint16_t>(m_config.deviceFlags);
            break;
        case 8:
        case 9:
            for (int k = 0; k < 2; ++k)
                w[k] = item == 8 ? 1563 : static_cast<uint16_t>(static_cast<int16_t>(-3200));
            break;
        case 10:
            w[0] = w[1] = 20000;
            break;
        case 11:
            w[0] = w[1] = static_cast<uint16_t>(static_cast<int16_t>(-20000));
            break;
        case 12:
            w[0] = static_cast<uint16_t>(m_channels.size());
            w[5] = kTimeQuantum;
            break;
        case 14: // the controller's logic (FPGA) version: number, day, month, year
            w[1] = kReportBuild;
            w[2] = kReportDay;
            w[3] = kReportMonth;
            w[4] = kReportYear;
            break;
        default:
            break;
        }
        return;
    }
    switch (item) {
    case 0:
        w[0] = network ? 11 : 6;
        w[1] = static_cast<uint16_t>(m_config.firmware);
        w[2] = kReportDay;
        w[3] = kReportMonth;
        w[4] = kReportYear;
        w[5] = kReportBuild;
        w[6] = static_cast<uint16_t>(m_config.moduleFlags);
        break;
    case 1: // gain range (34 higher for the kinds that take gain - reference + 34) and time limits
        w[0] = static_cast<uint16_t>(plainKind ? 20 : 54);
        w[1] = static_cast<uint16_t>(plainKind ? 60 : 94);
        w[2] = 1;
        w[3] = 2;
        w[4] = 1300;
        w[5] = 0;
        w[6] = 2;
        break;
    case 2:
        w[0] = 4;
        w[1] = 100;
        w[2] = 30;
        w[3] = 50;
        w[4] = 150;
        break;
    case 3:
        w[0] = 4;
        w[1] = 500;
        w[2] = 350;
        w[3] = 250;
        w[4] = 100;
        break;
    case 4: // calibrator: elements 0-6 of the kernel's table are w5, w6, w3, w4, w1, w0, w2
        w[5] = 1;
        w[6] = 5;
        w[3] = 63;
        w[4] = 875;
        w[1] = 1024;
        w[0] = 4096;
        w[2] = 40;
        break;
    case 5: { // ADC: span in mV, full range, threshold limits
        // The full range is twice the largest amplitude (a signed converter). A 16-bit range does
        // not fit the word: 0 leaves the kernel's default for the kind (65536) in place.
        const double range = 2.0 * (FullScale() + 1.0);
        w[0] = static_cast<uint16_t>(std::lround(m_config.adcStepUv * range / 1000.0));
        w[1] = range < 65536.0 ? static_cast<uint16_t>(range) : 0;
        w[2] = 1;
        w[3] = static_cast<uint16_t>(FullScale());
        w[4] = 1;
        w[5] = 1;
        break;
    }
    case 6: // oscillograph: base frequency w1, buffer w3
        w[0] = static_cast<uint16_t>(m_config.baseKHz);
        w[1] = static_cast<uint16_t>(m_config.baseKHz);
        w[2] = 1000;
        w[3] = 8192;
        w[6] = 8192;
        break;
    case 7: // parametric inputs
        w[4] = 1;
        w[5] = 50;
        w[2] = 1;
        w[3] = 1;
        w[1] = 4096;
        w[0] = 5000;
        break;
    case 8:
        if (network) {
            // The filter sets (items 12, 13), the filter-bank check items after them (up to 16
            // from the first) and the parameter groups (items 28-30).
            w[0] = kFilterFirstItem;
            w[1] = kFilterSets;
            w[2] = kGroupFirstItem;
            w[3] = kGroupCount;
            w[4] = 0; // no slot removed
        } else {
            for (int k = 0; k < 4; ++k)
                w[k] = 1563;
        }
        break;
    case 9:
        if (!network)
            for (int k = 0; k < 4; ++k)
                w[k] = static_cast<uint16_t>(static_cast<int16_t>(-3200));
        break;
    case 10:
        if (network)
            w[0] = kind == 7 ? kTimeQuantum : 0;
        else
            for (int k = 0; k < 4; ++k)
                w[k] = 20000;
        break;
    case 11:
        if (network) {
            w[1] = static_cast<uint16_t>(m_config.firmware);
            w[2] = kReportDay;
            w[3] = kReportMonth;
            w[4] = kReportYear;
        } else {
            for (int k = 0; k < 4; ++k)
                w[k] = static_cast<uint16_t>(static_cast<int16_t>(-20000));
        }
        break;
    default:
        if (network && item >= kFilterFirstItem)
            FilterItem(channel, item, w);
        break;
    }
}

void CSimDevice::FilterItem(uint32_t channel, uint16_t item, uint16_t w[7]) const
{
    // The filter set the module works with: the slot the kernel chose (command 9) when it holds a
    // set (its own or an uploaded one), else the first.
    const uint32_t index = channel >= FirstChannel() ? channel - FirstChannel() : m_channels.size();
    const CSimChannel* ch = index < m_channels.size() ? &m_channels[index] : nullptr;
    const uint16_t slot = ch ? ch->filterSlot : 0;
    const bool uploadedInUse =
        ch && slot >= kFilterSets && slot < CSimChannel::kSlots && ch->uploaded[slot].lowKHz != 0;
    const uint16_t inUse = slot < kFilterSets || uploadedInUse ? slot : 0;
    const uint16_t rate = static_cast<uint16_t>(m_config.baseKHz);
    auto setOf = [&](uint16_t s, uint16_t* low, uint16_t* high, uint16_t* adc) {
        if (s >= kFilterSets && ch && s < CSimChannel::kSlots && ch->uploaded[s].lowKHz != 0) {
            *low = ch->uploaded[s].lowKHz;
            *high = ch->uploaded[s].highKHz;
            *adc = ch->uploaded[s].adcKHz;
        } else {
            *low = kFilterHighPass[s < kFilterSets ? s : inUse < kFilterSets ? inUse : 0];
            *high = kFilterLowPass[s < kFilterSets ? s : inUse < kFilterSets ? inUse : 0];
            *adc = rate;
        }
    };
    if (item < kFilterFirstItem + kFilterSets) {
        // A filter set: high-pass and low-pass cut-offs and sampling rate in kHz, its index.
        const uint16_t k = static_cast<uint16_t>(item - kFilterFirstItem);
        setOf(k, &w[0], &w[1], &w[2]);
        w[4] = k;
    } else if (item < kFilterFirstItem + 16) {
        // A slot beyond the module's own sets: the set uploaded into it, else the set in use.
        const uint16_t s = static_cast<uint16_t>(item - kFilterFirstItem);
        setOf(ch && ch->uploaded[s].lowKHz != 0 ? s : inUse, &w[0], &w[1], &w[2]);
    } else if (item == kGroupFirstItem + 2) {
        // The working parameters, with the filter set in use.
        setOf(inUse, &w[0], &w[1], &w[2]);
        w[4] = inUse;
    }
}

void CSimDevice::TakeClosingBlock(CSimChannel& ch, const DrvModuleCommand& b)
{
    // The block that closes a table carries the table's trailer (the four words after the check
    // word) and the slot: 8 words {trailer, 0x40, slot x 2048 + 1168, mixing, check word}, or 5
    // words {trailer, slot x 4096 + 144 (older modules) or + 512 (kind 7)}. The module takes the
    // bank whose table ends so, and its band, into the slot, and works with it from then on.
    uint32_t slot = 0;
    if (b.dwCount == 8 && b.dwWord[4] == 0x40 && b.dwWord[5] >= 1168 && (b.dwWord[5] - 1168) % 2048 == 0)
        slot = (b.dwWord[5] - 1168) / 2048;
    else if (b.dwCount == 5 && ((b.dwWord[4] & 0xFFF) == 144 || (b.dwWord[4] & 0xFFF) == 512))
        slot = (b.dwWord[4] & 0xFFFF) / 4096;
    else
        return;
    if (!filterBanks || slot >= CSimChannel::kSlots)
        return;
    for (const auto& [number, bank] : *filterBanks) {
        bool same = b.dwCount != 8 || Lo(b.dwWord[7]) == bank.checkWord;
        for (int k = 0; k < 4 && same; ++k)
            same = Lo(b.dwWord[k]) == bank.trailer[size_t(k)];
        if (!same)
            continue;
        ch.uploaded[slot] = {bank.lowKHz, bank.highKHz, bank.adcKHz};
        ch.lastUpload = ch.uploaded[slot];
        ch.filterSlot = static_cast<uint16_t>(slot);
        return;
    }
}

void CSimDevice::PassBand(const CSimChannel& ch, double* lowKHz, double* highKHz) const
{
    *lowKHz = 0.0;
    *highKHz = 1.0e9;
    if (!NetworkForm())
        return;
    const uint16_t s = ch.filterSlot;
    if (s < kFilterSets) {
        *lowKHz = kFilterHighPass[s];
        *highKHz = kFilterLowPass[s];
    } else if (s < CSimChannel::kSlots && ch.uploaded[s].lowKHz != 0) {
        *lowKHz = ch.uploaded[s].lowKHz;
        *highKHz = ch.uploaded[s].highKHz;
    }
}

void CSimDevice::Reply(uint32_t channel, uint16_t code, const uint16_t data[8], uint64_t timeNs,
                       uint64_t delayNs, std::vector<SimOutput>& out) const
{
    SimOutput o;
    o.kind = SimOutput::Kind::Record;
    o.input = m_config.input;
    o.delayNs = delayNs;
    const DrvCommandRecord r =
        CRecordEncoder::Command(DeviceForm(), DeviceWord() | channel, timeNs, code, data);
    std::memcpy(o.record, &r, sizeof r);
    out.push_back(std::move(o));
}

void CSimDevice::ReplyReport(uint32_t channel, uint16_t item, uint64_t timeNs, uint64_t delayNs,
                             std::vector<SimOutput>& out) const
{
    uint16_t w[7];
    ReportItem(channel, item, w);
    SimOutput o;
    o.kind = SimOutput::Kind::Record;
    o.input = m_config.input;
    o.delayNs = delayNs;
    const DrvReportRecord r = CRecordEncoder::Report(DeviceForm(), DeviceWord() | channel, timeNs, item, w);
    std::memcpy(o.record, &r, sizeof r);
    out.push_back(std::move(o));
}

void CSimDevice::ApplyTimeParams(CSimChannel& ch, const DrvModuleCommand& b)
{
    // Words: threshold, maximum duration, pulse control interval, dead time, gain, flag word
    // (bits 0, 2, 4, 6: bit 16 of the four values).
    const uint32_t flags = b.dwCount > 5 ? b.dwWord[5] : 0;
    auto val = [&](int i, int bit) {
        return (b.dwWord[i] & 0xFFFF) | (((flags >> bit) & 1u) << 16) | (b.dwWord[i] & 0xFFFF0000u);
    };
    if (b.dwCount > 0 && b.dwWord[0] != 0)
        ch.threshold = std::min<uint32_t>(val(0, 0), static_cast<uint32_t>(FullScale()));
    if (b.dwCount > 1 && b.dwWord[1] != 0)
        ch.maxDurationUs = val(1, 2);
    if (b.dwCount > 2)
        ch.pulseIntervalUs = val(2, 4);
    if (b.dwCount > 3)
        ch.deadTimeUs = val(3, 6);
    if (b.dwCount > 4)
        ch.gainDrv = static_cast<int32_t>(b.dwWord[4]);
    ch.enabled = true;
}

int32_t CSimDevice::Command(const DrvModuleCommand& b, uint64_t timeNs, uint64_t delay,
                            std::vector<SimOutput>& out)
{
    if (b.dwCount > 12)
        return ZKD_ERR_BAD_ARG;
    const uint32_t channel = b.dwFirst;
    const uint32_t cmd = b.dwCommand;
    uint16_t echo[8] = {};
    for (uint32_t i = 0; i < std::min<uint32_t>(b.dwCount, 8); ++i)
        echo[i] = Lo(b.dwWord[i]);

    if (cmd == CMD_SHORT_DEVICE && channel == 0) {
        // Module report item of the device.
        if (!silent)
            ReplyReport(0, Lo(b.dwWord[0]), timeNs, delay, out);
        return ZKD_OK;
    }
    if (channel != 0) {
        CSimChannel* ch = Channel(channel);
        if (ch == nullptr)
            return ZKD_ERR_NO_DEVICE;
        const bool answer = !silent && !ch->silent;
        switch (cmd) {
        case CMD_SHORT_CHANNEL:
            if (Lo(b.dwWord[0]) == kFilterCheckItem) {
                // Check of a filter-table upload: the mixing words received and the block count.
                if (answer) {
                    uint16_t w[7] = {};
                    w[0] = ch->lastUpload.lowKHz;
                    w[1] = ch->lastUpload.highKHz;
                    w[2] = ch->lastUpload.adcKHz;
                    w[5] = ch->filterMixing;
                    w[6] = ch->filterBlocks;
                    SimOutput o;
                    o.input = m_config.input;
                    o.delayNs = delay;
                    const DrvReportRecord r = CRecordEncoder::Report(DeviceForm(), ChannelAddress(*ch),
                                                                     timeNs, kFilterCheckItem, w);
                    std::memcpy(o.record, &r, sizeof r);
                    out.push_back(std::move(o));
                }
                ch->filterMixing = 0;
                ch->filterBlocks = 0;
                return ZKD_OK;
            }
            if (answer)
                ReplyReport(channel, Lo(b.dwWord[0]), timeNs, delay, out);
            return ZKD_OK;
        case CMD_FILTER_TABLE:
            // Blocks of six words carry their mixing word last; the closing block of eight words
            // carries it before the check word.
            ++ch->filterBlocks;
            if (b.dwCount == 6)
                ch->filterMixing ^= Lo(b.dwWord[5]);
            else if (b.dwCount == 8)
                ch->filterMixing ^= Lo(b.dwWord[6]);
            TakeClosingBlock(*ch, b);
            break;
        case CMD_CHANNEL_OFF:
            ch->enabled = false;
            break;
        case CMD_SHORT_DEVICE:
            ch->filterSlot = Lo(b.dwWord[0]);
            break;
        case CMD_PARAM_START:
            std::fill(paramOn, paramOn + 4, true);
            paramChannel = static_cast<uint16_t>(channel);
            break;
        case CMD_PARAM_STOP:
            std::fill(paramOn, paramOn + 4, false);
            break;
        case CMD_CALIB_ON:
            // Words: amplitude code, mode. Mode 1 makes the channel the pulser; the kernel sends
            // mode 0 (or 2, oscillograph 2 synchronous) to every other channel of a calibration,
            // which then only listens to the pulser and keeps its own one silent.
            if (b.dwCount > 0 && b.dwWord[0] != 0)
                ch->calibratorCode = b.dwWord[0];
            ch->calibratorOn = b.dwCount < 2 || b.dwWord[1] == 1;
            break;
        case CMD_CALIB_MODE3:
            ch->calibratorOn = true;
            break;
        case CMD_CALIB_OFF:
            ch->calibratorOn = false;
            break;
        case CMD_TIME_PARAMS:
            ApplyTimeParams(*ch, b);
            break;
        case CMD_OSC_STOP:
            ch->osc[0].armed = ch->osc[1].armed = false;
            break;
        default:
            break;
        }
        if (answer)
            Reply(channel, static_cast<uint16_t>(cmd), echo, timeNs, delay, out);
        return ZKD_OK;
    }

    // Module-level commands.
    switch (cmd) {
    case CMD_START_NUMBER:
        if (b.dwCount > 0 && b.dwWord[0] >= 1 && b.dwWord[0] <= 7)
            commandedStart = static_cast<uint16_t>(b.dwWord[0]);
        break;
    case CMD_INTERVAL:
        // Word = interval in microseconds x 12500 / 1 000 000, i.e. units of 80 us.
        if (b.dwCount > 0 && b.dwWord[0] > 0)
            intervalUs = std::max<uint32_t>(b.dwWord[0] * 80u, 10000u);
        break;
    case CMD_CALIB_ON:
        echo[0] = 0; // a start handshake word of 0 confirms it (a non-zero one would ask again)
        break;
    case CMD_MODULE_TEST:
        testLength = b.dwCount > 0 ? b.dwWord[0] : 0;
        if (!silent && testLength > 0) {
            // Progress of the test as synchronisation timer records: the packets still to come, in
            // tenths of the test, down to 0 when the last one is through.
            for (uint32_t step = 1; step <= 10; ++step) {
                SimOutput o;
                o.input = m_config.input;
                o.delayNs = delay + step * 100000000ull;
                const uint16_t progress =
                    static_cast<uint16_t>(std::min<uint32_t>(testLength - testLength * step / 10, 0xFFFF));
                const DrvSyncTimerRecord r =
                    CRecordEncoder::SyncTimer(DeviceForm(), DeviceWord(), timeNs + o.delayNs, progress, 1, 0);
                std::memcpy(o.record, &r, sizeof r);
                out.push_back(std::move(o));
            }
        }
        break;
    case CMD_STATISTICS:
        // Packet statistics of one channel: its number - 1 and the packets received.
        echo[0] = b.dwCount > 0 ? Lo(b.dwWord[0]) : 0;
        echo[1] = static_cast<uint16_t>(std::min<uint32_t>(testLength ? testLength : 1000, 0xFFFF));
        break;
    case CMD_SERVICE:
        // 0x16, 2, channel, 1, on/off, 0, 0xFFFF: one calibrator pulse, answered by the channel.
        if (b.dwCount >= 5 && b.dwWord[0] == 0x16 && b.dwWord[1] == 2) {
            CSimChannel* ch = Channel(b.dwWord[2]);
            if (ch == nullptr)
                return ZKD_ERR_NO_DEVICE;
            if (!silent && !ch->silent) {
                if (b.dwWord[4] != 0) {
                    SimOutput pulse;
                    pulse.kind = SimOutput::Kind::Event;
                    pulse.input = m_config.input;
                    pulse.delayNs = delay / 2;
                    pulse.code = 0; // 0: a calibrator pulse of channel `word`, not a device event
                    pulse.word = ChannelAddress(*ch);
                    out.push_back(std::move(pulse));
                }
                const uint16_t none[8] = {};
                Reply(b.dwWord[2], 2, none, timeNs, delay, out);
            }
            return ZKD_OK;
        }
        break;
    default:
        break;
    }
    if (silent)
        return ZKD_OK;
    Reply(0, static_cast<uint16_t>(cmd), echo, timeNs, delay, out);
    SimOutput ack;
    ack.kind = SimOutput::Kind::Event;
    ack.input = m_config.input;
    ack.delayNs = delay;
    ack.code = EV_COMMAND_ACK;
    ack.word = DeviceWord();
    out.push_back(std::move(ack));
    return ZKD_OK;
}

void CSimDevice::ClearPrefilter()
{
    prefMode = 0;
    prefAndMask = 0;
    std::fill(&prefType[0], &prefType[0] + 4, 0u);
    std::fill(&prefRangeSet[0][0], &prefRangeSet[0][0] + 12, false);
    for (auto& ch : m_channels)
        std::fill(&ch.ampRangeSet[0][0], &ch.ampRangeSet[0][0] + 12, false);
}

bool CSimDevice::PrefilterPasses(const CSimChannel& ch, double durationUs, uint32_t amplitude, double riseUs,
                                 uint32_t counts, double energy) const
{
    if ((prefMode & 4u) == 0)
        return true; // without the drop bit every hit passes (the kernel filters in software)
    bool any = false;
    bool result = true;
    for (int row = 0; row < 4; ++row) {
        if (prefType[row] == 0)
            continue;
        double v = 0;
        switch (prefType[row]) {
        case 1:
            v = durationUs;
            break;
        case 2:
            v = amplitude;
            break;
        case 3:
            v = riseUs;
            break;
        case 4:
            v = counts;
            break;
        case 5:
            v = energy;
            break;
        default:
            continue;
        }
        bool rowOk = false;
        bool rowHasRange = false;
        for (int pair = 0; pair < 3; ++pair) {
            const bool own = prefType[row] == 2 && ch.ampRangeSet[row][pair];
            if (!own && !prefRangeSet[row][pair])
                continue;
            rowHasRange = true;
            const double lo = own ? ch.ampLower[row][pair] : prefLower[row][pair];
            const double hi = own ? ch.ampUpper[row][pair] : prefUpper[row][pair];
            if (v >= lo && v <= hi)
                rowOk = true;
        }
        if (!rowHasRange)
            rowOk = true;
        const bool andLink = row == 0 || (prefAndMask >> (row - 1)) & 1u;
        result = !any ? rowOk : (andLink ? (result && rowOk) : (result || rowOk));
        any = true;
    }
    if (!any)
        return true;
    const bool keepSatisfying = (prefMode & 3u) == 1u;
    return result == keepSatisfying;
}

} // namespace zkdrv
