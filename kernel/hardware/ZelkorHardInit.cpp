// The hardware manager's initialisation through the driver: the transport variants (controller,
// standard network, enhanced network), the device list with the device kinds, the per-device
// tables and the threads started at initialisation; the state flags; the manager's worker threads;
// the command confirmation of the devices.
#include "ZelkorHard.h"

#include "DeviceWait.h"
#include "DriverInfo.h"
#include "HardStrings.h"
#include "ModuleCommands.h"

#include "common/ModuleStrings.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "kernel/KernelTypes.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

using namespace kernelids;

using namespace zkdrv;
using zk::hard::HardString;

namespace
{

// These texts are UTF-8 bytes: QString::fromUtf8 and the %s of QString::asprintf both read them
// that way, so the source must stay saved in that encoding.
const char* const kControllerVariant =
    "Определена аппаратная часть комплекса в контроллерном исполнении (Tarvik, QRD, Mellond).";
const char* const kNetworkVariant =
    "Определена аппаратная часть комплекса в сетевом исполнении (Quellbox Standart).";
const char* const kInputInitFailed = "Инициализация аппаратной части не выполнена!";
const char* const kDriverVersion = "Установлен драйвер версии: %s";
// Needs a string, an int and a string in exactly this order, since asprintf takes its arguments
// unchecked.
const char* const kControllerFound = "В устройстве %s по адресу %d найден контроллер версии: %s";
const char* const kNotDone = "не выполнено";
const char* const kDriverReady = "Драйвер успешно инициализирован. Найдено устройств: %u.";

// The callers read info only after ZKD_OK. They reuse one SDriverInfo for query after query, so a
// value has to be taken out before the next call.
int32_t GetInfo(uint32_t input, uint32_t address, uint32_t code, SDriverInfo& info)
{
    return info.Ask(input, address, code, 300);
}

// The format must hold exactly one %s. The temporary UTF-8 buffer lives until the end of the
// return expression, long enough for asprintf to copy it.
QString Format(const char* format, const QString& a)
{
    return QString::asprintf(format, a.toUtf8().constData());
}

} // namespace

// ---- Device kinds ----------------------------------------------------------------------------

uint16_t CZelkorHard::KindOfTypeCode(uint32_t code)
{
    // Only the low 16 bits choose the kind, so 0x1AF02 and 0xAF02 both give 2.
    switch (code & 0xFFFF) {
    case 0xAF11:
    case 0xAF12:
    case 0xAF13:
    case 0xAF21:
    case 0xAF23:
    case 0xAF41:
    case 0xAF42:
        return 1;
    case 0xAF02:
        return 2;
    case 0xAF08:
        return 3;
    case 0xAF18:
    case 0xAF19:
    case 0xAF48:
        return 4;
    case 0xAF28:
        return 5;
    case 0xAF51:
    case 0xAF61:
        return 6;
    case 0xAF20:
    case 0xAF22:
        return 7;
    // 0 means the code is not known; InitPolledDevices then derives the kind from the controller's
    // name.
    default:
        return 0;
    }
}

// The fallback for a device whose type code gives no kind. Tokens are compared exactly, case
// included: "ZELKOR_AE_PB/AE_PB_8" gives 3, "ZELKOR_AE_PB" alone gives 2, a name with another
// first token gives 1 and an empty name 0.
uint16_t CZelkorHard::KindOfDeviceName(const QString& name, bool* revision)
{
    // Cleared before the first return, so the caller finds a defined value on every path; the
    // pointer may be null.
    if (revision)
        *revision = false;
    if (name.isEmpty())
        return 0;
    // The name's tokens, separated by "/" and ",".
    const QStringList tokens = name.split(QRegularExpression(QStringLiteral("[/,]")), Qt::SkipEmptyParts);
    // A name made only of separators leaves no tokens, so emptiness is tested before tokens[0] is
    // read.
    if (tokens.isEmpty() || tokens[0] != QStringLiteral("ZELKOR_AE_PB"))
        return 1;
    // A missing second token becomes an empty string, which matches neither board name and ends in
    // kind 2.
    const QString second = tokens.size() > 1 ? tokens[1] : QString();
    if (second == QStringLiteral("AE_PB_8"))
        return 3;
    if (second == QStringLiteral("ZKMB-8EMG")) {
        if (revision && tokens.size() > 2 && tokens[2] == QStringLiteral("30aug2025"))
            *revision = true;
        return 7;
    }
    return 2;
}

