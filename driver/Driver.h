// The driver behind the C interface: the selected transport, the open inputs with their window
// targets, the simulation that stands for the devices, and the thread that runs its clock. One
// instance per process; every call takes its lock, so the calls are thread-safe.
#pragma once

#include "DrvRecords.h"
#include "NetTransport.h"
#include "PollTransport.h"
#include "Scenario.h"
#include "SimClock.h"
#include "SimEngine.h"
#include "SimFilterBank.h"
#include "SimSink.h"
#include "ZKD_Drv_M.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zkdrv
{

class CDriver : public ISimSink
{
public:
    static CDriver& Instance();
    ~CDriver() override;

    // ---- The acquisition interface (see ZKD_Drv_M.h) ----
    int32_t Dll(uint32_t mode);
    int32_t Init(uint32_t input, const ZKD_TARGETS* targets);
    int32_t Close(uint32_t input);
    int32_t GetInfo(uint32_t input, uint32_t address, uint32_t code, void* buffer, uint32_t size,
                    uint32_t* length);
    int32_t Start(uint32_t input, uint32_t address);
    int32_t Stop(uint32_t input, uint32_t address);
    int32_t Reset(uint32_t input);
    int32_t Enable(uint32_t input, uint32_t address);
    int32_t Disable(uint32_t input, uint32_t address);
    int32_t Relogin(uint32_t input, uint32_t address);
    int32_t TestMode(uint32_t input, uint32_t address, uint32_t on);

    // Channel settings: what selects the value and how it is checked.
    enum class ChannelSetting { Gain, Hpf, Lpf, Zero, CalibAmp, CalibSpeed, CalibStart, CalibStop };
    int32_t SetChannel(uint32_t input, uint32_t address, ChannelSetting what, int64_t value);
    enum class OscSetting { Threshold, Scale, Pretrigger, Sync, Size, Arm };
    int32_t SetOsc(uint32_t input, uint32_t address, uint32_t osc, OscSetting what, uint32_t value);
    int32_t GetOsc(uint32_t input, void* buffer, uint32_t size, uint32_t* count);
    enum class ParamSetting { Start, Stop, Gain, Speed };
    int32_t SetParam(uint32_t input, uint32_t address, uint32_t n, ParamSetting what, uint32_t value);
    enum class PrefSetting { Reset, Flags, Mask, Type, Range };
    int32_t SetPref(uint32_t input, uint32_t address, PrefSetting what, uint32_t index, uint32_t a,
                    uint32_t b);
    int32_t SetFilterBank(uint32_t input, uint32_t address, uint32_t bank);
    int32_t LoadFilterBank(uint32_t input, uint32_t bank, const void* data, uint32_t size);
    int32_t GetData(uint32_t input, void* buffer, uint32_t size, uint32_t* count);
    int32_t SetDataEvent(uint32_t input, platform::CEvent* event);
    int32_t SetRegs(uint32_t input, uint32_t address, const void* descriptor, const void* block,
                    uint32_t length);

    int32_t NetInit(uint32_t input, platform::CEvent* event);
    int32_t NetDone(uint32_t input);
    int32_t NetGetData(uint32_t input, uint32_t* source, uint8_t* kind, uint8_t* second, uint32_t* length,
                       void* buffer, uint32_t size);
    int32_t NetCtrl(uint32_t input, uint32_t code, uint32_t length, const void* block, void* answer);
    int32_t NetCmd(uint32_t input, uint32_t command, uint32_t count, const void* args);

    // ---- Simulation control ----
    int32_t SimSetScenarioFile(const char* path);
    int32_t SimSetScenarioText(const char* text);
    int32_t SimSetSeed(uint32_t seed);
    int32_t SimSetSpeed(double factor);
    int32_t SimAdvance(uint32_t microseconds);
    int32_t SimGetTime(uint64_t* microseconds);
    int32_t SimSetStress(int32_t on);
    int32_t SimSetSilent(uint32_t input, uint32_t address, int32_t silent);
    int32_t SimRenameController(uint32_t input, uint32_t address, uint32_t name);
    int32_t SimGetSourceCount(uint32_t* count);
    int32_t SimGetSource(uint32_t index, ZKD_SIM_SOURCE* source);
    int32_t SimGetSensorCount(uint32_t* count);
    int32_t SimGetSensor(uint32_t index, ZKD_SIM_SENSOR* sensor);
    int32_t SimGetDistance(const double* a, const double* b, double* metres);
    int32_t SimShutdown();
    int32_t SimGetLastRegs(uint32_t* input, uint32_t* address, void* descriptor, void* block);
    int32_t SimSetHitLog(int32_t on);
    int32_t SimGetHitLog(uint32_t first, ZKD_SIM_HIT* hits, uint32_t max, uint32_t* count);
    int32_t SimGetReads(uint32_t input, uint32_t* pending, uint32_t* emptyReads);

    // ---- ISimSink (called by the simulation with the lock held) ----
    void OnRecord(uint32_t input, const uint8_t record[DRV_RECORD_SIZE]) override;
    void OnEvent(uint32_t input, uint32_t code, uint32_t deviceWord) override;
    void OnOscillogram(uint32_t input, const DrvOscBlockHead& head, const std::vector<int16_t>& samples,
                       uint16_t threshold, uint16_t frameFormat) override;
    void OnPacket(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload) override;
    void OnLink(uint32_t input, bool up) override;

private:
    CDriver() = default;

    bool Enhanced() const { return m_mode == ZKD_MODE_ENHANCED; }
    bool PollMode() const { return m_mode == ZKD_MODE_CONTROLLER || m_mode == ZKD_MODE_NETWORK; }
    bool InputOpen(uint32_t input) const { return input < ZKD_INPUT_COUNT && m_open[input] && m_engine; }
    // The halves of an address: the device number and the channel on the device.
    static uint32_t DevicePart(uint32_t address) { return address >> 16; }
    static uint32_t ChannelPart(uint32_t address) { return address & 0xFFFF; }
    // Brings the simulation up to the clock.
    void Catchup();
    const SimScenario& ChosenScenario();
    void CreateEngine();
    void DestroyEngine();
    void CloseAll();
    // Device (and channel) at an address of an open input; codes NOT_INIT / NO_DEVICE otherwise.
    int32_t FindDevice(uint32_t input, uint32_t address, CSimDevice*& device);
    int32_t FindChannel(uint32_t input, uint32_t address, CSimDevice*& device, CSimChannel*& channel);
    // Devices of an input (all with device part 0, else the one addressed).
    int32_t Devices(uint32_t input, uint32_t address, std::vector<CSimDevice*>& devices);
    void ScheduleLoadEvents(CSimDevice& device);
    // The pump runs the simulated clock in real time: every few milliseconds while a device
    // acquires, otherwise only when a scheduled output (a confirmation, an event) falls due, and
    // not at all while nothing is scheduled.
    void PumpLoop();
    void WakePump();
    // After a call: wakes the pump when the simulation now needs it sooner than it planned.
    void NudgePump();
    // The records wait (or the reader should look again): the data event is signalled.
    void SignalData();

    // The lock of every call; on leaving, the pump is nudged (the call may have started a device
    // or scheduled an output).
    class CCallLock
    {
    public:
        explicit CCallLock(CDriver& driver) : m_driver(driver), m_lock(driver.m_mutex) {}
        ~CCallLock() { m_driver.NudgePump(); }
        CCallLock(const CCallLock&) = delete;
        CCallLock& operator=(const CCallLock&) = delete;

    private:
        CDriver& m_driver;
        std::unique_lock<std::mutex> m_lock;
    };

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_pump;
    bool m_stopPump = false;
    bool m_pumpPeriodic = false;          // the pump runs every period (a device acquires)
    uint64_t m_pumpPlannedNs = UINT64_MAX; // simulated time the pump waits for (UINT64_MAX: a call)
    platform::CEvent* m_dataEvent = nullptr; // ZKD_Drv_M_SetDataEvent (borrowed)

    uint32_t m_mode = ZKD_MODE_NONE;
    bool m_open[ZKD_INPUT_COUNT] = {};
    std::optional<SimScenario> m_chosen; // scenario chosen by the calls or the environment
    std::optional<uint32_t> m_seed;
    std::optional<double> m_speed;
    std::optional<bool> m_stress;
    CSimClock m_clock;
    std::unique_ptr<CSimEngine> m_engine;
    CPollTransport m_poll;
    CNetTransport m_net;
    bool m_linkDown[ZKD_INPUT_COUNT] = {}; // the scenario took the network device's link away
    // The module addresses of an input's devices, in scenario order.
    std::vector<uint16_t> InputModules(uint32_t input);
    std::map<uint32_t, std::vector<uint8_t>> m_banks;
    std::map<uint32_t, SimFilterBank> m_filterBanks; // the banks' bands (those that give one)
    // The last module command as it arrived (ZKD_Sim_GetLastRegs).
    struct SLastRegs {
        bool have = false;
        uint32_t input = 0;
        uint32_t address = 0;
        uint8_t descriptor[sizeof(DrvRegsDescriptor)] = {};
        uint8_t block[sizeof(DrvModuleCommand)] = {};
    } m_lastRegs;
    // The hit log (ZKD_Sim_SetHitLog).
    bool m_hitLogOn = false;
    std::vector<ZKD_SIM_HIT> m_hitLog;
    // Reads of each input that found nothing (ZKD_Sim_GetReads).
    uint32_t m_emptyReads[ZKD_INPUT_COUNT] = {};
};

} // namespace zkdrv
