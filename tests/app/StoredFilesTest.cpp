// Opening stored files from the main frame: the walkers of an oscillogram file's frames (64-bit
// positions, counts bounded by the file's length, cut heads), the rewrite of a data file with a
// configuration image of another size, damaged data and oscillogram files refused with their
// messages and nothing of the program changed, an oscillogram file's frames stepped through and
// found by time, settings files saved and opened, the hits of an event picked in a stored file
// read back, and the location information of a location-filtered file.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "OneBoard.h"
#include "DataFileRewrite.h"
#include "FileLocation.h"
#include "MainFrame.h"
#include "SdoFrameScan.h"
#include "ZELKOR16RApp.h"

#include "../datafiles/DataFileMaker.h"

#include "common/TextField.h"
#include "platform/Dialogs.h"
#include "desk/MeasHdrShow.h"
#include "desk/SyncView.h"
#include "kernel/DataMan.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "windows/PostMan.h"
#include "windows/PostWnd.h"
#include "views/MyWnd.h"
#include "windows/SdoMeasHdrShow.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>

namespace
{

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file of heads and frames for the walkers: 4044 bytes of heads, then frames of n samples each.
QByteArray FrameFile(const std::vector<uint32_t>& points)
{
    QByteArray b(int(SDO_CONFIG_OFFSET), '\0');
    for (uint32_t n : points) {
        TAG_SDO_FRAME f{};
        f.nPoints = n;
        f.dwPosLow = uint32_t(b.size());
        b.append(reinterpret_cast<const char*>(&f), sizeof f);
        b.append(QByteArray(int(n) * 2, '\x11'));
    }
    return b;
}

TEST(SdoFrameScan, CountsOnlyWholeFrames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.osc"));
    QByteArray b = FrameFile({10, 20, 30});
    b.chop(2); // the last frame's samples cut short
    ASSERT_TRUE(Write(path, b));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(SDO_CONFIG_OFFSET));
    uint32_t count = 0;
    EXPECT_EQ(CSdoFrameScan::Count(f, &count), CSdoFrameScan::RESULT_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(f.pos(), SDO_CONFIG_OFFSET);
    // A cancel gives no count and leaves the position.
    EXPECT_EQ(CSdoFrameScan::Count(f, &count, [](int) { return false; }), CSdoFrameScan::RESULT_CANCELLED);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(f.pos(), SDO_CONFIG_OFFSET);
}

TEST(SdoFrameScan, ReadListRefusesCountsTheFileCannotHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.osc"));
    QByteArray b = FrameFile({100, 100});
    b.append(QByteArray(100, '\0')); // a head cut short behind the two frames
    ASSERT_TRUE(Write(path, b));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(SDO_CONFIG_OFFSET));
    std::vector<TAG_SDO_FRAME> frames;
    EXPECT_EQ(CSdoFrameScan::ReadList(f, 2, &frames), CSdoFrameScan::RESULT_OK);
    EXPECT_EQ(frames.size(), 2u);
    CFileException error;
    // The third head is cut short: an error, not a frame of zeros.
    EXPECT_EQ(CSdoFrameScan::ReadList(f, 3, &frames, {}, &error), CSdoFrameScan::RESULT_ERROR);
    EXPECT_EQ(error.m_cause, CFileException::endOfFile);
    // A summary count beyond what the length can hold is refused before any allocation.
    EXPECT_EQ(CSdoFrameScan::ReadList(f, 0xFFFFFFF0u, &frames, {}, &error), CSdoFrameScan::RESULT_ERROR);
    EXPECT_EQ(f.pos(), SDO_CONFIG_OFFSET);
    EXPECT_EQ(CSdoFrameScan::MaxFrames(SDO_CONFIG_OFFSET), 0u);
    EXPECT_EQ(CSdoFrameScan::MaxFrames(SDO_CONFIG_OFFSET + 3 * 160 + 159), 3u);
}

TEST(SdoFrameScan, PositionTakesTheHighWordOnlyInLargeFiles)
{
    TAG_SDO_FRAME f{};
    f.dwPosLow = 0x10;
    f.dwPosHigh = 0x2;
    EXPECT_EQ(CSdoFrameScan::Position(f, 0xFFFFFFFFull), 0x10u);
    EXPECT_EQ(CSdoFrameScan::Position(f, 0x100000000ull), 0x200000010ull);
}

