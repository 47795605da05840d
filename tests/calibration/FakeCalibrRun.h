// The calibration run's acquisition and frame for tests: the system state and type set by the
// test, gains and thresholds kept per channel, calibrator switches, alarm keys, markers and
// questions recorded in one event list, noise statistics and block hits supplied by the test, and
// scripted answers to the questions (then Cancel).
#pragma once

#include "CalibrRunEnv.h"

#include "platform/MsgBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <vector>

// Keeps the run's surroundings in plain public members, so a test prepares them before the run and
// inspects them afterwards. Gains and thresholds written by the run are read back from the same
// maps, while channels without an entry report gain 30 and threshold 40 dB. Switches, keys,
// markers, mode changes and questions go into events as short texts in call order, which lets a
// test check their sequence. Ask takes its replies from the front of answers, so they must be
// queued in the order the questions come.
class FakeCalibrRun : public ICalibrRunEnv
{
public:
    uint32_t SystemState() override { return state; }
    uint32_t SystemType() override { return type; }
    bool IsShowingFile() override { return false; }
    // Looks with count() first, because operator[] alone would insert a zero gain for a channel
    // that was only read.
    uint32_t ChannelGain(uint32_t ch) override { return gains.count(ch) ? gains[ch] : 30; }
    void SetChannelGain(uint32_t ch, uint32_t gain) override { gains[ch] = gain; }
    void SetUpAllGain() override {}
    float ChannelDbThresh(uint32_t ch) override { return thresh.count(ch) ? thresh[ch] : 40.0f; }
    // The level comes before the channel here, the reverse of SetChannelGain; both types convert
    // silently if swapped.
    void SetChannelThresh(float dB, uint32_t ch) override { thresh[ch] = dB; }
    void UpdateSystemThres() override {}
    void SetCalibParams(uint32_t ch, uint32_t amp) override { calibAmp[ch] = amp; }
    void SwitchCalibr(uint32_t ch) override { events << QStringLiteral("switch %1").arg(ch); }
    void StopCalibr(uint32_t) override {}
    void SetAutoThreshold(int on) override { autoThreshold = on; }
    void GetAThParams(int32_t p[5]) override
    {
        for (int i = 0; i < 5; ++i)
            p[i] = ath[i];
    }
    void SetAThParams(const int32_t p[5]) override
    {
        for (int i = 0; i < 5; ++i)
            ath[i] = p[i];
    }
    // Without an entry for the channel it returns false and leaves both outputs untouched.
    bool NoiseStatistics(uint32_t ch, uint16_t, float* mean, float* std) override
    {
        const auto it = noise.find(ch);
        if (it == noise.end())
            return false;
        *mean = it->second.first;
        *std = it->second.second;
        return true;
    }
    // Hands out a pointer into the stored vector, valid only until the test changes that vector.
    uint32_t BlockHits(uint32_t ch, const TAG_EV_DATA_OUT** hits) override
    {
        const auto it = block.find(ch);
        if (it == block.end() || it->second.empty()) {
            *hits = nullptr;
            return 0;
        }
        *hits = it->second.data();
        return uint32_t(it->second.size());
    }
    void AlarmKey(uint32_t key) override { events << QStringLiteral("key %1").arg(key); }
    void InsertMarker(const QString& text) override { events << QStringLiteral("marker ") + text; }
    uint32_t CalibrStatus() override { return status; }
    // Changes only the bits in the mask: status 5 with mask 3 and bits 2 becomes 4 | 2 = 6.
    void ChangeCalibrStatus(uint32_t mask, uint32_t bits) override
    {
        status = (status & ~mask) | (mask & bits);
    }
    void UpdateViewBar() override {}
    void StopLoc() override { ++stopLoc; }
    void ProfileBack() override {}
    void SetFrameCalibrModes(int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        events << QStringLiteral("modes %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d);
    }
    void FrameStart() override { events << QStringLiteral("frame start"); }
    void ChannelMarkChanged(uint32_t ch) override { events << QStringLiteral("mark %1").arg(ch); }
    int Ask(const QString& text, UINT t) override
    {
        questions << text;
        types.push_back(t);
        events << QStringLiteral("ask");
        // With no reply left, the low four bits of the type tell the button set: a plain OK box
        // returns IDOK, the others IDCANCEL.
        if (answers.empty())
            return (t & 0xF) == MB_OK ? IDOK : IDCANCEL;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    // Only the events that start with one of the prefixes, in order.
    QStringList Events(const QStringList& prefixes) const
    {
        QStringList out;
        // Matching is by leading text, so the prefix "mark" also picks up "marker" events; "mark "
        // with a space does not.
        for (const QString& e : events)
            for (const QString& p : prefixes)
                if (e.startsWith(p)) {
                    out << e;
                    // Keeps an event that fits two prefixes from being listed twice.
                    break;
                }
        return out;
    }

    uint32_t state = 1;
    uint32_t type = 1;
    uint32_t status = 0;
    int autoThreshold = 0;
    int stopLoc = 0;
    int32_t ath[5] = {6, 1, 10, 0, 50};
    std::map<uint32_t, uint32_t> gains;
    std::map<uint32_t, float> thresh;
    std::map<uint32_t, uint32_t> calibAmp;
    std::map<uint32_t, std::pair<float, float>> noise;
    std::map<uint32_t, std::vector<TAG_EV_DATA_OUT>> block;
    QStringList events;
    QStringList questions;
    std::vector<UINT> types;
    std::deque<int> answers;
};