// ---- State flags -----------------------------------------------------------------------------

void CZelkorHard::SetErrMessageTarget(HWND wnd, UINT message)
{
    // InitHardware copies the three target slots into the structure it hands to the driver; a
    // target set after that is not in the copy.
    m_hTargetWnd[2] = wnd;
    m_nTargetMsg[2] = message;
}

void CZelkorHard::SetSdoMessageTarget(HWND wnd, UINT message)
{
    m_hTargetWnd[1] = wnd;
    m_nTargetMsg[1] = message;
}

void CZelkorHard::SetSystemState(UINT state)
{
    switch (state) {
    case SYS_STOPPED:
        m_bBusy = 0;
        m_bRunning = 0;
        m_bPaused = 0;
        break;
    case SYS_RUNNING:
        // The pause flag is left as it was; only SYS_STOPPED clears it here.
        m_bRunning = 1;
        m_bBusy = 0;
        break;
    case SYS_BUSY:
        // Busy is laid over the running flag without clearing it, so SYS_RUNNING followed by
        // SYS_BUSY leaves both set, and CanChangeSettings then allows changes.
        m_bBusy = 1;
        break;
    default:
        break;
    }
}

UINT CZelkorHard::GetSdoState() const
{
    // Tested first because state 2 may stand together with the recording flag, which
    // SetSdoState(2) does not clear.
    if (m_bSdoState2)
        return 2;
    return m_bSdoRecording ? 1 : 0;
}

void CZelkorHard::SetSdoState(UINT state)
{
    switch (state) {
    case 0:
        m_bSdoRecording = 0;
        m_bSdoState2 = 0;
        break;
    case 1:
        m_bSdoRecording = 1;
        m_bSdoState2 = 0;
        break;
    case 2:
        // m_bSdoRecording keeps its value underneath; going to state 0 or 1 clears this flag
        // again.
        m_bSdoState2 = 1;
        break;
    default:
        break;
    }
}

BOOL CZelkorHard::CanChangeSettings() const
{
    if (m_bFullSetup)
        return FALSE;
    // The whole || chain is the condition of ?:. Changes are refused only while running with
    // neither busy nor paused set.
    return m_bBusy || !m_bRunning || m_bPaused ? TRUE : FALSE;
}

// ---- Initialisation ----------------------------------------------------------------------------

int CZelkorHard::InitHardware()
{
    ZKD_TARGETS targets{};
    for (int i = 0; i < 3; ++i) {
        targets.hWnd[i] = m_hTargetWnd[i];
        targets.nMsg[i] = m_nTargetMsg[i];
    }

    // The first transport that answers is the one of this workstation.
    if (ZKD_Drv_M_DLL(ZKD_MODE_CONTROLLER) == ZKD_OK && ZKD_Drv_M_Init(0, &targets) == ZKD_OK) {
        WriteReportStr(QString::fromUtf8(kControllerVariant), 2);
        // Once a transport has answered, the choice is final: if its device set-up fails, the
        // other transports are not tried and the operator is asked about working offline.
        return InitPolledDevices(&targets) ? 1 : InitFailed();
    }
    // The mode goes back to none before the next transport is selected, also when the selection
    // worked and only the driver's init failed.
    ZKD_Drv_M_DLL(ZKD_MODE_NONE);
    if (ZKD_Drv_M_DLL(ZKD_MODE_NETWORK) == ZKD_OK && ZKD_Drv_M_Init(0, &targets) == ZKD_OK) {
        WriteReportStr(QString::fromUtf8(kNetworkVariant), 2);
        return InitPolledDevices(&targets) ? 1 : InitFailed();
    }
    ZKD_Drv_M_DLL(ZKD_MODE_NONE);
    ZKD_Drv_M_DLL(ZKD_MODE_ENHANCED);
    // This variant counts as found only if every input initialises and at least one network device
    // is known afterwards.
    if (InitEnhancedNetwork(&targets))
        return 1;
    // With a count of 0, loops and lookups bounded by m_nDevices find no device if work goes on
    // offline.
    m_nDevices = 0;
    return InitFailed();
}