TEST(DataFileRewrite, AnImageOfAnotherSizeKeepsTheRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.zkd"));
    const TAG_FILE_HEADER header = CFileHeaders::MakeDataFileHeader(7, 0, 9);
    TAG_MEAS_HEADER rec{};
    rec.dwStartTime = 123;
    QByteArray old(reinterpret_cast<const char*>(&header), sizeof header);
    old.append(reinterpret_cast<const char*>(&rec), sizeof rec);
    old.append(QByteArray("OLD-IMAGE"));
    const QByteArray stream("RECORD-1|RECORD-2|RECORD-3");
    old.append(stream);
    ASSERT_TRUE(Write(path, old));
    const qint64 streamAt = DATA_CONFIG_OFFSET + 9;

    for (const QByteArray& image : {QByteArray("NEW-IMAGE-MUCH-LONGER-THAN-BEFORE"), QByteArray("NEW")}) {
        const QByteArray before = Bytes(path);
        const qint64 at = before.size() - stream.size();
        rec.wChanged = 1;
        CFileException error;
        ASSERT_EQ(CDataFileRewrite::Rewrite(
                      path, header, rec, at, [&](QFile& out) { return out.write(image) == image.size(); }, &error),
                  1);
        const QByteArray after = Bytes(path);
        EXPECT_EQ(after.left(96), before.left(96));
        EXPECT_EQ(std::memcmp(after.constData() + 96, &rec, sizeof rec), 0);
        EXPECT_EQ(after.mid(DATA_CONFIG_OFFSET, image.size()), image);
        EXPECT_EQ(after.mid(DATA_CONFIG_OFFSET + image.size()), stream);
    }
    (void)streamAt;
    // A failed image leaves the file as it was and no copy behind.
    const QByteArray before = Bytes(path);
    CFileException error;
    EXPECT_EQ(CDataFileRewrite::Rewrite(
                  path, header, rec, before.size() - stream.size(), [](QFile&) { return false; }, &error),
              0);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// ---- the location information of a location-filtered file ------------------------------------------

struct SLocCase {
    const char* name;
    uint32_t mask, type;
    uint32_t scheme[4];         // the record's values at 3792, 3796, 3800, 3804
    int32_t expected[6];        // the six values after taking them (from 1..6 before)
};

const SLocCase kLocCases[] = {
    {"Volumetric", 1, 5, {11, 12, 13, 14}, {11, 12, 14, 0, 0, 0}},
    {"Planar", 1, 2, {11, 12, 13, 14}, {11, 12, 3, 14, 13, 6}},
    {"NotFiltered", 0, 2, {11, 12, 13, 14}, {0, 0, 3, 0, 0, 6}},
    {"NoType", 1, 0, {11, 12, 13, 14}, {0, 0, 3, 0, 0, 6}},
    {"NoFirstValue", 1, 5, {0, 12, 13, 14}, {0, 0, 3, 0, 0, 6}},
};

class FileLocation : public ::testing::TestWithParam<SLocCase>
{
};

TEST_P(FileLocation, TakesTheRecordsSchemeValues)
{
    const SLocCase& c = GetParam();
    TAG_MEAS_HEADER rec{};
    rec.dwLocMask = c.mask;
    rec.dwLocType = c.type;
    for (int i = 0; i < 4; ++i)
        rec.dwLocScheme[i] = c.scheme[i];
    int32_t type = -1;
    int32_t values[6] = {1, 2, 3, 4, 5, 6};
    CFileLocation::Take(rec, type, values);
    EXPECT_EQ(type, int32_t(c.type));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], c.expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Record, FileLocation, ::testing::ValuesIn(kLocCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the frame's openers ----------------------------------------------------------------------------

class StoredFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(root);
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, root + QStringLiteral("none.cfg"), QString()), 1);
        // One device of 8 channels, as the files are written with.
        CZelkorHard& h = *kernel->GetHardPtr();
        SetUpOneBoardOfEightChannels(h);
        for (uint32_t c = 0; c < 8; ++c)
            for (uint32_t p = 0; p < h.GetChannel(c)->GetProfileCount(); ++p) {
                TAGChanRecord& r = h.GetChannel(c)->Rec(p);
                r.fAdcStep = 0.5f;
                r.nGain = 20;
                r.nBaseRate = 2000;
                r.nThreshADC = 100;
            }
        kernel->H_UpdateMaxChan();
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        m_previousHook = platform::SetDialogHandler([this](QDialog& d) { return Answer(d); });
        boxes->texts.clear();
    }
    void TearDown() override
    {
        platform::SetDialogHandler(m_previousHook);
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    int Answer(QDialog& d)
    {
        if (auto* h = dynamic_cast<CMeasHdrShow*>(&d)) {
            ++dataDialogs;
            if (replayChoice >= 0)
                h->m_bReplay = replayChoice;
            return answer;
        }
        if (auto* s = dynamic_cast<CSdoMeasHdrShow*>(&d)) {
            ++sdoDialogs;
            if (chooseFrame > 0)
                s->m_nCurFrame = chooseFrame;
            return answer;
        }
        return IDCANCEL;
    }
    QString DataFile(const QString& name, const std::function<void(TAG_MEAS_HEADER&)>& adjust = {})
    {
        const QString path = root + name;
        TAG_MEAS_HEADER rec = dftest::MeasRecord(path, root + QStringLiteral("m.osc"));
        if (adjust)
            adjust(rec);
        dftest::WriteDataFile(*kernel, path, rec, [](dftest::CStream& s) {
            for (int i = 0; i < 5; ++i)
                s.AddHit(dftest::Hit(0, 200, uint64_t(i) * 100000));
        });
        return path;
    }
    QString SdoFile(const QString& name, const std::vector<TAG_SDO_FRAME>& frames, uint32_t countInHeader)
    {
        const QString path = root + name;
        const TAG_MEAS_HEADER rec = dftest::MeasRecord(root + QStringLiteral("m.zkd"), path);
        EXPECT_TRUE(dftest::WriteSdoFile(*kernel, path, rec, frames, countInHeader));
        return path;
    }
    // What a refused opening must leave: the record, the file names and the kernel's flags.
    struct SState {
        QByteArray rec;
        QString data, sdo;
        int loaded, config;
        uint32_t frames;
    };
    SState State() const
    {
        return {QByteArray(reinterpret_cast<const char*>(&frame->m_MeasData), sizeof frame->m_MeasData),
                frame->m_strDataFile,
                frame->m_strSdoFile,
                kernel->m_bFileLoaded,
                kernel->m_bFileConfig,
                frame->m_nOscFrames};
    }

    QString root;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    int answer = IDOK;
    int dataDialogs = 0;
    int sdoDialogs = 0;
    int chooseFrame = 0;
    int replayChoice = -1; // the header dialog's replay box (-1: as it opens)

private:
    QTemporaryDir m_dir;
    QString m_saved;
    platform::DialogHandler m_previousHook;
};

