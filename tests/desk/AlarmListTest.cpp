// The alarm list: its files written and read back byte for byte, damaged and foreign files refused
// with the list kept, configuration block 12, and the manager's commands on a selection.
#include "AlarmList.h"
#include "BoxRecorder.h"

#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "kernel/Kernel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// A record named by its letter, with a condition and a marker so that its bytes are not all zero.
TAGAlarmData Named(const QString& name)
{
    // Value-initialisation zeroes every member that is not set below, so the sound, picture and
    // put-out settings start switched off.
    TAGAlarmData a{};
    CopyWideToAnsi(name, a.szName, int(sizeof a.szName));
    // A condition without a parameter carries -1 here and keeps bUse at 0; the editor's records
    // have the same form.
    for (TAGFilterCond& c : a.Cond)
        c.nParam = -1;
    a.Cond[0].nParam = 5;
    a.Cond[0].bUse = 1;
    a.Cond[0].nBounds[0] = 1;
    // A one-letter name gives 41.0, so the records built by Make differ only in szName, and a
    // swapped or lost record shows in its name.
    a.Cond[0].dMin[0] = 40.0 + name.size();
    a.bMarker = 1;
    a.bEnabled = 1;
    // 0xFFFF and -1 stand for no group and no section; the manager's row leaves its group and
    // section columns empty for them.
    a.nGroup = 0xFFFF;
    a.nSection = -1;
    return a;
}

QString NameOf(const TAGAlarmData& a)
{
    return CopyAnsiToWide(a.szName, int(sizeof a.szName));
}

// The bytes are copied, so the result can serve as a snapshot that later changes to the list do
// not touch.
QByteArray Bytes(const void* p, size_t n)
{
    return QByteArray(static_cast<const char*>(p), qsizetype(n));
}

// Googletest builds a new fixture for each test, so files, recorded message boxes and kernel never
// carry over. The tests work on lists of one-letter records: Make turns a string into a list and
// Names turns the list back, so an order of records can be compared as plain text.
class AlarmListTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without its
    // temporary folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A list of the names, one letter each.
    CAlarmList Make(const QString& letters)
    {
        // The list is handed the address of the fixture's kernel, which outlives the lists a test
        // body creates.
        CAlarmList list(&kernel);
        // One record per character, in order; an empty string gives an empty list, which the
        // selection cases use.
        for (QChar c : letters)
            list.Append(Named(QString(c)));
        return list;
    }
    static QString Names(const CAlarmList& list)
    {
        QString s;
        for (UINT i = 0; i < list.GetCount(); ++i)
            s += NameOf(list.Record(i));
        return s;
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // ASSERT_* needs a function returning void and leaves only this helper, not the calling test.
    // The file is closed when f goes out of scope, so a load that follows finds all the bytes.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as an empty array, so the size checks fail for a missing
    // file too.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    BoxRecorder boxes;
    CKernel kernel;
};

} // namespace

