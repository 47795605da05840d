// Device events of the driver: a board loading or loaded, a device ready, failed or asking to be
// enabled, power errors, command acknowledgements and oscillograph re-arming. They arrive as the
// registered message "AE: Err Message" on the user-interface thread, as error packets on the
// network reader threads, or from the timer records on the acquisition thread; every road ends in
// CZelkorHard::OnDriverError. No table lock is held while a protocol line is written or a box is
// queued.
#include "ZelkorHard.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"

namespace
{

using namespace zkdrv; // the device event codes

constexpr int kStopDeviceFailure = 6;

const char* const kPreparing = "Идёт подготовка к работе ...";
const char* const kReloadingFilters = "Идёт перегрузка фильтров ...";
const char* const kLoadDone = "Загрузка платы №%u закончена.";
const char* const kLoadStatus = "Загрузка платы: %u, статус: %X.";
const char* const kUnknownEvent = "DataManager: wParam=%08x lParam=%08x";
const char* const kPowerOnError = "Ошибка включения питания устройства %u!";
const char* const kPowerOffError = "Ошибка выключения питания устройства %u!";
const char* const kPowerSystemError = "Ошибка системы питания устройства %u!";
const char* const kCommandError = "Ошибка обработки команд модулю dev-%u, mod-%u!";
const char* const kMeasurementStopped = "\r\nИзмерение остановлено!";
const char* const kInputNotReady = "Вход номер %02d не готов к работе!";
const char* const kLineBroken = "Обрыв линии номер %d!";

// Builds the operator's text for a failure type; the flags matter for type 0x10 alone. Type 0 also
// ends in the default text, but OnDeviceFailure then replaces it with its plain wording, so the
// default is shown for nonzero types without a case of their own.
QString FailureText(uint8_t type, uint16_t flags, uint32_t display)
{
    const int d = int(display);
    switch (type) {
    case 1:
    case 3:
        return QString::asprintf("Зафиксировано короткое замыкание во время логина на входе %02d ", d);
    case 0x10: {
        const int line = (flags & 8) ? 4 : (flags & 4) ? 3 : (flags & 2) ? 2 : (flags & 1) ? 1 : 0;
        return QString::asprintf("Зафиксирован обрыв или короткое замыкание на входе %02d линия %d", d, line);
    }
    case 0x11:
        return QString::asprintf("Зафиксировано короткое замыкание на входе %02d", d);
    case 0x12:
        return QString::asprintf("Зафиксирована перегрузка по току на входе %02d", d);
    case 0x60:
        return QString::asprintf("Превышено ограничение по количеству модулей на входе %02d", d);
    case 0x62:
        return QString::asprintf(
            "Зафиксирована перегрузка по току и превышенио ограничение по количеству модулей на входе %02d",
            d);
    default:
        return QString::asprintf("Устройство-%u не готово к включению", unsigned(display));
    }
}

} // namespace

// Drops the module count that CheckLineLogin stored for the device. n counts from 1, so 0 is
// refused before n - 1 is formed, and a table still shorter than n is left as it is.
void CZelkorHard::ClearLoginValue(uint32_t n)
{
    std::lock_guard lock(m_Lock);
    if (n >= 1 && n <= m_arChanPerDevice.size())
        m_arChanPerDevice[n - 1] = 0;
}

