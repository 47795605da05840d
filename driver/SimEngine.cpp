/*
 * Drives the simulated devices on one nanosecond clock. Generator events (bursts, interval ends,
 * timers, parametrics, calibrators) and due outputs wait in two time-ordered queues, which
 * AdvanceTo merges: HandleGen lets a generator act and pushes its next event, Deliver hands an
 * output to the sink. A burst goes through Emit to Receive, which measures it per channel, updates
 * the interval statistics and queues the record for the moment the hit ends. Epoch counters of
 * devices and measurements void events left from an earlier run. StressFill bypasses the queues
 * and writes records straight into the caller's buffer.
 */
#include "SimEngine.h"

#include "HitModel.h"
#include "RecordEncoder.h"
#include "common/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zkdrv
{

namespace
{

constexpr double kNoiseCrossKHz = 150.0; // mean crossing rate scale of the background noise
// At a threshold far down in the noise the crossing formula of EndInterval approaches 150000 hits
// per second for one channel; this bounds it.
constexpr double kMaxNoiseHitsPerS = 5000.0;
constexpr double kDispersionUsPerM = 15.0; // rise time grows with the distance travelled
constexpr double kStopBandDb = 60.0;       // damping of a filter's stop band
constexpr double kCalRiseUs = 5.0;
constexpr double kCalDecayUs = 100.0;
constexpr double kCalFreqKHz = 170.0;
constexpr uint64_t kStressStepNs = 1000; // simulated time between two hits of one device

// Draws an event count of mean lambda. Small means multiply uniform numbers until the product
// falls to exp(-lambda): for lambda 0.5 the limit is 0.607, so draws of 0.8 and 0.7 give 0.8, then
// 0.56, and a count of 1.
uint32_t Poisson(CRng& rng, double lambda)
{
    // Written as a negation so that a NaN mean also gives 0.
    if (!(lambda > 0.0))
        return 0;
    // The product loop takes about lambda draws, so large means use the normal approximation
    // instead; its negative tail is cut at 0 before the conversion to unsigned.
    if (lambda > 50.0)
        return static_cast<uint32_t>(std::max(0.0, std::round(lambda + std::sqrt(lambda) * rng.Normal())));
    const double limit = std::exp(-lambda);
    uint32_t k = 0;
    double p = rng.Uniform();
    while (p > limit && k < 10000) {
        p *= rng.Uniform();
        ++k;
    }
    return k;
}

// Time-quantum code whose quantum is one sample at the base frequency (for the format word).
uint16_t BaseQuantumCode(double baseKHz)
{
    // The comparisons are exact: a base frequency that differs even slightly from the listed ones
    // falls through to code 0.
    if (baseKHz == 2000.0)
        return 4;
    if (baseKHz == 4000.0)
        return 6;
    if (baseKHz == 500.0)
        return 2;
    return 0;
}

} // namespace

// Sets up the devices and sources but schedules nothing. Seeds depend on the index, so devices and
// sources have streams of their own, and reordering the scenario's lists changes the numbers
// drawn.
CSimEngine::CSimEngine(const SimScenario& scenario, ISimSink& sink)
    : m_scenario(scenario), m_sink(sink), m_geometry(scenario.object), m_stress(scenario.stress)
{
    // One backlog per input; StressFill indexes this by input after checking only against
    // ZKD_INPUT_COUNT.
    m_stressBacklog.resize(ZKD_INPUT_COUNT);
    for (size_t i = 0; i < m_scenario.devices.size(); ++i) {
        m_devices.push_back(
            std::make_unique<CSimDevice>(m_scenario.devices[i], m_scenario.seed + i * 7919ull));
        m_devices.back()->intervalUs = m_scenario.intervalMs * 1000u;
    }
    // The sources are scheduled when a measurement starts (BeginMeasurement).
    for (size_t i = 0; i < m_scenario.sources.size(); ++i)
        m_sources.push_back(SourceState{m_scenario.sources[i], CRng::Derive(m_scenario.seed, 1000 + i), 0.0});
}

void CSimEngine::BeginMeasurement()
{
    // Every measurement replays the scenario from its start: the same random streams, so that each
    // measurement of a seed holds the same bursts at the same times from its start.
    m_measStartNs = m_nowNs;
    // Bursts still queued from an earlier measurement carry the old number, and HandleGen drops
    // them.
    ++m_measEpoch;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        SourceState& s = m_sources[i];
        s.rng = CRng::Derive(m_scenario.seed, 1000 + i);
        // The load maximum belongs to the measurement too; kept over, it would silence a
        // load-following source during the replay.
        s.maxLoad = 0;
        const double rate = s.config.rateHz;
        const uint64_t start = m_measStartNs + static_cast<uint64_t>(s.config.startS * 1.0e9);
        // A periodic source fires first half a period after its start: with start 1 s and period 2
        // s, at 2 s, 4 s and so on. Other sources wait a random gap. With neither a period nor a
        // rate the source is never scheduled.
        if (s.config.periodS > 0.0)
            PushGen(start + static_cast<uint64_t>(s.config.periodS / 2.0 * 1.0e9), Gen::Source,
                    static_cast<uint32_t>(i), 0, m_measEpoch);
        else if (rate > 0.0)
            PushGen(start + static_cast<uint64_t>(s.rng.Exponential(rate) * 1.0e9), Gen::Source,
                    static_cast<uint32_t>(i), 0, m_measEpoch);
    }
}

double CSimEngine::MeasurementTimeS(uint64_t simNs) const
{
    return simNs > m_measStartNs ? static_cast<double>(simNs - m_measStartNs) * 1.0e-9 : 0.0;
}

// Queues a generator event at an absolute simulated time. The running number is shared with
// PushOutput; epoch is what HandleGen compares to tell a stale event.
void CSimEngine::PushGen(uint64_t timeNs, Gen type, uint32_t a, uint32_t b, uint32_t epoch)
{
    m_gens.push(GenEvent{timeNs, m_seq++, type, a, b, epoch});
}

