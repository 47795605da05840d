// Filter banks: the loading step asks the devices how many banks of which size they take, reads
// the filter-bank files of the filters folder, hands each suitable one to the driver and keeps the
// table of loaded banks; the upload step brings the banks of type 51 into every channel that lacks
// them, one bank at a time with the filter-upload progress window.
// The folder is used by its absolute path: the process's current folder is never changed (other
// threads open files relative to it).
#include "ZelkorHard.h"

#include "DriverInfo.h"
#include "FilterBankFile.h"
#include "HardStrings.h"

#include "common/TextField.h"
#include "common/ModuleStrings.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace kernelids;

using zk::hard::HardString;

namespace
{

// The six capability queries in their order, with their bits.
constexpr uint32_t kBankQueries[6] = {0x1300110, 0x1300111, 0x1300114, 0x1300120, 0x1300121, 0x1300124};
constexpr uint32_t kAllBankBits = 0x3F;

uint32_t BankBit(uint32_t code)
{
    for (uint32_t i = 0; i < 6; ++i)
        if (kBankQueries[i] == code)
            return 1u << i;
    return 0;
}

// A bank's words without its file.
SFilterBank WordsOf(const SFilterBank& e)
{
    SFilterBank w;
    static_cast<SFilterBankWords&>(w) = e;
    return w;
}

} // namespace

// ---- Capabilities ---------------------------------------------------------------------------------

CZelkorHard::SBankCaps CZelkorHard::BankCaps() const
{
    std::lock_guard lock(m_Lock);
    return m_BankCaps;
}

std::vector<SFilterBank> CZelkorHard::FilterBanks() const
{
    std::lock_guard lock(m_Lock);
    return m_FilterBanks;
}

std::vector<SFilterBank> CZelkorHard::FilterBankWords() const
{
    std::vector<SFilterBank> words;
    std::lock_guard lock(m_Lock);
    words.reserve(m_FilterBanks.size());
    for (const SFilterBank& e : m_FilterBanks)
        words.push_back(WordsOf(e));
    return words;
}

std::optional<SFilterBank> CZelkorHard::FilterBankAt(uint32_t entry) const
{
    std::lock_guard lock(m_Lock);
    if (entry == 0 || entry > m_FilterBanks.size())
        return std::nullopt;
    return m_FilterBanks[entry - 1];
}

std::optional<SFilterBank> CZelkorHard::FilterBankOfNumber(uint32_t number, bool withFile) const
{
    std::lock_guard lock(m_Lock);
    for (const SFilterBank& e : m_FilterBanks) {
        if (e.nBank != number)
            continue;
        return withFile ? e : WordsOf(e);
    }
    return std::nullopt;
}

void CZelkorHard::OnBankCapability(uint32_t code, bool ok, uint32_t value, uint32_t second)
{
    const uint32_t bit = BankBit(code);
    if (bit == 0)
        return;
    std::lock_guard lock(m_Lock);
    SBankCaps& c = m_BankCaps;
    switch (code) {
    case 0x1300110:
        c.nBanks1 = ok ? std::min(value, c.nLimit) : 0;
        break;
    case 0x1300111:
        c.nSize1 = ok ? value * 2 : 0;
        break;
    case 0x1300114:
        c.nFirst1 = ok ? value : 0x1000;
        c.nSecond1 = ok ? second : 0x3FFF;
        break;
    case 0x1300120:
        c.nBanks2 = ok ? std::min(value, c.nLimit) : 0;
        break;
    case 0x1300121:
        c.nSize2 = ok ? value * 2 : 0;
        break;
    case 0x1300124:
        c.nFirst2 = ok ? value : 0x1000;
        c.nSecond2 = ok ? second : 0x3FFF;
        break;
    default:
        break;
    }
    m_nBankReceived |= bit;
    if (m_nBankWanted != 0 && (m_nBankReceived & m_nBankWanted) == m_nBankWanted) {
        m_nBankReceived = 0;
        m_BankCapEvent.Set();
    }
}

// ---- Loading --------------------------------------------------------------------------------------

