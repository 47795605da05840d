// Network devices of the enhanced transport: their connections (connect, disconnect, reconnect,
// the reconnection check and the rebuild of the module tables), the state packets that announce
// a connected or lost network device with its modules, the information packets that answer the
// driver's information requests, the completion of the device list, the module test of a line and
// the connection and preparation window threads.
//
// The packet handlers run on the input's reader thread under the process-wide mutex of the network
// readers: they never wait for the operator. The question after a lost connection is asked on the
// user-interface thread and acted on when it is answered, so the other inputs keep being read.
#include "ZelkorHard.h"

#include "DriverInfo.h"
#include "ErrorBoxQueue.h"
#include "HardStrings.h"
#include "ModuleCommands.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace kernelids;

using zk::hard::HardString;

namespace
{

const char* const kEnhancedVariant =
    "Определена аппаратная часть комплекса в сетевом исполнении (Quellbox Enhanced).";
const char* const kInitNotDone = "Инициализация аппаратной части не выполнена!";
const char* const kDriverReady = "Драйвер успешно инициализирован. Найдено устройств: %u.";
const char* const kNetDriver = "В сетевом устройстве %s установлен драйвер версии: %s";
const char* const kControllerFound = "В устройстве %s по адресу %d найден контроллер версии: %s";
const char* const kNotDone = "не выполнено";
const char* const kLineDown = "Линия: %d не функционирует!";
const char* const kLinkLost =
    "Потеряна связь с сетевым устройством: %s! Измерение остановлено!\n Попытаться восстановить связь?";
const char* const kRetrying = "Связь с сетевым устройством: %s не установлена!\n Делается повторная попытка.";
const char* const kHardError = "Аппаратная ошибка.";
const char* const kChannelNotFound = "Канал не найден: плата = %d, канал = %d";
const char* const kLineLogged = "Залогинена линия: %d (адрес: %d), модулей: %d";
const char* const kNewName =
    "В устройстве %s по адресу %d определен контроллер с именем: %02d, новое имя: %02d";
const char* const kTemperature = "Температура сетевого устройства %s %s градусов С";
const char* const kConnecting = "Соединение с сетевым устройством";
const char* const kPreparing = "Идёт подготовка к работе ...";
const char* const kTesting = "Идёт тестирование аппаратной части ...";
const char* const kTestStarted = "Тестирование модулей на входе %02d начато (%ld).";
const char* const kTestEnded = "Тестирование модулей на входе %02d закончено.";

constexpr uint32_t kStopReasonLinkLost = 6;
constexpr UINT kAlarmKeyLinkLost = 58;

// Packet numbers come with the high byte first, so {0x01, 0x02} is 0x0102, that is 258. Building
// them from bytes works on any host byte order and at any alignment of the payload.
uint16_t BE16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t BE32(const uint8_t* p)
{
    // The casts come before the shifts because a byte is promoted to a signed int, and a first
    // byte of 0x80 or more shifted by 24 would run into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

QString IpText(const TAGNetDevice& d)
{
    return QString::asprintf("%d.%d.%d.%d", d.bAddr[0], d.bAddr[1], d.bAddr[2], d.bAddr[3]);
}

// The array returned is a temporary: constData() of it is valid only to the end of the full
// expression, which is why it is used directly inside the asprintf calls and not kept as a
// pointer.
QByteArray Utf8(const QString& s)
{
    return s.toUtf8();
}

// Rounded half away from zero, in single precision as the offsets are computed.
int32_t RoundAway(float v)
{
    // For 2.5 the floor of 3.0 gives 3, for -2.5 the ceiling of -3.0 gives -3. A single floor for
    // both signs would turn -2.5 into -2.
    return int32_t(v < 0 ? std::ceil(v - 0.5f) : std::floor(v + 0.5f));
}

} // namespace

// Null until SetLoadWindowRunner is called; RunLoadWindow then takes its path without a window.
CZelkorHard::LoadWindowRunner CZelkorHard::s_LoadWindowRunner = nullptr;

// ---- Network device list ----------------------------------------------------------------------------

std::vector<TAGNetDevice> CZelkorHard::NetDevices() const
{
    // Hands out a copy, so that callers can walk the list without holding the lock. The list may
    // be replaced meanwhile, so an index taken from the copy is tested again under the lock where
    // the record itself is used.
    std::lock_guard lock(m_Lock);
    return m_NetDevices;
}

void CZelkorHard::SetNetDevices(const std::vector<TAGNetDevice>& list)
{
    std::lock_guard lock(m_Lock);
    m_NetDevices = list;
}

QString CZelkorHard::NetDeviceAddress(uint32_t k) const
{
    std::lock_guard lock(m_Lock);
    return k < m_NetDevices.size() ? IpText(m_NetDevices[k]) : QString();
}

uint32_t CZelkorHard::GetLoadWindowTimeout(int mode) const
{
    std::lock_guard lock(m_Lock);
    // Connecting has a limit of its own; the other modes start from the information time-out. With
    // 5000 there and an exchange time-out of 1000, LOAD_FILTERS waits 7000.
    if (mode == LOAD_CONNECT)
        return m_General.nNetTimeout;
    uint32_t timeout = m_General.nInfoTimeout;
    // A channel's bank upload sends nothing until its first command time-out, then command 0, and
    // its table only at the second time-out (the module's answer to command 0 waits it out anew):
    // until the table's first acknowledgement no module of a sound upload reports.
    if (mode == LOAD_FILTERS)
        timeout += 2 * ExchangeTimeout(m_General.nCmdTimeout);
    return timeout;
}

// ---- Connections ------------------------------------------------------------------------------------

void CZelkorHard::SendConnect(uint32_t k)
{
    uint8_t block[6] = {16, 0, 0, 0, 0, 0};
    {
        std::lock_guard lock(m_Lock);
        if (k >= m_NetDevices.size())
            return;
        // nState is -1 while an answer is awaited, 0 when connected and 1 when not. It is set
        // before the request goes out, so that an answer arriving during the control call is not
        // overwritten afterwards.
        m_NetDevices[k].nState = -1;
        std::memcpy(block + 2, m_NetDevices[k].bAddr, 4);
    }
    uint8_t answer[4] = {};
    ZKGM_M_Ctrl(k, 8, 0, sizeof block, block, answer);
    // The lock was released for the control call and the list may have been replaced since, so the
    // index is tested a second time before the answer is stored.
    std::lock_guard lock(m_Lock);
    if (k < m_NetDevices.size())
        std::memcpy(&m_NetDevices[k].nRunState, answer, 4);
}

void CZelkorHard::ConnectNetDevice(uint32_t k)
{
    SendConnect(k);
}

void CZelkorHard::DisconnectNetDevice(uint32_t k)
{
    uint8_t block[6] = {8, 0, 0, 0, 0, 0};
    {
        std::lock_guard lock(m_Lock);
        // An input already at state 1 has nothing to close and gets no request.
        if (k >= m_NetDevices.size() || m_NetDevices[k].nState == 1)
            return;
        // Leaving state 0 here marks the loss as intended: OnNetLost raises its alarm, stops the
        // measurement and asks its question only when it still finds 0.
        m_NetDevices[k].nState = -1;
        const auto* id = reinterpret_cast<const uint8_t*>(&m_NetDevices[k].nRunState);
        // The four bytes that SendConnect stored from the driver's answer go back in reverse
        // order: an answer of 1, 2, 3, 4 is sent as 4, 3, 2, 1.
        block[2] = id[3];
        block[3] = id[2];
        block[4] = id[1];
        block[5] = id[0];
    }
    ZKGM_M_Ctrl(k, 8, 0, sizeof block, block, nullptr);
}

void CZelkorHard::ReconnectNetDevice(uint32_t k)
{
    uint16_t attempts = 0;
    {
        std::lock_guard lock(m_Lock);
        if (k >= m_NetDevices.size())
            return;
        // Every attempt counts, also without a progress window: the attempt limit must end the
        // retries of an input that never answers.
        attempts = ++m_NetDevices[k].nAttempts;
    }
    ConnectNetDevice(k);
    // Lifts the hold that DisconnectNetDevices sets; with it in force OnNetLost would not retry
    // this input.
    m_bReconnectHeld = 0;
    // The attempt goes into the high half and the input, counted from 1, into the low half: the
    // third attempt on input 0 posts 0x00030001.
    PostProgress(WPARAM(-3), LPARAM((uint32_t(attempts) << 16) | (k + 1)));
}

void CZelkorHard::ReconnectNetDevices()
{
    const uint32_t count = uint32_t(NetDevices().size());
    for (uint32_t k = 0; k < count; ++k)
        ReconnectNetDevice(k);
}

// Gives up the current attempt of one input. The hold is cleared, unlike in DisconnectNetDevices,
// so the loss packet that follows leads OnNetLost into its retry branch while attempts remain.
void CZelkorHard::OnLoadDlgTimer(uint32_t k)
{
    if (k < NetDevices().size()) {
        DisconnectNetDevice(k);
        PostProgress(WPARAM(-4), LPARAM(k + 1));
    }
    m_bPrepWording = 1;
    m_bReconnectHeld = 0;
    m_bDevicesPrepared = 0;
}

void CZelkorHard::DisconnectNetDevices()
{
    const std::vector<TAGNetDevice> list = NetDevices();
    bool any = false;
    for (uint32_t k = 0; k < list.size(); ++k) {
        if (list[k].nState == 1)
            continue;
        DisconnectNetDevice(k);
        PostProgress(WPARAM(-4), LPARAM(k + 1));
        any = true;
    }
    // The hold tells OnNetLost that the coming losses were asked for and must not be retried. It
    // is set only when something was really disconnected, since otherwise no loss packet would be
    // on its way.
    m_bReconnectHeld = any ? 1 : 0;
    m_bPrepWording = 1;
    m_bDevicesPrepared = 0;
}

void CZelkorHard::RebuildModuleTables()
{
    {
        std::lock_guard lock(m_Lock);
        // The copies must be made before the clearing: ModulesPerLineOf and GetChanBoard fall back
        // on them until the modules have reported again.
        m_arSavedDisplayNums = m_arDisplayNums;
        m_arSavedChanPerDevice = m_arChanPerDevice;
        m_arSavedModulesPerLine = m_arModulesPerLine;
        m_arDeviceTable.clear();
        m_arDisplayNums.clear();
        m_arChanPerDevice.clear();
        m_arModulesPerLine.clear();
        m_arDevKinds.clear();
        m_arDevFlags1.clear();
        m_arDevFlags2.clear();
        m_arDevTable3.clear();
        m_arContrVersions.clear();
        m_arTypeQueryMarks.clear();
        // A worker may still hold the old events: they are woken and kept until the manager goes.
        for (auto& e : m_arWaitEvents) {
            // Setting the event releases a thread waiting on it. The object then moves to the
            // retired list, so a pointer that thread still holds stays valid, and the emptied
            // entries are cleared below.
            e->Set();
            m_RetiredEvents.push_back(std::move(e));
        }
        m_arWaitEvents.clear();
        m_arCmdRecords.clear();
        m_arModeRecords.clear();
        m_arSyncRecords.clear();
        m_arDevStates.clear();
        // Must return to zero together with the device table, because OnNetConnected only adds the
        // number of new modules to it.
        m_nDevices = 0;
    }
    {
        // Taken after m_Lock has been released, so the two locks are never held together here.
        std::lock_guard lists(m_ListLock);
        m_WarningList.clear();
    }
    const uint32_t count = uint32_t(NetDevices().size());
    for (uint32_t k = 0; k < count; ++k) {
        uint16_t attempts = 0;
        {
            std::lock_guard lock(m_Lock);
            attempts = ++m_NetDevices[k].nAttempts;
        }
        ConnectNetDevice(k);
        PostProgress(WPARAM(-3), LPARAM((uint32_t(attempts) << 16) | (k + 1)));
    }
    m_bReconnectHeld = 0;
}

// Works in passes. While an input is not at state 1, a pass requests the disconnections and
// returns with m_bNetCheck still set; each loss packet then brings OnNetLost back here. The pass
// that finds every input at 1 takes over the pending list and starts connecting again.
void CZelkorHard::CheckNetConnections()
{
    // 1.-2.
    m_bNetCheck = 1;
    // Counts an input still waiting for its answer (-1) as well as a connected one (0): both have
    // to reach 1 before the list may be replaced.
    bool anyConnected = false;
    {
        std::lock_guard lock(m_Lock);
        for (const TAGNetDevice& d : m_NetDevices)
            anyConnected = anyConnected || d.nState != 1;
    }
    if (anyConnected) {
        // The hold is already set on the passes made from OnNetLost, so the disconnections are not
        // requested again with every loss packet.
        if (!m_bReconnectHeld)
            DisconnectNetDevices();
        return;
    }
    // 3.
    {
        std::lock_guard lock(m_Lock);
        // The list is exchanged only at this point, where no input is connected or pending, so no
        // packet for an old record can be expected to land in a new one.
        if (m_bNetListChanged) {
            m_NetDevices = m_PendingNetDevices;
            m_bNetListChanged = 0;
        }
    }
    // 4.
    if (m_hProgressWnd.load())
        RebuildModuleTables();
    else if (!NetDevices().empty())
        StartNetConnectThread();
    // 5.
    m_bNetCheck = 0;
}

void CZelkorHard::CloseNetInputs()
{
    const uint32_t count = uint32_t(NetDevices().size());
    for (uint32_t k = 0; k < count; ++k)
        DisconnectNetDevice(k);
}

// ---- State packets ----------------------------------------------------------------------------------

void CZelkorHard::OnNetDeviceState(uint32_t input, uint32_t /*addressWord*/, uint32_t length,
                                   const uint8_t* payload)
{
    // The packet's code stands in byte 4, hence the minimum of five bytes; the module list needs
    // eight before its first entry.
    if (!payload || length < 5)
        return;
    if (input >= NetDevices().size() || input >= zkdrv::ZKD_INPUT_COUNT)
        return;
    // The module list is used only as far as the payload holds it and the record has slots.
    uint32_t count = length >= 8 ? BE16(payload + 6) : 0;
    // Three limits apply: the announced count, the two-byte entries really present and the eight
    // slots of the record. A packet of 12 bytes announcing 5 modules yields (12 - 8) / 2 = 2.
    count = std::min<uint32_t>({count, length >= 8 ? (length - 8) / 2 : 0u, 8u});
    const uint8_t* modules = payload + 8;
    switch (payload[4]) {
    case 12:
        OnNetConnected(input, count, modules);
        break;
    case 13:
        OnNetLost(input, count, modules);
        break;
    default:
        NetCompletionCheck();
        break;
    }
}

// Takes in one connected input: marks it, puts its questions to the driver, enters its modules in
// the device tables and hands over to NetCompletionCheck, which builds the rest once no input is
// pending.
void CZelkorHard::OnNetConnected(uint32_t k, uint32_t count, const uint8_t* modules)
{
    // 1.-2.
    PostProgress(WPARAM(-5), LPARAM(k + 1));
    QString ip;
    {
        std::lock_guard lock(m_Lock);
        m_NetDevices[k].nState = 0;
        // The attempt limit bounds the failed connections in a row: a connection made starts the
        // count again (each opening of a settings file and the wizard disconnect the devices, and
        // the loss that follows is retried only while the count is below the limit).
        m_NetDevices[k].nAttempts = 0;
        ip = IpText(m_NetDevices[k]);
    }
    // (The protocol write may wait for the protocol file: no lock is held.)
    WriteReportStr(QStringLiteral("Установлена связь с сетевым устройством: ") + ip, 2);
    // 3.
    uint8_t arg[4];
    arg[0] = 0;
    arg[1] = 0;
    arg[2] = 0;
    arg[3] = 5;
    ZKGM_M_Cmd(k, 0, 28, 1, arg);
    // 4.
    SDriverInfo info;
    if (info.Ask(k, 0, zkdrv::INFO_OSC_SIZE) == 0 && m_pKernel)
        m_pKernel->H_SetOscSize(info.Value());

    // 5. The modules join the device list.
    QStringList lines;
    // Counts new entries only, so a module that returns after a loss does not raise m_nDevices a
    // second time.
    uint32_t added = 0;
    {
        // Held over the whole loop, so that no other thread sees the parallel tables at different
        // lengths. The report lines are therefore only collected here and written after the lock
        // is released.
        std::lock_guard lock(m_Lock);
        TAGNetDevice& rec = m_NetDevices[k];
        for (uint32_t v = 0; v < count; ++v) {
            const uint16_t a = BE16(modules + 2 * v);
            // The first module replaces the old minimum and the others can only lower it: 7, 3, 5
            // ends at 3.
            rec.nMinAddress = v == 0 ? a : std::min(rec.nMinAddress, a);
            rec.nModuleKey[v] = a;
            if (v == 0) {
                // The driver belongs to the input and not to a module, so its version is asked
                // once, with the first address. ZKD_ERR_NO_ITEM leaves the stored version alone
                // and writes no line; any other error clears it.
                const int32_t r = info.Ask(k, a, zkdrv::INFO_DRIVER_VERSION);
                if (r == 0) {
                    m_nDriverVersion = info.Value();
                    lines << QString::asprintf(kNetDriver, Utf8(ip).constData(),
                                               Utf8(info.Text()).constData());
                } else if (r != zkdrv::ZKD_ERR_NO_ITEM) {
                    m_nDriverVersion = 0;
                    lines << QString::asprintf(kNetDriver, Utf8(ip).constData(), kNotDone);
                }
            }
            // A module that comes back after a lost connection keeps its entry: the list would
            // otherwise hold it twice.
            const int known = FindDevice(k, a);
            size_t n = 0;
            if (known >= 0) {
                n = size_t(known);
            } else {
                // The vectors filled here are parallel: one index means the same module in each,
                // so a new one needs an entry in every list. The key holds the input in the high
                // half and the address in the low half.
                m_arDeviceTable.push_back((k << 16) | a);
                m_arDisplayNums.push_back(rec.nInputNum[v]);
                m_arDevFlags1.push_back(0);
                m_arDevKinds.push_back(0);
                m_arTypeQueryMarks.push_back(0);
                m_arDevFlags2.push_back(0);
                m_arContrVersions.push_back(0);
                n = m_arDeviceTable.size() - 1;
                ++added;
            }
            // Questions about a module carry its address in the high half and channel 0 in the low
            // half, the same split that OnNetDeviceInfo applies to addressWord.
            int32_t r = info.Ask(k, uint32_t(a) << 16, zkdrv::INFO_CONTROLLER_VERSION);
            if (r == 0) {
                m_arContrVersions[n] = info.Value();
                SetDeviceTexts(m_arDeviceTable[n], QString(), info.Text());
                lines << QString::asprintf(kControllerFound, Utf8(ip).constData(), int(a),
                                           Utf8(info.Text()).constData());
            } else if (r != zkdrv::ZKD_ERR_NO_ITEM) {
                lines << QString::asprintf(kControllerFound, Utf8(ip).constData(), int(a), kNotDone);
            }
            r = info.Ask(k, uint32_t(a) << 16, zkdrv::INFO_DEVICE_TYPE);
            if (r == 0) {
                SetDeviceTexts(m_arDeviceTable[n], info.Text(), QString());
                // Only the low half is replaced: 0x00020001 with a value of 5 becomes 0x00020005.
                m_nDeviceType = (m_nDeviceType & 0xFFFF0000u) | (info.Value() & 0xFFFF);
                const uint16_t kind = KindOfTypeCode(info.Value());
                // A type code that KindOfTypeCode does not know counts as kind 1, and so does a
                // failed question. Only ZKD_ERR_NO_ITEM leaves a new entry at 0, meaning not known
                // yet, and the later INFO_DEVICE_TYPE packet fills it in.
                m_arDevKinds[n] = kind != 0 ? kind : 1;
            } else if (r != zkdrv::ZKD_ERR_NO_ITEM) {
                m_arDevKinds[n] = 1;
            }
        }
        // 6.
        m_nDevices += added;
    }
    for (const QString& line : lines)
        WriteReportStr(line, 2);

    // 7. A network device that listed no module is asked again, up to the attempt limit.
    bool again = false;
    {
        std::lock_guard lock(m_Lock);
        TAGNetDevice& rec = m_NetDevices[k];
        // These retries are counted in nRunWord because nAttempts was set to zero by this very
        // connection; counting there, a device that keeps listing no modules would be asked
        // without end.
        if (count == 0 && rec.nRunWord < m_General.nNetAttempts) {
            ++rec.nRunWord;
            again = true;
        }
    }
    if (again) {
        platform::Sleep(100);
        ReconnectNetDevices();
        return;
    }
    NetCompletionCheck();
}

void CZelkorHard::OnNetLost(uint32_t k, uint32_t count, const uint8_t* modules)
{
    // 1.
    int32_t previous = 0;
    QString ip;
    uint16_t attempts = 0;
    uint16_t limit = 0;
    {
        std::lock_guard lock(m_Lock);
        TAGNetDevice& rec = m_NetDevices[k];
        // Read before it is overwritten: the old state is what separates a broken connection (0)
        // from a disconnection or a failed attempt (-1).
        previous = rec.nState;
        rec.nState = 1;
        std::memset(rec.nInputNum, 0, sizeof rec.nInputNum);
        ip = IpText(rec);
        attempts = rec.nAttempts;
        limit = m_General.nNetAttempts;
    }
    m_bEnablingInProgress = 0;
    m_bFullSetup = 1;
    m_bPrepWording = 1;

    // 2. A device that was connected: the alarms, the lines, the stop and the question.
    if (previous == 0) {
        if (m_pKernel)
            m_pKernel->H_CommandProcessing(kAlarmKeyLinkLost);
        for (uint32_t v = 0; v < count; ++v)
            WriteReportStr(QString::asprintf(kLineDown, int(BE16(modules + 2 * v))), 0);
        if (m_bRunning && m_pKernel)
            m_pKernel->N_StopSystem(int(kStopReasonLinkLost));
        // Nothing is retried on this path. The input stays at state 1 until OnLostConnectionAnswer
        // acts on the reply.
        AskLostConnection(QString::asprintf(kLinkLost, Utf8(ip).constData()));
        return;
    }
    // 3.
    if (m_bReconnectHeld) {
        // A held loss was requested. During a connection check it starts the next pass, otherwise
        // the input simply stays disconnected.
        if (m_bNetCheck)
            CheckNetConnections();
        return;
    }
    // 4.
    if (attempts < limit) {
        // ReconnectNetDevice raises the count, so the series ends by itself: with a limit of 3,
        // losses at counts 1 and 2 are retried and the one at 3 goes on to the progress window.
        WriteReportStr(QString::asprintf(kRetrying, Utf8(ip).constData()), 0);
        ReconnectNetDevice(k);
        return;
    }
    // 5.
    if (HWND wnd = m_hProgressWnd.load();
        wnd && SendMessage(wnd, WM_LOAD_PROGRESS, WPARAM(-6), LPARAM(k)) != 0) {
        {
            std::lock_guard lock(m_Lock);
            // A reply other than zero from the progress window grants a new series of attempts,
            // which has to start from zero or the next loss would come straight back to the
            // window.
            m_NetDevices[k].nAttempts = 0;
        }
        ReconnectNetDevice(k);
        return;
    }
    // 6.
    m_bNetCheck = 0;
    // This input is given up. If another one is connected, the device list can still be completed
    // without it.
    bool anyConnected = false;
    {
        std::lock_guard lock(m_Lock);
        for (const TAGNetDevice& d : m_NetDevices)
            anyConnected = anyConnected || d.nState == 0;
    }
    if (anyConnected)
        NetCompletionCheck();
}

void CZelkorHard::AskLostConnection(const QString& text)
{
    // The reader thread holds the mutex of every network input: it must not wait for the operator.
    // The question goes to the user-interface thread and its answer is acted on there.
    if (!m_pBoxQueue) {
        // With no queue to put the question to, the answer counts as no.
        OnLostConnectionAnswer(false);
        return;
    }
    // Raised before posting, because the answer may be handled on the other thread before Ask
    // returns, and its decrement must find the question already counted. A question that could not
    // be posted is taken off again below.
    ++m_nLostQuestions;
    const BOOL posted =
        m_pBoxQueue->Ask(text, QString::fromUtf8(kHardError), MB_YESNO | MB_ICONERROR, [this](int answer) {
            OnLostConnectionAnswer(answer == IDYES);
            --m_nLostQuestions;
        });
    if (!posted) {
        --m_nLostQuestions;
        OnLostConnectionAnswer(false);
    }
}

void CZelkorHard::OnLostConnectionAnswer(bool yes)
{
    // A yes reconnects all inputs in the list, not just the lost one; a no ends the connection
    // check.
    if (yes)
        ReconnectNetDevices();
    else
        m_bNetCheck = 0;
}

// Called after each packet that may complete the picture. It goes on to build the tables only when
// no input is pending and none has attempts left, so most calls end early.
void CZelkorHard::NetCompletionCheck()
{
    // 1. Every input has answered; the ones not connected are retried while attempts remain.
    bool reconnected = false;
    const uint32_t inputs = uint32_t(NetDevices().size());
    for (uint32_t k = 0; k < inputs; ++k) {
        int32_t state = 0;
        uint16_t attempts = 0;
        uint16_t limit = 0;
        {
            std::lock_guard lock(m_Lock);
            state = m_NetDevices[k].nState;
            attempts = m_NetDevices[k].nAttempts;
            limit = m_General.nNetAttempts;
        }
        // One pending input is enough to stop: its own packet will call this again.
        if (state < 0)
            return;
        // An input at state 1 that has used up its attempts is passed over, so a dead device does
        // not keep the others from starting.
        if (state == 1 && attempts < limit) {
            ReconnectNetDevice(k);
            reconnected = true;
        }
    }
    if (reconnected)
        return;

    // 2. No device at all.
    if (m_nDevices == 0) {
        WriteReportStr(QString::fromUtf8(kInitNotDone), 0);
        if (!AskOffline() && m_pKernel)
            m_pKernel->N_ExitApp();
        for (uint32_t k = 0; k < inputs; ++k) {
            bool connected = false;
            {
                std::lock_guard lock(m_Lock);
                // Pending inputs are closed along with the connected ones, as neither brought a
                // module.
                connected = m_NetDevices[k].nState != 1;
            }
            if (connected)
                DisconnectNetDevice(k);
        }
        return;
    }

    // 3. The device list is complete: the per-device tables.
    WriteReportStr(QString::fromUtf8(kEnhancedVariant), 2);
    bool allKinds = true;
    uint32_t count = 0;
    // Running out of memory while the tables are built is handled like a failed initialisation,
    // with the offline question, and m_bConnected is not set.
    try {
        std::lock_guard lock(m_Lock);
        count = m_nDevices;
        m_arDevStates.assign(count, 0);
        m_arCmdRecords.assign(count, SCommandRecord{});
        m_arModeRecords.assign(count, SModeRecord{});
        m_arSyncRecords.assign(count, SSyncRecord{});
        // The previous events are retired as in RebuildModuleTables, since a worker started for an
        // earlier list may still be waiting on one.
        for (auto& e : m_arWaitEvents) {
            e->Set();
            m_RetiredEvents.push_back(std::move(e));
        }
        m_arWaitEvents.clear();
        for (uint32_t i = 0; i < count; ++i)
            m_arWaitEvents.push_back(std::make_unique<platform::CEvent>(false, false));
        // Grows but never shrinks: the counts already present stay and new devices start at zero.
        m_arChanPerDevice.resize(std::max<size_t>(m_arChanPerDevice.size(), count), 0);
        m_arModulesPerLine.resize(std::max<size_t>(m_arModulesPerLine.size(), count), 0);
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t kind = i < m_arDevKinds.size() ? m_arDevKinds[i] : 0;
            // Devices of these kinds count as confirmed from the start, and the event is set so
            // that a wait for their confirmation ends at once.
            if (kind == 1 || kind == 2 || kind == 6) {
                m_arCmdRecords[i].nConfirmed = 1;
                m_arWaitEvents[i]->Set();
            }
            // One unknown kind puts the interrogation off; the INFO_DEVICE_TYPE packet that
            // supplies the last kind then starts it.
            allKinds = allKinds && kind != 0;
        }
    } catch (const std::bad_alloc&) {
        if (!AskOffline() && m_pKernel)
            m_pKernel->N_ExitApp();
        return;
    }
    WriteReportStr(QString::asprintf(kDriverReady, unsigned(count)), 2);
    StartFilterBankThread();
    m_bConnected = 1;
    if (allKinds)
        StartWorker([this] { InterrogateControllers(); });
}