void CSimEngine::PushOutput(uint64_t dueNs, SimOutput&& out)
{
    m_pending.push(Pending{dueNs, m_seq++, std::move(out)});
}

// Numbers are looked up within one input; the same number on another input is a different device.
// Returns nullptr when there is no match.
CSimDevice* CSimEngine::FindDevice(uint32_t input, uint32_t number)
{
    for (auto& d : m_devices)
        if (d->Input() == input && d->Number() == number)
            return d.get();
    return nullptr;
}

// Moves the clock to simNs and carries out what falls due on the way, including events pushed
// during the walk itself. A time before the present is ignored, so the clock does not run
// backwards.
void CSimEngine::AdvanceTo(uint64_t simNs)
{
    zk::ClearUpperVectorState();
    if (simNs < m_nowNs)
        return;
    // One time-ordered walk over the generators and the outputs due, so that what an output
    // causes (a calibrator pulse) happens before later generator events.
    for (;;) {
        const bool gen = !m_gens.empty() && m_gens.top().timeNs <= simNs;
        const bool out = !m_pending.empty() && m_pending.top().dueNs <= simNs;
        if (!gen && !out)
            break;
        // At equal times the generator goes first, so a record it queues for this very moment is
        // still delivered in this walk.
        if (gen && (!out || m_gens.top().timeNs <= m_pending.top().dueNs)) {
            // Copied before the pop: the reference from top() ends with it, and HandleGen pushes
            // the next event into this same queue.
            const GenEvent e = m_gens.top();
            m_gens.pop();
            m_nowNs = std::max(m_nowNs, e.timeNs);
            HandleGen(e);
        } else {
            Pending p = m_pending.top();
            m_pending.pop();
            // An output can have been queued with a due time already past; the maximum delivers it
            // late without setting the clock back.
            m_nowNs = std::max(m_nowNs, p.dueNs);
            Deliver(p.out);
        }
    }
    m_nowNs = simNs;
}

bool CSimEngine::Acquiring() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->acquiring; });
}

// Hands one due output to the sink, or turns it back into action: an event of code 0 fires a
// calibrator pulse, which may queue further outputs. The packet's payload is moved out, so the
// output is spent afterwards.
void CSimEngine::Deliver(SimOutput& out)
{
    switch (out.kind) {
    case SimOutput::Kind::Record:
        m_sink.OnRecord(out.input, out.record);
        break;
    case SimOutput::Kind::Event:
        if (out.code == 0)
            CalibratorPulse(out.word, out.input);
        else
            m_sink.OnEvent(out.input, out.code, out.word);
        break;
    case SimOutput::Kind::Packet:
        m_sink.OnPacket(out.input, out.packetKind, out.word, std::move(out.payload));
        break;
    case SimOutput::Kind::Oscillogram:
        m_sink.OnOscillogram(out.input, out.oscHead, out.samples, out.oscThreshold, out.oscFrameFormat);
        break;
    case SimOutput::Kind::Link:
        m_sink.OnLink(out.input, out.code != 0);
        break;
    }
}

// Takes over a device's replies, with delays counted from the present. The list is emptied because
// its elements have been moved from, so a second call cannot queue them again.
void CSimEngine::Schedule(std::vector<SimOutput>& outputs)
{
    for (auto& o : outputs)
        PushOutput(m_nowNs + o.delayNs, std::move(o));
    outputs.clear();
}

void CSimEngine::ScheduleEvent(uint32_t input, uint32_t code, uint32_t word, uint64_t delayNs)
{
    SimOutput o;
    o.kind = SimOutput::Kind::Event;
    o.input = input;
    o.code = code;
    o.word = word;
    PushOutput(m_nowNs + delayNs, std::move(o));
}

void CSimEngine::SchedulePacket(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload,
                                uint64_t delayNs)
{
    SimOutput o;
    o.kind = SimOutput::Kind::Packet;
    o.input = input;
    o.packetKind = kind;
    o.word = source;
    o.payload = std::move(payload);
    PushOutput(m_nowNs + delayNs, std::move(o));
}

// Takes an absolute time, unlike the delay of ScheduleEvent and SchedulePacket; a time already
// past becomes the present.
void CSimEngine::ScheduleLink(uint32_t input, bool up, uint64_t atNs)
{
    SimOutput o;
    o.kind = SimOutput::Kind::Link;
    o.input = input;
    o.code = up ? 1 : 0;
    PushOutput(std::max(atNs, m_nowNs), std::move(o));
}

// Discards what is still due on one input. The queue gives access only to its top, so it is
// drained and the entries to keep are put back; they retain their running numbers.
void CSimEngine::DropPending(uint32_t input)
{
    std::vector<Pending> keep;
    while (!m_pending.empty()) {
        // The link changes of the scenario are kept: they are the network's, not the input's.
        if (m_pending.top().out.input != input || m_pending.top().out.kind == SimOutput::Kind::Link)
            keep.push_back(m_pending.top());
        m_pending.pop();
    }
    for (auto& p : keep)
        m_pending.push(std::move(p));
    // Interval records waiting for the next StressFill belong to the input's stream too and would
    // otherwise turn up after the drop.
    if (input < m_stressBacklog.size())
        m_stressBacklog[input].clear();
}

