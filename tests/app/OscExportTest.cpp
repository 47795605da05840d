// The export of oscillogram files: the single text or CSV file with its frame list and samples,
// and the folder of per-frame files; sample decoding, times, numbering and failures.
#include "ExportFixture.h"
#include "OscExport.h"

#include <QDir>

using namespace dftest;
using namespace xtest;

namespace
{

// One frame as it lies in the file: the header, then its 16-bit samples.
struct SFrame {
    TAG_SDO_FRAME head;
    std::vector<int16_t> samples;
};

// Each test writes a small oscillogram file into a temporary folder, exports it through the
// helpers and compares the text read back. Message boxes are recorded, so a test can demand that
// none appeared or check the exact wording.
class OscExportTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // An oscillogram file of the frames; countInHeader goes into its summary.
    void Write(const QString& path, const std::vector<SFrame>& frames, uint32_t countInHeader, int32_t asked = 5)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        TAG_SDO_HEADER sdo{};
        // Deliberately separate from frames.size(): a 0 here with frames present makes the export
        // find the count itself.
        sdo.dwFrames = countInHeader;
        sdo.dwFrameHeaderSize = SDO_FRAME_HEADER_SIZE;
        TAG_MEAS_HEADER rec = MeasRecord(QString(), path);
        rec.nNumSdo = asked;
        CopyWideToAnsi(QStringLiteral("Сосуд"), rec.szObject, 255);
        // The order is the file's layout: heads, configuration, then the frames back to back. The
        // ASSERT macros return from the function without a value, so this helper has to stay void.
        ASSERT_TRUE(CFileHeaders::WriteHeads(&file, CFileHeaders::MakeSdoFileHeader(0, 0), rec, &sdo));
        ASSERT_TRUE(k.kernel.DoSaveConfigData(&file, 0));
        for (const SFrame& f : frames) {
            file.write(reinterpret_cast<const char*>(&f.head), sizeof f.head);
            file.write(reinterpret_cast<const char*>(f.samples.data()), qint64(f.samples.size() * 2));
        }
    }
    static SFrame Make(uint32_t channel, uint64_t atUs, std::vector<int16_t> samples, uint32_t rate = 2000)
    {
        // The braces matter: their initialisers are evaluated left to right, so the size is read
        // before the vector is moved from. As ordinary function arguments the two could be
        // evaluated in either order, and the count could come out as 0.
        SFrame f{Frame(channel, atUs, uint32_t(samples.size())), std::move(samples)};
        // The rate is in kHz: 2000 means 0.5 microseconds between samples. The other fields get
        // distinct values so that a swapped column in the output shows.
        f.head.nRate = rate;
        f.head.nWindow = 1;
        f.head.nDuration = 500;
        f.head.nPretrigger = 64;
        f.head.nThreshADC = 120;
        f.head.fThreshdB = 41.5f;
        return f;
    }
    // Gives 1 for a finished export and 0 for a refused one; the reason for a refusal is in boxes.
    int Export(const QString& input, const QString& output)
    {
        COscExport e(k.kernel);
        e.m_bShowProgress = false;
        return e.DoSDOExport(input, output, QString());
    }
    int ExportFolder(const QString& input, const QString& folder)
    {
        COscExport e(k.kernel);
        e.m_bShowProgress = false;
        return e.DoSDOExports(input, folder, QString());
    }

    // Declared first and so destroyed last: the folder is removed only after the kernel and the
    // recorder are gone.
    QTemporaryDir dir;
    CExportKernel k;
    BoxRecorder boxes;
};

} // namespace

