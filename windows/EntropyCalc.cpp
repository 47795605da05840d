/*
 * Computes entropy and distribution statistics of hit parameters over sliding windows of hits,
 * channel by channel. Start takes the settings, opens the export and selects the channels;
 * CalcAxisRanges has to fill the ranges and bin widths before OnNewData gets its first block.
 * OnNewData alternates CollectHits, which copies unmarked hits into the channel buffers, with
 * passes that call ComputeSample for each window. ComputeSample overwrites m_Stat, writes an
 * export line and hands a point to the sink. Once m_bDisabled is set, blocks are ignored until the
 * next Start.
 */
#include "EntropyCalc.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "platform/MsgBox.h"

#include <QFileInfo>
#include "common/SaveFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

using namespace wnds;

namespace
{

constexpr int kParams = TAGEntropyParams::kParams;
// Also the row length of m_arrHist, so the histogram's size does not depend on the chosen number
// of bins.
constexpr uint32_t kMaxBins = 64;
constexpr int kIntervalKey = 64;

// A whole number printed with %u from a float, cut toward zero (0 below zero).
unsigned WholeOf(double v)
{
    // The negated test also catches NaN. Together with the cap below it keeps the cast within the
    // range of unsigned, outside which the conversion is undefined; 37.9 gives 37.
    if (!(v > 0))
        return 0;
    return v >= 4294967295.0 ? 4294967295u : unsigned(v);
}

} // namespace

// The sink may be empty: ComputeSample tests it before handing over a point.
CEntropyCalc::CEntropyCalc(IEntropyHitValues& values, PointSink sink)
    : m_Values(values), m_fnAddPoint(std::move(sink))
{
}

CEntropyCalc::~CEntropyCalc()
{
    // An export left open by an interrupted replay is dropped: a file it would replace stays whole.
    m_pExport.reset();
}

// Drops the channel list as well, and with it the selection, while m_nChannels keeps its value.
// Loops over m_nChannels must therefore not run again until Start has rebuilt the list. Clearing
// m_bAllocated makes the next accepted block allocate anew.
void CEntropyCalc::FreeBuffers()
{
    m_arrChannels.clear();
    m_arrChannels.shrink_to_fit();
    m_arrHist.clear();
    m_arrHist.shrink_to_fit();
    m_arrValues.clear();
    m_arrValues.shrink_to_fit();
    m_bAllocated = false;
}

// The buffers are gone afterwards, so m_bDisabled has to be set to keep OnNewData away from the
// emptied channel list.
void CEntropyCalc::Fail(const QString& text)
{
    CMsgMan::ErrMsg(text);
    FreeBuffers();
    m_bDisabled = true;
}

// Does nothing without an open export, so callers need not test for one. The encoder may carry
// state from call to call, which is why Start resets it for a new file.
void CEntropyCalc::WriteText(const QString& text)
{
    if (!m_pExport)
        return;
    const QByteArray bytes = m_Encoder.encode(text);
    m_pExport->write(bytes);
}

// Only commit puts the written text in place under the export's name; a reset alone discards it.
// The object is released last because the message still needs its file name.
void CEntropyCalc::CloseExport()
{
    if (!m_pExport)
        return;
    if (!m_pExport->commit())
        CMsgMan::ErrMsg(
            zk::LoadString(IDS_LINES_CANNOT_WRITE).replace(QLatin1String("%s"), m_pExport->fileName()));
    m_pExport.reset();
}

