// The simulation behind the driver: its clock and the pump that runs it, the simulation's life,
// and the simulation control of ZKD_Sim_* (scenario, seed, speed, manual clock, stress, silent
// devices, the true sources).
#include "Driver.h"

#include "Geometry.h"
#include "RecordEncoder.h"
#include "ScenarioParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace zkdrv
{

namespace
{

// The step is in real time: at speed 10, one period covers about 20 ms of simulated time.
constexpr uint64_t kPumpPeriodMs = 2;

} // namespace

// ---- Clock and simulation life ---------------------------------------------------------------

void CDriver::PumpLoop()
{
    // Held throughout except inside the waits, so the sink methods that AdvanceTo calls run under
    // the driver's lock.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopPump) {
        // The plan is reset on each turn, before any wait, because NudgePump reads both values to
        // decide whether the pump must be woken.
        m_pumpPeriodic = false;
        m_pumpPlannedNs = UINT64_MAX;
        if (!m_engine || m_clock.Manual()) {
            m_wake.wait(lock);
            continue;
        }
        m_engine->AdvanceTo(m_clock.NowNs());
        if (m_engine->Acquiring()) {
            m_pumpPeriodic = true;
            // An early or spurious wake-up does no harm: the loop works everything out again from
            // the clock.
            m_wake.wait_for(lock, std::chrono::milliseconds(kPumpPeriodMs));
            continue;
        }
        // Nothing acquires: the sources' bursts reach no sensor, so only the scheduled outputs
        // need the clock. Their time is caught up with at the next call or output.
        const uint64_t due = m_engine->NextOutputNs();
        if (due == UINT64_MAX) {
            m_wake.wait(lock);
            continue;
        }
        m_pumpPlannedNs = due;
        const uint64_t now = m_engine->NowNs();
        // Simulated time is turned into real time: an output due in 10 ms at speed 2 is 5 ms away.
        // One that is already due gives 0.
        const double realNs = due > now ? double(due - now) / m_clock.Speed() : 0.0;
        // The cap of 3.6e12 ns, one hour, keeps the conversion to an integer in range at very low
        // speeds; the loop then simply plans again. The added nanosecond makes up for the cut-off
        // fraction, so the pump does not wake just short of the due time.
        m_wake.wait_for(lock, std::chrono::nanoseconds(int64_t(std::min(realNs, 3.6e12)) + 1));
    }
}

void CDriver::WakePump()
{
    // The thread is started on first use and kept for later engines. Its first act is to take the
    // mutex, so it waits for the starting call to finish.
    if (!m_pump.joinable())
        m_pump = std::thread([this] { PumpLoop(); });
    m_wake.notify_all();
}

void CDriver::NudgePump()
{
    // A periodic pump looks again within one period anyway, and a manual clock moves only by
    // SimAdvance.
    if (!m_engine || m_clock.Manual() || m_pumpPeriodic || !m_pump.joinable())
        return;
    // With the pump planned for 5 ms, an output scheduled for 3 ms wakes it and one for 8 ms does
    // not. While it waits for a call the plan is UINT64_MAX, so the first scheduled output wakes
    // it.
    if (m_engine->Acquiring() || m_engine->NextOutputNs() < m_pumpPlannedNs)
        m_wake.notify_all();
}

void CDriver::SignalData()
{
    if (m_dataEvent)
        m_dataEvent->Set();
}

// Delivers what is due through the sink into the transports' queues, so it belongs before each
// look at a queue and before a change that must not act on time already past.
void CDriver::Catchup()
{
    if (m_engine)
        m_engine->AdvanceTo(m_clock.NowNs());
}

const SimScenario& CDriver::ChosenScenario()
{
    // The environment is read once and the result kept until a call sets another scenario or
    // SimShutdown forgets it. The returned reference points into m_chosen, so it must not be used
    // after the lock is released.
    if (!m_chosen) {
        std::string error;
        m_chosen = CScenarioParser::FromEnvironment(error);
        if (!error.empty())
            std::fprintf(stderr, "ZKD_Drv_M: %s; the built-in scenario is used\n", error.c_str());
    }
    return *m_chosen;
}