TEST_F(OscExportTest, OneFileWithTheFrameListAndTheSamples)
{
    SFrame gain = Make(1, 250, {0x0005, int16_t(0xFFFF), 8});
    gain.head.wFormat = SDO_FORMAT_GAIN_CODE;
    // Shown as one more digit after the microseconds: 250 with 70 here prints as .000250.7. The
    // plain frame's row has no such digit.
    gain.head.wSubMicro = 70;
    gain.head.nSyncMode = 2;
    SFrame plain = Make(3, 2000000, {0x0005, int16_t(0xFFFF)});
    // With this flag the row shows a pretrigger of 0, although the header still holds 64.
    plain.head.bPretrigOff = 1;
    plain.head.nSyncMode = 9; // not a mode: the previous row's text
    Write(Path("a.osc"), {gain, plain}, 0); // the summary gives no count: the frames are counted
    ASSERT_EQ(Export(Path("a.osc"), Path("a.txt")), 1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    const QStringList lines = Lines(ReadUtf16(Path("a.txt")));
    // Eight head lines up to the frame heading, two frame rows, a blank line, the sample heading
    // and 3 + 2 sample rows make 17.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], QStringLiteral("Название объекта: Сосуд"));
    EXPECT_EQ(lines[1], QStringLiteral("Имя оператора:    "));
    EXPECT_EQ(lines[2], QStringLiteral("Ссылка:           "));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Заказанное кол-во кадров OSC: 5"));
    EXPECT_EQ(lines[5], QStringLiteral("Полученное кол-во кадров OSC: 2"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Кадр").rightJustified(20) + QLatin1Char(';') +
                                    QStringLiteral("Время").rightJustified(28) + QLatin1Char(';')));
    EXPECT_EQ(Items(lines[7]).size(), 11);
    // Channels are stored from 0 and shown from 1, so channel 1 appears as 01/02. The threshold
    // 41.5 is exact in binary, which makes the five printed decimals dependable.
    EXPECT_EQ(lines[8],
              QStringLiteral("                   1;  14.11.23 22:13:20.000250.7;               01/02;                   1;"
                             "                2000;                   3;                 500;                  64;"
                             "               слейв;                 120;            41.50000;"));
    // The frame lies 2000000 microseconds after the start, so the clock moves from 22:13:20 to
    // 22:13:22.
    EXPECT_EQ(Items(lines[9]).mid(1), QStringList({QStringLiteral("14.11.23 22:13:22.000000"), QStringLiteral("01/04"),
                                                   QStringLiteral("1"), QStringLiteral("2000"), QStringLiteral("2"),
                                                   QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("слейв"),
                                                   QStringLiteral("120"), QStringLiteral("41.50000")}));
    EXPECT_EQ(lines[10], QString());
    EXPECT_EQ(Items(lines[11]), QStringList({QStringLiteral("Номер кадра"), QStringLiteral("Точка"),
                                             QStringLiteral("Время, мкс"), QStringLiteral("Амплитуда")}));
    // Gain-coded samples: 0x0005 is 1 x 2, 0xFFFF is -1 x 16; plain ones as they are. 2000 kHz:
    // half a microsecond a sample.
    const QStringList samples[] = {{"1", "1", "0.000", "2"}, {"1", "2", "0.500", "-16"}, {"1", "3", "1.000", "2"},
                                   {"2", "1", "0.000", "5"}, {"2", "2", "0.500", "-1"}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Items(lines[12 + i]), samples[i]) << "sample line " << i;

    // A CSV output name gives the semicolon form, which reads back as a table.
    ASSERT_EQ(Export(Path("a.osc"), Path("a.csv")), 1);
    std::vector<QStringList> rows;
    ASSERT_TRUE(ReadCsv(ReadUtf16(Path("a.csv")), &rows));
    ASSERT_EQ(rows.size(), 17u);
    // The values come without padding. The closing semicolon of each row reads back as a twelfth,
    // empty field after the eleven columns.
    EXPECT_EQ(rows[8], QStringList({QStringLiteral("1"), QStringLiteral("14.11.23 22:13:20.000250.7"), QStringLiteral("01/02"),
                                    QStringLiteral("1"), QStringLiteral("2000"), QStringLiteral("3"), QStringLiteral("500"),
                                    QStringLiteral("64"), QStringLiteral("слейв"), QStringLiteral("120"),
                                    QStringLiteral("41.50000"), QString()}));
    EXPECT_EQ(rows[13], QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.500"),
                                     QStringLiteral("-16"), QString()}));
}