bool CEntropyCalc::Start(TAGEntropyParams* params, const SEntropyStartInfo& info)
{
    m_pParams = params;
    // A failure of the previous run must not carry over. Its buffers and any uncommitted export
    // are dropped as well.
    m_bDisabled = false;
    FreeBuffers();
    m_pExport.reset();
    if (!params) {
        m_bDisabled = true;
        return false;
    }
    // What the window can work with (the dialog keeps the values inside these ranges).
    m_nH = std::clamp<uint32_t>(params->nIntervals, 4, kMaxBins);
    m_nPulses = std::clamp<uint32_t>(params->nPulses, 16, 32767);
    // The overlap stays below the window length, so the step is at least 1: 100 pulses with an
    // overlap of 50 advance by 50, and an overlap of 100 is cut to 99.
    const uint32_t overlap = std::min(params->nOverlap, m_nPulses - 1);

    // The export.
    if (params->nSaveToFile) {
        params->nReserved = 0;
        const QString name = params->pExportName ? *params->pExportName : QString();
        bool bOpen = false;
        // The export is never written over the data file it describes.
        const bool bIsData =
            !info.strDataFile.isEmpty() && !name.isEmpty() &&
            QFileInfo(name).absoluteFilePath() == QFileInfo(info.strDataFile).absoluteFilePath();
        // An empty name or the data file itself leaves bOpen false and ends in the same message as
        // a failed open. The paths are compared in absolute form, so a relative name of the data
        // file is recognised too.
        if (!name.isEmpty() && !bIsData) {
            m_pExport = std::make_unique<zk::CSaveFile>(name);
            bOpen = m_pExport->open(QIODevice::WriteOnly);
        }
        if (bOpen) {
            // FF FE is the byte order mark of UTF-16 little-endian and has to be the first thing
            // in the file, ahead of the header text.
            m_Encoder.resetState();
            m_pExport->write("\xFF\xFE", 2);
            WriteText(ExportHeader());
        } else {
            // A failed export does not stop the analysis; clearing nSaveToFile further down turns
            // off the export lines and the final commit.
            m_pExport.reset();
            platform::MessageBox(QStringLiteral("Cannot create export TXT file !!!"), zk::ModuleAppName(),
                                 MB_OK | MB_ICONERROR);
            params->nSaveToFile = 0;
        }
    }

    // The channel selection.
    m_nChannels = info.nChannels;
    try {
        m_arrChannels.resize(m_nChannels);
    } catch (const std::bad_alloc&) {
        m_arrChannels.clear();
        CMsgMan::ErrMsg(IDS_ENT_NO_MEMORY);
        m_bDisabled = true;
        return false;
    }
    // A selection of -1 takes every channel. Otherwise the flag must be exactly 1 and lie within
    // nChannelCount, so a short flag list leaves the remaining channels out.
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        const bool bAll = params->nSelChannels == -1;
        const bool bFlag =
            params->pChannels && int32_t(c) < params->nChannelCount && params->pChannels[c] == 1;
        m_arrChannels[c].selected = bAll || bFlag;
    }

    m_nCalls = 0;
    m_nPasses = 0;
    m_nStartTime = info.nStartTime;
    m_bFileLoaded = info.bFileLoaded;
    m_strDataFile = info.strDataFile;
    m_nStep = m_nPulses - overlap;
    if (m_nStep == 0)
        m_nStep = 1;
    m_nEstimated = 0;
    if (m_bFileLoaded) {
        // The selected channel with the most hits decides, because a window holds hits of one
        // channel only. Channels beyond the end of fileHits count as having none.
        uint32_t available = 0;
        for (uint32_t c = 0; c < m_nChannels && c < info.fileHits.size(); ++c)
            if (m_arrChannels[c].selected)
                available = std::max(available, info.fileHits[c]);
        params->nHitsAvailable = available;
        params->nMeasDuration = info.nHitTotal == -1 ? 0xFFFFFFFFu : info.nStopTime - info.nStartTime;
        if (available < m_nPulses) {
            platform::MessageBox(zk::LoadString(IDS_ENT_FEW_HITS), zk::LoadString(IDS_ENT_FEW_CAPTION),
                                 MB_OK | MB_ICONINFORMATION);
            m_bDisabled = true;
            FreeBuffers();
            // Nothing will be computed: an export file it would replace stays as it was.
            m_pExport.reset();
        } else {
            // The windows of the fullest channel, plus one per channel and one more: 1000 hits,
            // 100 pulses and a step of 50 give 900 / 50 = 18, and with 4 channels 18 + 4 + 1 = 23.
            m_nEstimated = (available - m_nPulses) / m_nStep + m_nChannels + 1;
        }
    }
    return !m_bDisabled;
}