struct Damage {
    const char* name;
    bool sdo;                      // an oscillogram file is opened
    void (*edit)(QByteArray&);     // the damage
    const char* message;           // the box shown, empty: none
};

const Damage kDamages[] = {
    {"DataBadMagic", false, [](QByteArray& b) { b[0] = 0; }, "Неверный тип файла!\nЧтение невозможно."},
    {"DataOfAnotherKind", false, [](QByteArray& b) { b[12] = char(0x02); },
     "Неверный тип файла! \nНевозможно загрузить данные."},
    {"DataOfALaterVersion", false, [](QByteArray& b) { b[4] = char(44); },
     "Неверная версия файла!\nФайл не загружен."},
    {"DataCutInTheHead", false, [](QByteArray& b) { b.truncate(60); }, ""},
    {"DataCutInTheRecord", false, [](QByteArray& b) { b.truncate(96 + 2000); }, ""},
    {"DataCutInTheImage", false, [](QByteArray& b) { b.truncate(3960 + 50); },
     "Неверный файл настроек. Настройки не загружены."},
    {"SdoBadMagic", true, [](QByteArray& b) { b[1] = 0; }, "Неверный тип файла!\nЧтение невозможно."},
    {"SdoOfAnotherKind", true, [](QByteArray& b) { b[12] = char(0x01); },
     "Неверный тип файла! \nНевозможно загрузить данные."},
    {"SdoOfALaterVersion", true, [](QByteArray& b) { b[4] = char(23); }, "Неверная версия файла!\nФайл не загружен."},
    {"SdoCutInTheSummary", true, [](QByteArray& b) { b.truncate(3960 + 40); }, ""},
    {"SdoCutInTheImage", true, [](QByteArray& b) { b.truncate(4044 + 50); },
     "Неверный файл настроек. Настройки не загружены."},
};

class DamagedFiles : public StoredFiles, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(DamagedFiles, AreRefusedAndChangeNothing)
{
    const Damage& d = GetParam();
    const QString path =
        d.sdo ? SdoFile(QStringLiteral("x.osc"), {dftest::Frame(0, 1000, 64)}, 1) : DataFile(QStringLiteral("x.zkd"));
    QByteArray b = Bytes(path);
    d.edit(b);
    ASSERT_TRUE(Write(path, b));
    const SState before = State();
    boxes->texts.clear();
    EXPECT_EQ(d.sdo ? frame->SdoFileOpen(path, 0) : frame->DataFileOpen(path, 0, 0), 0);
    EXPECT_EQ(dataDialogs + sdoDialogs, 0);
    if (*d.message) {
        ASSERT_EQ(boxes->texts.size(), 1);
        EXPECT_EQ(boxes->texts[0], QString::fromUtf8(d.message));
    } else {
        EXPECT_TRUE(boxes->texts.isEmpty()) << qPrintable(boxes->texts.join('|'));
    }
    const SState after = State();
    EXPECT_EQ(after.rec, before.rec);
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(after.sdo, before.sdo);
    EXPECT_EQ(after.loaded, before.loaded);
    EXPECT_EQ(after.config, before.config);
    EXPECT_EQ(after.frames, before.frames);
}

INSTANTIATE_TEST_SUITE_P(Open, DamagedFiles, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredFiles, CancelledHeaderTakesNothing)
{
    const QString path = DataFile(QStringLiteral("a.zkd"));
    const SState before = State();
    answer = IDCANCEL;
    EXPECT_EQ(frame->DataFileOpen(path, 0, 0), 0);
    EXPECT_EQ(dataDialogs, 1);
    EXPECT_EQ(State().rec, before.rec);
    EXPECT_EQ(State().data, before.data);
}