// Opens a new run of one device: fresh epoch, start number, interval and channel state, then its
// periodic events.
void CSimEngine::StartAcquisition(CSimDevice& dev)
{
    // The first device to start opens a measurement; those started while it runs join it.
    if (!Acquiring())
        BeginMeasurement();
    // Set only after the test above, which would otherwise count this device as already running
    // and never open a measurement.
    dev.acquiring = true;
    dev.failed = false;
    dev.acqStartNs = m_nowNs;
    // Advanced before the pushes below, so the new timers carry the new number and those of the
    // previous run become stale.
    ++dev.epoch;
    dev.AdvanceStartNumber();
    dev.intervalEndNs = static_cast<uint64_t>(dev.intervalUs) * 1000ull;
    dev.stressNs = 0;
    for (auto& ch : dev.Channels())
        ch.ResetAcquisition();
    // Events refer to a device by its position in the list, so the position is looked up here.
    const uint32_t index = static_cast<uint32_t>(
        std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == &dev; }) -
        m_devices.begin());
    // The interval end is in device time, counted from the start, while the queue runs on
    // simulated time; hence the sum.
    PushGen(dev.acqStartNs + dev.intervalEndNs, Gen::Interval, index, 0, dev.epoch);
    PushGen(dev.acqStartNs + m_scenario.timerPeriodMs * 1000000ull, Gen::Timer, index, 0, dev.epoch);
    // Comes last because it needs the acquiring flag and stamps its event with the new epoch.
    StartParametric(dev);
}

// Ends the run by making its queued generator events stale. Outputs already queued stay, so
// records of hits measured before the stop are still delivered.
void CSimEngine::StopAcquisition(CSimDevice& dev)
{
    dev.acquiring = false;
    ++dev.epoch;
    // The last device stopped ends the measurement: its sources' bursts still scheduled are void.
    if (!Acquiring())
        ++m_measEpoch;
}

// Starts the chain of parametric records, the first one a full period from now; does nothing
// unless the device acquires and an input is switched on. Each call pushes a chain of its own, and
// the epoch cannot tell two chains of the same run apart.
void CSimEngine::StartParametric(CSimDevice& dev)
{
    if (!std::any_of(dev.paramOn, dev.paramOn + 4, [](bool b) { return b; }) || !dev.acquiring)
        return;
    const uint32_t index = static_cast<uint32_t>(
        std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == &dev; }) -
        m_devices.begin());
    // A rate of 0 counts as 1 Hz, which avoids a division by zero; the default of 5 Hz gives a
    // period of 200 ms.
    const double rate = std::max<uint32_t>(dev.paramRateHz, 1);
    PushGen(m_nowNs + static_cast<uint64_t>(1.0e9 / rate), Gen::Param, index, 0, dev.epoch);
}

// Starts the channel's pulse chain unless one exists. HandleGen ends it at the first event that
// finds the calibrator switched off, so switching off and on within one period carries on with the
// same chain.
void CSimEngine::StartCalibrator(CSimDevice& dev, CSimChannel& ch)
{
    if (ch.calibratorRunning)
        return;
    ch.calibratorRunning = true;
    const uint32_t index = static_cast<uint32_t>(
        std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == &dev; }) -
        m_devices.begin());
    const double rate = std::max<uint32_t>(ch.calibratorRate, 1);
    // Epoch 0 is a filler that the calibrator branch does not compare: the pulses continue across
    // acquisition starts and stops.
    PushGen(m_nowNs + static_cast<uint64_t>(1.0e9 / rate), Gen::Calibrator, index, ch.Number(), 0);
}

// Reads the load curve of parametric input n at t seconds, holding the end values outside the
// curve. Without a curve it returns false and leaves value as it was, which EmitParam relies on.
bool CSimEngine::LoadAt(uint32_t n, double t, double& value) const
{
    for (const auto& l : m_scenario.loads) {
        if (l.inputNumber != n || l.curve.empty())
            continue;
        if (t <= l.curve.front().timeS) {
            value = l.curve.front().value;
        } else if (t >= l.curve.back().timeS) {
            value = l.curve.back().value;
        } else {
            // The curve must be sorted by time. The end tests above guarantee a point on either
            // side of t, with different times, so the division is sound. Between 0 at 0 s and 100
            // at 10 s, t = 4 gives 40.
            auto it = std::upper_bound(l.curve.begin(), l.curve.end(), t,
                                       [](double v, const SimLoadPoint& p) { return v < p.timeS; });
            const SimLoadPoint& b = *it;
            const SimLoadPoint& a = *(it - 1);
            value = a.value + (b.value - a.value) * (t - a.timeS) / (b.timeS - a.timeS);
        }
        return true;
    }
    return false;
}

// Decides whether a burst is emitted, and remembers the load while doing so; call it once per
// burst, since a second call at the same load would answer false.
bool CSimEngine::SourceActive(SourceState& s, uint64_t timeNs)
{
    const double t = MeasurementTimeS(timeNs);
    if (t < s.config.startS || (s.config.stopS > 0.0 && t > s.config.stopS))
        return false;
    if (!s.config.followsLoad || m_scenario.loads.empty())
        return true;
    // Kaiser effect: the source emits only while the load exceeds its previous maximum.
    double load = 0;
    if (!LoadAt(m_scenario.loads.front().inputNumber, t, load))
        return true;
    // Loads of 10, 20, 15, 20 and 25 let the bursts at 10, 20 and 25 through. The maximum starts
    // at 0, so a load of zero or less emits nothing.
    if (load > s.maxLoad) {
        s.maxLoad = load;
        return true;
    }
    return false;
}

double CSimEngine::NoiseCounts(const CSimDevice& dev, const CSimChannel& ch) const
{
    // Without its sensor a channel hears only its amplifier's own noise, a quarter of the usual.
    return dev.CountsFromUv(ch, ch.Deaf() ? ch.NoiseUv() / 4.0 : ch.NoiseUv());
}

