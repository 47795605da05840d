// Module reports: the modules describe themselves item by item (0xAF71 records). A device report
// carries the device header, the module counts of its lines and its version words; a channel report
// the module's version and flags (item 0) and its capabilities (items 1-11), and, for network
// modules, the filter sets and filter-bank checks. The values go into the channel objects and
// records, the settings are clamped into the reported ranges, and the waiting set-up threads are
// signalled once every expected item has arrived. Also the choice of a filter bank that fits a
// channel's settings.
//
// Every count and index taken from a report is bounded before it is used: an item count beyond 30
// asks 30 items, a set index beyond the tables is ignored, powers of ten are capped.
#include "ZelkorHard.h"

#include "HardDialogs.h"

#include "HardStrings.h"
#include "ModuleCommands.h"

#include "kernel/Kernel.h"

#include <algorithm>
#include <cmath>

using namespace zk::hard;

namespace
{

// With 30 as the highest item, MaskOf gives bits 0 to 30, so a full item mask still fits a 32-bit
// word and 1u << item stays a valid shift.
constexpr uint32_t kMaxItems = 30;

const char* const kAmplifier = "Промежуточный усилитель подключен к плате %d: параметры %x %x";
const char* const kNotConnected = "Вход %02d не подключен!";
const char* const kOverLimit = "Превышено ограничение по количеству модулей на входе %02d линия %d!";
const char* const kFpgaExpander = "Версия FPGA расширителя входа %02d: %02d.%02d.%04d v%d";
const char* const kInitErrorLine = "Аппаратная ошибка инициализации модуля %d линия %d вход %02d!";
const char* const kInitErrorBoard = "Аппаратная ошибка инициализации модуля %d линия %d!";
const char* const kLimited = " <module is on the limited functionality mode>";
const char* const kUploadFailLine = "Не удалось загрузить в модуль %d линия %d вход %02d внешний фильтр";
const char* const kUploadFailBoard = "Не удалось загрузить в канал %d плата %02d внешний фильтр";
const char* const kNoFirmwareLine = "прошивка для фильтров модуля: %d линия: %d вход: %02d не найдена!";
const char* const kNoFirmwareBoard = "прошивка для фильтров канала: %d платы: %d не найдена!";

// Every bit of the mask has to be set, not just one: 0x0801 needs bit 0 and bit 11 together, so
// flags of 0x0800 alone fail.
bool Has(uint16_t flags, uint16_t mask)
{
    return (flags & mask) == mask;
}

// Kinds whose gain range is reported without an offset and whose records take the parametric
// capabilities and coefficients from the items.
bool PlainKind(uint16_t kind)
{
    return kind == 0 || kind == 1 || kind == 6;
}

// Bits 0 to n inclusive, where bit 0 stands for the header and bit k for item k: n = 9 gives
// 0x3FF. The branch for 31 and above is needed because a shift by 32 or more is undefined.
uint32_t MaskOf(uint32_t n)
{
    return n >= 31 ? 0xFFFFFFFFu : (2u << n) - 1;
}

// The exponent comes straight from a report word, so it is capped: 2 gives 100, and 12 gives the
// same 1e9 as 9.
double Pow10(uint16_t e)
{
    return std::pow(10.0, double(std::min<uint16_t>(e, 9)));
}

// Rounds halves up (2.5 becomes 3) and turns zero and negatives into 0. The upper cap is needed
// because converting a double beyond the uint32_t range is undefined: 65535 * 1e9 comes out as
// 4294967295.
uint32_t RoundHalfAway(double v)
{
    return v <= 0 ? 0 : uint32_t(std::min(std::floor(v + 0.5), 4294967295.0));
}

} // namespace

// Linear search by input and address word in the first record of each channel. *index is written
// only on a match. The settings lock is taken before the list lock, and OnDeviceReport calls this
// with the settings lock already held, so that lock has to be re-entrant.
CChannel* CZelkorHard::FindChannelByAddress(uint32_t input, uint32_t addressWord, uint32_t* index) const
{
    // The records' addresses are compared under the settings lock: the window thread writes the
    // records of new channels under it (a configuration made or opened) while the readers look up.
    const auto settings = CChannel::LockSettings();
    std::shared_lock list(m_ChannelsLock);
    for (uint32_t i = 0; i < m_nMaxChannel && i < m_Channels.size(); ++i) {
        CChannel* ch = m_Channels[i].get();
        if (!ch || !ch->HasRecords())
            continue;
        const TAGChanRecord& r = ch->Records()[0];
        if (ChannelAddress(r) == addressWord && r.nInput == input) {
            if (index)
                *index = i;
            return ch;
        }
    }
    return nullptr;
}

void CZelkorHard::StoreChannelSetup(uint32_t /*channel*/, const TAGChanRecord& /*record*/,
                                    const TAGChanCaps& /*caps*/, int /*success*/, uint32_t /*bank*/)
{
    // The channel set-up sheet is not open in the kernel alone: nothing to refresh.
}

// ---- Routing ---------------------------------------------------------------------------------------

