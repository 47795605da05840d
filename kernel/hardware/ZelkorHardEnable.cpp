// Enabling of the devices after a restart: a device that asks to be enabled (driver event 4116)
// is enabled and its line logged in on a worker thread; once every device is ready, off or left
// out, the device set-up starts. The first device after a start may need the operator's consent to
// power its line. The device-preparation window that shows this work is not part of the kernel
// here: no window is opened and nothing waits for one.
#include "ZelkorHard.h"

#include "DriverInfo.h"

#include "common/MsgMan.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <algorithm>

using namespace kernelids;

namespace
{

constexpr uint32_t INFO_LINE_LOGIN = 0x102010;

const char* const kPowerQuestion = "ВНИМАНИЕ! Подать питание в линию?";
const char* const kLoginErrors = "Ошибка логина на входах: %1!\nПерезагрузить систему?";
const char* const kHardError = "Аппаратная ошибка.";
const char* const kLineLogged = "Залогинена линия: %d (адрес: %d), модулей: %d";

} // namespace

void CZelkorHard::StartSingleEnableThread(uint32_t n)
{
    StartWorker([this, n] { EnableFirstNetDevice(n); });
}

void CZelkorHard::StartNetEnableThread()
{
    StartWorker([this] { EnableNetDevices(); });
}

void CZelkorHard::SendLineLoginQuery(uint32_t index)
{
    if (index < m_arDeviceTable.size())
        CheckLineLogin(m_arDeviceTable[index] >> 16, m_arDeviceTable[index] & 0xFFFF);
}

void CZelkorHard::EnableFirstNetDevice(uint32_t n)
{
    if (n == 0 || n > m_nDevices)
        return;
    const uint16_t kind = n <= m_arDevKinds.size() ? m_arDevKinds[n - 1] : 0;
    if (kind == 0 || kind == 1 || kind == 6) {
        // No lock is held while the operator answers.
        if (!CMsgMan::YesNoMsg(QString::fromUtf8(kPowerQuestion))) {
            m_bFirstEnable = 1;
            m_bDevicesPrepared = 1;
            m_bNoNetEnable = 1;
            return;
        }
        WriteStateReport(IDS_POWER_ON);
    }
    if (m_pKernel)
        m_pKernel->m_bReady = 1;
    m_bDevicesPrepared = 0;
    m_bFullSetup = 1;
    SetDeviceState(n - 1, 1);
    for (uint32_t i = 0; i < m_nDevices; ++i) {
        const uint32_t s = DeviceState(i);
        if (s == 5 || s == 6)
            return;
    }
    EnableNetDevices();
}