void CZelkorHard::LoadFilterBanks()
{
    // 1.-2. The capabilities: answered now, or later by the network devices' information packets.
    // The time-out is read under the lock too: opening a configuration replaces the general record
    // under it while the loading may still run.
    DWORD infoTimeout = 0;
    {
        std::lock_guard lock(m_Lock);
        infoTimeout = m_General.nInfoTimeout;
        m_BankCaps = SBankCaps{};
        m_BankCapEvent.Reset();
        m_nBankReceived = 0;
        m_nBankWanted = kAllBankBits;
    }
    bool allIn = false;
    for (const uint32_t code : kBankQueries) {
        SDriverInfo info;
        const int32_t r = info.Ask(0, 0, code);
        if (r == zkdrv::ZKD_ERR_NO_ITEM)
            continue;
        if (r == 0) {
            OnBankCapability(code, true, info.Value(), info.Second());
        } else {
            // Answered without a value: the bit is in, the member keeps its start value.
            std::lock_guard lock(m_Lock);
            m_nBankReceived |= BankBit(code);
        }
        std::lock_guard lock(m_Lock);
        if ((m_nBankReceived & kAllBankBits) == kAllBankBits) {
            m_nBankReceived = 0;
            allIn = true;
        }
    }
    if (allIn)
        m_BankCapEvent.Set();

    // 3.
    const DWORD r = WaitStoppable({&m_BankCapEvent}, false, infoTimeout);
    if (r == kWaitStopped)
        return;
    {
        std::lock_guard lock(m_Lock);
        m_nBankWanted = 0;
    }
    if (r != WAIT_OBJECT_0)
        WriteReportStr(HardString(IDS_NO_FILTER_INFO), 0);

    // 4.
    const SBankCaps caps = BankCaps();
    const uint64_t n = uint64_t(caps.nBanks1) + caps.nBanks2;
    const uint32_t largest = std::max(caps.nSize1, caps.nSize2);
    if (n == 0 || largest == 0)
        return;

    // 5. The folder: the configured one, else "FILTERS" in the current folder, else the current
    // folder itself (by absolute path).
    QString configured;
    if (m_pKernel)
        configured = CopyAnsiToWide(m_pKernel->m_szFiltersFolder, int(sizeof m_pKernel->m_szFiltersFolder));
    QDir folder;
    const QString filters = QStringLiteral("FILTERS");
    if (!configured.isEmpty() && QFileInfo(configured).isDir()) {
        folder = QDir(QFileInfo(configured).absoluteFilePath());
    } else if (QFileInfo(QDir::current().absoluteFilePath(filters)).isDir()) {
        folder = QDir(QDir::current().absoluteFilePath(filters));
    } else {
        const QString text = configured.isEmpty() ? filters : configured + QStringLiteral(";") + filters;
        WriteReportStr(zk::FormatString<IDS_NO_FILTER_FOLDER>(text.toUtf8().constData()),
                       0);
        folder = QDir(QDir::current().absolutePath());
    }

    // 6. Every file of the folder in name order, until the table is full.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    if (files.isEmpty()) {
        WriteReportStr(HardString(IDS_NO_FILTER_FILES), 0);
        return;
    }
    std::vector<uint16_t> kinds;
    {
        std::lock_guard lock(m_Lock);
        kinds = m_arDevKinds;
    }
    std::vector<SFilterBank> table;
    for (const QFileInfo& fi : files) {
        if (table.size() >= n || m_bStopThreads.load())
            break;
        if (fi.size() == 0 || fi.size() > qint64(largest))
            continue;
        QFile file(fi.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.read(fi.size());
        if (bytes.size() != fi.size())
            continue;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
        CFilterBankFile::SInfo info;
        const CFilterBankFile::EResult parsed = CFilterBankFile::Parse(data, size_t(bytes.size()), info);
        if (parsed == CFilterBankFile::EResult::Skipped)
            continue;
        if (parsed == CFilterBankFile::EResult::Damaged) {
            WriteReportStr(zk::FormatString<IDS_BAD_FILTER_FILE>(fi.fileName().toUtf8().constData()),
                           0);
            continue;
        }
        if (std::find(kinds.begin(), kinds.end(), info.nKind) == kinds.end())
            continue;
        // 7. The entry.
        SFilterBank e;
        e.nFirstWord = info.bGeneral ? info.nFirstWord : 0;
        e.nLowCut = info.nLowCut;
        e.nHighCut = info.nHighCut;
        e.nKind = info.nKind;
        e.nAdcFreq = info.nAdcKHz;
        e.nType = info.nType;
        e.nSecondVariant = info.bSecondVariant ? 1 : 0;
        const uint32_t index = uint32_t(table.size());
        if (info.nType == 3 || info.nType == 8)
            e.nBank = caps.nFirst1 + index;
        else if (info.nType == 11 || info.nType == 19 || info.nType == 51)
            e.nBank = caps.nFirst2 + index;
        if (info.bChecked)
            e.File.assign(data, data + bytes.size());
        for (uint32_t line = 0; line < zkdrv::ZKD_INPUT_COUNT; ++line)
            ZKD_Drv_M_LoadFilterBank(line, e.nBank, data, uint32_t(bytes.size()));
        WriteReportStr(zk::FormatString<IDS_FILTER_FOUND>(int(e.nAdcFreq),
                                         int(e.nType), int(e.nLowCut), int(e.nHighCut), info.pToken),
                       0);
        table.push_back(std::move(e));
    }

    // 8. The new table replaces the previous one.
    std::lock_guard lock(m_Lock);
    m_FilterBanks = std::move(table);
}