// Returns 1 when the operator agrees to work offline and keeps that choice in m_bOffline. Without
// a kernel nobody can be asked and the result is 0; the callers end the program on 0 only if there
// is a kernel to do it.
int CZelkorHard::AskOffline()
{
    WriteStateReport(IDS_HARD_INIT_FAILED);
    if (m_pKernel && m_pKernel->H_YesNoMsg(IDS_OFFLINE_QUESTION)) {
        WriteStateReport(IDS_OFFLINE);
        m_bOffline = 1;
        return 1;
    }
    m_bOffline = 0;
    return 0;
}

// ---- Information packets ----------------------------------------------------------------------------

int CZelkorHard::OnNetDeviceInfo(uint32_t input, uint32_t addressWord, uint32_t length,
                                 const uint8_t* payload)
{
    // The packet holds the question's id at byte 0, the result at 4, the value at 16 and, from 20
    // on, a second number or a text. A failed answer may stop after the result, a successful one
    // must reach the value.
    if (!payload || length < 8)
        return 0;
    const uint32_t id = BE32(payload);
    const uint32_t result = BE32(payload + 4);
    const bool ok = result == 0;
    if (ok && length < 20)
        return 0;
    if (input >= NetDevices().size())
        return 0;
    const uint32_t value = length >= 20 ? BE32(payload + 16) : 0;
    const uint32_t second = length >= 24 ? BE32(payload + 20) : 0;
    QString text;
    if (length > 20) {
        const char* t = reinterpret_cast<const char*>(payload + 20);
        // The text may fill the packet without a terminator, so its length is bounded by the bytes
        // left: a packet of 25 bytes gives at most 5 characters.
        text = zk::Cp1251ToString(t, qsizetype(strnlen(t, length - 20)));
    }
    const uint32_t address = addressWord >> 16;
    const uint32_t chanNum = addressWord & 0xFFFF;
    const QString ip = NetDeviceAddress(input);

    // The channel of the packet, when it names one.
    CChannel* channel = nullptr;
    if (address != 0 && chanNum != 0) {
        channel = FindChannelByAddress(input, addressWord, nullptr);
        if (!channel) {
            WriteReportStr(QString::asprintf(kChannelNotFound, int(address), int(chanNum)), 0);
            return 0;
        }
    }
    // Stays -1 for a packet without an address or from a module not in the list, so each use below
    // tests it before indexing.
    const int device = address != 0 ? FindDevice(input, address) : -1;
    // These answers concern one module, so without an address there is nothing to apply them to
    // and they are dropped.
    switch (id) {
    case 0x102010:
    case 0x102021:
    case 0x201020:
    case 0x201080:
    case 0x2010A0:
    case 0x1300100:
    case 0x1300101:
        if (address == 0)
            return 0;
        break;
    default:
        break;
    }

    // Set for the answers that AddCapabilityBits has to know of, and set before the result is
    // looked at, so a refused question counts as answered too.
    uint32_t bit = 0;
    switch (id) {
    case zkdrv::INFO_DRIVER_VERSION:
        m_nDriverVersion = ok ? value : 0;
        WriteReportStr(
            QString::asprintf(kNetDriver, Utf8(ip).constData(), ok ? Utf8(text).constData() : kNotDone), 2);
        break;
    case zkdrv::INFO_CONTROLLER_VERSION:
        bit = 0x1;
        if (chanNum == 0 && device >= 0) {
            bool write = true;
            {
                std::lock_guard lock(m_Lock);
                if (size_t(device) < m_arContrVersions.size()) {
                    // A good answer does not replace a version already known, but a failed one
                    // does clear it.
                    if (ok && m_arContrVersions[size_t(device)] != 0)
                        write = false;
                    else
                        m_arContrVersions[size_t(device)] = ok ? value : 0;
                }
            }
            if (!write)
                return 0; // an already known version ends the handling
            WriteReportStr(QString::asprintf(kControllerFound, Utf8(ip).constData(), int(address),
                                             ok ? Utf8(text).constData() : kNotDone),
                           2);
        }
        break;
    case zkdrv::INFO_OSC_SIZE:
        if (ok && m_pKernel)
            m_pKernel->H_SetOscSize(value);
        break;
    case zkdrv::INFO_LINE_LOGIN:
        // Only a device in state 2 takes the login. It leaves that state before anything else is
        // done, so a repeated answer does not set the counts or confirm the command again.
        if (device >= 0 && DeviceState(uint32_t(device)) == 2) {
            SetDeviceState(uint32_t(device), 7);
            if (ok && m_bFullSetup) {
                uint32_t n = value;
                uint32_t display = 0;
                {
                    std::lock_guard lock(m_Lock);
                    // On a device with flag 0x10 one is taken off the reported number, so 33 is
                    // stored as 32. The test for zero keeps the unsigned count from wrapping.
                    if (n != 0 && size_t(device) < m_arDevFlags2.size() &&
                        (m_arDevFlags2[size_t(device)] & 0x10))
                        --n;
                    display = size_t(device) < m_arDisplayNums.size() ? m_arDisplayNums[size_t(device)] : 0;
                    if (size_t(device) < m_arChanPerDevice.size())
                        m_arChanPerDevice[size_t(device)] = n;
                    if (size_t(device) < m_arModulesPerLine.size())
                        m_arModulesPerLine[size_t(device)] = 0;
                }
                WriteReportStr(QString::asprintf(kLineLogged, int(display), int(address), int(n)), 1);
            }
            CheckCommandConfirm(input, address, 0);
        }
        break;
    case zkdrv::INFO_CONTROLLER_NAME:
        if (ok) {
            // A value of 15 is read as name 1. If the address is found among the input's modules,
            // ten times the input is added to keep names on different inputs apart: 15 on input 2
            // becomes 21, and 3 on input 0 stays 3.
            uint32_t name = value == 15 ? 1 : value;
            std::lock_guard lock(m_Lock);
            TAGNetDevice& rec = m_NetDevices[input];
            for (uint32_t slot = 0; slot < 8; ++slot)
                if (rec.nModuleKey[slot] == address && address != 0) {
                    name += 10 * input;
                    rec.nInputNum[slot] = uint16_t(name);
                    break;
                }
            if (device >= 0 && size_t(device) < m_arDisplayNums.size() && name != 0 &&
                name != m_arDisplayNums[size_t(device)]) {
                m_arDisplayNums[size_t(device)] = name;
                WriteReportStr(
                    QString::asprintf(kNewName, Utf8(ip).constData(), int(address), int(value), int(name)),
                    2);
            }
        }
        break;
    case zkdrv::INFO_DEVICE_TYPE: {
        bool start = false;
        {
            std::lock_guard lock(m_Lock);
            // The first known kind stands: an entry that is no longer 0 is not changed by later
            // answers.
            if (device < 0 || size_t(device) >= m_arDevKinds.size() || m_arDevKinds[size_t(device)] != 0)
                break;
            const size_t d = size_t(device);
            const uint16_t kind = ok ? KindOfTypeCode(value) : 0;
            uint16_t& mark = m_arTypeQueryMarks[d];
            if (kind != 0) {
                m_nDeviceType = (m_nDeviceType & 0xFFFF0000u) | (value & 0xFFFF);
                m_arDevKinds[d] = kind;
                mark = 3;
            } else {
                // A first answer without a usable kind leaves the mark at 1; if the mark had
                // already gone past 1, it ends at 3.
                mark = mark <= 1 ? 1 : 3;
            }
            if (!m_arWaitEvents.empty() && d < m_arWaitEvents.size() && d < m_arCmdRecords.size() &&
                (kind == 1 || kind == 6)) {
                m_arCmdRecords[d].nConfirmed = 1;
                m_arWaitEvents[d]->Set();
            }
            // True only for the answer that supplies the last missing kind, since known entries
            // were turned away above. Empty events mean NetCompletionCheck has not built the
            // tables yet, and it will then start the interrogation itself.
            start =
                !m_arWaitEvents.empty() && m_nDevices != 0 &&
                std::all_of(m_arDevKinds.begin(), m_arDevKinds.end(), [](uint16_t k) { return k != 0; }) &&
                kind != 0;
        }
        if (start) {
            // The filter-bank loading of the completed list ran before the kinds were known and
            // took no file (a file is used only for a kind of the system): now it can.
            StartFilterBankThread();
            StartWorker([this] { InterrogateControllers(); });
        }
        break;
    }
    case zkdrv::INFO_TEMPERATURE: {
        // The general record is replaced under the lock when a configuration is opened.
        bool monitor = false;
        {
            std::lock_guard lock(m_Lock);
            monitor = m_General.bTempMonitor != 0;
        }
        if (ok && monitor)
            WriteReportStr(QString::asprintf(kTemperature, Utf8(ip).constData(), Utf8(text).constData()), 0);
        break;
    }
    case zkdrv::INFO_CLOCK:
        // Turns a rate into a period in millionths, rounded to the nearest: 8000 gives 125 and
        // 44100 gives 23. Zero is excluded because it is the divisor.
        if (ok && value != 0 && m_pKernel)
            m_pKernel->H_SetTimeQuant(DWORD(std::floor(1000000.0 / value + 0.5)));
        break;
    case zkdrv::INFO_CHANNEL_STEP:
        if (ok)
            m_fChannelStep = float(value) / 1000.0f;
        break;
    case zkdrv::INFO_RADIO_NUMBER:
        bit = 0x2;
        if (ok && channel) {
            const uint32_t firstVersion = m_arContrVersions.empty() ? 0 : m_arContrVersions[0];
            // Zero means no radio number. Otherwise the base in the second word is raised by two
            // for each step, counted from 2 for first-device versions below 0x500 and from 1 for
            // later ones: base 2400 and value 3 give 2402 or 2404. The unsigned wrap for value 1
            // in the older case comes out as 2398.
            const int32_t radio = value == 0             ? 0
                                  : firstVersion < 0x500 ? int32_t(second + (value - 2) * 2)
                                                         : int32_t(second + (value - 1) * 2);
            // Written to every profile, so that the number does not change when another profile
            // becomes the current one.
            for (uint32_t p = 0; p < channel->m_nProfiles; ++p)
                channel->Rec(p).nRadio = radio;
        }
        break;
    case zkdrv::INFO_TIME_OFFSET:
        bit = 0x8;
        if (channel) {
            const float step = m_fChannelStep;
            if (ok && value != 0) {
                // The value packs signed steps above bit 12 and signed tenths in the low 12 bits.
                // With a step of 1.5, 0x2FFB holds 2 steps and 0xFFB, which is -5 tenths: 3.0 -
                // 0.5 = 2.5, rounded to 3.
                const int16_t h = int16_t(uint16_t(value >> 12));
                int32_t s = int32_t(value & 0xFFF);
                if (s & 0x800)
                    s -= 0x1000;
                channel->m_Caps.nNetTimeOffset = int16_t(RoundAway(float(h) * step + float(s) / 10.0f));
            } else if (!ok || channel->Rec(0).nRadio == 0) {
                // Without a usable answer the offset follows from the channel's place: channel 5
                // at a step of 1.5 gets 6. A channel exists here only for a number above zero, so
                // the subtraction cannot wrap. A good answer of zero for a channel with a radio
                // number leaves the offset as it is.
                channel->m_Caps.nNetTimeOffset = int16_t(RoundAway(float(chanNum - 1) * step));
            }
        }
        break;
    case 0x201020:
    case 0x201080:
    case 0x2010A0:
    case 0x1300100:
    case 0x1300101: {
        bit = id == 0x201020    ? 0x20000
              : id == 0x201080  ? 0x10000
              : id == 0x2010A0  ? 0x100000
              : id == 0x1300100 ? 0x40000
                                : 0x80000;
        std::lock_guard lock(m_Lock);
        // The device's flags are raised only by a good answer other than zero, while the
        // capability bit chosen above is passed on in either case.
        if (ok && value != 0 && device >= 0) {
            const size_t d = size_t(device);
            auto set = [&](std::vector<uint16_t>& flags, uint16_t b) {
                if (d < flags.size())
                    flags[d] = uint16_t(flags[d] | b);
            };
            const uint16_t kind = d < m_arDevKinds.size() ? m_arDevKinds[d] : 0;
            // The same question marks a different flag on kind 7, the one that 0x1300100 sets on
            // the other devices.
            if (id == 0x201020)
                set(m_arDevFlags1, kind == 7 ? 0x2 : 0x1);
            else if (id == 0x201080)
                set(m_arDevFlags2, 0x1);
            else if (id == 0x2010A0)
                set(m_arDevFlags2, 0x2);
            else if (id == 0x1300100)
                set(m_arDevFlags1, 0x2);
            else
                set(m_arDevFlags1, 0x4);
        }
        break;
    }
    case 0x1300110:
    case 0x1300111:
    case 0x1300114:
    case 0x1300120:
    case 0x1300121:
    case 0x1300124:
        OnBankCapability(id, ok, value, second);
        return 0;
    default:
        return 0;
    }
    AddCapabilityBits(bit);
    return 0;
}

