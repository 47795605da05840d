// result_dump: writes what the program's long-running paths produce into a folder, so that two
// builds can be compared byte for byte (cmp -r): the events the vessel model and the sphere grid
// locate, the hits the location groups mark, the statistics, rows and blocks of a stored file read
// back, the files the filter pass writes, the pages of the stored-data view and the text exports.
// Inputs are made here from fixed seeds: the benchmarks' inputs and varied smaller ones.
//
//   result_dump <folder> [section ...]   sections: vessel sphere groups load filter view export
#include "BenchDataFile.h"
#include "../tests/datafiles/DataFileMaker.h"

#include "app/DataExport.h"
#include "common/TextField.h"
#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"
#include "datafiles/FilterPass.h"
#include "datafiles/FilterViewModel.h"
#include "datafiles/HitParams.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "location/KernelLocEnv.h"
#include "location/LGroup3.h"
#include "location/LGroup3DCalc.h"
#include "location/LGroupCone.h"
#include "location/LGroupZon.h"
#include "location/ConeDevelop.h"
#include "location/SphereGrid.h"
#include "location/VesselModel.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = std::numbers::pi;

// ---- output ---------------------------------------------------------------------------------------

class COut
{
public:
    // An open that fails is only reported on stderr; the object is still constructed and the
    // section runs on, so stderr is the place to look when a result file is missing.
    explicit COut(const QString& path) : m_File(path)
    {
        if (!m_File.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    void Bytes(const void* p, size_t n) { m_File.write(static_cast<const char*>(p), qint64(n)); }
    // Writes the object's own bytes in native order with no tag or separator. The width follows
    // from the argument's type, so changing the type of a dumped variable shifts everything after
    // it. T has to be a type whose bytes are its value; a container would write its pointers.
    template <class T> void Put(const T& v) { Bytes(&v, sizeof v); }
    // Strings are the exception to the raw layout: the UTF-8 byte count comes first as 32 bits,
    // then the bytes without a terminator. "cone" takes 4 + 4 = 8 bytes.
    void Text(const QString& s)
    {
        const QByteArray b = s.toUtf8();
        Put(uint32_t(b.size()));
        Bytes(b.constData(), size_t(b.size()));
    }

private:
    QFile m_File;
};

// Set once in main from the first argument, before any section runs; OutPath builds all result
// names on it.
QString g_out;

QString OutPath(const char* name)
{
    return QDir(g_out).filePath(QString::fromLatin1(name));
}

// QFile::copy refuses to overwrite, so the old result has to go first; otherwise a second run into
// the same folder would keep the file of the first. If the source does not exist, no file of that
// name is left.
bool CopyTo(const QString& from, const char* name)
{
    QFile::remove(OutPath(name));
    return QFile::copy(from, OutPath(name));
}

// ---- the vessel model -------------------------------------------------------------------------------

struct SVesselCase {
    const char* name;
    CVesselParams params;
    int events;
    double jitter; // us, standard deviation of the arrival times
};

// The parameter sets are built in code, so a case's name, geometry, event count and jitter stay
// together. The name matters beyond the label: DumpVessel derives the random seed from its length.
std::vector<SVesselCase> VesselCases()
{
    std::vector<SVesselCase> out;
    // Twelve sensors in three rings of four, a quarter turn apart. The circumferential position is
    // an arc length, angle times the radius 1000, so k = 1 lies at about 1570.8. Only the cell
    // size differs between the two cases made from it.
    auto bench = [](double cell) {
        CVesselParams p;
        p.m_bHead1 = p.m_bHead2 = 1;
        p.m_dRadius = 1000;
        p.m_dShellLength = 4000;
        p.m_dDepth1 = p.m_dDepth2 = 500;
        p.m_dVelLow = p.m_dVelHigh = 3000;
        p.m_dCellSize = cell;
        p.m_dMaxArea = 10;
        for (double axial : {500.0, 2000.0, 3500.0})
            for (int k = 0; k < 4; ++k)
                p.m_pSensors.push_back({VESSEL_FROM_SEAM1, axial, k * kPi / 2 * 1000, 0});
        return p;
    };
    out.push_back({"bench20", bench(20), 24, 0});
    out.push_back({"bench50", bench(50), 64, 0.5});
    {
        CVesselParams p;
        p.m_bHead1 = p.m_bHead2 = 1;
        p.m_dRadius = 800;
        p.m_dShellLength = 3000;
        p.m_dDepth1 = 800;
        p.m_dDepth2 = 300;
        p.m_dVelLow = 2800;
        p.m_dVelHigh = 3300;
        p.m_dCellSize = 25;
        p.m_dMaxArea = 2;
        p.m_nMaxSilent = 1;
        // Mixes all four origins used in this table and both signs of the axial offset, so the
        // conversion to surface positions is exercised from either end and across the seams.
        p.m_pSensors = {{VESSEL_FROM_SEAM1, -300, 0, 10},    {VESSEL_FROM_SEAM1, -600, 1900, 20},
                        {VESSEL_FROM_HEAD1_END, 0, 0, 0},     {VESSEL_FROM_SEAM1, 400, 600, 5},
                        {VESSEL_FROM_SEAM1, 1500, 2400, 15},  {VESSEL_FROM_SEAM1, 1500, -1200, 0},
                        {VESSEL_FROM_SEAM2, 500, 100, 30},    {VESSEL_FROM_SEAM2, 1200, 3000, 0},
                        {VESSEL_FROM_HEAD2_END, 150, 700, 8}, {VESSEL_FROM_SEAM2, -200, -2000, 12},
                        {VESSEL_FROM_HEAD2_END, 5000, 1000, 0}};
        out.push_back({"heads_mixed", p, 80, 1.5});
    }
    {
        CVesselParams p;
        p.m_dRadius = 500;
        p.m_dShellLength = 2000;
        p.m_dVelLow = p.m_dVelHigh = 3100;
        p.m_dCellSize = 10;
        p.m_dMaxArea = 0.05;
        p.m_nMaxSilent = 0;
        // Pairs of sensors share an axial position and lie roughly half a turn apart (1570 on a
        // radius of 500), with 90 more per index so that no two line up. For i = 3 that gives 250
        // + 500 = 750 axially and 1570 + 270 = 1840 around.
        for (int i = 0; i < 8; ++i)
            p.m_pSensors.push_back({VESSEL_FROM_HEAD1_END, 250.0 + 500 * (i / 2), (i % 2) * 1570.0 + i * 90.0, 0});
        out.push_back({"open_small_area", p, 60, 0.2});
    }
    {
        CVesselParams p;
        p.m_bHead1 = 1;
        p.m_bHead2 = 1;
        p.m_dRadius = 1200;
        p.m_dShellLength = 1000;
        p.m_dDepth1 = 1200;
        p.m_dDepth2 = 0; // absent
        p.m_dVelLow = 2900;
        p.m_dVelHigh = 3000;
        p.m_dCellSize = 40;
        p.m_dMaxArea = 20;
        // Two rings of three: the first three sensors are 700 before the seam, the others 500
        // after it. The arc position keeps growing over both rings, from 0 to 6250, so the rings
        // are staggered.
        for (int i = 0; i < 6; ++i)
            p.m_pSensors.push_back({VESSEL_FROM_SEAM1, i < 3 ? -700.0 : 500.0, i * 1250.0, 25});
        out.push_back({"one_head", p, 60, 3});
    }
    return out;
}

// Simulates acoustic sources on the surface of each vessel, lets the model locate them from the
// arrival times alone, and writes what it found. Records vary in length: the values after the stop
// flag are present only when Locate returned more than zero.
void DumpVessel()
{
    COut out(OutPath("vessel.bin"));
    for (const SVesselCase& vc : VesselCases()) {
        out.Text(QString::fromLatin1(vc.name));
        CVesselModel m;
        const bool ok = m.Init(vc.params);
        // Written before the case is skipped, so a model that starts or stops accepting its
        // parameters shows up as a difference and not as a silently shorter file.
        out.Put(int32_t(ok));
        if (!ok)
            continue;
        out.Put(m.GridCells());
        // The seed depends only on the length of the name: "bench20" has 7 characters, giving 7 *
        // 977 + 5 = 6844, and "bench50" starts from the same value. Renaming a case to another
        // length changes all its events.
        std::mt19937 rng(uint32_t(std::strlen(vc.name)) * 977u + 5);
        // Can only be set up after Init, because the upper bound of the source position is the
        // total length the model has worked out.
        std::uniform_real_distribution<double> s1(0, m.m_dTotal), phi(0, 2 * kPi), u(0, 1);
        std::normal_distribution<double> noise(0, 1);
        // The simulated waves travel at the middle of the model's velocity range, so in cases with
        // a real range the true speed lies strictly between the two limits.
        const double vel = (m.m_dVelLow + m.m_dVelHigh) / 2;
        for (int e = 0; e < vc.events; ++e) {
            // A source anywhere on the surface, its arrival times at every sensor over the model's
            // own distances; some events keep only some of the hits, a few are nonsense.
            CVesselPoint src;
            // The position is kept as arc length from both ends; the two must add up to m_dTotal,
            // since the tests below use m_dS1 for the first head and m_dS2 for the second.
            src.m_dS1 = s1(rng);
            src.m_dS2 = m.m_dTotal - src.m_dS1;
            src.m_dPhi = phi(rng);
            const double z = src.m_dS1;
            // A source closer to an end than the head's arc lies on that head, where arc length
            // over sphere radius is the polar angle and its sine gives the ring radius. With a
            // sphere radius of 1000 and m_dS1 = 500, the angle is 0.5 rad and the ring about 479.
            // On the shell the part and ring radius keep their initial values.
            if (m.m_bHead1 && z < m.m_Head1.m_dArc) {
                src.m_nPart = VESSEL_HEAD1;
                src.m_dPolar = src.m_dS1 / m.m_Head1.m_dSphere;
                src.m_dRingRadius = std::sin(src.m_dPolar) * m.m_Head1.m_dSphere;
            } else if (m.m_bHead2 && src.m_dS2 < m.m_Head2.m_dArc) {
                src.m_nPart = VESSEL_HEAD2;
                src.m_dPolar = src.m_dS2 / m.m_Head2.m_dSphere;
                src.m_dRingRadius = std::sin(src.m_dPolar) * m.m_Head2.m_dSphere;
            }
            std::vector<std::pair<double, int>> t;
            // Events 16, 33, 50 and so on get random times that fit no source, to record how the
            // model answers input it cannot explain.
            const bool nonsense = e % 17 == 16;
            for (int s = 0; s < m.m_nSensors; ++s) {
                CVesselPoint q = m.m_pSensors[size_t(s)];
                double lo, hi;
                m.DistanceBounds(src, q, &lo, &hi);
                // The model gives a lower and an upper bound for the path, and the simulation
                // takes the midpoint. The noise is drawn even when the jitter is 0, so changing a
                // case's jitter does not shift the random sequence behind its other values.
                double time = (lo + hi) / 2 / vel + vc.jitter * noise(rng);
                if (nonsense)
                    time = u(rng) * 2000;
                // Events 3, 8, 13 and so on lose a hit with a chance of 35 % per sensor. The draw
                // happens only in those events, because the first test cuts it off otherwise. An
                // event may end up with very few hits, or none.
                if (e % 5 == 3 && u(rng) < 0.35)
                    continue; // not heard
                t.push_back({time, s});
            }
            // Puts the hits in order of arrival, so that t[0] is the first one and the times below
            // become delays from it, starting at 0. Equal times fall back to the sensor number,
            // which keeps the order fixed.
            std::sort(t.begin(), t.end());
            std::vector<CVesselHit> hits;
            for (const auto& [time, s] : t)
                hits.push_back({s, time - t[0].first, 0});
            // The hits are passed as writable memory; the distances dumped at the end of this
            // block are read from the same array after the call, having been set to 0 before it.
            const int32_t n = m.Locate(hits.data(), int32_t(hits.size()));
            const CVesselLocResult& r = m.Result();
            out.Put(e);
            out.Put(int32_t(hits.size()));
            out.Put(n);
            out.Put(r.m_nCells);
            out.Put(r.m_bStop);
            // The return value has already been written, so a reader of the file can tell from it
            // whether the cells, the point and the distances follow.
            if (n > 0) {
                out.Bytes(r.m_pCells.data(), sizeof(CVesselCell) * size_t(r.m_nCells));
                out.Put(r.m_Cell);
                out.Put(r.m_dX);
                out.Put(r.m_dY);
                out.Put(r.m_dZ);
                out.Put(r.m_Point);
                for (const CVesselHit& h : hits)
                    out.Put(h.m_dDist);
            }
        }
    }
}

// ---- the sphere grid ------------------------------------------------------------------------------

std::array<double, 3> Unit(double lat, double lon)
{
    // Latitude and longitude in radians to a unit vector; latitude 0 and longitude 0 give (1, 0,
    // 0), and a latitude of half pi gives the z axis.
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    // Rounding can push the dot product of two nearly equal unit vectors slightly above 1, where
    // acos returns NaN; the clamp turns that into an angle of 0.
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
}

// Does for a sphere what DumpVessel does for a vessel, except that travel times come from great
// circles computed here and not from the model, so the simulated input does not depend on the code
// under test.
void DumpSphere()
{
    COut out(OutPath("sphere.bin"));
    struct SCase {
        double R, cell, V, high;
        int32_t capacity;
        int sensors; // 8: the benchmark's two belts, 6: poles and four on the equator
        int tol;     // tolerance radius of every other sensor, mm
        int events;
        double jitter;
    };
    // The third and fourth rows share geometry, velocities and jitter and differ in the capacity,
    // 200 against 5, and the number of events. The first two differ in cell size and event count.
    const SCase cases[] = {{2000, 20, 3.0, 3060, 100000, 8, 0, 40, 0},    {2000, 50, 3.0, 3060, 100000, 8, 0, 64, 0},
                           {1500, 30, 3.1, 3500, 200, 6, 30, 64, 1.0},    {1500, 30, 3.1, 3500, 5, 6, 30, 32, 1.0},
                           {2500, 100, 2.9, 3000, 100000, 8, 15, 64, 2.0}, {800, 15, 3.0, 3200, 5000, 6, 0, 48, 0.3}};
    int number = 0;
    for (const SCase& c : cases) {
        // Counts from 1, is written in front of the case and also feeds its seed (case 1 gives 31
        // + 11 = 42), so inserting a row in the middle of the table changes the events of all
        // later cases.
        ++number;
        std::vector<CLocalPoint3D> sensors;
        if (c.sensors == 8) {
            for (double lat : {-0.6, 0.6})
                for (int k = 0; k < 4; ++k) {
                    // The upper belt is turned by an eighth of a circle against the lower one.
                    // Positions are stored as arc lengths on the sphere: k = 1 in the upper belt
                    // has a longitude of 3/4 pi, which at R = 2000 is 4712.
                    const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
                    sensors.push_back({k, 0, RoundToInt(lon * c.R), RoundToInt(lat * c.R),
                                       (k % 2) ? c.tol : 0, 0});
                }
        } else {
            // A pole is a quarter circle away from the equator, so its nY is half pi times R, or
            // 2356 for R = 1500; the longitude has no meaning there and stays 0.
            sensors.push_back({0, 0, 0, RoundToInt(kPi / 2 * c.R), c.tol, 0});
            sensors.push_back({1, 0, 0, RoundToInt(-kPi / 2 * c.R), 0, 0});
            // These four are moved off the exact quadrant points: 100 along the equator, and -100,
            // -50, 0 and 50 in latitude for k = 0 to 3. Only the odd ones carry the tolerance.
            for (int k = 0; k < 4; ++k)
                sensors.push_back({2 + k, 0, RoundToInt(k * kPi / 2 * c.R + 100), 50 * (k - 2), (k % 2) * c.tol, 0});
        }
        CSphereGrid g;
        const bool ok = g.Init(c.R, c.cell, c.V, c.high, sensors, c.capacity);
        out.Put(number);
        out.Put(int32_t(ok));
        if (!ok)
            continue;
        std::mt19937 rng(uint32_t(number) * 31u + 11);
        std::uniform_real_distribution<double> lat(-1.4, 1.4), lon(0, 2 * kPi), u(0, 1);
        std::normal_distribution<double> noise(0, 1);
        for (int e = 0; e < c.events; ++e) {
            const auto sv = Unit(lat(rng), lon(rng));
            std::vector<std::pair<double, int>> t;
            for (size_t s = 0; s < sensors.size(); ++s) {
                // Dividing the stored arc lengths by R gives the sensor's angles back; the
                // great-circle angle times R is the path, and the path over V the time. A quarter
                // circle at R = 2000 and V = 3.0 takes about 1047. The rounding of the sensor
                // positions is thus included in the simulated times.
                double time = Angle(sv, Unit(sensors[s].nY / c.R, sensors[s].nX / c.R)) * c.R / c.V +
                              c.jitter * noise(rng);
                // Events 12, 25, 38 and so on get times unrelated to the source, as in the vessel
                // section.
                if (e % 13 == 12)
                    time = u(rng) * 3000;
                if (e % 4 == 1 && u(rng) < 0.3)
                    continue;
                t.push_back({time, int(s)});
            }
            std::sort(t.begin(), t.end());
            std::vector<CSphereGrid::Hit> hits;
            for (const auto& [time, s] : t)
                hits.push_back({time - t[0].first, s, 0});
            CSphereGrid::Result r;
            const int located = g.LocateOnGrid(hits.data(), int32_t(hits.size()), &r);
            out.Put(e);
            out.Put(located);
            // The region is written whether or not the event was located, with its length in
            // front, so a change in the search shows even where the outcome stays the same. Result
            // and distances follow only after a successful location.
            out.Put(g.RegionLength());
            for (int32_t i = 0; i < g.RegionLength(); ++i)
                out.Put(g.Region()[size_t(i)]);
            if (located) {
                out.Put(r);
                for (const auto& h : hits)
                    out.Put(h.distM);
            }
        }
    }
}

// ---- the location groups --------------------------------------------------------------------------

// The kernel's side without a kernel: a hit's amplitude in dB is its amplitude word.
class CPlainEnv : public CLocEnv
{
public:
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
    std::vector<TAG_EV_DATA_OUT> alarms;
    uint32_t MaxChannel() override { return 8; }
    uint32_t SystemState() override { return 0; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& h) override { return h.wEnergy[0]; }
    // A channel beyond the block and a channel without hits are answered alike, with a null
    // pointer and a count of 0. No parallel values are ever supplied.
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        *hits = c < block.size() && !block[c].empty() ? block[c].data() : nullptr;
        return *hits ? uint32_t(block[c].size()) : 0;
    }
    const double* AvgParamet(uint32_t, uint32_t) override { return nullptr; }
    double CalcParam(double raw, uint32_t, uint32_t) override { return raw; }
    void AvgInterval(uint32_t* m, uint32_t* s) override
    {
        *m = 1;
        *s = 0;
    }
    // Keeps a copy of the hit as it is at this moment; DumpGroup writes the copies that were added
    // during one pass.
    int AlarmProcessing(TAG_EV_DATA_OUT* h) override
    {
        alarms.push_back(*h);
        return 0;
    }
    void MemFailed(const QString&, uint64_t) override {}
    void ShowFileError(const QString&, const CFileException&) override {}
    int ChanFromString(const QString&) override { return 0; }
    uint32_t ContrVersion() override { return 0; }
    uint32_t ContrCPIIDVersion() override { return 0; }
};

// Runs the groups on the kernel's own conversions but feeds them the hits made here: only the
// source of the block and the alarm call are replaced, the rest stays with the base class.
class CKernelEnv : public CKernelLocEnv
{
public:
    using CKernelLocEnv::CKernelLocEnv;
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        *hits = c < block.size() && !block[c].empty() ? block[c].data() : nullptr;
        return *hits ? uint32_t(block[c].size()) : 0;
    }
    int AlarmProcessing(TAG_EV_DATA_OUT* h) override
    {
        // Copied before the base class gets the pointer, so the dump holds the hit as the group
        // passed it on, whatever the kernel's handling does to it.
        alarms.push_back(*h);
        return CKernelLocEnv::AlarmProcessing(h);
    }
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
    std::vector<TAG_EV_DATA_OUT> alarms;
};