// ---- Upload ---------------------------------------------------------------------------------------

void CZelkorHard::UploadFilterBanks()
{
    const std::vector<SFilterBank> banks = FilterBanks();
    // 1. The banks of type 51 that the channels may lack.
    std::vector<uint32_t> positions;
    for (uint32_t i = 0; i < banks.size(); ++i)
        if (banks[i].nType == 51 && banks[i].nFirstWord != 0)
            positions.push_back(i);
    const uint32_t total = uint32_t(positions.size());
    // The channels are taken under the list lock: a device set-up may replace the list meanwhile.
    const std::vector<CChannel*> list = ChannelList();
    // 2.
    for (CChannel* ch : list) {
        if (!ch || !ch->HasRecords())
            continue;
        uint32_t missing = 0;
        for (uint32_t p : positions)
            missing += ch->HasFilterSet(banks[p]) ? 0 : 1;
        if (missing != 0)
            ch->ValidateFilterSets(missing);
    }
    // 3. One window per bank that some channel lacks.
    uint32_t k = 0;
    for (uint32_t p : positions) {
        if (m_bStopThreads.load())
            return;
        uint32_t progress = 0;
        for (CChannel* ch : list) {
            if (ch && ch->HasRecords() && !ch->HasFilterSet(banks[p]))
                progress += ch->GetConfirmMask();
        }
        if (progress == 0)
            continue;
        ++k;
        m_nUploadCount = progress;
        ShowFilterUploadWindow(p + 1, k, total);
    }
}

void CZelkorHard::ShowFilterUploadWindow(uint32_t bankIndex, uint32_t number, uint32_t total)
{
    QString caption = HardString(IDS_RELOADING_FILTERS);
    if (bankIndex != 0) {
        const std::vector<SFilterBank> banks = FilterBanks();
        if (bankIndex <= banks.size()) {
            const SFilterBank& e = banks[bankIndex - 1];
            caption += QString::asprintf("->> (%d [%d] %d) %d/%d", int(e.nLowCut), int(e.nAdcFreq),
                                         int(e.nHighCut), int(number), int(total));
        }
    }
    SetPendingMessage(caption);
    SLoadWindow w;
    w.nMode = LOAD_FILTERS;
    w.nRows = 1;
    w.strCaption = caption;
    w.nExtra = int(bankIndex);
    RunLoadWindow(w);
}

void CZelkorHard::StartLoadWorker(int index)
{
    StartWorker([this, index] { ApplyFilterBank(uint32_t(index)); });
}