TEST_F(StoredFiles, DataFileOpens)
{
    const QString path = DataFile(QStringLiteral("a.zkd"));
    char config[255];
    std::memcpy(config, frame->m_MeasData.szConfigFile, sizeof config);
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    EXPECT_EQ(frame->m_strDataFile, path);
    EXPECT_EQ(kernel->m_bFileLoaded, 1);
    EXPECT_EQ(frame->m_MeasData.dwStartTime, dftest::kStart);
    // The record's limit values of 0 are taken as the defaults; the configuration name stays.
    EXPECT_EQ(frame->m_MeasData.dwLimits[0], 50u);
    EXPECT_EQ(std::memcmp(frame->m_MeasData.szConfigFile, config, sizeof config), 0);
    EXPECT_TRUE(frame->windowTitle().endsWith(path)) << qPrintable(frame->windowTitle());
    EXPECT_EQ(kernel->m_nFileLocType, 0);

    // A location-filtered file: the kernel keeps its location type and scheme while it is shown,
    // also after the file is read again.
    const QString located = DataFile(QStringLiteral("b.zkd"), [](TAG_MEAS_HEADER& rec) {
        rec.dwLocMask = 1;
        rec.dwLocType = 2;
        const uint32_t scheme[4] = {11, 12, 13, 14};
        std::memcpy(rec.dwLocScheme, scheme, sizeof scheme);
    });
    ASSERT_EQ(frame->DataFileOpen(located, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    const int32_t planar[6] = {11, 12, 0, 14, 13, 0};
    EXPECT_EQ(kernel->m_nFileLocType, 2);
    EXPECT_EQ(std::memcmp(kernel->m_FileLocScheme, planar, sizeof planar), 0);
    kernel->m_nFileLocType = 0;
    ASSERT_EQ(frame->ReloadDataFile(1), 1);
    EXPECT_EQ(kernel->m_nFileLocType, 2);
    EXPECT_EQ(std::memcmp(kernel->m_FileLocScheme, planar, sizeof planar), 0);
}

// The windows show the data file that is open: a correlation window opened before holds the
// points of the file opened last (not those of the one before), read with and without the replay.
TEST_F(StoredFiles, TheCorrelationWindowsShowTheFileOpenedLast)
{
    CPostWin post;
    post.nX = 1; // time
    post.nY = 5; // amplitude in dB
    ASSERT_NE(frame->PostMan(), nullptr);
    ASSERT_TRUE(frame->PostMan()->ApplyDescriptors({post}, {}));
    ASSERT_EQ(frame->PostMan()->m_arrPostWnd.size(), 1u);
    CPostWnd* pw = frame->PostMan()->m_arrPostWnd[0];
    const auto file = [&](const QString& name, uint16_t channel, int hits) {
        const QString path = root + name;
        dftest::WriteDataFile(*kernel, path, dftest::MeasRecord(path, QString()), [&](dftest::CStream& s) {
            for (int i = 0; i < hits; ++i)
                s.AddHit(dftest::Hit(channel, 200 + uint32_t(i), uint64_t(i) * 100000));
        });
        return path;
    };
    const QString a = file(QStringLiteral("first.zkd"), 0, 5), b = file(QStringLiteral("second.zkd"), 2, 3);
    for (const int replay : {1, 0}) {
        replayChoice = replay;
        ASSERT_EQ(frame->DataFileOpen(a, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
        EXPECT_EQ(pw->m_pGraph->m_Rows[0].nCount, 5u) << replay;
        ASSERT_EQ(frame->DataFileOpen(b, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
        EXPECT_EQ(pw->m_pGraph->m_Rows[0].nCount, 0u) << replay;
        EXPECT_EQ(pw->m_pGraph->m_Rows[2].nCount, 3u) << replay;
    }
}

// A file read without the replay (its intervals handed to the windows in batches): the total-counts
// window's axes hold the whole curve, not only what the batch's first interval reached.
TEST_F(StoredFiles, WithoutReplayTheAxesHoldTheWholeCurve)
{
    ASSERT_EQ(frame->ShowWindowType(8, 1), 0);
    auto* totals = qobject_cast<C2DView*>(frame->FindWindowByType(8));
    ASSERT_NE(totals, nullptr);
    const QString path = root + QStringLiteral("long.zkd");
    dftest::WriteDataFile(*kernel, path, dftest::MeasRecord(path, QString()), [&](dftest::CStream& s) {
        // 120 hits in the first moment (the first interval's total steps the axis up once), then
        // the rest over four seconds.
        for (int i = 0; i < 490; ++i)
            s.AddHit(dftest::Hit(0, 200, i < 120 ? uint64_t(i) * 100 : 100000 + uint64_t(i) * 4000000 / 490, 500, 1));
    });
    replayChoice = 0;
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    const TAGGraphLine& line = totals->m_pGraph->m_Lines[0];
    ASSERT_GT(line.nCount, 1u);
    const int32_t last = line.pValues[line.nCount - 1];
    EXPECT_GT(last, 150);
    EXPECT_GE(totals->m_pGraph->GetDataRange().nYTop, last);
    EXPECT_GE(totals->m_pGraph->GetDataRange().nXTo, int64_t(line.nCount) * totals->m_pGraph->m_nXStep);
}

// A file whose channel 0 changes its gain after its first hit: the statistics of its hits are
// those of the gain in force at each hit, whichever walk makes them (the load, the pass of a
// correlation window added later, an opening with the window there, a reload).
TEST_F(StoredFiles, TheStatisticsOfAFileWithAGainCommandAreTheSameAfterEveryWalk)
{
    using namespace zk::hitstat;
    kernel->m_bLiveConversion = 0; // the hits carry no gain of their own
    const int32_t configured = int32_t(kernel->H_GetChannelGain(0));
    const QString path = root + QStringLiteral("gains.zkd");
    TAG_EV_DATA_OUT first = dftest::Hit(0, 3000, 0);
    dftest::WriteDataFile(*kernel, path, dftest::MeasRecord(path, QString()), [&](dftest::CStream& s) {
        s.AddHit(first); // the largest amplitude, at the configuration's gain
        s.AddCommand(0, 14, uint16_t(configured + 20));
        for (int i = 1; i < 5; ++i)
            s.AddHit(dftest::Hit(0, 200 + uint32_t(i), uint64_t(i) * 100000));
    });
    const auto stats = [&] {
        QByteArray b(reinterpret_cast<const char*>(kernel->m_dHitStat), sizeof kernel->m_dHitStat);
        b.append(reinterpret_cast<const char*>(kernel->m_nHitStat), sizeof kernel->m_nHitStat);
        b.append(reinterpret_cast<const char*>(kernel->m_pHitCounts), 8 * sizeof(UINT));
        return b;
    };
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    const QByteArray loaded = stats();
    EXPECT_EQ(kernel->H_GetChannelGain(0), UINT(configured + 20));
    EXPECT_EQ(kernel->m_pHitCounts[0], 5u);
    // The largest amplitude in uV is the first hit's at the configuration's gain.
    kernel->H_SetChannelGain(0, UINT(configured));
    const double expected = kernel->Calc_Exact_Amp_mkV(&first);
    kernel->H_SetChannelGain(0, UINT(configured + 20));
    EXPECT_EQ(kernel->m_dHitStat[D_AMP_MKV], expected);
    EXPECT_NE(kernel->Calc_Exact_Amp_mkV(&first), expected);

    CPostWin post;
    post.nX = 1;
    post.nY = 4; // amplitude in uV
    ASSERT_TRUE(frame->PostMan()->ApplyDescriptors({post}, {}));
    EXPECT_EQ(stats(), loaded) << "a window added";
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    EXPECT_EQ(stats(), loaded) << "opened with the window";
    EXPECT_EQ(frame->ReloadDataFile(0), 1);
    EXPECT_EQ(stats(), loaded) << "read again";
    EXPECT_EQ(kernel->H_GetChannelGain(0), UINT(configured + 20));
    EXPECT_TRUE(boxes->texts.isEmpty()) << qPrintable(boxes->texts.join('|'));
}

// The gain bit of a data file's header says whether its hits carry the gain their amplitudes were
// taken at. A program working off-line that opens such a file through "Открыть..." shows their
// amplitudes in dB at each hit's own gain; a file without the bit is shown at the channel's gain.
TEST_F(StoredFiles, TheHeadersGainBitChoosesTheGainOfTheAmplitudesInDb)
{
    ASSERT_EQ(kernel->IsOffline(), 1);
    CPostWin post;
    post.nX = 1; // time
    post.nY = 5; // amplitude in dB
    ASSERT_TRUE(frame->PostMan()->ApplyDescriptors({post}, {}));
    CPostWnd* pw = frame->PostMan()->m_arrPostWnd[0];
    ASSERT_EQ(kernel->H_GetChannelGain(0), 20u);
    ASSERT_EQ(kernel->GetHardPtr()->m_General.nDin, 1000u);
    // Amplitudes 2000 and 200 at 0.5 uV a count are 60 and 40 dB before the gain; the hits were
    // taken at 40 dB, the channel stands at 20.
    const auto file = [&](const QString& name, int gainBit) {
        const QString path = root + name;
        dftest::WriteDataFile(*kernel, path, dftest::MeasRecord(path, QString()), [](dftest::CStream& s) {
            for (uint32_t amp : {2000u, 200u}) {
                TAG_EV_DATA_OUT hit = dftest::Hit(0, amp, amp * 100);
                hit.nGain = 40;
                s.AddHit(hit);
            }
        }, gainBit);
        return path;
    };
    QString chosen;
    const platform::FileNameHandler previous =
        platform::SetFileNameHandler([&chosen](const platform::FileNameRequest&, QStringList* names) {
            *names = QStringList{chosen};
            return true;
        });
    const auto shown = [&](const QString& path) {
        chosen = path;
        frame->UpdateCommandStates();
        EXPECT_TRUE(frame->Action(32817)->isEnabled());
        frame->Action(32817)->trigger();
        EXPECT_EQ(frame->m_strDataFile, path);
        std::vector<double> db;
        const TAGGraphRow& row = pw->m_pGraph->m_Rows[0];
        for (uint32_t i = 0; i < row.nCount; ++i)
            db.push_back(row.pPoints[i].y);
        return db;
    };
    const auto near = [](const std::vector<double>& got, std::vector<double> expected) {
        QStringList shown;
        for (double v : got)
            shown << QString::number(v);
        bool same = got.size() == expected.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = std::abs(got[i] - expected[i]) < 1e-9;
        return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "shown: " << qPrintable(shown.join(' '));
    };
    // The window keeps tenths of a dB.
    const QString own = file(QStringLiteral("own.zkd"), 1);
    EXPECT_TRUE(near(shown(own), {200.0, 0.0}));
    EXPECT_TRUE(near(shown(file(QStringLiteral("channel.zkd"), 0)), {400.0, 200.0}));
    EXPECT_TRUE(near(shown(own), {200.0, 0.0})) << "opened again";
    platform::SetFileNameHandler(previous);
    EXPECT_TRUE(boxes->texts.isEmpty()) << qPrintable(boxes->texts.join('|'));
}

// Counts the progress windows shown (and runs a hook at each).
class CProgressWatch : public QObject
{
public:
    int shown = 0;
    std::function<void()> onShow;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // By name: the kernel has its own copy of the class.
        if (e->type() == QEvent::Show && o->inherits("CProgressDlg")) {
            ++shown;
            if (onShow)
                onShow();
        }
        return false;
    }
};

TEST_F(StoredFiles, ACorrelationWindowAddedOverAStoredFileShowsItsProgressAndTakesEveryHit)
{
    // A file of several read chunks (20000 hits), read at once; then a correlation window of
    // amplitude against time is added: the window manager reads the file again for it, with the
    // progress window, and every hit becomes a point.
    const QString path = root + QStringLiteral("big.zkd");
    const TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
    dftest::WriteDataFile(*kernel, path, rec, [](dftest::CStream& s) {
        for (uint32_t i = 0; i < 20000; ++i)
            s.AddHit(dftest::Hit(uint16_t(i % 8), 100 + i % 900, uint64_t(i) * 500));
    });
    // ZK_SHOT_DIR names a folder for pictures of the screen while the file is read again and of the
    // frame with the window (run under Xvfb).
    const QString shots = qEnvironmentVariable("ZK_SHOT_DIR");
    if (!shots.isEmpty()) {
        frame->resize(1400, 900);
        frame->show();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    ASSERT_EQ(kernel->m_bFastRead, 1u);
    CProgressWatch watch;
    if (!shots.isEmpty())
        watch.onShow = [&] {
            // Taken when the reading lets the window thread serve its queue.
            QTimer::singleShot(0, [&] {
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(QDir(shots).filePath(QStringLiteral("correlation-progress.png")));
            });
        };
    qApp->installEventFilter(&watch);
    CPostWin post;
    post.nX = 1;
    post.nY = 5;
    frame->PostMan()->ApplyDescriptors({post}, {});
    qApp->removeEventFilter(&watch);
    EXPECT_GE(watch.shown, 1);
    ASSERT_EQ(frame->PostMan()->m_arrPostWnd.size(), 1u);
    EXPECT_EQ(frame->PostMan()->m_arrPostWnd.front()->m_nPoints, 20000u);
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        frame->grab().save(QDir(shots).filePath(QStringLiteral("correlation-window.png")));
    }
}

TEST_F(StoredFiles, OscillogramFramesStepAndAreFoundByTime)
{
    std::vector<TAG_SDO_FRAME> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(dftest::Frame(0, uint64_t(i) * 1000000, 128));
    // The summary holds no count (a recording that was not closed): the frames are counted.
    const QString path = SdoFile(QStringLiteral("m.osc"), frames, 0);
    chooseFrame = 2;
    ASSERT_EQ(frame->SdoFileOpen(path, 0), 1) << qPrintable(boxes->texts.join('|'));
    EXPECT_EQ(sdoDialogs, 1);
    EXPECT_EQ(frame->m_nOscFrames, 4u);
    EXPECT_EQ(kernel->m_bFileConfig, 1);
    CDataMan* dm = kernel->GetDataManPtr();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->m_nOscNumber, 2u);
    EXPECT_EQ(frame->ViewBarText(1222), QStringLiteral("2"));
    frame->OnNextOscFrame();
    EXPECT_EQ(dm->m_nOscNumber, 3u);
    frame->OnPrevOscFrame();
    frame->OnPrevOscFrame();
    EXPECT_EQ(dm->m_nOscNumber, 1u);
    EXPECT_EQ(dm->m_bPrevFrame, 0);
    // The last frame has no next one.
    ASSERT_EQ(frame->LoadNumOSC(QString(), 3, 0), 1);
    EXPECT_EQ(dm->m_nOscNumber, 4u);
    EXPECT_EQ(dm->m_bNextFrame, 0);

    // A hit 2.00005 s after the start lies in the third frame (which starts at 2 s).
    TAG_EV_DATA_OUT hit = dftest::Hit(0, 300, 2000050);
    uint32_t index = 99;
    EXPECT_EQ(CMainFrame::FindOscFrame(*kernel, hit, &index, frame->m_arOscFrames.data(), frame->m_nOscFrames,
                                       nullptr),
              0); // frames of no duration end before the hit
    for (TAG_SDO_FRAME& f : frame->m_arOscFrames)
        f.nDuration = 1000;
    EXPECT_EQ(CMainFrame::FindOscFrame(*kernel, hit, &index, frame->m_arOscFrames.data(), frame->m_nOscFrames,
                                       nullptr),
              1);
    EXPECT_EQ(index, 2u);
}

// A stored oscillogram file opens on the frame chosen in its header dialog and leaves the windows as
// they stand: the active window stays active, even when it is another channel's. A frame shown by
// its number for the stored-data list or the synchronised view (activate set) shows the first
// window of the frame's list that is the oscillogram window of the frame's channel, maximised and
// active, also one hidden with another page.
TEST_F(StoredFiles, OpeningAFileMovesNoWindowAndAFrameShownByNumberMaximisesItsChannelsWindow)
{
    frame->resize(1200, 800);
    frame->show();
    CMyWnd* second = frame->CreateDataWindow(102);
    CMyWnd* first = frame->CreateDataWindow(101);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, nullptr);
    auto subOf = [](CMyWnd* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    ASSERT_NE(subOf(first), nullptr);
    subOf(second)->show();
    subOf(first)->show();
    frame->m_pMdiArea->setActiveSubWindow(subOf(first));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->m_pMdiArea->activeSubWindow(), subOf(first));
    // The first frame is of channel 2 (its window 2), the next of channel 1.
    std::vector<TAG_SDO_FRAME> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(dftest::Frame(i % 2 == 0 ? 1 : 0, uint64_t(i) * 1000000, 128));
        frames.back().nWindow = i % 2 == 0 ? 2 : 1;
    }
    const QString path = SdoFile(QStringLiteral("m.osc"), frames, 4);
    ASSERT_EQ(frame->SdoFileOpen(path, 0), 1) << qPrintable(boxes->texts.join('|'));
    CDataMan* dm = kernel->GetDataManPtr();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->m_nOscNumber, 1u);
    EXPECT_EQ(frame->ViewBarText(1222), QStringLiteral("1"));
    EXPECT_EQ(frame->m_pMdiArea->activeSubWindow(), subOf(first));
    EXPECT_EQ(frame->m_pMdiArea->subWindowList(QMdiArea::StackingOrder).last(), subOf(first));
    EXPECT_FALSE(subOf(second)->isMaximized());
    EXPECT_FALSE(subOf(first)->isMaximized());

    // Frame 3 (channel 2) by its number, its window hidden as on another page.
    subOf(second)->hide();
    ASSERT_EQ(frame->LoadNumOSC(path, 2, 1), 1);
    EXPECT_EQ(dm->m_nOscNumber, 3u);
    EXPECT_TRUE(subOf(second)->isVisible());
    EXPECT_TRUE(subOf(second)->isMaximized());
    EXPECT_EQ(frame->m_pMdiArea->activeSubWindow(), subOf(second));
    // Without activate no window moves.
    ASSERT_EQ(frame->LoadNumOSC(path, 1, 0), 1);
    EXPECT_EQ(frame->m_pMdiArea->activeSubWindow(), subOf(second));
    EXPECT_FALSE(subOf(first)->isMaximized());
}

// A double-click on a row of the synchronised view opens the oscillogram its flags cell numbers
// (1-based there) and minimises the view; without a loaded oscillogram file it does nothing.
TEST_F(StoredFiles, ADoubleClickedSyncRowOpensItsOscillogram)
{
    CSyncView* view = frame->SyncView();
    ASSERT_NE(view, nullptr);
    view->show();
    const TAG_EV_DATA_OUT hit = dftest::Hit(0, 300, 1000000);
    const long number = 3; // the third oscillogram of the file
    auto doubleClick = [&] {
        view->AddRecords(&hit, 1, 1, &number);
        const int row = view->Rows().rowCount() - 1;
        ASSERT_GE(row, 0);
        ASSERT_GE(view->Rows().FindCode(19), 0) << "the flags column is shown";
        emit view->List()->doubleClicked(view->Rows().index(row, 0));
    };
    doubleClick();
    EXPECT_FALSE(view->isMinimized()); // no oscillogram file: nothing happens, nothing is asked
    EXPECT_TRUE(boxes->texts.isEmpty()) << qPrintable(boxes->texts.join('|'));

    std::vector<TAG_SDO_FRAME> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(dftest::Frame(0, uint64_t(i) * 1000000, 128));
    ASSERT_EQ(frame->SdoFileOpen(SdoFile(QStringLiteral("m.osc"), frames, 4), 0), 1)
        << qPrintable(boxes->texts.join('|'));
    CDataMan* dm = kernel->GetDataManPtr();
    ASSERT_NE(dm, nullptr);
    view->showNormal();
    doubleClick();
    // The third frame is shown, and the view bar numbers it as the row did.
    EXPECT_EQ(dm->m_nOscNumber, 3u);
    EXPECT_EQ(frame->ViewBarText(1222), QStringLiteral("3"));
    EXPECT_TRUE(view->isMinimized());
}

TEST_F(StoredFiles, TimeDifferenceWrapsIn32Bits)
{
    EXPECT_EQ(CMainFrame::GetTimeDiff({10, 5}, {9, 999999}), 6);
    EXPECT_EQ(CMainFrame::GetTimeDiff({9, 0}, {10, 0}), -1000000);
}

TEST_F(StoredFiles, ConfigurationSavedIntoTheDataFileKeepsItsRecords)
{
    const QString path = DataFile(QStringLiteral("a.zkd"));
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1);
    const QByteArray before = Bytes(path);
    const qsizetype streamAt = qsizetype(frame->m_nDataRecordsPos);
    const QByteArray stream = before.mid(streamAt);
    ASSERT_FALSE(stream.isEmpty());
    // A larger configuration: the image grows.
    const QByteArray extra(3000, 'z');
    kernel->UpdateConfigBlock(900, extra.constData(), UINT(extra.size()));
    frame->SaveCfgToDataFile(1);
    const QByteArray after = Bytes(path);
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(after.left(96), before.left(96));
    EXPECT_EQ(after.right(stream.size()), stream);
    TAG_MEAS_HEADER rec{};
    std::memcpy(&rec, after.constData() + 96, sizeof rec);
    EXPECT_EQ(rec.wChanged, 1);
    // And the file opens again with its records.
    EXPECT_EQ(frame->m_strDataFile, path);
    EXPECT_EQ(frame->m_nDataRecordsPos, int64_t(after.size() - stream.size()));
}