// ---- Module test --------------------------------------------------------------------------------------

void CZelkorHard::TestModules(uint32_t displayNum, uint32_t packets)
{
    int index = -1;
    uint32_t word = 0, perDevice = 0;
    {
        std::lock_guard lock(m_Lock);
        for (size_t i = 0; i < m_arDisplayNums.size() && i < m_arDeviceTable.size(); ++i)
            if (m_arDisplayNums[i] == displayNum) {
                index = int(i);
                break;
            }
        if (index < 0)
            return;
        if (size_t(index) >= m_arDevFlags2.size() || !(m_arDevFlags2[size_t(index)] & 0x10))
            return;
        perDevice = size_t(index) < m_arChanPerDevice.size() ? m_arChanPerDevice[size_t(index)] : 0;
        word = m_arDeviceTable[size_t(index)];
    }
    // A device without known channels cannot be tested, and an open progress window means another
    // operation is under way.
    if (perDevice == 0 || m_hProgressWnd.load())
        return;
    m_nModuleTestLen = packets;
    // This pair identifies the test for StopModuleTest and OnModuleTestDone; a device of 0 means
    // that no test is running.
    m_nTestedInput = word >> 16;
    m_nTestedDevice = word & 0xFFFF;
    // The test's progress comes with the tested device's synchronisation records.
    SetQueriedDevice(m_nTestedInput, m_nTestedDevice);
    const uint32_t words[2] = {packets, perDevice + 1};
    SendModuleCommand(uint16_t(m_nTestedInput), uint16_t(m_nTestedDevice), 0, 26, 2, words);
    WriteReportStr(QString::asprintf(kTestStarted, int(displayNum), long(packets)), 0);
    // Must be set before the window is started: PreparationWindowThread recognises a test by this
    // very text.
    SetPendingMessage(QString::fromUtf8(kTesting));
    StartProgressWindow();
}

