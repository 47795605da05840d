// CLGroup, the end of a portion: the merge of the portion's hits with the block's other records,
// and the location-filtered data file it writes.
#include "LGroup.h"

#include "LocStrings.h"
#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/RecordStream.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

int64_t Micros(const TAG_AETIME& t)
{
    return int64_t(t.nSec) * 1000000 + t.nMicroSec;
}

// One array of the block's records in the merge.
struct SRecordSource {
    const uint8_t* data;
    uint32_t count;
    uint16_t size;
    uint16_t kind;
};

// A measured-data file that a location group wrote (kind 2, or 4 for the calibration group).
bool IsLocationResultFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    TAG_FILE_HEADER h{};
    TAG_MEAS_HEADER m{};
    if (f.read(reinterpret_cast<char*>(&h), sizeof h) != qint64(sizeof h) ||
        f.read(reinterpret_cast<char*>(&m), sizeof m) != qint64(sizeof m))
        return false;
    return h.dwMagic == ZK_FILE_MAGIC && h.dwKind == FILE_KIND_DATA &&
           (m.wDataFileKind == 2 || m.wDataFileKind == 4);
}

template <uint32_t Id>
QString Format(const QString& arg)
{
    return zk::FormatString<Id>(arg);
}

} // namespace

void CLGroup::OutputLocatedHits(int final, int emptyBlock)
{
    const bool windows = m_bAccumWindow || m_bEfWindows;
    const bool keepOthers = m_bKeepUnlocated || m_bVisibleAcq || windows;
    auto enters = [&](const TAG_EV_DATA_OUT& h) {
        if (h.bLocStatus & LOC_STATUS_KEPT)
            return false;
        return h.bLocStatus != LOC_STATUS_FREE || (h.nResult[0] == HIT_NO_VALUE && keepOthers);
    };
    auto flush = [&] {
        if (m_pViews)
            m_pViews->FlushAccumulation(m_LocatedCount.data(), uint32_t(m_LocatedCount.size()), m_nEf,
                                        m_nEfRate);
        // The cluster rates count one interval each; the other counters grow until the restart.
        std::fill(m_nEfRate, m_nEfRate + 3, 0);
    };
    m_SyncHits.clear();

    // The sources: every channel's entering hits, then (for the file) the block's record arrays in
    // the order parametric, universal parametric, universal averaged, command, averaged, marker.
    const uint32_t channels = uint32_t(m_Store.size());
    std::vector<uint32_t> cursor(channels, 0);
    auto advance = [&](uint32_t c) {
        while (cursor[c] < m_Store[c].count && !enters(m_Store[c].hits[cursor[c]]))
            ++cursor[c];
    };
    for (uint32_t c = 0; c < channels; ++c)
        advance(c);
    std::vector<SRecordSource> arrays;
    if (m_bWriteFiltered) {
        const SLocBlockRecords r = m_Env.BlockRecords();
        auto add = [&](const void* p, uint32_t n, uint16_t size, uint16_t kind) {
            if (p && n)
                arrays.push_back({static_cast<const uint8_t*>(p), n, size, kind});
        };
        add(r.pParam, r.nParam, sizeof(TAG_EV_PARAM_OUT), zk::records::REC_PARAM);
        add(r.pUniParam, r.nUniParam, sizeof(TAG_UNI_PARAM_OUT), zk::records::REC_UNI_PARAM);
        add(r.pUniAvg, r.nUniAvg, sizeof(TAG_UNI_AVG_OUT), zk::records::REC_UNI_AVG);
        add(r.pChInfo, r.nChInfo, sizeof(TAG_CH_INFO_OUT), zk::records::REC_CH_INFO);
        add(r.pAvg, r.nAvg, sizeof(TAG_EV_AVG_OUT), zk::records::REC_AVG);
        add(r.pMarkers, r.nMarkers, sizeof(TAG_MARKER_OUT), zk::records::REC_MARKER);
    }
    std::vector<uint32_t> next(arrays.size(), 0);
    auto recordTime = [&](size_t a) {
        TAG_AETIME t;
        std::memcpy(&t, arrays[a].data + size_t(next[a]) * arrays[a].size, sizeof t);
        return Micros(t);
    };

    for (;;) {
        // The earliest head; equal times in source order.
        size_t best = SIZE_MAX;
        int64_t bestTime = 0;
        for (uint32_t c = 0; c < channels; ++c)
            if (cursor[c] < m_Store[c].count) {
                const int64_t t = HitTime(m_Store[c].hits[cursor[c]]);
                if (best == SIZE_MAX || t < bestTime) {
                    best = c;
                    bestTime = t;
                }
            }
        for (size_t a = 0; a < arrays.size(); ++a)
            if (next[a] < arrays[a].count) {
                const int64_t t = recordTime(a);
                if (best == SIZE_MAX || t < bestTime) {
                    best = channels + a;
                    bestTime = t;
                }
            }
        if (best == SIZE_MAX)
            break;
        if (best >= channels) {
            const SRecordSource& src = arrays[best - channels];
            const uint32_t i = next[best - channels]++;
            if (m_bWriteFiltered)
                WriteFilterRecord(src.kind, src.data + size_t(i) * src.size, src.size);
            continue;
        }
        const uint32_t c = uint32_t(best);
        const TAG_EV_DATA_OUT& h = m_Store[c].hits[cursor[c]];
        const uint8_t s = h.bLocStatus;
        if (windows && (s == LOC_STATUS_FREE || s == LOC_STATUS_LOCATED)) {
            const int64_t t = Micros(h.Time);
            // Without a known start second the intervals start at the first hit's second, rather
            // than at the epoch (which would mean millions of empty intervals).
            if (m_nIntervalEnd < int64_t(m_nIntervalUs) * 2)
                SetStartTime(h.Time.nSec);
            while (m_nIntervalEnd <= t) {
                m_nIntervalEnd += int64_t(m_nIntervalUs);
                flush();
            }
            if (s == LOC_STATUS_LOCATED) {
                if ((h.wLocTime == 0 || !m_nAccumMode) && h.wChannel < m_LocatedCount.size())
                    ++m_LocatedCount[h.wChannel];
                ClassifyEf(h);
            }
        }
        if (m_bVisibleAcq && (s == LOC_STATUS_FREE || s == LOC_STATUS_LOCATED || s == LOC_STATUS_EXCLUDED))
            m_SyncHits.push_back(h);
        if (m_bWriteFiltered &&
            (s == LOC_STATUS_LOCATED || ((s == LOC_STATUS_FREE || s == LOC_STATUS_EXCLUDED) &&
                                         m_bKeepUnlocated && h.nResult[0] == HIT_NO_VALUE)) &&
            WriteFilterRecord(zk::records::REC_HIT, &h, sizeof h))
            ++m_nFilterHits;
        ++cursor[c];
        advance(c);
    }

    // The measurement's text markers, once, at the last portion: written at every portion without
    // hits as well, a marker would stand in the file as many times as there were such portions.
    (void)emptyBlock;
    if (m_bWriteFiltered && final) {
        const QStringList texts = m_Env.MarkerTexts();
        for (int i = 0; i < texts.size() && m_bWriteFiltered; ++i) {
            if (texts[i].isEmpty())
                continue;
            TAG_MARKER_TEXT m{};
            m.dwNumber = uint32_t(i);
            CopyWideToAnsi(texts[i], m.szText, int(sizeof m.szText));
            TerminateFixedText(m.szText, int(sizeof m.szText));
            WriteFilterRecord(zk::records::REC_MARKER_TEXT, &m, sizeof m);
        }
    }
    if (final && windows)
        flush();
    if (m_bVisibleAcq && !m_SyncHits.empty())
        m_Env.SyncViewAddRecords(m_SyncHits.data(), uint32_t(m_SyncHits.size()));
}

