// The search of a hit's oscillogram frame, one rule for every caller: the frame's place relative to
// the hit (a hit 50 us into a 1000 us frame belongs to it, a frame that ended 1 us before the hit
// does not, one that begins at the hit's end does), the 2-second limits, the cursors, and the same
// answers from the plain search, from a table of frames in time order (searched through its index)
// and from one out of order.
#include "DataFileMaker.h"

#include "datafiles/OscFrameTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace dftest;

namespace
{

TAG_SDO_FRAME FrameOf(uint32_t channel, uint64_t atUs, uint32_t durationUs)
{
    TAG_SDO_FRAME f = Frame(channel, atUs, 2);
    f.nDuration = durationUs;
    return f;
}

// A table read from an oscillogram file holding the frames (two samples each).
class CTableFile
{
public:
    explicit CTableFile(const std::vector<TAG_SDO_FRAME>& frames)
    {
        const QString path = m_Dir.filePath(QStringLiteral("f.osc"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        for (const TAG_SDO_FRAME& f : frames) {
            out.write(reinterpret_cast<const char*>(&f), sizeof f);
            out.write(QByteArray(4, 0));
        }
        out.close();
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_TRUE(table.Read(in, 0));
        EXPECT_EQ(table.Count(), uint32_t(frames.size()));
    }

    COscFrameTable table;

private:
    QTemporaryDir m_Dir;
};

// -1 when no frame is found.
int64_t Plain(const std::vector<TAG_SDO_FRAME>& frames, const TAG_EV_DATA_OUT& hit, double duration,
              std::vector<uint32_t>* cursors = nullptr)
{
    uint32_t index = 0;
    return COscFrameTable::FindOscFrame(frames.data(), uint32_t(frames.size()), hit, duration, &index,
                                        cursors)
               ? int64_t(index)
               : -1;
}

int64_t InTable(const COscFrameTable& table, const TAG_EV_DATA_OUT& hit, double duration,
                std::vector<uint32_t>* cursors = nullptr)
{
    uint32_t index = 0;
    return table.FindOscFrame(hit, duration, &index, cursors) ? int64_t(index) : -1;
}

TEST(OscFrameFind, AFrameBelongsToTheHitsItOverlaps)
{
    const TAG_EV_DATA_OUT hit = Hit(0, 300, 10000050); // 10.000050 s
    const struct {
        const char* what;
        std::vector<TAG_SDO_FRAME> frames;
        double duration;
        int64_t found;
    } cases[] = {
        {"the hit 50 us into a 1000 us frame", {FrameOf(0, 10000000, 1000)}, 20, 0},
        {"the same with a hit of no duration", {FrameOf(0, 10000000, 1000)}, 0, 0},
        {"a frame of no duration 50 us before the hit", {FrameOf(0, 10000000, 0)}, 20, -1},
        {"a frame that ended 1 us before the hit began", {FrameOf(0, 10000000, 49)}, 20, -1},
        {"a frame that ends as the hit begins", {FrameOf(0, 10000000, 50)}, 20, 0},
        {"a frame that begins at the hit's end", {FrameOf(0, 10000070, 1000)}, 20, 0},
        {"a duration rounded up to whole microseconds", {FrameOf(0, 10000071, 1000)}, 20.2, 0},
        {"a frame that begins after the hit's end", {FrameOf(0, 10000071, 1000)}, 20, -1},
        {"the first frame of the hit's channel",
         {FrameOf(1, 10000000, 1000), FrameOf(0, 9999990, 200), FrameOf(0, 10000040, 500)},
         20,
         1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plain(c.frames, hit, c.duration), c.found) << c.what;
        CTableFile file(c.frames);
        EXPECT_EQ(InTable(file.table, hit, c.duration), c.found) << c.what << " (table)";
    }
}

TEST(OscFrameFind, TheSearchEndsAtAFrameMoreThanTwoSecondsAfterTheHit)
{
    // The channel's frames out of time order: a frame 3 s after the hit ends the search even though
    // a frame of the hit follows; a frame 2 s after it (in its second) is still looked at.
    const TAG_EV_DATA_OUT hit = Hit(0, 300, 10000050, 500);
    const std::vector<TAG_SDO_FRAME> stops = {FrameOf(0, 13000000, 10), FrameOf(0, 10000000, 1000)};
    EXPECT_EQ(Plain(stops, hit, 20), -1);
    const std::vector<TAG_SDO_FRAME> goesOn = {FrameOf(0, 12999999, 10), FrameOf(0, 10000000, 1000)};
    EXPECT_EQ(Plain(goesOn, hit, 20), 1);
    // Frames of other channels never end it; frames more than 2 s before the hit are passed over.
    const std::vector<TAG_SDO_FRAME> others = {FrameOf(1, 13000000, 10), FrameOf(0, 7000000, 5000000),
                                               FrameOf(0, 10000000, 1000)};
    EXPECT_EQ(Plain(others, hit, 20), 2);
    for (const auto* frames : {&stops, &goesOn, &others}) {
        CTableFile file(*frames);
        EXPECT_EQ(InTable(file.table, hit, 20), Plain(*frames, hit, 20));
    }
}

TEST(OscFrameFind, CursorsResumeEachChannelWhereItsLastHitMatched)
{
    const std::vector<TAG_SDO_FRAME> frames = {FrameOf(0, 1000, 1000), FrameOf(1, 1500, 1000),
                                               FrameOf(0, 5000, 1000), FrameOf(1, 5500, 1000)};
    CTableFile file(frames);
    for (int inTable = 0; inTable < 2; ++inTable) {
        std::vector<uint32_t> cursors(2, 0);
        const auto find = [&](uint16_t channel, uint64_t at) {
            const TAG_EV_DATA_OUT hit = Hit(channel, 300, at);
            return inTable ? InTable(file.table, hit, 10, &cursors) : Plain(frames, hit, 10, &cursors);
        };
        EXPECT_EQ(find(0, 1100), 0);
        EXPECT_EQ(cursors, (std::vector<uint32_t>{0, 0}));
        EXPECT_EQ(find(1, 5600), 3);
        EXPECT_EQ(cursors, (std::vector<uint32_t>{0, 3}));
        // The channel's cursor has moved past its earlier frame.
        EXPECT_EQ(find(1, 1600), -1);
        EXPECT_EQ(find(0, 5100), 2);
        EXPECT_EQ(cursors, (std::vector<uint32_t>{2, 3}));
        // Without a cursor of its channel the search starts at the first frame.
        EXPECT_EQ(find(5, 1100), -1);
    }
}

TEST(OscFrameFind, TheChannelIndexFindsWhatThePlainSearchFinds)
{
    // Frames of 6 channels in time order, of durations up to 8 ms; hits searched with and without
    // cursors.
    std::mt19937 rng(11);
    std::vector<TAG_SDO_FRAME> frames;
    uint64_t t = 0;
    for (int i = 0; i < 2000; ++i) {
        t += rng() % 3000;
        frames.push_back(FrameOf(rng() % 6, t, rng() % 8000));
    }
    CTableFile file(frames);
    std::vector<uint32_t> cursors(6, 0), plainCursors(6, 0);
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        const TAG_EV_DATA_OUT hit = Hit(uint16_t(rng() % 6), 1000, uint64_t(i) * 2000 + rng() % 1000, 300);
        const double duration = double(rng() % 400) + 0.5;
        ASSERT_EQ(InTable(file.table, hit, duration), Plain(frames, hit, duration)) << "hit " << i;
        const int64_t withCursor = InTable(file.table, hit, duration, &cursors);
        ASSERT_EQ(withCursor, Plain(frames, hit, duration, &plainCursors)) << "hit " << i;
        ASSERT_EQ(cursors, plainCursors) << "hit " << i;
        found += withCursor >= 0;
    }
    EXPECT_GT(found, 500); // the comparison covers both answers
    EXPECT_LT(found, 3000);
}

} // namespace
