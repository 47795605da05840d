// The heads of measured-data and oscillogram files: byte layout against hand-built images, the
// check of the common header, damaged and short files, write failures and the rewrite at stop.
#include "BoxRecorder.h"

#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Little-endian words and raw bytes into a hand-built image.
void Put32(QByteArray& b, int offset, uint32_t v)
{
    // The lowest byte goes first, so 0xAA551313 is stored as 13 13 55 AA. The masks and shifts
    // give the same bytes whatever the byte order of the machine running the test.
    for (int i = 0; i < 4; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

void Put16(QByteArray& b, int offset, uint16_t v)
{
    // The low byte needs a mask. The high byte does not, since a 16-bit value shifted right by 8
    // is at most 0xFF.
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char(v >> 8);
}

void PutBytes(QByteArray& b, int offset, const char* bytes)
{
    // The copy stops before the terminating zero and does not lengthen the array. The image must
    // therefore already be zero-filled and long enough for the text at that offset.
    std::memcpy(b.data() + offset, bytes, std::strlen(bytes));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, which then fails the comparison with a
    // non-empty image.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncating matters because the short-file test writes the same name once per case. A failed
    // ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A record as a measurement would leave it: the operator's texts, limits and a stop.
TAG_MEAS_HEADER SampleRecord()
{
    TAG_MEAS_HEADER rec;
    // The whole record is cleared, padding included, because it is later compared as raw bytes
    // with a zero-filled image and by memcmp with the record read back.
    std::memset(&rec, 0, sizeof(rec));
    rec.dwIntervalUnit = 1;
    CopyWideToAnsi(QStringLiteral("Объект"), rec.szObject, 255);
    CopyWideToAnsi(QStringLiteral("Иванов"), rec.szOperator, 255);
    CopyWideToAnsi(QStringLiteral("ГОСТ"), rec.szReference, 255);
    rec.dwCommentFlag = 3;
    CopyWideToAnsi(QStringLiteral("abc"), rec.szComment, 1000);
    rec.dwStartTime = 0x5F5E1000;
    rec.dwInterval = 1000000;
    CopyWideToAnsi(QStringLiteral("/tmp/a#01.zkd"), rec.szDataFile, 255);
    rec.nNumSdo = MEAS_UNLIMITED_SDO;
    rec.dwHitTotal = MEAS_NO_HIT_TOTAL;
    // The two limit arrays are indexed differently: values start at LIMIT_HITS - 1, switches use
    // LIMIT_HITS itself. In the image the 500 lands at record offset 3824 and the switch at 3842.
    rec.dwLimits[LIMIT_HITS - 1] = 500;
    rec.wLimitOn[LIMIT_HITS] = 1;
    rec.dwStopReason = STOP_BY_TIME;
    return rec;
}

// The same record, byte by byte from the record's table, at its place in a file.
void PutSampleRecord(QByteArray& b)
{
    // The record follows the 96-byte common header, so record offset 3088 is file offset 3184.
    // Offsets and values are written as literals to keep the image independent of the structures
    // it checks.
    const int r = 96;
    Put32(b, r + 4, 1);
    // The text fields lie 255 bytes apart without gaps: 8, 263, 518. The third ends at 773, and
    // the next number starts at 776 on a four-byte boundary, leaving three bytes that must stay
    // zero.
    PutBytes(b, r + 8, "\xCE\xE1\xFA\xE5\xEA\xF2");   // "Объект" in Windows-1251
    PutBytes(b, r + 263, "\xC8\xE2\xE0\xED\xEE\xE2"); // "Иванов"
    PutBytes(b, r + 518, "\xC3\xCE\xD1\xD2");         // "ГОСТ"
    Put32(b, r + 776, 3);
    PutBytes(b, r + 780, "abc");
    // Offset 1804, between the start time and the interval, holds the stop time. It stays zero
    // here and is filled in by the rewrite test.
    Put32(b, r + 1800, 0x5F5E1000);
    Put32(b, r + 1808, 1000000);
    PutBytes(b, r + 1812, "/tmp/a#01.zkd");
    Put32(b, r + 3088, 0xFFFFFFFF);
    Put32(b, r + 3820, 0xFFFFFFFF);
    Put32(b, r + 3824, 500);
    Put16(b, r + 3842, 1);
    Put32(b, r + 3852, 5);
}

// Each test gets its own fixture, hence an empty temporary folder, removed afterwards, and a
// recorder that has seen no boxes yet.
class FileHeadersTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    BoxRecorder boxes;
};

TEST_F(FileHeadersTest, DataFileHeadMatchesTheTablesAndReadsBack)
{
    // Fields that a data file written at start never carries, whatever the record held.
    TAG_MEAS_HEADER rec = SampleRecord();
    // Nonzero on purpose: the expected image leaves these fields zero, so one that
    // PrepareDataRecord failed to clear would show up as a differing byte.
    rec.wChanged = 1;
    rec.wDataFileKind = 3;
    rec.dwLocMask = 7;
    // A group name the code page cannot carry is stored as raw UTF-16; it must read as empty.
    CopyWideToAnsi(QStringLiteral("中1"), rec.szLocGroup, 255);
    // Preparation changes the record in place and has to come before the write. The memcmp further
    // down compares the record read back with this prepared form.
    CFileHeaders::PrepareDataRecord(&rec);

    QFile file(Path("a.zkd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CFileException error;
    // The three header arguments appear in the image at offsets 16, 20 and 24. With no oscillogram
    // summary passed, the heads end at 3960: 96 bytes of header and 3864 of record.
    ASSERT_EQ(CFileHeaders::WriteHeads(&file, CFileHeaders::MakeDataFileHeader(0x0502, 1, 0x00010203), rec,
                                       nullptr, &error),
              1);
    EXPECT_EQ(file.pos(), DATA_CONFIG_OFFSET);
    file.write("CONFIG"); // the configuration image follows the heads
    file.close();

    // Bytes not set below are expected to be zero, so the comparison covers padding and unused
    // fields too.
    QByteArray expected(3960, '\0');
    Put32(expected, 0, 0xAA551313);
    Put32(expected, 4, 43);
    Put32(expected, 8, 0);
    Put32(expected, 12, 0xAA01);
    Put32(expected, 16, 0x0502);
    Put32(expected, 20, 1);
    Put32(expected, 24, 0x00010203);
    PutSampleRecord(expected);
    expected += "CONFIG";
    EXPECT_EQ(ReadAll(file.fileName()), expected);

    // The readers in their order leave the file at the configuration image.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TAG_FILE_HEADER header;
    TAG_MEAS_HEADER back;
    int gain = -1;
    // Each reader continues from the current file position, so the header has to be read before
    // the record. The gain starts at -1 to show that the call really set it.
    ASSERT_EQ(CFileHeaders::ReadFileHeader(&file, &header, 1, &gain), 1);
    EXPECT_EQ(gain, 1);
    ASSERT_EQ(CFileHeaders::ReadMeasHeader(&file, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &rec, sizeof(rec)), 0);
    EXPECT_EQ(file.pos(), 3960);
    EXPECT_EQ(file.read(6), QByteArray("CONFIG"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(FileHeadersTest, SdoFileHeadMatchesTheTablesAndReadsBack)
{
    const TAG_MEAS_HEADER rec = SampleRecord();
    TAG_SDO_HEADER sdo;
    std::memset(&sdo, 0xEE, sizeof(sdo)); // the reset leaves nothing of what was there
    // Because of the 0xEE fill, a byte the reset missed would differ from the zero-based image
    // below.
    CFileHeaders::ResetSdoHeader(&sdo, 4096, 0x0F);

    QFile file(Path("a.osc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(CFileHeaders::WriteHeads(&file, CFileHeaders::MakeSdoFileHeader(0x0502, 7), rec, &sdo), 1);
    EXPECT_EQ(file.pos(), SDO_CONFIG_OFFSET);
    file.write("CONFIG");
    file.close();

    // The length is 96 for the header, 3864 for the record and 84 for the oscillogram summary.
    QByteArray expected(4044, '\0');
    Put32(expected, 0, 0xAA551313);
    Put32(expected, 4, 22);
    Put32(expected, 12, 0xAA02);
    Put32(expected, 16, 0x0502);
    Put32(expected, 24, 7);
    PutSampleRecord(expected);
    Put32(expected, 3960 + 8, 4096); // frame count and file length 0 at start
    // This value is put in by ResetSdoHeader itself; the call above passes only 4096 and 0x0F.
    Put32(expected, 3960 + 12, 160);
    Put32(expected, 3960 + 16, 0x0F);
    expected += "CONFIG";
    EXPECT_EQ(ReadAll(file.fileName()), expected);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TAG_FILE_HEADER header;
    TAG_MEAS_HEADER back;
    TAG_SDO_HEADER sdoBack;
    int32_t version = -1;
    // A new oscillogram file has 0 frames, so starting from 0 could not show whether the reader
    // set the count.
    int frames = -1;
    ASSERT_EQ(CFileHeaders::ReadFileHeader(&file, &header, 0, nullptr, &version), 1);
    EXPECT_EQ(version, 22);
    ASSERT_EQ(CFileHeaders::ReadMeasHeader(&file, &back), 1);
    ASSERT_EQ(CFileHeaders::ReadSdoHeader(&file, &sdoBack, &frames), 1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(std::memcmp(&sdoBack, &sdo, sizeof(sdo)), 0);
    EXPECT_EQ(file.pos(), 4044);
}

TEST_F(FileHeadersTest, CheckAcceptsWhatTheReadersAcceptAndNamesEveryRefusal)
{
    const QString wrongType = QStringLiteral("Неверный тип файла!\nЧтение невозможно.");
    // Texts are compared exactly, and this one has a space before the line break that the other
    // two lack.
    const QString wrongKind = QStringLiteral("Неверный тип файла! \nНевозможно загрузить данные.");
    const QString wrongVersion = QStringLiteral("Неверная версия файла!\nФайл не загружен.");
    // Gain is bit 0 of the flags: 3 gives 1, 2 gives 0. Data files pass with versions 12 and 43
    // and even sub-version 7, while 44 is refused. Oscillograms pass with 9 and 22, but 23 or
    // sub-version 1 is refused. A gain of -5 or a version of -1 means the output must stay
    // untouched.
    const struct {
        uint32_t magic, kind, version, subVersion, flags;
        int dataFile;
        int result;
        QString message;
        int gain;         // for accepted data files
        int32_t version2; // the oscillogram version taken, -1 when none
    } cases[] = {
        {ZK_FILE_MAGIC, FILE_KIND_DATA, 43, 7, 3, 1, 1, {}, 1, -1},
        {ZK_FILE_MAGIC, FILE_KIND_DATA, 43, 0, 2, 1, 1, {}, 0, -1},
        {ZK_FILE_MAGIC, FILE_KIND_DATA, 12, 0, 0, 1, 1, {}, 0, -1},
        {ZK_FILE_MAGIC, FILE_KIND_DATA, 44, 0, 1, 1, 0, wrongVersion, -5, -1},
        {ZK_FILE_MAGIC, FILE_KIND_SDO, 22, 0, 0, 1, 0, wrongKind, -5, -1},
        {0x13135522, FILE_KIND_DATA, 43, 0, 1, 1, 0, wrongType, -5, -1},
        {ZK_FILE_MAGIC, FILE_KIND_SDO, 22, 0, 0, 0, 1, {}, -5, 22},
        {ZK_FILE_MAGIC, FILE_KIND_SDO, 9, 0, 0, 0, 1, {}, -5, 9},
        {ZK_FILE_MAGIC, FILE_KIND_SDO, 22, 1, 0, 0, 0, wrongVersion, -5, -1},
        {ZK_FILE_MAGIC, FILE_KIND_SDO, 23, 0, 0, 0, 0, wrongVersion, -5, -1},
        {ZK_FILE_MAGIC, FILE_KIND_DATA, 43, 0, 0, 0, 0, wrongKind, -5, -1},
        {0, FILE_KIND_SDO, 22, 0, 0, 0, 0, wrongType, -5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.magic << " kind " << c.kind << std::dec << " v"
                                        << c.version << "." << c.subVersion << " data " << c.dataFile);
        TAG_FILE_HEADER h = CFileHeaders::MakeFileHeader(c.kind, c.version, c.subVersion, 0, c.flags);
        // MakeFileHeader takes no magic, so the case's value is put in afterwards.
        h.dwMagic = c.magic;
        // Outputs and recorded boxes are reset for every case; otherwise a value left by the
        // previous one could satisfy the checks.
        int gain = -5;
        int32_t version = -1;
        boxes.Clear();
        EXPECT_EQ(CFileHeaders::CheckFileHeader(&h, c.dataFile, &gain, &version), c.result);
        EXPECT_EQ(gain, c.gain);
        EXPECT_EQ(version, c.version2);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts[0], c.message);
            EXPECT_EQ(boxes.types[0], UINT(MB_OK | MB_ICONERROR));
        }
    }
}

TEST_F(FileHeadersTest, ShortFilesAreRefusedSilentlyAndLeaveTheBuffersAsTheyWere)
{
    // Magic, version and kind are valid, so only the missing bytes can cause a refusal.
    QByteArray good(3960, '\0');
    Put32(good, 0, ZK_FILE_MAGIC);
    Put32(good, 4, 22);
    Put32(good, 12, FILE_KIND_SDO);

    // The lengths stop inside each part in turn: 95 is one byte short of the header, 196 holds 100
    // bytes of the record, and 4000 holds 40 of the summary's 84 bytes.
    const struct {
        int length;   // bytes of the file
        int headerOk; // the reads that succeed before the short one
        int measOk;
    } cases[] = {{0, 0, 0}, {50, 0, 0}, {95, 0, 0}, {96 + 100, 1, 0}, {3960 + 40, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QByteArray bytes = good;
        bytes.resize(c.length, '\x5A');
        WriteFile(Path("short.osc"), bytes);
        QFile file(Path("short.osc"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TAG_FILE_HEADER h;
        TAG_MEAS_HEADER rec;
        TAG_SDO_HEADER sdo;
        // The 0x77 pattern marks the buffers as untouched, so that even a partial copy can be
        // detected.
        std::memset(&h, 0x77, sizeof(h));
        std::memset(&rec, 0x77, sizeof(rec));
        std::memset(&sdo, 0x77, sizeof(sdo));
        int frames = -3;
        boxes.Clear();
        const int header = CFileHeaders::ReadFileHeader(&file, &h, 0);
        EXPECT_EQ(header, c.headerOk);
        if (header) {
            const int meas = CFileHeaders::ReadMeasHeader(&file, &rec);
            EXPECT_EQ(meas, c.measOk);
            // The interval unit sits at record offset 4, within the 100 bytes the file does have,
            // so a reader copying what it got would overwrite it.
            if (!meas)
                EXPECT_EQ(rec.dwIntervalUnit, 0x77777777u);
            else
                EXPECT_EQ(CFileHeaders::ReadSdoHeader(&file, &sdo, &frames), 0);
        } else {
            EXPECT_EQ(h.dwMagic, 0x77777777u);
        }
        // The frame count is the first word of the summary. In the 4000-byte case a partial copy
        // would turn it into 0x5A5A5A5A.
        EXPECT_EQ(sdo.dwFrames, 0x77777777u);
        EXPECT_EQ(frames, -3);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

TEST_F(FileHeadersTest, ReadErrorsAreShownThroughTheKernelOnlyWhenOneIsGiven)
{
    CKernel kernel;
    WriteFile(Path("w.zkd"), QByteArray(4000, '\0'));
    QFile file(Path("w.zkd"));
    // Append keeps the 4000 bytes, where WriteOnly alone would empty the file. The file is long
    // enough for all three heads to be attempted, so the failure comes from the open mode.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append)); // reading fails
    TAG_FILE_HEADER h;
    TAG_MEAS_HEADER rec;
    TAG_SDO_HEADER sdo;

    EXPECT_EQ(CFileHeaders::ReadFileHeader(&file, &h, 1), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());

    EXPECT_EQ(CFileHeaders::ReadFileHeader(&file, &h, 1, nullptr, nullptr, &kernel), 0);
    EXPECT_EQ(CFileHeaders::ReadMeasHeader(&file, &rec, &kernel), 0);
    EXPECT_EQ(CFileHeaders::ReadSdoHeader(&file, &sdo, nullptr, &kernel), 0);
    ASSERT_EQ(boxes.texts.size(), 3);
    for (const QString& text : boxes.texts)
        EXPECT_TRUE(text.contains(file.fileName())) << text.toStdString();

    // Nothing to read from or into.
    boxes.Clear();
    // A null file or buffer gives 0 without a box, even though a kernel is passed.
    EXPECT_EQ(CFileHeaders::ReadFileHeader(nullptr, &h, 1, nullptr, nullptr, &kernel), 0);
    EXPECT_EQ(CFileHeaders::ReadFileHeader(&file, nullptr, 1, nullptr, nullptr, &kernel), 0);
    EXPECT_EQ(CFileHeaders::ReadMeasHeader(nullptr, &rec, &kernel), 0);
    EXPECT_EQ(CFileHeaders::ReadSdoHeader(&file, nullptr, nullptr, &kernel), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(FileHeadersTest, WriteFailuresAreReportedWithTheirCause)
{
    const TAG_MEAS_HEADER rec = SampleRecord();
    const TAG_FILE_HEADER header = CFileHeaders::MakeDataFileHeader(0, 1, 0);

    // A full disk.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // This Linux device opens normally and fails writes with "no space". QFile buffers small
        // writes, so WriteHeads can report the error only if it pushes the bytes out before
        // returning.
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        CFileException error;
        EXPECT_EQ(CFileHeaders::WriteHeads(&full, header, rec, nullptr, &error), 0);
        EXPECT_EQ(error.m_cause, CFileException::diskFull);
    }

    // A file that is not open for writing keeps what it held.
    WriteFile(Path("ro.zkd"), QByteArray("old"));
    QFile readOnly(Path("ro.zkd"));
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    CFileException error;
    EXPECT_EQ(CFileHeaders::WriteHeads(&readOnly, header, rec, nullptr, &error), 0);
    EXPECT_NE(error.m_cause, CFileException::none);
    // The error object still holds the cause from the call before, so only the return value is
    // checked here.
    EXPECT_EQ(CFileHeaders::RewriteMeasHeader(&readOnly, rec, nullptr, &error), 0);
    readOnly.close();
    EXPECT_EQ(ReadAll(Path("ro.zkd")), QByteArray("old"));

    EXPECT_EQ(CFileHeaders::WriteHeads(nullptr, header, rec, nullptr, &error), 0);
    EXPECT_EQ(CFileHeaders::RewriteMeasHeader(nullptr, rec), 0);
}

TEST_F(FileHeadersTest, RewriteAtStopReplacesRecordAndSummaryOnly)
{
    TAG_MEAS_HEADER rec = SampleRecord();
    TAG_SDO_HEADER sdo;
    CFileHeaders::ResetSdoHeader(&sdo, 2048, 1);
    QFile file(Path("run.osc"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(CFileHeaders::WriteHeads(&file, CFileHeaders::MakeSdoFileHeader(1, 2), rec, &sdo), 1);
    const QByteArray stream(300, '\x42'); // configuration image and frames written meanwhile
    file.write(stream);
    // ReadAll opens the file a second time by name and sees only what has left this QFile's
    // buffer.
    file.flush();
    const QByteArray before = ReadAll(file.fileName());

    rec.dwStopTime = 0x5F5E1234;
    rec.dwHitTotal = 42;
    rec.dwStopReason = STOP_BY_HITS;
    sdo.dwFrames = 3;
    sdo.dwFileLength = uint32_t(file.size());
    // The rewrite goes back into the heads and must then restore the position to 4344, or later
    // frames would overwrite the start of the file.
    ASSERT_EQ(CFileHeaders::RewriteMeasHeader(&file, rec, &sdo), 1);
    EXPECT_EQ(file.pos(), 4044 + 300); // where writing stood
    file.close();

    // Starting from the earlier bytes proves that the common header and the 300 stream bytes are
    // unchanged. Just five words may differ: stop time, hit total and stop reason in the record,
    // frame count and file length in the summary.
    QByteArray expected = before;
    Put32(expected, 96 + 1804, 0x5F5E1234);
    Put32(expected, 96 + 3820, 42);
    Put32(expected, 96 + 3852, 1);
    Put32(expected, 3960, 3);
    Put32(expected, 3964, 4044 + 300);
    EXPECT_EQ(ReadAll(file.fileName()), expected);
}

} // namespace
