// The location-filtered data file of a group: a measured-data file of the group's located hits
// (and, on request, its unlocated ones) merged in time order with the block's other records, with
// the measurement record marked as location-filtered; an existing file is overwritten only when it
// is such a result and the operator agrees, and a file of another kind is never touched.
#include "LocTestEnv.h"

#include "../kernel/BoxRecorder.h"
#include "files/FileHeaders.h"
#include "kernel/RecordStream.h"
#include "location/LGroup3.h"

#include "common/TextField.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace loctest;

class FilterFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plate_loc.zkd"));
    }
    std::unique_ptr<CLGroup3> Group(bool keepUnlocated)
    {
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_strName = QStringLiteral("Plate");
        r.m_nVelocity = 3000;
        r.m_nCutoffZone = 3000;
        r.m_nChannels = 4;
        r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}, {3, 0, 3000, 3000, 0}};
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
        r.m_nZones = 1;
        r.m_PackFilter.nDuration = 3000;
        r.m_PackFilter.nDeadTime = 1;
        r.m_bSaveFiltered = 1;
        r.m_bKeepUnlocated = keepUnlocated;
        r.m_strFilteredFile = path;
        auto g = std::make_unique<CLGroup3>(env, r.m_strName, 1, LOC_TYPE_PLANAR);
        g->TakeSettings(r);
        g->CalculateAll();
        return g;
    }
    static TAG_MEAS_HEADER Record()
    {
        TAG_MEAS_HEADER m{};
        std::strcpy(m.szObject, "Vessel 7");
        m.dwStartTime = kSec;
        m.dwLocScheme[0] = 1234; // kept: no location map gives the scheme's extents
        return m;
    }
    QByteArray Read() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteFile(const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString path;
    CTestEnv env;
    BoxRecorder boxes;
};

// The records of a file's stream after its heads (the test environment writes no configuration).
std::vector<std::pair<uint16_t, QByteArray>> Stream(const QByteArray& file)
{
    std::vector<std::pair<uint16_t, QByteArray>> out;
    qsizetype pos = 96 + 3864;
    while (file.size() - pos >= 4) {
        uint32_t head;
        std::memcpy(&head, file.constData() + pos, 4);
        const uint16_t len = zk::records::RecordLengthOf(head);
        out.emplace_back(zk::records::RecordKindOf(head), file.mid(pos + 4, len));
        pos += 4 + len;
    }
    EXPECT_EQ(pos, file.size());
    return out;
}

TEST_F(FilterFile, LocatedHitsAndTheBlocksRecordsInTimeOrder)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        QFile::remove(path);
        auto g = Group(keep);
        ASSERT_EQ(g->OpenFilterFile(Record()), 1);
        EXPECT_TRUE(boxes.texts.isEmpty());
        // An event at (300, 200) on the triad, a hit far from it, a parametric record between them,
        // and a text marker.
        std::vector<TAG_EV_DATA_OUT> hits = {Hit(0, 120), Hit(1, 243), Hit(2, 285), Hit(3, 9000)};
        env.SetBlock(hits);
        TAG_EV_PARAM_OUT param{};
        param.Time = Hit(0, 5000).Time;
        param.wValue[0] = 77;
        env.records.pParam = &param;
        env.records.nParam = 1;
        env.markers = {QString(), QStringLiteral("Давление 2 МПа")};
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedCount(), 1u);
        g->CloseFilterFile(Record());
        EXPECT_FALSE(g->IsWritingFiltered());
        EXPECT_TRUE(g->IsFileWritten());

        const QByteArray file = Read();
        ASSERT_GE(file.size(), 96 + 3864);
        TAG_FILE_HEADER h;
        TAG_MEAS_HEADER m;
        std::memcpy(&h, file.constData(), sizeof h);
        std::memcpy(&m, file.constData() + 96, sizeof m);
        EXPECT_EQ(h.dwMagic, ZK_FILE_MAGIC);
        EXPECT_EQ(h.dwKind, FILE_KIND_DATA);
        EXPECT_EQ(h.dwVersion, 43u);
        EXPECT_EQ(m.wDataFileKind, 2);
        EXPECT_EQ(m.dwLocMask, 6u); // X and Y of triads, with location amplitudes
        EXPECT_EQ(m.dwLocType, 1u);
        EXPECT_EQ(m.dwLocScheme[0], 1234u);
        EXPECT_STREQ(m.szObject, "Vessel 7");
        EXPECT_EQ(CopyAnsiToWide(m.szLocGroup, 255), QStringLiteral("-Plate"));
        const uint32_t hitsWritten = keep ? 4 : 3;
        EXPECT_EQ(m.dwHitTotal, hitsWritten);

        const auto stream = Stream(file);
        std::vector<uint16_t> kinds;
        for (const auto& [kind, payload] : stream)
            kinds.push_back(kind);
        std::vector<uint16_t> want = {5, 5, 5, 3};
        if (keep)
            want.push_back(5);
        want.push_back(7);
        EXPECT_EQ(kinds, want);
        TAG_EV_DATA_OUT first;
        std::memcpy(&first, stream[0].second.constData(), sizeof first);
        EXPECT_EQ(first.bLocStatus, LOC_STATUS_LOCATED);
        EXPECT_EQ(first.nResult[0], g->LocatedPoints()[0].nX);
        TAG_MARKER_TEXT marker;
        std::memcpy(&marker, stream.back().second.constData(), sizeof marker);
        EXPECT_EQ(marker.dwNumber, 1u);
        EXPECT_EQ(CopyAnsiToWide(marker.szText, 68), QStringLiteral("Давление 2 МПа"));

        // The option outlives the file: the set-up still asks for it.
        CGroup back;
        g->GiveSettings(back);
        EXPECT_EQ(back.m_bSaveFiltered, 1);
        env.records = {};
        env.markers.clear();
    }
}

