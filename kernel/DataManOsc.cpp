// Oscillogram reception: boards and standard network devices announce a waiting oscillogram with
// the driver's oscillogram notice (handled on the user-interface thread); the enhanced network
// modules send oscillograms as packets on their reader threads. Each oscillogram becomes a
// 160-byte frame head plus samples; the largest of each channel per block waits in the channel's
// slot for the block's oscillogram notice, and recorded ones go to the oscillogram file.
//
// The slots are shared with block completion on the acquisition thread: they are touched only
// under the oscillogram lock, which is never held across a sent message. Board oscillograms are
// received into a buffer of their own, so the current oscillogram buffer that the windows read
// during a notice is written only by block completion.
#include "DataMan.h"

#include "Kernel.h"
#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "hardware/ZelkorHard.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr uint16_t kModFlagsCalibr = 0x2001;
constexpr uint16_t kFormatNamesChannel = zkdrv::OSC_FORMAT_NAMES_CHANNEL;
constexpr uint16_t kPacketTail = zkdrv::OSC_FORMAT_TAIL;

inline uint16_t BigEndian16(const uint8_t* p)
{
    return uint16_t((uint16_t(p[0]) << 8) | p[1]);
}

inline uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A frame format word whose time quantum does not give the oscillograph's base frequency.
bool QuantumMismatch(uint16_t format, uint32_t baseRate)
{
    const double quantum = zk::records::ExtractTimeQuant(format, 10);
    return quantum <= 0 || RoundToInt(1000.0 / quantum) != int64_t(baseRate);
}

} // namespace

// ---- Buffers ------------------------------------------------------------------------------------