// Carries out one generator event and pushes the next of its chain. A branch that breaks early
// pushes nothing, and that is how a chain ends.
void CSimEngine::HandleGen(const GenEvent& e)
{
    switch (e.type) {
    case Gen::Source: {
        if (e.epoch != m_measEpoch)
            break; // a burst of a measurement that has ended
        SourceState& s = m_sources[e.a];
        // Drawn even when the burst is then suppressed, so the source's random sequence does not
        // depend on the load or on stress mode.
        const double amp = s.config.amplitudeDb + s.config.spreadDb * s.rng.Normal();
        if (!m_stress && SourceActive(s, e.timeNs))
            Emit(s.config.position, amp, s.config.riseUs, s.config.decayUs, s.config.freqKHz, e.timeNs,
                 nullptr);
        // The extra nanosecond keeps a random gap from rounding down to zero, so the next burst is
        // always later than this one.
        const uint64_t next =
            s.config.periodS > 0.0
                ? e.timeNs + static_cast<uint64_t>(s.config.periodS * 1.0e9)
                : e.timeNs + static_cast<uint64_t>(s.rng.Exponential(s.config.rateHz) * 1.0e9) + 1;
        if (s.config.stopS <= 0.0 || MeasurementTimeS(next) <= s.config.stopS)
            PushGen(next, Gen::Source, e.a, 0, e.epoch);
        break;
    }
    case Gen::Interval: {
        CSimDevice& dev = *m_devices[e.a];
        if (dev.epoch != e.epoch || !dev.acquiring)
            break;
        EndInterval(dev);
        // EndInterval has already moved the interval end on, so this is the end of the following
        // interval.
        PushGen(dev.acqStartNs + dev.intervalEndNs, Gen::Interval, e.a, 0, dev.epoch);
        break;
    }
    case Gen::Timer: {
        CSimDevice& dev = *m_devices[e.a];
        if (dev.epoch != e.epoch || !dev.acquiring)
            break;
        if (!m_stress)
            EmitTimer(dev);
        // Counted from the event's own time, so the period does not drift. If EmitTimer has just
        // stopped the device, this event is dropped on arrival: the device is idle, or a restart
        // has advanced the epoch again.
        PushGen(e.timeNs + m_scenario.timerPeriodMs * 1000000ull, Gen::Timer, e.a, 0, dev.epoch);
        break;
    }
    case Gen::Param: {
        CSimDevice& dev = *m_devices[e.a];
        if (dev.epoch != e.epoch || !dev.acquiring ||
            !std::any_of(dev.paramOn, dev.paramOn + 4, [](bool b) { return b; }))
            break;
        if (!m_stress)
            EmitParam(dev);
        // Read again at every event, so a changed rate takes effect after the period under way.
        const double rate = std::max<uint32_t>(dev.paramRateHz, 1);
        PushGen(e.timeNs + static_cast<uint64_t>(1.0e9 / rate), Gen::Param, e.a, 0, dev.epoch);
        break;
    }
    case Gen::Calibrator: {
        CSimDevice& dev = *m_devices[e.a];
        CSimChannel* ch = dev.Channel(e.b);
        if (ch == nullptr || !ch->calibratorOn) {
            // Clearing the flag allows StartCalibrator to begin a new chain later.
            if (ch)
                ch->calibratorRunning = false;
            break;
        }
        CalibratorPulse(dev.ChannelAddress(*ch), dev.Input());
        const double rate = std::max<uint32_t>(ch->calibratorRate, 1);
        PushGen(e.timeNs + static_cast<uint64_t>(1.0e9 / rate), Gen::Calibrator, e.a, e.b, 0);
        break;
    }
    }
}

// Fires one pulse of a channel, from its own chain or from a queued event of code 0. The upper
// half of the address is the device number, the lower half the channel number: 0x00030002 is
// channel 2 of device 3.
void CSimEngine::CalibratorPulse(uint32_t address, uint32_t input)
{
    CSimDevice* dev = FindDevice(input, address >> 16);
    CSimChannel* ch = dev ? dev->Channel(address & 0xFFFF) : nullptr;
    if (ch == nullptr)
        return;
    // The channel marks the emission with a hit of amplitude 0 at the moment of the pulse (its
    // input is blanked while its own pulser drives the sensor), so a calibration knows which hit
    // opens the emission's pack.
    EmissionMark(*dev, *ch, m_nowNs);
    // Tested after the mark, so a channel without its sensor still records the emission but sends
    // nothing to the others.
    if (ch->Deaf())
        return;
    // The pulser drives its own sensor as a source; amplitude code 63 gives about 96 dB.
    const double db = 60.0 + 20.0 * std::log10(std::max<uint32_t>(ch->calibratorCode, 1));
    // The level follows the code logarithmically: code 10 gives 80 dB, and code 0 counts as 1 and
    // gives 60 dB. The pulsing channel is passed as the exception because its mark already stands
    // for its hit.
    Emit(ch->Position(), db, kCalRiseUs, kCalDecayUs, kCalFreqKHz, m_nowNs, ch);
}

void CSimEngine::EmissionMark(CSimDevice& dev, CSimChannel& ch, uint64_t timeNs)
{
    if (!dev.acquiring || !ch.enabled || m_stress || timeNs < dev.acqStartNs)
        return;
    HitParams mark;
    mark.durationUs = 1;
    const uint64_t devTime = dev.DeviceTime(timeNs);
    // The same choice of interval as in Receive, so the mark is counted where its time stamp
    // belongs.
    IntervalStats& st = devTime < dev.intervalEndNs ? ch.current : ch.next;
    ++st.hits;
    // The mark occupies the channel for its 1 us plus the dead time; bursts crossing meanwhile
    // count as lost. The maximum keeps a longer hit already under way from being cut short.
    ch.busyUntilNs = std::max(ch.busyUntilNs, timeNs + static_cast<uint64_t>((1.0 + ch.deadTimeUs) * 1000.0));
    const DrvHitRecord rec = CRecordEncoder::Hit(dev.Form(ch), dev.ChannelAddress(ch), devTime, mark);
    SimOutput out;
    out.input = dev.Input();
    std::memcpy(out.record, &rec, sizeof rec);
    PushOutput(timeNs + 1000, std::move(out));
}

