#include "OscFrameTable.h"

#include "app/FileHeaders.h"
#include "kernel/KernelRecords.h"

#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace
{

int64_t Micros(const TAG_AETIME& t)
{
    return int64_t(t.nSec) * 1000000 + t.nMicroSec;
}

// Reads n bytes; 1 all of them, 0 fewer (the end of the file), -1 a read error.
int ReadExactly(QFileDevice& f, void* to, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const qint64 r = f.read(static_cast<char*>(to) + got, n - got);
        if (r < 0)
            return -1;
        if (r == 0)
            return 0;
        got += r;
    }
    return 1;
}

} // namespace

void COscFrameTable::Clear()
{
    m_arFrames.clear();
    m_arKeep.clear();
    m_bIndexed = false;
    m_arByChannel.clear();
}

void COscFrameTable::BuildIndex() const
{
    m_bIndexed = true;
    m_bSorted = true;
    m_arByChannel.clear();
    m_arShiftMin.clear();
    m_arShiftMax.clear();
    for (uint32_t i = 1; i < Count() && m_bSorted; ++i)
        m_bSorted = Micros(m_arFrames[i - 1].Time) <= Micros(m_arFrames[i].Time);
    if (!m_bSorted)
        return;
    for (uint32_t i = 0; i < Count(); ++i) {
        const TAG_SDO_FRAME& f = m_arFrames[i];
        if (f.nChannel > 0xFFFF)
            continue; // no hit has such a channel
        if (f.nChannel >= m_arByChannel.size()) {
            m_arByChannel.resize(f.nChannel + 1);
            m_arShiftMin.resize(f.nChannel + 1, INT64_MAX);
            m_arShiftMax.resize(f.nChannel + 1, INT64_MIN);
        }
        const int64_t shift = int32_t(f.nDuration);
        m_arByChannel[f.nChannel].push_back(i);
        m_arShiftMin[f.nChannel] = std::min(m_arShiftMin[f.nChannel], shift);
        m_arShiftMax[f.nChannel] = std::max(m_arShiftMax[f.nChannel], shift);
    }
}

bool COscFrameTable::Read(QFileDevice& file, uint32_t count)
{
    Clear();
    m_bIndexed = false;
    const uint64_t length = uint64_t(std::max<qint64>(0, file.size()));
    uint64_t pos = uint64_t(file.pos());
    m_nFirstFrame = pos;
    while ((count == 0 || m_arFrames.size() < count) && length - pos >= sizeof(TAG_SDO_FRAME)) {
        TAG_SDO_FRAME head;
        if (!file.seek(qint64(pos)) || ReadExactly(file, &head, sizeof head) != 1)
            return false;
        const uint64_t end = pos + sizeof head + uint64_t(head.nPoints) * 2;
        if (end > length)
            break; // the last frame is cut short
        m_arFrames.push_back(head);
        pos = end;
    }
    m_arKeep.assign(m_arFrames.size(), 1);
    return true;
}

void COscFrameTable::SetKeep(uint32_t i, bool keep)
{
    if (i < m_arKeep.size())
        m_arKeep[i] = keep ? 1 : 0;
}

void COscFrameTable::SetAllKeep(bool keep)
{
    std::fill(m_arKeep.begin(), m_arKeep.end(), keep ? 1 : 0);
}

bool COscFrameTable::FindOscFrame(const TAG_EV_DATA_OUT& hit, double durationUs, uint32_t* index,
                                  std::vector<uint32_t>* cursors) const
{
    const uint32_t channel = hit.wChannel;
    uint32_t from = 0;
    if (cursors && channel < cursors->size())
        from = (*cursors)[channel];
    const int64_t start = Micros(hit.Time);
    const int64_t end = start + int64_t(durationUs);
    const auto found = [&](uint32_t i) {
        if (cursors && channel < cursors->size())
            (*cursors)[channel] = i;
        if (index)
            *index = i;
        return true;
    };
    const auto matches = [&](const TAG_SDO_FRAME& f, int64_t t) {
        const int64_t shifted = t + int64_t(int32_t(f.nDuration));
        return (t >= start && t <= end) || (shifted >= start && shifted <= end);
    };
    if (!m_bIndexed)
        BuildIndex();
    if (m_bSorted) {
        // Frames in time order: only the channel's own frames whose time (or time plus offset)
        // can reach the hit's span are looked at, in the order of the file.
        if (channel >= m_arByChannel.size())
            return false;
        const std::vector<uint32_t>& list = m_arByChannel[channel];
        const int64_t lowest = start - std::max<int64_t>(m_arShiftMax[channel], 0);
        const int64_t highest = std::min(end - std::min<int64_t>(m_arShiftMin[channel], 0), start + 2000000);
        auto it = std::lower_bound(list.begin(), list.end(), from);
        it = std::max(it, std::lower_bound(list.begin(), list.end(), lowest, [this](uint32_t i, int64_t t) {
                          return Micros(m_arFrames[i].Time) < t;
                      }));
        for (; it != list.end(); ++it) {
            const TAG_SDO_FRAME& f = m_arFrames[*it];
            const int64_t t = Micros(f.Time);
            if (t > highest)
                break;
            if (matches(f, t))
                return found(*it);
        }
        return false;
    }
    for (uint32_t i = from; i < Count(); ++i) {
        const TAG_SDO_FRAME& f = m_arFrames[i];
        const int64_t t = Micros(f.Time);
        if (t > start + 2000000)
            break;
        if (f.nChannel == channel && matches(f, t))
            return found(i);
    }
    return false;
}

