// The export of measured-data files to text: small files written the way the program writes them
// (8 channels of 0.5 uV per count, 20 dB, 2000 kHz, threshold 100), exported in both forms and
// read back line by line and item by item.
#include "DataExport.h"
#include "ExportFixture.h"

#include "common/ProgressDlg.h"
#include "datafiles/OscFrameTable.h"


#include <QFileInfo>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace dftest;
using namespace xtest;

namespace
{

// Lines of the head (4 texts) and of the titles of the pages that are on, before the records.
constexpr int kHeadLines = 4;

class DataExportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes a data file of the records and exports it; the export's result.
    bool Export(const std::function<void(CStream&)>& records, const QString& output, int recordGain = 0,
                const std::function<void(TAG_MEAS_HEADER&)>& meas = {})
    {
        source = Path("m.zkd");
        TAG_MEAS_HEADER rec = MeasRecord(source, QString());
        if (meas)
            meas(rec);
        WriteDataFile(k.kernel, source, rec, records, recordGain);
        CDataExport e(k.kernel);
        e.m_bShowProgress = false;
        e.m_pOscFrames = osc;
        return e.DoDataExport(source, output, QString()) != 0;
    }
    // The data lines of an export (after the head and the titles of the pages on).
    QStringList DataLines(const QString& output, int titleLines)
    {
        const QStringList all = Lines(ReadUtf16(output));
        return all.mid(kHeadLines + titleLines);
    }

    QTemporaryDir dir;
    CExportKernel k;
    BoxRecorder boxes;
    QString source;
    const COscFrameTable* osc = nullptr;
};

TAG_EV_DATA_OUT HitAt(uint16_t channel, uint32_t amp, uint64_t atUs, uint32_t counts = 10)
{
    return Hit(channel, amp, atUs, 500, counts);
}

} // namespace

TEST_F(DataExportTest, HitLinesInTheTextAndTheSemicolonForm)
{
    k.Pages({0});
    auto records = [](CStream& s) { s.AddHit(HitAt(2, 1000, 1500000)); };
    ASSERT_TRUE(Export(records, Path("a.txt")));
    ASSERT_TRUE(Export(records, Path("a.csv")));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // A: 1000 counts; U = 0.5 / 10^(20/20) = 0.05 uV; dB = 20 log10(1000 x 1000 x 0.5 / 1000) - 20;
    // ln(1000 / 100) / 10; energy 20000 x 0.05^2 x 1000 / 2000 = 25; MARSE 50 x 0.14.
    const QString text = DataLines(Path("a.txt"), 1).value(0);
    EXPECT_EQ(text,
              QStringLiteral("            14.11.23;            22:13:21;              500000.0;                   1;"
                             "               01/03;                [АЭ];                1000;                34.0;"
                             "                50.0;                 5.0;             0.23026;            2.50e+01;"
                             "                14.0;                 7.0;                 500;                  25;"
                             "                  10;                  20;             <++>---;                    ;"
                             "                    ;                    ;                    ;                    ;"));
    EXPECT_EQ(DataLines(Path("a.csv"), 1).value(0),
              QStringLiteral("0014.11.23;0022:13:21;500000.0;1;01/03;[АЭ];1000;34.0;50.0;5.0;0.23026;2.50e+01;14.0;"
                             "7.0;500;25;10;20;<++>---; ; ; ; ; ;"));
    // The head: the record's four texts; the titles of page 0 only.
    const QStringList all = Lines(ReadUtf16(Path("a.txt")));
    EXPECT_EQ(all.value(0), QStringLiteral("Название объекта:\t"));
    EXPECT_EQ(Items(all.value(4)).size(), 19);
    EXPECT_EQ(all.size(), kHeadLines + 1 + 1);
}

TEST_F(DataExportTest, ColumnsSwitchedOffAreLeftOut)
{
    k.Pages({0});
    TAGExportPage& page = k.Export().Page[0];
    for (int i = 0; i < 63; ++i)
        page.bItem[i] = (i == 4 || i == 6 || i == 7) ? int32_t(0xFFFFFFFF) : 0; // channel, ADC, dB
    ASSERT_TRUE(Export([](CStream& s) { s.AddHit(HitAt(2, 1000, 0)); }, Path("a.csv")));
    const QStringList lines = Lines(ReadUtf16(Path("a.csv")));
    EXPECT_EQ(lines.value(4), QStringLiteral("Номер каналa;Амплитуда (ед.АЦП);Амплитуда (дБ);"));
    EXPECT_EQ(lines.value(5), QStringLiteral("01/03;1000;34.0;"));
}