void CDriver::CreateEngine()
{
    // A copy, so that the overrides for seed and stress leave the chosen scenario as it was.
    SimScenario sc = ChosenScenario();
    if (m_seed)
        sc.seed = *m_seed;
    if (m_stress)
        sc.stress = *m_stress;
    m_clock = CSimClock(m_speed ? *m_speed : sc.speed); // the simulation starts at time 0
    m_engine = std::make_unique<CSimEngine>(sc, *this);
    // The devices get a pointer to the driver's map, so banks added later are visible to them too.
    for (auto& d : m_engine->Devices())
        d->filterBanks = &m_filterBanks;
    std::fill(std::begin(m_linkDown), std::end(m_linkDown), false);
    // Seconds become nanoseconds: an outage at 2.5 s is scheduled for 2500000000. Without a
    // positive return time the link stays down.
    for (const SimOutageConfig& o : sc.outages) {
        m_engine->ScheduleLink(o.input, false, static_cast<uint64_t>(o.atS * 1e9));
        if (o.backS > 0.0)
            m_engine->ScheduleLink(o.input, true, static_cast<uint64_t>(o.backS * 1e9));
    }
    m_poll.Clear();
    // Last, when engine, clock and outages are in place: a pump that slept for lack of an engine
    // must now plan anew.
    WakePump();
}

void CDriver::DestroyEngine()
{
    // The engine goes first, so nothing is left that could push into the transports while they are
    // emptied. The filter banks go as well and have to be loaded again for the next engine.
    m_engine.reset();
    m_poll.Clear();
    for (uint32_t i = 0; i < ZKD_INPUT_COUNT; ++i)
        m_net.Close(i);
    m_banks.clear();
    m_filterBanks.clear();
}

// ---- Simulation control --------------------------------------------------------------------------

int32_t CDriver::SimSetScenarioFile(const char* path)
{
    SimScenario sc;
    std::string error;
    // No path or an empty one selects the built-in scenario. Parsing happens before the lock is
    // taken, so a slow file does not hold up the pump, and a failure leaves the earlier choice
    // alone.
    const bool ok = path == nullptr || *path == '\0'
                        ? CScenarioParser::Parse(CScenarioParser::DefaultText(), sc, error)
                        : CScenarioParser::Load(path, sc, error);
    if (!ok)
        return ZKD_ERR_BAD_ARG;
    CCallLock lock(*this);
    // A running engine keeps its scenario; the new choice counts from the next CreateEngine.
    m_chosen = std::move(sc);
    return ZKD_OK;
}

int32_t CDriver::SimSetScenarioText(const char* text)
{
    if (text == nullptr)
        return ZKD_ERR_BAD_ARG;
    SimScenario sc;
    std::string error;
    if (!CScenarioParser::Parse(text, sc, error))
        return ZKD_ERR_BAD_ARG;
    CCallLock lock(*this);
    m_chosen = std::move(sc);
    return ZKD_OK;
}

int32_t CDriver::SimSetSeed(uint32_t seed)
{
    CCallLock lock(*this);
    // Takes effect with the next engine, whereas speed and stress also change the running one.
    m_seed = seed;
    return ZKD_OK;
}

int32_t CDriver::SimSetSpeed(double factor)
{
    // Written as a negation so that NaN is refused too; the upper limit also rules out infinity.
    if (!(factor >= 0.0) || factor > 1.0e6)
        return ZKD_ERR_BAD_ARG;
    CCallLock lock(*this);
    // The time up to now is run before the factor changes.
    Catchup();
    m_speed = factor;
    m_clock.SetSpeed(factor);
    // The pump's current wait was computed with the old speed, or has no end if the clock was
    // manual. NudgePump compares simulated times and would not notice the change.
    m_wake.notify_all();
    return ZKD_OK;
}

int32_t CDriver::SimAdvance(uint32_t microseconds)
{
    CCallLock lock(*this);
    if (!m_engine)
        return ZKD_ERR_NOT_INIT;
    if (!m_clock.Manual())
        return ZKD_ERR_STATE;
    // Widened before the multiplication: the largest argument gives about 4.29e12 ns, far beyond
    // 32 bits.
    m_clock.Advance(static_cast<uint64_t>(microseconds) * 1000ull);
    m_engine->AdvanceTo(m_clock.NowNs());
    // Whoever moves the clock by hand waits for the readers to have looked (see the data event and
    // ZKD_Sim_GetReads): every reader is woken.
    SignalData();
    for (uint32_t input = 0; input < ZKD_INPUT_COUNT; ++input)
        if (Enhanced() && InputOpen(input))
            m_net.Wake(input);
    return ZKD_OK;
}