TEST_F(StoredFiles, SettingsFileSavedAndOpened)
{
    const QString path = root + QStringLiteral("mine.cfg");
    platform::FileNameHandler previous = platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* out, bool, const QString&, const QString&, const QString&, const QString&) {
            *out = path;
            return true;
        }));
    frame->OnSaveConfig();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), path);
    std::memset(frame->m_MeasData.szConfigFile, 0, sizeof frame->m_MeasData.szConfigFile);
    frame->OnOpenConfig();
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), path);

    // A pipe under the chosen name is no place for settings: the path counts as wrong (No ends the
    // command) and the pipe is never opened. (A reader holds it open, so that a wrong opening
    // would not wait for one.)
    const QString pipe = root + QStringLiteral("pipe.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    platform::SetFileNameHandler(FileNameHandlerOf([&](QString* out, bool, const QString&, const QString&,
                                                       const QString&, const QString&) {
        *out = pipe;
        return true;
    }));
    boxes->Clear();
    boxes->answers = {IDYES, IDNO}; // replace the existing name? yes; change the wrong path? no
    frame->OnSaveConfig();
    ASSERT_EQ(boxes->texts.size(), 2) << qPrintable(boxes->texts.join('|'));
    EXPECT_EQ(boxes->texts[1], QStringLiteral("Неверный путь %1.\nИзменить?").arg(pipe));
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0); // nothing was written into it
    ::close(reader);
    platform::SetFileNameHandler(previous);
}