bool CZelkorHard::InitEnhancedNetwork(const void* targets)
{
    // The parameter is untyped, so the caller must pass a ZKD_TARGETS and nothing else.
    const auto* pairs = static_cast<const ZKD_TARGETS*>(targets);
    CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr;
    for (uint32_t input = 0; input < ZKD_INPUT_COUNT; ++input) {
        if (ZKD_Drv_M_Init(input, pairs) != ZKD_OK)
            return false;
        // Without a data manager there is nobody to run a reader; the input is initialised in the
        // driver only.
        if (!dm)
            continue;
        if (dm->InitNetInput(input) != 0)
            WriteReportStr(QString::fromUtf8(kInputInitFailed), 2);
        m_bEnhancedNet = 1;
        // The reader takes its start arguments and then signals the input's event; the next
        // reader is started only after that.
        platform::CEvent* event = dm->GetNetEvent(input);
        // Reset before the start, not after it: a quick reader could signal before a later reset,
        // and the wait would then miss it.
        if (event)
            event->Reset();
        // Waits at most a second, and only for a reader that really started; otherwise nobody
        // would signal the event.
        if (dm->StartNetThread(input) && event)
            event->Wait(1000);
    }
    bool any = false;
    {
        // The lock is needed because readers started above may already be running.
        std::lock_guard lock(m_Lock);
        any = !m_NetDevices.empty();
    }
    if (!any)
        return false;
    StartNetConnectThread();
    return true;
}

bool CZelkorHard::InitPolledDevices(const void* /*targets*/)
{
    if (CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr)
        dm->StartPollThread();

    SDriverInfo info;
    if (GetInfo(0, 0, INFO_RECORD_SIZE, info) == ZKD_OK)
        m_pKernel->H_SetDataSize(info.Value());
    if (GetInfo(0, 0, INFO_OSC_SIZE, info) == ZKD_OK) {
        m_pKernel->H_SetOscSize(info.Value());
        try {
            // The size comes from the driver, so the allocation may fail; the exception is turned
            // into a memory report and a failed initialisation.
            m_OscBuf.assign(info.Value(), 0);
        } catch (const std::bad_alloc&) {
            m_pKernel->MemFailed(QStringLiteral("CZelkorHard::InitHardware"), info.Value());
            return false;
        }
    }
    // Stays 0 if the query fails, and 0 is refused below.
    uint32_t count = 0;
    if (GetInfo(0, 0, INFO_DEVICE_COUNT, info) == ZKD_OK)
        count = info.Value();
    if (GetInfo(0, 0, INFO_DRIVER_VERSION, info) == ZKD_OK) {
        m_nDriverVersion = info.Value();
        WriteReportStr(Format(kDriverVersion, info.Text()), 2);
    } else {
        m_nDriverVersion = 0;
        WriteReportStr(Format(kDriverVersion, QString::fromUtf8(kNotDone)), 2);
    }
    // The driver's count is trusted only as far as the device numbers of one input reach.
    if (count == 0 || count > 0xFFFF)
        return false;

    // The per-device tables filled from here on share one index: entry i of each belongs to device
    // number i + 1.
    m_nDevices = count;
    m_arDevFlags1.assign(count, 0);
    m_arDevFlags2.assign(count, 0);
    m_arDevKinds.assign(count, 0);
    m_arDeviceTable.resize(count);
    if (m_arDisplayNums.size() < count)
        m_arDisplayNums.resize(count, 0);
    m_arContrVersions.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // Driver addresses carry the device number in the high word, while a device table word
        // carries the input there and the number in the low word. For i = 2 on input 0 the address
        // is 0x30000 and the table word is 3.
        const uint32_t address = (i + 1) << 16;
        m_arDeviceTable[i] = i + 1;
        m_arDisplayNums[i] = i + 1;
        QString name;
        if (GetInfo(0, address, INFO_CONTROLLER_VERSION, info) == ZKD_OK) {
            m_arContrVersions.push_back(info.Value());
            name = info.Text();
            SetDeviceTexts(m_arDeviceTable[i], QString(), name);
            WriteReportStr(QString::asprintf(kControllerFound, "", int(i + 1), name.toUtf8().constData()), 2);
        } else {
            // A 0 is stored for a silent device as well, so that positions in the version list
            // keep matching device indexes.
            m_arContrVersions.push_back(0);
            WriteReportStr(QString::asprintf(kControllerFound, "", int(i + 1), kNotDone), 2);
        }
        uint16_t kind = 0;
        const bool typed = GetInfo(0, address, INFO_DEVICE_TYPE, info) == ZKD_OK;
        if (typed)
            SetDeviceTexts(m_arDeviceTable[i], info.Text(), QString());
        // A known type code wins over the name. A value of 0xAF08 gives kind 3 and replaces the
        // low word of m_nDeviceType, keeping its high word.
        if (typed && KindOfTypeCode(info.Value()) != 0) {
            kind = KindOfTypeCode(info.Value());
            m_nDeviceType = (m_nDeviceType & 0xFFFF0000u) | (info.Value() & 0xFFFF);
        } else {
            bool revision = false;
            // If the version query failed too, the name is empty and the kind becomes 0.
            kind = KindOfDeviceName(name, &revision);
            if (revision)
                m_nDeviceType |= 0x10000u;
        }
        m_arDevKinds[i] = kind;
        if (kind == 3 || kind == 4 || kind == 5)
            m_arDevFlags1[i] = 8; // the board is loaded with its filter bank
    }
    return CompleteDeviceList();
}