// Spreads one burst to the enabled channels of the acquiring devices, giving each its own delay,
// damping and noise. Arrivals are worked out at once, at emission time, so they may lie in the
// future.
void CSimEngine::Emit(const SimPoint& origin, double amplitudeDb, double riseUs, double decayUs,
                      double freqKHz, uint64_t timeNs, const CSimChannel* except)
{
    for (auto& devPtr : m_devices) {
        CSimDevice& dev = *devPtr;
        if (!dev.acquiring || m_stress)
            continue;
        for (auto& ch : dev.Channels()) {
            if (!ch.enabled || &ch == except || ch.Deaf())
                continue;
            // With a velocity of 3000 m/s, a channel 3 m away is reached after 1 ms; the
            // dispersion adds 45 us to the rise time there.
            const double d = m_geometry.Distance(origin, ch.Position());
            const uint64_t arrival =
                timeNs + static_cast<uint64_t>(std::llround(d / m_scenario.object.velocity * 1.0e9));
            double db = amplitudeDb - d * m_scenario.object.attenuation;
            // A carrier outside the band of the channel's filter set is damped by the stop band.
            double passLow = 0, passHigh = 0;
            dev.PassBand(ch, &passLow, &passHigh);
            if (freqKHz < passLow || freqKHz > passHigh)
                db -= kStopBandDb;
            // Levels are decibels above 1 microvolt at the sensor, so 60 dB is 1000 uV before the
            // conversion to counts.
            double peak = dev.CountsFromUv(ch, std::pow(10.0, db / 20.0));
            const double sigma = NoiseCounts(dev, ch);
            if (sigma > 0.0)
                peak += sigma * ch.rng.Normal();
            Receive(dev, ch, arrival, peak, riseUs + kDispersionUsPerM * d, decayUs, freqKHz, false);
        }
    }
}

// Turns a burst at one channel into a hit record. The order matters: measurement, busy test,
// pre-filter, statistics, record, and last the oscillograms.
void CSimEngine::Receive(CSimDevice& dev, CSimChannel& ch, uint64_t arrivalNs, double peak, double riseUs,
                         double decayUs, double freqKHz, bool noise)
{
    if (!dev.acquiring || arrivalNs < dev.acqStartNs)
        return;
    const BurstShape burst{peak, riseUs, decayUs, freqKHz};
    HitParams hit;
    // A burst that yields no measurable hit leaves no trace: it is not counted as lost and does
    // not occupy the channel.
    if (!CHitModel::Measure(burst, ch.threshold, dev.FullScale(), dev.BaseKHz(), ch.maxDurationUs, hit))
        return;
    // A hit is timed by its first threshold crossing, not by the arrival of the wave, so a weak
    // burst is stamped later than a strong one of the same rise.
    const uint64_t cross = arrivalNs + static_cast<uint64_t>(std::llround(hit.firstCrossUs * 1000.0));
    const uint64_t devTime = dev.DeviceTime(cross);
    // Because arrivals are computed ahead, a hit may cross after the current interval has ended;
    // it then waits in the next interval's statistics.
    IntervalStats& st = devTime < dev.intervalEndNs ? ch.current : ch.next;
    // Noise hits are generated a whole interval ahead and in no order of time. Letting them set
    // the busy time would block source hits that come earlier.
    if (!noise) {
        if (cross < ch.busyUntilNs) {
            ++st.lost; // the channel is still measuring the previous hit
            return;
        }
        // Set before the pre-filter, so a hit that is filtered out still keeps the channel busy.
        ch.busyUntilNs = cross + static_cast<uint64_t>((hit.durationUs + ch.deadTimeUs) * 1000.0);
    }
    if (!dev.PrefilterPasses(ch, hit.durationUs, hit.amplitude, hit.riseUs, hit.counts, hit.energy))
        return;
    ++st.hits;
    st.sumAmplitude += hit.amplitude;
    st.sumDurationUs += hit.durationUs;
    st.sumRiseUs += hit.riseUs;
    st.sumCounts += hit.counts;
    st.sumEnergy += hit.energy;
    st.maxAmplitude = std::max(st.maxAmplitude, hit.amplitude);

    RecordForm form = dev.Form(ch);
    if (dev.Config().kind == 2 && !form.network) {
        // Kind-2 boards: the kernel weights the raw energy by duration / counts / 2.
        const double q = CRecordEncoder::QuantumUs(form.quantumCode);
        const double dur = std::max(1.0, std::round(hit.durationUs / q));
        // A hit of 800 us at a quantum of 0.5 us lasts 1600 quanta; with 60 counts the factor is
        // about 13.3. Zero counts would divide by zero, so the factor is then 1.
        form.energyFactor = hit.counts ? dur / hit.counts * 0.5 : 1.0;
    }
    const DrvHitRecord rec = CRecordEncoder::Hit(form, dev.ChannelAddress(ch), devTime, hit);
    SimOutput out;
    out.input = dev.Input();
    std::memcpy(out.record, &rec, sizeof rec);
    // The record is due when the hit ends, so a long hit can reach the sink after a shorter one
    // that began later.
    PushOutput(cross + static_cast<uint64_t>(hit.durationUs * 1000.0), std::move(out));

    if (!noise)
        for (int k = 0; k < 2; ++k)
            if (ch.osc[k].armed && peak >= ch.osc[k].threshold)
                CaptureOscillogram(dev, ch, k, arrivalNs, peak, riseUs, decayUs, freqKHz);
}