void CZelkorHard::StopModuleTest()
{
    if (m_nTestedDevice == 0)
        return;
    const int index = FindDevice(m_nTestedInput, m_nTestedDevice);
    if (index < 0)
        return;
    WriteReportStr(QString::asprintf(kTestEnded, int(DisplayOf(uint32_t(index)))), 0);
    uint32_t perDevice = 0;
    {
        std::lock_guard lock(m_Lock);
        perDevice = size_t(index) < m_arChanPerDevice.size() ? m_arChanPerDevice[size_t(index)] : 0;
    }
    // Sends the command that started the test again, now with a packet count of 1. The tested pair
    // is left in place, since OnModuleTestDone still needs it to recognise the final report.
    const uint32_t words[2] = {1, perDevice + 1};
    SendModuleCommand(uint16_t(m_nTestedInput), uint16_t(m_nTestedDevice), 0, 26, 2, words);
}

void CZelkorHard::OnModuleTestDone(uint32_t index)
{
    uint32_t word = 0;
    {
        std::lock_guard lock(m_Lock);
        if (index >= m_arDeviceTable.size())
            return;
        word = m_arDeviceTable[index];
    }
    // Reports from other devices, or with no test running, are ignored.
    if (m_nTestedDevice == 0 || word != ((m_nTestedInput << 16) | m_nTestedDevice))
        return;
    WriteReportStr(QString::asprintf(kTestEnded, int(DisplayOf(index))), 0);
    for (uint32_t c = 0; c < m_nMaxChannel && c < m_Channels.size(); ++c) {
        CChannel* ch = m_Channels[c].get();
        if (!ch || !ch->HasRecords())
            continue;
        const TAGChanRecord& r = ch->Rec();
        if (r.nInput != m_nTestedInput || r.nDevice != m_nTestedDevice)
            continue;
        // The command counts channels from 0 and the record from 1, so channel 1 is sent as 0; a
        // record number of 0 is held at 0 instead of wrapping.
        const uint32_t w = r.nChanOnDevice > 0 ? uint32_t(r.nChanOnDevice) - 1 : 0u;
        SendModuleCommand(uint16_t(m_nTestedInput), uint16_t(m_nTestedDevice), 0, 27, 1, &w);
    }
    // Cleared only after the loop, which still addresses its commands by these values. A second
    // report of the same test then finds no test running.
    m_nTestedInput = 0;
    m_nTestedDevice = 0;
}

