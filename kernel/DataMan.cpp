// The data manager object, its hidden window and the service-channel table.
#include "DataMan.h"

#include "Kernel.h"
#include "OrveskApp.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace kernelids;

namespace
{

// Colours of the service channels, by position in each group of 12.
constexpr uint32_t kServColours[12] = {0x96C8FF, 0x00A0FF, 0x0000FF, 0x0000C0, 0xFFFF00, 0xC0D000,
                                       0x809000, 0x506000, 0xFFB0FF, 0xD000D0, 0xA000A0, 0x700080};

// The service-channel count is a 16-bit signed value.
constexpr uint32_t kMaxModules = 0x7FFF / CDataMan::kServPerModule;

} // namespace

CDataMan::CDataMan(CKernel* kernel) : m_pKernel(kernel)
{
    // The window exists once the receiver has its handle (issued on this thread).
    if (!GetSafeHwnd()) {
        CMsgMan::ErrMsg(IDS_WINDOW_FAILED);
        throw CCreateError("CDataMan: window");
    }
    if (!AttachHandlers())
        LogLine(zk::LoadString(IDS_ATTACH_FAILED));
}

CDataMan::~CDataMan()
{
    // No more driver messages reach a half-destroyed manager.
    DestroyHandle();
    StopThreads();
    // The storages, once no thread writes them.
    FreeAll();
    for (uint32_t input = 0; input < kNetInputs; ++input) {
        if (m_NetEvents[input]) {
            ZKGM_M_Done(input);
            m_NetEvents[input].reset();
        }
    }
}

// ---- The window ---------------------------------------------------------------------------------

void CDataMan::LogLine(const QString& text)
{
    if (m_pKernel)
        m_pKernel->L_DirectMsg(QStringLiteral("DATAMAN:"), text, 1);
}

BOOL CDataMan::AttachHandlers()
{
    m_pHard = m_pKernel ? m_pKernel->GetHardPtr() : nullptr;
    if (g_nSdoMessage == 0) {
        LogLine(zk::LoadString(IDS_NO_SDO_MESSAGE));
        return FALSE;
    }
    if (!m_pHard)
        return FALSE;
    m_pHard->SetSdoMessageTarget(GetSafeHwnd(), g_nSdoMessage);
    if (g_nErrMessage != 0)
        m_pHard->SetErrMessageTarget(GetSafeHwnd(), g_nErrMessage);
    else
        LogLine(zk::LoadString(IDS_NO_ERR_MESSAGE));
    LogLine(zk::LoadString(IDS_ATTACHED));
    return TRUE;
}

LRESULT CDataMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_nErrMessage && message != 0)
        return OnErrMessage(wParam, lParam);
    if (message == g_nSdoMessage && message != 0)
        return OnSdoMessage(wParam, lParam);
    return 0;
}

LRESULT CDataMan::OnErrMessage(WPARAM wParam, LPARAM lParam)
{
    if (!m_pHard)
        return 0;
    return m_pHard->OnDriverError(0, uint32_t(wParam), uint32_t(lParam), 0, 0);
}

// ---- Service channels ---------------------------------------------------------------------------

TAGServChannel CDataMan::DefaultServRecord(uint32_t i, int32_t name)
{
    TAGServChannel r{};
    r.bShown = 1;
    r.bHidden = 0;
    r.crColor = kServColours[i % 12];
    r.fK = 1.0f;
    r.fB = 0.0f;
    r.bText = 0;
    r.nName = name;
    return r;
}

BOOL CDataMan::InitServ(int modules, int rebuild)
{
    const uint32_t count = uint32_t(std::clamp<int64_t>(modules, 0, kMaxModules));
    // The modules' names first: the hardware manager answers them under its own locks.
    CZelkorHard* hard = m_pHard ? m_pHard : (m_pKernel ? m_pKernel->GetHardPtr() : nullptr);
    std::vector<int32_t> names(count);
    for (uint32_t m = 0; m < count; ++m) {
        const uint32_t name = hard ? hard->GetServiceChannelId(m + 1, nullptr) : 0;
        names[m] = int32_t(name == 0 ? m + 1 : name);
    }
    std::unique_lock serv(m_ServLock);
    const bool changed = count != m_nModules;
    m_nModules = count;
    m_nServ = uint16_t(count * kServPerModule);
    try {
        if (rebuild && changed) {
            std::vector<TAGServChannel> table;
            table.reserve(m_nServ);
            for (uint32_t i = 0; i < m_nServ; ++i)
                table.push_back(DefaultServRecord(i, 0));
            m_ServTable = std::move(table);
        }
        // A table that was never made, or is shorter than the count, is completed with defaults
        // so that every index below the count has its record.
        for (uint32_t i = uint32_t(m_ServTable.size()); i < m_nServ; ++i)
            m_ServTable.push_back(DefaultServRecord(i, 0));
    } catch (const std::bad_alloc&) {
        const UINT bytes = UINT(m_nServ * sizeof(TAGServChannel));
        // The box waits for the window thread, which reads the table: the lock goes first.
        serv.unlock();
        if (m_pKernel)
            m_pKernel->MemFailed(QStringLiteral("CDataMan::InitServ"), bytes);
        return FALSE;
    }
    for (uint32_t m = 0; m < m_nModules; ++m)
        for (uint32_t k = 0; k < kServPerModule; ++k)
            m_ServTable[m * kServPerModule + k].nName = names[m];
    return TRUE;
}

