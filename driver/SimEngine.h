// The simulation of the acquisition system: sources on the test object emit bursts at their
// rates; each burst reaches every sensor after distance / wave speed with the amplitude lowered
// by the attenuation; every running channel measures hits on it with its threshold and gain,
// keeps dead time and interval statistics, captures oscillograms when armed; the devices send
// averages and noise every interval, timer records, parametric samples along the loading curve,
// calibrator pulses and the replies to commands. The sources' schedules and the loading curves
// count from the start of each measurement (the first device to start acquiring), so that every
// measurement holds the scenario's sources. Everything happens in simulated time, in time
// order, from random streams derived from the seed, so a run is the same for the same seed
// however the time is advanced.
#pragma once

#include "Geometry.h"
#include "Rng.h"
#include "Scenario.h"
#include "SimDevice.h"
#include "SimSink.h"

#include <memory>
#include <queue>
#include <vector>

namespace zkdrv
{

class CSimEngine
{
public:
    CSimEngine(const SimScenario& scenario, ISimSink& sink);

    const SimScenario& Scenario() const { return m_scenario; }
    uint64_t NowNs() const { return m_nowNs; }
    uint64_t AckDelayNs() const { return static_cast<uint64_t>(m_scenario.ackDelayMs) * 1000000ull; }

    // Runs the simulation up to simNs (never backwards) and delivers everything due by then.
    void AdvanceTo(uint64_t simNs);
    // A device acquires (its sources, intervals and timers need the clock to run).
    bool Acquiring() const;
    // When the next scheduled output falls due (UINT64_MAX: none).
    uint64_t NextOutputNs() const { return m_pending.empty() ? UINT64_MAX : m_pending.top().dueNs; }

    std::vector<std::unique_ptr<CSimDevice>>& Devices() { return m_devices; }
    CSimDevice* FindDevice(uint32_t input, uint32_t number);

    void StartAcquisition(CSimDevice& device);
    void StopAcquisition(CSimDevice& device);
    // Drops everything not yet delivered on the input.
    void DropPending(uint32_t input);
    // Delivers outputs after their delays.
    void Schedule(std::vector<SimOutput>& outputs);
    void ScheduleEvent(uint32_t input, uint32_t code, uint32_t word, uint64_t delayNs);
    void SchedulePacket(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload,
                        uint64_t delayNs);
    // A network device's link goes down or comes back at a simulated time.
    void ScheduleLink(uint32_t input, bool up, uint64_t atNs);
    // Starts the periodic pulses of a channel's calibrator (no effect while they run).
    void StartCalibrator(CSimDevice& device, CSimChannel& channel);
    // Starts the parametric samples of a device (no effect while they run).
    void StartParametric(CSimDevice& device);

    // Stress setting: hits are made on demand by StressFill instead of by the sources.
    void SetStress(bool on) { m_stress = on; }
    bool Stress() const { return m_stress; }
    // Fills up to maxRecords records of the stress stream of the input's running devices.
    uint32_t StressFill(uint32_t input, uint8_t* buffer, uint32_t maxRecords);

    // Value of the loading curve of parametric input n (1..4) at a time from the measurement's
    // start, and whether there is a curve for it.
    bool LoadAt(uint32_t n, double timeS, double& value) const;

private:
    enum class Gen : uint8_t { Source, Interval, Timer, Param, Calibrator };
    struct GenEvent {
        uint64_t timeNs;
        uint64_t seq;
        Gen type;
        uint32_t a;
        uint32_t b;
        uint32_t epoch;
        bool operator>(const GenEvent& o) const
        {
            return timeNs != o.timeNs ? timeNs > o.timeNs : seq > o.seq;
        }
    };
    struct Pending {
        uint64_t dueNs;
        uint64_t seq;
        SimOutput out;
        bool operator>(const Pending& o) const { return dueNs != o.dueNs ? dueNs > o.dueNs : seq > o.seq; }
    };
    struct SourceState {
        SimSourceConfig config;
        CRng rng;
        double maxLoad = 0;
    };

    void PushGen(uint64_t timeNs, Gen type, uint32_t a, uint32_t b, uint32_t epoch);
    void PushOutput(uint64_t dueNs, SimOutput&& out);
    void Deliver(SimOutput& out);
    void HandleGen(const GenEvent& e);
    void Emit(const SimPoint& origin, double amplitudeDb, double riseUs, double decayUs, double freqKHz,
              uint64_t timeNs, const CSimChannel* except);
    void Receive(CSimDevice& dev, CSimChannel& ch, uint64_t arrivalNs, double peakCounts, double riseUs,
                 double decayUs, double freqKHz, bool noise);
    void CaptureOscillogram(CSimDevice& dev, CSimChannel& ch, int osc, uint64_t arrivalNs, double peakCounts,
                            double riseUs, double decayUs, double freqKHz);
    void EndInterval(CSimDevice& dev);
    void EmitTimer(CSimDevice& dev);
    void EmitRadio(CSimDevice& dev);
    void EmitParam(CSimDevice& dev);
    void CalibratorPulse(uint32_t address, uint32_t input);
    // The zero-amplitude hit with which a pulsing channel marks its emission.
    void EmissionMark(CSimDevice& device, CSimChannel& channel, uint64_t timeNs);
    double NoiseCounts(const CSimDevice& dev, const CSimChannel& ch) const;
    bool SourceActive(SourceState& s, uint64_t timeNs);
    // A measurement starts (the first device starts acquiring): the sources are scheduled afresh
    // from now, their random streams and load maxima reset.
    void BeginMeasurement();
    // Seconds from the measurement's start to a simulated time (0 before it).
    double MeasurementTimeS(uint64_t simNs) const;

    SimScenario m_scenario;
    ISimSink& m_sink;
    CGeometry m_geometry;
    std::vector<std::unique_ptr<CSimDevice>> m_devices;
    std::vector<SourceState> m_sources;
    std::priority_queue<GenEvent, std::vector<GenEvent>, std::greater<GenEvent>> m_gens;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> m_pending;
    uint64_t m_seq = 0;
    uint64_t m_nowNs = 0;
    uint64_t m_measStartNs = 0;
    // Advanced when a measurement starts and when it ends: source events of another epoch are void.
    uint32_t m_measEpoch = 0;
    bool m_stress = false;
    uint64_t m_stressRng = 0x2545F4914F6CDD1Dull;
    // Per input, the device and channel the stress stream continues with.
    size_t m_stressDevice[ZKD_INPUT_COUNT] = {};
    size_t m_stressChannel[ZKD_INPUT_COUNT] = {};
    std::vector<std::vector<uint8_t>> m_stressBacklog; // per input: records owed (averages, noise)
    // The stress stream's working lists, kept between calls: the devices read, and per channel its
    // hit encoded in advance with its form (the devices' channels from first[device] on).
    struct SStressChannel {
        DrvHitRecord record;
        RecordForm form;
    };
    std::vector<CSimDevice*> m_stressDevices;
    std::vector<SStressChannel> m_stressChannels;
    std::vector<size_t> m_stressFirst;
};

} // namespace zkdrv