TEST_F(DataExportTest, GainsOfCommandsAndOfTheRecords)
{
    k.Pages({0});
    // A gain command for channel 2 changes its later hits only; one for a channel the file does not
    // have changes nothing.
    ASSERT_TRUE(Export(
        [](CStream& s) {
            s.AddHit(HitAt(2, 1000, 0));
            s.AddCommand(2, 14, 26);
            s.AddCommand(40, 14, 60);
            s.AddHit(HitAt(2, 1000, 10));
            s.AddHit(HitAt(3, 1000, 20));
        },
        Path("g.csv")));
    const QStringList lines = DataLines(Path("g.csv"), 1);
    ASSERT_EQ(lines.size(), 3);
    const double u26 = 0.5 / std::pow(10.0, 26.0 / 20.0);
    const QString db26 = QString::number(20 * std::log10(500.0) - 26, 'f', 1);
    EXPECT_EQ(Items(lines[0]).mid(7, 2), QStringList({QStringLiteral("34.0"), QStringLiteral("50.0")}));
    EXPECT_EQ(Items(lines[1]).mid(7, 2), QStringList({db26, QString::number(1000 * u26, 'f', 1)}));
    EXPECT_EQ(Items(lines[2]).mid(7, 2), QStringList({QStringLiteral("34.0"), QStringLiteral("50.0")}));

    // With the header's gain flag every hit brings its own gain; an old hit (kind 0) counts as 0 dB
    // and has no third coordinate.
    ASSERT_TRUE(Export(
        [](CStream& s) {
            TAG_EV_DATA_OUT h = HitAt(1, 1000, 0);
            h.nGain = 40;
            s.AddHit(h);
            s.AddOldHit(HitAt(1, 1000, 10));
        },
        Path("r.csv"), 1, [](TAG_MEAS_HEADER& m) { m.dwLocMask = 1; }));
    const QStringList own = DataLines(Path("r.csv"), 1);
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(Items(own[0]).mid(7, 2), QStringList({QString::number(20 * std::log10(500.0) - 40, 'f', 1),
                                                     QStringLiteral("5.0")}));
    EXPECT_EQ(Items(own[1]).mid(7, 2), QStringList({QString::number(20 * std::log10(500.0), 'f', 1),
                                                     QStringLiteral("500.0")}));
    // The old hit: raw duration and rise time, counts x 1000 / duration, a blank Z.
    EXPECT_EQ(Items(own[1]).mid(14, 4),
              QStringList({QStringLiteral("500"), QStringLiteral("25"), QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(own[1].split(QLatin1Char(';')).value(21), QStringLiteral(" "));
}

TEST_F(DataExportTest, ZeroAmplitudeAndCountsGiveZeroValues)
{
    k.Pages({0});
    ASSERT_TRUE(Export(
        [](CStream& s) {
            s.AddHit(HitAt(0, 0, 0));
            s.AddHit(HitAt(0, 1000, 10, 0));
        },
        Path("z.csv")));
    const QStringList lines = DataLines(Path("z.csv"), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Items(lines[0]).mid(6, 5), QStringList({QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.0"),
                                                       QStringLiteral("0.0"), QStringLiteral("0.00000")}));
    EXPECT_EQ(Items(lines[1]).mid(9, 2), QStringList({QStringLiteral("0.0"), QStringLiteral("0.00000")}));
}

TEST_F(DataExportTest, SectionsRecordsAndTheirTitles)
{
    // No records: the head and the titles of the pages on.
    k.Pages({0, 2});
    ASSERT_TRUE(Export([](CStream&) {}, Path("e.txt")));
    EXPECT_EQ(Lines(ReadUtf16(Path("e.txt"))).size(), kHeadLines + 2);

    // Only hits exported: noise records and a text marker give no line; the marker is skipped by its
    // length and the hit behind it is read.
    k.Pages({0});
    ASSERT_TRUE(Export(
        [](CStream& s) {
            s.AddAverage(1);
            TAG_MARKER_TEXT t{};
            t.dwNumber = 1;
            s.Add(zk::records::REC_MARKER_TEXT, &t, sizeof t);
            s.AddHit(HitAt(4, 300, 0));
        },
        Path("h.csv")));
    const QStringList hits = DataLines(Path("h.csv"), 1);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(Items(hits[0]).value(5), QStringLiteral("[АЭ]"));

    // Every section: one line per record of its kinds, each under its type.
    k.Pages({0, 1, 2, 3, 4});
    ASSERT_TRUE(Export(
        [](CStream& s) {
            s.AddHit(HitAt(0, 300, 0));
            TAG_EV_PARAM_OUT p{};
            p.wChannel = 1;
            p.wWeight = 1;
            s.Add(zk::records::REC_PARAM, &p, sizeof p);
            s.AddAverage(2);
            s.AddCommand(3, 7, 1);
            TAG_TIMER_OUT t{};
            t.bSubKind = zk::records::TIMER_SYNC;
            t.bDisplay = 3;
            t.bData[2] = 9;
            s.Add(zk::records::REC_TIMER, &t, sizeof t);
            t.bSubKind = zk::records::TIMER_MODULE;
            s.Add(zk::records::REC_TIMER, &t, sizeof t);
            t.bSubKind = 1;
            s.Add(zk::records::REC_TIMER, &t, sizeof t);
            TAG_RADIO_OUT r{};
            r.wChannel = 5;
            r.wStation = 12;
            r.wLink[3] = 4;
            s.Add(zk::records::REC_RADIO, &r, sizeof r);
            TAG_UNI_PARAM_OUT up{};
            up.wChannel = 6;
            up.fValue = 2.5f;
            up.bInput = 2;
            s.Add(zk::records::REC_UNI_PARAM, &up, sizeof up);
            TAG_UNI_AVG_OUT ua{};
            ua.wChannel = 7;
            ua.dwHits = 17;
            s.Add(zk::records::REC_UNI_AVG, &ua, sizeof ua);
        },
        Path("all.csv")));
    const QStringList lines = DataLines(Path("all.csv"), 5);
    ASSERT_EQ(lines.size(), 10);
    const QStringList types = {QStringLiteral("[АЭ]"),    QStringLiteral("[ПРМ]"),   QStringLiteral("[ШУМ]"),
                               QStringLiteral("[КМД]"),   QStringLiteral("[ERROR]"), QStringLiteral("[TIMER]"),
                               QStringLiteral("-"),       QStringLiteral("(РАДИО)"), QStringLiteral("[ПРМ]"),
                               QStringLiteral("[ШУМ]")};
    const int counts[] = {24, 10, 22, 15, 18, 18, 18, 11, 8, 22};
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Items(lines[i]).value(5), types[i]) << "line " << i;
        EXPECT_EQ(Items(lines[i]).size(), counts[i]) << "line " << i;
    }
    EXPECT_EQ(Items(lines[4]).value(4), QStringLiteral("3"));  // the timer's module index
    EXPECT_EQ(Items(lines[4]).value(7), QStringLiteral("9"));  // its second word
    EXPECT_EQ(Items(lines[7]).mid(4, 3), QStringList({QStringLiteral("01/06"), QStringLiteral("(РАДИО)"), QStringLiteral("12")}));
    EXPECT_EQ(Items(lines[7]).value(10), QStringLiteral("4"));
    EXPECT_EQ(Items(lines[8]).mid(4), QStringList({QStringLiteral("7"), QStringLiteral("[ПРМ]"), QStringLiteral("0.000"),
                                                   QStringLiteral("2.500")}));
    EXPECT_EQ(Items(lines[9]).value(4), QStringLiteral("8"));
    EXPECT_EQ(Items(lines[9]).value(9), QStringLiteral("17"));
}

TEST_F(DataExportTest, ParametricValuesByBoardAndScale)
{
    k.Pages({1});
    // Channel 0 opens a board (its parametric inputs are numbered by board, two values); channel 1
    // has scaled inputs.
    k.Rec(0).nKind = 2;
    for (TAGParInput& p : k.Rec(1).Par) {
        p.bEnabled = 1;
        p.dK1 = 2.0;
        p.dK2 = 1.0;
    }
    ASSERT_TRUE(Export(
        [](CStream& s) {
            TAG_EV_PARAM_OUT p{};
            p.wChannel = 0;
            p.wWeight = 4;
            p.wValue[0] = 8;
            p.wValue[1] = 12;
            p.wValue[2] = 40;
            s.Add(zk::records::REC_PARAM, &p, sizeof p);
            p.wChannel = 1;
            p.wWeight = 0; // taken as 1
            p.wValue[3] = 5;
            s.Add(zk::records::REC_PARAM, &p, sizeof p);
        },
        Path("p.csv")));
    const QStringList lines = DataLines(Path("p.csv"), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Items(lines[0]).mid(4), QStringList({QStringLiteral("P01"), QStringLiteral("[ПРМ]"), QStringLiteral("2"),
                                                   QStringLiteral("3")}));
    EXPECT_EQ(Items(lines[1]).mid(4), QStringList({QStringLiteral("01/02"), QStringLiteral("[ПРМ]"), QStringLiteral("17"),
                                                   QStringLiteral("25"), QStringLiteral("81"), QStringLiteral("11")}));
}

TEST_F(DataExportTest, NoiseValuesAndTheCarriedSignalLevel)
{
    k.Pages({2});
    auto average = [](uint16_t noiseCount, uint16_t sigLevel, uint16_t rms, uint8_t form) {
        TAG_EV_AVG_OUT a{};
        a.Time.nSec = kStart;
        a.wChannel = 1;
        a.wNoiseCount = noiseCount;
        a.dwNoiseSum = 4000;
        a.wHits = 4;
        a.wAmp = 200;
        a.wSigLevel = sigLevel;
        a.wRms = rms;
        a.cGain = 20;
        a.bNoiseFlags = form;
        return a;
    };
    ASSERT_TRUE(Export(
        [&](CStream& s) {
            auto add = [&](const TAG_EV_AVG_OUT& a) { s.Add(zk::records::REC_AVG, &a, sizeof a); };
            add(average(10, 50, 70, 1)); // present form: the signal level and RMS are written
            add(average(10, 0, 0, 1));   // without them: the last ones again
            add(average(0, 0, 0, 1));    // no noise measurements: no noise values
            TAG_EV_AVG_OUT old = average(10, 50, 70, 0);
            old.wAmp = 0;
            const uint32_t amp = 800; // the old form's amplitude sum at 36
            std::memcpy(reinterpret_cast<char*>(&old) + 36, &amp, 4);
            add(old);                    // the old form: no signal level or RMS, the last ones reset
            add(average(10, 0, 0, 1));
        },
        Path("n.csv")));
    const QStringList lines = DataLines(Path("n.csv"), 1);
    ASSERT_EQ(lines.size(), 5);
    // Noise 4000 / 10 = 400 counts: 20 log10(400 x 1000 x 0.5 / 1000) - 20 dB, 400 x 0.05 uV.
    const QString noiseDb = QString::number(RoundToInt(20 * std::log10(200.0) - 20));
    EXPECT_EQ(Items(lines[0]).mid(6, 5), QStringList({QStringLiteral("400"), noiseDb, QStringLiteral("20"),
                                                      QStringLiteral("4"), QStringLiteral("200")}));
    const QString asl = QString::number(20 * std::log10(5000.0 * 10 * 0.5 / 1000) - 20, 'f', 1);
    EXPECT_EQ(Items(lines[0]).mid(20), QStringList({asl, QStringLiteral("7.0")}));
    EXPECT_EQ(Items(lines[1]).mid(20), QStringList({asl, QStringLiteral("7.0")}));
    EXPECT_EQ(Items(lines[2]).mid(6, 3), QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(Items(lines[3]).value(10), QStringLiteral("200")); // 800 / 4 hits
    EXPECT_EQ(Items(lines[3]).mid(20), QStringList({QStringLiteral("0.0"), QStringLiteral("0.0")}));
    EXPECT_EQ(Items(lines[4]).mid(20), QStringList({QStringLiteral("0.0"), QStringLiteral("0.0")}));
}

TEST_F(DataExportTest, LocationItemsAndTitles)
{
    k.Pages({0});
    auto located = [](int32_t x, int32_t y, int32_t z, uint16_t dt, uint16_t amp) {
        TAG_EV_DATA_OUT h = HitAt(0, 500, 0);
        h.nResult[0] = x;
        h.nResult[1] = y;
        h.nResult[2] = z;
        h.wLocTime = dt;
        h.wFlagsB = uint16_t(amp << 4);
        return h;
    };
    ASSERT_TRUE(Export(
        [&](CStream& s) {
            s.AddHit(located(123, -45, HIT_NO_VALUE, 17, 61));
            s.AddHit(located(HIT_TAKEN, 5, 6, 1, 40));
        },
        Path("l.txt"), 0, [](TAG_MEAS_HEADER& m) {
            m.dwLocMask = 1 | 4;
            m.dwLocType = 1;
        }));
    const QStringList all = Lines(ReadUtf16(Path("l.txt")));
    ASSERT_EQ(all.size(), kHeadLines + 3);
    EXPECT_EQ(Items(all[4]).mid(19), QStringList({QStringLiteral("Координата Х (мм)"), QStringLiteral("Координата Y (мм)"),
                                                  QStringLiteral("V(м/c)|Погрешность (мм)"),
                                                  QStringLiteral("Локац. Амплитуда (дБ)"), QStringLiteral("РВП (мкс)")}));
    const QStringList first = all[5].split(QLatin1Char(';')).mid(19, 5);
    EXPECT_EQ(first, QStringList({QStringLiteral("                 123"), QStringLiteral("                 -45"),
                                  QStringLiteral("                    "), QStringLiteral("                  61"),
                                  QStringLiteral("                  17")}));
    EXPECT_EQ(Items(all[6]).mid(19), QStringList({QStringLiteral("*****"), QStringLiteral("5"), QStringLiteral("6"),
                                                  QStringLiteral("***"), QStringLiteral("*****")}));

    // Zonal location has one title; without location flags the five items stay blank.
    ASSERT_TRUE(Export([&](CStream& s) { s.AddHit(located(1, 2, 3, 4, 5)); }, Path("b.csv"), 0,
                       [](TAG_MEAS_HEADER& m) {
                           m.dwLocMask = 1;
                           m.dwLocType = 6;
                       }));
    EXPECT_EQ(Items(Lines(ReadUtf16(Path("b.csv"))).value(4)).mid(19), QStringList({QStringLiteral("Номер пачки")}));
    ASSERT_TRUE(Export([&](CStream& s) { s.AddHit(located(1, 2, 3, 4, 5)); }, Path("n.csv")));
    EXPECT_EQ(DataLines(Path("n.csv"), 1).value(0).split(QLatin1Char(';')).mid(19, 5),
              QStringList({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                           QStringLiteral(" ")}));
}

TEST_F(DataExportTest, FlagsNameTheHitsOscillogramFrame)
{
    k.Pages({0});
    // The frame of channel 2 at the hit's time; the hit of channel 3 has none.
    QByteArray frames;
    TAG_SDO_FRAME f = Frame(2, 1500000, 16);
    frames.append(reinterpret_cast<const char*>(&f), sizeof f);
    frames.append(QByteArray(32, '\0'));
    QFile file(Path("frames.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(frames);
    file.seek(0);
    COscFrameTable table;
    ASSERT_TRUE(table.Read(file, 0));
    osc = &table;
    ASSERT_TRUE(Export(
        [](CStream& s) {
            TAG_EV_DATA_OUT h = HitAt(2, 1000, 1500000);
            h.wFlagsB = 1 | 4 | 8; // A, D and the reversed start
            h.wFlagsA = 1;
            s.AddHit(h);
            s.AddHit(HitAt(3, 1000, 1500000));
        },
        Path("f.csv")));
    const QStringList lines = DataLines(Path("f.csv"), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Items(lines[0]).value(18), QStringLiteral("<-->AD1"));
    EXPECT_EQ(Items(lines[1]).value(18), QStringLiteral("<++>---"));
}

TEST_F(DataExportTest, TextsOfTheRecordAsWritten)
{
    k.Pages({0});
    auto texts = [](TAG_MEAS_HEADER& m) {
        CopyWideToAnsi(QStringLiteral("Сосуд 100%; \"Р-12\""), m.szObject, 255);
        CopyWideToAnsi(QStringLiteral("Иванов"), m.szOperator, 255);
        CopyWideToAnsi(QString::fromUtf16(u"試験 №7"), m.szReference, 255); // kept as raw UTF-16
        CopyWideToAnsi(QStringLiteral("строка 1\r\nстрока 2"), m.szComment, 1000);
    };
    ASSERT_TRUE(Export([](CStream& s) { s.AddHit(HitAt(0, 10, 0)); }, Path("t.txt"), 0, texts));
    const QString text = ReadUtf16(Path("t.txt"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Название объекта:\tСосуд 100%; \"Р-12\"\r\nИмя оператора:\tИванов\r\n"
                                               "Ссылка:\t") + QString::fromUtf16(u"試験 №7") +
                                QStringLiteral("\r\nКомментарий:\tстрока 1\r\nстрока 2\r\n")));

    // The semicolon form reads back with a CSV reader: each text is one field.
    ASSERT_TRUE(Export([](CStream& s) { s.AddHit(HitAt(0, 10, 0)); }, Path("t.csv"), 0, texts));
    std::vector<QStringList> rows;
    ASSERT_TRUE(ReadCsv(ReadUtf16(Path("t.csv")), &rows));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], QStringList({QStringLiteral("Название объекта:\tСосуд 100%; \"Р-12\"")}));
    EXPECT_EQ(rows[3], QStringList({QStringLiteral("Комментарий:\tстрока 1\r\nстрока 2")}));
    EXPECT_EQ(rows[5].size(), 25); // 24 items and the empty field after the last ';'
}

TEST_F(DataExportTest, DamagedCutAndForeignChannels)
{
    k.Pages({0});
    const QString stopped = QStringLiteral("Файл\n%1\nповрежден: записи после смещения %2 не прочитаны.");
    // A last record the file ends inside: every record before it is exported, and the export
    // says where reading stopped.
    uint64_t at = 0;
    ASSERT_TRUE(Export(
        [&](CStream& s) {
            at = s.AddHit(HitAt(0, 10, 0)) + 56;
            s.AddRaw(QByteArray::fromHex("05003400aabbcc"));
        },
        Path("cut.csv")));
    EXPECT_EQ(DataLines(Path("cut.csv"), 1).size(), 1);
    EXPECT_EQ(boxes.texts, QStringList{stopped.arg(source).arg(at)});
    boxes.Clear();

    // A damaged head stops the export there, says where; the lines before it stay in the output.
    EXPECT_FALSE(Export(
        [&](CStream& s) {
            s.AddHit(HitAt(0, 10, 0));
            at = s.AddHit(HitAt(1, 10, 0)) + 56;
            s.AddRaw(QByteArray::fromHex("05001000"));
            s.AddHit(HitAt(0, 10, 0));
        },
        Path("bad.csv")));
    EXPECT_EQ(boxes.texts, QStringList{stopped.arg(source).arg(at)});
    EXPECT_EQ(DataLines(Path("bad.csv"), 1).size(), 2);
    boxes.Clear();

    // A hit of a channel the file does not have: its number and the plain values.
    ASSERT_TRUE(Export([](CStream& s) { s.AddHit(HitAt(20, 1000, 0)); }, Path("ch.csv")));
    EXPECT_EQ(Items(DataLines(Path("ch.csv"), 1).value(0)).mid(4, 5),
              QStringList({QStringLiteral("21"), QStringLiteral("[АЭ]"), QStringLiteral("1000"), QStringLiteral("60.0"),
                           QStringLiteral("1000.0")}));
}

TEST_F(DataExportTest, FailuresLeaveTheSourceAndWhatStoodBefore)
{
    k.Pages({0});
    // The source named as the output: refused, the source unchanged.
    source = Path("m.zkd");
    WriteDataFile(k.kernel, source, MeasRecord(source, QString()), [](CStream& s) { s.AddHit(HitAt(0, 10, 0)); });
    const QByteArray before = ReadAll(source);
    CDataExport e(k.kernel);
    e.m_bShowProgress = false;
    EXPECT_FALSE(e.DoDataExport(source, source, QString()));
    EXPECT_EQ(ReadAll(source), before);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(source));
    boxes.Clear();

    // An output that cannot be created; a file that is no data file.
    EXPECT_FALSE(e.DoDataExport(source, Path("missing/out.txt"), QString()));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(Path("missing/out.txt")));
    boxes.Clear();
    {
        QFile junk(Path("junk.zkd"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(200, 'x'));
    }
    EXPECT_FALSE(e.DoDataExport(Path("junk.zkd"), Path("junk.txt"), QString()));
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Неверный тип файла!\nЧтение невозможно.")}));
    EXPECT_EQ(ReadAll(Path("junk.txt")), QByteArray("\xFF\xFE")); // the output keeps its byte-order mark
    boxes.Clear();

    // Empty paths, or no export parameters: nothing done, nothing shown.
    EXPECT_FALSE(e.DoDataExport(QString(), Path("x.txt"), QString()));
    CKernel bare;
    CDataExport none(bare);
    none.m_bShowProgress = false;
    EXPECT_FALSE(none.DoDataExport(source, Path("x.txt"), QString()));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(QFile::exists(Path("x.txt")));
}

