// The calibration settings record and the .clb file: defaults, the exact bytes of a written file,
// the round trip, what reading mends, and damaged files refused with the set unchanged.
#include "BoxRecorder.h"
#include "FakeCalibrEnv.h"

#include "CalibrParams.h"
#include "CalibrSettings.h"

#include "files/FileHeaders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Saves a known calibration set into a temporary folder, then checks either the raw bytes of the
// file or a second set loaded from it. The refusal tests take the bytes of a good file, patch or
// cut them, and load the result into a set that already holds other data. What the code under test
// reports is seen through two recorders: file errors land in env.fileErrors and message box texts
// in boxes. The literal offsets hold for the set that Example() builds, so a change to its lists
// or blobs shifts the offsets of what follows them.
uint32_t U32At(const QByteArray& b, int offset)
{
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + offset, 4);
    return v;
}

// Overwrites four bytes in place without a bounds check, so the offset must lie at least four
// bytes before the end. The non-const data() call detaches a shared QByteArray, which keeps the
// array it was copied from unchanged.
void PutU32(QByteArray& b, int offset, uint32_t v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

// A file that cannot be opened gives an empty array, the same as an empty file; the size checks in
// the tests catch both.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, not
// the calling test. The file is closed when f goes out of scope, so a Load that follows finds the
// bytes on disk.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Compares raw bytes, run-time ranges included, so a record that went through Load only matches
// one whose run-time bytes were cleared as well.
bool SameRecord(const TAGCalibrParams& a, const TAGCalibrParams& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class ClbFileTest : public ::testing::Test
{
protected:
    // The set of the worked example: lists of 3, 2 and 0 channels and blobs of 0, 10 and 0 bytes.
    static CCalibrSettings Example()
    {
        CCalibrSettings s;
        // With 16 channels the highest valid index is 15, which both lists use as their boundary
        // entry.
        s.SetNew(16);
        s.m_ChanList = {0, 3, 15};
        s.m_EmitList = {3, 15};
        s.m_strStatFile = QStringLiteral("/data/run01.zkd");
        s.m_strProfile = QStringLiteral("Калибровка");
        const uint8_t blob2[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const uint8_t one = 0;
        const uint32_t lengths[3] = {0, 10, 0};
        // The lengths go with the three block pointers in order. The first block has a real
        // pointer with length 0 and the third a null pointer with length 0; both end up in the
        // file as a bare zero length.
        s.SetCfgBlocks(&one, blob2, nullptr, lengths);
        return s;
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The test framework builds a new fixture for each test, so the folder, the environment and
    // the recorded boxes start fresh. The folder and its files go away with the fixture.
    QTemporaryDir dir;
    FakeCalibrEnv env;
    BoxRecorder boxes;
};

TEST(CalibrParamsTest, DefaultsAndComputations)
{
    const TAGCalibrParams p = CCalibrParams::Defaults();
    EXPECT_EQ(p.MaxSensorDist, 1000u);
    EXPECT_EQ(p.MinVelocity, 2800u);
    EXPECT_EQ(p.PackHits, 1);
    EXPECT_EQ(p.MinReceivers, 1u);
    EXPECT_EQ(p.NT.Gain, 60u);
    EXPECT_EQ(p.NT.QualDuration, 15u);
    EXPECT_FLOAT_EQ(p.NT.ASL.Min, 20.0f);
    EXPECT_FLOAT_EQ(p.NT.STD.QualDenominator, 10.0f);
    EXPECT_EQ(p.NT.ThreshMode, 1u);
    EXPECT_EQ(p.CT.TrialCount, 2u);
    EXPECT_EQ(p.CT.GainMin, 26u);
    EXPECT_EQ(p.Q.Par[0].Weight, 250u);
    EXPECT_EQ(p.Q.Par[6].Weight, 200u);
    EXPECT_FLOAT_EQ(p.Q.Par[4].MinLevel, 0.5f);
    // The default record carries no computed norm; ComputeNorm derives it from the weights below.
    EXPECT_FLOAT_EQ(p.Q.Norm, 0.0f);
    EXPECT_EQ(p.EmitCount, 7u);
    EXPECT_EQ(p.Reserved672, 75);
    EXPECT_EQ(p.QualMultiplier, 5u);
    EXPECT_EQ(p.AskSaveStats, 1);

    // Weights 250+1000+1000+1000+500+200+200 = 4150.
    EXPECT_FLOAT_EQ(CCalibrParams::ComputeNorm(p), 1.0f / 4150.0f);
    // All weights are zero here, and the result is 1 instead of a division by zero.
    TAGCalibrParams zero{};
    EXPECT_FLOAT_EQ(CCalibrParams::ComputeNorm(zero), 1.0f);
    // Distance 1000 and velocity 2800 give 1000 * 1000 / 2800 = 357.14, in line with the whole 357
    // expected.
    EXPECT_EQ(CCalibrParams::PackWindowUs(p), 357u);
}

// Fills the record with a non-zero pattern so that both kinds of mistake show: a run-time byte
// left alone and a setting wiped by accident. The ranges are byte offsets with both ends included,
// so moving a field in the record breaks this test.
TEST(CalibrParamsTest, ClearRunTimeTouchesOnlyTheRunTimeRanges)
{
    TAGCalibrParams p;
    std::memset(&p, 0xA5, sizeof(p));
    CCalibrParams::ClearRunTime(p);
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    const int ranges[][2] = {{68, 115},  {176, 191}, {212, 243}, {272, 287}, {308, 339},
                             {364, 435}, {484, 531}, {596, 631}, {720, 775}};
    int zeroBytes = 0;
    for (int i = 0; i < int(sizeof(p)); ++i) {
        bool inRange = false;
        for (const auto& r : ranges)
            inRange = inRange || (i >= r[0] && i <= r[1]);
        EXPECT_EQ(b[i], inRange ? 0 : 0xA5) << "byte " << i;
        zeroBytes += inRange ? 1 : 0;
    }
    // The sum is 356 bytes. It is only reached if the record extends to byte 775, because the loop
    // stops at sizeof(p).
    EXPECT_EQ(zeroBytes, 48 + 16 + 32 + 16 + 32 + 72 + 48 + 36 + 56);
}

// The size adds up as 96 bytes of header, 4 for the channel count, 776 for the record, 32 for the
// lists (16 + 12 + 4), 516 for the two names and 22 for the blobs (4 + 14 + 4), which is 1446.
TEST_F(ClbFileTest, WorkedExampleIs1446BytesLaidOutAsTheFormatSays)
{
    CCalibrSettings s = Example();
    // Run-time bytes of the held record are written as held.
    s.m_Params.RunTime720[0] = 0x77;
    ASSERT_EQ(s.Save(Path("a.clb"), env), 1);
    const QByteArray b = ReadAll(Path("a.clb"));
    ASSERT_EQ(b.size(), 1446);

    EXPECT_EQ(U32At(b, 0), 0xAA551313u);
    EXPECT_EQ(U32At(b, 4), 2u);
    EXPECT_EQ(U32At(b, 8), 1u);
    EXPECT_EQ(U32At(b, 12), 0xAA08u);
    EXPECT_EQ(U32At(b, 16), env.contrVersion);
    EXPECT_EQ(U32At(b, 20), 0u);
    EXPECT_EQ(U32At(b, 24), env.cpiidVersion);
    // Zero fill from byte 28 up to the end of the 96-byte header.
    EXPECT_EQ(b.mid(28, 68), QByteArray(68, '\0'));
    EXPECT_EQ(U32At(b, 96), 16u);
    // Compares with the held record as raw memory, so the file layout is tied to the layout of the
    // struct.
    EXPECT_EQ(b.mid(100, 776), QByteArray(reinterpret_cast<const char*>(&s.m_Params), 776));
    EXPECT_EQ(uint8_t(b[100 + 720]), 0x77);
    // Lists: 3 at 876, 2 at 892, 0 at 904.
    EXPECT_EQ(U32At(b, 876), 3u);
    EXPECT_EQ(U32At(b, 880), 0u);
    EXPECT_EQ(U32At(b, 884), 3u);
    EXPECT_EQ(U32At(b, 888), 15u);
    EXPECT_EQ(U32At(b, 892), 2u);
    EXPECT_EQ(U32At(b, 896), 3u);
    EXPECT_EQ(U32At(b, 900), 15u);
    EXPECT_EQ(U32At(b, 904), 0u);
    // Names at 908 (260 bytes) and 1168 (256 bytes), as ANSI text.
    EXPECT_EQ(QByteArray(b.constData() + 908), QByteArray("/data/run01.zkd"));
    EXPECT_EQ(uint8_t(b[1168]), 0xCA); // "К" in the Cyrillic code page
    // The last byte of the 256-byte field stays zero, which leaves the text terminated.
    EXPECT_EQ(uint8_t(b[1168 + 255]), 0);
    // Blobs at 1424: 0, then 10 bytes, then 0.
    EXPECT_EQ(U32At(b, 1424), 0u);
    EXPECT_EQ(U32At(b, 1428), 10u);
    EXPECT_EQ(uint8_t(b[1432]), 1);
    EXPECT_EQ(uint8_t(b[1441]), 10);
    EXPECT_EQ(U32At(b, 1442), 0u);
}

TEST_F(ClbFileTest, RoundTripReproducesTheSetWithRunTimeCleared)
{
    CCalibrSettings s = Example();
    s.m_FixedList = {7};
    // Non-zero values in three run-time areas, so a load that did not clear them would fail the
    // record comparison below.
    s.m_Params.NT.RunTime[5] = 9;
    s.m_Params.Q.RunTime[0] = 9;
    s.m_Params.NT.ASL.RunTime28[3] = 9;
    // An ordinary setting, which must come back as it was although it is larger than the 16
    // channels.
    s.m_Params.EmitCount = 33;
    const uint8_t b1[17] = {17};
    const uint8_t b2[4] = {4, 3, 2, 1};
    const uint32_t lengths[3] = {17, 4, 0};
    s.SetCfgBlocks(b1, b2, nullptr, lengths);
    ASSERT_EQ(s.Save(Path("b.clb"), env), 1);
    // 1416 is the fixed part: header, count and record (876), three list counts (12), names (516)
    // and three blob lengths (12). The six list entries take 4 bytes each and the blobs 17 and 4,
    // so the file has 1461 bytes.
    EXPECT_EQ(ReadAll(Path("b.clb")).size(), 1416 + 4 * 6 + 17 + 4);

    CCalibrSettings r;
    ASSERT_EQ(r.Load(Path("b.clb"), env), 1);
    TAGCalibrParams expected = s.m_Params;
    // Uses the same clearing function as the code under test; the byte ranges themselves are
    // pinned by the test that fills the record with 0xA5.
    CCalibrParams::ClearRunTime(expected);
    EXPECT_TRUE(SameRecord(r.m_Params, expected));
    EXPECT_EQ(r.m_nChannels, 16u);
    EXPECT_EQ(r.m_ChanList, (std::vector<uint32_t>{0, 3, 15}));
    EXPECT_EQ(r.m_EmitList, (std::vector<uint32_t>{3, 15}));
    EXPECT_EQ(r.m_FixedList, (std::vector<uint32_t>{7}));
    EXPECT_EQ(r.m_strStatFile, s.m_strStatFile);
    EXPECT_EQ(r.m_strProfile, s.m_strProfile);
    ASSERT_EQ(r.CfgLength(0), 17u);
    ASSERT_EQ(r.CfgLength(1), 4u);
    EXPECT_EQ(r.CfgLength(2), 0u);
    EXPECT_EQ(std::memcmp(r.CfgBlock(0), b1, 17), 0);
    EXPECT_EQ(std::memcmp(r.CfgBlock(1), b2, 4), 0);
    EXPECT_TRUE(env.fileErrors.empty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// When the first blob in the file is empty, the file's second blob is not taken over either: the
// set keeps its own 3 bytes, and length 1 stays 0 although the file holds 10 bytes there.
TEST_F(ClbFileTest, AnEmptyFirstBlobLeavesTheHeldBlobsAsTheyWere)
{
    // The worked example has blob 1 empty and blob 2 of 10 bytes.
    ASSERT_EQ(Example().Save(Path("a.clb"), env), 1);
    CCalibrSettings r;
    const uint8_t held[3] = {7, 8, 9};
    const uint32_t lengths[3] = {3, 0, 0};
    r.SetCfgBlocks(held, nullptr, nullptr, lengths);
    ASSERT_EQ(r.Load(Path("a.clb"), env), 1);
    ASSERT_EQ(r.CfgLength(0), 3u);
    EXPECT_EQ(r.CfgBlock(0)[2], 9);
    EXPECT_EQ(r.CfgLength(1), 0u);
    // The rest of the set is read as usual.
    EXPECT_EQ(r.m_EmitList, (std::vector<uint32_t>{3, 15}));
}

TEST_F(ClbFileTest, ReadingMendsReceiversAndDropsUnknownChannels)
{
    struct Case {
        uint32_t minReceivers;
        uint32_t expected;
    };
    // With 16 channels, 1 to 16 receivers are accepted. A value outside falls back to 1 and not to
    // the nearest limit, so 17 becomes 1.
    for (const Case c : {Case{0, 1}, Case{17, 1}, Case{16, 16}, Case{3, 3}}) {
        CCalibrSettings s = Example();
        s.m_Params.MinReceivers = c.minReceivers;
        // Valid entries are mixed with invalid ones out of order; the result {15, 2} shows that
        // the survivors keep their order and are not sorted.
        s.m_ChanList = {15, 16, 0xFFFFFFFF, 2, 100};
        s.m_FixedList = {16, 15};
        ASSERT_EQ(s.Save(Path("m.clb"), env), 1);
        CCalibrSettings r;
        ASSERT_EQ(r.Load(Path("m.clb"), env), 1);
        EXPECT_EQ(r.m_Params.MinReceivers, c.expected) << c.minReceivers;
        // Entries N and above (and -1) are dropped; N - 1 stays.
        EXPECT_EQ(r.m_ChanList, (std::vector<uint32_t>{15, 2}));
        EXPECT_EQ(r.m_FixedList, (std::vector<uint32_t>{15}));
    }
}

TEST_F(ClbFileTest, NamesOutsideTheCodePageSurviveAndLongNamesAreCut)
{
    CCalibrSettings s = Example();
    s.m_strProfile = QStringLiteral("Профиль αβγ 中文");
    s.m_strStatFile = QString(300, QLatin1Char('x'));
    ASSERT_EQ(s.Save(Path("n.clb"), env), 1);
    CCalibrSettings r;
    ASSERT_EQ(r.Load(Path("n.clb"), env), 1);
    // Greek and Chinese letters do not exist in the Cyrillic code page, so equality here shows
    // that they are not lost to substitute characters on the way through the file.
    EXPECT_EQ(r.m_strProfile, s.m_strProfile);
    // The 260-byte field keeps one byte for the terminator, so 259 of the 300 characters remain.
    EXPECT_EQ(r.m_strStatFile, QString(259, QLatin1Char('x')));
}

TEST_F(ClbFileTest, AHeldBlobLengthThatMatchesNoBytesIsWrittenAsZero)
{
    CCalibrSettings s = Example();
    // Sets the length behind the back of SetCfgBlocks, so it no longer agrees with the 10 bytes
    // held.
    s.m_nCfgLen[1] = 0xFFFFFFFF;
    ASSERT_EQ(s.Save(Path("z.clb"), env), 1);
    // Save corrects the held length too, not just the one in the file.
    EXPECT_EQ(s.m_nCfgLen[1], 0u);
    const QByteArray b = ReadAll(Path("z.clb"));
    // The example's 1446 bytes less the 10 of the dropped blob.
    EXPECT_EQ(b.size(), 1436);
    EXPECT_EQ(U32At(b, 1428), 0u);
}

TEST_F(ClbFileTest, SubVersionZeroIsAccepted)
{
    ASSERT_EQ(Example().Save(Path("v.clb"), env), 1);
    QByteArray b = ReadAll(Path("v.clb"));
    // Save writes 1 at offset 8; the reader takes 0 there as well.
    PutU32(b, 8, 0);
    WriteAll(Path("v.clb"), b);
    CCalibrSettings r;
    EXPECT_EQ(r.Load(Path("v.clb"), env), 1);
}

// Damaged files: each is refused, with its message, and the set keeps what it held.
TEST_F(ClbFileTest, DamagedFilesAreRefusedAndLeaveTheSetUnchanged)
{
    ASSERT_EQ(Example().Save(Path("good.clb"), env), 1);
    const QByteArray good = ReadAll(Path("good.clb"));
    ASSERT_EQ(good.size(), 1446);

    const QString endOfFile; // a file error (ends early), no message box of its own
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        QString box; // expected message box text, empty: a file error instead
    };
    // Works on a copy, so the cases do not build on each other's damage.
    auto with = [&good](int offset, uint32_t v) {
        QByteArray b = good;
        PutU32(b, offset, v);
        return b;
    };
    // The numbers sit on boundaries. Cuts at 95 and 1443 bytes end inside the header and inside
    // the last length field. A count of 0x40000000 times 4 bytes wraps to 0 in 32 bits, and 1432 +
    // 0xFFFFFFF0 wraps to 1416, so a size check in 32-bit arithmetic would let both pass. Blob
    // length 11 takes one byte of the last length, leaving 3 of its 4. The second blob is checked
    // although the first one is empty.
    const std::vector<Case> cases = {
        {"empty", [] { return QByteArray(); }, endOfFile},
        {"short header", [&] { return good.left(95); }, endOfFile},
        {"bad magic", [&] { return with(0, 0xAA551314); },
         QStringLiteral("Неверный тип файла!\nЧтение невозможно.")},
        {"other kind", [&] { return with(12, 0xAA03); }, QStringLiteral("Неверный файл калибровки!")},
        {"version 1", [&] { return with(4, 1); },
         QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена.")},
        {"version 3", [&] { return with(4, 3); },
         QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена.")},
        {"header only", [&] { return good.left(96); }, endOfFile},
        {"record cut", [&] { return good.left(500); }, endOfFile},
        {"list beyond the end", [&] { return with(876, 0x40000000); }, endOfFile},
        {"list of -1 entries", [&] { return with(892, 0xFFFFFFFF); }, endOfFile},
        {"names cut", [&] { return good.left(1200); }, endOfFile},
        {"blob beyond the end", [&] { return with(1428, 11); }, endOfFile},
        {"huge blob", [&] { return with(1428, 0xFFFFFFF0); }, endOfFile},
        {"last blob length missing", [&] { return good.left(1443); }, endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path("bad.clb"), c.make());
        // The held set differs from the good file in channel count, list, profile and blob, so a
        // load that changed it halfway before failing would show.
        CCalibrSettings held;
        held.SetNew(4);
        held.m_ChanList = {1, 2};
        held.m_strProfile = QStringLiteral("P");
        const uint8_t blob[2] = {5, 6};
        const uint32_t lengths[3] = {2, 0, 0};
        held.SetCfgBlocks(blob, nullptr, nullptr, lengths);
        const TAGCalibrParams before = held.m_Params;
        boxes.Clear();
        env.fileErrors.clear();

        EXPECT_EQ(held.Load(Path("bad.clb"), env), 0);
        if (c.box.isEmpty()) {
            // Exactly one file error and no box; the other branch expects the reverse. A refusal
            // is reported one way, not both.
            ASSERT_EQ(env.fileErrors.size(), 1u);
            EXPECT_EQ(env.fileErrors[0].cause, int(CFileException::endOfFile));
            EXPECT_EQ(env.fileErrors[0].path, Path("bad.clb"));
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            EXPECT_TRUE(env.fileErrors.empty());
            EXPECT_EQ(boxes.texts, QStringList{c.box});
        }
        EXPECT_EQ(held.m_nChannels, 4u);
        EXPECT_EQ(held.m_ChanList, (std::vector<uint32_t>{1, 2}));
        EXPECT_TRUE(SameRecord(held.m_Params, before));
        EXPECT_EQ(held.m_strProfile, QStringLiteral("P"));
        ASSERT_EQ(held.CfgLength(0), 2u);
        EXPECT_EQ(held.CfgBlock(0)[1], 6);
    }
}

TEST_F(ClbFileTest, OpenAndCreateFailuresAreFileErrors)
{
    CCalibrSettings s = Example();
    EXPECT_EQ(s.Load(Path("missing.clb"), env), 0);
    ASSERT_EQ(env.fileErrors.size(), 1u);
    EXPECT_EQ(env.fileErrors[0].cause, int(CFileException::fileNotFound));

    // Emptied so that the count below covers the failed Save alone.
    env.fileErrors.clear();
    EXPECT_EQ(s.Save(Path("no/such/folder/x.clb"), env), 0);
    ASSERT_EQ(env.fileErrors.size(), 1u);
    // Save does not create missing folders.
    EXPECT_FALSE(QFile::exists(Path("no/such/folder/x.clb")));
}

TEST_F(ClbFileTest, AFullDiskIsReportedAndFails)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    // On Linux this device accepts being opened but fails writes with "no space left".
    QFile full(QStringLiteral("/dev/full"));
    // Without a buffer the failure appears in the write call itself and not at a later flush.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    CCalibrSettings s = Example();
    EXPECT_EQ(s.Write(full, env), 0);
    ASSERT_EQ(env.fileErrors.size(), 1u);
    EXPECT_EQ(env.fileErrors[0].cause, int(CFileException::diskFull));
}

} // namespace