int32_t CDriver::SimGetReads(uint32_t input, uint32_t* pending, uint32_t* emptyReads)
{
    CCallLock lock(*this);
    if (input >= ZKD_INPUT_COUNT)
        return ZKD_ERR_BAD_ARG;
    if (!m_engine)
        return ZKD_ERR_NOT_INIT;
    Catchup();
    // Packets in enhanced mode, records otherwise; the polling modes have no queue for inputs
    // other than 0, which report 0.
    if (pending != nullptr)
        *pending = static_cast<uint32_t>(Enhanced() ? m_net.Pending(input)
                                                    : (input == 0 ? m_poll.PendingRecords() : 0));
    // A running total, to be compared with an earlier reading: going from 7 to 8 with nothing
    // pending shows that the reader has looked and found its queue empty.
    if (emptyReads != nullptr)
        *emptyReads = m_emptyReads[input];
    return ZKD_OK;
}

int32_t CDriver::SimGetTime(uint64_t* microseconds)
{
    CCallLock lock(*this);
    if (microseconds == nullptr)
        return ZKD_ERR_BAD_ARG;
    if (!m_engine)
        return ZKD_ERR_NOT_INIT;
    *microseconds = m_clock.NowNs() / 1000;
    return ZKD_OK;
}

int32_t CDriver::SimSetStress(int32_t on)
{
    CCallLock lock(*this);
    // Remembered for later engines as well, where it overrides the scenario's own setting.
    m_stress = on != 0;
    if (m_engine) {
        Catchup();
        m_engine->SetStress(on != 0);
        // The stress stream is made as it is read: the reader has records from now on.
        if (on)
            SignalData();
    }
    return ZKD_OK;
}

int32_t CDriver::SimSetSilent(uint32_t input, uint32_t address, int32_t silent)
{
    CCallLock lock(*this);
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    // Channel part 0 means the whole device: 0x00030000 addresses device 3, 0x00030002 its channel
    // 2.
    if (ChannelPart(address) == 0) {
        d->silent = silent != 0;
        return ZKD_OK;
    }
    CSimChannel* ch = d->Channel(ChannelPart(address));
    if (ch == nullptr)
        return ZKD_ERR_NO_DEVICE;
    ch->silent = silent != 0;
    return ZKD_OK;
}

int32_t CDriver::SimRenameController(uint32_t input, uint32_t address, uint32_t name)
{
    CCallLock lock(*this);
    if (!Enhanced())
        return ZKD_ERR_NOT_INIT;
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    Catchup();
    d->Rename(name);
    // Connected, the network device tells the new name as it tells every controller's name after
    // its connection: unasked, at once.
    if (m_net.connected[input] && !d->silent) {
        // Read back after the rename, so the packet carries what the device itself now reports.
        const SimInfo info = d->Info(INFO_CONTROLLER_NAME, 0);
        m_engine->SchedulePacket(
            input, PKT_INFO, d->DeviceWord(),
            CRecordEncoder::NetInfo(INFO_CONTROLLER_NAME, static_cast<uint32_t>(info.result), info.value, 0),
            0);
        // With a delay of 0 the packet is due already; this second step puts it into the queue
        // before the call returns, even with a manual clock.
        Catchup();
    }
    return ZKD_OK;
}

int32_t CDriver::SimGetSourceCount(uint32_t* count)
{
    CCallLock lock(*this);
    if (count == nullptr)
        return ZKD_ERR_BAD_ARG;
    // While an engine runs, its own scenario answers, even if another has been chosen since for
    // the next start.
    const SimScenario& sc = m_engine ? m_engine->Scenario() : ChosenScenario();
    *count = static_cast<uint32_t>(sc.sources.size());
    return ZKD_OK;
}

int32_t CDriver::SimGetSource(uint32_t index, ZKD_SIM_SOURCE* source)
{
    CCallLock lock(*this);
    const SimScenario& sc = m_engine ? m_engine->Scenario() : ChosenScenario();
    if (source == nullptr || index >= sc.sources.size())
        return ZKD_ERR_BAD_ARG;
    const SimSourceConfig& s = sc.sources[index];
    *source = ZKD_SIM_SOURCE{s.position.x, s.position.y, s.rateHz, s.amplitudeDb, s.position.z};
    return ZKD_OK;
}

int32_t CDriver::SimGetSensorCount(uint32_t* count)
{
    CCallLock lock(*this);
    if (count == nullptr)
        return ZKD_ERR_BAD_ARG;
    const SimScenario& sc = m_engine ? m_engine->Scenario() : ChosenScenario();
    size_t n = 0;
    // Each configured channel counts as a sensor, deaf ones included, which matches the indexes
    // SimGetSensor takes.
    for (const SimDeviceConfig& d : sc.devices)
        n += d.channels.size();
    *count = static_cast<uint32_t>(n);
    return ZKD_OK;
}

