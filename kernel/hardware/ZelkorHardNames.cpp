// Channel names in both numberings, the hardware address text, the radio number text, the module
// information texts and the board query.
#include "ZelkorHard.h"

#include "common/Cp1251.h"

using namespace zk::hard;

namespace
{

// The separator given as 8-bit characters: the first one and, when it is not the end, the second.
QString SeparatorText(const char* sep)
{
    // A null pointer and a text whose first character is zero both give a null QString, so a
    // second character standing after a zero is never looked at.
    if (!sep || sep[0] == 0)
        return QString();
    // The length is passed explicitly and at most two characters are read, so the text needs no
    // terminator after the second one: {'-', 0} gives one character, {'-', '.'} gives both.
    return zk::Cp1251ToString(sep, sep[1] ? 2 : 1);
}

// Makes a null table pointer look like an empty table. The span is only a view, so the vector
// behind it must outlive its use.
std::span<const uint32_t> Span(const std::vector<uint32_t>* v)
{
    return v ? std::span<const uint32_t>(*v) : std::span<const uint32_t>();
}

} // namespace

QString CZelkorHard::Separator() const
{
    const char sep[2] = {m_General.chSep, m_General.chSepEnd};
    return SeparatorText(sep);
}

// Takes no lock itself: the caller must hold m_Lock for as long as it uses the result, as
// GetChanFromString does until the parse has returned.
SDeviceTables CZelkorHard::LiveTables() const
{
    SDeviceTables t;
    t.chanPerDevice = m_arChanPerDevice;
    t.displayNums = m_arDisplayNums;
    t.modulesPerLine = m_arModulesPerLine;
    return t;
}

// Gathers what the name formatter needs from the channel's current record. nIndex is the channel's
// own number here; GetChanString replaces it with the index it was asked for.
SChanIdent CZelkorHard::Ident(const CChannel& ch) const
{
    const TAGChanRecord& r = ch.Rec();
    SChanIdent id;
    id.nIndex = ch.m_nChannel;
    id.nChanOnDevice = r.nChanOnDevice;
    id.nDisplayNum = r.nDisplayNum;
    id.nLine = r.nLine;
    id.nRadio = r.nRadio;
    return id;
}

// GetModuleInfoText calls this while it already holds m_Lock, so that mutex has to admit a second
// lock by the same thread.
uint32_t CZelkorHard::ModulesPerLineOf(uint32_t displayNum) const
{
    // The device tables are rewritten by a re-login or a rebuild under m_Lock.
    std::lock_guard lock(m_Lock);
    // One test chooses both lists, so that position j means the same device in the two of them.
    // The saved copies serve while a rebuild has left the live tables empty.
    const bool live = !m_arModulesPerLine.empty();
    const std::vector<uint32_t>& displays = live ? m_arDisplayNums : m_arSavedDisplayNums;
    const std::vector<uint32_t>& lines = live ? m_arModulesPerLine : m_arSavedModulesPerLine;
    // The search runs from the end, so the last entry wins when a display number occurs twice:
    // with displays {1, 2, 2} number 2 takes lines[2]. The test comes before the decrement, which
    // ends the unsigned index at 0 and passes over an empty list.
    for (size_t j = displays.size(); j-- > 0;)
        if (displays[j] == displayNum)
            return j < lines.size() ? lines[j] : 0;
    return 0;
}

QString CZelkorHard::GetChanString(uint32_t index, uint32_t suffix, int twoDigits, int numbering) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(index);
    if (!ch)
        return UnknownChanName(index);
    // A numbering of -1 follows the configuration, 0 forces the double numbering and any other
    // value the through one.
    const bool through = numbering == -1 ? m_General.nSingleNumber != 0 : numbering != 0;
    SChanIdent id = Ident(*ch);
    id.nIndex = index;
    return FormatChanName(id, through, twoDigits != 0, Separator(), ModulesPerLineOf(id.nDisplayNum), suffix);
}

uint32_t CZelkorHard::GetChanFromString(const QString& text, const std::vector<uint32_t>* chanPerDevice,
                                        const std::vector<uint32_t>* displayNums,
                                        const std::vector<uint32_t>* modulesPerLine,
                                        const char* separator) const
{
    bool doubleNumbering;
    QString sep;
    if (separator) {
        // A separator given by the caller also decides the numbering: a first character of zero
        // means through numbering, whatever the configuration says.
        doubleNumbering = separator[0] != 0;
        sep = SeparatorText(separator);
    } else {
        doubleNumbering = m_General.nSingleNumber == 0;
        sep = Separator();
    }
    // The live tables are views of the device tables: read under the lock they are rewritten under.
    std::lock_guard tables(m_Lock);
    SDeviceTables t = LiveTables();
    // Each table is replaced on its own, so a caller may pass one list and leave the others live;
    // the lists must then agree position by position.
    if (chanPerDevice)
        t.chanPerDevice = Span(chanPerDevice);
    if (displayNums)
        t.displayNums = Span(displayNums);
    if (modulesPerLine)
        t.modulesPerLine = Span(modulesPerLine);
    return ParseChanName(text, doubleNumbering, sep, t);
}

QString CZelkorHard::GetHardwareChanString(uint32_t index) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(index);
    if (!ch)
        return QString();
    // The name is built in the numbering opposite to the configured one, so it complements the
    // name shown elsewhere. With single numbering on, other is 0 and a channel with physical
    // number 123 gets its double name followed by " #123".
    const int other = m_General.nSingleNumber != 0 ? 0 : 1;
    const QString name = GetChanString(index, 0, 1, other);
    return ch->m_nPhysNum ? name + QString::asprintf(" #%u", ch->m_nPhysNum) : name;
}

