// What the benchmarks over a stored measurement share: a kernel holding one simulated device, and
// a measured-data file of synthetic hits written the way the program writes one (heads,
// configuration image, then records).
#pragma once

#include "files/FileHeaders.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace benchfiles
{

// Gives kernel a configuration manager and a hardware manager with one device of channels.
inline CZelkorHard& MakeOneDeviceKernel(CKernel& kernel, uint32_t channels)
{
    kernel.m_pConfigMan = new CConfigMan(&kernel);
    kernel.m_pHard = new CZelkorHard(&kernel);
    CZelkorHard& h = *kernel.m_pHard;
    h.m_arDeviceTable = {1};
    h.m_arDisplayNums = {1};
    h.m_arModulesPerLine = {0};
    h.m_arDevKinds = {0};
    h.m_arDevFlags2 = {0};
    h.m_arChanPerDevice = {channels};
    h.RebuildChannels(channels);
    return h;
}

// The same with the device an on-line board (kind 3) in the ready state.
inline CZelkorHard& MakeOneBoardKernel(CKernel& kernel, uint32_t channels)
{
    kernel.m_pConfigMan = new CConfigMan(&kernel);
    kernel.m_pHard = new CZelkorHard(&kernel);
    CZelkorHard& h = *kernel.m_pHard;
    h.m_nDevices = 1;
    h.m_arDeviceTable = {1};
    h.m_arDisplayNums = {1};
    h.m_arDevKinds = {3};
    h.m_arDevFlags1 = {0};
    h.m_arDevFlags2 = {0};
    h.m_arChanPerDevice = {channels};
    h.m_arDevStates = {7};
    h.RebuildChannels(channels);
    return h;
}

// Writes path: hits hits round the channels, 20000 a second from startSec, with a gain change
// every 10000 hits. False when the file cannot be written.
inline bool WriteSyntheticHits(CKernel& kernel, const QString& path, uint32_t hits, uint32_t channels,
                               uint32_t startSec)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    TAG_MEAS_HEADER rec;
    std::memset(&rec, 0, sizeof rec);
    rec.dwStartTime = startSec;
    if (!CFileHeaders::WriteHeads(&f, CFileHeaders::MakeDataFileHeader(0, 0, 0), rec) ||
        !kernel.DoSaveConfigData(&f, 0))
        return false;
    std::vector<uint8_t> out;
    out.reserve(size_t(hits) * 56 + 100 * 32);
    auto put = [&](uint16_t kind, const void* payload, uint16_t length) {
        const uint32_t head = zk::records::MakeRecordHeader(kind, length);
        const auto* hb = reinterpret_cast<const uint8_t*>(&head);
        out.insert(out.end(), hb, hb + 4);
        const auto* p = static_cast<const uint8_t*>(payload);
        out.insert(out.end(), p, p + length);
    };
    for (uint32_t i = 0; i < hits; ++i) {
        TAG_EV_DATA_OUT hit{};
        hit.Time = {startSec + i / 20000, int32_t(uint64_t(i % 20000) * 50)};
        hit.wChannel = uint16_t(i % channels);
        hit.wAmp = uint16_t(100 + (i * 37) % 1500);
        hit.wDuration = uint16_t(50 + i % 200);
        hit.wRiseTime = uint16_t(5 + i % 40);
        hit.wCounts = uint16_t(1 + i % 30);
        hit.wFlags = 0x0400;
        hit.wEnergy[1] = uint16_t(i << 5);
        hit.nResult[0] = hit.nResult[1] = hit.nResult[2] = HIT_NO_VALUE;
        put(zk::records::REC_HIT, &hit, sizeof hit);
        if (i % 10000 == 0) {
            TAG_CH_INFO_OUT c{};
            c.wChannel = uint16_t(i / 10000 % channels);
            c.wCode = 14;
            c.wData[0] = uint16_t(20 + i / 10000 % 20);
            put(zk::records::REC_CH_INFO, &c, sizeof c);
        }
    }
    return f.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) == qint64(out.size());
}

} // namespace benchfiles
