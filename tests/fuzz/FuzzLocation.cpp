// The location settings file (.lfg) as the frame opens it: read, its groups built with their 2-D
// windows in an MDI area, restarted, and two blocks of hits (a few emissions heard by all eight
// channels) run through them, the last one as the end of a file. The maps are drawn.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "kernel/KernelTypes.h"
#include "location/LocEnv.h"
#include "location/LocGroupWindows.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "views/MyWnd.h"

#include <QImage>
#include <QMdiArea>
#include <QPainter>

#include <algorithm>

namespace zkfuzz
{

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kSec = 1700000000;

// Answers the location code with fixed data: the constructor prepares the hits once, and later
// calls only hand them out. It also owns the MDI area and lists the group views, so that the
// harness can draw their windows.
class CLocFuzzEnv : public CLocEnv
{
public:
    CLocFuzzEnv()
    {
        area.resize(1200, 900);
        area.show();
        // Emissions at 10 ms steps, reaching the channels in an order and spread that change.
        std::vector<TAG_EV_DATA_OUT> hits;
        for (int e = 0; e < 6; ++e)
            for (uint16_t c = 0; c < kChannels; ++c) {
                TAG_EV_DATA_OUT h{};
                // Microseconds from kSec: e = 5, c = 7 gives 50000 + (259 + 505) = 50764. The
                // offset stays below 900, so the hits of one emission end well before the next
                // begins.
                const int64_t us = int64_t(e) * 10000 + ((c * 37 + e * 101) % 900);
                h.Time.nSec = uint32_t(kSec + us / 1000000);
                h.Time.nMicroSec = int32_t(us % 1000000);
                h.wChannel = c;
                // For e = 4, c = 7 the sum is 47 and the amplitude 92; for e = 5, c = 7 it is 50,
                // which wraps to 0 and gives 45.
                h.wAmp = uint16_t(45 + (c * 5 + e * 3) % 50);
                h.wEnergy[0] = uint16_t(20 + c);
                h.wRiseTime = uint16_t(5 + c);
                h.wDuration = 300;
                h.wCounts = 12;
                // Set explicitly, as the zeros left by the initializer would read as results.
                h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
                hits.push_back(h);
            }
        std::stable_sort(hits.begin(), hits.end(), [](const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b) {
            return a.Time.nSec != b.Time.nSec ? a.Time.nSec < b.Time.nSec
                                              : a.Time.nMicroSec < b.Time.nMicroSec;
        });
        // Splitting the sorted list keeps each channel's six hits in time order.
        block.assign(kChannels, {});
        for (const TAG_EV_DATA_OUT& h : hits)
            block[h.wChannel].push_back(h);
    }
    uint32_t MaxChannel() override { return kChannels; }
    uint32_t SystemState() override { return SYS_STOPPED; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& h) override { return h.wEnergy[0]; }
    // Hands out a pointer into block, which is not changed after the constructor, so the same hits
    // come back on each call. A channel out of range or without hits gives null and 0.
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
    const double* AvgParamet(uint32_t, uint32_t) override { return params; }
    double CalcParam(double raw, uint32_t, uint32_t) override { return raw; }
    void AvgInterval(uint32_t* mantissa, uint32_t* scale) override
    {
        *mantissa = 1;
        *scale = 0;
    }
    int AlarmProcessing(TAG_EV_DATA_OUT*) override { return 0; }
    void MemFailed(const QString&, uint64_t) override {}
    void ShowFileError(const QString&, const CFileException&) override {}
    // Text that is not a number gives 0, as toInt does on failure.
    int ChanFromString(const QString& text) override { return text.trimmed().toInt(); }
    uint32_t ContrVersion() override { return 0; }
    uint32_t ContrCPIIDVersion() override { return 0; }
    uint32_t StartTime() override { return kSec; }
    // Reports 1 at once and leaves the setup data as it was read.
    int RunSetupDialog(CLocSetupData&) override { return 1; }
    // The view is created here and also listed in views; it stays there until DestroyGroupViews
    // takes it out and deletes it.
    CLocGroupViews* CreateGroupViews(CLGroup& g) override
    {
        SLocWndHost host;
        host.pArea = &area;
        auto* v = new CLocGroupWindows(g, std::move(host));
        v->CreateWindows();
        views.push_back(v);
        return v;
    }
    void DestroyGroupViews(CLocGroupViews* v) override
    {
        // Unlisted before the deletion, so the drawing loop never meets a dangling pointer.
        views.erase(std::remove(views.begin(), views.end(), v), views.end());
        delete v;
    }

    QMdiArea area;
    std::vector<CLocGroupWindows*> views;
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
    double params[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

} // namespace

int LocationSettings(const uint8_t* data, size_t size)
{
    // Kept for the whole process: the area and the hits are built once, while the manager below is
    // new for each input.
    static CLocFuzzEnv* env = new CLocFuzzEnv;
    const QString path = InputFile(data, size, "lfg");
    CLocalMan man(*env);
    man.SetPages(1, {QStringLiteral("1")}, 0);
    if (man.OpenLocation(path, 0)) {
        man.RestartGroups();
        man.ProcessNewData(0, 0, 0);
        man.ProcessNewData(0, 1, 1);
        QImage image(400, 300, QImage::Format_RGB32);
        for (CLocGroupWindows* v : env->views)
            for (CMyWnd* w : v->Windows()) {
                // The painter lives for one window only, because an image takes just one active
                // painter at a time and the next window draws on the same image.
                QPainter p(&image);
                w->PrintView(&p, QRect(0, 0, 400, 300), 8);
            }
    }
    // Also reached when the opening failed, so groups made before the failure go too. Settle comes
    // last to deliver the deletions they leave queued before the next input.
    man.SetModified(0);
    man.DeleteGroups();
    Settle();
    return 0;
}

} // namespace zkfuzz