bool CZelkorHard::CompleteDeviceList()
{
    // The loading skips filter files whose kind is not in m_arDevKinds, so the kinds must be
    // filled in before this call.
    StartFilterBankThread();
    const uint32_t count = m_nDevices;
    {
        std::lock_guard lock(m_Lock);
        m_arDevStates.assign(count, 0);
    }
    WriteReportStr(QString::asprintf(kDriverReady, unsigned(count)), 2);
    {
        std::lock_guard lock(m_Lock);
        m_arCmdRecords.assign(count, SCommandRecord{});
        m_arModeRecords.assign(count, SModeRecord{});
        m_arSyncRecords.assign(count, SSyncRecord{});
        // Fresh events are made for the new list, so a confirmation from an earlier initialisation
        // cannot count for it.
        m_arWaitEvents.clear();
        for (uint32_t i = 0; i < count; ++i)
            m_arWaitEvents.push_back(std::make_unique<platform::CEvent>(false, false));
        // Devices without a loading phase count as loaded.
        for (uint32_t i = 0; i < count; ++i) {
            // A device without a kind entry is treated as kind 0 and so counts as loaded. Kinds 3,
            // 4, 5 and 7 start with their event unset and have to be confirmed.
            const uint16_t kind = i < m_arDevKinds.size() ? m_arDevKinds[i] : 0;
            if (kind == 0 || kind == 1 || kind == 2 || kind == 6) {
                m_arWaitEvents[i]->Set();
                m_arCmdRecords[i].nConfirmed = 1;
            }
        }
    }
    // The devices are reachable now: new measurements and re-logins may be asked for.
    m_bConnected = 1;
    // Started last, when the records and wait events it may touch have their final size.
    StartWorker([this] { InterrogateControllers(); });
    return true;
}

// Returns 1 if the operator agrees to work offline, else 0. InitHardware passes this on, so its 1
// does not prove that devices exist; m_bOffline tells the two apart. Without a kernel no question
// is asked and the result is 0.
int CZelkorHard::InitFailed()
{
    WriteStateReport(IDS_HARD_INIT_FAILED);
    // No lock is held while the operator answers.
    if (m_pKernel && m_pKernel->H_YesNoMsg(IDS_OFFLINE_QUESTION)) {
        WriteStateReport(IDS_OFFLINE);
        m_bOffline = 1;
        return 1;
    }
    m_bOffline = 0;
    return 0;
}

// ---- Worker threads --------------------------------------------------------------------------