// Builds the sampled waveform of a burst for oscillograph k, with the pretrigger part before the
// crossing of its threshold. The caller has checked that the peak reaches that threshold.
void CSimEngine::CaptureOscillogram(CSimDevice& dev, CSimChannel& ch, int k, uint64_t arrivalNs, double peak,
                                    double riseUs, double decayUs, double freqKHz)
{
    SimOscillograph& osc = ch.osc[k];
    osc.armed = false; // one capture per arming
    const BurstShape burst{peak, riseUs, decayUs, freqKHz};
    const uint32_t n = std::clamp<uint32_t>(osc.points, 1, 8192);
    const double rateKHz = dev.BaseKHz() / std::max<uint32_t>(osc.divisor, 1);
    // At least one sample stays at or after the trigger. The clamp above makes n at least 1, so n
    // - 1 does not wrap.
    const uint32_t pre = std::min(osc.pretrigger, n - 1);
    // The crossing is estimated on a straight rise: 30 us to a peak of 1000 counts passes a
    // threshold of 500 after 15 us.
    const double trigUs = riseUs * std::max<double>(osc.threshold, 1.0) / peak;
    const double sigma = NoiseCounts(dev, ch);
    const double full = dev.FullScale();
    SimOutput out;
    out.kind = SimOutput::Kind::Oscillogram;
    out.input = dev.Input();
    out.samples.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Samples before index pre have times before the trigger: at 2000 kHz with a pretrigger of
        // 100, the first lies 50 us ahead of it.
        const double t = trigUs + (static_cast<double>(i) - pre) * 1000.0 / rateKHz;
        double v = CHitModel::Sample(burst, t) + sigma * ch.rng.Normal();
        // Limited to full scale, as a converter saturates, before the narrowing to 16 bits.
        out.samples[i] = static_cast<int16_t>(std::clamp(std::round(v), -full, full));
    }
    const uint64_t trigger = arrivalNs + static_cast<uint64_t>(trigUs * 1000.0);
    DrvRecordHead time{};
    CRecordEncoder::EncodeTime(dev.Form(ch), dev.DeviceTime(trigger), time);
    DrvOscBlockHead& h = out.oscHead;
    h.dwAddress = dev.ChannelAddress(ch);
    h.wOscNumber = static_cast<uint16_t>(k + 1);
    // The format word's bits 10-12 tell the time quantum of the sampling. Modules that take the
    // calibrator commands (module flags 0x2001) are held to it, and bit 12 (which otherwise says
    // that the block names its channel) is then the quantum code's own; the other devices name
    // their channel.
    const uint16_t quantum = static_cast<uint16_t>(BaseQuantumCode(dev.BaseKHz()) << EXT_QUANT_SHIFT);
    const bool calibrators = (static_cast<uint32_t>(dev.Config().moduleFlags) & 0x2001u) == 0x2001u;
    h.wFormat = static_cast<uint16_t>(calibrators ? quantum : (OSC_FORMAT_NAMES_CHANNEL | quantum));
    out.oscFrameFormat = quantum;
    h.wTimeLow = time.wTimeLow;
    h.dwTicks = static_cast<uint32_t>(time.wTickLow) | (static_cast<uint32_t>(time.wTickHigh) << 16);
    h.wPoints = static_cast<uint16_t>(n);
    h.wRateKHz = static_cast<uint16_t>(std::min(rateKHz, 65535.0));
    h.wPretrigger = static_cast<uint16_t>(pre);
    out.oscThreshold = static_cast<uint16_t>(std::min<uint32_t>(osc.threshold, 0xFFFF));
    const double after = (static_cast<double>(n) - pre) * 1000.0 / rateKHz; // us recorded after the trigger
    // Due when the last sample has been taken: 2048 points with a pretrigger of 248 at 2000 kHz
    // end 900 us after the trigger.
    PushOutput(trigger + static_cast<uint64_t>(after * 1000.0), std::move(out));
}

// Closes an interval in two passes: the first reports and rolls over the statistics of the enabled
// channels, the second draws the noise hits of the interval that then begins.
void CSimEngine::EndInterval(CSimDevice& dev)
{
    const uint64_t endDev = dev.intervalEndNs;
    const uint64_t endSim = dev.acqStartNs + endDev;
    const double intervalS = dev.intervalUs * 1.0e-6;
    for (auto& ch : dev.Channels()) {
        if (!ch.enabled)
            continue;
        const double sigma = NoiseCounts(dev, ch);
        IntervalStats& st = ch.current;
        // Noise amplitude: the peak level of the background (about three standard deviations),
        // wandering by about a decibel from one interval to the next as a real background does.
        st.noiseLevel = std::max(0.0, 3.0 * sigma * (1.0 + 0.1 * ch.rng.Normal()));
        const double samples = dev.BaseKHz() * 1000.0 * intervalS;
        // The hits' energy, averaged over the interval's samples, is added to the noise variance.
        // At 2000 kHz and 1 s, an energy of 8 million adds 4; with a sigma of 2 the result is
        // about 2.83.
        st.rmsCounts = std::sqrt(sigma * sigma + (samples > 0 ? st.sumEnergy / samples : 0.0));
        const RecordForm form = dev.Form(ch);
        SimOutput avg;
        avg.input = dev.Input();
        CRecordEncoder::Averages(form, dev.ChannelAddress(ch), endDev, st, avg.record);
        PushOutput(endSim, std::move(avg));
        SimOutput noise;
        noise.input = dev.Input();
        const DrvNoiseRecord nr = CRecordEncoder::Noise(form, dev.ChannelAddress(ch), endDev, st);
        std::memcpy(noise.record, &nr, sizeof nr);
        PushOutput(endSim, std::move(noise));
        // Only after both records are encoded, since st refers to this very object. Hits already
        // received for the new interval become its starting values.
        ch.current = ch.next;
        ch.next = IntervalStats{};
    }
    const uint64_t nextEnd = endDev + static_cast<uint64_t>(dev.intervalUs) * 1000ull;
    // The coming interval is open from here on: the noise hits below are counted in it.
    dev.intervalEndNs = nextEnd;
    // Background noise crossing the threshold (Rice's rate): hits of the coming interval.
    for (auto& ch : dev.Channels()) {
        if (!ch.enabled || m_stress)
            continue;
        const double sigma = NoiseCounts(dev, ch);
        if (!(sigma > 0.0))
            continue;
        // A threshold of four sigma gives about 50 hits per second; at two sigma the formula gives
        // about 20300, and the cap of 5000 applies.
        const double ratio = ch.threshold / sigma;
        const double rate =
            std::min(kMaxNoiseHitsPerS, kNoiseCrossKHz * 1000.0 * std::exp(-ratio * ratio / 2.0));
        const uint32_t count = Poisson(ch.rng, rate * dev.intervalUs * 1.0e-6);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at =
                dev.acqStartNs + endDev +
                static_cast<uint64_t>(ch.rng.Uniform() * static_cast<double>(nextEnd - endDev));
            // A noise peak starts at the threshold, because the rate already counts only
            // crossings.
            const double peak = ch.threshold + sigma * std::fabs(ch.rng.Normal());
            Receive(dev, ch, at, peak, 2.0, 8.0, kNoiseCrossKHz, true);
        }
    }
}