// Fills a block with the hits of simulated events: one event every 2000 us, heard by each sensor
// at distance over velocity later. Event 5 at a distance of 600 and a velocity of 3.0 arrives at
// 10000 + 200. The distance function is called with all event numbers below events, so its source
// table must be at least that long, and sensors may not exceed the 8 channels.
template <class Distances>
void MakeBlock(std::vector<std::vector<TAG_EV_DATA_OUT>>& block, uint32_t events, uint32_t sensors,
               double velocity, uint32_t seed, Distances dist)
{
    // Always 8 channels, also when fewer sensors are in use, to match the 8 stores that DumpGroup
    // writes; the unused ones stay empty.
    block.assign(8, {});
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> jitter(-2, 2), drop(0, 9);
    for (uint32_t e = 0; e < events; ++e) {
        const int64_t t0 = int64_t(e) * 2000;
        for (uint32_t s = 0; s < sensors; ++s) {
            const double d = dist(e, s);
            // In events 3, 10, 17 and so on a hit is lost with a chance of one in ten, which
            // leaves some events incomplete.
            if (e % 7 == 3 && drop(rng) == 0)
                continue;
            // Every third event, beginning with event 1, has its times disturbed by up to 2 us.
            // Travel times in these layouts stay far below the 2000 us between events, so the hits
            // of a channel remain in time order.
            const int64_t t = t0 + std::llround(d / velocity) + (e % 3 == 1 ? jitter(rng) : 0);
            TAG_EV_DATA_OUT h{};
            // The running microseconds are split into whole seconds and a remainder: event 600
            // starts at 1200000, which becomes second 1700000001 and 200000 us.
            h.Time.nSec = uint32_t(1700000000 + t / 1000000);
            h.Time.nMicroSec = int32_t(t % 1000000);
            h.wChannel = uint16_t(s);
            // The amplitude drops by 2 per unit of distance and never goes below 1: 2800 at a
            // distance of 600, and 1 from 2000 on. This keeps the nearest sensor the loudest and
            // the cast to 16 bits in range.
            h.wAmp = uint16_t(std::max(1.0, 4000 - d * 2));
            h.wDuration = uint16_t(300 + e % 400);
            h.wRiseTime = uint16_t(10 + e % 50);
            h.wCounts = uint16_t(5 + e % 60);
            // The energy word carries the event number, so a hit found in a store or among the
            // alarms can be traced back to the event it came from. With CPlainEnv it is also the
            // energy in dB.
            h.wEnergy[0] = uint16_t(e);
            h.wEnergy[1] = uint16_t(e * 7);
            // The results start out as unset, so values that appear in the dumped stores come from
            // the group's own work.
            h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
            block[s].push_back(h);
        }
    }
}

