#include "OscFrameTable.h"

#include "files/FileHeaders.h"
#include "kernel/KernelRecords.h"

#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cmath>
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

// Sequential reading through a large buffer: reads and skips inside the buffer cost no call.
class CChunkReader
{
public:
    static constexpr size_t kChunk = size_t(1) << 20;

    explicit CChunkReader(QFileDevice& file)
        : m_File(file), m_nBase(uint64_t(std::max<qint64>(0, file.pos())))
    {
        m_Buffer.resize(kChunk);
    }
    // The file position of the next byte.
    uint64_t Position() const { return m_nBase + m_nAt; }
    // 1 all n bytes, 0 the file ends first, -1 a read error.
    int Take(void* to, uint64_t n)
    {
        auto* dest = static_cast<char*>(to);
        while (n > 0) {
            if (m_nAt == m_nHeld) {
                const int r = Fill();
                if (r <= 0)
                    return r;
            }
            const size_t step = size_t(std::min<uint64_t>(n, m_nHeld - m_nAt));
            std::memcpy(dest, m_Buffer.data() + m_nAt, step);
            dest += step;
            m_nAt += step;
            n -= step;
        }
        return 1;
    }
    // Passes n bytes over; false when the file cannot be positioned behind them.
    bool Skip(uint64_t n)
    {
        if (n <= m_nHeld - m_nAt) {
            m_nAt += size_t(n);
            return true;
        }
        const uint64_t to = Position() + n;
        m_nBase = to;
        m_nAt = m_nHeld = 0;
        return m_File.seek(qint64(to));
    }

private:
    int Fill()
    {
        m_nBase += m_nHeld;
        m_nAt = m_nHeld = 0;
        const qint64 r = m_File.read(m_Buffer.data(), qint64(m_Buffer.size()));
        if (r < 0)
            return -1;
        m_nHeld = size_t(r);
        return r > 0 ? 1 : 0;
    }

    QFileDevice& m_File;
    std::vector<char> m_Buffer;
    uint64_t m_nBase; // file position of the buffer's first byte
    size_t m_nAt = 0, m_nHeld = 0;
};