void CZelkorHard::OnModuleReport(uint32_t input, uint32_t addressWord, uint16_t item, const uint16_t* w)
{
    // Splits the address word and routes the report: 0x00030002 is channel 2 of device 3, and
    // channel 0 means the device itself. Reports of devices that FindDevice does not know are
    // dropped.
    if (!w)
        return;
    const uint32_t address = addressWord >> 16;
    const uint32_t c = addressWord & 0xFFFF;
    const int d = FindDevice(input, address);
    if (d < 0)
        return;
    const uint32_t n = uint32_t(d);

    if (c == 0) {
        // The information the set-up asked a device for.
        bool awaited = false;
        {
            // The awaited mask has a single bit equal to the item number: 0x1000 is bit 12 for
            // item 12, 0x4000 is bit 14 for item 14. Input and device must match as well, and all
            // of it is read in one go under m_Lock.
            std::lock_guard lock(m_Lock);
            awaited = m_nInfoAwaited != 0 && input == m_nInfoInput && address == m_nInfoDevice &&
                      ((m_nInfoAwaited == 0x1000 && item == 12) || (m_nInfoAwaited == 0x4000 && item == 14));
        }
        // A device other than the queried one gets through only with the very item the set-up is
        // waiting for.
        if (input != m_nQueriedInput || address != m_nQueriedDevice) {
            if (!awaited)
                return;
        }
        // Outside a running sequence only a header or an awaited item is taken, so late items of a
        // finished sequence change nothing.
        if (awaited || item == 0 || m_nDevRepExpected != 0)
            OnDeviceReport(n, input, address, item, w);
        // Set after OnDeviceReport has returned, so that the woken thread finds the reported
        // values already stored.
        if (awaited)
            m_ModuleInfoEvent.Set();
        return;
    }

    // Channel reports matter only while some thread waits on a channel event. The exception below
    // is channel 1 of a device with flag 0x10, which is heard at any time.
    bool waiting = false;
    {
        std::lock_guard lock(m_ChanEventLock);
        waiting = !m_arChanEvents.empty();
    }
    const uint16_t flags2 = n < m_arDevFlags2.size() ? m_arDevFlags2[n] : 0;
    if (!waiting && !(c == 1 && (flags2 & 0x10)))
        return;
    uint32_t index = 0;
    CChannel* ch = FindChannelByAddress(input, addressWord, &index);
    if (!ch) {
        // A header from an address without a channel, on a device with flag 0x10 and while a
        // device sequence runs, is written out as the expander's FPGA version. It is then answered
        // with one zero word; other reports without a channel end here.
        if (item == 0 && m_nDevRepExpected != 0 && (flags2 & 0x10) && IsFullVersionOn()) {
            WriteReportStr(QString::asprintf(kFpgaExpander, int(DisplayOf(n)), int(w[2]), int(w[3]),
                                             int(w[4]), int(w[1])),
                           2);
            const uint32_t zero = 0;
            SendModuleCommand(uint16_t(input), uint16_t(address), 1, 30, 1, &zero);
        }
        return;
    }
    // The round is taken before the report can complete the exchange (see OnChannelCommand).
    const uint32_t round = ch->m_nEventRound.load();
    if (item == 0)
        OnChannelHeader(*ch, index, input, address, w, round);
    else
        OnChannelItem(*ch, index, item, w, round);
    // An open channel set-up sheet takes the new capability block over on its own thread. The
    // record and the block are copied under the settings lock: a set-up worker writes the
    // channel's radio number and time offset meanwhile.
    if (m_pDialogs) {
        TAGChanRecord record;
        TAGChanCaps caps;
        {
            const auto settings = CChannel::LockSettings();
            record = ch->Rec();
            caps = ch->m_Caps;
        }
        // Called with the copies after the settings lock is released, so the dialog code does not
        // run under it.
        m_pDialogs->ChannelReported(index, record, caps, 1, 0);
    }
}

// ---- Device reports ------------------------------------------------------------------------------------