// Sets the limits and bin width of each parameter. ComputeSample sorts values by these numbers, so
// they have to be ready before the first sample and must match m_nH.
void CEntropyCalc::CalcAxisRanges(const TAGEntropyParams& params, const SEntropyExtremes& e)
{
    // Decibels take 20 for amplitudes and 10 for energies: an amplitude of 1000 gives 60, an
    // energy of 1000 gives 30.
    auto log = [](double scale, double v) { return scale * std::log10(v); };
    for (int j = 0; j < kParams; ++j) {
        double lo = params.fRangeMin[j];
        double hi = params.fRangeMax[j];
        // Only a flag of 1 replaces the limits from the settings; a key without a case below keeps
        // them even then.
        if (params.nAutoRange[j] == 1) {
            switch (CEntropySettings::KeyAt(j)) {
            case 5:
                lo = log(20, e.dAmpMin);
                hi = log(20, e.dAmpMax);
                break;
            case 11:
                lo = log(10, e.dEnergyMin);
                hi = log(10, e.dEnergyMax);
                break;
            case 4:
                lo = e.dAmpMin;
                hi = e.dAmpMax;
                break;
            case 10:
                lo = e.dEnergyMin;
                hi = e.dEnergyMax;
                break;
            case 65:
                lo = e.dRmsMin;
                hi = e.dRmsMax;
                break;
            case 7:
                lo = e.dRatioMin;
                hi = e.dRatioMax;
                break;
            case 62:
                lo = e.dDurRiseMin;
                hi = e.dDurRiseMax;
                break;
            case 13:
                lo = e.nDurationMin;
                hi = e.nDurationMax;
                break;
            case 14:
                lo = e.nRiseMin;
                hi = e.nRiseMax;
                break;
            case 15:
                lo = e.nCountsMin;
                hi = e.nCountsMax;
                break;
            case 16:
                lo = e.nFreqMin;
                hi = e.nFreqMax;
                break;
            // ComputeSample measures intervals in milliseconds, so the extremes are scaled to
            // match: 2500 becomes 2.5.
            case kIntervalKey:
                lo = e.nIntervalMin * 0.001;
                hi = e.nIntervalMax * 0.001;
                break;
            default:
                break;
            }
        }
        m_dRangeMin[j] = lo;
        m_dRangeMax[j] = hi;
    }
    // The same clamp as in Start, so both agree on the number of bins. Limits of 0 and 100 with 20
    // bins give a width of 5.
    m_nH = std::clamp<uint32_t>(params.nIntervals, 4, kMaxBins);
    for (int j = 0; j < kParams; ++j)
        m_dBinWidth[j] = (m_dRangeMax[j] - m_dRangeMin[j]) / double(m_nH);
}

