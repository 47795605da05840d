// Writes the seed inputs of every reader harness through the program's own writers, as the tests
// write their files: fuzz_seeds <folder> fills <folder>/<reader>/. The committed seeds
// (tests/fuzz/seeds) were made by it. fuzz_seeds --regress <folder> writes, the same way, the
// files that once made a reader fail and that no fuzzing run wrote for us (tests/fuzz/regress).
#include "FuzzEnv.h"

#include "../datafiles/DataFileMaker.h"

#include "files/FileHeaders.h"
#include "app/MainFrame.h"
#include "calibration/CalibrEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/VelocitySettings.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "datafiles/FilterHistory.h"
#include "desk/AlarmList.h"
#include "desk/ProjectFile.h"
#include "kernel/ConfigMan.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "location/LocCritData.h"
#include "location/LocSetupData.h"
#include "location/setup/ZoneList.h"
#include "platform/MsgBox.h"
#include "windows/LoadingLineFile.h"
#include "windows/PostMan.h"
#include "windows/PostWnd.h"
#include "windows/WndStrings.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{

// Set by main before the first writer runs. It holds an absolute path, because main then changes
// the current folder.
QString g_root;

// Makes the reader's folder if needed and returns the full path, leaving the file itself to the
// caller: "flt" and "two-records.flt" give <root>/flt/two-records.flt. The reader name has to
// match a folder in the harness table for the replay test to find the file.
QString Seed(const char* reader, const char* name)
{
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(reader);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

// Ends the whole program with status 1 at the first failure, so a run that returns 0 has written
// its full set. Files written before the failure stay on disk.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: %s failed\n", what);
        std::exit(1);
    }
}

// Stands in for the calibration environment when settings are saved: eight channels, a threshold
// of 40 dB and no hardware data, the same on every run.
class CSeedCalibrEnv : public ICalibrEnv
{
public:
    uint32_t MaxChannel() override { return 8; }
    QString ChanString(uint32_t c) override { return QString::number(c + 1); }
    bool CalibInfo(uint32_t, TAGClbModInfo*) override { return false; }
    bool IsBoardEqual(uint32_t, uint32_t) override { return true; }
    float ChannelDbThresh(uint32_t) override { return 40; }
    bool IsReady() override { return false; }
    QStringList ProfileNames() override { return {}; }
    uint32_t ContrVersion() override { return 0; }
    uint32_t ContrCPIIDVersion() override { return 0; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& h) override { return h.wEnergy[0]; }
    double HitValue(const TAG_EV_DATA_OUT&, uint16_t) override { return 0; }
    void ShowFileError(const QString&, const CFileException&) override {}
    void MemFailed(const QString&, uint64_t) override {}
};

// Builds a condition in use whose first range is lo to hi. Everything not set here stays zero from
// the memset, and the label is limited to the size of the name field.
TAGFilterCond Cond(int32_t param, const QString& label, double lo, double hi)
{
    TAGFilterCond c;
    std::memset(&c, 0, sizeof c);
    c.nParam = param;
    CopyWideToAnsi(label, c.szName, int(sizeof c.szName));
    c.bUse = 1;
    c.nBounds[0] = 3;
    c.dMin[0] = lo;
    c.dMax[0] = hi;
    return c;
}

// Writes a history of two records, so the reader has to step from one to the next.
void FilterSeeds()
{
    CFilterHistory h;
    TAGFilterData a;
    std::memset(&a, 0, sizeof a);
    a.Cond[0] = Cond(2, zk::LoadString(dwnd::IDS_CHANNEL), 2, 5);
    a.Cond[1] = Cond(5, QStringLiteral("x"), 40, 90);
    a.nLink[1] = 1;
    h.Add(a);
    // The second record starts as a copy, so it keeps the first two conditions and their link and
    // adds the packing fields and a third condition.
    TAGFilterData b = a;
    b.bPack = 1;
    b.bCommonMode = 1;
    b.nMaxTimeDiff = 7;
    b.bLongDur = 1;
    b.Cond[2] = Cond(15, QStringLiteral("y"), 100, 5000);
    h.Add(b);
    Check(h.Write(Seed("flt", "two-records.flt"), nullptr), "flt");
}