void CZelkorHard::OnDeviceReport(uint32_t n, uint32_t input, uint32_t address, uint16_t item,
                                 const uint16_t* w)
{
    // A header (item 0) opens a sequence: it sets the expected mask and asks for the items one by
    // one. Each item then stores its values and marks its bit, and the last expected one sets
    // m_ModuleReplyEvent.
    const uint32_t display = DisplayOf(n);
    // Input and device in one word, to tell whose sequence is running: input 2, device 5 gives
    // 0x00020005.
    const uint32_t key = (input << 16) | address;
    // A sequence runs: its header is not taken again. A header of another device starts anew (the
    // sequence of a device that is no longer queried never completes: its items are not taken).
    if (item == 0 && m_nDevRepExpected != 0 && m_nDevRepDevice == key)
        return;
    if (item == 0) {
        // Device header.
        const uint32_t items = std::min<uint32_t>(w[0], kMaxItems);
        // The sequence state is set before any request goes out, because OnModuleReport drops
        // items that are not awaited while m_nDevRepExpected is 0. A count of 14 gives the mask
        // 0x7FFF; a count of 0 gives 1, which the header itself fulfils at the end of this method.
        m_nDevRepDevice = key;
        m_nDevRepReceived = 0;
        m_nDevRepExpected = MaskOf(items);
        {
            std::lock_guard lock(m_Lock);
            const uint16_t kind = n < m_arDevKinds.size() ? m_arDevKinds[n] : 0;
            // Flag 0x10 set here, for kind 6 only, is what later opens the line counts of item 12,
            // the version words of item 14 and the additional item 11 of the channels. The flags
            // are only added to, not cleared.
            if (Has(w[6], 0x1001) && kind == 6 && n < m_arDevFlags2.size()) {
                m_arDevFlags2[n] = uint16_t(m_arDevFlags2[n] | 0x10);
                if (Has(w[6], 0x0801))
                    m_arDevFlags2[n] = uint16_t(m_arDevFlags2[n] | 0x09);
            }
            // The tables grow on demand so that index n exists. Version words are joined low word
            // first: 0x5678 and 0x1234 give 0x12345678. Bit 14 keeps the sequence open until item
            // 14 has come too.
            if (m_General.bFullVersion) {
                for (auto& t : m_arDevWords0)
                    if (t.size() <= n)
                        t.resize(n + 1, 0);
                m_arDevWords0[0][n] = w[1] | (uint32_t(w[2]) << 16);
                m_arDevWords0[1][n] = w[3] | (uint32_t(w[4]) << 16);
                m_nDevRepExpected |= 1u << 14;
            }
        }
        OnControllerConfirm();
        for (uint32_t k = 1; k <= items; ++k)
            SendModuleCommandShort(uint16_t(input), uint16_t(address), 0, uint16_t(k));
    } else {
        uint16_t flags2 = 0;
        uint16_t kind = 0;
        {
            // Flags and kind are copied so that m_Lock is not held while the reports are written
            // and the progress is posted below.
            std::lock_guard lock(m_Lock);
            flags2 = n < m_arDevFlags2.size() ? m_arDevFlags2[n] : 0;
            kind = n < m_arDevKinds.size() ? m_arDevKinds[n] : 0;
        }
        if (item == 14 && IsFullVersionOn() && (flags2 & 0x10)) {
            std::lock_guard lock(m_Lock);
            for (auto& t : m_arDevWords14)
                if (t.size() <= n)
                    t.resize(n + 1, 0);
            m_arDevWords14[0][n] = w[1] | (uint32_t(w[2]) << 16);
            m_arDevWords14[1][n] = w[3] | (uint32_t(w[4]) << 16);
        }
        if (DeviceState(n) == 3) {
            // For kind 7 a non-zero first word of item 14 means that an intermediate amplifier is
            // connected; flag 0x20 records it for the device.
            if (item == 14 && kind == 7 && w[0] != 0) {
                {
                    std::lock_guard lock(m_Lock);
                    if (n < m_arDevFlags2.size())
                        m_arDevFlags2[n] = uint16_t(m_arDevFlags2[n] | 0x20);
                }
                WriteReportStr(QString::asprintf(kAmplifier, int(display), unsigned(w[1]), unsigned(w[2])),
                               0);
            }
            if (item == 12 && (flags2 & 0x10)) {
                uint32_t lines = 0;
                uint32_t login = 0;
                // Four words of 0xFFFF mean that nothing is connected to the input. This has to be
                // tested before the 0x8000 bits, which are set in 0xFFFF as well and would be
                // taken for an exceeded limit.
                if (w[0] == 0xFFFF && w[1] == 0xFFFF && w[2] == 0xFFFF && w[3] == 0xFFFF) {
                    WriteReportStr(QString::asprintf(kNotConnected, int(display)), 1);
                    PostProgress(WPARAM(-2), LPARAM(n + 1));
                } else {
                    int marked = 0;
                    for (int l = 0; l < 4; ++l)
                        if (w[l] & 0x8000)
                            marked = l + 1;
                    if (marked) {
                        const QString text = QString::asprintf(kOverLimit, int(display), marked);
                        WriteReportStr(text, 1);
                        // The box is shown on the user-interface thread; the acquisition goes on.
                        ShowErrorBox(text);
                    } else {
                        for (int l = 0; l < 4; ++l) {
                            const uint32_t count = std::min<uint32_t>(w[l] & 0x7FFF, 0xFF);
                            lines |= count << (8 * l);
                            login += w[l] & 0x7FFF;
                        }
                        if (login == 0)
                            PostProgress(WPARAM(-2), LPARAM(n + 1));
                    }
                }
                {
                    // Stored in every case, including the unconnected and over-limit ones, so that
                    // zeros replace the counts of an earlier report.
                    std::lock_guard lock(m_Lock);
                    if (m_arModulesPerLine.size() <= n)
                        m_arModulesPerLine.resize(n + 1, 0);
                    if (m_arChanPerDevice.size() <= n)
                        m_arChanPerDevice.resize(n + 1, 0);
                    m_arModulesPerLine[n] = lines;
                    m_arChanPerDevice[n] = login;
                }
                // The kernel is called after m_Lock has been released; a zero word leaves its time
                // quantum as it is.
                if (w[5] != 0 && m_pKernel)
                    m_pKernel->H_SetTimeQuant(w[5]);
            }
        }
        // Parametric capabilities and coefficients of the device's first channel, written under the
        // settings lock the window thread reads and writes the records under.
        const auto settings = CChannel::LockSettings();
        uint32_t first = 0;
        // Channel 1 of the device stands for the device here: device 3 is looked up as 0x00030001.
        // Without such a channel the item is only counted.
        if (CChannel* ch = FindChannelByAddress(input, (address << 16) | 1, &first)) {
            // The same reordering of words as item 7 of a channel report, so nParCaps has one
            // layout whichever way the values come.
            if (item == 7 && PlainKind(ch->GetDeviceKind())) {
                uint32_t* p = ch->m_Caps.nParCaps;
                p[0] = w[4];
                p[1] = w[5];
                p[2] = p[3] = 0;
                p[4] = w[2];
                p[5] = w[3];
                p[6] = w[1];
                p[7] = w[0];
            }
            // Coefficients changed in the settings (bParCoefChanged) take precedence over those
            // the module reports. Otherwise both inputs are written into every profile.
            if (item >= 8 && item <= 11 && !m_General.bParCoefChanged) {
                for (uint32_t pr = 0; pr < ch->GetProfileCount(); ++pr) {
                    TAGChanRecord& r = ch->Rec(pr);
                    for (int k = 0; k < 2; ++k) {
                        // The words are signed: 0xFF38 is -200, which as dK1 in thousandths is
                        // -0.2. A zero stands for "not given" and becomes 1.0 for dK1 and 20000 or
                        // -20000 for the scale ends, while dK2 is taken as it is.
                        const int16_t v = int16_t(w[k]);
                        TAGParInput& par = r.Par[k];
                        switch (item) {
                        case 8:
                            par.dK1 = v == 0 ? 1.0 : v / 1000.0;
                            break;
                        case 9:
                            par.dK2 = v;
                            break;
                        case 10:
                            par.nScaleMax = v == 0 ? int16_t(20000) : v;
                            break;
                        default:
                            par.nScaleMin = v == 0 ? int16_t(-20000) : v;
                            break;
                        }
                    }
                }
            }
        }
    }
    if (item < 32)
        m_nDevRepReceived |= 1u << item;
    // Both tests together hold only when the received mask equals the expected one: a missing item
    // keeps the sequence open, and so does the bit of an item that was not expected.
    if (m_nDevRepExpected != 0 && m_nDevRepReceived <= m_nDevRepExpected &&
        (m_nDevRepReceived & m_nDevRepExpected) == m_nDevRepExpected) {
        // The sequence is complete; a later header starts the next one.
        m_nDevRepExpected = 0;
        // The expected mask is zeroed before this, so a thread that wakes up and queries the same
        // device again does not have its header refused as part of a running sequence.
        m_ModuleReplyEvent.Set();
    }
}

// ---- Channel reports ------------------------------------------------------------------------------------

