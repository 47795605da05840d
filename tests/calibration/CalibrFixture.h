// Hand-made pulse packs fed to the calibration window's storages: hits with chosen values, a run
// of channels prepared in a mode, one pack of an emitter and its receivers.
#pragma once

#include "FakeCalibrEnv.h"

#include "CalibrParams.h"
#include "CalibrStore.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

// A hit of channel ch at time sec.us with amplitude and energy in dB (hundredths kept), duration,
// rise time and counts as the fake decodes them.
inline TAG_EV_DATA_OUT Hit(uint16_t ch, uint32_t sec, int32_t us, double ampDb = 60.0,
                           uint16_t duration = 100, uint16_t rise = 10, uint16_t counts = 20,
                           double enerDb = 50.0)
{
    TAG_EV_DATA_OUT h{};
    h.wChannel = ch;
    h.Time.nSec = sec;
    h.Time.nMicroSec = us;
    h.wAmp = uint16_t(ampDb * 100 + 0.5);
    h.wEnergy[0] = uint16_t(enerDb * 100 + 0.5);
    h.wDuration = duration;
    h.wRiseTime = rise;
    h.wCounts = counts;
    return h;
}

class CalibrFixture : public ::testing::Test
{
protected:
    CalibrFixture() : store(env)
    {
        params = CCalibrParams::Defaults();
        params.Q.Norm = CCalibrParams::ComputeNorm(params);
    }

    // Channels 0..n-1 of which those in `in` are calibrated (all of them by default) and take part
    // (unless other participants are given).
    void Prepare(uint32_t n, std::vector<uint32_t> in = {}, uint32_t mode = 1,
                 const std::vector<uint32_t>* participants = nullptr)
    {
        if (in.empty()) {
            in.resize(n);
            std::iota(in.begin(), in.end(), 0u);
        }
        std::vector<uint32_t> map(n, CCalibrStore::NO_INDEX);
        for (uint32_t c : in)
            map[c] = c;
        ASSERT_TRUE(store.PrepareStorages(n, map.data(), params, participants ? *participants : in));
        store.ResetData();
        store.SetCalibrState(1, mode, mode == 0 ? 1 : 0, 0);
    }

    // One pack of emitter e heard by the receivers, with the receiver's amplitude.
    bool Pack(uint16_t e, const std::vector<uint16_t>& receivers, double amp = 60.0, uint16_t duration = 100)
    {
        std::vector<TAG_EV_DATA_OUT> hits{Hit(e, 100, 0, amp, duration)};
        int32_t us = 50;
        for (uint16_t r : receivers) {
            hits.push_back(Hit(r, 100, us, amp, duration));
            us += 50;
        }
        return store.AddPack(hits.data(), uint32_t(hits.size()));
    }

    FakeCalibrEnv env;
    TAGCalibrParams params;
    CCalibrStore store;
};