// Saves one settings object twice, once for each action, so the seeds reach both modes of the
// measurement.
void VelocitySeeds()
{
    CSeedCalibrEnv env;
    CVelocitySettings v;
    v.SetNew(8);
    v.m_nNearChan = 1;
    v.m_nFarChan = 4;
    v.m_nKnown = 1200;
    v.m_nAction = 0;
    v.m_bAttenWnd = 1;
    v.m_bDeadTime = 1;
    v.m_nDeadTime = 2000;
    Check(v.Save(Seed("vfg", "velocity.vfg"), env), "vfg velocity");
    // Only the fields below change. The channels 1 and 4 and the dead time of 2000 carry over from
    // the first file.
    v.m_nAction = 1;
    v.m_bAttenWnd = 0;
    v.m_nKnown = 3000;
    v.m_nLowLimit = 100;
    v.m_nHighLimit = 5000;
    v.m_bAmpCrit = 1;
    v.m_nAmpResidual = 6;
    v.m_nTimeRef = 1;
    Check(v.Save(Seed("vfg", "distance.vfg"), env), "vfg distance");
}

// Fills in what the location seeds have in common; callers then set the dimensions that suit the
// type. The channel and zone counts come from the lists, so a caller that adds points afterwards
// must correct the count.
CGroup Group(int type, const char* name, std::vector<CLocalPoint> pts, std::vector<CTriad> triads)
{
    CGroup r;
    r.m_nType = type;
    r.m_strName = QString::fromLatin1(name);
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 6000;
    // Counted before the move below, which may leave pts empty. The zone count is taken from the
    // member instead, because triads has been moved by then.
    r.m_nChannels = int32_t(pts.size());
    r.m_aPoints = std::move(pts);
    r.m_aTriads = std::move(triads);
    r.m_nZones = int32_t(r.m_aTriads.size());
    r.m_PackFilter.nDuration = 6000;
    r.m_PackFilter.nDeadTime = 1;
    r.m_bAmpWindow = 1;
    // One zone with default values goes with the criterion flag, so every seed group also carries
    // a zone record.
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    r.m_pZoneRecs = {z};
    r.m_bLocCriterion = 1;
    return r;
}

void LocationSeeds()
{
    // Four corners of a rectangle of 2000 by 1000, listed in order around it.
    const std::vector<CLocalPoint> square = {
        {0, 0, 0, 0, 0}, {1, 0, 2000, 0, 0}, {2, 0, 2000, 1000, 0}, {3, 0, 0, 1000, 0}};
    // Two triangles that share the diagonal from point 0 to point 2 and together cover the
    // rectangle.
    const std::vector<CTriad> two = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    // The groups are taken by value, so moving them into the setup leaves the caller's own objects
    // intact. The file name also serves as the label if the save fails.
    auto write = [](const char* name, std::vector<CGroup> groups) {
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        setup.m_nSystemChannels = 8;
        setup.m_pGroups = std::move(groups);
        Check(setup.SaveFile(Seed("lfg", name)) != 0, name);
    };
    CGroup plane = Group(LOC_TYPE_PLANAR, "Plane", square, two);
    plane.m_nLength = 2000;
    plane.m_nWidth = 1000;
    // A linear group has no triads: three points 1500 apart span the length of 3000 set below.
    CGroup line =
        Group(LOC_TYPE_LINEAR, "Line", {{4, 0, 0, 0, 0}, {5, 0, 1500, 0, 0}, {6, 0, 3000, 0, 0}}, {});
    line.m_nLength = 3000;
    write("plane-and-line.lfg", {plane, line});
    // The triangles share the side from point 1 to point 2, and both heads are switched on with
    // the same depth.
    CGroup cylinder =
        Group(LOC_TYPE_CYLINDER, "Vessel",
              {{0, 0, 3236, -800, 0}, {1, 0, 3236, 800, 0}, {2, 0, 5236, -800, 0}, {3, 0, 5236, 800, 0}},
              {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}});
    cylinder.m_nWidth = 2000;
    cylinder.m_nLength = 4000;
    cylinder.m_nHead1Depth = cylinder.m_nHead2Depth = 500;
    cylinder.m_bHead1 = cylinder.m_bHead2 = 1;
    write("cylinder.lfg", {cylinder});
    // The points form a cross, each 1000 from the centre, which is half the width of 2000. The
    // triangles share the side from 0 to 1 and lie on opposite sides of it.
    CGroup bottom = Group(LOC_TYPE_BOTTOM, "Head",
                          {{0, 0, -1000, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}, {3, 0, 0, -1000, 0}},
                          {{{0, 1, 2}, {0, 1, 2}}, {{0, 1, 3}, {0, 1, 3}}});
    bottom.m_nWidth = 2000;
    bottom.m_nHeight = 500;
    write("bottom.lfg", {bottom});
    CGroup sphere = Group(LOC_TYPE_SPHERE, "Sphere", square, two);
    sphere.m_nWidth = 3000;
    sphere.m_nRowSensors = 4;
    write("sphere.lfg", {sphere});
    // Points without triads, so the zone count in the file is 0.
    CGroup zonal = Group(LOC_TYPE_ZONAL, "Zones", square, {});
    write("zonal.lfg", {zonal});
}

