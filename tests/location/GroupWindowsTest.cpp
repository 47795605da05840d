// A location group's own windows fed by the group through the location manager: the location map
// shows the GB/T class of the group's events as its label, and the hits of a replayed event keep
// each its own location amplitude and attenuation beside its file position.
#include "LocWindowsEnv.h"

#include "../kernel/BoxRecorder.h"
#include "location/LGroup2D.h"
#include "location/LocGroupWindows.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "views/GraphWnd.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using loctest::CTestEnv;
using loctest::Hit;
using loctest::kSec;

// The program's windows of every group; each hit of a block has a file position of its own:
// 1000 x (channel + 1) + its index.
class CWindowsEnv : public loctest::CWindowsEnv
{
public:
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        const uint32_t n = CTestEnv::BlockHits(c, hits, values);
        positions.resize(std::max<size_t>(positions.size(), c + 1));
        positions[c].resize(n);
        for (uint32_t i = 0; i < n; ++i)
            positions[c][i] = 1000 * (uint64_t(c) + 1) + i;
        *values = n ? positions[c].data() : nullptr;
        return n;
    }
    std::vector<std::vector<uint64_t>> positions;
};

constexpr double kV = 3.0; // mm/us
const int32_t kSensors[4][2] = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};

// A plate of two triads, events formed freely, no attenuation (a hit's location amplitude is its
// own amplitude).
CGroup Plate()
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = QStringLiteral("Plate");
    r.m_nLength = 2000;
    r.m_nWidth = 1000;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 6000;
    r.m_nChannels = 4;
    for (int c = 0; c < 4; ++c)
        r.m_aPoints.push_back({c, 0, kSensors[c][0], kSensors[c][1], 0});
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    r.m_nZones = 2;
    r.m_dAttenuation = 0;
    r.m_PackFilter.nDuration = 6000;
    r.m_PackFilter.nDeadTime = 1;
    return r;
}

// The three hits of a source at (x, y) on the first triad emitted at second s from the start; the
// nearest sensor hears it at amp dB, each farther one a dB less per sensor (the amplitudes fall
// with distance).
std::vector<TAG_EV_DATA_OUT> Source(double x, double y, int s, uint16_t amp)
{
    std::vector<std::pair<double, uint16_t>> by;
    for (uint16_t c = 0; c < 3; ++c)
        by.push_back({std::hypot(x - kSensors[c][0], y - kSensors[c][1]), c});
    std::sort(by.begin(), by.end());
    std::vector<TAG_EV_DATA_OUT> hits;
    for (size_t k = 0; k < by.size(); ++k)
        hits.push_back(Hit(by[k].second, std::llround(by[k].first / kV), uint16_t(amp - k), kSec + uint32_t(s)));
    return hits;
}

class GroupWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CLocSetupData setup(1, 0, {QStringLiteral("Page")}, &env);
        setup.m_nSystemChannels = env.channels;
        setup.m_pGroups = {Plate()};
        path = dir.filePath(QStringLiteral("plate.lfg"));
        ASSERT_EQ(setup.SaveFile(path), 1);
        man = std::make_unique<CLocalMan>(env);
        ASSERT_EQ(man->OpenLocation(path, 0), 1);
        ASSERT_EQ(env.groups.size(), 1u);
        ASSERT_NE(env.groups[0]->Map(), nullptr);
    }
    void TearDown() override
    {
        man.reset();
        EXPECT_EQ(boxes.texts, QStringList{});
    }
    // A measurement of the sources (second, amplitude) on one block; the number of events located.
    uint32_t Measure(const std::vector<std::pair<int, uint16_t>>& sources)
    {
        man->RestartGroups();
        std::vector<TAG_EV_DATA_OUT> hits;
        for (size_t i = 0; i < sources.size(); ++i) {
            const auto h = Source(1200 + 50.0 * double(i), 300, sources[i].first, sources[i].second);
            hits.insert(hits.end(), h.begin(), h.end());
        }
        std::stable_sort(hits.begin(), hits.end(), [](const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b) {
            return zk::records::IsEventLater(b.Time, a.Time, 0, 0) != 0;
        });
        env.SetBlock(hits);
        man->ProcessNewData(-1, 0, 1);
        return static_cast<CLGroup2D*>(man->GetGroup(0))->LocatedCount();
    }
    QString Label() const { return env.groups[0]->Map()->m_pGraph->m_arrInfo.value(1); }

    BoxRecorder boxes;
    QTemporaryDir dir;
    QString path;
    CWindowsEnv env;
    std::unique_ptr<CLocalMan> man;
};