void CZelkorHard::OnChannelHeader(CChannel& ch, uint32_t index, uint32_t input, uint32_t address,
                                  const uint16_t* w, uint32_t round)
{
    // Stores the version and flags and then starts the exchange of items 1 and up. The flags must
    // be in the record before any item comes, since OnChannelItem interprets items 7 to 11 by
    // them.
    TAGChanRecord& cur = ch.Rec();
    // The top two bits of the word are the module's state, 0x8000 for a failed start and 0xC000
    // for limited functionality; the lower 14 are the build. 0xC07B is thus a limited module of
    // build 123.
    const uint16_t mode = w[5] & 0xC000;
    QString text;
    uint32_t chanOnDevice = 0; // the module's channel number, taken with the record's lock
    {
        // The window thread reads the system type and the flags, and applies sheets, meanwhile.
        const auto settings = CChannel::LockSettings();
        chanOnDevice = cur.nChanOnDevice;
        ch.m_nFirmware = w[1];
        cur.nFirmware = w[1];
        cur.nModuleFlags = w[6];
        ch.m_nBuild = w[5] & 0x3FFF;
        // The capability bits go into every profile, so that switching the profile does not lose
        // them. They are only added here.
        for (uint32_t p = 0; p < ch.GetProfileCount(); ++p) {
            TAGChanRecord& r = ch.Rec(p);
            if (Has(w[6], 0x0801))
                r.nDevCaps = uint16_t(r.nDevCaps | DEVCAPS_FILTER_BANK);
            if (Has(w[6], 0x1001))
                r.nDevCaps = uint16_t(r.nDevCaps | DEVCAPS_FILTER_SETS);
        }
        if (mode == 0x8000) {
            if (cur.nLine != 0)
                text = QString::asprintf(kInitErrorLine, int(ModuleOnItsLine(cur)), int(cur.nLine),
                                         int(cur.nDisplayNum));
            else
                text = QString::asprintf(kInitErrorBoard, int(cur.nChanOnDevice), int(cur.nDisplayNum));
        }
    }
    QString version = QString::asprintf("%02d.%02d.%04d v%d #%d", int(w[2]), int(w[3]), int(w[4]), int(w[1]),
                                        int(w[5] & 0x3FFF));
    // A failed module is switched off and hidden in every profile. No items are requested from it,
    // so the event is set right here; otherwise the set-up thread would wait for an exchange that
    // does not take place.
    if (mode == 0x8000) {
        WriteReportStr(text, 0);
        {
            const auto settings = CChannel::LockSettings();
            ch.m_Caps.bFailed = 1;
            for (uint32_t p = 0; p < ch.GetProfileCount(); ++p) {
                ch.Rec(p).bEnabled = 0;
                ch.Rec(p).bShown = 0;
            }
        }
        ch.SetModuleVersion(version);
        SetChannelEvent(QString(), index, 1, 0, 0, round);
        return;
    }
    ch.m_bRequest = 0;
    {
        const auto settings = CChannel::LockSettings();
        ch.m_Caps.bLimited = mode == 0xC000 ? 1 : 0;
        ch.m_Caps.bFailed = 0;
    }
    if (mode == 0xC000)
        version += QString::fromUtf8(kLimited);
    ch.SetModuleVersion(version);

    // A count of 0 stands for 9 items, giving the mask 0x3FF; 45 is cut to 30.
    const uint32_t items = std::min<uint32_t>(w[0] == 0 ? 9 : w[0], kMaxItems);
    // The filter and group pairs of an earlier exchange are cleared before new requests, so that
    // old confirmations do not count. m_nConfirmed starts at 1 because bit 0, the header, has
    // arrived.
    ch.m_nExpFilter = ch.m_nConfFilter = 0;
    ch.m_nExpGroup = ch.m_nConfGroup = 0;
    ch.m_nConfirmed = 1;
    ch.m_nExpected = MaskOf(items);
    // Counts every request in the channel's command totals. It uses the channel number copied
    // under the lock, so the record is not read again here.
    auto request = [&](uint32_t item) {
        ++ch.m_nCmdTotal[0];
        ++ch.m_nCmdCycle[0];
        SendModuleCommandShort(uint16_t(input), uint16_t(address), uint16_t(chanOnDevice), uint16_t(item));
    };
    for (uint32_t k = 1; k <= items; ++k)
        request(k);
    const int d = FindDevice(input, address);
    const uint16_t flags2 = d >= 0 && size_t(d) < m_arDevFlags2.size() ? m_arDevFlags2[size_t(d)] : 0;
    // The full version wants item 11 even from a module that announces fewer. It is requested only
    // if the loop above has not done so: with 9 items the mask grows from 0x3FF to 0xBFF.
    if (IsFullVersionOn() && (flags2 & 0x10)) {
        if (items < 11)
            request(11);
        ch.m_nExpected |= 1u << 11;
    }
    if (ch.OnCommandReply(0))
        SetChannelEvent(QString(), index, 1, 0, 0, round);
}

