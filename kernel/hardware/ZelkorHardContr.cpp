// Controller interrogation after device loading: a worker thread waits until every device reports
// that it is loaded, then asks each input's controller for its name, its acceptance of a first
// command and its capability flags, checks the synchronisation master, switches on the line power
// where the system needs it and declares the hardware initialised.
#include "ZelkorHard.h"

#include "DriverInfo.h"
#include "HardStrings.h"
#include "common/ModuleStrings.h"
#include "ModuleCommands.h"

#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <algorithm>

using namespace kernelids;

namespace
{

constexpr uint32_t kNameBelowVersion = 0x1010708;
constexpr uint32_t kConfirmAboveVersion = 0x1020000;
constexpr uint32_t kNoConfirmVersion = 0x10107046;
constexpr uint32_t kCapabilityBits = 0x1F0000;
constexpr uint32_t kLinePowerType = 0xAF22;

template <UINT Id, class... A>
QString Text(const A&... args)
{
    return zk::FormatString<Id>(args...);
}

// The capability queries in their order: the code, the flag word (1 or 2) and bit a non-zero answer
// sets, and the query's received bit.
struct SCapabilityQuery {
    uint32_t code;
    int flagWord;
    uint16_t flagBit;
    uint32_t receivedBit;
};
constexpr SCapabilityQuery kCapabilityQueries[] = {
    {0x201080, 2, 0x1, 0x10000},  {0x201020, 1, 0x1, 0x20000},  {0x1300100, 1, 0x2, 0x40000},
    {0x1300101, 1, 0x4, 0x80000}, {0x2010A0, 2, 0x2, 0x100000},
};

} // namespace

void CZelkorHard::InterrogateControllers()
{
    using zk::hard::HardString;
    const uint32_t count =
        std::min<uint32_t>(m_nDevices, uint32_t(std::min(m_arWaitEvents.size(), m_arDeviceTable.size())));
    std::vector<platform::CEvent*> events = WaitEvents();
    events.resize(count);

    // 1. Every device loaded: its load status confirmed.
    while (count != 0) {
        const DWORD r = WaitStoppable(events, true, GetCmdTimeout());
        if (r == kWaitStopped)
            return;
        if (r != WAIT_OBJECT_0) {
            WriteReportStr(Text<IDS_NO_LOAD_STATUS>(int(r)), 0);
            return;
        }
        bool all = true;
        {
            std::lock_guard lock(m_Lock);
            // A network reconnection may have rebuilt the tables meanwhile: this run is over.
            if (m_arCmdRecords.size() < count)
                return;
            for (uint32_t i = 0; i < count; ++i) {
                if (m_arCmdRecords[i].nConfirmed == 0) {
                    events[i]->Reset();
                    all = false;
                } else {
                    events[i]->Set();
                }
            }
        }
        if (all)
            break;
    }

    // 2.-3. The controllers, device by device.
    ZeroCommandRecords();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        {
            std::lock_guard lock(m_Lock);
            if (i >= m_arDeviceTable.size())
                return;
            word = m_arDeviceTable[i];
        }
        const uint16_t device = uint16_t(word & 0xFFFF);
        const uint16_t input = uint16_t(word >> 16);
        if (!m_bEnhancedNet && m_nDriverVersion < kNameBelowVersion) {
            SDriverInfo info;
            if (info.Ask(input, uint32_t(device) << 16, 0x102020) == 0) {
                const uint32_t name = info.Value();
                WriteReportStr(Text<IDS_CONTROLLER_NAME>(int(device), int(name)), 2);
                if (name != 0) {
                    std::lock_guard lock(m_Lock);
                    if (i < m_arDisplayNums.size())
                        m_arDisplayNums[i] = name;
                }
            }
        }
        const uint32_t display = DisplayOf(i);
        if (m_nDriverVersion > kConfirmAboveVersion && m_nDriverVersion != kNoConfirmVersion &&
            !ConfirmController(i, input, device, display))
            return;
        if (!QueryCapabilities(i, input, device, display))
            return;
    }

    // 4. The controllers' firmware versions.
    WriteControllerVersions();

    // 5. Exactly one synchronisation master (display number ending in 1) where the boards need one.
    const uint16_t firstKind = m_arDevKinds.empty() ? 0 : m_arDevKinds[0];
    if (firstKind == 3 || firstKind == 4 || firstKind == 5 || firstKind == 7) {
        uint32_t masters = 0;
        for (uint32_t i = 0; i < count && i < m_arDisplayNums.size(); ++i)
            masters += m_arDisplayNums[i] % 10 == 1 ? 1 : 0;
        if (masters != 1) {
            ShowErrorAsync(Text<IDS_SYNC_MASTER>(masters == 0 ? 1 : 2));
            return;
        }
    }

    // 6. Devices without a loading phase are done in the preparation window.
    for (uint32_t i = 0; i < count && i < m_arDevKinds.size(); ++i)
        if (m_arDevKinds[i] == 1 || m_arDevKinds[i] == 6)
            PostProgress(WPARAM(-2), LPARAM(i + 1));

    // 7. Line power.
    if ((m_nDeviceType & 0xFFFF) == kLinePowerType && (m_nDeviceType >> 16) == 1 && !SwitchLinePower())
        return;

    // 8. Ready.
    m_bHardInitialised = 1;
    WriteReportStr(HardString(IDS_HARD_INIT_DONE), 0);
}