TEST_F(StoredFiles, APickedEventsHitsAreReadBackFromTheDataFile)
{
    const QString path = root + QStringLiteral("e.zkd");
    const TAG_MEAS_HEADER rec = dftest::MeasRecord(path, root + QStringLiteral("m.osc"));
    // The picked hits: their record positions, each with the location engine's two values.
    std::vector<int64_t> values;
    ASSERT_NE(dftest::WriteDataFile(*kernel, path, rec, [&](dftest::CStream& s) {
        const uint64_t at[3] = {1000100, 1000130, 1000250};
        for (int i = 0; i < 3; ++i) {
            values.push_back(int64_t(s.AddHit(dftest::Hit(uint16_t(i), 200, at[i]))));
            values.push_back(int64_t((uint32_t(7 + i) << 16) | uint32_t(5 + i)));
        }
    }).firstRecord,
              0u);
    const std::vector<QPointF> items{{10, 20}, {CGraphWnd::kHitNone, CGraphWnd::kHitNone}, {30.4, -40.6}};

    // Nothing is read before a file is loaded.
    frame->LoadEventHits(3, values, items);
    EXPECT_EQ(frame->m_nHits, 0u);
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    frame->LoadEventHits(3, values, items);
    ASSERT_EQ(frame->m_nHits, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const TAG_EV_DATA_OUT& h = frame->m_arrHits[i];
        EXPECT_EQ(h.wChannel, i);
        EXPECT_EQ(h.wLocAtten, 7 + i);
        EXPECT_EQ(h.wFlagsB >> 4, 5 + i);
        EXPECT_EQ(h.wFlagsB & 2, 0); // no oscillogram file: no frame
        EXPECT_EQ(h.nResult[2], HIT_NO_VALUE);
        EXPECT_EQ(frame->m_arrHitOscNums[i], 0);
        // Without a location group every hit is its own antenna: no arrival difference.
        EXPECT_EQ(h.wLocTime, 0);
    }
    EXPECT_EQ(frame->m_arrHits[0].nResult[0], 10);
    EXPECT_EQ(frame->m_arrHits[1].nResult[0], HIT_NO_VALUE);
    EXPECT_EQ(frame->m_arrHits[2].nResult[1], -41);

    // A channel none of whose hits has a frame: the time stays.
    frame->ShiftHitTime(0, 50);
    EXPECT_EQ(frame->m_arrHits[0].Time.nMicroSec, 100);

    // A position that holds no hit uses no slot; a count beyond the lists, or 0, only clears.
    std::vector<int64_t> shifted = values;
    shifted[2] += 3;
    frame->LoadEventHits(3, shifted, items);
    EXPECT_EQ(frame->m_nHits, 2u);
    EXPECT_EQ(frame->m_arrHits[1].wChannel, 2);
    frame->LoadEventHits(4, values, items);
    EXPECT_EQ(frame->m_nHits, 0u);
    EXPECT_TRUE(frame->m_arrHits.empty());
    frame->LoadEventHits(3, values, items);
    frame->LoadEventHits(0, {}, {});
    EXPECT_EQ(frame->m_nHits, 0u);
    EXPECT_TRUE(boxes->texts.isEmpty()) << qPrintable(boxes->texts.join('|'));
}