void CZelkorHard::OnChannelItem(CChannel& ch, uint32_t index, uint16_t item, const uint16_t* w, uint32_t round)
{
    // The items change the settings the window thread and the workers read.
    auto settings = CChannel::LockSettings();
    // The settings lock taken above is held through the whole switch and the filter handling, and
    // released before the kernel is called and the channel event is set.
    const uint16_t kind = ch.GetDeviceKind();
    const uint16_t flags = ch.Rec().nModuleFlags;
    const bool plain = PlainKind(kind);
    const bool coefficients = plain && !m_General.bParCoefChanged;
    const uint32_t profiles = ch.GetProfileCount();
    TAGChanCaps& caps = ch.m_Caps;
    bool toFilter = false;
    uint32_t timeQuant = 0; // handed to the kernel once the lock is released

    switch (item) {
    case 1: {
        // Kinds other than the plain ones report gains shifted up by 34: a word of 20 means -14.
        const int32_t off = plain ? 0 : 34;
        caps.nMinGain = int32_t(w[0]) - off;
        caps.nMaxGain = int32_t(w[1]) - off;
        caps.nGainStep = w[2];
        // Times come as a value and a power of ten: 5 with exponent 2 is 500. The same range is
        // put into every pair of nTimeRange.
        const uint32_t lo = RoundHalfAway(w[3] * Pow10(w[5]));
        const uint32_t hi = RoundHalfAway(w[4] * Pow10(w[6]));
        for (auto& pair : caps.nTimeRange) {
            pair[0] = lo;
            pair[1] = hi;
        }
        for (uint32_t p = 0; p < profiles; ++p) {
            TAGChanRecord& r = ch.Rec(p);
            // A gain outside the range falls to the minimum, whichever side it was on. Kind 7
            // keeps its gain.
            if (kind != 7 && (r.nGain < caps.nMinGain || r.nGain > caps.nMaxGain))
                r.nGain = caps.nMinGain;
            // A time outside the range goes to the upper end, even when it was too small: with a
            // range of 100 to 5000 a value of 20 becomes 5000.
            for (uint32_t* v : {&r.nPulseCtrl, &r.nDeadTime, &r.nMaxDuration})
                if (*v < lo || *v > hi)
                    *v = hi;
        }
        ch.UpdateKmkV();
        break;
    }
    case 2:
    case 3:
        // Channels with filter sets get these two tables from the filter items in
        // OnFilterReportItem, so items 2 and 3 must not overwrite them.
        if (!(ch.Rec().nDevCaps & DEVCAPS_FILTER_SETS)) {
            // The cap at 6 keeps the last word read at w[6].
            const uint32_t count = std::min<uint32_t>(w[0], 6);
            uint32_t* table = item == 2 ? caps.nHighPass : caps.nLowPass;
            (item == 2 ? caps.nHighPassCount : caps.nLowPassCount) = count;
            for (uint32_t k = 0; k < count; ++k)
                table[k] = w[k + 1];
        }
        break;
    case 4: {
        const uint16_t order[7] = {w[5], w[6], w[3], w[4], w[1], w[0], w[2]};
        for (int k = 0; k < 7; ++k)
            caps.ClbInfo.nValue[k] = order[k];
        break;
    }
    case 5:
        // Zero words leave the former span and range in place. The span is reported in thousands:
        // 10 becomes 10000.
        if (w[0] != 0)
            caps.nAdcSpan = uint32_t(w[0]) * 1000;
        if (w[1] != 0)
            caps.nAdcRange = w[1];
        caps.nMinThresh = w[2];
        caps.nMaxThresh = RoundHalfAway(w[3] * Pow10(w[6]));
        caps.nThreshWord = w[4];
        caps.nGainWord = w[5];
        for (uint32_t p = 0; p < profiles; ++p) {
            TAGChanRecord& r = ch.Rec(p);
            // The step is the span divided by the range, 10000 / 8192 being about 1.22. The range
            // can still be 0 if no report has given one, hence the guard. The conversion factors
            // are then recomputed from the new step.
            if (caps.nAdcRange != 0)
                r.fAdcStep = float(double(caps.nAdcSpan) / double(caps.nAdcRange));
            r.nMaxThreshADC = caps.nMaxThresh;
            zk::hard::UpdateKmkV(r);
        }
        break;
    case 6:
        caps.nOscLimit[0] = w[2];
        caps.nOscLimit[1] = w[3];
        caps.nOscLimit[2] = w[0];
        caps.nOscLimit[3] = w[1];
        caps.nOscExtra[0] = w[6];
        caps.nOscExtra[1] = w[4];
        caps.nOscExtra[2] = std::min<uint32_t>(w[5], 32767);
        for (uint32_t p = 0; p < profiles; ++p) {
            TAGChanRecord& r = ch.Rec(p);
            r.Osc[0].nBufSize = r.Osc[1].nBufSize = w[3];
            // Channels with a filter bank or filter sets do not take their base rate from here;
            // for them it belongs to the filter.
            if (!(r.nDevCaps & (DEVCAPS_FILTER_BANK | DEVCAPS_FILTER_SETS)))
                r.Osc[0].nBaseRate = r.Osc[1].nBaseRate = w[1];
        }
        break;
    case 7:
        // The same item number has two meanings: the permitted calibration values on modules with
        // the calibration flag, the parametric capabilities on plain kinds.
        if (Has(flags, MODFLAGS_CALIBR)) {
            for (int k = 0; k < 7; ++k)
                caps.ClbInfo.nList1[k] = w[k];
            for (uint32_t p = 0; p < profiles; ++p) {
                TAGCalibrDefMod& cal = ch.Rec(p).Calibr;
                // A setting that is not among the seven permitted values becomes the first of
                // them. The test against 0xFFFF is needed because the search compares only 16
                // bits: 0x10005 would otherwise pass as 5.
                if (std::find(w, w + 7, uint16_t(cal.nParam3)) == w + 7 || cal.nParam3 > 0xFFFF)
                    cal.nParam3 = w[0];
            }
        } else if (plain) {
            uint32_t* p = caps.nParCaps;
            p[0] = w[4];
            p[1] = w[5];
            p[2] = p[3] = 0;
            p[4] = w[2];
            p[5] = w[3];
            p[6] = w[1];
            p[7] = w[0];
        }
        break;
    case 8:
        if (Has(flags, MODFLAGS_EXTENDED)) {
            caps.nFilterSetBase = w[0];
            // The cap at 20 matches the size of the filter tables that OnFilterReportItem checks
            // its set index against.
            caps.nHighPassCount = caps.nLowPassCount = std::min<uint32_t>(w[1], 20);
            ch.m_nFirstGroup = w[2];
            ch.m_nGroupCount = uint16_t(std::min<uint32_t>(w[3], kMaxItems));
            caps.nSlotRemoved = w[4];
            const CChannel& c = ch;
            const TAGChanRecord& r = c.Rec();
            const uint32_t filters = std::min<uint32_t>(caps.nHighPassCount, kMaxItems);
            // Filter k is awaited as bit k + 1 and bit 0 stays out: 4 filters give 0x1E.
            // OnFilterReportItem sets the same bits on arrival. Both masks are complete before the
            // first request is sent.
            ch.m_nExpFilter |= MaskOf(filters) & ~1u;
            ch.m_nExpGroup |= MaskOf(ch.m_nGroupCount) & ~1u;
            for (uint32_t k = 0; k < filters; ++k)
                SendModuleCommandShort(r.nInput, r.nDevice, r.nChanOnDevice,
                                       uint16_t(caps.nFilterSetBase + k));
            for (uint32_t k = 0; k < ch.m_nGroupCount; ++k)
                SendModuleCommandShort(r.nInput, r.nDevice, r.nChanOnDevice, uint16_t(ch.m_nFirstGroup + k));
        } else if (coefficients) {
            // Four inputs per channel here, two in the device report. A zero word is taken as 0.0,
            // while the device report reads it as 1.0.
            for (uint32_t p = 0; p < profiles; ++p)
                for (int k = 0; k < 4; ++k)
                    ch.Rec(p).Par[k].dK1 = int16_t(w[k]) / 1000.0;
        }
        break;
    case 9:
        if (Has(flags, MODFLAGS_CALIBR)) {
            for (int k = 0; k < 7; ++k)
                caps.ClbInfo.nList2[k] = w[k];
            for (uint32_t p = 0; p < profiles; ++p) {
                TAGCalibrDefMod& cal = ch.Rec(p).Calibr;
                // As for nParam3 in item 7: anything outside the list or above 16 bits becomes the
                // first permitted value.
                if (std::find(w, w + 7, uint16_t(cal.nAmpCode)) == w + 7 || cal.nAmpCode > 0xFFFF)
                    cal.nAmpCode = w[0];
            }
        } else {
            // The module chooses where its filter items begin, so on extended modules an item from
            // 9 up may also be a filter set or a parameter group. It is then handled in both
            // meanings.
            if (Has(flags, MODFLAGS_EXTENDED))
                toFilter = true;
            if (coefficients)
                for (uint32_t p = 0; p < profiles; ++p)
                    for (int k = 0; k < 4; ++k)
                        ch.Rec(p).Par[k].dK2 = int16_t(w[k]);
        }
        break;
    case 10:
        if (Has(flags, MODFLAGS_EXTENDED)) {
            toFilter = true;
            if (kind == 7 && w[0] != 0) {
                ch.m_nTimeQuant = w[0];
                timeQuant = w[0];
            }
        }
        if (plain)
            for (uint32_t p = 0; p < profiles; ++p)
                for (int k = 0; k < 4; ++k)
                    ch.Rec(p).Par[k].nScaleMax = w[k] == 0 ? int16_t(20000) : int16_t(w[k]);
        break;
    case 11:
        if (Has(flags, MODFLAGS_EXTENDED)) {
            toFilter = true;
            const TAGChanRecord& r = ch.Rec();
            const int d = FindDevice(r.nInput, r.nDevice);
            const uint16_t flags2 = d >= 0 && size_t(d) < m_arDevFlags2.size() ? m_arDevFlags2[size_t(d)] : 0;
            if (IsFullVersionOn() && (flags2 & 0x10))
                ch.m_strFullVersion =
                    QString::asprintf("%02d.%02d.%04d v%d", int(w[2]), int(w[3]), int(w[4]), int(w[1]));
        }
        if (plain)
            for (uint32_t p = 0; p < profiles; ++p)
                for (int k = 0; k < 4; ++k)
                    ch.Rec(p).Par[k].nScaleMin = w[k] == 0 ? int16_t(-20000) : int16_t(w[k]);
        break;
    default:
        toFilter = Has(flags, MODFLAGS_EXTENDED);
        break;
    }
    // Items of the filter and parameter-group ranges are accounted in their own pairs. They change
    // the channel's filter tables and records: still under the settings lock.
    bool ownPair = false;
    if (toFilter) {
        const uint32_t a = item;
        const uint32_t first = caps.nFilterSetBase;
        // With a base of 12 and 8 sets, items 12 to 19 belong to the filter pair. Slots after the
        // module's own sets are not included: they are not part of m_nExpFilter.
        ownPair = (a >= first && a < first + caps.nHighPassCount) ||
                  (a >= ch.m_nFirstGroup && a < uint32_t(ch.m_nFirstGroup) + ch.m_nGroupCount);
        OnFilterReportItem(&ch, index, item, w, round);
    }
    settings.unlock();
    if (timeQuant != 0 && m_pKernel)
        m_pKernel->H_SetTimeQuant(timeQuant);
    bool done = false;
    // An item that is only in a filter or group range was confirmed by OnFilterReportItem, so here
    // the timer is restarted and completeness checked. An item that is also in m_nExpected goes
    // through OnCommandReply, or the main mask would stay open. The bound of 30 keeps the shift
    // valid.
    if (ownPair && item <= 30 && !(ch.m_nExpected & (1u << item))) {
        ch.ArmTimer(ExchangeTimeout(GetCmdTimeout()));
        done = ch.CheckReplyComplete();
    } else {
        done = ch.OnCommandReply(item);
    }
    if (done)
        SetChannelEvent(QString(), index, 1, 0, 0, round);
}