// Finds the device, handles board loading, drops events of a device in state 0 and then acts on
// the code. The result is 0 except when OnDeviceFailure returns 1 to ask the caller for a second
// report.
int CZelkorHard::OnDriverError(uint32_t input, uint32_t code, uint32_t deviceWord, uint8_t failType,
                               uint16_t failFlags)
{
    // The device: its address on the input in the high half of the device word.
    const uint32_t address = deviceWord >> 16;
    if (address == 0 || address > m_nDevices)
        return 0;
    const int index = FindDevice(input, address);
    if (index < 0)
        return 0;
    // The tables and the state calls are indexed from 0, while progress messages, ClearLoginValue
    // and the enable thread take n, which counts from 1.
    const uint32_t n = uint32_t(index) + 1;
    const uint32_t display =
        n <= m_arDisplayNums.size() && m_arDisplayNums[n - 1] != 0 ? m_arDisplayNums[n - 1] : address;
    const uint16_t kind = n <= m_arDevKinds.size() ? m_arDevKinds[n - 1] : 0;

    // Board loading, before the state gate.
    switch (code) {
    case EV_LOAD_STEP:
        // The event is set without a confirmation being recorded here. The enable wait in
        // EnableNetDevices checks nConfirmed after it wakes, so a load step does not pass there
        // for a finished command.
        if (m_hProgressWnd) {
            PostProgress(WPARAM(-1), LPARAM(n));
            if (!m_arWaitEvents.empty() && n <= m_arWaitEvents.size())
                m_arWaitEvents[n - 1]->Set();
        } else if ((kind == 3 || kind == 4 || kind == 5 || kind == 7) && m_bProgressWanted) {
            // The wording has to be chosen before m_bPrepWording is cleared. Clearing
            // m_bProgressWanted makes this a single start: later steps open no window until the
            // flag is set again.
            SetPendingMessage(QString::fromUtf8(m_bPrepWording ? kPreparing : kReloadingFilters));
            StartProgressWindow();
            m_bProgressWanted = 0;
            m_bPrepWording = 0;
        }
        return 0;
    case EV_LOAD_DONE:
        OnLoadingFinished(input, address, n, display);
        return 0;
    case EV_LOAD_STATUS:
        WriteReportStr(QString::asprintf(kLoadStatus, unsigned(display), unsigned(deviceWord & 0xFFFF)), 0);
        return 0;
    default:
        break;
    }

    // A device that has not reported yet takes no event.
    if (!m_arDevStates.empty() && n <= m_nDevices && DeviceState(n - 1) == 0) {
        // Codes 0xFF00 to 0xFFFF, both ends included, leave a protocol line; other codes from a
        // device in state 0 are dropped silently.
        if (code >= 0xFF00 && code <= 0xFFFF)
            WriteReportStr(QString::asprintf(kUnknownEvent, unsigned(code), unsigned(deviceWord)), 0);
        return 0;
    }

    const uint32_t state = DeviceState(n - 1);
    const bool startAllowed = m_pKernel && m_pKernel->m_bStartAllowed;
    switch (code) {
    case EV_SWITCHED_OFF:
        // The state changes before the confirmation. The login wait in EnableNetDevices re-arms
        // the event of a device it still finds in state 2, so a confirmation arriving first could
        // cost it another wait up to the timeout.
        SetDeviceState(n - 1, 4);
        CheckCommandConfirm(input, address, 0);
        if (m_hProgressWnd && m_nProgressMode == 4)
            PostProgress(WPARAM(-2), LPARAM(n));
        break;
    case EV_NONE:
        break;
    case EV_READY:
        if (state == 4 || (startAllowed && state == 3))
            break;
        // Without a full set-up the device goes straight to state 7 and the set-up starts. During
        // a full one a net module system accepts the event from state 6 only, and other systems
        // just take it as a confirmation.
        if (!m_bFullSetup) {
            SetDeviceState(n - 1, 7);
            StartDeviceSetup();
            CheckCommandConfirm(input, address, 0);
        } else if (IsNetModuleSystem()) {
            if (state == 6) {
                SetDeviceState(n - 1, 7);
                CheckCommandConfirm(input, address, 0);
            }
        } else {
            CheckCommandConfirm(input, address, 0);
        }
        break;
    case EV_FAILED:
        return OnDeviceFailure(input, address, n, display, failType, failFlags);
    case EV_ENABLE_REQUEST:
        // m_bNoNetEnable is set when the operator refuses line power in EnableFirstNetDevice; from
        // then on requests are confirmed but enable nothing.
        if ((startAllowed && state == 3) || m_bNoNetEnable) {
            CheckCommandConfirm(input, address, 0);
            break;
        }
        if (m_bFirstEnable) {
            // Cleared before the thread starts, so the next request takes the other branch; a
            // refusal by the operator sets it again. The question is asked on the worker, which
            // keeps this thread free while the answer is awaited.
            m_bFirstEnable = 0;
            StartSingleEnableThread(n);
        } else {
            // State 1 is what EnableNetDevices looks for, so it is set before a thread may start.
            // If another device is in state 5 or 6, no second thread is started: with device 2 in
            // state 5, a request from device 3 only leaves device 3 in state 1.
            SetDeviceState(n - 1, 1);
            bool busy = false;
            for (uint32_t i = 0; i < m_nDevices; ++i) {
                const uint32_t s = DeviceState(i);
                busy = busy || s == 5 || s == 6;
            }
            if (!busy)
                StartNetEnableThread();
        }
        CheckCommandConfirm(input, address, 0);
        break;
    case EV_POWER_ON_ERROR: {
        ClearLoginValue(n);
        SetDeviceState(n - 1, 4);
        CheckCommandConfirm(input, address, 0);
        const QString text = QString::asprintf(kPowerOnError, unsigned(display));
        WriteReportStr(text, 0);
        ShowErrorBox(text);
        break;
    }
    case EV_POWER_OFF_ERROR:
        // Unlike the other two power errors, this one keeps the device's state and login count and
        // shows no box.
        CheckCommandConfirm(input, address, 0);
        WriteReportStr(QString::asprintf(kPowerOffError, unsigned(display)), 0);
        break;
    case EV_POWER_SYSTEM_ERROR: {
        CheckCommandConfirm(input, address, 0);
        ClearLoginValue(n);
        SetDeviceState(n - 1, 4);
        const QString text = QString::asprintf(kPowerSystemError, unsigned(display));
        WriteReportStr(text, 0);
        ShowErrorBox(text);
        break;
    }
    case EV_COMMAND_ACK:
    case EV_COMMAND_ACK_1:
        CheckCommandConfirm(input, address, 0);
        break;
    case EV_COMMAND_ACK_2:
        // For a device with flag 8 this acknowledgement does not confirm the command. A device
        // beyond the flag table counts as not having the flag.
        if (!(n <= m_arDevFlags2.size() && (m_arDevFlags2[n - 1] & 8)))
            CheckCommandConfirm(input, address, 0);
        break;
    case EV_COMMAND_ERROR:
        WriteReportStr(QString::asprintf(kCommandError, unsigned(display), unsigned(deviceWord & 0xFFFF)), 0);
        break;
    case EV_OSC1_REARM:
    case EV_OSC2_REARM: {
        // The driver counts oscillographs from 1, IsOSCChannelEnabled from 0. FindChannel must
        // stay first in the condition, as it fills in the channel tested last.
        const uint32_t osc = code == EV_OSC1_REARM ? 1 : 2;
        uint32_t channel = 0;
        if (FindChannel(input, deviceWord, &channel) && m_bSdoRecording &&
            IsOSCChannelEnabled(channel, osc - 1))
            ZKD_Drv_M_OStartEx(input, deviceWord, osc, 0);
        break;
    }
    default:
        break;
    }
    return 0;
}