// The buffer holds at least two windows, so a full one always contains a complete window to
// compute: 100 pulses and a block capacity of 50 give 200 places. False when memory runs out.
bool CEntropyCalc::GiveBuffer(SChannel& ch, const SEntropyChannelHits& hits)
{
    ch.capacity = std::max(2 * m_nPulses, hits.nCapacity);
    try {
        ch.buffer.resize(ch.capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CEntropyCalc::Allocate(const std::vector<SEntropyChannelHits>& block)
{
    try {
        m_arrHist.assign(size_t(kParams) * kMaxBins, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        SChannel& ch = m_arrChannels[c];
        // All three positions start at 0; stored and processed index the channel's buffer, while
        // readPos indexes the incoming block.
        ch.stored = ch.processed = ch.readPos = 0;
        // A channel without hits in this block gets no buffer yet; OnNewData supplies one when its
        // first hits arrive.
        if (ch.selected && c < block.size() && block[c].nCount > 0 && !GiveBuffer(ch, block[c]))
            return false;
    }
    m_bAllocated = true;
    return true;
}

// Copies as many new hits as fit and answers whether another pass is worthwhile: a buffer is full,
// a channel has a whole window waiting, or the replay has ended with enough hits left for a
// shorter one. It is called repeatedly for the same block and resumes at each channel's readPos.
bool CEntropyCalc::CollectHits(const std::vector<SEntropyChannelHits>& block, int final, bool* full)
{
    bool bAnswer = false;
    *full = false;
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        SChannel& ch = m_arrChannels[c];
        const uint32_t end = c < block.size() ? block[c].nCount : 0;
        if (!ch.selected || ch.buffer.empty() || ch.readPos == end)
            continue;
        uint32_t i = ch.readPos;
        for (; i < end; ++i) {
            const TAG_EV_DATA_OUT& hit = block[c].pHits[i];
            if (IsMarked(hit))
                continue;
            // The last place stays unused. The hit that did not fit is not lost: readPos stays on
            // it, and the next call takes it once the pass has made room.
            if (ch.stored >= ch.capacity - 1) {
                *full = true;
                bAnswer = true;
                break;
            }
            ch.buffer[ch.stored++] = hit;
        }
        ch.readPos = i;
    }
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        const SChannel& ch = m_arrChannels[c];
        // At the end of a replay every channel's remaining hits count, also when the last block
        // holds none of them (a paced replay ends with an empty block).
        if (!ch.selected || (!ch.newHits && final != 1))
            continue;
        // Hits kept only for the overlap of the next window are included here, since processed
        // advances by steps and not by whole windows.
        const uint32_t d = ch.stored - ch.processed;
        if (d >= m_nPulses || (final == 1 && d > 16))
            bAnswer = true;
    }
    return bAnswer;
}

void CEntropyCalc::OnNewData(const std::vector<SEntropyChannelHits>& block, int final, int fileLoaded)
{
    if (!fileLoaded || m_bDisabled || !m_pParams)
        return;
    ++m_nCalls;
    // Read positions: the first hit of the block that is not marked.
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        SChannel& ch = m_arrChannels[c];
        const uint32_t end = c < block.size() ? block[c].nCount : 0;
        uint32_t first = 0;
        while (first < end && IsMarked(block[c].pHits[first]))
            ++first;
        ch.readPos = first;
        ch.newHits = end > 0;
    }
    if (!m_bAllocated) {
        if (!Allocate(block)) {
            Fail(QStringLiteral("Memory allocation failed. Entropy criterium is not avaliable."));
            return;
        }
    } else {
        // Channels that were silent when the buffers were allocated are caught up here.
        for (uint32_t c = 0; c < m_nChannels; ++c) {
            SChannel& ch = m_arrChannels[c];
            if (ch.selected && ch.buffer.empty() && c < block.size() && block[c].nCount > 0 &&
                !GiveBuffer(ch, block[c])) {
                Fail(QStringLiteral("Memory allocation failed. Entropy criterium is not avaliable."));
                return;
            }
        }
    }

    bool bFull = false;
    // Each round copies hits and then computes windows, so a block larger than the buffers is
    // worked through in portions. The loop ends when no buffer is full and no channel has enough
    // unprocessed hits.
    while (CollectHits(block, final, &bFull)) {
        ++m_nPasses;
        // A shorter last window is allowed only when the final block has been copied completely;
        // after a full buffer more hits are still to come.
        const bool bLast = final == 1 && !bFull;
        for (uint32_t c = 0; c < m_nChannels; ++c) {
            SChannel& ch = m_arrChannels[c];
            if (!ch.selected || ch.stored == 0)
                continue;
            const uint32_t d = ch.stored - ch.processed;
            if (d >= m_nPulses) {
                // With 230 hits waiting, windows of 100 and a step of 50, k = 130 / 50 + 1 = 3:
                // the windows start at 0, 50 and 100, and processed moves on by 150. The remaining
                // 80 wait for more hits or, at the end of the replay, for the next pass.
                const uint32_t k = (d - m_nPulses) / m_nStep + 1;
                for (uint32_t s = 0; s < k; ++s)
                    ComputeSample(ch.buffer.data() + ch.processed + s * m_nStep, m_nPulses, int(c));
                ch.processed += k * m_nStep;
            } else if (bLast && d > 15) {
                ComputeSample(ch.buffer.data() + ch.processed, d, int(c));
                // Uses up the whole remainder, so the next CollectHits finds nothing left in this
                // channel.
                ch.processed += d;
            }
            // Moves the unprocessed hits to the front to make room. The test against a fifth of
            // the capacity avoids copying for a small gain. A forward std::copy fits here although
            // the ranges may overlap, because the target begins before the source.
            if (bFull && d > 0 && ch.processed > ch.capacity / 5) {
                std::copy(ch.buffer.begin() + ch.processed, ch.buffer.begin() + ch.stored, ch.buffer.begin());
                ch.stored -= ch.processed;
                ch.processed = 0;
            }
        }
    }
    // The end of the replay completes the export. Clearing the flag first keeps later samples from
    // writing lines and a repeated final block from closing it again.
    if (final == 1 && m_pParams->nSaveToFile) {
        m_pParams->nSaveToFile = 0;
        CloseExport();
    }
}

// Computes the statistics of one window of n hits for all parameters. Values are read once, then
// two passes follow: the first finds extremes and the mean, the second needs that mean for the
// moments and also fills the histograms. The results stay in m_Stat until the next sample.
void CEntropyCalc::ComputeSample(const TAG_EV_DATA_OUT* hits, uint32_t n, int channel)
{
    if (m_arrHist.size() < size_t(kParams) * kMaxBins)
        m_arrHist.assign(size_t(kParams) * kMaxBins, 0);
    else
        std::fill(m_arrHist.begin(), m_arrHist.end(), 0u);
    for (int j = 0; j < kParams; ++j) {
        TAGEntropyStat& s = m_Stat[j];
        s = TAGEntropyStat{};
        // n hits have only n - 1 intervals between them. The first pass then takes one off for
        // each value outside the range.
        s.nCount = j == CEntropySettings::POS_INTERVAL ? (n > 0 ? n - 1 : 0) : n;
        s.fMin = 1.0e24f;
        s.fMax = 0.0f;
    }
    // The latest possible time, so that any real hit time replaces it.
    m_tEarliest = TAG_AETIME{0xFFFFFFFFu, std::numeric_limits<int32_t>::max()};

    // The values, hit by hit: the second pass uses the same ones.
    m_arrValues.resize(size_t(n) * kParams);
    for (uint32_t i = 0; i < n; ++i) {
        const TAG_EV_DATA_OUT& hit = hits[i];
        double* v = &m_arrValues[size_t(i) * kParams];
        for (int j = 0; j < kParams; ++j) {
            const int key = CEntropySettings::KeyAt(j);
            if (key == kIntervalKey) {
                // The first hit has no predecessor in the window; its 0 is a mere filler, which
                // both passes skip.
                if (i == 0) {
                    v[j] = 0;
                    continue;
                }
                const TAG_AETIME& t0 = hits[i - 1].Time;
                const TAG_AETIME& t1 = hit.Time;
                // The parts are converted to double before subtracting, so a smaller microsecond
                // part gives a negative term: from 5 s 900000 to 6 s 100000 is 1000 - 800 = 200
                // ms.
                v[j] = (double(t1.nSec) - double(t0.nSec)) * 1000.0 +
                       (double(t1.nMicroSec) - double(t0.nMicroSec)) * 0.001;
            } else {
                v[j] = m_Values.Value(hit, key);
            }
        }
        if (hit.Time.nSec < m_tEarliest.nSec ||
            (hit.Time.nSec == m_tEarliest.nSec && hit.Time.nMicroSec < m_tEarliest.nMicroSec))
            m_tEarliest = hit.Time;
    }

    // First pass: extremes and sums of the values inside each range.
    for (uint32_t i = 0; i < n; ++i) {
        const double* v = &m_arrValues[size_t(i) * kParams];
        for (int j = 0; j < kParams; ++j) {
            if (j == CEntropySettings::POS_INTERVAL && i == 0)
                continue;
            TAGEntropyStat& s = m_Stat[j];
            // The lower limit belongs to the range, the upper one does not. Values outside it
            // affect neither extremes, mean nor count.
            if (m_dRangeMin[j] <= v[j] && v[j] < m_dRangeMax[j]) {
                s.fMin = std::min(s.fMin, float(v[j]));
                s.fMax = std::max(s.fMax, float(v[j]));
                s.dMean += v[j];
            } else {
                --s.nCount;
            }
        }
    }
    // Turns the sums into means before the second pass, which takes its deviations from them. A
    // parameter without values gets 0 and no division.
    for (TAGEntropyStat& s : m_Stat)
        s.dMean = s.nCount > 0 ? s.dMean / double(s.nCount) : 0.0;

    // Second pass: histograms and moment sums.
    for (uint32_t i = 0; i < n; ++i) {
        const double* v = &m_arrValues[size_t(i) * kParams];
        for (int j = 0; j < kParams; ++j) {
            if (j == CEntropySettings::POS_INTERVAL && i == 0)
                continue;
            // Has to be the same test as in the first pass: only then do the histogram counts add
            // up to nCount and the shares below to 1.
            if (!(m_dRangeMin[j] <= v[j] && v[j] < m_dRangeMax[j]))
                continue;
            TAGEntropyStat& s = m_Stat[j];
            // A range with equal limits lets no value through the test above, so its zero width is
            // never divided by. With a lower limit of 0 and a width of 5, the value 12 falls into
            // bin 2.
            const double b = std::floor((v[j] - m_dRangeMin[j]) / m_dBinWidth[j]);
            // Rounding in the division can push a value just below the upper limit one bin too
            // far; it is kept in the last bin.
            const uint32_t bin = b >= double(m_nH - 1) ? m_nH - 1 : uint32_t(std::max(b, 0.0));
            // Rows are kMaxBins apart whatever m_nH is: bin 5 of parameter 2 is element 2 * 64 + 5
            // = 133.
            ++m_arrHist[size_t(j) * kMaxBins + bin];
            const double e = v[j] - s.dMean;
            s.dMoment2 += e * e;
            s.dMoment3 += e * e * e;
            s.dMoment4 += e * e * e * e;
        }
    }

    const double logH = std::log10(double(m_nH));
    for (int j = 0; j < kParams; ++j) {
        TAGEntropyStat& s = m_Stat[j];
        // Moments need three values; fewer give 0.
        if (s.nCount > 2) {
            // The divisor is the count less 2: ten values in range divide the sums by 8.
            const double k = double(s.nCount - 2);
            s.dMoment2 /= k;
            s.dMoment3 /= k;
            s.dMoment4 /= k;
        } else {
            s.dMoment2 = s.dMoment3 = s.dMoment4 = 0.0;
        }
        if (s.nCount == 0) {
            // No value in range: nothing to show.
            s.fMin = 0.0f;
            s.fMax = 0.0f;
            continue;
        }
        const uint32_t* h = &m_arrHist[size_t(j) * kMaxBins];
        uint32_t m = 0;
        uint32_t f = 0;
        double entropy = 0.0;
        for (uint32_t b = 0; b < m_nH; ++b) {
            const uint32_t c = h[b];
            // Empty bins add nothing to the entropy and must be skipped, because the logarithm of
            // 0 is not finite.
            if (c == 0)
                continue;
            const double p = double(c) / double(s.nCount);
            entropy -= p * std::log10(p);
            // The strict comparison keeps the first of several equally full bins. The bin before
            // it is therefore always emptier, which the mode's division relies on.
            if (c > f) {
                f = c;
                m = b;
            }
        }
        // Dividing by the logarithm of the bin count scales the entropy to 0 to 1: all values in
        // one bin give 0, an even spread over all bins gives 1.
        s.fEntropy = float(entropy / logH);
        // The mode is interpolated inside the fullest bin, pulled towards the fuller neighbour; a
        // neighbour beyond the edge counts as 0. With a lower limit of 0, width 10, bin 2 and
        // counts 4, 6, 2 it is 20 + 2 * 10 / (2 + 4) = 23.3. The divisor is above 0, as the bin
        // before holds less.
        const double below = m > 0 ? double(h[m - 1]) : 0.0;
        const double above = m + 1 < m_nH ? double(h[m + 1]) : 0.0;
        const double w = m_dBinWidth[j];
        s.fMode = float(m_dRangeMin[j] + m * w + (f - below) * w / ((f - below) + (f - above)));
    }

    if (m_pParams && m_pParams->nSaveToFile && m_pExport) {
        // Seconds from the start of the measurement to the window's earliest hit.
        const double time =
            (double(m_tEarliest.nSec) - double(m_nStartTime)) + m_tEarliest.nMicroSec * 1.0e-6;
        WriteText(ExportLine(channel, time));
    }

    if (m_fnAddPoint && m_pParams) {
        // A parameter key without a position falls back to the first parameter instead of indexing
        // before the array.
        const int xPos = std::max(CEntropySettings::PositionOf(m_pParams->nXParam), 0);
        const int yPos = std::max(CEntropySettings::PositionOf(m_pParams->nYParam), 0);
        const TAGEntropyStat& ys = m_Stat[yPos];
        double y = ys.dMean;
        if (m_pParams->nYFunc == CEntropySettings::FUNC_MAX)
            y = ys.fMax;
        else if (m_pParams->nYFunc == CEntropySettings::FUNC_MODE)
            y = ys.fMode;
        // The sink gets whole numbers, entropy in thousandths and the Y value in tenths: 0.873 and
        // 42.5 become 873 and 425.
        m_fnAddPoint(channel, RoundToInt(double(m_Stat[xPos].fEntropy) * 1000.0), RoundToInt(10.0 * y));
    }
}

QString CEntropyCalc::ExportHeader()
{
    // Puts the unit in place of every %s of the piece, so one argument serves all its columns. The
    // text is not used as a printf format.
    auto piece = [](const char* format, const char* unit) {
        return QString::fromUtf8(format).replace(QLatin1String("%s"), QString::fromUtf8(unit));
    };
    QString h;
    h += piece("Chan \t     Time,%s\t", "с");
    h += piece(" | EpyA   \t  CntA  \t  MaxA,%s   \t  RangeA,%s   \t   MeanA,%s  \t   momentA2,%s^2  \t  "
               "momentA3,%s^3   \t   momentA4,%s^4  \t",
               "дБ");
    h += piece(" MeanA,%s    \t   momentA2,%s^2  \t   momentA3,%s^3  \t   momentA4,%s^4  \t", "мкВ");
    h += piece(" | EpyE   \t  CntE  \t  MaxE,%s   \t  RangeE,%s   \t   MeanE,%s  \t   momentE2,%s^2  \t  "
               "momentE3,%s^3   \t   momentE4,%s^4  \t",
               "дБ");
    h +=
        piece(" MeanE,%s*E-24\t momentE2,%s^2*E-48\t momentE3,%s^3*E-72\t momentE4,%s^4*E-96\t", "мкВ^2*мкс");
    h += piece(" | EpyDur \t CntDur \t MaxDur,%s \t RangeDur,%s \t MeanDur,%s \t  momentDur2,%s^2\t  "
               "momentDur3,%s^3\t  momentDur4,%s^4\t",
               "мкс");
    h += piece(" | EpyA   \t CntRt  \t MaxRt,%s  \t RangeRt,%s  \t MeanRt,%s  \t  momentRt2,%s^2 \t  "
               "momentRt3,%s^3 \t  momentRt4,%s^4 \t",
               "мкс");
    h += QStringLiteral(
        " | EpyTig \t CntTig \t  MaxTig    \t   RangeTig   \t   MeanTig   \t     momentTig2   \t"
        "     momentTig3   \t     momentTig4   \t");
    h += piece(" | EpyFreq\t CntFreq\t MaxFreq,%s\t RangeFreq,%s\t MeanFreq,%s\t momentFreq2,%s^2\t "
               "momentFreq3,%s^3\t momentFreq4,%s^4\t",
               "кГц");
    h += zk::LoadString(IDS_ENT_EXPORT_TAIL);
    return h;
}

// Writes the values of m_Stat as they stand after the current sample. The groups and their columns
// have to keep the order of ExportHeader, or values end up under the wrong titles. Channels are
// numbered from 1.
QString CEntropyCalc::ExportLine(int channel, double time) const
{
    QString line = QString::asprintf(" %2i  \t%10.3f \t", channel + 1, time);
    auto dbForm = [&](const TAGEntropyStat& s) {
        line += QString::asprintf(
            "    %5.3f \t%6u  \t    %5.1f   \t     %5.1f    \t    %5.1f    \t    %10.3e    \t"
            "   %11.3e    \t    %10.3e    \t",
            double(s.fEntropy), s.nCount, double(s.fMax), double(s.fMax) - double(s.fMin), s.dMean,
            s.dMoment2, s.dMoment3, s.dMoment4);
    };
    // Carries only the mean and the moments, since it follows a group that already gives entropy,
    // count, maximum and range.
    auto linearForm = [&](const TAGEntropyStat& s) {
        line += QString::asprintf("  %10.3e  \t %17.9e \t %17.9e \t %17.9e \t", s.dMean, s.dMoment2,
                                  s.dMoment3, s.dMoment4);
    };
    // The maximum and range are printed with %u and so need real unsigned arguments, which WholeOf
    // supplies; decimals are cut, not rounded.
    auto wholeForm = [&](const TAGEntropyStat& s) {
        line += QString::asprintf(
            "    %5.3f \t%6u  \t  %6u    \t    %6u    \t   %7.1f   \t  %14.6e  \t  %14.6e  \t"
            "  %14.6e  \t",
            double(s.fEntropy), s.nCount, WholeOf(s.fMax), WholeOf(double(s.fMax) - s.fMin), s.dMean,
            s.dMoment2, s.dMoment3, s.dMoment4);
    };
    // Positions 0 and 7, then 1 and 8, are paired: each decibel group is followed by the linear
    // group of the same quantity, as in the header.
    dbForm(m_Stat[0]);
    linearForm(m_Stat[7]);
    dbForm(m_Stat[1]);
    linearForm(m_Stat[8]);
    for (int j = 2; j <= 5; ++j)
        wholeForm(m_Stat[j]);
    const TAGEntropyStat& s = m_Stat[CEntropySettings::POS_INTERVAL];
    // The interval group closes the line. The export is opened without Qt's text mode, so the
    // carriage return has to be written out here.
    line += QString::asprintf(
        "    %5.3f \t%6u  \t  %10.3e  \t  %10.3e  \t  %10.3e  \t %14.6e \t %14.6e \t %14.6e \r\n",
        double(s.fEntropy), s.nCount, double(s.fMax), double(s.fMax) - double(s.fMin), s.dMean, s.dMoment2,
        s.dMoment3, s.dMoment4);
    return line;
}