// Gathers what is to be written and writes it in large blocks.
class CChunkWriter
{
public:
    explicit CChunkWriter(QFileDevice& file)
        : m_File(file), m_nBase(uint64_t(std::max<qint64>(0, file.pos())))
    {
        m_Buffer.reserve(CChunkReader::kChunk);
    }
    // The file position the next byte will have.
    uint64_t Position() const { return m_nBase + m_Buffer.size(); }
    bool Put(const void* from, size_t n)
    {
        char* to = Reserve(n);
        if (to)
            std::memcpy(to, from, n);
        return to != nullptr;
    }
    // Room for n bytes at the end (written out with the rest); null on a write error.
    char* Reserve(uint64_t n)
    {
        if (m_Buffer.size() + n > CChunkReader::kChunk && !Flush())
            return nullptr;
        const size_t at = m_Buffer.size();
        m_Buffer.resize(at + size_t(n));
        return m_Buffer.data() + at;
    }
    bool Flush()
    {
        if (m_Buffer.empty())
            return true;
        if (m_File.write(m_Buffer.data(), qint64(m_Buffer.size())) != qint64(m_Buffer.size()))
            return false;
        m_nBase += m_Buffer.size();
        m_Buffer.clear();
        return true;
    }

private:
    QFileDevice& m_File;
    std::vector<char> m_Buffer;
    uint64_t m_nBase;
};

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
    m_arLongest.clear();
    m_arHint.clear();
    // Microseconds outside their second would let the time order of the frames differ from the
    // order of their seconds, which the search's rule reads: such tables are searched plainly.
    const auto inSecond = [](const TAG_SDO_FRAME& f) {
        return f.Time.nMicroSec >= 0 && f.Time.nMicroSec < 1000000;
    };
    for (uint32_t i = 0; i < Count() && m_bSorted; ++i)
        m_bSorted = inSecond(m_arFrames[i]) &&
                    (i == 0 || Micros(m_arFrames[i - 1].Time) <= Micros(m_arFrames[i].Time));
    if (!m_bSorted)
        return;
    for (uint32_t i = 0; i < Count(); ++i) {
        const TAG_SDO_FRAME& f = m_arFrames[i];
        if (f.nChannel > 0xFFFF)
            continue; // no hit has such a channel
        if (f.nChannel >= m_arByChannel.size()) {
            m_arByChannel.resize(f.nChannel + 1);
            m_arLongest.resize(f.nChannel + 1, 0);
            m_arHint.resize(f.nChannel + 1, 0);
        }
        m_arByChannel[f.nChannel].push_back(i);
        m_arLongest[f.nChannel] = std::max(m_arLongest[f.nChannel], int64_t(f.nDuration));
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

namespace
{

// The hit's duration in whole microseconds, rounded up.
int64_t WholeMicros(double durationUs)
{
    if (!(durationUs > 0))
        return 0;
    return int64_t(std::ceil(std::min(durationUs, 1e15)));
}

bool Found(uint32_t i, uint32_t channel, uint32_t* index, std::vector<uint32_t>* cursors)
{
    if (cursors && channel < cursors->size())
        (*cursors)[channel] = i;
    if (index)
        *index = i;
    return true;
}

} // namespace

COscFrameTable::EFit COscFrameTable::Fit(const TAG_SDO_FRAME& f, const TAG_EV_DATA_OUT& hit,
                                         int64_t durationUs)
{
    // In 64 bits: stamps whatever their distance compare as they stand.
    const int64_t dsec = int64_t(f.Time.nSec) - int64_t(hit.Time.nSec);
    if (dsec > 2)
        return EFit::stop;
    if (dsec < -2)
        return EFit::pass;
    const int64_t start = dsec * 1000000 + f.Time.nMicroSec - hit.Time.nMicroSec;
    const int64_t end = start + int64_t(f.nDuration);
    if (start < 0 && end < 0)
        return EFit::pass;
    if (start - durationUs <= 0 || end - durationUs <= 0)
        return EFit::belongs;
    return EFit::pass;
}

bool COscFrameTable::FindOscFrame(const TAG_SDO_FRAME* frames, uint32_t count, const TAG_EV_DATA_OUT& hit,
                                  double durationUs, uint32_t* index, std::vector<uint32_t>* cursors)
{
    if (!frames)
        return false;
    const uint32_t channel = hit.wChannel;
    uint32_t from = 0;
    if (cursors && channel < cursors->size())
        from = (*cursors)[channel];
    const int64_t dur = WholeMicros(durationUs);
    for (uint32_t i = from; i < count; ++i) {
        if (frames[i].nChannel != channel)
            continue;
        switch (Fit(frames[i], hit, dur)) {
        case EFit::stop:
            return false;
        case EFit::belongs:
            return Found(i, channel, index, cursors);
        case EFit::pass:
            break;
        }
    }
    return false;
}

bool COscFrameTable::FindOscFrame(const TAG_EV_DATA_OUT& hit, double durationUs, uint32_t* index,
                                  std::vector<uint32_t>* cursors) const
{
    if (!m_bIndexed)
        BuildIndex();
    if (!m_bSorted || hit.Time.nMicroSec < 0 || hit.Time.nMicroSec >= 1000000)
        return FindOscFrame(m_arFrames.data(), Count(), hit, durationUs, index, cursors);
    // Frames in time order: the channel's own frames in file order, from the cursor, without those
    // that ended before the hit began (they are passed over) and without those that begin after the
    // hit's end (neither they nor any later frame can belong to it).
    const uint32_t channel = hit.wChannel;
    if (channel >= m_arByChannel.size())
        return false;
    uint32_t from = 0;
    if (cursors && channel < cursors->size())
        from = (*cursors)[channel];
    const int64_t dur = WholeMicros(durationUs);
    const int64_t start = Micros(hit.Time);
    const int64_t lowest = start - m_arLongest[channel];
    const int64_t highest = start + dur;
    const std::vector<uint32_t>& list = m_arByChannel[channel];
    // The first of the channel's frames at or after the cursor: the place found last time when
    // the cursor has not moved past it (hits come in time order), else a search.
    size_t& hint = m_arHint[channel];
    if (!(hint <= list.size() && (hint == list.size() || list[hint] >= from) &&
          (hint == 0 || list[hint - 1] < from)))
        hint = size_t(std::lower_bound(list.begin(), list.end(), from) - list.begin());
    auto it = list.begin() + ptrdiff_t(hint);
    // Then the first that can reach the hit: a few steps forward, else a search.
    const auto early = [this, lowest](uint32_t i) { return Micros(m_arFrames[i].Time) < lowest; };
    for (int step = 0; it != list.end() && early(*it); ++it)
        if (++step == 8) {
            it = std::partition_point(it, list.end(), early);
            break;
        }
    for (; it != list.end(); ++it) {
        const TAG_SDO_FRAME& f = m_arFrames[*it];
        if (Micros(f.Time) > highest)
            break;
        switch (Fit(f, hit, dur)) {
        case EFit::stop:
            return false;
        case EFit::belongs:
            hint = size_t(it - list.begin()); // where the moved cursor now points
            return Found(*it, channel, index, cursors);
        case EFit::pass:
            break;
        }
    }
    return false;
}

bool COscFrameTable::CopyKeptOscFrames(QFileDevice& oscIn, QFileDevice& oscOut, TAG_SDO_HEADER* sdoHeader,
                                       TAG_MEAS_HEADER* measHeader, int* failed, int* osError)
{
    const auto fail = [&](int which) {
        if (failed)
            *failed = which;
        if (osError)
            *osError = errno;
        SetAllKeep(true);
        return false;
    };
    const uint64_t length = uint64_t(std::max<qint64>(0, oscIn.size()));
    uint32_t kept = 0;
    // The frames that a frame of kind 2 may accompany, by their second.
    std::unordered_map<uint32_t, std::vector<uint32_t>> bySecond;
    for (uint32_t j = 0; j < Count(); ++j)
        if (m_arFrames[j].nSyncMode != 2)
            bySecond[m_arFrames[j].Time.nSec].push_back(j);
    // The frames are read in large chunks and the kept ones gathered before they are written, so
    // that the frames passed over cost no seek and the small frames no call each.
    CChunkReader in(oscIn);
    CChunkWriter out(oscOut);
    for (uint32_t i = 0; i < Count(); ++i) {
        TAG_SDO_FRAME head;
        errno = 0;
        const int got = in.Take(&head, sizeof head);
        if (got < 0)
            return fail(0);
        if (got == 0)
            break; // the file ends: the table held no more whole frames
        const uint64_t bytes = uint64_t(head.nPoints) * 2;
        if (in.Position() + bytes > length)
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
                       std::abs(int64_t(uint32_t(o.Time.nMicroSec)) -
                                int64_t(uint32_t(head.Time.nMicroSec))) <= 1;
            }
        }
        errno = 0;
        if (!keep) {
            if (!in.Skip(bytes))
                return fail(0);
            continue;
        }
        const uint64_t at = out.Position();
        head.dwPosLow = uint32_t(at);
        head.dwPosHigh = uint32_t(at >> 32);
        if (!out.Put(&head, sizeof head))
            return fail(1);
        char* samples = out.Reserve(bytes);
        if (!samples)
            return fail(1);
        errno = 0;
        if (bytes && in.Take(samples, bytes) != 1)
            return fail(0);
        ++kept;
    }
    errno = 0;
    if (!out.Flush())
        return fail(1);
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
        return fail(1);
    SetAllKeep(true);
    return true;
}