void CZelkorHard::ApplyFilterBank(uint32_t bank)
{
    // 1.
    PostProgress(WPARAM(m_nUploadCount + 1), 1);
    // The channels are taken under the list lock: a device set-up may replace the list meanwhile.
    const std::vector<CChannel*> list = ChannelList();
    const uint32_t channels = uint32_t(list.size());
    if (!AcquireChannelEvents(channels))
        return;
    // The window's bar counts this upload's acknowledgements alone: an earlier upload whose window
    // ended by its watchdog left acknowledgements expected that never came. Restarted once the
    // events are this upload's, so that the exchanges of an earlier round add nothing any more.
    m_nAckExpected = 0;
    m_nAckReceived = 0;
    std::vector<platform::CEvent*> events = ChannelEvents();
    // 2.
    for (uint32_t c = 0; c < channels; ++c) {
        CChannel* ch = list[c];
        events[c]->Reset();
        if (!ch || !ch->StartFilterUpload(bank))
            events[c]->Set();
    }
    // 3.
    for (uint32_t c = 0; c < channels; ++c) {
        CChannel* ch = list[c];
        if (ch && ch->m_nReplyState != 0)
            ch->SendFilterTable();
    }
    // 4. No time-out: every channel's command thread ends by confirmation or by giving up.
    if (WaitAll(events, INFINITE) == kWaitStopped) {
        ReleaseChannelEvents();
        return;
    }
    // 5.
    RearmChannelEvents();
    for (uint32_t c = 0; c < channels; ++c) {
        CChannel* ch = list[c];
        if (!ch || !ch->StartQuery11())
            events[c]->Set();
    }
    const DWORD r = WaitAll(events, INFINITE);
    // 6.
    PostProgress(WPARAM(-7), 0);
    ReleaseChannelEvents();
    if (r == kWaitStopped)
        return;
    // 7.
    if (m_pKernel && m_pKernel->m_bStartAllowed && bank == 0)
        m_pKernel->H_RestartOSC();
}

BOOL CZelkorHard::IsExternalFilterLoaded() const
{
    std::shared_lock list(m_ChannelsLock);
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    for (uint32_t c = 0; c < channels; ++c)
        if (const CChannel* ch = m_Channels[c].get(); ch && ch->m_bBankReload)
            return TRUE;
    return FALSE;
}

// ---- Threads --------------------------------------------------------------------------------------

void CZelkorHard::StartFilterBankThread()
{
    // One loading at a time; asked for again while one runs (the network's device kinds came in
    // meanwhile), it runs once more after it, with what is known by then.
    {
        std::lock_guard lock(m_Lock);
        if (m_bBankLoadRunning) {
            m_bBankLoadAgain = true;
            return;
        }
        m_bBankLoadRunning = true;
    }
    const bool started = StartWorker([this] {
        for (;;) {
            LoadFilterBanks();
            std::lock_guard lock(m_Lock);
            if (!m_bBankLoadAgain || m_bStopThreads.load()) {
                m_bBankLoadRunning = m_bBankLoadAgain = false;
                return;
            }
            m_bBankLoadAgain = false;
        }
    });
    if (!started) {
        std::lock_guard lock(m_Lock);
        m_bBankLoadRunning = m_bBankLoadAgain = false;
    }
}

void CZelkorHard::SetFilterLoadMarks(const std::vector<uint32_t>& marks)
{
    std::lock_guard lock(m_Lock);
    for (size_t i = 0; i < marks.size() && i < m_FilterBanks.size(); ++i)
        m_FilterBanks[i].nFirstWord = marks[i];
}

void CZelkorHard::LoadCheckedFilters()
{
    // The upload takes the marked banks of type 51 and loads each into the modules that lack it.
    UploadFilterBanks();
}

bool CZelkorHard::StartLoadCheckedFilters()
{
    return StartWorker([this] { LoadCheckedFilters(); });
}

void CZelkorHard::StartFilterUploadThread()
{
    StartWorker([this] { ShowFilterUploadWindow(0, 0, 0); });
}