// Assembles a kernel by hand, without InitKernel, with just the configuration and hardware
// managers set before the file is written.
void DataSeeds()
{
    CKernel kernel;
    kernel.m_pConfigMan = new CConfigMan(&kernel);
    kernel.m_pHard = new CZelkorHard(&kernel);
    CZelkorHard& h = *kernel.m_pHard;
    // The arrays describe one device and must agree in length. They are filled before
    // RebuildChannels, which gets the same count of 8 as the device entry.
    h.m_arChanPerDevice = {8};
    h.m_arDisplayNums = {1};
    h.m_arModulesPerLine = {0};
    h.m_arDevKinds = {0};
    h.m_arDeviceTable = {1};
    h.m_arDevFlags2 = {0};
    h.RebuildChannels(8);
    const QString path = Seed("zkd", "hits.zkd");
    TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
    rec.dwInterval = 1000000;
    rec.dwIntervalUnit = 1;
    const dftest::SDataFile f = dftest::WriteDataFile(kernel, path, rec, [](dftest::CStream& s) {
        // Every channel gets an average record before the first hit.
        for (uint16_t c = 0; c < 8; ++c)
            s.AddAverage(c);
        // Channels 0 to 3 get two hits and 4 to 7 one. The last argument grows by 350000 a hit up
        // to 3850000, so the hits are in rising order.
        for (int k = 0; k < 12; ++k)
            s.AddHit(dftest::Hit(uint16_t(k % 8), uint32_t(500 + 40 * k), uint64_t(k) * 350000));
        s.AddCommand(2, 1, 30);
    });
    // A first record position of 0 is taken as a failed write.
    Check(f.firstRecord != 0, "zkd");
}

// Writes a project with a folder, a name, a placement and a small tree, so the harness gets past
// the read to the window and the item commands.
void ProjectSeeds()
{
    TAGProjectData p;
    std::memset(&p, 0, sizeof p);
    CProjectFile::SetFolder(&p, QStringLiteral("/tmp/project"));
    CProjectFile::SetName(&p, QStringLiteral("Vessel"));
    // The harness applies a placement only if this length equals the structure's size. The
    // rectangle must not be empty either; here it is 300 wide and 400 high.
    p.Placement.length = sizeof(TAGWindowPlacement);
    p.Placement.showCmd = 1;
    p.Placement.rcLeft = 10;
    p.Placement.rcTop = 20;
    p.Placement.rcRight = 310;
    p.Placement.rcBottom = 420;
    // The tree is a flat list in which a child names its parent by text. Both later records say
    // "Data", which has to match the text of the first exactly.
    std::vector<TAGProjectTreeRec> tree(3);
    std::memset(tree.data(), 0, tree.size() * sizeof(TAGProjectTreeRec));
    std::strcpy(tree[0].szText, "Data");
    std::strcpy(tree[1].szParent, "Data");
    std::strcpy(tree[1].szText, "run1.zkd");
    std::strcpy(tree[2].szParent, "Data");
    std::strcpy(tree[2].szText, "loc.lfg");
    CFileException e;
    Check(CProjectFile::Write(Seed("zkp", "vessel.zkp"), p, tree, &e) == CProjectFile::kOk, "zkp");
}