// Passes the same block through a group several times and writes its state after each pass: the
// located count, the eight stores and the new alarms. The count comes in as a function because the
// group classes offer it under different methods. The alarms must be the list of the environment
// the group was built on, as it grows during the pass.
void DumpGroup(COut& out, const char* name, CLGroup& g, const std::vector<TAG_EV_DATA_OUT>& alarms, int blocks,
               const std::function<uint32_t()>& located)
{
    out.Text(QString::fromLatin1(name));
    for (int b = 0; b < blocks; ++b) {
        // The list of alarms is never cleared, so its length before the pass marks where this
        // pass's alarms begin.
        const size_t before = alarms.size();
        // The second argument is 1 only on the last pass; with three blocks the calls get 0, 0 and
        // 1.
        g.ProcessNewData(0, b == blocks - 1 ? 1 : 0, 0);
        out.Put(located());
        for (uint32_t c = 0; c < 8; ++c) {
            const auto& s = g.Store(c);
            out.Put(s.count);
            // The count is written as it is, but the bytes are limited to the hits the store
            // really holds, in case the count is larger.
            out.Bytes(s.hits.data(), sizeof(TAG_EV_DATA_OUT) * std::min<size_t>(s.count, s.hits.size()));
        }
        out.Put(uint64_t(alarms.size() - before));
        out.Bytes(alarms.data() + before, sizeof(TAG_EV_DATA_OUT) * (alarms.size() - before));
    }
    const uint32_t* counters = g.GetLocatedCounters();
    out.Put(counters ? counters[0] : 0u);
}