// The output is written in place: a link to a plain file is written through (the link stays a
// link), and a name that is, or links to, a pipe (or a device) or a folder is refused with a
// message and stays what it was; a second name of the source (a hard link) is the source.
TEST_F(DataExportTest, OutputsAreWrittenInPlaceAndOnlyIntoPlainFiles)
{
    k.Pages({0});
    source = Path("m.zkd");
    WriteDataFile(k.kernel, source, MeasRecord(source, QString()), [](CStream& s) { s.AddHit(HitAt(0, 10, 0)); });
    const QByteArray before = ReadAll(source);
    CDataExport e(k.kernel);
    e.m_bShowProgress = false;

    const QString target = Path("target.txt"), link = Path("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(e.DoDataExport(source, link, QString()));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(DataLines(target, 1).size(), 1);

    // (Pipes and folders of the test's own: a fault here must not replace a device of the system.)
    const QString pipe = Path("pipe.txt"), pipeLink = Path("pipelink.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, pipeLink));
    for (const QString& output : {pipe, pipeLink, dir.path()}) {
        boxes.Clear();
        EXPECT_FALSE(e.DoDataExport(source, output, QString())) << qPrintable(output);
        EXPECT_EQ(boxes.texts,
                  QStringList{QStringLiteral("%1 не является обычным файлом: запись в него невозможна.\n"
                                             "Выберите для результата другое имя файла.")
                                  .arg(output)});
    }
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(pipeLink).isSymLink());

    const QString hard = Path("hard.txt");
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hard).constData()), 0);
    boxes.Clear();
    EXPECT_FALSE(e.DoDataExport(source, hard, QString()));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Исходный файл")));
    EXPECT_EQ(ReadAll(source), before);
}