// The class of the criterion's default record (intensity bounds 60 and 80 dB, activity bounds 5
// and 10 events, first loading 0-300 s, first hold 301-2100 s, no second cycle) from the events
// of the measurement, whatever the map showed before.
TEST_F(GroupWindows, TheMapsLabelIsTheGbtClassOfTheGroupsEvents)
{
    env.gbtOn = true;
    env.gbt.nShow = 1;
    env.gbt.nQSource = 1;
    const struct {
        const char* name;
        int show;
        std::vector<std::pair<int, uint16_t>> sources;
        const char* label;
    } cases[] = {
        {"weak events while loading", 1, {{10, 50}, {11, 50}, {12, 50}}, "GB/T: II"},
        {"strong events while loading", 1, {{10, 85}, {11, 85}, {12, 85}}, "GB/T: III"},
        {"loading and holding, weak", 1, {{10, 50}, {400, 50}}, "GB/T: III"},
        {"loading and holding, medium", 1, {{10, 70}, {400, 70}}, "GB/T: IV"},
        {"criterion off", 0, {{10, 85}, {11, 85}}, ""},
        {"criterion on again", 1, {{10, 50}}, "GB/T: II"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.gbt.nShow = c.show;
        ASSERT_EQ(Measure(c.sources), c.sources.size());
        EXPECT_EQ(Label(), QString::fromLatin1(c.label));
    }
    // The map as the operator sees it: the located events and the class in its corner.
    Measure({{10, 70}, {11, 75}, {400, 70}, {401, 72}});
    ASSERT_EQ(Label(), QStringLiteral("GB/T: IV"));
    C2DLocalWnd* map = env.groups[0]->Map();
    map->Frame()->setGeometry(0, 0, 640, 420);
    map->m_pGraph->MarkNewEvents();
    QCoreApplication::processEvents();
    if (const QByteArray shots = qgetenv("ZK_SHOT_DIR"); !shots.isEmpty())
        map->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/map_gbt_label.png"));
}

// Stored data replayed: the map keeps every hit of an event with its file position, its location
// amplitude and its attenuation, in time order, each hit's own values beside its position (the
// hits reach the map in time order, the event's values are worked out in antenna order).
TEST_F(GroupWindows, AReplayedEventKeepsEachHitsOwnValuesBesideItsPosition)
{
    env.state = SYS_STOPPED;
    // The nearest sensor (channel 1) hears 80 dB, channel 2 79 dB and channel 0 78 dB: the time
    // order 1, 2, 0 is not the antenna's order 0, 1, 2.
    ASSERT_EQ(Measure({{10, 80}}), 1u);
    const CLocData& loc = env.groups[0]->Map()->m_pGraph->m_Loc;
    ASSERT_EQ(loc.m_arrPointHits.size(), 1u);
    const std::vector<int32_t>& block = loc.m_arrPointHits[0];
    ASSERT_EQ(block.size(), 7u);
    ASSERT_EQ(block[0], 3);
    const int expected[3] = {78, 80, 79}; // by channel
    std::vector<int> channels;
    for (int k = 0; k < 3; ++k) {
        const int channel = block[size_t(1 + 2 * k)] / 1000 - 1;
        ASSERT_GE(channel, 0);
        ASSERT_LT(channel, 3);
        channels.push_back(channel);
        EXPECT_EQ(block[size_t(2 + 2 * k)] & 0xFFFF, expected[channel]) << "hit " << k << " on channel " << channel;
    }
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 0}));
}

} // namespace