// Common settings for the planar and cone groups. The antenna tables refer to points 0 to 3, so
// the caller has to pass four. The quad uses all of them as one zone; the two triads split the
// square along the diagonal from point 0 to point 2.
CGroup PlaneRecord(int type, std::vector<CLocalPoint> pts, int antenna, bool freeForming, bool velocitySearch)
{
    CGroup r;
    r.m_nType = type;
    r.m_nLength = 1000;
    r.m_nWidth = 1000;
    // The simulated hits travel at 3.0 mm/us, that is 3000 m/s. With the velocity search on, the
    // group starts 10 % too low and has to find the value inside the 2000 to 4000 window set
    // below.
    r.m_nVelocity = velocitySearch ? 2700 : 3000;
    r.m_nCutoffZone = 3000;
    r.m_nAntenna = antenna;
    // Has to be taken before the points are moved out of pts on the next line.
    r.m_nChannels = int32_t(pts.size());
    r.m_aPoints = std::move(pts);
    if (antenna == ANTENNA_QUADS) {
        r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
        r.m_nZones = 1;
    } else {
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
        r.m_nZones = 2;
    }
    r.m_bQuadCheck = velocitySearch;
    r.m_bVelocityFit = velocitySearch;
    r.m_nQuadResidual = 20;
    r.m_nVelocityFitHigh = 4000;
    r.m_nVelocityFitLow = 2000;
    r.m_PackFilter.nDuration = 1500;
    r.m_PackFilter.nDeadTime = freeForming;
    r.m_PackFilter.nMemberMode = 1;
    return r;
}

