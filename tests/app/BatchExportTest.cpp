// The export-and-quit start of the program, end to end: a short measurement on the simulated board
// is written the way the program writes its data files, then the program itself runs as
// "zelkor /p /e <config> <data> <output>" for a text and for a CSV output. Every line of both
// exports is checked against the record stream of the data file, and the CSV file, read back with a
// strict CSV reader, is the same table as the text export.
#include "tests/common/SimBoardFixture.h"
#include "ExportFixture.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/DataMan.h"
#include "kernel/RecordReader.h"
#include "platform/Win.h"

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <ctime>
#include <thread>

using namespace dftest;
using namespace xtest;

namespace
{

using simtest::RunOnWorker;
using simtest::Serve;

struct SStreamRecord {
    uint16_t kind;
    QByteArray payload;
};

// The program run in its export-and-quit mode; its exit code, -1 when it did not end in time.
int RunProgram(const QStringList& args, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelkor"), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

QString Two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

TEST(BatchExport, TheProgramExportsASimulatedMeasurementAsTextAndCsv)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    const QString saved = QDir::currentPath();
    QDir::setCurrent(root);
    qunsetenv("ZK_SIM_SCENARIO");
    ZKD_Sim_Shutdown();
    ASSERT_EQ(ZKD_Sim_SetSeed(20240611), 0);
    ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);