// Runs the real kernel and main frame to get the configuration, and saves it twice: with a few
// windows and then with many.
void ConfigurationSeeds()
{
    const QString path = Seed("cfg", "desktop.cfg");
    // A file from an earlier run is removed, since the kernel is started on this path and could
    // otherwise take up the old desktop.
    QFile::remove(path);
    CKernel kernel;
    Check(kernel.InitKernel(1, path, QString()) == 1, "cfg kernel");
    {
        // The frame refers to the kernel and lives in an inner block, so it is gone before the
        // kernel is destroyed.
        CMainFrame frame(kernel);
        Check(frame.LoadFrame(), "cfg frame");
        frame.ShowWindowType(8, 1);
        frame.ShowWindowType(7, 1);
        frame.ShowWindowType(20, 1);
        // The frame's state is saved before the configuration file is written, here and again
        // below, so that the file can hold the windows just opened.
        frame.SaveState();
        Check(kernel.m_pConfigMan->SaveCfgFile(path), "cfg save");
        // Many kinds of data windows, and correlation and histogram windows.
        for (int type : {4, 6, 30, 14, 26, 10, 11, 5, 9, 17, 29, 18, 28, 32, 101, 151, 200})
            frame.ShowWindowType(type, 1);
        CPostWin post;
        post.nX = 1;
        post.nY = 5;
        CHistWin hist;
        hist.nX = 13;
        hist.fStepX = 2.0f;
        hist.bSummed = 1;
        // Without a post manager the descriptors are left out and the file is still written.
        if (frame.PostMan())
            frame.PostMan()->ApplyDescriptors({post}, {hist});
        // The windows opened for the first file are still there, so the second file adds to them
        // and does not replace them.
        frame.SaveState();
        Check(kernel.m_pConfigMan->SaveCfgFile(Seed("cfg", "desktop-many.cfg")), "cfg save");
    }
}

// The emitting channels 0 and 2 and the fixed channel 1 are all taken from the list of four
// channels.
void CalibrSeeds()
{
    CSeedCalibrEnv env;
    CCalibrSettings s;
    s.SetNew(8);
    s.m_ChanList = {0, 1, 2, 3};
    s.m_EmitList = {0, 2};
    s.m_FixedList = {1};
    Check(s.Save(Seed("clb", "four-channels.clb"), env) != 0, "clb");
}

// Writes two alarms that differ in group, section, picture and condition link, so the rows and the
// kernel's judging meet more than one case.
void AlarmSeeds()
{
    TAGAlarmData a[2];
    std::memset(a, 0, sizeof a);
    CopyWideToAnsi(QStringLiteral("Amplitude"), a[0].szName, int(sizeof a[0].szName));
    a[0].Cond[0] = Cond(5, QStringLiteral("x"), 60, 100);
    a[0].Cond[1] = Cond(2, zk::LoadString(dwnd::IDS_CHANNEL), 1, 4);
    a[0].bEnabled = 1;
    a[0].bMarker = 1;
    a[0].nGroup = 0xFFFF;
    a[0].nSection = -1;
    // The copy keeps the flags and the channel condition from 1 to 4; the lines below replace the
    // name, the first condition, the group and the section.
    a[1] = a[0];
    CopyWideToAnsi(QStringLiteral("Located"), a[1].szName, int(sizeof a[1].szName));
    a[1].Cond[0] = Cond(20, QStringLiteral("X"), -500, 500);
    a[1].nLink[1] = 1;
    a[1].nPicture = 1;
    a[1].nGroup = 0;
    a[1].nSection = -2;
    // Made without a kernel, unlike the list in the harness: filling and saving the list are all
    // that is needed here.
    CAlarmList list;
    Check(list.SetAlarmData(2, a, QStringLiteral("seeds")), "alr list");
    Check(list.SaveFile(Seed("alr", "two-alarms.alr")), "alr");
}

// The name and the remarks are in Cyrillic, so the text goes through the writers' handling of
// characters outside ASCII.
void LoadingLineSeeds()
{
    SLoadingLineTable t;
    t.name = QStringLiteral("Давление");
    // The first column runs from 0 to 3000 in steps of 600 and the second is half the square of i:
    // row 3 holds 1800 and 4.50. Odd rows have no remark, so both filled and blank cells occur.
    for (int i = 0; i < 6; ++i)
        t.rows.push_back({QString::number(i * 600), QString::number(0.5 * i * i, 'f', 2),
                          i % 2 ? QString() : QStringLiteral("ступень")});
    Check(CLoadingLineFile::Write(Seed("nag", "pressure.nag"), t), "nag");
    // The same table in the other format. The replay test passes on only the bytes, and the
    // harness asks for a "nag" file whatever the stored name was.
    Check(CLoadingLineFile::Write(Seed("nag", "pressure.csv"), t), "csv");
}

// The zones are set up with numbers 0 and 1, and the second also gets a thickness, so the two
// records differ.
void ZoneSeeds()
{
    CZoneList::Zones zones(2);
    zk::zones::InitDefaults(zones[0], 0);
    zk::zones::InitDefaults(zones[1], 1);
    zones[1].nThickness = 40;
    Check(CZoneList::Write(Seed("crg", "two-zones.crg"), zones), "crg");
}