TEST_F(FilterFile, NothingLocatedGivesTheEmptyTotal)
{
    auto g = Group(false);
    ASSERT_EQ(g->OpenFilterFile(Record()), 1);
    env.SetBlock({Hit(3, 100)});
    g->ProcessNewData(0, 1, 0);
    g->CloseFilterFile(Record());
    TAG_MEAS_HEADER m;
    std::memcpy(&m, Read().constData() + 96, sizeof m);
    EXPECT_EQ(m.dwHitTotal, MEAS_NO_HIT_TOTAL);
}

TEST_F(FilterFile, AnExistingFileIsOverwrittenOnlyWhenItIsAResultAndTheOperatorAgrees)
{
    // A file of another kind: refused and untouched.
    WriteFile("a text the operator keeps");
    auto g = Group(false);
    EXPECT_EQ(g->OpenFilterFile(Record()), 0);
    EXPECT_FALSE(g->IsWritingFiltered());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(path));
    EXPECT_EQ(Read(), QByteArray("a text the operator keeps"));

    // An earlier result: the path is shown; No keeps it, yes overwrites it.
    QFile::remove(path);
    ASSERT_EQ(g->OpenFilterFile(Record()), 1);
    g->CloseFilterFile(Record());
    const QByteArray earlier = Read();
    boxes.Clear();
    boxes.answers = {IDNO};
    EXPECT_EQ(g->OpenFilterFile(Record()), 0);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(path)});
    EXPECT_EQ(Read(), earlier);
    boxes.answers = {IDYES};
    EXPECT_EQ(g->OpenFilterFile(Record()), 1);
    EXPECT_TRUE(g->IsWritingFiltered());
    g->CloseFilterFile(Record());

    // A file that cannot be made: reported, nothing written, location goes on.
    env.memFailed.clear();
    const QString missing = dir.filePath(QStringLiteral("no/such/dir/x.zkd"));
    path = missing;
    auto g2 = Group(false);
    EXPECT_EQ(g2->OpenFilterFile(Record()), 0);
    EXPECT_EQ(env.memFailed, QStringList{missing});
}

TEST_F(FilterFile, TextMarkersAreWrittenOnceAtTheEnd)
{
    // Two portions without hits, then the last one: each marker text stands in the file once.
    auto g = Group(false);
    ASSERT_EQ(g->OpenFilterFile(Record()), 1);
    // Texts in any language come back whole.
    env.markers = {QStringLiteral("Начало"), QString(), QStringLiteral("Выдержка"), QStringLiteral("Riss bei Stutzen ü"),
                   QStringLiteral("接管处裂纹")};
    env.SetBlock({});
    g->ProcessNewData(0, 0, 0);
    g->ProcessNewData(1, 0, 0);
    g->ProcessNewData(2, 1, 0);
    g->CloseFilterFile(Record());
    std::vector<uint32_t> numbers;
    QStringList texts;
    for (const auto& [kind, payload] : Stream(Read())) {
        ASSERT_EQ(kind, 7);
        TAG_MARKER_TEXT m;
        std::memcpy(&m, payload.constData(), sizeof m);
        numbers.push_back(m.dwNumber);
        texts << CopyAnsiToWide(m.szText, 68);
    }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 2, 3, 4}));
    EXPECT_EQ(texts, (QStringList{env.markers[0], env.markers[2], env.markers[3], env.markers[4]}));
    env.markers.clear();
}

} // namespace
