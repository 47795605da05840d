/*
 * Turns zone records into list text, rearranges them, edits several at once and stores them in a
 * file. For an edit, FillValues condenses the selected zones into one CLocCritValues, with a mark
 * wherever they differ, and returns which fields agreed; ApplyValues needs that same SAgreement to
 * tell a mark from a real value. MakeZone builds a single new record from the same values. A
 * selection is a list of indices in ascending order, which Delete relies on and both moves
 * restore.
 */
#include "ZoneList.h"

#include "common/TextField.h"

#include "common/SaveFile.h"
#include "files/FileHeaders.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
QString Triple(int32_t a, int32_t b, int32_t c)
{
    return QString::asprintf("{%ld,%ld,%ld}", long(a), long(b), long(c));
}

// Gives the three levels joined by dashes, with X for one that is off: flags {1,0,1} and levels
// {40,50,60} give "40-X-60".
QString Levels(const int32_t* on, const uint32_t* level)
{
    QStringList texts;
    for (int k = 0; k < 3; ++k)
        texts << (on[k] ? QString::asprintf("%ld", long(level[k])) : QStringLiteral("X"));
    return texts.join(QLatin1Char('-'));
}

// Translates a group id into its place in the id list; with ids {3,5,5}, group 5 gives 1. A null
// list and an id not found both give -1.
int FirstPosition(const std::vector<uint32_t>* ids, int32_t group)
{
    if (!ids)
        return -1;
    for (size_t i = 0; i < ids->size(); ++i)
        if (int32_t((*ids)[i]) == group)
            return int(i);
    return -1;
}

// The numeric fields of a zone in the order of the set-up values' table.
std::vector<int32_t*> ZoneFields(TAGLocCritData& z)
{
    // These 19 pointers are paired by index with CLocCritValues::NumericFields in FillValues and
    // ApplyValues, so both orders and the two loop limits must change together. They point into z
    // and are good only while it stays in place.
    return {&z.nXMin,     &z.nXMax,     &z.anDispX[0], &z.anDispX[1], &z.anDispX[2], &z.anDispX[3], &z.nYMin,
            &z.nYMax,     &z.anDispY[0], &z.anDispY[1], &z.anDispY[2], &z.anDispY[3], &z.nZMin,      &z.nZMax,
            &z.anDispZ[0], &z.anDispZ[1], &z.anDispZ[2], &z.anDispZ[3], &z.nThickness};
}

// Flags 0 to 2 are the low bits of byShow, flag 3 is bit 0 of byShow2 and flag 4 its bit 4.
// SetShowBit and ShowMember use the same numbering, so a new flag has to be added to all three.
int32_t ShowBit(const TAGLocCritData& z, int i)
{
    switch (i) {
    case 0: return z.byShow & 1;
    case 1: return (z.byShow >> 1) & 1;
    case 2: return (z.byShow >> 2) & 1;
    case 3: return z.byShow2 & 1;
    default: return (z.byShow2 >> 4) & 1;
    }
}

void SetShowBit(TAGLocCritData& z, int i, int32_t on)
{
    uint8_t* b = i < 3 ? &z.byShow : &z.byShow2;
    // Only the chosen bit changes: byShow 5 with flag 1 switched on becomes 7, and flag 4 works on
    // mask 0x10 of byShow2.
    const int bit = i < 3 ? i : (i == 3 ? 0 : 4);
    *b = uint8_t(on ? (*b | (1u << bit)) : (*b & ~(1u << bit)));
}

int32_t NamePos(uint8_t b)
{
    return b == ZONE_NAME_ABOVE ? 0 : b == ZONE_NAME_BELOW ? 1 : -1;
}

int32_t* ShowMember(CLocCritValues& v, int i)
{
    int32_t* m[5] = {&v.m_bShowName, &v.m_bShowAccum, &v.m_bShowLevel, &v.m_bShowAtPoint3, &v.m_bShowRate};
    return m[i];
}
} // namespace