// ---- Progress window threads ------------------------------------------------------------------------

void CZelkorHard::SetLoadWindowRunner(LoadWindowRunner runner)
{
    s_LoadWindowRunner = runner;
}

void CZelkorHard::SetProgressWindow(HWND wnd, int mode)
{
    // The mode is stored before the handle, so that a thread which sees the new window also finds
    // the mode belonging to it.
    m_nProgressMode = mode;
    m_hProgressWnd = wnd;
}

int CZelkorHard::RunLoadWindow(const SLoadWindow& window)
{
    // A result of -1 means that no window was shown: no runner, no notification window or the
    // threads being stopped. Callers tell it from a closed window by its sign.
    int result = -1;
    if (s_LoadWindowRunner && m_pKernel && (m_pKernel->GetNotifyWnd() != nullptr) && !m_bStopThreads.load())
        result = s_LoadWindowRunner(*this, window);
    if (result >= 0)
        return result;
    // Without a window the filter upload still runs (on this thread); nothing else is shown.
    if (window.nMode == LOAD_FILTERS && !m_bStopThreads.load()) {
        ApplyFilterBank(uint32_t(window.nExtra));
        return IDOK;
    }
    return -1;
}

void CZelkorHard::StartNetConnectThread()
{
    StartWorker([this] { ConnectionWindowThread(); });
}