bool COscFrameTable::CopyKeptOscFrames(QFileDevice& oscIn, QFileDevice& oscOut, TAG_SDO_HEADER* sdoHeader,
                                       TAG_MEAS_HEADER* measHeader, int* failed, int* osError)
{
    const auto fail = [&](int which, const QFileDevice& f) {
        if (failed)
            *failed = which;
        if (osError)
            *osError = errno;
        Q_UNUSED(f);
        SetAllKeep(true);
        return false;
    };
    const uint64_t length = uint64_t(std::max<qint64>(0, oscIn.size()));
    uint32_t kept = 0;
    std::vector<char> samples;
    // The frames that a frame of kind 2 may accompany, by their second.
    std::unordered_map<uint32_t, std::vector<uint32_t>> bySecond;
    for (uint32_t j = 0; j < Count(); ++j)
        if (m_arFrames[j].nSyncMode != 2)
            bySecond[m_arFrames[j].Time.nSec].push_back(j);
    for (uint32_t i = 0; i < Count(); ++i) {
        TAG_SDO_FRAME head;
        errno = 0;
        const int got = ReadExactly(oscIn, &head, sizeof head);
        if (got < 0)
            return fail(0, oscIn);
        if (got == 0)
            break; // the file ends: the table held no more whole frames
        const uint64_t bytes = uint64_t(head.nPoints) * 2;
        if (uint64_t(oscIn.pos()) + bytes > length)
            break;
        bool keep = Keep(i);
        if (keep && head.nSyncMode == 2) {
            // A frame that accompanies another goes only with a kept frame of the same time.
            keep = false;
            const auto same = bySecond.find(head.Time.nSec);
            for (size_t k = 0; same != bySecond.end() && k < same->second.size() && !keep; ++k) {
                const uint32_t j = same->second[k];
                const TAG_SDO_FRAME& o = m_arFrames[j];
                keep = j != i && Keep(j) &&
                       std::abs(int64_t(uint32_t(o.Time.nMicroSec)) - int64_t(uint32_t(head.Time.nMicroSec))) <= 1;
            }
        }
        if (!keep) {
            if (!oscIn.seek(oscIn.pos() + qint64(bytes)))
                return fail(0, oscIn);
            continue;
        }
        samples.resize(size_t(bytes));
        errno = 0;
        if (bytes && ReadExactly(oscIn, samples.data(), qint64(bytes)) != 1)
            return fail(0, oscIn);
        const uint64_t at = uint64_t(oscOut.pos());
        head.dwPosLow = uint32_t(at);
        head.dwPosHigh = uint32_t(at >> 32);
        errno = 0;
        if (oscOut.write(reinterpret_cast<const char*>(&head), sizeof head) != qint64(sizeof head) ||
            (bytes && oscOut.write(samples.data(), qint64(bytes)) != qint64(bytes)))
            return fail(1, oscOut);
        ++kept;
    }
    measHeader->nNumSdo = int32_t(kept);
    sdoHeader->dwFrames = kept;
    // The summary tells the file's real length (its field holds 32 bits).
    sdoHeader->dwFileLength = uint32_t(std::min<uint64_t>(uint64_t(oscOut.pos()), UINT32_MAX));
    errno = 0;
    if (!oscOut.seek(MEAS_HEADER_OFFSET) ||
        oscOut.write(reinterpret_cast<const char*>(measHeader), sizeof(TAG_MEAS_HEADER)) !=
            qint64(sizeof(TAG_MEAS_HEADER)) ||
        oscOut.write(reinterpret_cast<const char*>(sdoHeader), sizeof(TAG_SDO_HEADER)) !=
            qint64(sizeof(TAG_SDO_HEADER)))
        return fail(1, oscOut);
    SetAllKeep(true);
    return true;
}
