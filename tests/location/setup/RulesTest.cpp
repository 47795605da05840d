// The set-up's rules without windows: moving runs of zones, the multi-zone edit, threshold stepping,
// the zones file and the attenuation table files, E-f word packing, zone names, linear bars,
// sensor points and the file-name completion.
#include "SetupTestKit.h"

#include "AttenTableFile.h"
#include "EfClusterWords.h"
#include "LinearLocSetupDlg.h"
#include "LocFilterDlg.h"
#include "SensorSelectDlg.h"
#include "ZoneList.h"
#include "ZoneSelectDlg.h"

#include "common/TextField.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace
{

// Zones told apart by their thickness 1..n.
CZoneList::Zones Numbered(int n)
{
    CZoneList::Zones zones(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Clears the whole record, any padding included, so fields a test leaves alone are zero
        // and the zones-file test can compare records byte by byte with memcmp.
        std::memset(&zones[size_t(i)], 0, sizeof(TAGLocCritData));
        zones[size_t(i)].nThickness = i + 1;
    }
    return zones;
}

// Reads the list back as the thickness marks set by Numbered, so one vector comparison shows where
// each zone went, copies included.
std::vector<int> Order(const CZoneList::Zones& zones)
{
    std::vector<int> order;
    for (const TAGLocCritData& z : zones)
        order.push_back(z.nThickness);
    return order;
}

// A run of neighbouring selected zones moves as a block by having the one unselected neighbour hop
// over it. In the first case positions 1 and 2 move below zone 4 and position 4 below zone 6,
// giving 1, 4, 2, 3, 6, 5. A run already at the edge it moves towards stays put, while other runs
// still move, as in the last case, where zone 4 stays and zone 1 moves.
TEST(ZoneListRules, MovingRunsOfSelectedZones)
{
    const struct {
        int n;
        bool down;
        std::vector<uint32_t> sel; // 0-based
        std::vector<int> order;    // thickness = 1-based position before the move
        std::vector<uint32_t> selAfter;
    } cases[] = {
        {6, true, {1, 2, 4}, {1, 4, 2, 3, 6, 5}, {2, 3, 5}},
        {6, false, {0, 1}, {1, 2, 3, 4, 5, 6}, {0, 1}},
        {6, false, {2, 3, 5}, {1, 3, 4, 2, 6, 5}, {1, 2, 4}},
        {3, true, {2}, {1, 2, 3}, {2}},
        {4, true, {0, 3}, {2, 1, 3, 4}, {1, 3}},
    };
    for (const auto& c : cases) {
        CZoneList::Zones zones = Numbered(c.n);
        // The move rewrites the selection in place so that it follows the zones, and the case
        // table is const, hence the copy.
        CZoneList::Selection sel = c.sel;
        if (c.down)
            CZoneList::MoveDown(zones, sel);
        else
            CZoneList::MoveUp(zones, sel);
        EXPECT_EQ(Order(zones), c.order);
        EXPECT_EQ(sel, c.selAfter);
    }
}

TEST(ZoneListRules, CopyDeleteAndRowTexts)
{
    CZoneList::Zones zones = Numbered(3);
    // Copies go to the end in selection order rather than next to their originals: zones 1 and 3
    // are appended after 3.
    CZoneList::Copy(zones, {0, 2});
    EXPECT_EQ(Order(zones), (std::vector<int>{1, 2, 3, 1, 3}));
    // Indices refer to the list after the copy: 1 is the zone of thickness 2 and 3 is the copied
    // zone of thickness 1, which leaves 1, 3, 3. The selection must come back empty, because its
    // indices no longer match the shortened list.
    CZoneList::Selection sel{1, 3};
    CZoneList::Delete(zones, sel);
    EXPECT_EQ(Order(zones), (std::vector<int>{1, 3, 3}));
    EXPECT_TRUE(sel.empty());

    TAGLocCritData z;
    std::memset(&z, 0, sizeof z);
    // The stray spaces and the line break are deliberate: the name cell must show one trimmed line
    // with a single space between the words.
    CopyWideToAnsi(QStringLiteral("  Шов\r\nверх "), z.szName, 100);
    z.nXMin = -5;
    z.nYMin = 7;
    z.abAccumOn[0] = z.abAccumOn[2] = 1;
    z.anAccumLevel[0] = 1;
    // Level 1 has a value but its flag stays 0, so the cell must show X in its place: 1-X-100. A
    // stored value alone does not make a threshold visible.
    z.anAccumLevel[1] = 10;
    z.anAccumLevel[2] = 100;
    z.nGroup = 2;
    const QStringList names{QStringLiteral("Рис")};
    // The ids run parallel to the names. Group 2 is found at position 0, which selects the name at
    // position 0, while the number shown is the group plus one: "3." and then the name.
    const std::vector<uint32_t> ids{2};
    EXPECT_EQ(CZoneList::RowText(z, 11, 0, &names, &ids), QStringLiteral("12"));
    EXPECT_EQ(CZoneList::RowText(z, 0, 1, &names, &ids), QStringLiteral("Шов верх"));
    EXPECT_EQ(CZoneList::RowText(z, 0, 2, &names, &ids), QStringLiteral("{-5,7,0}"));
    EXPECT_EQ(CZoneList::RowText(z, 0, 4, &names, &ids), QStringLiteral("1-X-100"));
    EXPECT_EQ(CZoneList::RowText(z, 0, 5, &names, &ids), QStringLiteral("X-X-X"));
    EXPECT_EQ(CZoneList::RowText(z, 0, 10, &names, &ids), QStringLiteral("3.Рис"));
    // Group 5 is not among the ids, so the cell must be blank instead of showing a number without
    // a name.
    z.nGroup = 5;
    EXPECT_EQ(CZoneList::RowText(z, 0, 10, &names, &ids), QString());
}

TEST(ZoneListRules, EditingSeveralZonesAtOnce)
{
    CZoneList::Zones zones = Numbered(2);
    zones[0].nXMin = 10;
    zones[1].nXMin = 20;
    zones[0].anAccumLevel[0] = 5;
    zones[1].anAccumLevel[0] = 8;
    zones[0].anAccumLevel[1] = zones[1].anAccumLevel[1] = 50;
    zones[0].nYMax = zones[1].nYMax = 30;
    const CZoneList::Selection sel{0, 1};

    CLocCritValues v;
    // The agreement returned here belongs to this selection and these values and is handed back to
    // ApplyValues, which has to tell a field that was empty because the zones differed from one
    // the operator filled in.
    CZoneList::SAgreement a = CZoneList::FillValues(zones, sel, v);
    EXPECT_EQ(v.m_bMulti, 1);
    EXPECT_EQ(v.m_nXMin, -1);           // differs: empty, read-only field
    EXPECT_EQ(v.m_nYMax, 30);           // agrees
    EXPECT_TRUE(v.m_strAccumLevel[0].isEmpty());
    EXPECT_EQ(v.m_anAccumLevel[0], 5);  // the arrows start from the smallest
    EXPECT_EQ(v.m_strAccumLevel[1], QStringLiteral("50"));
    // Numbered gave the zones thicknesses 1 and 2, so this field differs too and gets the same -1
    // mark as X min.
    EXPECT_EQ(v.m_nThickness, -1);

    // X min left empty keeps each zone's own value; a bound shift of 10 moves both.
    v.m_anBoundShift[0] = 10;
    // The shift is added to each zone's own bound, 10 + 10 and 20 + 10, so the zones keep their
    // distance. The -1 marks of differing fields must not be written into the zones.
    CZoneList::ApplyValues(zones, sel, v, a);
    EXPECT_EQ(zones[0].nXMin, 20);
    EXPECT_EQ(zones[1].nXMin, 30);
    EXPECT_EQ(zones[0].nThickness, 1);
    EXPECT_EQ(zones[1].nThickness, 2);
    // The values hold 5 as the starting point of the arrows for both zones. It must not reach zone
    // 1, which keeps its 8.
    EXPECT_EQ(zones[0].anAccumLevel[0], 5u); // untouched thresholds stay
    EXPECT_EQ(zones[1].anAccumLevel[0], 8u);

    // Entering 50 sets both.
    CLocCritValues w;
    // The values are filled again because the bounds are now 20 and 30. A fresh object also
    // carries no shift, so the 50 entered below arrives unchanged.
    a = CZoneList::FillValues(zones, sel, w);
    w.m_nXMin = 50;
    CZoneList::ApplyValues(zones, sel, w, a);
    EXPECT_EQ(zones[0].nXMin, 50);
    EXPECT_EQ(zones[1].nXMin, 50);
}

TEST(ZoneSetupRules, ThresholdSteppingKeepsTheLevelsAscending)
{
    // Delta -1 raises a level and 1 lowers it. A level that is hit pushes its neighbour on by one:
    // raising 9 in 9, 10, 11 gives 10, 11, 12, but with 20 on top the push ends at the second
    // level. Lowering 4 in 3, 4, 5 pushes 3 to 2. A step is refused when the lowest level would
    // fall below 0, and then no level changes.
    const struct {
        int levels[3];
        int k;
        int delta; // -1 the upper arrow
        bool taken;
        int after[3];
    } cases[] = {
        {{9, 10, 11}, 0, -1, true, {10, 11, 12}},
        {{9, 10, 20}, 0, -1, true, {10, 11, 20}},
        {{0, 5, 9}, 0, 1, false, {0, 5, 9}},
        {{3, 4, 5}, 1, 1, true, {2, 3, 5}},
        {{0, 1, 2}, 2, 1, false, {0, 1, 2}}, // level 3 down to 1 refused
        {{5, 6, 7}, 2, 1, true, {4, 5, 6}},
        {{5, 6, 7}, 1, -1, true, {5, 7, 8}},
    };
    for (const auto& c : cases) {
        CLocCritValues v;
        // Both sets of levels start equal, so one table checks that StepAccum and StepRate follow
        // the same rules.
        for (int i = 0; i < 3; ++i)
            v.m_anAccumLevel[i] = v.m_anRateLevel[i] = c.levels[i];
        EXPECT_EQ(v.StepAccum(c.k, c.delta), c.taken);
        EXPECT_EQ(v.StepRate(c.k, c.delta), c.taken);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(v.m_anAccumLevel[i], c.after[i]) << c.k << " " << i;
            EXPECT_EQ(v.m_anRateLevel[i], c.after[i]);
        }
        if (c.taken) {
            EXPECT_EQ(v.m_strAccumLevel[c.k], QString::number(c.after[c.k]));
        }
    }
    // Level 2 from 2 down to 1 is its floor and is taken; to 0 it is refused.
    CLocCritValues v;
    v.m_anAccumLevel[0] = 0;
    v.m_anAccumLevel[1] = 2;
    v.m_anAccumLevel[2] = 3;
    EXPECT_TRUE(v.StepAccum(1, 1));
    EXPECT_EQ(v.m_anAccumLevel[1], 1);
    EXPECT_FALSE(v.StepAccum(1, 1));
}