void DumpGroups()
{
    COut out(OutPath("groups.bin"));
    // The corners run around the square, which the triads and the quad rely on: neighbouring
    // indices are neighbouring corners, and 0 and 2 are opposite.
    const int32_t sx[4] = {0, 1000, 1000, 0}, sy[4] = {0, 0, 1000, 1000};
    std::vector<CLocalPoint> square;
    for (int s = 0; s < 4; ++s)
        square.push_back({s, 0, sx[s], sy[s], 0});
    std::mt19937 rng(7);
    // Sources reach 100 beyond the square on all sides, so some events lie outside the antenna.
    std::uniform_real_distribution<double> pos(-100, 1100);
    std::vector<std::array<double, 2>> src(3000);
    for (auto& p : src)
        p = {pos(rng), pos(rng)};
    auto planeDist = [&](uint32_t e, uint32_t s) { return std::hypot(src[e][0] - sx[s], src[e][1] - sy[s]); };

    // Planar groups with the kernel's conversions, every antenna and forming mode.
    CKernel kernel;
    benchfiles::MakeOneBoardKernel(kernel, 8);
    const struct {
        const char* name;
        int antenna;
        bool free, velocity;
    } planar[] = {{"quads", ANTENNA_QUADS, true, false},
                  {"triads", ANTENNA_TRIADS, true, false},
                  {"quads_per_antenna", ANTENNA_QUADS, false, false},
                  {"quads_velocity", ANTENNA_QUADS, true, true},
                  {"triads_velocity", ANTENNA_TRIADS, false, true}};
    for (const auto& p : planar) {
        CKernelEnv env(kernel);
        // The same seed and sources for all five variants, so their results differ through the
        // settings alone. The environment is new each time, which starts the alarm list empty.
        MakeBlock(env.block, 3000, 4, 3.0, 3, planeDist);
        CLGroup3 g(env, QStringLiteral("Square"), 1, LOC_TYPE_PLANAR);
        g.TakeSettings(PlaneRecord(LOC_TYPE_PLANAR, square, p.antenna, p.free, p.velocity));
        g.CalculateAll();
        DumpGroup(out, p.name, g, env.alarms, 3, [&] { return g.LocatedCount(); });
    }
    // The same without the kernel.
    {
        CPlainEnv env;
        MakeBlock(env.block, 2048, 4, 3.0, 4, planeDist);
        CLGroup3 g(env, QStringLiteral("Plate"), 1, LOC_TYPE_PLANAR);
        CGroup r = PlaneRecord(LOC_TYPE_PLANAR, square, ANTENNA_TRIADS, true, false);
        r.m_nCutoffZone = 4500;
        // Here the two triads overlap and share the side between points 1 and 2, unlike the pair
        // in PlaneRecord, so one source can lie in both.
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}};
        r.m_nSchemeOpt2 = 1;
        g.TakeSettings(r);
        g.CalculateAll();
        DumpGroup(out, "plain_planar", g, env.alarms, 2, [&] { return g.LocatedCount(); });
    }
    // Cone.
    {
        CConeDevelop k;
        k.Setup(1000, 1000, 2000);
        // Unrolls the cone into the plane: c is the distance along the slope, a the arc length at
        // that height. The radius in the plane is m_nS1 + c and the angle is a over that radius.
        // For a = 0 the result is (c + m_nG, 0).
        auto develop = [&](double c, double a) {
            const double rho = k.m_nS1 + c, phi = a / rho;
            return std::array<double, 2>{rho * std::cos(phi) - k.m_nS1 + k.m_nG, rho * std::sin(phi)};
        };
        const std::array<double, 2> cone[] = {{100, -700}, {100, 700}, {900, -1200}, {900, 1200}};
        std::vector<CLocalPoint> pts;
        std::vector<std::array<double, 2>> plane;
        for (int i = 0; i < 4; ++i) {
            // The exact plane position is kept for the travel times, while the group gets the
            // rounded one, so its sensors are off by up to half a unit as they would be with
            // entered coordinates.
            plane.push_back(develop(cone[i][0], cone[i][1]));
            pts.push_back({i, 0, RoundToInt(plane.back()[0]), RoundToInt(plane.back()[1]), 0});
        }
        CPlainEnv env;
        std::mt19937 r2(2);
        std::uniform_real_distribution<double> c(100, 900), a(-600, 600);
        std::vector<std::array<double, 2>> csrc(2048);
        for (auto& p : csrc)
            p = develop(c(r2), a(r2));
        MakeBlock(env.block, 2048, 4, 3.0, 5, [&](uint32_t e, uint32_t s) {
            return std::hypot(csrc[e][0] - plane[s][0], csrc[e][1] - plane[s][1]);
        });
        CLGroupCone g(env, QStringLiteral("Cone"), 1, 0);
        CGroup r = PlaneRecord(LOC_TYPE_CONE, pts, ANTENNA_TRIADS, true, false);
        r.m_nCutoffZone = 4500;
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}};
        r.m_nHeight = 2000;
        g.TakeSettings(r);
        g.CalculateAll();
        DumpGroup(out, "cone", g, env.alarms, 2, [&] { return g.LocatedCount(); });
    }
    // Volume.
    {
        CGroup r;
        r.m_nType = LOC_TYPE_VOLUME;
        r.m_nLength = 2000;
        r.m_nWidth = 1500;
        r.m_nHeight = 1000;
        r.m_nVelocity = 5000;
        r.m_nCutoffZone = 4000;
        // The eight corners of the box, with z changing fastest; the size before the insertion
        // serves as the number, so sensor 5 is at (2000, 0, 1000). MakeBlock's distance function
        // looks them up by this number.
        for (int x : {0, 2000})
            for (int y : {0, 1500})
                for (int z : {0, 1000})
                    r.m_aPoints3D.push_back({int32_t(r.m_aPoints3D.size()), 0, x, y, z, 0});
        r.m_nChannels = 8;
        CPlainEnv env;
        std::mt19937 r3(3);
        std::uniform_real_distribution<double> x(-100, 2100), y(0, 1500), z(0, 1000);
        std::vector<std::array<double, 3>> vsrc(1024);
        for (auto& p : vsrc)
            p = {x(r3), y(r3), z(r3)};
        MakeBlock(env.block, 1024, 8, 5.0, 6, [&](uint32_t e, uint32_t s) {
            const CLocalPoint3D& p = r.m_aPoints3D[s];
            return std::hypot(vsrc[e][0] - p.nX, vsrc[e][1] - p.nY, vsrc[e][2] - p.nZ);
        });
        CLGroup3DCalc g(env, QStringLiteral("Box"), 1);
        g.TakeSettings(r);
        g.CalculateAll();
        // The volume and zonal groups are restarted after their calculation and before the first
        // block; the planar and cone groups above go straight to processing.
        g.Restart(1, 1);
        DumpGroup(out, "volume", g, env.alarms, 2, [&] { return g.LocatedEvents(); });
    }
    // Zonal.
    {
        CGroup r;
        r.m_nType = LOC_TYPE_ZONAL;
        r.m_nVelocity = 3000;
        r.m_nCutoffZone = 3000;
        r.m_nSensorSize = 3;
        for (int i = 0; i < 4; ++i)
            r.m_aPoints3D.push_back({i, 0, 0, 0, 0, 0});
        r.m_nChannels = 4;
        CPlainEnv env;
        // The sensors have no positions here, so the distance is made up to rotate the order of
        // arrival: in event 0 sensor 0 comes first, in event 1 sensor 3, and the others follow at
        // steps of 100 us.
        MakeBlock(env.block, 2048, 4, 3.0, 7, [&](uint32_t e, uint32_t s) { return double((s + e) % 4) * 300; });
        CLGroupZon g(env, QStringLiteral("Zones"), 1);
        g.TakeSettings(r);
        g.CalculateAll();
        g.Restart(1, 1);
        DumpGroup(out, "zonal", g, env.alarms, 2, [&] { return g.NextBurstNumber(); });
    }
}

// ---- a stored file read back ------------------------------------------------------------------------