void CZelkorHard::WriteControllerVersions()
{
    // Only the full hardware version request keeps the controllers' version words (their device
    // reports 0 and 14): version number, day, month and year, a half-word each.
    bool full = false;
    {
        std::lock_guard lock(m_Lock);
        full = m_General.bFullVersion != 0;
    }
    if (!full)
        return;
    struct SLine {
        uint32_t display;
        uint32_t words[2][2];
    };
    std::vector<SLine> lines;
    {
        std::lock_guard lock(m_Lock);
        for (size_t i = 0; i < m_nDevices && i < m_arDevFlags2.size(); ++i) {
            if (!(m_arDevFlags2[i] & 0x10))
                continue;
            SLine l{uint32_t(i < m_arDisplayNums.size() ? m_arDisplayNums[i] : i + 1), {}};
            for (int k = 0; k < 2; ++k) {
                l.words[0][k] = i < m_arDevWords0[k].size() ? m_arDevWords0[k][i] : 0;
                l.words[1][k] = i < m_arDevWords14[k].size() ? m_arDevWords14[k][i] : 0;
            }
            lines.push_back(l);
        }
    }
    for (const SLine& l : lines)
        for (int r = 0; r < 2; ++r) {
            const uint32_t a = l.words[r][0], b = l.words[r][1];
            WriteReportStr(QString::asprintf(zk::hard::HardString(r == 0 ? IDS_DSP_VERSION : IDS_FPGA_VERSION)
                                                 .toUtf8()
                                                 .constData(),
                                             int(l.display), int(a >> 16), int(b & 0xFFFF), int(b >> 16),
                                             int(a & 0xFFFF)),
                           2);
        }
}

bool CZelkorHard::ConfirmController(uint32_t index, uint16_t input, uint16_t device, uint32_t display)
{
    using zk::hard::HardString;
    m_ContrConfirmEvent.Reset();
    // The controller's answer is its device report, taken only from the queried device.
    SetQueriedDevice(input, device);
    SendModuleCommandShort(input, device, 0, 0);
    for (;;) {
        // The general record is read under the lock: an opening of a configuration replaces it
        // while the interrogation of a network device counted in again runs.
        decltype(m_General.nInfoTimeout) timeout = 0;
        decltype(m_General.nCmdAttempts) attempts = 0;
        {
            std::lock_guard lock(m_Lock);
            timeout = m_General.nInfoTimeout;
            attempts = m_General.nCmdAttempts;
        }
        const DWORD r = WaitStoppable({&m_ContrConfirmEvent}, false, timeout);
        if (r == kWaitStopped)
            return false;
        if (r == WAIT_OBJECT_0)
            return true;
        uint16_t retry = 0;
        {
            std::lock_guard lock(m_Lock);
            if (index < m_arCmdRecords.size())
                retry = m_arCmdRecords[index].nRetry;
        }
        if (retry > attempts) {
            WriteReportStr(Text<IDS_NO_CONTROLLER_INFO>(int(display)), 0);
            return true;
        }
        WriteReportStr(Text<IDS_NO_CONFIRMATION>(int(display), int(retry)) + HardString(IDS_REPEATING), 0);
        {
            std::lock_guard lock(m_Lock);
            if (index < m_arCmdRecords.size())
                retry = ++m_arCmdRecords[index].nRetry;
        }
        if (retry == 1)
            SendModuleCommand(input, device, 0, 0, 0, nullptr);
        else
            SendModuleCommandShort(input, device, 0, 0);
    }
}