// ---- Filter items, filter-bank checks and parameter groups ------------------------------------------------

void CZelkorHard::FilterBankCheck(CChannel& ch, uint32_t index, uint16_t item, const uint16_t* w,
                                  bool uploadCheck, uint32_t round)
{
    // Compares what the module reports for a filter slot with the bank the channel is meant to
    // have. It writes the channel's tables and records without locking, so the caller must hold
    // the settings lock, as OnFilterReportItem does.
    ch.m_nConfirmed = 1;
    ch.m_bBankReload = 0;
    // The bank's words, copied under the lock of the bank table: the thread that loads the banks
    // may replace the table while the reports come.
    const std::optional<SFilterBank> entry = FilterBankOfNumber(ch.m_nFilterBank, false);
    // Without a known bank there is nothing to compare, and the method ends without setting the
    // channel event.
    if (!entry)
        return;
    TAGChanRecord& cur = ch.Rec();
    TAGChanCaps& caps = ch.m_Caps;
    // A negative slot means none has been chosen and is treated as slot 0.
    const uint32_t slot = uint32_t(ch.m_nSlot < 0 ? 0 : ch.m_nSlot);
    bool success = w[0] == entry->nLowCut && w[1] == entry->nHighCut;
    // After an upload the two cut frequencies are not enough: the module must also return the low
    // 16 bits of the upload mix and the full confirmation mask.
    if (uploadCheck)
        success = success && w[5] == uint16_t(ch.m_nUploadMix) && w[6] == ch.GetConfirmMask();
    if (success) {
        QString text = GetModuleInfoText(&ch, 6, 0);
        if (uploadCheck) {
            text += QString::asprintf(" <%d %d %d>", int(entry->nLowCut), int(entry->nAdcFreq),
                                      int(entry->nHighCut));
            // After an upload the table row is filled from the bank's own entry; in the plain
            // check below it is filled from the words the module has reported.
            ch.m_nFilterBank = entry->nBank;
            if (slot < 20) {
                caps.nHighPass[slot] = entry->nLowCut;
                caps.nLowPass[slot] = entry->nHighCut;
                caps.nSampling[slot] = uint16_t(entry->nAdcFreq);
            }
        } else {
            text += QString::asprintf(" <%d %d %d>", int(w[0]), int(w[2]), int(w[1]));
            ch.m_nFilterBank = uint32_t(cur.bExtFilter);
            if (slot < 20) {
                caps.nHighPass[slot] = w[0];
                caps.nLowPass[slot] = w[1];
                caps.nSampling[slot] = w[2];
            }
        }
        WriteReportStr(text, 0);
        // nSlotRemoved has one bit per slot in 16 bits; clearing the bit makes the slot count as
        // present again. For slot 3 that is bit 0x0008.
        if (slot < 16)
            caps.nSlotRemoved = uint16_t(caps.nSlotRemoved & ~(1u << slot));
        ch.m_nUploadOk = 1;
    } else {
        QString text;
        if (cur.nLine != 0)
            text = QString::asprintf(kUploadFailLine, int(ModuleOnItsLine(cur)), int(cur.nLine),
                                     int(cur.nDisplayNum));
        else
            text = QString::asprintf(kUploadFailBoard, int(cur.nChanOnDevice), int(cur.nDisplayNum));
        if (uploadCheck)
            text += QString::asprintf(" <%d %d %d> xor=%d id5=%d tot=%d id6=%d", int(entry->nLowCut),
                                      int(entry->nAdcFreq), int(entry->nHighCut), int(ch.m_nUploadMix),
                                      int(w[5]), int(ch.GetConfirmMask()), int(w[6]));
        else
            text += QString::asprintf(" <%d %d %d> %d %d %d %d", int(entry->nLowCut), int(entry->nAdcFreq),
                                      int(entry->nHighCut), int(w[0]), int(w[1]), int(w[2]), int(item));
        // On a mismatch the bank is forgotten and the filter set applied anew. m_nUploadOk is left
        // as it was.
        ch.m_nFilterBank = 0;
        ch.ApplyFilterSet();
        ShowErrorAsync(text);
    }
    // Set on success and on failure alike, so that a thread waiting for the check does not hang on
    // a mismatch.
    SetChannelEvent(QString(), index, 1, 0, 0, round);
    StoreChannelSetup(index, cur, caps, success ? 1 : 0, ch.m_nFilterBank);
}