void CZelkorHard::EnableNetDevices()
{
    const uint32_t count =
        std::min<uint32_t>(m_nDevices, uint32_t(std::min(m_arWaitEvents.size(), m_arDeviceTable.size())));
    std::vector<platform::CEvent*> events = WaitEvents();
    events.resize(count);

    // 1. Enable the devices that asked.
    ZeroCommandRecords();
    for (uint32_t i = 0; i < count; ++i) {
        events[i]->Reset();
        const uint32_t word = m_arDeviceTable[i];
        if (DeviceState(i) == 1) {
            SetDeviceState(i, 5);
            ZKD_Drv_M_Enable(word >> 16, (word & 0xFFFF) << 16);
        } else {
            {
                std::lock_guard lock(m_Lock);
                m_arCmdRecords[i].nConfirmed = 1;
            }
            events[i]->Set();
        }
    }

    // 2. Wait for the confirmations.
    const uint16_t firstKind = m_arDevKinds.empty() ? 0 : m_arDevKinds[0];
    const DWORD timeout = firstKind > 2 ? GetCmdTimeout() : GetStartTimeout();
    for (;;) {
        const DWORD r = WaitAll(events, timeout);
        if (r == kWaitStopped)
            return;
        if (m_bNoNetEnable) {
            if (m_pKernel)
                m_pKernel->Relogin();
            return;
        }
        if (r == WAIT_OBJECT_0) {
            bool all = true;
            {
                std::lock_guard lock(m_Lock);
                for (uint32_t i = 0; i < count; ++i) {
                    if (m_arCmdRecords[i].nConfirmed)
                        events[i]->Set();
                    else
                        all = false;
                }
            }
            if (all)
                break;
            continue;
        }
        if (!RepeatUnconfirmed(11, nullptr)) {
            m_bDevicesPrepared = 1;
            return;
        }
    }

    // 3. Enabled; the devices that kept repeating one synchronisation status failed their login.
    QList<uint32_t> loginErrors;
    for (uint32_t i = 0; i < count; ++i) {
        if (DeviceState(i) == 5)
            SetDeviceState(i, 2);
        uint16_t repeat = 0;
        {
            std::lock_guard lock(m_Lock);
            repeat = m_arCmdRecords[i].nSyncRepeat;
        }
        const uint32_t display = DisplayOf(i);
        if (repeat > 5 && display % 10 != 0)
            loginErrors.push_back(display);
    }

    // 4. Line login of the enabled devices. The wait ends once every device asked has left state 2
    // (its login answer moves it to 7, a failure to 4 or 8). A confirmation that reaches a device
    // still in state 2 answers no login: the enable is confirmed both by the device's timer record
    // and by the driver's acknowledgement, which come on different threads, and the later of the
    // two may arrive only now. Such a device's event is armed again and its login awaited; the
    // others' events stay signalled for the next wait.
    const auto loginsAnswered = [&] {
        bool all = true;
        std::lock_guard lock(m_Lock);
        for (uint32_t i = 0; i < count; ++i) {
            if (DeviceState(i) == 2) {
                events[i]->Reset();
                all = false;
            } else {
                events[i]->Set();
            }
        }
        return all;
    };
    ZeroCommandRecords();
    for (uint32_t i = 0; i < count; ++i) {
        events[i]->Reset();
        if (DeviceState(i) == 2)
            SendLineLoginQuery(i);
        else
            events[i]->Set();
    }
    for (;;) {
        const DWORD r = WaitAll(events, GetCmdTimeout());
        if (r == kWaitStopped)
            return;
        if (loginsAnswered())
            break;
        if (r == WAIT_OBJECT_0)
            continue;
        if (!RepeatUnconfirmed(14, nullptr)) {
            m_bDevicesPrepared = 1;
            return;
        }
    }

    // 5. Login errors: the operator may restart the devices.
    if (!loginErrors.isEmpty()) {
        QString list = QString::number(loginErrors[0]);
        for (qsizetype k = 1; k < loginErrors.size(); ++k)
            list += QStringLiteral(",%1").arg(loginErrors[k]);
        if (CMsgMan::YesNoMsg(QString::fromUtf8(kLoginErrors).arg(list), QString::fromUtf8(kHardError))) {
            if (m_pKernel)
                m_pKernel->Relogin();
            return;
        }
    }

    // 6. Every device ready, off or left out: the set-up.
    StartDeviceSetup();
}

void CZelkorHard::CheckLineLogin(uint32_t input, uint32_t number)
{
    if (number == 0)
        return;
    SDriverInfo info;
    const int32_t r = info.Ask(input, number << 16, INFO_LINE_LOGIN, 256);
    if (r == zkdrv::ZKD_ERR_NO_ITEM)
        return;
    const int index = FindDevice(input, number);
    if (index >= 0 && DeviceState(uint32_t(index)) == 2) {
        SetDeviceState(uint32_t(index), 7);
        if (r == 0 && m_bFullSetup) {
            uint32_t m = info.Value();
            const uint16_t flags2 = size_t(index) < m_arDevFlags2.size() ? m_arDevFlags2[size_t(index)] : 0;
            if (m != 0 && (flags2 & 0x10))
                --m;
            WriteReportStr(
                QString::asprintf(kLineLogged, int(DisplayOf(uint32_t(index))), int(number), int(m)), 1);
            std::lock_guard lock(m_Lock);
            if (m_arChanPerDevice.size() < m_nDevices)
                m_arChanPerDevice.resize(m_nDevices, 0);
            if (m_arModulesPerLine.size() < m_nDevices)
                m_arModulesPerLine.resize(m_nDevices, 0);
            m_arChanPerDevice[size_t(index)] = m;
            m_arModulesPerLine[size_t(index)] = 0;
        }
    }
    CheckCommandConfirm(input, number, 0);
}