// A cylinder of 2 m diameter located by an arbitrary antenna in 1 mm cells, whose head is 20 km
// deep: its meridian alone would have twenty million rings of cells (800 MB of rings).
void DeepHeadRegress()
{
    CGroup cyl = Group(LOC_TYPE_CYLINDER, "Deep head", {}, {});
    cyl.m_nAntenna = ANTENNA_ARBITRARY;
    cyl.m_nWidth = 2000;
    cyl.m_nLength = 4000;
    // The depth is in millimetres, so with cells of 1 mm the count of rings follows this number
    // directly.
    cyl.m_nHead1Depth = 20000000;
    cyl.m_bHead1 = 1;
    cyl.m_nCellSize = 1;
    cyl.m_nCutoffZone = 6000;
    for (int k = 0; k < 4; ++k)
        cyl.m_aPoints3D.push_back({k, 0, 1000 * k, 500, 0, 0});
    // Group counted the empty list it was given and set 0, so the count is put right for the four
    // points added to the 3D list.
    cyl.m_nChannels = 4;
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_nSystemChannels = 8;
    setup.m_pGroups = {cyl};
    Check(setup.SaveFile(Seed("lfg", "vessel-head-deep-in-1-mm-cells.lfg")) != 0, "deep head");
}

// A vessel head whose location file gives the clusters a height of 1 130 316 620 mm: the density
// grid of its map, two such cells from below the disc, ends beyond the int range.
void TallClusterRegress()
{
    // The same group as in bottom.lfg, which leaves the legend height as the one value that sets
    // this file apart.
    CGroup head = Group(LOC_TYPE_BOTTOM, "Head",
                        {{0, 0, -1000, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}, {3, 0, 0, -1000, 0}},
                        {{{0, 1, 2}, {0, 1, 2}}, {{0, 1, 3}, {0, 1, 3}}});
    head.m_nWidth = 2000;
    head.m_nHeight = 500;
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_nSystemChannels = 8;
    // Two cells of this height make 2260633240, more than the largest int, 2147483647.
    setup.m_Legend.nWidthY = 1130316620;
    setup.m_pGroups = {head};
    Check(setup.SaveFile(Seed("lfg", "cluster-height-over-the-int-range.lfg")) != 0, "tall clusters");
}

// A project whose window placement spans the whole int range.
void WidePlacementRegress()
{
    TAGProjectData p;
    std::memset(&p, 0, sizeof p);
    CProjectFile::SetName(&p, QStringLiteral("Wide"));
    p.Placement.length = sizeof(TAGWindowPlacement);
    p.Placement.showCmd = 1;
    // Each edge fits an int but the extents do not: the width comes to 4294967295 and the height
    // to 4000000000.
    p.Placement.rcLeft = INT32_MIN;
    p.Placement.rcTop = -2000000000;
    p.Placement.rcRight = INT32_MAX;
    p.Placement.rcBottom = 2000000000;
    CFileException e;
    Check(CProjectFile::Write(Seed("zkp", "placement-over-the-int-range.zkp"), p, {}, &e) ==
              CProjectFile::kOk,
          "wide");
}

} // namespace

int main(int argc, char** argv)
{
    // The option counts only when a folder follows it. The second test below catches "--regress"
    // on its own, which would otherwise be taken for the name of the output folder.
    const bool regress = argc >= 3 && std::strcmp(argv[1], "--regress") == 0;
    if (argc < 2 || (std::strcmp(argv[1], "--regress") == 0 && !regress)) {
        std::fprintf(stderr, "usage: fuzz_seeds [--regress] <folder>\n");
        return 2;
    }
    zkfuzz::Init(&argc, &argv);
    // Made absolute before the current folder changes on the next line; a relative folder would
    // otherwise end up inside the work folder.
    g_root = QDir(QString::fromLocal8Bit(argv[regress ? 2 : 1])).absolutePath();
    QDir::setCurrent(zkfuzz::WorkFolder());
    // The two sets are never written in one run, so the seeds and the regress files can go to
    // separate folders.
    if (regress) {
        DeepHeadRegress();
        WidePlacementRegress();
        TallClusterRegress();
        return 0;
    }
    FilterSeeds();
    VelocitySeeds();
    LocationSeeds();
    DataSeeds();
    ProjectSeeds();
    ConfigurationSeeds();
    CalibrSeeds();
    AlarmSeeds();
    LoadingLineSeeds();
    ZoneSeeds();
    return 0;
}