bool CZelkorHard::QueryCapabilities(uint32_t index, uint16_t input, uint16_t device, uint32_t display)
{
    {
        std::lock_guard lock(m_Lock);
        if (index < m_arDevFlags1.size())
            m_arDevFlags1[index] = 0;
        m_CapabilityEvent.Reset();
        m_nCapReceived = 0;
        m_nCapWanted = kCapabilityBits;
    }
    for (const SCapabilityQuery& q : kCapabilityQueries) {
        SDriverInfo info;
        const int32_t r = info.Ask(input, uint32_t(device) << 16, q.code);
        std::lock_guard lock(m_Lock);
        if (r == 0 && info.Value() != 0) {
            std::vector<uint16_t>& flags = q.flagWord == 1 ? m_arDevFlags1 : m_arDevFlags2;
            if (index < flags.size())
                flags[index] = uint16_t(flags[index] | q.flagBit);
        }
        // An answer that follows as an information packet adds its bit there.
        if (r != zkdrv::ZKD_ERR_NO_ITEM)
            m_nCapReceived |= q.receivedBit;
    }
    AddCapabilityBits(0);
    decltype(m_General.nInfoTimeout) timeout = 0;
    {
        std::lock_guard lock(m_Lock);
        timeout = m_General.nInfoTimeout;
    }
    const DWORD r = WaitStoppable({&m_CapabilityEvent}, false, timeout);
    if (r == kWaitStopped)
        return false;
    if (r != WAIT_OBJECT_0)
        WriteReportStr(Text<IDS_NO_CONTROLLER_INFO>(int(display)), 0);
    return true;
}

void CZelkorHard::AddCapabilityBits(uint32_t bits)
{
    std::lock_guard lock(m_Lock);
    m_nCapReceived |= bits;
    if (m_nCapWanted != 0 && (m_nCapReceived & m_nCapWanted) == m_nCapWanted) {
        m_nCapReceived = 0;
        m_CapabilityEvent.Set();
    }
}

bool CZelkorHard::SwitchLinePower()
{
    const uint32_t count = std::min<uint32_t>(m_nDevices, uint32_t(m_arWaitEvents.size()));
    if (count == 0)
        return true;
    const uint32_t power = count <= 1   ? 0x1200
                           : count == 2 ? 0x2500
                           : count == 3 ? 0x3500
                           : count == 4 ? 0x4500
                                        : 0x5500;
    const uint32_t words[2] = {1, power};
    ZeroCommandRecords();
    for (uint32_t i = 0; i < count && i < m_arDeviceTable.size(); ++i) {
        m_arWaitEvents[i]->Reset();
        SendModuleCommand(uint16_t(m_arDeviceTable[i] >> 16), uint16_t(m_arDeviceTable[i] & 0xFFFF), 0, 2, 2,
                          words);
    }
    std::vector<platform::CEvent*> events = WaitEvents();
    events.resize(count);
    for (;;) {
        const DWORD r = WaitStoppable(events, true, GetCmdTimeout());
        if (r == kWaitStopped)
            return false;
        if (r == WAIT_OBJECT_0)
            return true;
        if (!RepeatUnconfirmed(2, words))
            return false;
    }
}