TEST_F(DataExportTest, CancelAsksAndStopsOnlyOnYes)
{
    k.Pages({0});
    source = Path("m.zkd");
    WriteDataFile(k.kernel, source, MeasRecord(source, QString()), [](CStream& s) {
        for (int i = 0; i < 400; ++i)
            s.AddHit(HitAt(uint16_t(i % 8), 100 + uint32_t(i), uint64_t(i) * 1000));
    });
    const QString output = Path("out.txt");
    {
        QFile earlier(output);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }
    // Return presses No, the box's default.
    for (int answer : {BoxRecorder::RETURN, IDYES}) {
        boxes.Clear();
        boxes.answers = {answer};
        CDataExport e(k.kernel);
        int pressed = 0;
        e.m_fnProgressStep = [&](CProgressDlg& p) {
            if (!pressed++)
                p.m_bCancel = 1; // the operator presses Cancel once
        };
        const BOOL done = e.DoDataExport(source, output, QStringLiteral("1\\2: "));
        EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Завершить операцию?")}));
        EXPECT_EQ(boxes.defaults, std::deque<int>{IDNO});
        if (answer == BoxRecorder::RETURN) {
            EXPECT_TRUE(done);
            EXPECT_EQ(DataLines(output, 1).size(), 400);
            // Written again for the next round.
            QFile earlier(output);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier export");
        } else {
            // The output keeps what was written up to the stop, in place of the earlier export.
            EXPECT_FALSE(done);
            const QStringList lines = DataLines(output, 1);
            EXPECT_GT(lines.size(), 0);
            EXPECT_LT(lines.size(), 400);
            EXPECT_TRUE(ReadAll(output).startsWith("\xFF\xFE"));
        }
    }
}
