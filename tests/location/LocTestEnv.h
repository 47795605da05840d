// A location environment without a kernel: the tests hand it the block's hits channel by channel;
// a hit's amplitude in dB is its amplitude word and its energy in dB its first energy word, so that
// hand-made hit lists say what the engine sees. It records what the engine asked of it.
#pragma once

#include "location/LGroup3.h"
#include "location/LocEnv.h"
#include "location/LocGroupViews.h"

#include "kernel/KernelTypes.h"
#include "platform/Dialogs.h"

#include <QStringList>

#include <cmath>
#include <map>
#include <vector>

namespace loctest
{

constexpr uint32_t kSec = 1700000000;

// A hit at second + us microseconds (us may exceed a second) with an amplitude in dB.
inline TAG_EV_DATA_OUT Hit(uint16_t channel, int64_t us, uint16_t dB = 60, uint32_t second = kSec)
{
    TAG_EV_DATA_OUT h{};
    const int64_t t = int64_t(second) * 1000000 + us;
    h.Time.nSec = uint32_t(t / 1000000);
    h.Time.nMicroSec = int32_t(t % 1000000);
    h.wChannel = channel;
    h.wAmp = dB;
    h.wDuration = 100;
    h.wCounts = 10;
    h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
    return h;
}

// What a group showed.
struct SShown {
    int role;
    int32_t x, y;
    int amp;
    bool details;
};

class CRecordingViews : public CLocGroupViews
{
public:
    void AddLocatedEvent(int role, int32_t x, int32_t y, int amp, const SLocEventDetails* d) override
    {
        shown.push_back({role, x, y, amp, d != nullptr});
    }
    void SetGbtLabel(const QString& text) override { label = text; }
    void FlushAccumulation(const uint32_t* located, uint32_t channels, const int32_t*,
                           const int32_t*) override
    {
        flushes.emplace_back(located, located + channels);
    }
    std::vector<SShown> shown;
    QString label;
    std::vector<std::vector<uint32_t>> flushes;
};

class CTestEnv : public CLocEnv
{
public:
    // The file prompts answer on the file-name seam while the environment lives.
    CTestEnv()
    {
        m_previousFiles =
            platform::SetFileNameHandler([this](const platform::FileNameRequest&, QStringList* chosen) {
                *chosen = QStringList{promptPath};
                return promptAnswer;
            });
    }
    ~CTestEnv() override { platform::SetFileNameHandler(m_previousFiles); }
    CTestEnv(const CTestEnv&) = delete;
    CTestEnv& operator=(const CTestEnv&) = delete;

    uint32_t channels = 8;
    uint32_t state = SYS_RUNNING;
    uint32_t startTime = kSec;
    TAGGbtCritData gbt = DefaultGbtCrit();
    bool gbtOn = false;
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;   // per channel: the finished block's hits
    std::map<uint32_t, std::vector<double>> paramRows; // block -> row of the gate input
    int alarms = 0;
    QStringList memFailed, unavailable;
    std::vector<std::pair<int, int>> litZones;
    CRecordingViews* views = nullptr; // handed to every group made by a manager
    SLocBlockRecords records;         // the block's other records
    QStringList markers;
    int setupAnswer = -1;
    bool promptAnswer = false;
    QString promptPath;

    // Puts hits into the block (by their channels).
    void SetBlock(const std::vector<TAG_EV_DATA_OUT>& hits)
    {
        block.assign(channels, {});
        for (const TAG_EV_DATA_OUT& h : hits)
            block[h.wChannel].push_back(h);
    }

    uint32_t MaxChannel() override { return channels; }
    uint32_t SystemState() override { return state; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& h) override { return h.wEnergy[0]; }
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        if (c >= block.size() || block[c].empty()) {
            *hits = nullptr;
            return 0;
        }
        *hits = block[c].data();
        return uint32_t(block[c].size());
    }
    const double* AvgParamet(uint32_t b, uint32_t) override
    {
        const auto it = paramRows.find(b);
        return it == paramRows.end() ? nullptr : it->second.data();
    }
    double CalcParam(double raw, uint32_t, uint32_t) override { return raw; }
    void AvgInterval(uint32_t* mantissa, uint32_t* scale) override
    {
        *mantissa = 1;
        *scale = 0;
    }
    int AlarmProcessing(TAG_EV_DATA_OUT*) override
    {
        ++alarms;
        return 0;
    }
    void MemFailed(const QString& place, uint64_t) override { memFailed << place; }
    void ShowFileError(const QString& path, const CFileException&) override { memFailed << path; }
    int ChanFromString(const QString& text) override
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    uint32_t ContrVersion() override { return 0x01020304; }
    uint32_t ContrCPIIDVersion() override { return 0x0A0B0C0D; }
    uint32_t StartTime() override { return startTime; }
    const TAGGbtCritData* GbtCrit() override { return gbtOn ? &gbt : nullptr; }
    uint32_t ProgramVersion() override { return 0x640A; }
    void LightZone(int group, int zone) override { litZones.emplace_back(group, zone); }
    void ReportUnavailable(const QString& what) override { unavailable << what; }
    int RunSetupDialog(CLocSetupData&) override { return setupAnswer; }
    CLocGroupViews* CreateGroupViews(CLGroup&) override { return views; }
    SLocBlockRecords BlockRecords() override { return records; }
    QStringList MarkerTexts() override { return markers; }

private:
    platform::FileNameHandler m_previousFiles;
};

// The set-up record of a 3 m line with a sensor at each end, on the channels given.
inline CGroup LineRecord(const QString& name, int32_t first, int32_t second)
{
    CGroup r;
    r.m_nType = LOC_TYPE_LINEAR;
    r.m_strName = name;
    r.m_nLength = 3000;
    r.m_nChannels = 2;
    r.m_aPoints = {{first, 0, 0, 0, 0}, {second, 0, 3000, 0, 0}};
    return r;
}

// Hits of one source emitted at t0 us: one per channel 0, 1, ... at the distance (mm) given for
// it, the wave at v mm/us.
inline std::vector<TAG_EV_DATA_OUT> HitsAt(const std::vector<double>& dist, int64_t t0, uint16_t dB = 70,
                                           double v = 3.0)
{
    std::vector<TAG_EV_DATA_OUT> hits;
    for (size_t c = 0; c < dist.size(); ++c)
        hits.push_back(Hit(uint16_t(c), t0 + std::llround(dist[c] / v), dB));
    return hits;
}

// Arrival times (us) at a sensor of a source at (x, y) emitted at t0, speed v mm/us.
inline int64_t Arrival(double sx, double sy, double x, double y, double t0, double v)
{
    return int64_t(std::llround(t0 + std::hypot(x - sx, y - sy) / v));
}

} // namespace loctest