TEST_F(StoredFiles, ThresholdAndGainWindowsFollowTheOpeningsOptionsAndAReloadReadsTheFileAgain)
{
    const QString path = DataFile(QStringLiteral("a.zkd"));
    // Nothing loaded: nothing to read again.
    EXPECT_EQ(frame->ReloadDataFile(0), 0);
    frame->m_bThresholdGraph = 1;
    frame->m_bGainGraph = 1;
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1) << qPrintable(boxes->texts.join('|'));
    ASSERT_NE(frame->m_pThresholdWnd, nullptr);
    ASSERT_NE(frame->m_pGainWnd, nullptr);
    EXPECT_EQ(frame->m_pThresholdWnd->m_nWndType, 1);
    EXPECT_EQ(frame->m_pGainWnd->m_nWndType, 2);
    EXPECT_EQ(frame->FindWindowByType(1), frame->m_pThresholdWnd.data());
    EXPECT_EQ(frame->m_pThresholdWnd->Frame()->windowTitle(), QStringLiteral("Порог (дБ) / Время (с)"));
    EXPECT_EQ(frame->m_pGainWnd->Frame()->windowTitle(), QStringLiteral("Усиление (дБ) / Время (с)"));
    // Opened again without the gain option: that window goes, the other stays.
    CMyWnd* threshold = frame->m_pThresholdWnd;
    frame->m_bGainGraph = 0;
    ASSERT_EQ(frame->DataFileOpen(path, 0, 0), 1);
    EXPECT_EQ(frame->m_pThresholdWnd.data(), threshold);
    EXPECT_EQ(frame->m_pGainWnd, nullptr);
    EXPECT_EQ(frame->FindWindowByType(2), nullptr);
    // A reload reads the hits for the location and correlation windows; a whole one opens again.
    const int dialogs = dataDialogs;
    EXPECT_EQ(frame->ReloadDataFile(0), 1);
    EXPECT_EQ(dataDialogs, dialogs);
    EXPECT_EQ(frame->ReloadDataFile(1), 1);
    EXPECT_EQ(dataDialogs, dialogs + 1);
    EXPECT_TRUE(boxes->texts.isEmpty()) << qPrintable(boxes->texts.join('|'));
}

} // namespace