// Logs every message with what the windows may read at that moment.
class CDumpWnd : public CMsgTarget
{
public:
    // The tag decides what a message dumps: 0 writes the current block of hits, other values the
    // rows and the statistics. It is also written with the message, so the order in which the two
    // windows are called becomes part of the result.
    CDumpWnd(COut& out, CKernel& k, int tag) : m_Out(out), m_Kernel(k), m_nTag(tag) {}
    ~CDumpWnd() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_Out.Put(m_nTag);
        m_Out.Put(message);
        m_Out.Put(uint64_t(wParam));
        m_Out.Put(int64_t(lParam));
        CDataMan& dm = *m_Kernel.m_pDataMan;
        if (m_nTag == 0) {
            // The block.
            for (size_t c = 0; c < dm.m_arHitCount.size(); ++c) {
                // The count comes first and gives the length of both arrays that follow: the hits,
                // and the parallel array with eight bytes for each of them.
                const uint32_t n = dm.m_arHitCount[c];
                m_Out.Put(n);
                m_Out.Bytes(dm.m_arHitBuf[c], sizeof(TAG_EV_DATA_OUT) * n);
                m_Out.Bytes(dm.m_arParallel[c], 8 * size_t(n));
            }
            m_Out.Put(dm.m_nArrivalCount);
            m_Out.Bytes(dm.m_arArrival.data(), 2 * std::min<size_t>(dm.m_nArrivalCount, dm.m_arArrival.size()));
            m_Out.Put(uint32_t(dm.m_arAvg.size()));
            m_Out.Bytes(dm.m_arAvg.data(), sizeof(TAG_EV_AVG_OUT) * dm.m_arAvg.size());
            m_Out.Put(uint32_t(dm.m_arChInfo.size()));
            m_Out.Bytes(dm.m_arChInfo.data(), sizeof(TAG_CH_INFO_OUT) * dm.m_arChInfo.size());
        } else {
            // The rows and the statistics.
            const uint32_t ch = dm.GetRowChannels();
            m_Out.Put(dm.GetRowCount());
            m_Out.Put(dm.GetCurRow());
            // Goes through the getters by member pointer and writes one double per channel from
            // each. A getter that returns null contributes nothing and leaves no mark, so the
            // length of a row depends on which columns are kept.
            for (uint32_t row = 0; row < dm.GetRowCount(); ++row)
                for (double* (CDataMan::*get)(UINT) const :
                     {&CDataMan::GetAvgAmp, &CDataMan::GetAvgEnergy, &CDataMan::GetAvgRiseTime,
                      &CDataMan::GetAvgDuration, &CDataMan::GetAvgEvents, &CDataMan::GetLostEvents,
                      &CDataMan::GetNoiseEvents, &CDataMan::GetASLEvents, &CDataMan::GetRMSEvents,
                      &CDataMan::GetAvgTig, &CDataMan::GetAvgThresh, &CDataMan::GetAvgGain, &CDataMan::GetMaxAmp})
                    if (const double* p = (dm.*get)(row))
                        m_Out.Bytes(p, sizeof(double) * ch);
            DumpStats(m_Out, m_Kernel);
        }
        return 0;
    }

    // Static, so that DumpLoad can also write the statistics when no message is being handled.
    // Tables that have not been allocated are left out.
    static void DumpStats(COut& out, CKernel& k)
    {
        CDataMan& dm = *k.m_pDataMan;
        out.Bytes(k.m_nHitStat, sizeof k.m_nHitStat);
        out.Bytes(k.m_dHitStat, sizeof k.m_dHitStat);
        if (k.m_pHitCounts)
            out.Bytes(k.m_pHitCounts, sizeof(UINT) * k.GetTableChannels());
        if (dm.m_pStat) {
            out.Bytes(dm.m_pStat.get(), sizeof(SChanStat) * dm.m_nChanCount);
            out.Bytes(dm.m_pPrevStat.get(), sizeof(SChanStat) * dm.m_nChanCount);
        }
        for (uint32_t c = 0; c < dm.GetRowChannels(); ++c) {
            out.Put(dm.GetSValue(10, c));
            out.Put(dm.GetSkValue(200, c));
            out.Put(dm.GetSkValue(7, c));
        }
    }

private:
    COut& m_Out;
    CKernel& m_Kernel;
    int m_nTag;
};

struct SLoadKernel {
    CKernel kernel;
    explicit SLoadKernel(uint32_t channels)
    {
        benchfiles::MakeOneBoardKernel(kernel, channels);
        // The data manager is created on a kernel that already has its board, and the channel
        // maximum is updated last, when both are in place.
        kernel.m_pDataMan = new CDataMan(&kernel);
        kernel.H_UpdateMaxChan();
    }
};

void DumpLoad(const QString& folder)
{
    COut out(OutPath("load.bin"));
    // 200000 hits at 20000 a second make ten seconds of data, with a hit every 50 us.
    constexpr uint32_t kChannels = 8, kHits = 200000, kPerSecond = 20000;
    const QString path = QDir(folder).filePath(QStringLiteral("load.zkd"));
    uint64_t first = 0;
    {
        // Hits of every amplitude range and gain, gain and threshold commands, an averaged record
        // per channel and second, a parametric record now and then.
        SLoadKernel w(kChannels);
        const TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
        // The offset of the first record is kept, since the reading variants below start there and
        // not at the head of the file.
        first = dftest::WriteDataFile(w.kernel, path, rec, [&](dftest::CStream& s) {
            for (uint32_t i = 0; i < kHits; ++i) {
                const uint32_t sec = i / kPerSecond;
                // The time is i * 50 us plus a scattered 0 to 39, so it looks irregular but always
                // increases. The scatter multiplies in 32 bits and wraps on purpose; only its
                // upper bits are used.
                TAG_EV_DATA_OUT h = dftest::Hit(uint16_t(i % kChannels), (i * 37) % 90000,
                                                uint64_t(i) * 1000000 / kPerSecond + (i * 2654435761u >> 20) % 40,
                                                1 + (i * 13) % 70000, i % 300, (i * 7919u) % 90000000u);
                // The gain moves through 0, 6, 12 and 18 in runs of 7000 hits: hit 15000 has 15000
                // / 7000 % 4 = 2 and so 12.
                h.nGain = int32_t(i / 7000 % 4) * 6;
                h.wRiseTime = uint16_t(i % 700);
                h.wFlagsB = uint16_t((i % 11) << 4);
                if (i % 9 == 0)
                    h.nResult[0] = int32_t(i % 4000) - 2000;
                s.AddHit(h);
                if (i % 10000 == 5)
                    s.AddCommand(uint16_t(i / 10000 % kChannels), 14, uint16_t(20 + i / 10000 % 20));
                if (i % 15000 == 7)
                    s.AddCommand(uint16_t(i / 15000 % kChannels), 3, uint16_t(100 + i / 15000 % 50));
                // True for the last hit of a second, so the averaged records follow the hits they
                // belong to. After hit 19999, sec is 0 and they are stamped kStart + 1, the end of
                // that second.
                if ((i + 1) % kPerSecond == 0)
                    for (uint16_t c = 0; c < kChannels; ++c) {
                        TAG_EV_AVG_OUT a{};
                        a.Time = {dftest::kStart + sec + 1, 0};
                        a.wChannel = c;
                        a.wHits = uint16_t(kPerSecond / kChannels);
                        a.wNoiseCount = 1;
                        a.dwNoiseSum = 9 + c;
                        s.Add(zk::records::REC_AVG, &a, sizeof a);
                    }
                if (i % 30000 == 11) {
                    TAG_EV_PARAM_OUT p{};
                    p.Time = h.Time;
                    p.wChannel = uint16_t(i % kChannels);
                    p.wWeight = 3;
                    // Only the low 16 bits of the hit number fit: for hit 180011 the stored value
                    // is 48939.
                    p.wValue[0] = uint16_t(i);
                    s.Add(zk::records::REC_PARAM, &p, sizeof p);
                }
            }
        }).firstRecord;
    }
    // Reads the same file in four ways, each on a fresh kernel so that no counts carry over:
    // plain, with the maximum windows on, as an online replay with live conversion, and through
    // the two calls used in the last branch.
    for (int variant = 0; variant < 4; ++variant) {
        SLoadKernel s(kChannels);
        CKernel& k = s.kernel;
        // Declared after the kernel holder, so both windows are destroyed before the kernel they
        // refer to.
        CDumpWnd notify(out, k, 0), view(out, k, 1);
        k.SetNotifyWnd(&notify, WM_USER + 500);
        k.D_RegisterHandler(HANDLER_LIST_VIEW, view.GetSafeHwnd(), 0x4580);
        k.m_bFastRead = 1;
        k.m_bOnLineReplay = variant == 2 ? 1 : 0;
        k.m_bReadingFile = 1;
        k.m_bMaxAmpWnd = variant == 1 ? 1 : 0;
        k.m_bMaxCountWnd = variant == 1 ? 1 : 0;
        k.m_bLiveConversion = variant == 2 ? 1 : 0;
        k.D_StartTime(LONG(dftest::kStart));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        f.seek(qint64(first));
        out.Put(variant);
        if (variant < 3) {
            // The load runs before Put writes its return value, so what the windows log during the
            // load stands in front of it in the file.
            out.Put(k.D_LoadData(&f, variant == 1 ? 0 : 3, 0, nullptr, variant == 1 ? 0 : 1));
        } else {
            // The statistics pass of the post windows, then the location's read.
            out.Put(k.D_UpdatePostWndMassiv(&f, 3));
            CDumpWnd::DumpStats(out, k);
            // The statistics pass has moved the file position, so the second read has to be set
            // back to the first record.
            f.seek(qint64(first));
            out.Put(k.D_LoadLocalData(&f, 3));
        }
        CDumpWnd::DumpStats(out, k);
        // Detaches the notify window while it still exists; it is destroyed at the end of this
        // round, ahead of the kernel.
        k.SetNotifyWnd(nullptr, 0);
    }
}