QString CZelkorHard::GetFilterChanString(uint32_t index, const std::vector<uint32_t>* chanPerDevice,
                                         const std::vector<uint32_t>* displayNums,
                                         const std::vector<uint32_t>* modulesPerLine,
                                         const char* separator) const
{
    // Works on the caller's tables alone, hence no m_Lock. The modules-per-line table may be null
    // and then counts as empty, the other two may not.
    if (!chanPerDevice || !displayNums)
        return QString();
    SDeviceTables t;
    t.chanPerDevice = Span(chanPerDevice);
    t.displayNums = Span(displayNums);
    t.modulesPerLine = Span(modulesPerLine);
    return FormatFilterChanName(index, t, SeparatorText(separator));
}

QString CZelkorHard::AddRadioNum(uint32_t index) const
{
    const CChannel* ch = Chan(index);
    return ch ? RadioText(ch->Rec().nRadio) : QString();
}

QString CZelkorHard::GetModuleInfoText(const CChannel* channel, int kind, int32_t extra) const
{
    if (!channel || !channel->HasRecords())
        return QString();
    const TAGChanRecord& r = channel->Rec();
    // The device of the channel by its input and device number; its modules-per-line word.
    uint32_t lines = 0;
    bool found = false;
    // Input in the high half and device number in the low half, the layout of the device table's
    // entries: input 1, device 5 gives 0x10005.
    const uint32_t devWord = (uint32_t(r.nInput) << 16) | r.nDevice;
    std::unique_lock tables(m_Lock);
    for (size_t j = 0; j < m_arDeviceTable.size(); ++j) {
        if (m_arDeviceTable[j] == devWord) {
            lines = j < m_arModulesPerLine.size() ? m_arModulesPerLine[j] : 0;
            found = true;
            break;
        }
    }
    if (!found)
        lines = ModulesPerLineOf(r.nDisplayNum);
    tables.unlock();
    SCmdCounters counters;
    for (int i = 0; i < 6; ++i) {
        counters.nTotal[i] = channel->m_nCmdTotal[i];
        counters.nCycle[i] = channel->m_nCmdCycle[i];
    }
    const int32_t m = ModuleOnLine(r.nChanOnDevice, r.nLine, lines);
    return FormatModuleInfoText(kind, r.nLine != 0, r.nDisplayNum, r.nLine, m, r.nChanOnDevice, counters,
                                extra);
}

BOOL CZelkorHard::GetModuleVersionText(uint32_t physNum, QString* text) const
{
    const auto settings = CChannel::LockSettings();
    // Modules without a reported physical number carry 0: 0 names no module.
    if (physNum == 0)
        return FALSE;
    for (uint32_t i = 0; i < m_nMaxChannel; ++i) {
        const CChannel* ch = Chan(i);
        if (!ch || ch->m_nPhysNum != physNum)
            continue;
        // The text is optional: a null pointer turns the call into a plain test whether a module
        // with this number exists.
        if (text)
            *text = GetModuleInfoText(ch, 0, 0) + ch->ModuleVersion();
        return TRUE;
    }
    return FALSE;
}

uint32_t CZelkorHard::GetChanBoard(uint32_t index, uint32_t* chanNum, uint16_t* radio, uint16_t* displayNum,
                                   uint16_t* kind, uint32_t* line) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(index);
    if (!ch)
        return 0;
    const TAGChanRecord& r = ch->Rec();
    if (line)
        *line = r.nLine;
    if (displayNum)
        *displayNum = r.nDisplayNum;
    if (kind)
        *kind = ch->GetDeviceKind();
    if (radio)
        *radio = uint16_t(r.nRadio);
    if (chanNum) {
        // The number follows the configured numbering: index 7 gives 8 in through numbering.
        // Otherwise a channel on a line gives its module's place on that line, and one without a
        // line its number on the device.
        if (m_General.nSingleNumber != 0)
            *chanNum = index + 1;
        else if (r.nLine != 0)
            *chanNum = uint32_t(ModuleOnLine(r.nChanOnDevice, r.nLine, ModulesPerLineOf(r.nDisplayNum)));
        else
            *chanNum = r.nChanOnDevice;
    }
    // The device of the channel's display number in the live tables, else in the saved copies.
    std::lock_guard tables(m_Lock);
    for (int saved = 0; saved < 2; ++saved) {
        const auto& displays = saved ? m_arSavedDisplayNums : m_arDisplayNums;
        const auto& counts = saved ? m_arSavedChanPerDevice : m_arChanPerDevice;
        const auto& lines = saved ? m_arSavedModulesPerLine : m_arModulesPerLine;
        for (size_t j = 0; j < displays.size(); ++j) {
            if (displays[j] != r.nDisplayNum)
                continue;
            // The word holds one byte for each of four lines, and a byte other than zero marks a
            // line in use. A word of 0x00000808 with a channel count of 16 makes lineCount 2 and
            // the result 18.
            const uint32_t word = j < lines.size() ? lines[j] : 0;
            uint32_t lineCount = 0;
            for (int b = 0; b < 4; ++b)
                if ((word >> (8 * b)) & 0xFF)
                    ++lineCount;
            return (j < counts.size() ? counts[j] : 0) + lineCount;
        }
    }
    return 0;
}