// The expected file is assembled here piece by piece and compared with what SaveFile wrote: 96
// bytes of header, a 4-byte count, then 1080 bytes per record. Reading it back must give the same
// record bytes.
TEST_F(AlarmListTest, ListFilesAreWrittenAsTheHeaderTheCountAndTheRecordsAndReadBackWhole)
{
    CAlarmList list = Make(QStringLiteral("ABC"));
    // A name only UTF-16 holds travels in the record's own bytes.
    CopyWideToAnsi(QStringLiteral("Тревога ✓"), list.Record(1).szName, 80);
    list.Record(2).bReserved1016[63] = 0x5A; // reserved bytes are kept as they are
    const QString path = Path("three.alr");
    ASSERT_TRUE(list.SaveFile(path));

    // The arguments are the file kind, the version and the sub-version; they land at offsets 12, 4
    // and 8 of the header.
    const TAG_FILE_HEADER head = CFileHeaders::MakeFileHeader(0xAA09, 1, 0);
    QByteArray expected = Bytes(&head, sizeof head);
    const uint32_t count = 3;
    expected += Bytes(&count, 4);
    expected += Bytes(list.GetData(), 3 * sizeof(TAGAlarmData));
    const QByteArray written = Read(path);
    // 3340 bytes. The literal 1080 also pins sizeof(TAGAlarmData): a changed record layout would
    // fail here instead of silently changing the file format.
    ASSERT_EQ(written.size(), 100 + 3 * 1080);
    EXPECT_EQ(written, expected);
    // Four little-endian 32-bit fields: magic 0xAA551313, version 1, sub-version 0 and kind
    // 0xAA09.
    EXPECT_EQ(written.left(16), QByteArray::fromHex("131355aa010000000000000009aa0000"));
    EXPECT_EQ(written.mid(16, 80), QByteArray(80, '\0'));

    // The target starts with two other records, which shows that loading replaces the list and
    // does not append to it.
    CAlarmList back = Make(QStringLiteral("XY"));
    ASSERT_TRUE(back.LoadFile(path));
    ASSERT_EQ(back.GetCount(), 3u);
    EXPECT_EQ(Bytes(back.GetData(), 3 * 1080), Bytes(list.GetData(), 3 * 1080));
    EXPECT_EQ(NameOf(back.Record(1)), QStringLiteral("Тревога ✓"));

    // An empty list is a valid file of 100 bytes and reads back as an empty list.
    CAlarmList empty(&kernel);
    ASSERT_TRUE(empty.SaveFile(Path("empty.alr")));
    EXPECT_EQ(Read(Path("empty.alr")).size(), 100);
    ASSERT_TRUE(back.LoadFile(Path("empty.alr")));
    EXPECT_EQ(back.GetCount(), 0u);
    EXPECT_EQ(back.GetData(), nullptr);

    // Saving over an existing file replaces it.
    ASSERT_TRUE(empty.SaveFile(path));
    EXPECT_EQ(Read(path).size(), 100);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

// Each case derives a damaged file from one good file of two records and loads it into a list of
// three. A refused load has to return false, show exactly one box and leave the old records byte
// for byte.
TEST_F(AlarmListTest, DamagedOrForeignFilesAreRefusedAndTheListStays)
{
    const QString good = Path("good.alr");
    ASSERT_TRUE(Make(QStringLiteral("PQ")).SaveFile(good));
    const QByteArray bytes = Read(good);
    ASSERT_EQ(bytes.size(), 100 + 2 * 1080);
    // Works on a copy, so the good bytes stay intact for the next case. Useful offsets are 0 for
    // the magic, 4 for the version, 8 for the sub-version, 12 for the kind and 96 for the record
    // count.
    auto patched = [&bytes](int offset, uint32_t value) {
        QByteArray b = bytes;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };

    const QString wrongType = QStringLiteral("Неверный тип файла!\nЧтение невозможно.");
    const QString wrongVersion = QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена.");
    const QString cut = QStringLiteral("Неожиданный конец файла.");
    struct SCase {
        std::string name;
        QByteArray bytes; // empty with absent: no file at all
        bool absent;
        QString message;
        bool namesPath; // the message is a file error naming the file
    };
    // A count of 2^29 + 2 claims what a 32-bit length computation would take for the 2 records.
    const uint32_t wrapping = (1u << 29) + 2;
    // Too few bytes count as an unexpected end, while bytes left over after the counted records
    // count as a wrong type. The wrapping case needs 64-bit arithmetic: (2^29 + 2) * 1080 is 135 *
    // 2^32 + 2160, and its low 32 bits are just the 2160 bytes that two records really take.
    const std::vector<SCase> cases{
        {"no such file", {}, true, QStringLiteral("Файл не найден."), true},
        {"a zero-length file", QByteArray(), false, cut, true},
        {"cut inside the header", bytes.left(50), false, cut, true},
        {"cut before the count", bytes.left(96), false, cut, true},
        {"cut inside the count", bytes.left(98), false, cut, true},
        {"cut inside the second record", bytes.left(100 + 1080 + 500), false, cut, true},
        {"cut after the first record", bytes.left(100 + 1080), false, cut, true},
        {"a count beyond the records", patched(96, 3), false, cut, true},
        {"a count that wraps round in 32 bits", patched(96, wrapping), false, cut, true},
        {"an absurd count", patched(96, 0xFFFFFFFF), false, cut, true},
        {"a count short of the records", patched(96, 1), false, wrongType, false},
        {"bytes behind the records", bytes + QByteArray(7, '\1'), false, wrongType, false},
        {"another magic", patched(0, 0xAA551314), false, wrongType, false},
        {"a project file's kind", patched(12, 0xAA06), false, wrongType, false},
        {"version 2", patched(4, 2), false, wrongVersion, false},
        {"sub-version 1", patched(8, 1), false, wrongVersion, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("damaged.alr");
        // The cases share one path, so the previous file goes first; otherwise a case without a
        // file would find the leftover of another.
        QFile::remove(path);
        if (!c.absent)
            Write(path, c.bytes);
        // Three records against the file's two, with other letters, so even a partly applied load
        // would show.
        CAlarmList list = Make(QStringLiteral("ABC"));
        const QByteArray before = Bytes(list.GetData(), 3 * 1080);
        boxes.Clear();
        EXPECT_FALSE(list.LoadFile(path));
        // Fatal on purpose: the next line reads 3 * 1080 bytes from the list and would run past
        // the end of a shorter one.
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(Bytes(list.GetData(), 3 * 1080), before);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(c.message)) << boxes.texts[0].toStdString();
        // Checked both ways: an unexpected end or a missing file names the path, a wrong type or
        // version must not.
        EXPECT_EQ(boxes.texts[0].contains(path), c.namesPath) << boxes.texts[0].toStdString();
    }

    // Bytes 16 to 95 of the header are not looked at.
    boxes.Clear();
    CAlarmList list(&kernel);
    Write(Path("flags.alr"), patched(20, 0xFFFFFFFF));
    EXPECT_TRUE(list.LoadFile(Path("flags.alr")));
    EXPECT_EQ(Names(list), QStringLiteral("PQ"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The parent folders do not exist and SaveFile does not create them, so the save fails with one
// box naming the path and leaves no file.
TEST_F(AlarmListTest, AFailedSaveIsReportedWithTheFile)
{
    CAlarmList list = Make(QStringLiteral("AB"));
    boxes.Clear();
    const QString nowhere = Path("no/such/folder/x.alr");
    EXPECT_FALSE(list.SaveFile(nowhere));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(nowhere)) << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

// Unlike a list file, the block has neither header nor count; the number of records follows from
// its size alone.
TEST_F(AlarmListTest, BlockTwelveHoldsTheRecordsBackToBack)
{
    const CAlarmList list = Make(QStringLiteral("ABC"));
    const std::vector<uint8_t> block = list.ToBlock();
    ASSERT_EQ(block.size(), 3u * 1080);
    EXPECT_EQ(std::memcmp(block.data(), list.GetData(), block.size()), 0);

    // A remainder is ignored; a block without a whole record is not taken.
    std::vector<uint8_t> longer = block;
    // 1079 is the longest remainder that is still no whole record: 4319 / 1080 gives 3. The 0xEE
    // filler would show up in the block if any of it were taken.
    longer.resize(block.size() + 1079, 0xEE);
    CAlarmList restored(&kernel);
    ASSERT_TRUE(restored.FromBlock(longer.data(), longer.size()));
    EXPECT_EQ(restored.ToBlock(), block);
    // Both refused calls must leave the list alone, which the check of the names after them
    // confirms.
    EXPECT_FALSE(restored.FromBlock(block.data(), 1079));
    EXPECT_FALSE(restored.FromBlock(nullptr, 0));
    EXPECT_EQ(Names(restored), QStringLiteral("ABC"));
    EXPECT_TRUE(CAlarmList().ToBlock().empty());
}

// Each case runs one command on a new list and checks the resulting order and the rows returned as
// the new selection. Selections may be unsorted, repeat a row or name rows that do not exist.
TEST_F(AlarmListTest, TheManagersCommandsOnASelection)
{
    struct SCase {
        const char* command;
        const char* before;
        std::vector<UINT> selection;
        const char* after;
        std::vector<UINT> selected; // the rows the command leaves selected
    };
    // Copying {2, 0, 2, 9} from ABC appends A and C: rows are taken in ascending order, a repeated
    // row once, and row 9 is dropped. Moving {2, 3, 5} up in ABCDEF lets the run CD pass B, giving
    // ACDBEF, then F pass E, giving ACDBFE with rows 1, 2 and 4 selected.
    const std::vector<SCase> cases{
        // Copies go to the end in the order of the selection and become the selection.
        {"copy", "ABCDEF", {1, 4}, "ABCDEFBE", {6, 7}},
        {"copy", "ABC", {2, 0, 2, 9}, "ABCAC", {3, 4}},
        {"copy", "", {0}, "", {}},
        // A run at the edge stays; the row a run passes goes to its other end.
        {"up", "ABCDEF", {0, 2}, "ACBDEF", {0, 1}},
        {"up", "ABCDEF", {2, 3, 5}, "ACDBFE", {1, 2, 4}},
        {"up", "ABCDEF", {0, 1, 2}, "ABCDEF", {0, 1, 2}},
        {"up", "", {0}, "", {}},
        {"down", "ABCDEF", {5, 3}, "ABCEDF", {4, 5}},
        {"down", "ABCDEF", {0, 2, 3}, "BAECDF", {1, 3, 4}},
        {"down", "ABC", {7}, "ABC", {}},
        // The selected records go, the others keep their order.
        {"remove", "ABCDEF", {1, 4}, "ACDF", {}},
        {"remove", "ABC", {0, 1, 2}, "", {}},
        {"remove", "ABC", {}, "ABC", {}},
        {"remove", "", {0}, "", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.before);
        CAlarmList list = Make(QString::fromLatin1(c.before));
        // Stays empty for remove, which returns no rows but a bool telling whether the list
        // changed.
        std::vector<UINT> selected;
        // Held as std::string so that the comparisons below look at the text and not at pointers.
        const std::string command = c.command;
        if (command == "copy")
            selected = list.Copy(c.selection);
        else if (command == "up")
            selected = list.MoveUp(c.selection);
        else if (command == "down")
            selected = list.MoveDown(c.selection);
        else
            EXPECT_EQ(list.Remove(c.selection), std::string(c.before) != c.after);
        EXPECT_EQ(Names(list), QString::fromLatin1(c.after));
        EXPECT_EQ(selected, c.selected);
    }

    // The frame's array handed in is copied; an empty one is a valid list.
    const CAlarmList source = Make(QStringLiteral("AB"));
    CAlarmList copy(&kernel);
    EXPECT_EQ(
        copy.SetAlarmData(source.GetCount(), source.GetData(), QStringLiteral("CAlarmMan::SetAlarmData")),
        TRUE);
    EXPECT_EQ(Names(copy), QStringLiteral("AB"));
    // A null array is accepted with a count of 0 and empties the list, whereas FromBlock refuses a
    // null block.
    EXPECT_EQ(copy.SetAlarmData(0, nullptr, QStringLiteral("CAlarmMan::SetAlarmData")), TRUE);
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// RowTexts gets everything outside the record through SRowEnv, so groups, sections and the sound
// output can be played by lambdas. A notice shows "+" when it works, "--" when it is off and "-- (
// + )" when it is switched on but cannot work. Column 0 shows "+" only for an active alarm with at
// least one working notice.
TEST_F(AlarmListTest, TheManagersRowsTellWhichNoticesWork)
{
    const QString wave = Path("bell.wav");
    // Four bytes are enough, since the row asks only whether the file exists.
    Write(wave, QByteArray("RIFF"));
    CAlarmList::SRowEnv env;
    env.fileExists = [](const QString& p) { return QFile::exists(p); };
    env.bAudioOutput = true;
    // Groups count from 0, so 2 is the last one and group 3 lies beyond the groups. The same
    // number is the "/ 3" in the group column.
    env.nGroups = 3;
    env.groupName = [](uint32_t g) { return QStringLiteral("G%1").arg(g); };
    // Group 1 shows its section 4 itself; section 5 of group 1 is shown by picture group 2;
    // section 6 by a picture group that does not exist.
    env.section = [](uint32_t group, int32_t section, QString* name, uint32_t* picture) {
        // Section 9 ends here: the notice cannot work, and the group and section columns stay
        // empty.
        if (group != 1 || section < 4 || section > 6)
            return false;
        *name = QStringLiteral("S%1").arg(section);
        *picture = section == 4 ? 1 : section == 5 ? 2 : 7;
        return true;
    };
    auto alarm = [&](uint8_t active, uint8_t marker, uint8_t sound, const QString& file, int8_t picture,
                     uint16_t group, int32_t section, uint8_t putOut) {
        TAGAlarmData a = Named(QStringLiteral("N"));
        a.bEnabled = active;
        a.bMarker = marker;
        a.bSound = sound;
        CopyWideToAnsi(file, a.szSound, 260);
        a.nPicture = picture;
        a.nGroup = group;
        a.nSection = section;
        a.bPutOut = putOut;
        return a;
    };
    const QString gone = Path("gone.wav");
    struct SCase {
        const char* name;
        TAGAlarmData a;
        bool audio;
        QStringList texts; // columns 0, 2, 4, 5, 6, 7, 8
    };
    // Column 6 names the group that shows the section, numbered from 1: section 5 of group 1 is
    // shown by picture group 2, hence "3.G2 / 3". Column 8 reads Off when the section is put out
    // and On otherwise, and stays empty while the picture flag is off, even though columns 6 and 7
    // are still filled.
    const std::vector<SCase> cases{
        {"inactive", alarm(0, 1, 0, {}, 0, 0xFFFF, -1, 0), true, {"--", "--", "+", "--", "", "", ""}},
        {"a playable sound",
         alarm(1, 0, 1, wave, 0, 0xFFFF, -1, 0),
         true,
         {"+", "+", "--", "--", "", "", ""}},
        {"a deleted sound file and nothing else",
         alarm(1, 0, 1, gone, 0, 0xFFFF, -1, 0),
         true,
         {"-- ( + )", "-- ( + )", "--", "--", "", "", ""}},
        {"no sound output",
         alarm(1, 0, 1, wave, 0, 0xFFFF, -1, 0),
         false,
         {"-- ( + )", "-- ( + )", "--", "--", "", "", ""}},
        {"a section its group shows",
         alarm(1, 0, 0, {}, 1, 1, 4, 1),
         true,
         {"+", "--", "--", "+", "2.G1 / 3", "S4", "Off"}},
        {"a section another picture group shows",
         alarm(1, 0, 0, {}, 1, 1, 5, 0),
         true,
         {"+", "--", "--", "+", "3.G2 / 3", "S5", "On"}},
        {"a section of a picture group that does not exist",
         alarm(1, 0, 0, {}, 1, 1, 6, 0),
         true,
         {"-- ( + )", "--", "--", "-- ( + )", "", "", ""}},
        {"a section not found",
         alarm(1, 1, 0, {}, 1, 1, 9, 0),
         true,
         {"+", "--", "+", "-- ( + )", "", "", ""}},
        {"all sections",
         alarm(1, 0, 0, {}, 1, 2, -2, 1),
         true,
         {"+", "--", "--", "+", "3.G2 / 3", "все", "Off"}},
        {"all sections while the flag is off",
         alarm(1, 1, 0, {}, 0, 2, -2, 0),
         true,
         {"+", "--", "+", "--", "3.G2 / 3", "все", ""}},
        {"a group beyond the groups",
         alarm(1, 0, 0, {}, 1, 3, -2, 0),
         true,
         {"-- ( + )", "--", "--", "-- ( + )", "", "", ""}},
    };
    // A group name the operator typed with per-cent signs is shown as typed.
    {
        // A copy, so the cases below keep the G0 to G2 names. A further QString::arg call on a
        // text already holding this name would take its %3 for a placeholder.
        CAlarmList::SRowEnv named = env;
        named.groupName = [](uint32_t) { return QStringLiteral("Шов %3 A"); };
        EXPECT_EQ(CAlarmList::RowTexts(alarm(1, 0, 0, {}, 1, 1, 4, 0), named).value(6), QStringLiteral("2.Шов %3 A / 3"));
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        env.bAudioOutput = c.audio;
        const QStringList t = CAlarmList::RowTexts(c.a, env);
        // Fatal because the next lines index up to t[8].
        ASSERT_EQ(t.size(), CAlarmList::ROW_COLUMNS);
        EXPECT_EQ((QStringList{t[0], t[2], t[4], t[5], t[6], t[7], t[8]}), c.texts)
            << t.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(t[1], QStringLiteral("N"));
        // The path is shown whatever the state of the sound, so a row with a deleted file still
        // tells which file is missing.
        EXPECT_EQ(t[3], CopyAnsiToWide(c.a.szSound, 260));
    }
}