const TAGServChannel* CDataMan::GetServRecord(UINT i) const
{
    return i < m_nServ && i < m_ServTable.size() ? &m_ServTable[i] : nullptr;
}

TAGServChannel* CDataMan::GetServRecord(UINT i)
{
    return i < m_nServ && i < m_ServTable.size() ? &m_ServTable[i] : nullptr;
}

short CDataMan::GetMaxServ() const
{
    std::lock_guard serv(m_ServLock);
    return short(m_nServ);
}

uint32_t CDataMan::GetModuleCount() const
{
    std::lock_guard serv(m_ServLock);
    return m_nModules;
}

DWORD CDataMan::GetServColor(UINT i) const
{
    std::lock_guard serv(m_ServLock);
    const TAGServChannel* r = GetServRecord(i);
    return r ? r->crColor : 0xFFFFFF;
}

UINT CDataMan::GetServName(UINT i) const
{
    std::lock_guard serv(m_ServLock);
    const TAGServChannel* r = GetServRecord(i);
    return r ? UINT(r->nName) : 1;
}

int CDataMan::IsShowedServ(UINT i) const
{
    std::lock_guard serv(m_ServLock);
    const TAGServChannel* r = GetServRecord(i);
    return r && r->bShown && !r->bHidden ? TRUE : FALSE;
}

int CDataMan::IsShowedServText(UINT i) const
{
    std::lock_guard serv(m_ServLock);
    const TAGServChannel* r = GetServRecord(i);
    return r && r->bShown && r->bText && !r->bHidden ? TRUE : FALSE;
}

int CDataMan::CalcServ(int raw, UINT i) const
{
    std::lock_guard serv(m_ServLock);
    const TAGServChannel* r = GetServRecord(i);
    return r ? RoundToInt(double(raw) * double(r->fK) + double(r->fB)) : raw;
}

std::vector<TAGServChannel> CDataMan::CopyServTable() const
{
    std::lock_guard serv(m_ServLock);
    const size_t n = std::min<size_t>(m_nServ, m_ServTable.size());
    return std::vector<TAGServChannel>(m_ServTable.begin(), m_ServTable.begin() + ptrdiff_t(n));
}

void CDataMan::PutServTable(const std::vector<TAGServChannel>& records)
{
    std::lock_guard serv(m_ServLock);
    const size_t n = std::min({records.size(), size_t(m_nServ), m_ServTable.size()});
    std::copy_n(records.begin(), n, m_ServTable.begin());
}

std::vector<uint8_t> CDataMan::GetServRecords() const
{
    std::lock_guard serv(m_ServLock);
    const auto* p = reinterpret_cast<const uint8_t*>(m_ServTable.data());
    return std::vector<uint8_t>(p, p + m_ServTable.size() * sizeof(TAGServChannel));
}

void CDataMan::SetServRecords(const void* bytes, uint32_t length)
{
    const size_t n = bytes ? length / sizeof(TAGServChannel) : 0;
    std::vector<TAGServChannel> table(n);
    if (n)
        std::memcpy(table.data(), bytes, n * sizeof(TAGServChannel));
    std::lock_guard serv(m_ServLock);
    m_ServTable = std::move(table);
}

// ---- Acquisition threads ------------------------------------------------------------------------

int CDataMan::InitNetInput(uint32_t input)
{
    if (input >= kNetInputs)
        return zkdrv::ZKD_ERR_BAD_ARG;
    std::unique_ptr<platform::CEvent> event;
    try {
        event = std::make_unique<platform::CEvent>(false, false);
    } catch (const std::bad_alloc&) {
        platform::MessageBox(zk::LoadString(IDS_HANDLER_FAILED), zk::ModuleAppName(), MB_OK | MB_ICONERROR);
        throw CCreateError("CDataMan: network input event");
    }
    const int result = ZKGM_M_Init(input, event.get());
    // An event the driver still holds (a refused second hand-over) is kept alive. A replaced event
    // lives on until the data manager goes (its reader may still wait on it) and wakes its waiter,
    // which then takes the new one.
    if (result == 0 || !m_NetEvents[input]) {
        std::lock_guard lock(m_NetEventLock);
        if (m_NetEvents[input]) {
            m_NetEvents[input]->Set();
            m_RetiredNetEvents.push_back(std::move(m_NetEvents[input]));
        }
        m_NetEvents[input] = std::move(event);
    }
    return result;
}

platform::CEvent* CDataMan::GetNetEvent(uint32_t input) const
{
    std::lock_guard lock(m_NetEventLock);
    return input < kNetInputs ? m_NetEvents[input].get() : nullptr;
}

// The poll thread, the network readers and their stop: DataManAcq.cpp.
