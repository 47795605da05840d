// The calibration's kernel services for tests: channels named by their 1-based number, calibrator
// information and thresholds set by the test, hit values read straight from the hit's fields
// (amplitude and energy in hundredths of a dB in wAmp and wEnergy[0], duration, rise time and counts as
// stored; the raw amplitude code, which no hit field stands for here, set by the test per channel,
// 0 by default), and the reports kept.
#pragma once

#include "CalibrEnv.h"

#include "kernel/FileException.h"
#include "kernel/hardware/ChanRecord.h"

#include <QString>

#include <map>
#include <ostream>
#include <vector>

class FakeCalibrEnv : public ICalibrEnv
{
public:
    uint32_t MaxChannel() override { return maxChannel; }
    QString ChanString(uint32_t channel) override { return QString::asprintf("%02u", channel + 1); }
    bool CalibInfo(uint32_t channel, TAGClbModInfo* info) override
    {
        const auto it = calib.find(channel);
        if (it == calib.end())
            return false;
        if (info)
            *info = it->second;
        return true;
    }
    bool IsBoardEqual(uint32_t a, uint32_t b) override { return (a < lineSize) == (b < lineSize); }
    float ChannelDbThresh(uint32_t channel) override
    {
        const auto it = thresholds.find(channel);
        return it == thresholds.end() ? threshold : it->second;
    }
    bool IsReady() override { return ready; }
    QStringList ProfileNames() override { return profiles; }
    uint32_t ContrVersion() override { return contrVersion; }
    uint32_t ContrCPIIDVersion() override { return cpiidVersion; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& hit) override { return hit.wAmp / 100.0; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& hit) override { return hit.wEnergy[0] / 100.0; }
    double HitValue(const TAG_EV_DATA_OUT& hit, uint16_t code) override
    {
        switch (code) {
        case 15:
            return hit.wDuration;
        case 16:
            return hit.wRiseTime;
        case 17:
            return hit.wCounts;
        case 5: {
            const auto it = rawAmpCodes.find(hit.wChannel);
            return it == rawAmpCodes.end() ? 0 : it->second;
        }
        default:
            return 0;
        }
    }
    void ShowFileError(const QString& path, const CFileException& e) override
    {
        fileErrors.push_back({path, e.m_cause});
    }
    void MemFailed(const QString& place, uint64_t bytes) override { memFailures.push_back({place, bytes}); }

    // The calibrator information the kernel gives by default.
    static TAGClbModInfo DefaultCalib()
    {
        TAGClbModInfo info{};
        const int32_t values[7] = {1, 5, 63, 875, 1024, 4096, 40};
        for (int i = 0; i < 7; ++i)
            info.nValue[i] = values[i];
        return info;
    }

    uint32_t maxChannel = 8;
    uint32_t lineSize = 1000; // channels below it on one line, the others on another
    std::map<uint32_t, TAGClbModInfo> calib;
    std::map<uint32_t, float> thresholds;
    std::map<uint16_t, double> rawAmpCodes; // channel -> raw amplitude code of its hits
    float threshold = 40.0f;
    bool ready = false;
    QStringList profiles;
    uint32_t contrVersion = 0x1006202;
    uint32_t cpiidVersion = 0x0301;
    struct FileError {
        QString path;
        int cause;
    };
    std::vector<FileError> fileErrors;
    std::vector<std::pair<QString, uint64_t>> memFailures;
};

// Texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