// ---- the filter pass and the stored-data view --------------------------------------------------------

class CFilterBenchEnv : public IFilterEnv
{
public:
    CKernel* Kernel() override { return &kernel; }
    CFilterHistory& FilterHistory() override { return history; }
    void PumpMessages() override {}
    CKernel kernel;
    CFilterHistory history;
};

// One enabled condition with a single range. The memset leaves all remaining fields, including the
// further ranges, at zero.
TAGFilterCond Row(int32_t code, double low, double high)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = 1;
    r.nBounds[0] = 3;
    r.dMin[0] = low;
    r.dMax[0] = high;
    return r;
}

struct SFilterFiles {
    CFilterBenchEnv env;
    QString data, sdo;
    // Builds a data file and its matching frame file. The environment is installed globally for
    // the lifetime of the object, so only one of these may exist at a time.
    explicit SFilterFiles(const QString& folder, uint32_t hits, int recordGain)
    {
        IFilterEnv::Set(&env);
        CKernel& k = env.kernel;
        CZelkorHard& h = benchfiles::MakeOneDeviceKernel(k, 8);
        h.m_General.nPageSize = 1000;
        data = QDir(folder).filePath(QStringLiteral("flt%1.zkd").arg(recordGain));
        sdo = QDir(folder).filePath(QStringLiteral("flt%1.osc").arg(recordGain));
        const TAG_MEAS_HEADER rec = dftest::MeasRecord(data, sdo);
        std::vector<TAG_SDO_FRAME> frames;
        dftest::WriteDataFile(
            k, data, rec,
            [&](dftest::CStream& s) {
                for (uint32_t i = 0; i < hits; ++i) {
                    // As in the load section, a scatter below the 50 us step (0 to 44) keeps the
                    // times increasing.
                    const uint64_t at = uint64_t(i) * 50 + (i * 2654435761u >> 16) % 45;
                    const auto channel = uint16_t(i % 8);
                    TAG_EV_DATA_OUT hit = dftest::Hit(channel, 1 + (i * 37) % 70000, at, 1 + (i * 13) % 3000,
                                                      i % 31, (i * 7919u) % 5000000u);
                    hit.nGain = int32_t(i / 5000 % 4) * 6;
                    hit.wRiseTime = uint16_t(i % 500);
                    s.AddHit(hit);
                    // Every 50th hit gets a frame with the same channel and time, which ties the
                    // two together; 120000 hits give 2400 frames.
                    if (i % 50 == 0)
                        frames.push_back(dftest::Frame(channel, at, 256));
                    if (i % 10000 == 0)
                        s.AddCommand(uint16_t(i / 10000 % 8), 14, uint16_t(20 + i / 10000 % 20));
                    if (i % 1000 == 0) {
                        uint8_t timer[36] = {};
                        s.Add(zk::records::REC_TIMER, timer, sizeof timer);
                    }
                }
            },
            recordGain);
        // Must come after the data file, because the frames are collected while its hits are being
        // written.
        dftest::WriteSdoFile(k, sdo, rec, frames, uint32_t(frames.size()));
    }
    ~SFilterFiles()
    {
        IFilterEnv::Set(nullptr);
        // The kernel member is destroyed only after this body, so the pointer is cleared once the
        // hardware object is gone.
        delete env.kernel.m_pHard;
        env.kernel.m_pHard = nullptr;
    }
};