    // The workstation's configuration, with every export section and column on.
    const QString config = root + QStringLiteral("zelkor.cfg");
    {
        CKernel maker;
        maker.m_pConfigMan = new CConfigMan(&maker);
        maker.m_pHard = new CZelkorHard(&maker);
        maker.m_pHard->m_General.nInfoTimeout = 10;
        maker.m_pHard->m_General.nCmdAttempts = 1;
        for (int p = 0; p < 5; ++p)
            maker.m_pHard->GetExportInfo()->Page[p].bOn = 1;
        maker.m_pHard->SaveConfig(1);
        ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(config));
    }

    // A measurement of a few simulated seconds into a data file.
    const QString data = root + QStringLiteral("vessel.zkd");
    uint32_t channels = 0;
    QStringList channelNames;
    {
        auto kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(0, config, QString()), 1);
        CZelkorHard& hard = *kernel->GetHardPtr();
        ASSERT_TRUE(Serve([&] {
            ZKD_Sim_Advance(10000);
            return hard.RunningThreads() == 0;
        }));
        ASSERT_EQ(kernel->NewMeas(0, 0), 1);
        ASSERT_TRUE(Serve([&] {
            ZKD_Sim_Advance(10000);
            return kernel->m_bStartAllowed != 0 && hard.RunningThreads() == 0;
        }));
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        TAG_MEAS_HEADER rec = MeasRecord(data, QString());
        rec.dwStartTime = uint32_t(kernel->H_GetStartTime());
        CopyWideToAnsi(QStringLiteral("Сосуд Р-12; ёмкость"), rec.szObject, 255);
        CopyWideToAnsi(QStringLiteral("Иванов И.И."), rec.szOperator, 255);
        ASSERT_TRUE(CFileHeaders::WriteHeads(&file, CFileHeaders::MakeDataFileHeader(0, 0, 0), rec));
        ASSERT_TRUE(kernel->DoSaveConfigData(&file, 1));
        ASSERT_TRUE(file.flush());
        kernel->D_SetDataFilePtr(&file);
        ASSERT_TRUE(RunOnWorker([&] { kernel->H_StartSystem(); }));
        CDataMan& dm = *kernel->GetDataManPtr();
        for (int step = 0; step < 30; ++step) {
            ZKD_Sim_Advance(100000);
            const uint32_t mark = dm.m_nPollIdle.load();
            ASSERT_TRUE(Serve([&] { return dm.m_nPollIdle.load() >= mark + 2; }));
        }
        ASSERT_TRUE(RunOnWorker([&] { kernel->H_StopSystem(); }));
        rec.dwStopTime = rec.dwStartTime + 3;
        ASSERT_TRUE(CFileHeaders::RewriteMeasHeader(&file, rec));
        file.close();
        channels = hard.GetMaxChannel();
        for (uint32_t c = 0; c < channels; ++c)
            channelNames << kernel->H_GetChanString(c, 0, 1, -1);
        kernel.reset();
        ZKD_Sim_Shutdown();
    }
    QDir::setCurrent(saved);

    // The record stream as written.
    std::vector<SStreamRecord> records;
    uint32_t start = 0;
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TAG_FILE_HEADER h;
        TAG_MEAS_HEADER m;
        ASSERT_TRUE(CFileHeaders::ReadFileHeader(&file, &h, 1) && CFileHeaders::ReadMeasHeader(&file, &m));
        start = m.dwStartTime;
        CExportKernel reader;
        UINT n = 0;
        ASSERT_TRUE(reader.kernel.DoOpenGetMaxChannel(&file, &n, nullptr, nullptr, 1, nullptr));
        CRecordReader rd;
        ASSERT_TRUE(rd.Allocate());
        rd.Begin(&file);
        CRecordReader::SRecord r{};
        while (rd.Next(&r) == CRecordReader::Record)
            records.push_back({r.nKind, QByteArray(reinterpret_cast<const char*>(r.pPayload), r.nLength)});
    }
    int hits = 0, noise = 0;
    for (const SStreamRecord& r : records) {
        hits += r.kind == zk::records::REC_HIT;
        noise += r.kind == zk::records::REC_AVG;
    }
    ASSERT_GT(hits, 30) << "the simulated board produced too few hits";
    ASSERT_GT(noise, 0);

    // The program's batch export, into text and into CSV (named by the program's text extensions).
    ASSERT_EQ(zk::LoadString(10650), QStringLiteral("txt"));
    const QString text = root + QStringLiteral("vessel.txt");
    const QString csv = root + QStringLiteral("vessel.csv");
    ASSERT_EQ(RunProgram({QStringLiteral("/p"), QStringLiteral("/e"), config, data, text}, root), 0);
    ASSERT_EQ(RunProgram({QStringLiteral("/p"), QStringLiteral("/e"), config, data, csv}, root), 0);

    const QStringList lines = Lines(ReadUtf16(text));
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Название объекта:\tСосуд Р-12; ёмкость"));
    EXPECT_EQ(lines[1], QStringLiteral("Имя оператора:\tИванов И.И."));
    EXPECT_EQ(Items(lines[4]).value(5), QStringLiteral("Тип информации [АЭ]"));

    // One line per exported record, in file order, each checked against its record.
    const QStringList body = lines.mid(9);
    CExportKernel decoder; // the record decoders (no channel facts are needed for these columns)
    auto common = [&](const QStringList& items, const TAG_AETIME& t, const char* what, int index) {
        std::tm tm{};
        const std::time_t sec = std::time_t(t.nSec);
        gmtime_r(&sec, &tm);
        EXPECT_EQ(items.value(0), QStringLiteral("%1.%2.%3").arg(tm.tm_mday).arg(Two(tm.tm_mon + 1)).arg(Two(tm.tm_year % 100)))
            << what << index;
        EXPECT_EQ(items.value(1), QStringLiteral("%1:%2:%3").arg(tm.tm_hour).arg(Two(tm.tm_min)).arg(Two(tm.tm_sec)))
            << what << index;
        EXPECT_EQ(items.value(3), QString::number(int32_t(t.nSec - start))) << what << index;
    };
    int line = 0;
    for (const SStreamRecord& r : records) {
        if (r.kind == zk::records::REC_HIT) {
            ASSERT_LT(line, body.size());
            const QStringList items = Items(body[line]);
            auto hit = As<TAG_EV_DATA_OUT>(r.payload);
            common(items, hit.Time, "hit ", line);
            EXPECT_EQ(items.value(2).section(QLatin1Char('.'), 0, 0), QString::number(hit.Time.nMicroSec));
            ASSERT_LT(hit.wChannel, channels);
            EXPECT_EQ(items.value(4), channelNames[hit.wChannel]) << "hit " << line;
            EXPECT_EQ(items.value(5), QStringLiteral("[АЭ]"));
            EXPECT_EQ(items.value(6), QString::number(RoundToInt(decoder.kernel.ExtractData(&hit, 5)))) << line;
            EXPECT_EQ(items.value(16), QString::number(RoundToInt(decoder.kernel.ExtractData(&hit, 17)))) << line;
            EXPECT_EQ(items.size(), 24);
            ++line;
        } else if (r.kind == zk::records::REC_AVG) {
            ASSERT_LT(line, body.size());
            const QStringList items = Items(body[line]);
            auto avg = As<TAG_EV_AVG_OUT>(r.payload);
            common(items, avg.Time, "noise ", line);
            EXPECT_EQ(items.value(4), channelNames.value(avg.wChannel)) << "noise " << line;
            EXPECT_EQ(items.value(5), QStringLiteral("[ШУМ]"));
            EXPECT_EQ(items.value(9), QString::number(decoder.kernel.ExtractAvData(&avg, 0))) << "noise " << line;
            ++line;
        } else if (r.kind == zk::records::REC_CH_INFO || r.kind == zk::records::REC_PARAM ||
                   r.kind == zk::records::REC_TIMER || r.kind == zk::records::REC_RADIO ||
                   r.kind == zk::records::REC_OLD_HIT || r.kind >= zk::records::REC_UNI_AVG) {
            ++line; // exported under its own section
        }
    }
    EXPECT_EQ(line, body.size());

    // The CSV file is the same table.
    std::vector<QStringList> rows;
    ASSERT_TRUE(ReadCsv(ReadUtf16(csv), &rows));
    ASSERT_EQ(rows.size(), size_t(lines.size()));
    EXPECT_EQ(rows[0], QStringList({QStringLiteral("Название объекта:\tСосуд Р-12; ёмкость")}));
    for (int i = 4; i < lines.size(); ++i) {
        QStringList fields = rows[size_t(i)];
        ASSERT_EQ(fields.value(fields.size() - 1), QString()) << "row " << i; // the field after the last ';'
        fields.removeLast();
        for (QString& f : fields)
            f = f.trimmed();
        QStringList items = Items(lines[i]);
        // The text form pads the date and time on the left; the CSV form pads them with zeros.
        if (i >= 9) {
            for (int c : {0, 1}) {
                const qsizetype sep = fields[c].indexOf(c == 0 ? QLatin1Char('.') : QLatin1Char(':'));
                fields[c] = QString::number(fields[c].left(sep).toInt()) + fields[c].mid(sep);
            }
        }
        EXPECT_EQ(fields, items) << "row " << i;
    }
}