// Sends the periodic timer record and what goes with it. A device that reaches its failure time
// sends its failure status, stops, and skips the sync and radio records.
void CSimEngine::EmitTimer(CSimDevice& dev)
{
    const RecordForm form = dev.DeviceForm();
    const uint64_t devTime = dev.DeviceTime(m_nowNs);
    const SimDeviceConfig& cfg = dev.Config();
    // The failed flag lets the failure happen once per start; StartAcquisition clears it, so a
    // restarted device fails again after the same time.
    const bool failing =
        cfg.failAfterS > 0.0 && !dev.failed && static_cast<double>(devTime) >= cfg.failAfterS * 1.0e9;
    // A failing device reports its status twice in a row (the kernel believes a status seen twice)
    // and stops; a board without a status channel reports the failure as a device event.
    for (int i = 0; i < (failing ? 2 : 1); ++i) {
        SimOutput out;
        out.input = dev.Input();
        const DrvTimerRecord r = CRecordEncoder::Timer(form, dev.DeviceWord(), devTime,
                                                       failing ? cfg.failStatus : 0, failing ? 1 : 0);
        std::memcpy(out.record, &r, sizeof r);
        PushOutput(m_nowNs, std::move(out));
    }
    if (failing) {
        dev.failed = true;
        if ((cfg.deviceFlags & 0x1001) != 0x1001)
            ScheduleEvent(dev.Input(), EV_FAILED, dev.DeviceWord(), AckDelayNs());
        StopAcquisition(dev);
        return;
    }
    if (m_scenario.syncTimers) {
        const bool master = !m_devices.empty() && m_devices.front().get() == &dev;
        // Whole seconds since the device's start, wrapping at 256: second 300 gives 44. Bit 8 is
        // set for every device but the first in the list.
        const uint16_t counter = static_cast<uint16_t>((dev.DeviceTime(m_nowNs) / 1000000000ull) & 0xFF);
        SimOutput sync;
        sync.input = dev.Input();
        const DrvSyncTimerRecord s =
            CRecordEncoder::SyncTimer(form, dev.DeviceWord(), dev.DeviceTime(m_nowNs), 0, 0,
                                      static_cast<uint16_t>((master ? 0 : 0x100) | counter));
        std::memcpy(sync.record, &s, sizeof s);
        PushOutput(m_nowNs, std::move(sync));
    }
    if (cfg.radioStations != 0)
        EmitRadio(dev);
}

void CSimEngine::EmitRadio(CSimDevice& dev)
{
    // Two stations a record. A controller older than version 1280 numbers its stations from 2.
    const SimDeviceConfig& cfg = dev.Config();
    const uint32_t first = cfg.controllerVersion < 1280 ? 2 : 0;
    const uint32_t t = static_cast<uint32_t>(dev.DeviceTime(m_nowNs) / 1000000000ull);
    for (uint32_t s = 0; s < cfg.radioStations; s += 2) {
        DrvRadioRecord r{};
        r.wType = REC_RADIO;
        // With an odd number of stations the last record's second entry stays all zero.
        for (uint32_t e = 0; e < 2 && s + e < cfg.radioStations; ++e) {
            const uint32_t n = s + e;
            // The station number takes the top four bits, a level of 40 to 99 the bits below.
            // Station index 1 numbered from 2, at 10 s, gives 3 and 57, thus 0x3039.
            DrvRadioEntry& x = r.entry[e];
            // Levels that drift with time, each station on its own phase; the battery runs down.
            x.wStation = static_cast<uint16_t>(((n + first) & 0xF) << 12 | (40 + (n * 7 + t) % 60));
            x.wLink[0] = static_cast<uint16_t>(1380 + (n * 97 + t * 13) % 900);
            x.wLink[1] = static_cast<uint16_t>(1380 + (n * 53 + t * 29) % 900);
            // Falls by one every ten seconds; the limit of 1700 keeps it from going below 2100.
            x.wLink[2] = static_cast<uint16_t>(3800 - std::min<uint32_t>(1700, n * 90 + t / 10));
            x.wLink[3] = static_cast<uint16_t>((n + t) % 12);
        }
        SimOutput out;
        out.input = dev.Input();
        std::memcpy(out.record, &r, sizeof r);
        PushOutput(m_nowNs, std::move(out));
    }
}

// Sends one record with the readings of the parametric inputs; inputs that are switched off stay
// 0.
void CSimEngine::EmitParam(CSimDevice& dev)
{
    // A channel that does not exist falls back to the device's first; a device without channels
    // sends nothing.
    CSimChannel* ch = dev.Channel(dev.paramChannel);
    if (ch == nullptr)
        ch = dev.Channel(dev.FirstChannel());
    if (ch == nullptr)
        return;
    const double t = MeasurementTimeS(m_nowNs);
    uint16_t values[4] = {};
    for (uint32_t n = 1; n <= 4; ++n) {
        if (!dev.paramOn[n - 1])
            continue;
        double k1 = 1.563, k2 = -3200.0, v = 0.0;
        for (const auto& l : m_scenario.loads)
            if (l.inputNumber == n) {
                k1 = l.k1;
                k2 = l.k2;
            }
        LoadAt(n, t, v);
        // Inverts value = k1 * raw + k2 to get the converter reading. With the default factors a
        // value of 0 becomes about 2047, plus a little noise.
        const double raw = (v - k2) / k1 + 0.3 * ch->rng.Normal();
        values[n - 1] = static_cast<uint16_t>(std::clamp(std::round(raw), 0.0, 65535.0));
    }
    SimOutput out;
    out.input = dev.Input();
    const DrvParamRecord r =
        CRecordEncoder::Param(dev.DeviceForm(), dev.ChannelAddress(*ch), dev.DeviceTime(m_nowNs), values);
    std::memcpy(out.record, &r, sizeof r);
    PushOutput(m_nowNs, std::move(out));
}