size_t CZelkorHard::JoinFinishedWorkers()
{
    // Finished threads are moved here under the lock and destroyed after it is released.
    std::vector<std::unique_ptr<platform::CWorkerThread>> finished;
    size_t running = 0;
    {
        std::lock_guard lock(m_ThreadLock);
        for (auto it = m_Threads.begin(); it != m_Threads.end();) {
            if ((*it)->IsFinished()) {
                finished.push_back(std::move(*it));
                it = m_Threads.erase(it);
            } else {
                ++it;
            }
        }
        running = m_Threads.size();
    }
    // Joined outside the list's lock (a finished thread's join returns at once).
    finished.clear();
    return running;
}

namespace
{
// Set on a device worker of the manager while it runs.
thread_local bool t_bDeviceWorker = false;
} // namespace

// Answers for the calling thread alone: false on a background worker and on threads this manager
// did not start.
bool CZelkorHard::OnDeviceWorker()
{
    return t_bDeviceWorker;
}

// The worker is counted in m_nDeviceWorkers and OnDeviceWorker returns true inside it.
bool CZelkorHard::StartWorker(std::function<void()> fn)
{
    return StartWorkerOf(std::move(fn), true);
}

// Not counted as a device worker, but still listed in m_Threads, so StopThreads joins it as well.
bool CZelkorHard::StartBackgroundWorker(std::function<void()> fn)
{
    return StartWorkerOf(std::move(fn), false);
}

bool CZelkorHard::StartWorkerOf(std::function<void()> fn, bool device)
{
    // The stop flag is tested and the thread listed under one lock. StopThreads sets the flag
    // before it takes the list, so a new worker is either refused or found there and joined.
    std::lock_guard lock(m_ThreadLock);
    if (m_bStopThreads.load())
        return false;
    // Threads that have ended are joined and forgotten here, so the list stays short.
    for (auto it = m_Threads.begin(); it != m_Threads.end();) {
        if ((*it)->IsFinished())
            it = m_Threads.erase(it); // its destructor joins a finished thread at once
        else
            ++it;
    }
    // A device worker counts from here to the end of its function: the count never drops to 0
    // between a worker and the one it starts before it ends.
    if (device)
        ++m_nDeviceWorkers;
    platform::CWorkerThread* t = platform::CWorkerThread::Create(
        [this, device, fn = std::move(fn)] {
            // The destructor lowers the count only after fn has returned. If fn starts another
            // device worker, the count goes from 1 to 2 and then back to 1. A background worker
            // passes null and changes nothing.
            struct SEnd {
                std::atomic<int>* count;
                ~SEnd()
                {
                    if (count)
                        --*count;
                }
            } end{device ? &m_nDeviceWorkers : nullptr};
            // The mark is thread-local, so it has to be set inside the new thread; set outside, it
            // would mark the starter.
            t_bDeviceWorker = device;
            fn();
        },
        true, false);
    if (!t) {
        // The function will never run, so its SEnd cannot give the count back; it is done here.
        if (device)
            --m_nDeviceWorkers;
        return false;
    }
    // Listed before Resume, so the list already owns the thread when its function begins.
    m_Threads.emplace_back(t);
    t->Resume();
    return true;
}

void CZelkorHard::StopThreads()
{
    // The flag comes before the wake-up: a woken waiter must already see it, or it would go on
    // waiting.
    m_bStopThreads.store(true);
    platform::NotifyWaiters();
    // Repeated until a pass finds the list empty, as a start that passed the flag test earlier may
    // still have added a thread.
    for (;;) {
        std::vector<std::unique_ptr<platform::CWorkerThread>> threads;
        {
            std::lock_guard lock(m_ThreadLock);
            threads.swap(m_Threads);
        }
        if (threads.empty())
            break;
        // Joined without the list's lock: a worker may still write to the console (a message sent
        // to this thread, served while it waits).
        for (auto& t : threads)
            t->Join(INFINITE, true);
    }
}

size_t CZelkorHard::RunningThreads() const
{
    // Unlike JoinFinishedWorkers this removes nothing; ended threads still in the list are merely
    // not counted.
    std::lock_guard lock(m_ThreadLock);
    return size_t(
        std::count_if(m_Threads.begin(), m_Threads.end(), [](const auto& t) { return !t->IsFinished(); }));
}

