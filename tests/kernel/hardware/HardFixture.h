// A kernel with a block store and a hardware manager, without devices, console or data manager;
// message boxes are answered by a recorder. Helpers to write golden bytes by hand.
#pragma once

#include "BoxRecorder.h"

#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hwtest
{

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}
inline void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    std::memcpy(&b[at], &v, 4);
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    std::memcpy(&b[at], &v, 2);
}
inline void PutI16(std::vector<uint8_t>& b, size_t at, int16_t v)
{
    std::memcpy(&b[at], &v, 2);
}
inline void PutF(std::vector<uint8_t>& b, size_t at, float v)
{
    std::memcpy(&b[at], &v, 4);
}
inline void PutD(std::vector<uint8_t>& b, size_t at, double v)
{
    std::memcpy(&b[at], &v, 8);
}

// The bytes of a block in the store, empty when absent.
inline std::vector<uint8_t> Block(CKernel& k, uint32_t id)
{
    UINT length = 0;
    const void* p = k.GetBlockPtr_T(id, &length);
    if (!p)
        return {};
    return std::vector<uint8_t>(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + length);
}

// The first byte where two byte strings differ, or -1.
inline long FirstDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

class HardStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
    }
    void TearDown() override { DropHard(); }

    CZelkorHard& Hard() { return *kernel.m_pHard; }
    void DropHard()
    {
        delete kernel.m_pHard;
        kernel.m_pHard = nullptr;
    }
    // A fresh manager over the same store, as at the next start.
    CZelkorHard& Restart()
    {
        DropHard();
        kernel.m_pHard = new CZelkorHard(&kernel);
        return Hard();
    }
    // Devices as the discovery leaves them: channels per device, display numbers,
    // modules-per-line words, kinds; device numbers 1, 2, ... on input 0.
    void SetDevices(const std::vector<uint32_t>& channels, const std::vector<uint32_t>& displays,
                    const std::vector<uint32_t>& lines, const std::vector<uint16_t>& kinds,
                    uint16_t flags = 0)
    {
        CZelkorHard& h = Hard();
        h.m_arChanPerDevice = channels;
        h.m_arDisplayNums = displays;
        h.m_arModulesPerLine = lines;
        h.m_arDevKinds = kinds;
        h.m_arDeviceTable.clear();
        h.m_arDevFlags2.clear();
        uint32_t total = 0;
        for (size_t d = 0; d < channels.size(); ++d) {
            h.m_arDeviceTable.push_back(uint32_t(d + 1));
            h.m_arDevFlags2.push_back(flags);
            total += channels[d];
        }
        h.RebuildChannels(total);
    }

    BoxRecorder boxes;
    CKernel kernel;
};

} // namespace hwtest

namespace hwtest
{

// The default record of a kind-0 channel on a device without lines, written field by field from
// the record tables: index, channel on the device, device number, display number, input line.
inline std::vector<uint8_t> GoldenKind0Record(uint32_t index, uint16_t chan, uint16_t device,
                                              uint16_t display, uint16_t input)
{
    static const uint32_t colours[8] = {0x96C8FF, 0x00A0FF, 0x0000FF, 0x0000C0,
                                        0xFFFF00, 0xC0D000, 0x809000, 0x506000};
    std::vector<uint8_t> b(1168, 0);
    const uint32_t colour = colours[index % 8];
    Put32(b, 0, index);
    Put32(b, 4, colour);
    PutI32(b, 76, 1);
    PutI32(b, 80, 1);
    Put32(b, 84, 30);
    Put32(b, 88, 500);
    PutI32(b, 92, 34);
    PutF(b, 96, 305.17578125f);
    PutF(b, 100, 46.06f);
    Put32(b, 104, 33);
    Put32(b, 128, 1000);
    Put32(b, 136, 8191);
    Put32(b, 176, 500);
    Put32(b, 180, 500);
    Put32(b, 184, 32);
    Put32(b, 188, 32000);
    for (uint32_t osc = 0; osc < 2; ++osc) {
        const size_t o = 264 + 160 * osc;
        Put32(b, o + 0, index);
        Put32(b, o + 4, osc);
        PutI32(b, o + 8, osc == 0 ? 1 : 0);
        Put32(b, o + 12, colour);
        PutI32(b, o + 16, 1);
        PutI32(b, o + 20, 1);
        Put32(b, o + 24, index % 8 + 1);
        Put32(b, o + 28, 1000);
        Put32(b, o + 32, 2000);
        Put32(b, o + 36, 2000);
        Put32(b, o + 40, 500);
        PutI16(b, o + 48, 1);
        PutF(b, o + 52, 46.06f);
        Put32(b, o + 56, 33);
        PutD(b, o + 64, double(305.17578125f) / std::pow(10.0, 34 / 20.0));
        Put32(b, o + 96, 1000);
        Put32(b, o + 104, 2000);
    }
    Put32(b, 588, 40);
    PutF(b, 592, 0.004f);
    Put32(b, 596, 10);
    Put32(b, 600, 63);
    Put32(b, 604, 1);
    Put32(b, 620, 1);
    PutF(b, 624, 164.5f);
    PutF(b, 628, 185.0f);
    PutF(b, 632, 100.0f);
    PutF(b, 636, 0.23f);
    PutF(b, 640, 1.2f);
    for (int i = 0; i < 4; ++i) {
        const size_t p = 680 + 104 * size_t(i);
        PutF(b, p + 4, 1.0f);
        PutF(b, p + 8, 0.001220703125f);
        PutI16(b, p + 12, 5);
        PutD(b, p + 16, i == 3 ? 0.02 : 1.563);
        PutD(b, p + 24, i == 3 ? 0.0 : -3200.0);
        PutI16(b, p + 40, -20000);
        PutI16(b, p + 42, 20000);
    }
    Put16(b, 1096, chan);
    Put16(b, 1098, device);
    Put16(b, 1100, display);
    PutI16(b, 1108, 34);
    Put16(b, 1120, input);
    return b;
}

inline std::vector<uint8_t> Bytes(const TAGChanRecord& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

} // namespace hwtest