QString CZoneList::RowText(const TAGLocCritData& z, int index, int column, const QStringList* names,
                           const std::vector<uint32_t>* ids)
{
    switch (column) {
    case 0: return QString::asprintf("%d", index + 1);
    case 1: return zk::zones::ListName(z).trimmed();
    case 2: return Triple(z.nXMin, z.nYMin, z.nZMin);
    case 3: return Triple(z.nXMax, z.nYMax, z.nZMax);
    case 4: return Levels(z.abAccumOn, z.anAccumLevel);
    case 5: return Levels(z.abRateOn, z.anRateLevel);
    case 6:
    case 7:
    case 8:
    case 9: {
        // Columns 6 to 9 are the display points 0 to 3.
        const int p = column - 6;
        return Triple(z.anDispX[p], z.anDispY[p], z.anDispZ[p]);
    }
    case 10: {
        const int pos = FirstPosition(ids, z.nGroup);
        if (pos < 0 || !names || pos >= names->size())
            return {};
        // The number comes from the group id and the name from its place in the list: id 4 found
        // at place 1 shows "5." followed by the second name. A group without a place or a name
        // leaves the cell empty.
        return QString::asprintf("%d.", z.nGroup + 1) + names->at(pos);
    }
    default: return {};
    }
}

// The copies are gathered apart before being appended, because growing the vector could move the
// very records being read. They land at the end in the order of sel, and indices beyond the list
// are passed over.
void CZoneList::Copy(Zones& zones, const Selection& sel)
{
    Zones added;
    for (uint32_t i : sel)
        if (i < zones.size())
            added.push_back(zones[i]);
    zones.insert(zones.end(), added.begin(), added.end());
}

void CZoneList::Delete(Zones& zones, Selection& sel)
{
    Zones kept;
    // The binary search needs sel in ascending order; an unsorted one could miss indices and keep
    // zones that were to go. The selection is cleared afterwards because the old indices now name
    // other zones.
    for (uint32_t i = 0; i < zones.size(); ++i)
        if (!std::binary_search(sel.begin(), sel.end(), i))
            kept.push_back(zones[i]);
    zones = std::move(kept);
    sel.clear();
}

