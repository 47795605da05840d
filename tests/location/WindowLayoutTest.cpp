// Location windows keep their layout: editing or saving a location takes the page and graph states
// of every group's windows into the set-up records; the location settings file keeps them; the
// groups built again from the records put them back on the new windows.
#include "LocWindowsEnv.h"

#include "../kernel/BoxRecorder.h"
#include "location/LocGroupWindows.h"
#include "location/LocalMan.h"
#include "views/MyWnd.h"
#include "views/ViewRecords.h"

#include <QByteArray>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using loctest::CTestEnv;

// The program's windows of every group; the set-up dialog is accepted as it is.
class CWindowsEnv : public loctest::CWindowsEnv
{
public:
    CWindowsEnv() { setupAnswer = 1; }
};

// A plate with its location map and location-amplitude window (the accumulation and Ef windows
// need the kernel's data messages).
CGroup Plate()
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = QStringLiteral("Plate");
    r.m_nLength = 2000;
    r.m_nWidth = 1000;
    r.m_nChannels = 4;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 2000, 0, 0}, {2, 0, 2000, 1000, 0}, {3, 0, 0, 1000, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    r.m_nZones = 2;
    r.m_bAmpWindow = 1;
    return r;
}

// Counting zones: the zone table only.
CGroup Zones()
{
    CGroup r;
    r.m_nType = LOC_TYPE_ZONAL;
    r.m_strName = QStringLiteral("Zones");
    r.m_nChannels = 3;
    r.m_aPoints3D = {{1, 0, 0, 0, 0, 0}, {2, 0, 100, 0, 0, 0}, {3, 0, 200, 0, 0, 0}};
    return r;
}

// A pipe with its map only (no location-amplitude window).
CGroup Pipe()
{
    CGroup r;
    r.m_nType = LOC_TYPE_LINEAR;
    r.m_strName = QStringLiteral("Pipe");
    r.m_nLength = 3000;
    r.m_nChannels = 3;
    r.m_aPoints = {{4, 0, 0, 0, 0}, {5, 0, 1500, 0, 0}, {6, 0, 3000, 0, 0}};
    return r;
}

constexpr int kKinds[] = {CLocGroupViews::WND_MAP,      CLocGroupViews::WND_MODEL,     CLocGroupViews::WND_TABLE,
                          CLocGroupViews::WND_ACCUM,    CLocGroupViews::WND_EF_INDEX,  CLocGroupViews::WND_EF_RATE,
                          CLocGroupViews::WND_BEARING,  CLocGroupViews::WND_CORRELATION,
                          CLocGroupViews::WND_AMPLITUDE};

QByteArray PageState(CMyWnd* w, int page)
{
    QByteArray b(w->GetStateSize(), '\0');
    EXPECT_EQ(w->GetPageState(b.data(), int(b.size()), page), 1);
    return b;
}

QByteArray GraphState(CMyWnd* w)
{
    QByteArray b(w->GetGraphStateSize(), '\0');
    if (!b.isEmpty()) {
        EXPECT_EQ(w->GetGraphState(b.data(), int(b.size())), 1);
    }
    return b;
}

// Every window of every group: its page state on page 0 and its graph state, by (group, kind); a
// window the group lacks has no entry.
struct SLayout {
    std::map<std::pair<size_t, int>, QByteArray> page, graph;
};

// The windows and byte offsets where two layouts differ ("" when they are the same).
std::string Differences(const SLayout& a, const SLayout& b)
{
    std::string out;
    auto compare = [&out](const char* what, const auto& x, const auto& y) {
        for (const auto& [key, bytes] : x) {
            const auto it = y.find(key);
            const std::string where = std::string(what) + " " + std::to_string(key.first) + "/" +
                                      std::to_string(key.second);
            if (it == y.end()) {
                out += where + " missing; ";
                continue;
            }
            if (it->second.size() != bytes.size()) {
                out += where + " size; ";
                continue;
            }
            for (int i = 0; i < bytes.size(); ++i)
                if (bytes[i] != it->second[i]) {
                    out += where + " at " + std::to_string(i) + "; ";
                    break;
                }
        }
        if (x.size() != y.size())
            out += std::string(what) + " window count; ";
    };
    compare("page", a.page, b.page);
    compare("graph", a.graph, b.graph);
    return out;
}