BOOL CDataMan::AllocOscBuffer()
{
    // The receive buffer holds whatever the driver's oscillogram block can carry.
    const size_t driverBytes = m_pHard ? m_pHard->m_OscBuf.size() : 0;
    const size_t oscSize = m_nOscSize.load(); // one size for both buffers
    const size_t samples = std::max<size_t>(oscSize, driverBytes) / 2;
    try {
        std::scoped_lock lock(m_OscRecvLock, m_OscLock);
        m_OscData.assign(oscSize / 2, 0);
        m_OscRecv.assign(samples, 0);
        m_FrameSamples.reserve(samples);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDataMan::AllocOscTables(uint32_t channels)
{
    try {
        std::lock_guard lock(m_SdoFileLock);
        m_arOscWrite.assign(channels, 1);
        m_arLastFrame.assign(channels, TAG_SDO_FRAME{});
        m_arOscWrite2.assign(channels, 1);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// ---- Board oscillograms -----------------------------------------------------------------------------

LRESULT CDataMan::OnSdoMessage(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (!m_pHard)
        return 0;
    // 1. An oscillogram before the first block takes the start time (under the block lock, which
    // the acquisition thread holds while it reads the times).
    if (m_bFirstStart) {
        const std::vector<bool> corrections = m_pHard->EnergyCorrections();
        auto lock = LockBlocks();
        TakeStartTime(corrections);
    }
    // The receive buffer is shared with the network reader and reallocated by the set-up of a new
    // measurement: it is held for the whole reception.
    std::unique_lock recv(m_OscRecvLock);
    if (m_OscRecv.empty()) {
        recv.unlock();
        if (!AllocOscBuffer())
            return 0;
        recv.lock();
    }
    // 2. Every waiting oscillogram.
    uint32_t c = 0, osc = 0;
    uint8_t time8[8] = {};
    uint16_t format = 0;
    while (m_pHard->GetOsc(m_OscRecv.data(), &c, &osc, time8, &format)) {
        ++m_nSdoReceived;
        const CChannel* ch = m_pHard->GetChannel(c);
        if (!ch || osc > 1)
            continue;
        TAG_SDO_FRAME frame{};
        m_pHard->SetChannelOscInfo(c, osc, &frame);
        const uint16_t flags = ch->Rec().nModuleFlags;
        if (HasModuleFlags(flags, kModFlagsCalibr)) {
            frame.wFormat = uint16_t(format & 0xFF00);
            // A time quantum that does not fit the oscillograph ends this notice's handling.
            if (QuantumMismatch(frame.wFormat, frame.nBaseRate))
                return 0;
        } else {
            frame.wFormat = 0;
        }
        uint16_t low = 0;
        uint32_t ticks = 0;
        std::memcpy(&low, time8, 2);
        std::memcpy(&ticks, time8 + 2, 4);
        uint8_t sub = 0;
        frame.Time = ChannelTime(*ch, c, ticks, int64_t(m_pHard->GetChannelTimeOffset(c)) + low,
                                 HasModuleFlags(flags, MODFLAGS_EXTENDED) ? 1 : 0, &sub);
        frame.wSubMicro = sub;
        // The samples GetOsc delivered: the oscillograph's points as far as the driver's block
        // reaches.
        const size_t room = (m_pHard->m_OscBuf.size() - std::min<size_t>(m_pHard->m_OscBuf.size(), 20)) / 2;
        const uint32_t count = uint32_t(std::min<size_t>({frame.nPoints, m_OscRecv.size(), room}));
        frame.nPoints = count;
        AcceptOscillogram(c, osc, frame, m_OscRecv.data(), count, (format & kFormatNamesChannel) != 0, false);
    }
    return 0;
}

// ---- Network oscillograms ---------------------------------------------------------------------------

void CDataMan::OnNetOscillogram(uint32_t input, uint32_t source, uint32_t length, const uint8_t* packet)
{
    // 1. Only while the oscillographs run and the measurement is not stopped by a limit.
    if (!packet || !m_pHard || length < zkdrv::PKT_OSC_SAMPLES_AT || m_pKernel->GetSdoState() != 1 ||
        m_bStop.load())
        return;
    uint32_t c = 0;
    const CChannel* ch = m_pHard->FindChannel(input, source, &c);
    if (!ch || c >= m_nChanCount)
        return;
    // 2. The head; the sample count must fit the packet.
    const uint32_t n = BigEndian32(packet);
    if (n > (length - zkdrv::PKT_OSC_SAMPLES_AT) / 2)
        return;
    const uint16_t format = BigEndian16(packet + 4);
    const uint16_t number = BigEndian16(packet + 6);
    if (number < 1 || number > 2)
        return;
    const uint32_t osc = number - 1u;
    if (ch->Rec().Osc[osc].bOn)
        ZKD_Drv_M_OStartEx(input, source, number, 0);
    // The tail fields lie behind the samples; a packet without them is taken without its tail.
    const uint8_t* tail = packet + 2 * size_t(n);
    const bool hasTail = length >= 2 * n + zkdrv::PKT_OSC_TAIL;

    // 3. Frame and time.
    TAG_SDO_FRAME frame{};
    m_pHard->SetChannelOscInfo(c, osc, &frame);
    const uint16_t flags = ch->Rec().nModuleFlags;
    if (HasModuleFlags(flags, kModFlagsCalibr)) {
        frame.wFormat = hasTail ? BigEndian16(tail + 38) : 0;
        if (QuantumMismatch(frame.wFormat, frame.nBaseRate))
            return;
    } else {
        frame.wFormat = 0;
    }
    const uint32_t ticks = uint32_t(BigEndian16(packet + 10)) | (uint32_t(BigEndian16(packet + 12)) << 16);
    uint8_t sub = 0;
    frame.Time =
        ChannelTime(*ch, c, ticks, int64_t(m_pHard->GetChannelTimeOffset(c)) + BigEndian16(packet + 8),
                    HasModuleFlags(flags, MODFLAGS_EXTENDED) ? 1 : 0, &sub);
    frame.wSubMicro = sub;

    // 4. Samples and the tail fields.
    std::lock_guard recv(m_OscRecvLock);
    const uint32_t count = std::min<uint32_t>(n, uint32_t(m_OscRecv.size()));
    for (uint32_t i = 0; i < count; ++i)
        m_OscRecv[i] = int16_t(BigEndian16(packet + zkdrv::PKT_OSC_SAMPLES_AT + 2 * i));
    const bool withTail = (format & kPacketTail) != 0 && hasTail;
    if (withTail) {
        for (uint32_t k = 0; k < 4; ++k)
            frame.wTail[k] = BigEndian16(tail + 24 + 2 * k);
        frame.wTail2[0] = BigEndian16(tail + 32);
        frame.wTail2[1] = BigEndian16(tail + 34);
        frame.nPretrigger = BigEndian16(tail + 36);
    }
    frame.nPoints = count;
    // 5. Threshold taken from the packet.
    if (frame.bFollowThresh && withTail && frame.nThreshOffset == 0)
        m_nNetThreshold = BigEndian16(tail + 22) | (uint32_t(frame.wTail[3] & 1) << 16);
    else
        m_nNetThreshold = -1;
    // 6.-7.
    AcceptOscillogram(c, osc, frame, m_OscRecv.data(), count, (format & kFormatNamesChannel) != 0, true);
}

// ---- Common steps -------------------------------------------------------------------------------------

void CDataMan::CollectOscCounts()
{
    std::lock_guard lock(m_OscLock);
    if (!m_pStat || !m_pOscReceived)
        return;
    for (uint32_t c = 0; c < m_nChanCount; ++c) {
        m_pStat[c].nOscCount += int32_t(m_pOscReceived[c]);
        m_pOscReceived[c] = 0;
    }
}

void CDataMan::AcceptOscillogram(uint32_t c, uint32_t osc, TAG_SDO_FRAME& frame, const int16_t* samples,
                                 uint32_t count, bool namesChannel, bool network)
{
    // 4. The peak decides which oscillogram of the block the channel keeps.
    const bool gainCode = (frame.wFormat & SDO_FORMAT_GAIN_CODE) != 0;
    uint32_t peak = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t v = zk::records::DecodeSdoSample(samples[i], gainCode);
        peak = std::max<uint32_t>(peak, uint32_t(v < 0 ? -int64_t(v) : v));
    }
    {
        std::lock_guard lock(m_OscLock);
        const bool slot = c < m_nChanCount;
        if (slot && m_pOscPeak && peak > m_pOscPeak[c]) {
            const uint32_t n = std::min(count, m_nOscSlotSamples);
            m_pOscPeak[c] = peak;
            m_pOscFrame[c] = frame;
            m_pOscFrame[c].nPoints = n;
            std::memcpy(OscSlot(c), samples, size_t(n) * 2);
        }
        // 5. Counted for the channel's interval statistics: the interval step, which owns them,
        // takes the count (CollectOscCounts).
        if (slot && m_pOscReceived)
            ++m_pOscReceived[c];
    }

    // 6. Recording.
    if (m_bDontWriteSdo || !m_pHard->IsOSCRecChannel(c, osc) || (network && !m_pKernel->m_bRecordSdo))
        return;
    {
        std::lock_guard lock(m_SdoFileLock);
        if (!m_pSdoFile)
            return;
        if (frame.bUseChanColor)
            frame.crColor = m_pHard->GetChannelColor(c);
        if (frame.bFollowThresh) {
            frame.nThreshADC =
                network && m_nNetThreshold >= 0 ? uint32_t(m_nNetThreshold) : m_pHard->GetChannelThresh(c);
            frame.fThreshdB = frame.nThreshOffset != 0
                                  ? float(m_pHard->Calc_Amp_dB(double(frame.nThreshADC), c, 0, 0))
                                  : m_pHard->GetChanneldBThresh(c);
        }
        const uint64_t position = uint64_t(m_pSdoFile->pos());
        frame.dwPosLow = uint32_t(position & 0xFFFFFFFFu);
        frame.dwPosHigh = uint32_t(position >> 32);
        m_bFramePending = 1;
        if (c < m_arLastFrame.size())
            m_arLastFrame[c] = frame;
        m_nFrameChannel = namesChannel ? int32_t(c) : -1;
        m_Frame = frame;
        m_FrameSamples.assign(samples, samples + count);
    }
    WriteSdoWave();
}