// ---- the location-filtered data file --------------------------------------------------------------------

void CLGroup::FillFilterRecord(TAG_MEAS_HEADER& rec, uint32_t hitTotal) const
{
    rec.wDataFileKind = m_nType == LOC_TYPE_CALIBR ? 4 : 2;
    rec.dwHitTotal = hitTotal;
    uint32_t coords = 3;
    if (m_nType == LOC_TYPE_LINEAR || m_nType == LOC_TYPE_ZONAL || m_nType == LOC_TYPE_CALIBR)
        coords = 1;
    else if (m_nAntenna == ANTENNA_TRIADS)
        coords = 2;
    if (m_nType != LOC_TYPE_ZONAL && m_nType != LOC_TYPE_CALIBR)
        coords += 4;
    rec.dwLocMask = coords;
    std::memset(rec.szLocGroup, 0, sizeof rec.szLocGroup);
    CopyWideToAnsi(m_strLocFile + QLatin1Char('-') + m_strName, rec.szLocGroup, int(sizeof rec.szLocGroup));
    rec.dwLocType = m_nType == LOC_TYPE_LINEAR ? 100 : uint32_t(m_nType);
    // The scheme's extents, origins, cells and margin come from the location map; without one they
    // stay as handed over.
    uint32_t scheme[7];
    if (m_pViews && m_pViews->FilterSchemeValues(scheme))
        std::memcpy(rec.dwLocScheme, scheme, sizeof rec.dwLocScheme);
}