TEST_F(OscExportTest, FilesWithoutFramesAndRatesOfZero)
{
    Write(Path("e.osc"), {}, 0);
    ASSERT_EQ(Export(Path("e.osc"), Path("e.txt")), 1);
    EXPECT_EQ(Lines(ReadUtf16(Path("e.txt"))).size(), 8); // the head lines and the heading
    // An export with no frames still counts as done: it returns 1, yet does not even create the
    // folder.
    ASSERT_EQ(ExportFolder(Path("e.osc"), Path("e")), 1);
    EXPECT_FALSE(QDir(Path("e")).exists()); // nothing to write

    // A sampling rate of 0 divides nothing: times and the interval are 0.
    Write(Path("z.osc"), {Make(0, 0, {1, 2}, 0)}, 1);
    ASSERT_EQ(Export(Path("z.osc"), Path("z.txt")), 1);
    const QStringList lines = Lines(ReadUtf16(Path("z.txt")));
    EXPECT_EQ(Items(lines.value(11)).value(2), QStringLiteral("0.000"));
    EXPECT_EQ(Items(lines.value(12)).value(2), QStringLiteral("0.000"));
    ASSERT_EQ(ExportFolder(Path("z.osc"), Path("z")), 1);
    // A count of 1 needs one digit, hence #1.txt. The lines are the interval, the sample count and
    // the samples.
    EXPECT_EQ(Lines(ReadUtf16(Path("z/#1.txt"))), QStringList({QStringLiteral("0"), QStringLiteral("2"),
                                                             QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(OscExportTest, AFolderOfFramesNumberedToTheirCount)
{
    // The values sit on both sides of the step from one digit to two: 9 gives 1 and 10 gives 2,
    // while 150 gives 3.
    for (uint32_t n : {1u, 9u, 10u, 150u})
        EXPECT_EQ(COscExport::NumberDigits(n), n >= 100 ? 3 : n >= 10 ? 2 : 1) << n;

    std::vector<SFrame> frames;
    // Each frame can be recognised by its content: frame j lies j seconds and 250 microseconds
    // after the start and holds j and -j. Ten frames are the fewest that need two-digit names.
    for (uint32_t j = 0; j < 10; ++j)
        frames.push_back(Make(j % 3, 1000000 * uint64_t(j) + 250, {int16_t(j), int16_t(-int(j))}));
    frames[1].head.wFormat = 1; // a tenths digit
    frames[1].head.wSubMicro = 30;
    Write(Path("f.osc"), frames, 10);
    ASSERT_EQ(ExportFolder(Path("f.osc"), Path("f")), 1);
    QStringList names = QDir(Path("f")).entryList(QDir::Files, QDir::Name);
    // Ten frame files and the frame list.
    EXPECT_EQ(names.size(), 11);
    EXPECT_TRUE(names.contains(QStringLiteral("#01.txt")));
    EXPECT_TRUE(names.contains(QStringLiteral("#10.txt")));
    EXPECT_TRUE(names.contains(QStringLiteral("Hdr.txt")));

    // The frame list: LF line ends; the first frame's relative time is 1 plus its microseconds.
    const QString hdr = ReadUtf16(Path("f/Hdr.txt"));
    // The part after the last line end is empty and is skipped, which leaves one line for each
    // frame.
    const QStringList hdrLines = hdr.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(hdrLines.size(), 10);
    EXPECT_FALSE(hdr.contains(QLatin1Char('\r')));
    EXPECT_EQ(hdrLines[0], QStringLiteral("01\t        1.000250\t1\t2000\t2\t500\t64"));
    // Frame 1 lies one second after the first, so 1.000250 becomes 2.000250, and its 30 adds the
    // final .3. Its channel 1 is shown as 2.
    EXPECT_EQ(hdrLines[1], QStringLiteral("02\t        2.000250.3\t2\t2000\t2\t500\t64"));
    // A frame file: the interval in seconds (2000 kHz), the count, the samples.
    EXPECT_EQ(Lines(ReadUtf16(Path("f/#03.txt"))),
              QStringList({QStringLiteral("5e-07"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("-2")}));
}

TEST_F(OscExportTest, WrongFilesAndFoldersAreReported)
{
    // A measured-data file, a newer version, a folder that cannot be made.
    const QString data = Path("d.zkd");
    WriteDataFile(k.kernel, data, MeasRecord(data, QString()), [](CStream&) {});
    // The file is refused by its type before any output is made: one box, a result of 0 and no
    // text file left behind.
    EXPECT_EQ(Export(data, Path("d.txt")), 0);
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Неверный тип файла! \nНевозможно загрузить данные.")}));
    EXPECT_FALSE(QFile::exists(Path("d.txt")));
    // Cleared between the cases, so each comparison of the texts covers a single export.
    boxes.Clear();

    Write(Path("v.osc"), {Make(0, 0, {1})}, 1);
    {
        // ReadWrite keeps the existing content, where WriteOnly alone would truncate it. Only the
        // four bytes at offset 4, the version, are replaced, so nothing else in the file can cause
        // the refusal. The block closes the file before the export opens it.
        QFile f(Path("v.osc"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const uint32_t version = 23;
        f.seek(4);
        f.write(reinterpret_cast<const char*>(&version), 4);
    }
    EXPECT_EQ(Export(Path("v.osc"), Path("v.txt")), 0);
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Неверная версия файла!\nФайл не загружен.")}));
    boxes.Clear();

    Write(Path("g.osc"), {Make(0, 0, {1})}, 1);
    {
        // An ordinary file takes the name block, so no folder can be made beneath it. It only has
        // to exist, so it stays empty.
        QFile blocker(Path("block"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ExportFolder(Path("g.osc"), Path("block/sub")), 0);
    // Fatal on purpose: the next line indexes the list and needs the entry to be there.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(Path("block/sub")));
}