// Sorts an item into the ranges announced by item 8: the module's own sets, the slots after them,
// and the parameter groups. With base 12, 4 sets and 6 slots, items 12 to 15 are own sets and 16
// and 17 go to FilterBankCheck. The group range is tested separately, not as an alternative.
void CZelkorHard::OnFilterReportItem(CChannel* channel, uint32_t index, uint16_t item, const uint16_t* w,
                                    uint32_t round)
{
    if (!channel || !w)
        return;
    // The filter tables, the bank and the records are the channel's settings.
    const auto settings = CChannel::LockSettings();
    CChannel& ch = *channel;
    TAGChanCaps& caps = ch.m_Caps;
    const uint32_t a = item;
    const uint32_t first = caps.nFilterSetBase;
    const uint32_t count = caps.nHighPassCount;
    if (a >= first && a < first + count) {
        // A filter set of the module (a set index beyond the tables is ignored).
        if (w[4] < 20) {
            caps.nHighPass[w[4]] = w[0];
            caps.nLowPass[w[4]] = w[1];
            caps.nSampling[w[4]] = w[2];
        }
        // The confirmation follows the item's position, while the table row follows w[4]. A set
        // whose index was ignored is therefore still confirmed, and the exchange can complete.
        if (a - first + 1 < 32)
            ch.m_nConfFilter |= 1u << (a - first + 1);
    } else if (a >= first + count && a < first + ch.GetSlotCount()) {
        FilterBankCheck(ch, index, item, w, false, round);
    }
    const uint32_t firstGroup = ch.m_nFirstGroup;
    if (a >= firstGroup && a < firstGroup + ch.m_nGroupCount) {
        const uint32_t g = a - firstGroup;
        uint32_t* v = ch.m_nGroupValues;
        switch (g) {
        case 0:
        case 1:
            // Two 32-bit values, low word first: words 1 and 2 give 1 + 65536 * 2 = 131073. Group
            // 0 fills v[0] and v[1], group 1 fills v[2] and v[3].
            v[2 * g] = w[0] + 65536u * w[1];
            v[2 * g + 1] = w[2] + 65536u * w[3];
            break;
        case 2: {
            v[4] = w[0];
            v[5] = w[1];
            v[6] = w[2];
            v[7] = w[4];
            v[8] = w[6];
            ch.m_nReportedSlot = w[4];
            // A slot beyond the module's own filter sets that it works with holds a set uploaded
            // earlier (the module keeps it over a restart): the channel, made anew for the
            // measurement, knows only the module's own sets from the filter items, so the slot
            // takes the set reported here. Without it the uploaded set was forgotten and loaded
            // again by the next upload.
            if (const uint32_t s = w[4]; s >= count && s < std::min<uint32_t>(ch.GetSlotCount(), 20) &&
                                         w[0] != 0 && w[1] != 0) {
                caps.nHighPass[s] = w[0];
                caps.nLowPass[s] = w[1];
                caps.nSampling[s] = w[2];
                if (s < 16)
                    caps.nSlotRemoved = uint16_t(caps.nSlotRemoved & ~(1u << s));
            }
            const uint16_t flags = ch.Rec().nModuleFlags;
            if (Has(flags, 0x0801)) {
                for (uint32_t p = 0; p < ch.GetProfileCount(); ++p) {
                    TAGChanRecord& r = ch.Rec(p);
                    // Both oscilloscopes get the current rate of the first one as their base rate.
                    // This comes before the bank searches below, because SelectFilterBank matches
                    // banks by the base rate in the record.
                    r.Osc[1].nBaseRate = r.Osc[0].nRate;
                    r.Osc[0].nBaseRate = r.Osc[1].nBaseRate;
                }
                ch.m_nFilterBank = FindFilterBank(ch.GetDeviceKind(), ch.m_nFirmware, nullptr);
                if (ch.m_nFilterBank != 0)
                    ch.CheckFilterBank();
            }
            if (Has(flags, MODFLAGS_EXTENDED)) {
                TAGChanRecord& cur = ch.Rec();
                // The bank is looked up by the settings of the current record. If none is found on
                // a channel with filter sets, the channel works without a bank; otherwise
                // SelectFilterBank may replace the number in place.
                cur.bExtFilter = int32_t(FindFilterBank(ch.GetDeviceKind(), ch.m_nFirmware, &cur));
                if ((cur.nDevCaps & DEVCAPS_FILTER_SETS) && cur.bExtFilter == 0)
                    ch.m_nFilterBank = 0;
                else
                    SelectFilterBank(&cur.bExtFilter, cur, ch.m_nFirmware);
            }
            break;
        }
        case 3:
            v[9] = w[0] + 65536u * w[1];
            v[10] = w[2];
            v[11] = w[3];
            v[12] = w[4];
            break;
        // Groups from 4 up have no values to store but are still confirmed below.
        default:
            break;
        }
        // The same numbering as in m_nExpGroup: group 0 is bit 1, so three groups are complete at
        // 0x0E.
        if (g + 1 < 32)
            ch.m_nConfGroup |= 1u << (g + 1);
    }
    // Item 68 is the answer to an upload and is checked with the mix and mask words, on firmware
    // 10201 and later only.
    if (a == 68 && ch.m_nFirmware >= 10201)
        FilterBankCheck(ch, index, item, w, true, round);
}