DWORD CZelkorHard::WaitStoppable(const std::vector<platform::CEvent*>& events, bool all, DWORD timeoutMs)
{
    // The wait is cut into slices of at most 20 ms so that a stop is noticed soon. A time-out of
    // 50 ms ideally runs as slices of 20, 20 and 10. With no events the call is a sleep that can
    // be stopped.
    constexpr DWORD kSlice = 20;
    CDeviceWait wait;
    for (;;) {
        // Looked at before the events, so a stop wins even over an event that is already set.
        if (m_bStopThreads.load())
            return kWaitStopped;
        DWORD slice = kSlice;
        if (timeoutMs != INFINITE) {
            const DWORD spent = wait.Spent();
            // At the deadline a last look with zero time-out still catches an event set in the
            // meantime; a time-out of 0 comes straight here.
            if (spent >= timeoutMs)
                return events.empty() ? WAIT_TIMEOUT : platform::WaitForMultipleEvents(events, all, 0);
            slice = std::min(kSlice, timeoutMs - spent);
        }
        if (events.empty()) {
            platform::Sleep(slice);
            continue;
        }
        const DWORD r = platform::WaitForMultipleEvents(events, all, slice);
        if (r != WAIT_TIMEOUT)
            return r;
    }
}

// ---- Device tables -----------------------------------------------------------------------------

int CZelkorHard::FindDevice(uint32_t input, uint32_t device) const
{
    // The device table grows under m_Lock as the network modules connect.
    std::lock_guard lock(m_Lock);
    // A table word is input << 16 | number, so device 3 of input 1 is 0x10003. The first match
    // wins, and entries beyond m_nDevices are ignored even if the table is longer.
    for (size_t i = 0; i < m_arDeviceTable.size() && i < m_nDevices; ++i)
        if ((m_arDeviceTable[i] & 0xFFFF) == device && (m_arDeviceTable[i] >> 16) == input)
            return int(i);
    return -1;
}

std::vector<platform::CEvent*> CZelkorHard::WaitEvents() const
{
    // The pointers are borrowed from m_arWaitEvents, in device order, and dangle once
    // CompleteDeviceList rebuilds that list.
    std::vector<platform::CEvent*> events;
    for (const auto& e : m_arWaitEvents)
        events.push_back(e.get());
    return events;
}

void CZelkorHard::ZeroCommandRecords()
{
    std::lock_guard lock(m_Lock);
    // Resets the confirmation marks and retry counters but leaves the wait events as they are.
    std::fill(m_arCmdRecords.begin(), m_arCmdRecords.end(), SCommandRecord{});
}

void CZelkorHard::SetDeviceState(uint32_t index, uint32_t state)
{
    std::lock_guard lock(m_Lock);
    if (index < m_arDevStates.size())
        m_arDevStates[index] = state;
}

uint32_t CZelkorHard::DeviceState(uint32_t index) const
{
    std::lock_guard lock(m_Lock);
    // An unknown index gives 0, the same as the start state, so the caller cannot tell the two
    // apart.
    return index < m_arDevStates.size() ? m_arDevStates[index] : 0;
}

void CZelkorHard::PostProgress(WPARAM wParam, LPARAM lParam) const
{
    // Posted rather than sent, so a worker does not wait for the window to handle the message.
    if (m_hProgressWnd)
        PostMessage(m_hProgressWnd, WM_LOAD_PROGRESS, wParam, lParam);
}

// ---- Command confirmation ----------------------------------------------------------------------

void CZelkorHard::CheckCommandConfirm(uint32_t input, uint32_t device, uint32_t bits)
{
    std::lock_guard lock(m_Lock);
    // A confirmation that comes before the wait events exist is dropped here.
    if (device == 0 || device > m_nDevices || m_arWaitEvents.empty())
        return;
    // FindDevice takes m_Lock again while it is held here, which needs a lock that one thread may
    // take repeatedly.
    const int i = FindDevice(input, device);
    if (i < 0 || size_t(i) >= m_arWaitEvents.size() || size_t(i) >= m_arCmdRecords.size())
        return;
    // Zero bits confirm a plain command; other values are parts of a mode answer and are collected
    // below.
    if (bits == 0) {
        m_arCmdRecords[size_t(i)].nConfirmed = 1;
        m_arWaitEvents[size_t(i)]->Set();
        return;
    }
    if (size_t(i) >= m_arModeRecords.size())
        return;
    SModeRecord& m = m_arModeRecords[size_t(i)];
    // Bits add up over several packets. With 0x5 expected, a packet with 0x1 is not enough and a
    // later 0x4 completes it; bits not expected do no harm.
    m.nReceived = uint16_t(m.nReceived | bits);
    if ((m.nReceived & m.nExpected) == m.nExpected)
        m_arWaitEvents[size_t(i)]->Set();
}