// Fills the buffer, which must have room for maxRecords records, with an endless stream of hits
// for one input and returns how many were written. Time runs on each device's stress clock,
// independent of AdvanceTo.
uint32_t CSimEngine::StressFill(uint32_t input, uint8_t* buffer, uint32_t maxRecords)
{
    if (input >= ZKD_INPUT_COUNT || maxRecords == 0)
        return 0;
    uint32_t n = 0;
    std::vector<uint8_t>& backlog = m_stressBacklog[input];
    // Moves as many whole waiting records as still fit; the rest stays for the next call.
    auto flushBacklog = [&]() {
        const uint32_t take =
            std::min<uint32_t>(maxRecords - n, static_cast<uint32_t>(backlog.size() / DRV_RECORD_SIZE));
        if (take == 0)
            return;
        std::memcpy(buffer + n * DRV_RECORD_SIZE, backlog.data(), take * DRV_RECORD_SIZE);
        backlog.erase(backlog.begin(), backlog.begin() + take * DRV_RECORD_SIZE);
        n += take;
    };
    // Records left from the previous call go out first, ahead of newer hits.
    flushBacklog();
    std::vector<CSimDevice*>& devs = m_stressDevices;
    devs.clear();
    for (auto& d : m_devices)
        if (d->Input() == input && d->acquiring && d->ChannelCount() > 0)
            devs.push_back(d.get());
    if (devs.empty())
        return n;
    // Every channel's hit is encoded once per call from the prototype: a hit of the stream is that
    // record with its time and amplitude written in (the amplitudes stay below 0x10000, so that no
    // extension bit changes).
    HitParams proto;
    proto.riseUs = 30;
    proto.durationUs = 800;
    proto.counts = 60;
    proto.energy = 2.0e7;
    std::vector<SStressChannel>& encoded = m_stressChannels;
    std::vector<size_t>& first = m_stressFirst;
    encoded.clear();
    first.clear();
    for (CSimDevice* d : devs) {
        // Offset of this device's first channel in the common list, so that device di and channel
        // index are found at first[di] + index.
        first.push_back(encoded.size());
        for (auto& c : d->Channels()) {
            const RecordForm form = d->Form(c);
            encoded.push_back(
                SStressChannel{CRecordEncoder::Hit(form, d->ChannelAddress(c), 0, proto), form});
        }
    }
    // References to members: the next call for this input carries on at the device and channel
    // where this one stopped.
    size_t& di = m_stressDevice[input];
    size_t& ci = m_stressChannel[input];
    uint32_t idle = 0; // guards against a device whose channels are all switched off
    while (n < maxRecords && idle < 2 * devs.size()) {
        // Fewer devices may be acquiring than at the last call, so the remembered position can lie
        // past the list.
        if (di >= devs.size()) {
            di = 0;
            ci = 0;
        }
        CSimDevice& dev = *devs[di];
        if (ci >= dev.ChannelCount()) {
            ci = 0;
            di = (di + 1) % devs.size();
            ++idle;
            continue;
        }
        // One round over the channels is 1 us of device time, so an interval of one second closes
        // after a million rounds.
        if (ci == 0)
            dev.stressNs += kStressStepNs; // all channels of a device share its clock
        const size_t index = ci++;
        CSimChannel& ch = dev.Channels()[index];
        if (!ch.enabled)
            continue;
        idle = 0;
        const uint64_t t = dev.stressNs;
        // The device's closing records go through the backlog, since two for each enabled channel
        // may not fit in what is left of the buffer.
        if (t >= dev.intervalEndNs) {
            for (auto& c : dev.Channels()) {
                if (!c.enabled)
                    continue;
                c.current.noiseLevel = 3.0 * NoiseCounts(dev, c);
                c.current.rmsCounts = NoiseCounts(dev, c);
                const RecordForm f = dev.Form(c);
                uint8_t rec[DRV_RECORD_SIZE];
                CRecordEncoder::Averages(f, dev.ChannelAddress(c), dev.intervalEndNs, c.current, rec);
                backlog.insert(backlog.end(), rec, rec + DRV_RECORD_SIZE);
                const DrvNoiseRecord nr =
                    CRecordEncoder::Noise(f, dev.ChannelAddress(c), dev.intervalEndNs, c.current);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&nr);
                backlog.insert(backlog.end(), p, p + DRV_RECORD_SIZE);
                c.current = IntervalStats{};
            }
            dev.intervalEndNs += static_cast<uint64_t>(dev.intervalUs) * 1000ull;
            flushBacklog();
            // The flush may have filled the buffer; writing the hit as well would run past its
            // end.
            if (n >= maxRecords)
                break;
        }
        // One xorshift step, cheap enough for every hit. A state of zero would stay zero for ever,
        // so the state must start out different.
        m_stressRng ^= m_stressRng << 13;
        m_stressRng ^= m_stressRng >> 7;
        m_stressRng ^= m_stressRng << 17;
        // Gives 40 to 4039, within the 16-bit amplitude field.
        const uint32_t amplitude = 40 + static_cast<uint32_t>(m_stressRng % 4000);
        const SStressChannel& e = encoded[first[di] + index];
        DrvHitRecord rec = e.record;
        CRecordEncoder::EncodeTime(e.form, t, rec.head);
        rec.wAmplitude = static_cast<uint16_t>(amplitude);
        std::memcpy(buffer + n * DRV_RECORD_SIZE, &rec, sizeof rec);
        ++n;
        IntervalStats& st = ch.current;
        ++st.hits;
        st.sumAmplitude += amplitude;
        st.sumDurationUs += proto.durationUs;
        st.sumRiseUs += proto.riseUs;
        st.sumCounts += proto.counts;
        st.maxAmplitude = std::max(st.maxAmplitude, amplitude);
    }
    return n;
}

} // namespace zkdrv