int CLGroup::OpenFilterFile(const TAG_MEAS_HEADER& measRecord)
{
    using namespace zk::locstr;
    m_pFilterFile.reset();
    m_bWriteFiltered = 0;
    if (!m_bSaveFiltered || m_strFilteredFile.isEmpty())
        return 0;
    const QString path = QFileInfo(m_strFilteredFile).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        // Never over another file, and over an earlier result only when the operator agrees.
        if (!IsLocationResultFile(path)) {
            CMsgMan::ErrMsg(Format<FILTER_FILE_FOREIGN>(path));
            return 0;
        }
        if (!CMsgMan::YesNoMsg(Format<filestr::IDS_FILE_EXISTS>(path)))
            return 0;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_Env.ShowFileError(path, CFileException::FromFile(*file, errno));
        return 0;
    }
    const TAG_FILE_HEADER head =
        CFileHeaders::MakeFileHeader(FILE_KIND_DATA, DATA_FILE_VERSION, 0, m_Env.ContrVersion(),
                                     m_Env.DataFileFlags() & 1, m_Env.ContrCPIIDVersion());
    TAG_MEAS_HEADER rec = measRecord;
    FillFilterRecord(rec, 0);
    if (file->write(reinterpret_cast<const char*>(&head), sizeof head) != qint64(sizeof head) ||
        file->write(reinterpret_cast<const char*>(&rec), sizeof rec) != qint64(sizeof rec)) {
        m_Env.ShowFileError(path, CFileException::FromFile(*file, errno));
        return 0;
    }
    if (!m_Env.SaveConfigImage(file.get()))
        return 0;
    m_pFilterFile = std::move(file);
    m_nFilterHits = 0;
    m_bWriteFiltered = 1;
    m_bFileWritten = 1;
    return 1;
}

bool CLGroup::WriteFilterRecord(uint16_t kind, const void* payload, uint16_t length)
{
    if (!m_pFilterFile || !m_bWriteFiltered)
        return false;
    const uint32_t head = zk::records::MakeRecordHeader(kind, length);
    if (m_pFilterFile->write(reinterpret_cast<const char*>(&head), 4) != 4 ||
        m_pFilterFile->write(static_cast<const char*>(payload), length) != length) {
        FilterWriteFailed();
        return false;
    }
    return true;
}

void CLGroup::FilterWriteFailed()
{
    // Shown once; location goes on without the file (which stays open until the group goes).
    m_Env.ShowFileError(m_pFilterFile->fileName(), CFileException::FromFile(*m_pFilterFile, errno));
    m_bWriteFiltered = 0;
}

void CLGroup::CloseFilterFile(const TAG_MEAS_HEADER& measRecord)
{
    if (!m_pFilterFile || !m_bWriteFiltered) {
        m_pFilterFile.reset();
        return;
    }
    // The head and the record again with the final values. The configuration image written at the
    // start stays: one of another length written over it would cut into the records behind it.
    TAG_MEAS_HEADER rec = measRecord;
    FillFilterRecord(rec, m_nFilterHits ? m_nFilterHits : MEAS_NO_HIT_TOTAL);
    QFile& f = *m_pFilterFile;
    const bool ok = f.flush() && f.seek(0);
    const TAG_FILE_HEADER h =
        CFileHeaders::MakeFileHeader(FILE_KIND_DATA, DATA_FILE_VERSION, 0, m_Env.ContrVersion(),
                                     m_Env.DataFileFlags() & 1, m_Env.ContrCPIIDVersion());
    if (!ok || f.write(reinterpret_cast<const char*>(&h), sizeof h) != qint64(sizeof h) ||
        f.write(reinterpret_cast<const char*>(&rec), sizeof rec) != qint64(sizeof rec) || !f.flush()) {
        m_Env.ShowFileError(f.fileName(), CFileException::FromFile(f, errno));
        m_bFileWritten = 0;
    }
    f.close();
    m_pFilterFile.reset();
    m_bWriteFiltered = 0;
}