// ---- Choosing a filter bank
// ----------------------------------------------------------------------------------

BOOL CZelkorHard::SelectFilterBank(int32_t* bank, const TAGChanRecord& r, uint32_t firmware)
{
    // TRUE means that *bank has been written; each FALSE leaves it untouched, whether no bank
    // fits, the right one is already set or a running measurement forbids the change. The pointers
    // below point into the local copy of the table and must not outlive it.
    if (!bank || m_nDevices == 0)
        return FALSE;
    // The banks' words, copied under the lock of the bank table: the thread that loads the banks
    // may replace the table while the reports come.
    const std::vector<SFilterBank> banks = FilterBankWords();
    if (banks.empty())
        return FALSE;
    const uint16_t kind = r.nKind;
    auto missing = [&]() {
        if (r.nLine != 0)
            WriteReportStr(QString::asprintf(kNoFirmwareLine, int(r.nChanOnDevice) - 1, int(r.nLine),
                                             int(r.nDisplayNum)),
                           0);
        else
            WriteReportStr(QString::asprintf(kNoFirmwareBoard, int(r.nChanOnDevice), int(r.nDisplayNum)), 0);
        return FALSE;
    };
    const SFilterBank* entry = nullptr;
    for (const SFilterBank& e : banks) {
        // The record names the filters, the bank names the cuts: a high-pass frequency is the low
        // cut, a low-pass one the high cut. Entries of type 8 are skipped because they serve only
        // as the intermediate step of type 11 below. The first match wins.
        if (e.nLowCut != r.nHighPass || e.nHighCut != r.nLowPass || e.nAdcFreq != r.Osc[0].nBaseRate ||
            e.nKind != kind || e.nType == 8)
            continue;
        // For kind 6 the variant must suit the firmware: the second variant from 10304 on, the
        // first one before that.
        if (kind == 6 && (e.nSecondVariant != 0) != (firmware >= 10304))
            continue;
        entry = &e;
        break;
    }
    if (!entry)
        return missing();
    const int d = FindDevice(r.nInput, r.nDevice);
    if (d < 0)
        return FALSE;
    // The matching bank is already chosen, so no device flag is raised.
    if (int32_t(entry->nBank) == *bank)
        return FALSE;
    const size_t n = size_t(d);
    auto setFlags = [&](uint16_t bits) {
        std::lock_guard lock(m_Lock);
        if (n < m_arDevFlags1.size())
            m_arDevFlags1[n] = uint16_t(m_arDevFlags1[n] | bits);
    };
    // A running measurement rules out types 3 and 51 altogether and type 11 when the ADC frequency
    // would change; type 19 may be chosen at any time.
    const bool measuring = m_bRunning != 0;
    switch (entry->nType) {
    case 3:
        if (measuring)
            return FALSE;
        *bank = int32_t(entry->nBank);
        setFlags(0x08);
        return TRUE;
    case 11: {
        const SFilterBank* current = nullptr;
        for (const SFilterBank& e : banks)
            if (int32_t(e.nBank) == *bank) {
                current = &e;
                break;
            }
        // With the ADC frequency unchanged the wanted bank can be taken directly, even during a
        // measurement.
        if (current && current->nAdcFreq == entry->nAdcFreq) {
            *bank = int32_t(entry->nBank);
            setFlags(0x10);
            return TRUE;
        }
        if (measuring)
            return FALSE;
        // A change of ADC frequency goes through the type 8 bank of the new frequency, the last
        // one in the table if there are several. *bank then names that bank, not the one looked
        // for. A later call finds the frequencies equal and takes the branch above to the wanted
        // bank.
        const SFilterBank* last = nullptr;
        for (const SFilterBank& e : banks)
            if (e.nAdcFreq == entry->nAdcFreq && e.nType == 8)
                last = &e;
        if (!last)
            return missing();
        *bank = int32_t(last->nBank);
        // 0x18 joins the 0x08 raised for type 3 and the 0x10 raised for type 19.
        setFlags(0x18);
        return TRUE;
    }
    case 19:
        *bank = int32_t(entry->nBank);
        setFlags(0x10);
        return TRUE;
    case 51:
        if (measuring)
            return FALSE;
        *bank = int32_t(entry->nBank);
        return TRUE;
    // A bank of a type not handled here is reported as not found, just like a missing one.
    default:
        return missing();
    }
}