SLayout Snapshot(const CWindowsEnv& env)
{
    SLayout s;
    for (size_t g = 0; g < env.groups.size(); ++g)
        for (const int kind : kKinds)
            if (CMyWnd* w = env.Window(g, kind)) {
                s.page[{g, kind}] = PageState(w, 0);
                s.graph[{g, kind}] = GraphState(w);
            }
    return s;
}

TAG2DPageState As2D(const QByteArray& b)
{
    TAG2DPageState s{};
    EXPECT_EQ(size_t(b.size()), sizeof s);
    std::memcpy(&s, b.constData(), std::min(sizeof s, size_t(b.size())));
    return s;
}

// A picture under a map: its graph state.
void SetPicture(CMyWnd* w, int32_t left, int32_t top)
{
    TAGPictureData p{};
    p.nLeft = left;
    p.nTop = top;
    p.nRight = left + 500;
    p.nBottom = top - 300;
    std::strcpy(p.szPath, "plan.png");
    ASSERT_EQ(w->SetGraphState(&p, int(sizeof p)), 1);
}

class WindowLayout : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString WriteSet(std::vector<CGroup> groups, const QString& name)
    {
        CLocSetupData setup(1, 0, {QStringLiteral("Page")}, &env);
        setup.m_nSystemChannels = env.channels;
        setup.m_pGroups = std::move(groups);
        const QString path = dir.filePath(name);
        EXPECT_EQ(setup.SaveFile(path), 1);
        return path;
    }
    std::vector<CGroup> ReadSet(const QString& path)
    {
        CLocSetupData back(1, 0, {}, &env);
        back.m_nSystemChannels = env.channels;
        EXPECT_EQ(back.LoadFile(path), 1);
        return back.m_pGroups;
    }
    // The operator's layout: the plate's map moved, resized and its Y range narrowed, a picture
    // under both maps, the amplitude window and (when they are there) the pipe's map and the zone
    // table moved.
    static void Arrange(const CWindowsEnv& e)
    {
        CMyWnd* map = e.Window(0, CLocGroupViews::WND_MAP);
        ASSERT_TRUE(map && map->Frame());
        map->Frame()->setGeometry(40, 30, 520, 360);
        // The Y range set by hand (no longer automatic), as the axis dialog sets it.
        TAG2DPageState s = As2D(PageState(map, 0));
        s.Y.nFrom = 100;
        s.Y.nTo = 800;
        s.Y.bAuto = 0;
        ASSERT_EQ(map->SetPageState(&s, int(sizeof s), 0, 1), 1);
        map->ShowPage(0);
        SetPicture(map, 10, 900);
        SetPicture(e.Window(0, CLocGroupViews::WND_AMPLITUDE), 20, 700);
        e.Window(0, CLocGroupViews::WND_AMPLITUDE)->Frame()->setGeometry(300, 200, 400, 250);
        if (CMyWnd* pipe = e.Window(1, CLocGroupViews::WND_MAP))
            pipe->Frame()->setGeometry(600, 400, 480, 280);
        if (CMyWnd* table = e.Window(2, CLocGroupViews::WND_TABLE))
            table->Frame()->setGeometry(700, 500, 330, 310);
    }

    void TearDown() override { EXPECT_EQ(boxes.texts, QStringList{}); }

    BoxRecorder boxes; // no message is expected; none may wait for a person
    QTemporaryDir dir;
    CWindowsEnv env;
};