void DumpFilter(const QString& folder)
{
    for (int recordGain : {0, 1}) {
        SFilterFiles f(folder, 120000, recordGain);
        CFilterViewModel view(f.data, 0, 1, 1);
        view.m_bListReady = 1;
        // The environment is handed over before LoadData. The loaded view then serves all filters
        // of this round, with only the output names changing.
        view.m_pEnv = &f.env;
        view.LoadData(TRUE);
        using namespace zk::hitparams;
        std::vector<std::pair<const char*, SFilterSettings>> filters;
        // Turns a list of conditions into settings; nRows counts along, and the list must fit into
        // the fixed Rows array.
        auto rows = [](std::initializer_list<TAGFilterCond> list, int del) {
            SFilterSettings s;
            s.nDelete = del;
            for (const TAGFilterCond& r : list)
                s.Rows[s.nRows++] = r;
            return s;
        };
        filters.push_back({"rows", rows({Row(HP_CHANNEL, 1, 4), Row(HP_AMP_DB, 40, 200)}, 0)});
        filters.push_back({"ampdb", rows({Row(HP_AMP_DB, 33.5, 61.2)}, 0)});
        filters.push_back({"energydb", rows({Row(HP_ENERGY_DB, 20, 55.5)}, 1)});
        filters.push_back({"uv", rows({Row(HP_AMP_UV, 100, 3000), Row(HP_ENERGY_UV, 1, 1e9)}, 0)});
        filters.push_back({"rms", rows({Row(HP_AMP_RMS, 10, 500), Row(HP_AMAX_ARMS, 1.5, 30)}, 0)});
        filters.push_back({"times", rows({Row(HP_DURATION, 100, 2000), Row(HP_RISE, 10, 300), Row(HP_COUNTS, 3, 20),
                                          Row(HP_FREQUENCY, 5, 300)},
                                         0)});
        filters.push_back({"marse", rows({Row(HP_MARSE, 1, 1e6), Row(HP_AMP_PER_CNT, 1, 300)}, 1)});
        // Works on the entry just added, so it has to stay directly behind the "marse" line.
        filters.back().second.nLink[1] = 1;
        {
            SFilterSettings s;
            s.nRows = 4;
            s.nDelete = 1;
            s.bCommonMode = 1;
            s.nCommonModeWindow = 20;
            filters.push_back({"common", s});
        }
        int number = 0;
        for (auto& [name, filter] : filters) {
            // The work names are the same in both gain rounds and are overwritten in the second,
            // which is why the results are copied out right after each pass under names holding
            // the gain, such as filter_g1_uv.zkd.
            view.m_strFltFile = QDir(folder).filePath(QStringLiteral("f%1.flt").arg(number));
            view.m_strOutData = QDir(folder).filePath(QStringLiteral("f%1.zkd").arg(number));
            view.m_strOutSdo = QDir(folder).filePath(QStringLiteral("f%1.osc").arg(number));
            ++number;
            CFilterPass pass(view);
            const BOOL ok = pass.FilterFile(filter);
            const std::string base = "filter_g" + std::to_string(recordGain) + "_" + name;
            {
                // Despite its extension this file holds raw binary values, like the .bin files.
                // The inner block closes it before the copies are made.
                COut out(OutPath((base + ".txt").c_str()));
                out.Put(ok);
                out.Put(pass.m_nRead);
                out.Put(pass.m_nSaved);
                out.Put(pass.m_nFramesKept);
            }
            CopyTo(view.m_strOutData, (base + ".zkd").c_str());
            CopyTo(view.m_strOutSdo, (base + ".osc").c_str());
        }
    }
}

void DumpView(const QString& folder)
{
    SFilterFiles f(folder, 60000, 1);
    CFilterViewModel m(f.data, 0, 1, 0);
    m.LoadData(TRUE);
    COut out(OutPath("view.bin"));
    for (int page : {0, 7, 31, 59}) {
        // Every jump starts from page 0, so the result for a page does not depend on the one
        // visited before.
        m.m_nCurPage = 0;
        out.Put(int32_t(m.GoToPage(page)));
        // Selects all rows of the page, numbered from 0, and copies them in both modes of
        // CopyText.
        std::vector<int> rows(size_t(m.RowCount()));
        for (int i = 0; i < m.RowCount(); ++i)
            rows[size_t(i)] = i;
        out.Text(m.CopyText(rows, false));
        out.Text(m.CopyText(rows, true));
    }
}

// ---- the exports --------------------------------------------------------------------------------------

void DumpExport(const QString& folder)
{
    for (int variant = 0; variant < 2; ++variant) {
        CKernel kernel;
        CZelkorHard& h = benchfiles::MakeOneDeviceKernel(kernel, 8);
        TAGExportData& e = *h.GetExportInfo();
        e.Page[0].bOn = 1;
        int i = 0;
        // The first variant switches all items on. The second leaves out every third one, starting
        // with the second: items 1, 4 and 7 are off and 0, 2, 3, 5 and 6 on.
        for (int32_t& item : e.Page[0].bItem)
            item = variant == 0 ? 1 : (i++ % 3 != 1);
        const QString path = QDir(folder).filePath(QStringLiteral("export%1.zkd").arg(variant));
        if (variant == 0) {
            benchfiles::WriteSyntheticHits(kernel, path, 150000, 8, 1700000000);
        } else {
            const TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
            dftest::WriteDataFile(kernel, path, rec, [&](dftest::CStream& s) {
                for (uint32_t k = 0; k < 50000; ++k) {
                    TAG_EV_DATA_OUT hit = dftest::Hit(uint16_t(k % 8), 1 + (k * 37) % 70000, uint64_t(k) * 77,
                                                      1 + (k * 13) % 3000, k % 31, (k * 7919u) % 5000000u);
                    hit.nGain = int32_t(k / 5000 % 4) * 6;
                    // Every fifth hit carries location results, the first of them partly negative;
                    // the others are marked as having none, so both forms reach the text.
                    hit.nResult[0] = k % 5 == 0 ? int32_t(k % 3000) - 1000 : HIT_NO_VALUE;
                    hit.nResult[1] = k % 5 == 0 ? int32_t(k % 2000) : HIT_NO_VALUE;
                    s.AddHit(hit);
                    if (k % 4000 == 0)
                        s.AddCommand(uint16_t(k / 4000 % 8), 14, uint16_t(20 + k / 4000 % 20));
                    if (k % 3000 == 0)
                        s.AddAverage(uint16_t(k % 8));
                }
            });
        }
        // The two exports differ only in the extension of the output name.
        for (const char* ext : {"txt", "csv"}) {
            const QString output = QDir(folder).filePath(QStringLiteral("export%1.%2").arg(variant).arg(QLatin1String(ext)));
            CDataExport x(kernel);
            x.m_bShowProgress = false;
            const bool ok = x.DoDataExport(path, output, QString());
            const std::string name = "export" + std::to_string(variant) + "." + ext;
            if (!ok)
                std::fprintf(stderr, "export %s failed\n", name.c_str());
            CopyTo(output, name.c_str());
        }
        delete kernel.m_pHard;
        kernel.m_pHard = nullptr;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. A value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication has removed the options it knows from argv, so the folder is the
    // first argument that remains.
    if (argc < 2) {
        std::fprintf(stderr, "usage: result_dump <folder> [vessel|sphere|groups|load|filter|view|export ...]\n");
        return 2;
    }
    // Answers message boxes with OK, so a run without a user does not stop at one.
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    std::set<std::string> sections;
    for (int i = 2; i < argc; ++i)
        sections.insert(argv[i]);
    // No section names means all sections. A name that matches none of the calls below selects
    // nothing.
    auto want = [&](const char* s) { return sections.empty() || sections.count(s) != 0; };
    // A fixed work folder: the filtered files name their sources.
    const QString work = QStringLiteral("/tmp/result-dump-work");
    // Files left over from an earlier run are cleared first. Because the path is fixed, two runs
    // at the same time would delete each other's files.
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    if (want("vessel"))
        DumpVessel();
    if (want("sphere"))
        DumpSphere();
    if (want("groups"))
        DumpGroups();
    if (want("load"))
        DumpLoad(work);
    if (want("filter"))
        DumpFilter(work);
    if (want("view"))
        DumpView(work);
    if (want("export"))
        DumpExport(work);
    QDir(work).removeRecursively();
    return 0;
}