// Called after a wait timed out: sends again to each device whose event is not set. FALSE tells
// the caller to give up, because a device has used up its attempts or there are no devices.
BOOL CZelkorHard::RepeatUnconfirmed(uint32_t type, const uint32_t* values)
{
    bool handled = false;
    const uint32_t count = std::min<uint32_t>(m_nDevices, uint32_t(m_arWaitEvents.size()));
    for (uint32_t i = 0; i < count; ++i) {
        if (m_arWaitEvents[i]->IsSet())
            continue;
        const uint32_t word = i < m_arDeviceTable.size() ? m_arDeviceTable[i] : 0;
        const uint16_t input = uint16_t(word >> 16);
        const uint16_t device = uint16_t(word & 0xFFFF);
        // The display number of the first device with the same input and number.
        uint32_t display = 0;
        for (uint32_t j = 0; j < count && j < m_arDeviceTable.size(); ++j)
            if (m_arDeviceTable[j] == word) {
                display = j < m_arDisplayNums.size() ? m_arDisplayNums[j] : j + 1;
                break;
            }
        uint16_t retry = 0;
        {
            std::lock_guard lock(m_Lock);
            if (i < m_arCmdRecords.size())
                retry = m_arCmdRecords[i].nRetry;
        }
        // The counter is compared before it is raised. With nCmdAttempts at 3, the values 0 to 3
        // each allow a repeat and 4 ends the round, leaving later devices unhandled.
        if (retry > m_General.nCmdAttempts) {
            ShowErrorAsync(
                zk::FormatString<IDS_INPUT_FAULTY>(int(display)));
            return FALSE;
        }
        WriteReportStr(zk::FormatString<IDS_NO_CONFIRMATION>(int(display),
                                         int(retry)) +
                           HardString(IDS_REPEATING),
                       0);
        {
            // The lock was released for the report, so the index is checked again before the
            // counter is raised.
            std::lock_guard lock(m_Lock);
            if (i < m_arCmdRecords.size())
                retry = ++m_arCmdRecords[i].nRetry;
        }
        handled = true;
        // The first repeat sends command 0 without data; the actual command is repeated from the
        // second round on.
        if (retry == 1) {
            SendModuleCommand(input, device, 0, 0, 0, nullptr);
            continue;
        }
        if (values) {
            // The layout of values depends on the type: for type 2 it is one pair of words sent
            // alike to each device, for other types one word per device, so the array must reach
            // index count - 1.
            if (type == 2) {
                SendModuleCommand(input, device, 0, 2, 2, values);
            } else {
                const uint32_t value = values[i];
                SendModuleCommand(input, device, 0, uint16_t(type), 1, &value);
            }
            continue;
        }
        // The ZKD_Drv_M calls below take the number in the high word, SendModuleCommand takes it
        // plain.
        const uint32_t address = uint32_t(device) << 16;
        switch (type) {
        case 5:
            ZKD_Drv_M_Start(input, address);
            break;
        case 11:
            ZKD_Drv_M_Enable(input, address);
            break;
        case 13:
            SendModuleCommand(input, device, 0, 13, 0, nullptr);
            break;
        case 14:
            SendLineLoginQuery(i);
            // Takes the index in the device table, not the device number.
            break;
        case 15:
            ZKD_Drv_M_Relogin(input, address);
            break;
        // A type without a case sends nothing, but its retry has been counted, so the attempts
        // still run out.
        default:
            break;
        }
    }
    // No device left to repeat for although the wait timed out: the last confirmations came in
    // between the time-out and this look, and the next wait ends at once. Only without any device
    // is there nothing to wait for.
    return handled || count != 0 ? TRUE : FALSE;
}