void CZelkorHard::OnLoadingFinished(uint32_t input, uint32_t address, uint32_t n, uint32_t display)
{
    const QString text = QString::asprintf(kLoadDone, unsigned(display));
    bool reapply = false;
    std::vector<uint32_t> reapplyDevices;
    {
        std::lock_guard lock(m_Lock);
        if (n <= m_arDevFlags1.size())
            m_arDevFlags1[n - 1] = uint16_t(m_arDevFlags1[n - 1] & ~0x0008);
        // Flag 0x0008 marks a board still loading, 0x0010 a pending filter reapplication. With
        // flags 0x18 and 0x08, the first board done leaves 0x10 and 0x08, so nothing happens yet;
        // the second leaves 0x10 and 0x00, and the filters are reapplied.
        bool loading = false;
        bool pending = false;
        for (const uint16_t f : m_arDevFlags1) {
            loading = loading || (f & 0x0008);
            pending = pending || (f & 0x0010);
        }
        reapply = !loading && pending;
        if (reapply) {
            // The device table is copied and the pending flags are cleared under one lock, so the
            // driver calls below run without it and a later completion does not repeat them.
            reapplyDevices = m_arDeviceTable;
            for (uint16_t& f : m_arDevFlags1)
                f = uint16_t(f & ~0x0010);
        }
    }
    PostProgress(WPARAM(-2), LPARAM(n));
    if (reapply) {
        // Every board is loaded: the channels take their filter banks again and the boards apply
        // them.
        for (const auto& ch : m_Channels)
            if (ch && ch->HasRecords())
                ch->ReapplyFilterBank();
        // A table word holds the input in its high half and the device number in its low half,
        // while the driver wants the number in the high half: 0x00010002 becomes input 1 and
        // 0x00020000.
        for (const uint32_t word : reapplyDevices)
            ZKD_Drv_M_SetFilterBank(word >> 16, (word & 0xFFFF) << 16, 0xFFFFFFFFu);
    }
    WriteReportStr(text, 0);
    if (!m_arWaitEvents.empty())
        CheckCommandConfirm(input, address, 0);
}

int CZelkorHard::OnDeviceFailure(uint32_t input, uint32_t address, uint32_t n, uint32_t display,
                                 uint8_t failType, uint16_t failFlags)
{
    {
        std::lock_guard lock(m_Lock);
        // New entries start at 0, so the first report of a nonzero type differs from the entry and
        // returns 1. Type 0 skips the comparison and takes effect at once.
        if (m_arLastFailure.size() < n)
            m_arLastFailure.resize(n, 0);
        // A failure type takes effect only when it is reported twice in a row: a new one is
        // answered with 1, the caller records it and reports again.
        if (failType != 0 && m_arLastFailure[n - 1] != failType)
            return 1;
    }
    CheckCommandConfirm(input, address, 0);
    QString text = FailureText(failType, failFlags, display);
    ClearLoginValue(n);
    const bool inputWording = n <= m_arDevFlags2.size() && (m_arDevFlags2[n - 1] & 0x10);
    const QString plainText = QString::asprintf(inputWording ? kInputNotReady : kLineBroken, int(display));
    const bool startAllowed = m_pKernel && m_pKernel->m_bStartAllowed;
    // startAllowed already implies a kernel, which is why m_pKernel is used below without another
    // test.
    if (startAllowed && DeviceState(n - 1) == 3) {
        SetDeviceState(n - 1, 4);
        if (m_bRunning) {
            m_pKernel->N_StopSystem(kStopDeviceFailure);
            text += QString::fromUtf8(kMeasurementStopped);
        }
        m_pKernel->m_bStartAllowed = 0;
        if (failType == 0)
            text = plainText;
        // With a full set-up requested, a later ready event no longer starts the set-up by itself,
        // and CheckLineLogin again reports the line and stores its module count.
        m_bFullSetup = 1;
    } else {
        SetDeviceState(n - 1, 4);
        // Outside a started measurement only a failure without a type goes on to the device
        // set-up; a typed one leaves the device in state 4 and is just reported.
        if (failType == 0) {
            text = plainText;
            StartDeviceSetup();
        }
    }
    WriteReportStr(text, 1);
    ShowErrorBox(text);
    return 0;
}