int32_t CDriver::SimGetSensor(uint32_t index, ZKD_SIM_SENSOR* sensor)
{
    CCallLock lock(*this);
    const SimScenario& sc = m_engine ? m_engine->Scenario() : ChosenScenario();
    if (sensor == nullptr)
        return ZKD_ERR_BAD_ARG;
    // The index runs through all devices in scenario order. With 4 and 2 channels, index 5 passes
    // the first device, leaves 1 and yields channel number 2 of the second.
    size_t k = index;
    for (const SimDeviceConfig& d : sc.devices) {
        if (k < d.channels.size()) {
            const SimChannelConfig& ch = d.channels[k];
            *sensor = ZKD_SIM_SENSOR{d.input,         d.address,     static_cast<uint32_t>(k + 1),
                                     ch.deaf ? 1 : 0, ch.position.x, ch.position.y,
                                     ch.position.z};
            return ZKD_OK;
        }
        // Cannot wrap below zero, since k is at least the device's channel count here.
        k -= d.channels.size();
    }
    return ZKD_ERR_BAD_ARG;
}

int32_t CDriver::SimGetDistance(const double* a, const double* b, double* metres)
{
    if (a == nullptr || b == nullptr || metres == nullptr)
        return ZKD_ERR_BAD_ARG;
    SimObject object;
    {
        CCallLock lock(*this);
        // Copied under the lock, because the scenario behind the reference may be replaced as soon
        // as the lock is released.
        object = (m_engine ? m_engine->Scenario() : ChosenScenario()).object;
    }
    // A geometry of its own: the paths are found outside the driver's lock.
    const CGeometry geometry(object);
    *metres = geometry.Distance(SimPoint{a[0], a[1], a[2]}, SimPoint{b[0], b[1], b[2]});
    return ZKD_OK;
}

int32_t CDriver::SimGetLastRegs(uint32_t* input, uint32_t* address, void* descriptor, void* block)
{
    CCallLock lock(*this);
    if (!m_lastRegs.have)
        return ZKD_ERR_NOT_INIT;
    // Each output may be null if it is not wanted; the two buffers must hold a whole descriptor
    // and a whole module command.
    if (input != nullptr)
        *input = m_lastRegs.input;
    if (address != nullptr)
        *address = m_lastRegs.address;
    if (descriptor != nullptr)
        std::memcpy(descriptor, m_lastRegs.descriptor, sizeof m_lastRegs.descriptor);
    if (block != nullptr)
        std::memcpy(block, m_lastRegs.block, sizeof m_lastRegs.block);
    return ZKD_OK;
}

int32_t CDriver::SimSetHitLog(int32_t on)
{
    CCallLock lock(*this);
    // Switching on starts an empty log, even if it was on already; switching off keeps the hits
    // for reading.
    if (on)
        m_hitLog.clear();
    m_hitLogOn = on != 0;
    return ZKD_OK;
}

int32_t CDriver::SimGetHitLog(uint32_t first, ZKD_SIM_HIT* hits, uint32_t max, uint32_t* count)
{
    if (count == nullptr)
        return ZKD_ERR_BAD_ARG;
    CCallLock lock(*this);
    // With 100 hits logged and first at 90, 10 are available; a max of 4 copies 4 of them. A null
    // buffer just asks for the number available.
    const size_t available = first < m_hitLog.size() ? m_hitLog.size() - first : 0;
    if (hits == nullptr) {
        *count = static_cast<uint32_t>(available);
        return ZKD_OK;
    }
    const size_t n = std::min<size_t>(available, max);
    // A first beyond the end would put the iterator out of range, so it falls back to the
    // beginning, where n is 0 and nothing is copied.
    std::copy_n(m_hitLog.begin() + static_cast<std::ptrdiff_t>(first < m_hitLog.size() ? first : 0), n, hits);
    *count = static_cast<uint32_t>(n);
    return ZKD_OK;
}

int32_t CDriver::SimShutdown()
{
    CCallLock lock(*this);
    m_hitLogOn = false;
    m_hitLog.clear();
    CloseAll();
    m_mode = ZKD_MODE_NONE;
    // With the choices forgotten, the next start reads the environment again and uses the
    // scenario's own seed, speed and stress.
    m_chosen.reset();
    m_seed.reset();
    m_speed.reset();
    m_stress.reset();
    // The event is borrowed, so both copies of the pointer are dropped before its owner may
    // destroy it.
    m_dataEvent = nullptr;
    m_poll.SetDataEvent(nullptr);
    return ZKD_OK;
}

} // namespace zkdrv