TEST_F(WindowLayout, EditingSavingAndOpeningKeepEveryWindowsLayout)
{
    const QString path = WriteSet({Plate(), Pipe(), Zones()}, QStringLiteral("loc.lfg"));
    auto man = std::make_unique<CLocalMan>(env);
    ASSERT_EQ(man->OpenLocation(path, 0), 1);
    ASSERT_EQ(env.groups.size(), 3u);
    Arrange(env);
    const SLayout arranged = Snapshot(env);
    // The fixture did what it says: the map's place and Y range are in its page state.
    const TAG2DPageState map = As2D(arranged.page.at({0, CLocGroupViews::WND_MAP}));
    EXPECT_EQ(map.rcLeft, 40);
    EXPECT_EQ(map.rcTop, 30);
    EXPECT_EQ(map.Y.nFrom, 100);
    EXPECT_EQ(map.Y.nTo, 800);

    // Edited and accepted: the rebuilt windows are where they were, with the same axes and pictures.
    ASSERT_EQ(man->EditLocalCfg(0), 1);
    ASSERT_EQ(env.groups.size(), 3u);
    EXPECT_EQ(Differences(Snapshot(env), arranged), "");

    // Saved: the blocks of every window in the file, the amplitude blocks only where the window is.
    ASSERT_EQ(man->EditLocalCfg(1), 1);
    const std::vector<CGroup> saved = ReadSet(path);
    ASSERT_EQ(saved.size(), 3u);
    using Sizes = std::array<size_t, CGroup::kBlocks>;
    auto sizes = [](const CGroup& g) {
        Sizes s{};
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = g.m_Blocks[i].size();
        return s;
    };
    EXPECT_EQ(sizes(saved[0]), (Sizes{317, 288, 0, 0, 0, 0, 0, 0, 0, 317, 288}));
    EXPECT_EQ(sizes(saved[1]), (Sizes{317, 288, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sizes(saved[2]), (Sizes{0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0}));
    const QByteArray& mapBlock = arranged.page.at({0, CLocGroupViews::WND_MAP});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(saved[0].m_Blocks[0].data()), 317), mapBlock);

    // Opened again at the next start of the program: the same layout.
    man.reset();
    CWindowsEnv next;
    CLocalMan reopened(next);
    ASSERT_EQ(reopened.OpenLocation(path, 0), 1);
    EXPECT_EQ(Differences(Snapshot(next), arranged), "");
    const QRect placed = next.Window(0, CLocGroupViews::WND_MAP)->Frame()->geometry();
    EXPECT_EQ(placed.topLeft(), QPoint(40, 30));
}

// A block whose size is not its window's state size is another window's: the window keeps its
// default layout. The exact size, as a check of the fixture, is applied.
TEST_F(WindowLayout, ABlockOfTheWrongSizeIsIgnored)
{
    // The arranged blocks, as a saved file holds them.
    const QString path = WriteSet({Plate()}, QStringLiteral("arranged.lfg"));
    {
        CLocalMan man(env);
        ASSERT_EQ(man.OpenLocation(path, 0), 1);
        Arrange(env);
        ASSERT_EQ(man.EditLocalCfg(1), 1);
    }
    const std::vector<CGroup> saved = ReadSet(path);
    ASSERT_EQ(saved.size(), 1u);
    // The default layout of the same group.
    CWindowsEnv plain;
    CLocalMan defaults(plain);
    ASSERT_EQ(defaults.OpenLocation(WriteSet({Plate()}, QStringLiteral("plain.lfg")), 0), 1);
    const SLayout fresh = Snapshot(plain);

    struct SCase {
        int block;
        int kind;
        bool graph;
        int delta; // bytes added to (or taken from) the saved block
    };
    const SCase cases[] = {
        {0, CLocGroupViews::WND_MAP, false, -1},       {0, CLocGroupViews::WND_MAP, false, +1},
        {0, CLocGroupViews::WND_MAP, false, 0},        {1, CLocGroupViews::WND_MAP, true, -1},
        {1, CLocGroupViews::WND_MAP, true, 0},         {9, CLocGroupViews::WND_AMPLITUDE, false, +4},
        {9, CLocGroupViews::WND_AMPLITUDE, false, -16}, {10, CLocGroupViews::WND_AMPLITUDE, true, +1},
        {10, CLocGroupViews::WND_AMPLITUDE, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block + 1 << " size change " << c.delta);
        CGroup g = saved[0];
        for (int i = 0; i < CGroup::kBlocks; ++i)
            if (i != c.block)
                g.m_Blocks[size_t(i)].clear();
        std::vector<uint8_t>& block = g.m_Blocks[size_t(c.block)];
        block.resize(size_t(int(block.size()) + c.delta), 0x5A);
        CWindowsEnv e;
        CLocalMan man(e);
        ASSERT_EQ(man.OpenLocation(WriteSet({g}, QStringLiteral("one.lfg")), 0), 1);
        CMyWnd* w = e.Window(0, c.kind);
        ASSERT_TRUE(w);
        const QByteArray now = c.graph ? GraphState(w) : PageState(w, 0);
        const auto& table = c.graph ? fresh.graph : fresh.page;
        const QByteArray& before = table.at({0, c.kind});
        if (c.delta == 0) {
            EXPECT_NE(now, before);
            EXPECT_EQ(now, QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size())));
        } else {
            EXPECT_EQ(now, before);
        }
    }
}

} // namespace
