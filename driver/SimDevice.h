// One simulated acquisition device (a board, or a line controller with its modules): its
// identity and answers to information requests, its channels, its acquisition state and the way
// it answers module commands (confirmations, module reports).
#pragma once

#include "DrvRecords.h"
#include "RecordEncoder.h"
#include "Scenario.h"
#include "SimChannel.h"
#include "SimFilterBank.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zkdrv
{

// Something the device sends back after a delay: a record of the stream, a device event, or (for
// the enhanced transport) an information packet.
struct SimOutput {
    // Event with code 0 is no device event but a calibrator pulse of the channel address in word.
    enum class Kind { Record, Event, Packet, Oscillogram, Link };
    Kind kind = Kind::Record;
    uint32_t input = 0;
    uint64_t delayNs = 0;
    uint8_t record[DRV_RECORD_SIZE] = {};
    uint32_t code = 0; // event code (link: 1 up, 0 down)
    uint32_t word = 0; // event device word, or packet source
    uint8_t packetKind = 0;
    std::vector<uint8_t> payload;
    DrvOscBlockHead oscHead = {}; // oscillogram: its head and samples
    std::vector<int16_t> samples;
    uint16_t oscThreshold = 0;
    uint16_t oscFrameFormat = 0; // the time-quantum code of its sampling, in bits 10-12
};

// Answer to one information request.
struct SimInfo {
    int32_t result = ZKD_ERR_NO_ITEM;
    uint32_t value = 0;
    uint32_t second = 0;
    std::string text;
    bool hasSecond = false;
};

class CSimDevice
{
public:
    CSimDevice(const SimDeviceConfig& config, uint64_t seed);

    const SimDeviceConfig& Config() const { return m_config; }
    uint32_t Input() const { return m_config.input; }
    uint16_t Number() const { return m_config.address; }
    uint32_t DeviceWord() const { return static_cast<uint32_t>(m_config.address) << 16; }
    uint32_t ChannelAddress(const CSimChannel& ch) const { return DeviceWord() | ch.Number(); }
    size_t ChannelCount() const { return m_channels.size(); }
    // A line controller (kind 6 with the network device flags) counts itself as module 1 of its
    // line: its modules are numbered from 2. Every other device numbers its channels from 1.
    bool HasLines() const { return m_config.kind == 6 && (m_config.deviceFlags & 0x1001) == 0x1001; }
    uint16_t FirstChannel() const { return HasLines() ? 2 : 1; }
    CSimChannel* Channel(uint32_t number); // FirstChannel()-based; nullptr when absent
    std::vector<CSimChannel>& Channels() { return m_channels; }
    bool NetworkForm() const { return (m_config.moduleFlags & 0x1001) == 0x1001; }
    // Kinds 0, 1 and 6 take the record gain; the others gain - gain reference + 34.
    bool PlainGainKind() const;
    double FullScale() const;
    double BaseKHz() const { return m_config.baseKHz; }

    // Gain of the channel's amplifier in dB, and microvolts at the sensor per ADC count.
    double GainDb(const CSimChannel& ch) const;
    double UvPerCount(const CSimChannel& ch) const;
    double CountsFromUv(const CSimChannel& ch, double uv) const { return uv / UvPerCount(ch); }
    // The gain offset byte reported with hits and noise (what the kernel adds its offset to).
    int8_t GainByte(const CSimChannel& ch) const;
    RecordForm Form(const CSimChannel& ch) const;
    RecordForm DeviceForm() const;

    // Answers information code for channel number (0 = the device).
    SimInfo Info(uint32_t code, uint32_t channel) const;
    // The controller takes another name (its answer to the controller-name information).
    void Rename(uint32_t name) { m_config.displayName = name; }

    // A module command (block of ZKD_Drv_M_SetRegs). Appends what the device sends back (after
    // ackDelayNs) to out; timeNs is the device time of the replies. Returns the call's result.
    int32_t Command(const DrvModuleCommand& block, uint64_t timeNs, uint64_t ackDelayNs,
                    std::vector<SimOutput>& out);

    // The module report item of one channel (0 = the device).
    void ReportItem(uint32_t channel, uint16_t item, uint16_t words[7]) const;
    // A filter-table block that may close an upload: the bank it ends goes into its slot.
    void TakeClosingBlock(CSimChannel& ch, const DrvModuleCommand& block);
    // The band a channel's filter set in use passes, kHz (network modules; others pass all).
    void PassBand(const CSimChannel& ch, double* lowKHz, double* highKHz) const;
    // The banks the driver holds (set by the driver; null: none), by bank number.
    const std::map<uint32_t, SimFilterBank>* filterBanks = nullptr;

    // ---- State, driven by the driver calls ----
    bool silent = false;
    bool poweredOff = false;
    bool acquiring = false;
    bool testMode = false;
    bool failed = false;         // the scenario's failure has happened
    uint64_t acqStartNs = 0;     // simulated time of the acquisition start
    uint16_t startNumber = 0;    // 1..7 of the current acquisition
    uint16_t commandedStart = 0; // start number received by command 20 (0 none)
    uint32_t intervalUs = 1000000;
    uint64_t intervalEndNs = 0; // device time at which the current interval ends
    uint32_t epoch = 0;         // advanced at every start and stop (stale timers are ignored)
    bool paramOn[4] = {};
    uint32_t paramRateHz = 5;
    uint16_t paramChannel = 0; // channel whose address the parametric records carry (0: the first)
    // Hardware pre-filter.
    uint32_t prefMode = 0;
    uint32_t prefAndMask = 0;
    uint32_t prefType[4] = {};
    bool prefRangeSet[4][3] = {};
    uint32_t prefLower[4][3] = {};
    uint32_t prefUpper[4][3] = {};
    uint32_t testLength = 0; // module test packets (command 26)
    uint64_t stressNs = 0;   // device time of the stress stream

    // Next start number: the one received by command 20, else 1..7 counted like the kernel.
    void AdvanceStartNumber();
    // Device time (ns since the acquisition start) of a simulated time.
    uint64_t DeviceTime(uint64_t simNs) const { return simNs > acqStartNs ? simNs - acqStartNs : 0; }
    void ClearPrefilter();
    // True when the hardware pre-filter lets the hit through.
    bool PrefilterPasses(const CSimChannel& ch, double durationUs, uint32_t amplitude, double riseUs,
                         uint32_t counts, double energy) const;

private:
    void Reply(uint32_t channel, uint16_t code, const uint16_t data[8], uint64_t timeNs, uint64_t delayNs,
               std::vector<SimOutput>& out) const;
    void ReplyReport(uint32_t channel, uint16_t item, uint64_t timeNs, uint64_t delayNs,
                     std::vector<SimOutput>& out) const;
    void ApplyTimeParams(CSimChannel& ch, const DrvModuleCommand& block);
    // The filter-set, filter-bank check and parameter-group items of a network-form channel.
    void FilterItem(uint32_t channel, uint16_t item, uint16_t w[7]) const;

    SimDeviceConfig m_config;
    std::vector<CSimChannel> m_channels;
};

} // namespace zkdrv