// Moves each run of neighbouring selected zones up by one place. For A B C D with 1 and 2
// selected, the run is B C, the rotation gives B C A D and the selection becomes 0 and 1. A run
// already at the top stays, so a run below it can close up to it but not pass it.
void CZoneList::MoveUp(Zones& zones, Selection& sel)
{
    std::vector<bool> on(zones.size(), false);
    for (uint32_t i : sel)
        if (i < on.size())
            on[i] = true;
    size_t i = 0;
    while (i < zones.size()) {
        if (!on[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end + 1 < zones.size() && on[end + 1])
            ++end;
        if (i > 0) {
            // The zone above the run goes below it.
            std::rotate(zones.begin() + long(i) - 1, zones.begin() + long(i), zones.begin() + long(end) + 1);
            // The marks travel with the zones: the run now starts one place higher, and the
            // displaced zone, unselected, sits at end.
            for (size_t k = i - 1; k < end; ++k)
                on[k] = true;
            on[end] = false;
        }
        i = end + 1;
    }
    sel.clear();
    for (uint32_t k = 0; k < on.size(); ++k)
        if (on[k])
            sel.push_back(k);
}

// The mirror of MoveUp, scanned from the bottom so that a run already moved is not met again. For
// A B C D with 1 and 2 selected, the rotation gives A D B C and the selection becomes 2 and 3. A
// run at the bottom stays.
void CZoneList::MoveDown(Zones& zones, Selection& sel)
{
    std::vector<bool> on(zones.size(), false);
    for (uint32_t i : sel)
        if (i < on.size())
            on[i] = true;
    size_t i = zones.size();
    while (i > 0) {
        size_t end = i - 1; // last zone of a run, scanning from the bottom
        if (!on[end]) {
            --i;
            continue;
        }
        size_t start = end;
        while (start > 0 && on[start - 1])
            --start;
        if (end + 1 < zones.size()) {
            // The zone below the run goes above it.
            std::rotate(zones.begin() + long(start), zones.begin() + long(end) + 1, zones.begin() + long(end) + 2);
            on[start] = false;
            for (size_t k = start + 1; k <= end + 1; ++k)
                on[k] = true;
        }
        i = start;
    }
    sel.clear();
    for (uint32_t k = 0; k < on.size(); ++k)
        if (on[k])
            sel.push_back(k);
}

TAGLocCritData CZoneList::MakeZone(const CLocCritValues& v)
{
    TAGLocCritData z;
    // Write stores records as raw bytes, so the whole record is cleared first, including any
    // padding that the assignments below do not reach.
    std::memset(&z, 0, sizeof z);
    CopyWideToAnsi(v.m_strName, z.szName, int(sizeof z.szName));
    z.nThickness = v.m_nThickness;
    // Both borders of an axis get the same shift, so the zone keeps its size: 100 to 300 with a
    // shift of 50 becomes 150 to 350. The display points have a shift of their own.
    z.nXMin = v.m_nXMin + v.m_anBoundShift[0];
    z.nXMax = v.m_nXMax + v.m_anBoundShift[0];
    z.nYMin = v.m_nYMin + v.m_anBoundShift[1];
    z.nYMax = v.m_nYMax + v.m_anBoundShift[1];
    z.nZMin = v.m_nZMin + v.m_anBoundShift[2];
    z.nZMax = v.m_nZMax + v.m_anBoundShift[2];
    for (int p = 0; p < 4; ++p) {
        z.anDispX[p] = v.m_anDispX[p] + v.m_anDispShift[0];
        z.anDispY[p] = v.m_anDispY[p] + v.m_anDispShift[1];
        z.anDispZ[p] = v.m_anDispZ[p] + v.m_anDispShift[2];
    }
    for (int k = 0; k < 3; ++k) {
        // Only 1 switches a level on; the undecided state 2, which FillValues uses for differing
        // zones, counts as off here.
        z.abAccumOn[k] = v.m_abAccumOn[k] == 1 ? 1 : 0;
        z.abRateOn[k] = v.m_abRateOn[k] == 1 ? 1 : 0;
        z.anAccumLevel[k] = uint32_t(v.m_anAccumLevel[k]);
        z.anRateLevel[k] = uint32_t(v.m_anRateLevel[k]);
        z.acrAccumColor[k] = v.m_acrAccumColor[k];
        z.acrRateColor[k] = v.m_acrRateColor[k];
    }
    z.nRatePeriod = std::max(v.m_nRatePeriod, 0);
    const std::vector<uint32_t>* ids = v.m_pGroupIds;
    // The selection is a place in the id list, not an id. Without a valid place the zone goes to
    // the first group, or to 0 when there is no list or it is empty.
    if (ids && v.m_nGroupSel >= 0 && size_t(v.m_nGroupSel) < ids->size())
        z.nGroup = int32_t((*ids)[size_t(v.m_nGroupSel)]);
    else
        z.nGroup = ids && !ids->empty() ? int32_t(ids->front()) : 0;
    // The accumulation and level bits are set only together with the name: name and level give 1 +
    // 4 = 5, while without the name the byte is 0.
    z.byShow = v.m_bShowName ? uint8_t(1 + (v.m_bShowAccum ? 2 : 0) + (v.m_bShowLevel ? 4 : 0)) : 0;
    z.byShow2 = uint8_t((v.m_bShowAtPoint3 ? 1 : 0) + (v.m_bShowRate ? 0x10 : 0));
    z.byNamePos = v.m_nNamePos == 1 ? ZONE_NAME_BELOW : ZONE_NAME_ABOVE;
    return z;
}

// Compares every selected zone with the first one, field by field. An agreed field gets the common
// value, a differing one a mark: -1 for numbers, 2 for switches, kDiffer for colours. With an
// empty selection, or a first index beyond the list, v is left untouched.
CZoneList::SAgreement CZoneList::FillValues(const Zones& zones, const Selection& sel, CLocCritValues& v)
{
    SAgreement a;
    if (sel.empty() || sel.front() >= zones.size())
        return a;
    TAGLocCritData first = zones[sel.front()];
    std::vector<TAGLocCritData> chosen;
    for (uint32_t i : sel)
        if (i < zones.size())
            chosen.push_back(zones[i]);
    auto agree = [&](auto get) {
        for (const TAGLocCritData& z : chosen)
            if (get(z) != get(first))
                return false;
        return true;
    };
    a.name = agree([](const TAGLocCritData& z) { return zk::zones::Name(z); });
    v.m_strName = a.name ? zk::zones::Name(first) : QString();
    const std::vector<int32_t*> members = v.NumericFields();
    for (int f = 0; f < 19; ++f) {
        // The cast only lets the getter reuse ZoneFields; nothing is written through it. Minima of
        // 100 and 200 show as -1, but -1 may also be a true coordinate, which is why the agreement
        // is kept beside the value.
        a.numeric[f] = agree([f](const TAGLocCritData& z) { return *ZoneFields(const_cast<TAGLocCritData&>(z))[size_t(f)]; });
        *members[size_t(f)] = a.numeric[f] ? *ZoneFields(first)[size_t(f)] : -1;
    }
    for (int k = 0; k < 3; ++k) {
        a.accumOn[k] = agree([k](const TAGLocCritData& z) { return z.abAccumOn[k]; });
        a.rateOn[k] = agree([k](const TAGLocCritData& z) { return z.abRateOn[k]; });
        v.m_abAccumOn[k] = a.accumOn[k] ? first.abAccumOn[k] : 2;
        v.m_abRateOn[k] = a.rateOn[k] ? first.abRateOn[k] : 2;
        a.accumColor[k] = agree([k](const TAGLocCritData& z) { return z.acrAccumColor[k]; });
        a.rateColor[k] = agree([k](const TAGLocCritData& z) { return z.acrRateColor[k]; });
        v.m_acrAccumColor[k] = a.accumColor[k] ? first.acrAccumColor[k] : CLocCritValues::kDiffer;
        v.m_acrRateColor[k] = a.rateColor[k] ? first.acrRateColor[k] : CLocCritValues::kDiffer;
        a.accumLevel[k] = agree([k](const TAGLocCritData& z) { return z.anAccumLevel[k]; });
        a.rateLevel[k] = agree([k](const TAGLocCritData& z) { return z.anRateLevel[k]; });
        // Levels have no mark of their own. Differing ones leave the lowest in the number and an
        // empty text: 40 and 60 give 40 with no text, and ApplyValues looks at the text to see
        // whether a level was entered.
        uint32_t minA = first.anAccumLevel[k], minR = first.anRateLevel[k];
        for (const TAGLocCritData& z : chosen) {
            minA = std::min(minA, z.anAccumLevel[k]);
            minR = std::min(minR, z.anRateLevel[k]);
        }
        v.m_anAccumLevel[k] = int32_t(minA);
        v.m_anRateLevel[k] = int32_t(minR);
        v.m_strAccumLevel[k].clear();
        v.m_strRateLevel[k].clear();
        if (a.accumLevel[k])
            v.FormatAccumLevel(k, 0);
        if (a.rateLevel[k])
            v.FormatRateLevel(k, 0);
    }
    for (int i = 0; i < 5; ++i) {
        a.show[i] = agree([i](const TAGLocCritData& z) { return ShowBit(z, i); });
        *ShowMember(v, i) = a.show[i] ? ShowBit(first, i) : 2;
    }
    a.namePos = agree([](const TAGLocCritData& z) { return NamePos(z.byNamePos); });
    v.m_nNamePos = a.namePos ? NamePos(first.byNamePos) : -1;
    a.period = agree([](const TAGLocCritData& z) { return z.nRatePeriod; });
    v.m_nRatePeriod = a.period ? first.nRatePeriod : -1;
    a.group = agree([](const TAGLocCritData& z) { return z.nGroup; });
    // Here -1 has two meanings: the groups differ, or they agree on an id that is not in the list.
    // a.group tells them apart in ApplyValues.
    v.m_nGroupSel = a.group ? FirstPosition(v.m_pGroupIds, first.nGroup) : -1;
    v.m_bMulti = chosen.size() > 1 ? 1 : 0;
    return a;
}

// Writes the edited values into each selected zone. A field that had agreed is written whatever it
// holds; one that had differed is written only if its mark has been replaced, so untouched
// differences survive.
void CZoneList::ApplyValues(Zones& zones, const Selection& sel, const CLocCritValues& v0, const SAgreement& a)
{
    // NumericFields and ShowMember hand out non-const pointers, hence the cast; the values are
    // only read through them.
    CLocCritValues& v = const_cast<CLocCritValues&>(v0);
    const std::vector<int32_t*> members = v.NumericFields();
    for (uint32_t i : sel) {
        if (i >= zones.size())
            continue;
        TAGLocCritData& z = zones[i];
        // A single zone may have its name emptied, but for several an empty name means that each
        // keeps its own.
        if (sel.size() == 1 || !v.m_strName.isEmpty())
            CopyWideToAnsi(v.m_strName, z.szName, int(sizeof z.szName));
        const std::vector<int32_t*> fields = ZoneFields(z);
        for (int f = 0; f < 19; ++f)
            if (a.numeric[f] || *members[size_t(f)] != -1)
                *fields[size_t(f)] = *members[size_t(f)];
        for (int k = 0; k < 3; ++k) {
            if (a.accumOn[k] || v.m_abAccumOn[k] != 2)
                z.abAccumOn[k] = v.m_abAccumOn[k] ? 1 : 0;
            if (a.rateOn[k] || v.m_abRateOn[k] != 2)
                z.abRateOn[k] = v.m_abRateOn[k] ? 1 : 0;
            if (a.accumColor[k] || v.m_acrAccumColor[k] != CLocCritValues::kDiffer)
                z.acrAccumColor[k] = v.m_acrAccumColor[k];
            if (a.rateColor[k] || v.m_acrRateColor[k] != CLocCritValues::kDiffer)
                z.acrRateColor[k] = v.m_acrRateColor[k];
        }
        for (int s = 0; s < 5; ++s) {
            const int32_t m = *ShowMember(v, s);
            if (a.show[s] || m != 2)
                SetShowBit(z, s, m == 1 ? 1 : 0);
        }
        if (a.namePos || v.m_nNamePos != -1)
            z.byNamePos = v.m_nNamePos == 1 ? ZONE_NAME_BELOW : ZONE_NAME_ABOVE;
        if (a.period || v.m_nRatePeriod != -1)
            z.nRatePeriod = std::max(v.m_nRatePeriod, 0);
        // Shifts are added after the fields are written, so they also move borders that were left
        // differing: minima of 100 and 200 with a shift of 50 become 150 and 250.
        z.nXMin += v.m_anBoundShift[0];
        z.nXMax += v.m_anBoundShift[0];
        z.nYMin += v.m_anBoundShift[1];
        z.nYMax += v.m_anBoundShift[1];
        z.nZMin += v.m_anBoundShift[2];
        z.nZMax += v.m_anBoundShift[2];
        for (int p = 0; p < 4; ++p) {
            z.anDispX[p] += v.m_anDispShift[0];
            z.anDispY[p] += v.m_anDispShift[1];
            z.anDispZ[p] += v.m_anDispShift[2];
        }
        for (int k = 0; k < 3; ++k) {
            if (!v.m_strAccumLevel[k].isEmpty() || a.accumLevel[k]) {
                z.anAccumLevel[k] = uint32_t(v.m_anAccumLevel[k]);
                // A level that reaches or exceeds the one just written above it is pulled down:
                // with 40 below and 50 retyped as 30, the 40 becomes 29.
                if (k > 0 && z.anAccumLevel[k - 1] >= z.anAccumLevel[k])
                    z.anAccumLevel[k - 1] = z.anAccumLevel[k] - 1;
            }
            if (!v.m_strRateLevel[k].isEmpty() || a.rateLevel[k]) {
                z.anRateLevel[k] = uint32_t(v.m_anRateLevel[k]);
                if (k > 0 && z.anRateLevel[k - 1] >= z.anRateLevel[k])
                    z.anRateLevel[k - 1] = z.anRateLevel[k] - 1;
            }
        }
        const std::vector<uint32_t>* ids = v.m_pGroupIds;
        if (ids && v.m_nGroupSel >= 0 && size_t(v.m_nGroupSel) < ids->size())
            z.nGroup = int32_t((*ids)[size_t(v.m_nGroupSel)]);
        else if (v.m_nGroupSel == -1 && a.group && ids && !ids->empty())
            z.nGroup = int32_t(ids->front());
    }
}

// Loads into a local vector and hands it over only at the end, so on any result but Ok the
// caller's list is unchanged. The error is filled for FileError alone; a wrong type or version is
// told by the result.
CZoneList::ReadResult CZoneList::Read(const QString& path, Zones* zones, CFileException* error)
{
    CFileException ignored;
    CFileException& e = error ? *error : ignored;
    auto endOfFile = [&] {
        e = CFileException(CFileException::endOfFile, 0, path);
        return ReadResult::FileError;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        e = CFileException::FromFile(file, errno);
        return ReadResult::FileError;
    }
    const qint64 size = file.size();
    TAG_FILE_HEADER head{};
    uint32_t count = 0;
    const qint64 got = file.read(reinterpret_cast<char*>(&head), qint64(sizeof head));
    if (got < 0) {
        e = CFileException::FromFile(file, errno);
        return ReadResult::FileError;
    }
    if (got < qint64(sizeof head))
        return endOfFile();
    if (head.dwMagic != ZK_FILE_MAGIC || head.dwKind != FILE_KIND_ZONES)
        return ReadResult::WrongType;
    if ((head.dwVersion != 1 && head.dwVersion != 2) || head.dwSubVersion != 0)
        return ReadResult::WrongVersion;
    if (file.read(reinterpret_cast<char*>(&count), 4) != 4)
        return endOfFile();
    // The records the count announces must be in the file before anything is allocated.
    const uint64_t bytes = uint64_t(count) * sizeof(TAGLocCritData);
    // The count is widened before the multiplication, so even the largest one cannot wrap round
    // and pass this test. The position is already past the header and the count; bytes left over
    // after the last record are accepted.
    if (bytes > uint64_t(size - file.pos()))
        return endOfFile();
    Zones read(count);
    if (count && file.read(reinterpret_cast<char*>(read.data()), qint64(bytes)) != qint64(bytes)) {
        e = CFileException::FromFile(file, errno);
        return ReadResult::FileError;
    }
    *zones = std::move(read);
    return ReadResult::Ok;
}

// Builds header, four-byte count and raw records in one buffer, in the order Read takes them. The
// records go out as they lie in memory, so a change to the layout of TAGLocCritData changes the
// file format too.
bool CZoneList::Write(const QString& path, const Zones& zones, CFileException* error)
{
    TAG_FILE_HEADER head{};
    head.dwMagic = ZK_FILE_MAGIC;
    head.dwVersion = kVersion;
    head.dwKind = FILE_KIND_ZONES;
    const uint32_t count = uint32_t(zones.size());
    QByteArray bytes(reinterpret_cast<const char*>(&head), qsizetype(sizeof head));
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    if (!zones.empty())
        bytes.append(reinterpret_cast<const char*>(zones.data()), qsizetype(zones.size() * sizeof(TAGLocCritData)));
    zk::CSaveFile file(path);
    // Success needs all three steps: a failed opening, a short write and a failed commit each
    // return false.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = CFileException::FromFile(file, errno);
        return false;
    }
    return true;
}
