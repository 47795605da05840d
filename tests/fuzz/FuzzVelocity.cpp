// The velocity settings file (.vfg) as the frame opens it directly: read, checked (a count of bins
// the limits do not allow is cut down as the dialog's question offers), taken by a measurement that
// starts into two histogram windows, pairs a block of hits of its sensors and works out the
// velocity of two oscillograms one microsecond apart. The windows are drawn.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "calibration/CalibrEnv.h"
#include "calibration/VelocityHistWnd.h"
#include "calibration/VelocityMeas.h"
#include "calibration/VelocitySettings.h"
#include "kernel/KernelTypes.h"

#include <QImage>
#include <QPainter>

namespace zkfuzz
{

namespace
{

// The environment, the new settings and the block of hits all use this count and must agree on it.
constexpr uint32_t kChannels = 8;

// Answers with constants or straight from the hit's own fields, so a run depends on the input file
// alone and not on hardware or profiles.
class CCalibrFuzzEnv : public ICalibrEnv
{
public:
    uint32_t MaxChannel() override { return kChannels; }
    QString ChanString(uint32_t channel) override { return QString::number(channel + 1); }
    bool CalibInfo(uint32_t, TAGClbModInfo*) override { return false; }
    bool IsBoardEqual(uint32_t, uint32_t) override { return true; }
    float ChannelDbThresh(uint32_t) override { return 40.0f; }
    bool IsReady() override { return false; }
    QStringList ProfileNames() override { return {}; }
    uint32_t ContrVersion() override { return 0; }
    uint32_t ContrCPIIDVersion() override { return 0; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& hit) override { return hit.wAmp; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& hit) override { return hit.wEnergy[0]; }
    double HitValue(const TAG_EV_DATA_OUT& hit, uint16_t code) override
    {
        // Code 16 gives the rise time and 15 the duration; any other code falls through to the
        // counts.
        return code == 16 ? hit.wRiseTime : code == 15 ? hit.wDuration : hit.wCounts;
    }
    void ShowFileError(const QString&, const CFileException&) override {}
    void MemFailed(const QString&, uint64_t) override {}
};

// A block with hits on every channel: pairs across the sensors at many time differences.
class CVelocityFuzzEnv : public IVelocityEnv
{
public:
    // Builds the block once; the object is static in the harness, so every input meets the same
    // hits.
    CVelocityFuzzEnv()
    {
        block.resize(kChannels);
        for (uint16_t c = 0; c < kChannels; ++c)
            for (int k = 0; k < 12; ++k) {
                TAG_EV_DATA_OUT h{};
                // The spacing depends on the channel, so the differences between sensors vary from
                // hit to hit. Channel 2, hit 3 gives 3 * 997 * 3 + 26 = 8999 microseconds. The
                // largest value is 87827, so times rise within a channel and stay inside second
                // 1000.
                const int64_t us = int64_t(k) * 997 * (c + 1) + c * 13;
                h.Time.nSec = uint32_t(1000 + us / 1000000);
                h.Time.nMicroSec = int32_t(us % 1000000);
                h.wChannel = c;
                // Amplitudes wrap within 40 to 99: hit 9 of channel 2 gives 40 + 65 % 60 = 45.
                h.wAmp = uint16_t(40 + (k * 7 + c) % 60);
                h.wRiseTime = uint16_t(k * 3);
                h.wDuration = 100;
                h.wCounts = 10;
                block[c].push_back(h);
            }
    }
    uint32_t SystemState() override { return SYS_STOPPED; }
    // The pointers lead into this object's own vectors. The positions are rebuilt on each call, so
    // those handed out before must not be used after the next one. A channel outside the block
    // gives null pointers and a count of 0.
    uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits, const uint64_t** pos) override
    {
        if (channel >= block.size()) {
            *hits = nullptr;
            *pos = nullptr;
            return 0;
        }
        *hits = block[channel].data();
        positions.assign(block[channel].size(), 4096 + channel);
        *pos = positions.data();
        return uint32_t(block[channel].size());
    }
    void SetVelChannels(uint16_t, uint16_t) override {}
    // The pair straddles a full second, so a difference must carry seconds into microseconds: the
    // microsecond fields alone would give -999999 instead of 1.
    void VelTimes(TAG_AETIME* nearTime, TAG_AETIME* farTime) override
    {
        *nearTime = {1000, 999999};
        *farTime = {1001, 0};
    }
    void SetOscVelocityMark(uint32_t) override {}

    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
    std::vector<uint64_t> positions;
};

} // namespace

int VelocitySettings(const uint8_t* data, size_t size)
{
    // The environments and windows are kept from input to input, while the settings and the
    // measurement are made anew.
    static CCalibrFuzzEnv env;
    static CVelocityFuzzEnv venv;
    static CVelocityHistWnd* main = new CVelocityHistWnd;
    static CVelocityHistWnd* atten = new CVelocityHistWnd;
    const QString path = InputFile(data, size, "vfg");

    CVelocitySettings set;
    set.SetNew(kChannels);
    if (!set.Load(path, env))
        return 0;
    CVelocitySettings::Check c = set.Validate();
    // Only an excessive bin count is repaired, and the settings are checked again because another
    // field may still be at fault. Any string left after that ends the run before a measurement is
    // built.
    if (c.stringId != 0 && c.field == CVelocitySettings::F_BINS && c.maxBins > 0) {
        set.m_nDivisions = c.maxBins;
        c = set.Validate();
    }
    if (c.stringId != 0)
        return 0;
    // The second window is passed only in velocity mode with its flag set; otherwise the
    // measurement gets a null pointer and has to work without it.
    CVelocityMeas meas(env, venv, main, set.IsVelocityMode() && set.m_bAttenWnd ? atten : nullptr,
                       set.IsVelocityMode() ? 0 : 1);
    meas.Configure(set);
    if (meas.Start(true)) {
        meas.OnNewData();
        meas.ShowOscVelocity();
        QImage image(300, 200, QImage::Format_RGB32);
        // Both windows are drawn, even if the measurement got only the first. Each painter ends
        // with its pass of the loop, since an image takes one active painter at a time.
        for (CVelocityHistWnd* w : {main, atten}) {
            w->resize(300, 200);
            QPainter p(&image);
            w->PrintView(&p, QRect(0, 0, 300, 200), 8);
        }
    }
    // Runs whether or not the start succeeded, so the next input does not begin with windows this
    // one left open.
    meas.CloseWindows();
    return 0;
}

} // namespace zkfuzz