void CZelkorHard::StartProgressWindow()
{
    StartWorker([this] { PreparationWindowThread(); });
}

void CZelkorHard::ConnectionWindowThread()
{
    {
        // Each run of the connection window starts a fresh series of attempts for all inputs.
        std::lock_guard lock(m_Lock);
        for (TAGNetDevice& d : m_NetDevices)
            d.nAttempts = 0;
    }
    SetPendingMessage(QString::fromUtf8(kConnecting));
    SLoadWindow w;
    w.nMode = LOAD_CONNECT;
    w.nRows = uint32_t(NetDevices().size());
    w.strCaption = GetPendingMessage();
    const int result = RunLoadWindow(w);
    if (result < 0) {
        // No window (no user interface): the connections are made at once and the packets decide
        // the rest.
        RebuildModuleTables();
    } else if (result == IDOK) {
        // The connections are made, so later losses may be retried again, and the preparation
        // window follows with its own text.
        m_bReconnectHeld = 0;
        SetPendingMessage(QString::fromUtf8(kPreparing));
        StartProgressWindow();
    } else {
        // A window closed in any other way leaves the hold on, so loss packets do not start
        // connecting again behind the operator's back.
        m_bReconnectHeld = 1;
    }
    m_bNetCheck = 0;
}

void CZelkorHard::PreparationWindowThread()
{
    if (!m_pKernel || !(m_pKernel->GetNotifyWnd() != nullptr))
        return;
    const QString pending = GetPendingMessage();
    // Skips only the preparation window, when the devices were ready before this thread got to
    // run; a module test still gets its window.
    if (m_bDevicesPrepared && pending == QString::fromUtf8(kPreparing))
        return;
    SLoadWindow w;
    w.nMode = pending == QString::fromUtf8(kTesting) ? LOAD_TEST : LOAD_PREPARE;
    // Keeps at least one row in the window while no device is known yet.
    w.nRows = std::max<uint32_t>(m_nDevices, 1);
    w.strCaption = pending;
    const int result = RunLoadWindow(w);
    // The pending text is read again because it may have changed while the window was open; only a
    // cancelled preparation in a network system sets the flag, not a cancelled test.
    if (result == IDCANCEL && GetPendingMessage() == QString::fromUtf8(kPreparing) && IsNetModuleSystem())
        m_bNoNetEnable = 1;
    m_bProgressWanted = 1;
}