TEST(ZoneSetupRules, SwitchingALevelOffTakesTheHigherOnesWithIt)
{
    CLocCritValues v;
    v.m_abAccumOn[0] = v.m_abAccumOn[1] = v.m_abAccumOn[2] = 1;
    v.ToggleAccum(0);
    EXPECT_EQ(v.m_abAccumOn[0], 0);
    EXPECT_EQ(v.m_abAccumOn[1], 0);
    EXPECT_EQ(v.m_abAccumOn[2], 0);
    v.m_abRateOn[0] = 1;
    v.m_abRateOn[1] = 2; // indeterminate
    v.m_abRateOn[2] = 1;
    // Toggling the indeterminate state 2 gives off, not on, and like any switching off it takes
    // level 2 along, while the lower level 0 stays on.
    v.ToggleRate(1);
    EXPECT_EQ(v.m_abRateOn[0], 1);
    EXPECT_EQ(v.m_abRateOn[1], 0);
    EXPECT_EQ(v.m_abRateOn[2], 0);
    v.ToggleRate(1);
    EXPECT_EQ(v.m_abRateOn[1], 1);
}

TEST(ZonesFile, RoundTripAndRefusals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("z.crg"));
    CZoneList::Zones zones = Numbered(2);
    CopyWideToAnsi(QStringLiteral("Течь"), zones[1].szName, 100);
    ASSERT_TRUE(CZoneList::Write(path, zones));
    // The file is a 100-byte header followed by 560 bytes per zone, here 1220 bytes. A change in
    // the size of the zone record would show up here.
    EXPECT_EQ(QFile(path).size(), 100 + 2 * 560);
    CZoneList::Zones read;
    ASSERT_EQ(CZoneList::Read(path, &read), CZoneList::ReadResult::Ok);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(std::memcmp(read.data(), zones.data(), 2 * 560), 0);

    // An empty list is a 100-byte file and loads as no zones.
    ASSERT_TRUE(CZoneList::Write(path, {}));
    EXPECT_EQ(QFile(path).size(), 100);
    // The target starts with one zone, so an empty result proves that a successful read replaces
    // the old contents.
    read = Numbered(1);
    ASSERT_EQ(CZoneList::Read(path, &read), CZoneList::ReadResult::Ok);
    EXPECT_TRUE(read.empty());

    // Writes a valid two-zone file, overwrites four bytes at the offset and, unless keep is -1,
    // cuts the file to keep bytes. The file closes when the lambda returns, so the read that
    // follows sees the patch. A failed ASSERT here leaves the lambda, not the whole test.
    auto patched = [&](int offset, uint32_t value, int keep) {
        ASSERT_TRUE(CZoneList::Write(path, zones));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write(reinterpret_cast<const char*>(&value), 4);
        if (keep >= 0)
            f.resize(keep);
    };
    using R = CZoneList::ReadResult;
    const int eof = CFileException::endOfFile;
    // Offset 96 is the zone count, the last four bytes of the header. A count of 3 would need 1780
    // bytes where the file has 1220. A count of 0xFFFFFFFF times 560 does not fit in 32 bits, so a
    // wrapped size must not make the file look long enough.
    const struct {
        int offset;
        uint32_t value;
        int keep;
        CZoneList::ReadResult result;
        int cause; // of a file error
    } cases[] = {
        {4, 1, -1, R::Ok, 0},
        {4, 3, -1, R::WrongVersion, 0},
        {8, 1, -1, R::WrongVersion, 0},
        {12, 0xAA03, -1, R::WrongType, 0},
        {0, 0x12345678, -1, R::WrongType, 0},
        {96, 3, -1, R::FileError, eof},                  // more zones announced than the file holds
        {96, 2, 100 + 560 + 100, R::FileError, eof},     // cut short inside the second zone
        {96, 0xFFFFFFFF, -1, R::FileError, eof},
        {96, 2, 98, R::FileError, eof},                  // ends inside the count
        {4, 2, 60, R::FileError, eof},                   // ends inside the header
    };
    for (const auto& c : cases) {
        patched(c.offset, c.value, c.keep);
        // One zone here against two in the file, so a read that fails halfway and still touches
        // the target changes the size.
        CZoneList::Zones kept = Numbered(1);
        CFileException error;
        EXPECT_EQ(CZoneList::Read(path, &kept, &error), c.result) << c.offset << " " << c.value;
        if (c.result != R::Ok) {
            EXPECT_EQ(kept.size(), 1u); // a refused file changes nothing
        }
        if (c.result == R::FileError) {
            EXPECT_EQ(error.m_cause, c.cause) << c.offset << " " << c.value << " " << c.keep;
        }
    }
    CZoneList::Zones none;
    CFileException error;
    EXPECT_EQ(CZoneList::Read(dir.filePath(QStringLiteral("absent.crg")), &none, &error), R::FileError);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ENOENT);
    // A missing folder is reported as fileNotFound on writing too, the same cause as a missing
    // file on reading.
    EXPECT_FALSE(CZoneList::Write(dir.filePath(QStringLiteral("no/such/folder/z.crg")), zones, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST(AttenuationTable, FilesSortingAndInterpolation)
{
    QTemporaryDir dir;
    const std::vector<TAGAttenPoint> points{{0.5f, 90.0f}, {1.5f, 72.25f}, {3.0f, 60.0f}};
    // The upper-case extension checks that the choice of ';' for csv ignores case; the txt file
    // gets '|'.
    for (const char* name : {"t.csv", "t.CSV", "t.txt"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(CAttenTableFile::Write(path, points));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Stops the test before the byte order mark is indexed in a file that is too short.
        ASSERT_GE(bytes.size(), 2);
        EXPECT_EQ(uchar(bytes[0]), 0xFF);
        EXPECT_EQ(uchar(bytes[1]), 0xFE);
        // Skips the two bytes of the mark and halves the rest to count UTF-16 units. The units are
        // taken in the host's byte order, so the check expects a little-endian machine.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        const bool csv = QString::fromLatin1(name).endsWith(QStringLiteral("csv"), Qt::CaseInsensitive);
        EXPECT_TRUE(text.contains(csv ? QStringLiteral("\r\n1.50 ; 72.25\r\n") : QStringLiteral("\r\n1.50 | 72.25\r\n")))
            << name;
        EXPECT_TRUE(text.startsWith(csv ? QStringLiteral("Расстояние (м) ; Амплитуда (дБ)\r\n")
                                        : QStringLiteral("Расстояние (м) | Амплитуда (дБ)\r\n")));
        // The dummy point must be gone after the read, which replaces the contents instead of
        // appending.
        std::vector<TAGAttenPoint> read{{9, 9}};
        ASSERT_TRUE(CAttenTableFile::Read(path, &read));
        ASSERT_EQ(read.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // The points survive the text form because none has more than the two decimals that
            // are written.
            EXPECT_FLOAT_EQ(read[i].fDist, points[i].fDist);
            EXPECT_FLOAT_EQ(read[i].fAmp, points[i].fAmp);
        }
    }
    // An ANSI file with a '|' table read as ';' stops at once; unreadable numbers read as 0.
    const QString ansi = dir.filePath(QStringLiteral("a.txt"));
    {
        QFile f(ansi);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The title line is passed over, "2 | 70" gives a point and "x | y" gives 0 and 0. The
        // line without a separator ends the table, so "3 | 50" is not read and two points remain.
        f.write("title\r\n2 | 70\r\nx | y\r\nno separator\r\n3 | 50\r\n");
    }
    std::vector<TAGAttenPoint> read;
    ASSERT_TRUE(CAttenTableFile::Read(ansi, &read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FLOAT_EQ(read[0].fAmp, 70.0f);
    EXPECT_FLOAT_EQ(read[1].fDist, 0.0f);
    // Unlike a refused zones file, a table that cannot be opened empties the target, which still
    // held the two points read above.
    EXPECT_FALSE(CAttenTableFile::Read(dir.filePath(QStringLiteral("none.csv")), &read));
    EXPECT_TRUE(read.empty());

    // Stable sort by distance, and the amplitude between, below and beyond the points.
    std::vector<TAGAttenPoint> unsorted{{2, 1}, {1, 2}, {2, 3}, {0, 4}};
    CAttenTableFile::Sort(unsorted);
    const float order[4][2] = {{0, 4}, {1, 2}, {2, 1}, {2, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(unsorted[size_t(i)].fDist, order[i][0]);
        EXPECT_EQ(unsorted[size_t(i)].fAmp, order[i][1]);
    }
    EXPECT_FLOAT_EQ(AttenAmpAt(points.data(), 3, 0.1f), 90.0f);
    EXPECT_FLOAT_EQ(AttenAmpAt(points.data(), 3, 4.0f), 60.0f);
    // 1.0 lies midway between 0.5 and 1.5, so the result is the mean of 90 and 72.25. Outside the
    // table the nearest end point's amplitude holds.
    EXPECT_FLOAT_EQ(AttenAmpAt(points.data(), 3, 1.0f), 81.125f);
    // With a count of 0 the null pointer must not be read, and the amplitude is 0.
    EXPECT_FLOAT_EQ(AttenAmpAt(nullptr, 0, 1.0f), 0.0f);
}

TEST(EfClusterWords, SettingsRideInTheHighHalves)
{
    CEfClusterWords::Words words{};
    CEfClusterWords::Words low;
    SEfSettings s;
    // A word without settings has a zero high half, so zero percents, limits and smoothing are
    // replaced by defaults, while a zero flag simply means off.
    CEfClusterWords::Split(words, &low, &s); // all zero: the defaults
    EXPECT_EQ(s.nWhPercent, 32);
    EXPECT_EQ(s.nWhMax, 80);
    EXPECT_EQ(s.nSmoothing, 3);
    EXPECT_EQ(s.nWcPercent, 65);
    EXPECT_EQ(s.nWcMin, 20);
    EXPECT_EQ(s.bWh, 0);

    // Each word gets a different value, 1, 11, 21 and so on, so two words swapped by Join or Split
    // would be noticed.
    for (int i = 0; i < 15; ++i)
        low[size_t(i)] = 10 * i + 1;
    // The low half of -5 is 0xFFFB. Join must keep its upper sign bits out of the settings, and
    // Split must extend the sign again.
    low[2] = -5; // a negative low half survives
    SEfSettings t{40, 1, 90, 7, 55, 1, 25};
    words = CEfClusterWords::Join(low, t);
    // The percent takes the lower byte of the high half and the flag the bit above it: 40 | 256 is
    // 296, or 0x128, so the whole word is 0x01280001.
    EXPECT_EQ(uint32_t(words[0]), (uint32_t(40 | (1 << 8)) << 16) | 1u);
    EXPECT_EQ(uint32_t(words[5]) >> 16, uint32_t(55 | (1 << 8)));
    EXPECT_EQ(words[3], 31); // not a carrying word: whole
    CEfClusterWords::Words back;
    SEfSettings u;
    CEfClusterWords::Split(words, &back, &u);
    EXPECT_EQ(back, low);
    EXPECT_EQ(u.nWhPercent, 40);
    EXPECT_EQ(u.bWh, 1);
    EXPECT_EQ(u.nWhMax, 90);
    EXPECT_EQ(u.nSmoothing, 7);
    EXPECT_EQ(u.nWcPercent, 55);
    EXPECT_EQ(u.bWc, 1);
    EXPECT_EQ(u.nWcMin, 25);
}

TEST(ZoneNames, SuffixRules)
{
    // For kinds 2 and 3 an index k below the boundary gets no suffix. Kind 3 alternates between 1
    // and 2 past the boundary when triads are on and the run is not 0; otherwise k = 5 gives 1
    // instead of 2. For kind 2 with one side, image 1 gets 2 and image 3 gets 0.
    const struct {
        int kind;
        bool triads;
        int k, c, boundary, run;
        bool oneSide;
        int suffix;
    } cases[] = {
        {1, true, 2, 1, 0, 0, false, 1}, {1, true, 0, 0, 0, 0, false, 0}, // planar: the image number
        {3, true, 2, 0, 2, 3, false, 1}, {3, true, 3, 0, 2, 3, false, 2}, {3, true, 4, 0, 2, 3, false, 1},
        {3, true, 5, 0, 2, 3, false, 2}, {3, true, 6, 0, 2, 3, false, 1}, {3, true, 9, 0, 2, 3, false, 1},
        {3, true, 1, 0, 2, 3, false, 0}, {3, false, 5, 0, 2, 3, false, 1}, {3, true, 5, 0, 2, 0, false, 1},
        {2, true, 5, 3, 2, 0, true, 0},  {2, true, 5, 1, 2, 0, true, 2},  {2, true, 5, 1, 2, 0, false, 1},
        {2, true, 1, 1, 2, 0, false, 0}, {4, true, 7, 3, 0, 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZoneSelectDlg::PointSuffix(c.kind, c.triads, c.k, c.c, c.boundary, c.run, c.oneSide), c.suffix)
            << c.kind << " k=" << c.k;
}

TEST(LinearBars, ShownValueAndBack)
{
    // Each unit's pair of conversions is an inverse division. Unit 1 gives 100 / 50 = 2, and 100 /
    // 3 becomes 33 bars; unit 2 gives 400 / 100 = 4, and 400 / 8 = 50; unit 3 divides the length,
    // 1000 / 100 = 10, and 1000 / 3 becomes 333. Unit 0 is the bar count itself, with 12.4 cut to
    // 12.
    const struct {
        int unit, channels, length, bars;
        float shown, entered;
        int barsAfter;
    } cases[] = {
        {2, 5, 1000, 100, 4.0f, 8.0f, 50},
        {3, 5, 1000, 100, 10.0f, 3.0f, 333},
        {1, 5, 1000, 50, 2.0f, 3.0f, 33},
        {0, 5, 1000, 40, 40.0f, 12.4f, 12},
        {7, 5, 1000, 40, 40.0f, 3.0f, 40}, // another unit leaves the bars
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CLinearLocSetupDlg::BarsShown(c.bars, c.unit, c.channels, c.length), c.shown);
        // The present bar count goes in last as the fallback: for unit 7 the entered 3 is ignored
        // and 40 comes back.
        EXPECT_EQ(CLinearLocSetupDlg::BarsFromShown(c.entered, c.unit, c.channels, c.length, c.bars), c.barsAfter);
    }
}

TEST(SetupRules, LeastChannelsFileInfoAndFileNames)
{
    // The antenna can change the minimum, as for type 1 with 4 or 3, and for type 3 the variant
    // does too: antenna 1 needs 4 channels with variant 2 but 1 with variant 0.
    const struct {
        int type, antenna, variant, least;
    } least[] = {{0, 1, 0, 2}, {1, 0, 0, 4}, {1, 1, 0, 3}, {9, 0, 0, 4}, {4, 0, 0, 4}, {4, 1, 0, 3},
                 {7, 0, 0, 0}, {7, 1, 0, 0}, {5, 1, 0, 4}, {2, 2, 0, 3}, {2, 1, 0, 1}, {3, 2, 2, 3},
                 {3, 1, 2, 4}, {3, 1, 0, 1}, {8, 1, 0, 1}, {6, 1, 0, 2}};
    for (const auto& c : least) {
        CGroup g;
        g.m_nType = c.type;
        g.m_nAntenna = c.antenna;
        g.m_nSchemeVariant = c.variant;
        EXPECT_EQ(CLinearLocSetupDlg::LeastChannels(g), c.least) << c.type;
    }
    // The version is packed by bytes: the major number in bits 8 to 15, the minor in bits 16 to 23
    // and a letter in the top byte. The minor is printed with two digits, so 3, 5 and 'b' read
    // 3.05b.
    const uint32_t version = (3u << 8) | (5u << 16) | (uint32_t('b') << 24);
    EXPECT_EQ(CLinearLocSetupDlg::FileInfoText(QStringLiteral("/d/a.lfg"), version),
              QStringLiteral("Файл /d/a.lfg сохранен в ПО Zelkor версии 3.05b."));

    // A trailing dot is not doubled, and an extension already there is kept. The dot in the folder
    // "/d.x" does not count as an extension, so "res" is still completed.
    const struct {
        const char* in;
        const char* out;
    } names[] = {{"result", "result.zkd"}, {"result.", "result.zkd"}, {"a.txt", "a.txt"}, {"", ".zkd"},
                 {"/d.x/res", "/d.x/res.zkd"}};
    for (const auto& n : names)
        EXPECT_EQ(CLocFilterDlg::CompleteFileName(QString::fromUtf8(n.in), QStringLiteral("zkd")),
                  QString::fromUtf8(n.out));
}

TEST(SensorPoints, UsesOfAChannelBecomeImages)
{
    // The fields are channel, image, X, Y and colour. Old points are matched by channel and image
    // together, which lets the two uses of channel 3 keep separate coordinates.
    const std::vector<CLocalPoint> old{{3, 0, 100, 200, 77}, {3, 1, 300, 400, 77}, {5, 0, 9, 9, 1}};
    // Channel 3 twice, channel 5 dropped, channel 1 new.
    std::vector<int32_t> counts(8, 0);
    counts[3] = 2;
    counts[1] = 1;
    std::vector<CLocalPoint> pts = CSensorSelectDlg::BuildPoints(counts, 8, old);
    ASSERT_EQ(pts.size(), 3u);
    // Points come out in ascending channel order, so the new channel 1 precedes channel 3, and
    // having no old point it starts at 0.
    EXPECT_EQ(pts[0].nChannel, 1);
    EXPECT_EQ(pts[0].nX, 0);
    EXPECT_EQ(pts[1].nChannel, 3);
    EXPECT_EQ(pts[1].nImage, 0);
    EXPECT_EQ(pts[1].nX, 100);
    EXPECT_EQ(pts[1].nColor, 0); // the last word is not taken
    EXPECT_EQ(pts[2].nImage, 1);
    EXPECT_EQ(pts[2].nY, 400);
    // One use of channel 3 less: image 0 keeps its coordinates, image 1 is gone.
    counts[3] = 1;
    pts = CSensorSelectDlg::BuildPoints(counts, 8, old);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].nX, 100);
    // Counts beyond the system's channels make no point.
    std::vector<int32_t> beyond(12, 0);
    // The vector has 12 entries but the system 8 channels: the channel count passed in sets the
    // limit, not the length of the vector.
    beyond[10] = 1;
    EXPECT_TRUE(CSensorSelectDlg::BuildPoints(beyond, 8, old).empty());
}

} // namespace
