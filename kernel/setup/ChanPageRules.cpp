/*
 * Holds the value rules of the channel set-up pages, apart from any widget: stepping, limiting and
 * converting thresholds, gains, filters, times, oscillograph and calibrator settings, and cleaning
 * typed text. The editing functions take the model and the selected channels, work out one common
 * value or range, and write it to each record. Thresholds exist both as an ADC code and in dB,
 * converted per channel; the threshold setters also leave the dB value in m_DlgMod, from which
 * GainStep later restores the threshold. Channel numbers index the model's arrays without a check,
 * so callers must pass numbers below Channels().
 */
#include "ChanPageRules.h"
#include "kernel/KernelIds.h"

#include <algorithm>
#include <cmath>

using namespace kernelids;

namespace zk::setup
{

namespace
{

int RoundHalfUp(double v)
{
    // Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(v + 0.5));
}

bool UsesSlots(const TAGChanRecord& r)
{
    // Separates two ways of choosing a band: channels with this bit take a whole entry of
    // high-pass, low-pass and rate, the others pick the two edges from separate lists.
    return (r.nDevCaps & DEVCAPS_FILTER_SETS) != 0;
}

// Oscillographs tied to the channel threshold with an offset follow it.
void FollowChannelThreshold(CChanSheetModel& m, uint32_t c)
{
    TAGChanRecord& r = m.m_Records[c];
    for (TAGOscSettings& o : r.Osc)
        if (o.bFollowThresh && o.nThreshOffset != 0) {
            // With the channel at 40 dB and an offset of 6, the code for 46 dB is stored. The dB
            // field is then read back from that code, so the two always describe the same whole
            // code.
            o.nThreshADC = m.DbToAdc(double(r.fThreshdB) + o.nThreshOffset, c);
            o.fThreshdB = m.AdcToDb(o.nThreshADC, c);
            o.bChanged = 1;
        }
}

} // namespace

// ---- Main page ----------------------------------------------------------------------------------

SThreshBounds ThresholdBounds(const CChanSheetModel& m, const std::vector<uint32_t>& sel)
{
    SThreshBounds b;
    bool first = true;
    // Intersects the channels' ranges: 30..90 and 40..100 give 40..90. Ranges that don't overlap
    // come out crossed, 30..40 and 50..90 as 50..40, and callers must allow for a low bound above
    // the high one.
    for (uint32_t c : sel) {
        const TAGChanCaps& info = m.m_Info[c];
        const int dbLow = RoundHalfUp(m.AdcToDb(info.nMinThresh, c));
        const int dbHigh = RoundHalfUp(m.AdcToDb(info.nMaxThresh, c));
        if (first) {
            b = {dbLow, dbHigh, info.nMinThresh, info.nMaxThresh};
            first = false;
            continue;
        }
        b.nDbLow = std::max(b.nDbLow, dbLow);
        b.nDbHigh = std::min(b.nDbHigh, dbHigh);
        b.nAdcLow = std::max(b.nAdcLow, info.nMinThresh);
        b.nAdcHigh = std::min(b.nAdcHigh, info.nMaxThresh);
    }
    return b;
}

void SetChannelThreshAdc(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t adc)
{
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        r.nThreshADC = adc;
        r.fThreshdB = m.AdcToDb(adc, c);
        // Must come after fThreshdB is set, since the oscillographs are computed from it.
        FollowChannelThreshold(m, c);
        // Remembered as the wanted level, which GainStep converts again when the gain changes.
        m.m_DlgMod[c].fThreshdB = r.fThreshdB;
        r.bMainChanged = 1;
    }
}

void SetChannelThreshDb(CChanSheetModel& m, const std::vector<uint32_t>& sel, double dB)
{
    // Each channel is converted on its own, because the same dB level can be a different code on
    // another channel.
    for (uint32_t c : sel)
        SetChannelThreshAdc(m, {c}, m.DbToAdc(dB, c));
}

// All selected channels end on one value, counted from the far end of the selection in the
// direction of the step: 40 and 45 dB go up to 46 or down to 39. In dB the step stops at the
// bounds, in ADC codes it wraps round.
int ThresholdStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, bool up, int unit)
{
    if (sel.empty())
        return 0;
    const SThreshBounds b = ThresholdBounds(m, sel);
    if (unit == 0) {
        int lo = 0, hi = 0;
        bool first = true;
        for (uint32_t c : sel) {
            const int v = RoundHalfUp(m.m_Records[c].fThreshdB);
            lo = first ? v : std::min(lo, v);
            hi = first ? v : std::max(hi, v);
            first = false;
        }
        int want = up ? hi + 1 : lo - 1;
        // Taking the smaller bound as the lower limit keeps std::clamp valid when the ranges don't
        // overlap; for crossed bounds 50..40 the result is 40.
        want = std::clamp(want, std::min(b.nDbLow, b.nDbHigh), b.nDbHigh);
        SetChannelThreshDb(m, sel, want);
        return want;
    }
    uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (uint32_t c : sel) {
        lo = std::min(lo, m.m_Records[c].nThreshADC);
        hi = std::max(hi, m.m_Records[c].nThreshADC);
    }
    // Signed and 64 bits wide, so that stepping down from 0 gives -1 and is caught below instead
    // of turning into a huge code.
    int64_t want = up ? int64_t(hi) + 1 : int64_t(lo) - 1;
    if (want > int64_t(b.nAdcHigh))
        want = b.nAdcLow;
    else if (want < int64_t(b.nAdcLow))
        want = b.nAdcHigh;
    SetChannelThreshAdc(m, sel, uint32_t(want));
    return int(want);
}

bool IsBoardKind(uint16_t kind)
{
    return kind < 2 || kind == 6;
}

int32_t ShownGain(const TAGChanRecord& r)
{
    if (IsBoardKind(r.nKind))
        return r.nGain;
    // For these kinds nGain is the total of three parts: a total of 60 with a preamplifier gain of
    // 34 and an intermediate gain of 6 is shown as 20. GainStep adds the same two parts back.
    return r.nGain - PreampGain(r) - IntermediateGain(r);
}

int GainStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, bool up, int lowest, int highest, int unit)
{
    if (sel.empty())
        return 0;
    int lo = 0, hi = 0;
    bool first = true;
    for (uint32_t c : sel) {
        const int g = ShownGain(m.m_Records[c]);
        lo = first ? g : std::min(lo, g);
        hi = first ? g : std::max(hi, g);
        first = false;
    }
    // Counted from the near end, unlike the threshold step: gains 10 and 20 go up to 11 or down to
    // 19, and all channels get the result.
    const int gain = std::clamp(up ? lo + 1 : hi - 1, std::min(lowest, highest), highest);
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        r.nGain = IsBoardKind(r.nKind) ? gain : gain + PreampGain(r) + IntermediateGain(r);
        if (!r.bAutoThresh) {
            // In dB mode the wanted level is kept and its code is worked out for the new gain. In
            // ADC mode the code stays and only the dB value below moves. Reading the level from
            // m_DlgMod, which is not rewritten here, keeps rounding from adding up over many
            // steps.
            if (unit == 0)
                r.nThreshADC = m.DbToAdc(m.m_DlgMod[c].fThreshdB, c);
            r.fThreshdB = m.AdcToDb(r.nThreshADC, c);
        }
        for (int k = 0; k < 2; ++k) {
            TAGOscSettings& o = r.Osc[k];
            if (o.bFollowThresh && o.nThreshOffset != 0) {
                o.nThreshADC = m.DbToAdc(double(r.fThreshdB) + o.nThreshOffset, c);
                o.bChanged = 1;
            } else if (!o.bFollowThresh) {
                // An oscillograph with its own threshold keeps its wanted dB level, whichever unit
                // is shown.
                o.nThreshADC = m.DbToAdc(m.m_DlgMod[c].fOscThreshdB[k], c);
                o.fThreshdB = m.AdcToDb(o.nThreshADC, c);
                o.bChanged = 1;
            }
        }
        r.bMainChanged = 1;
    }
    return gain;
}

void SetHighPass(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t value)
{
    if (value == 0)
        return;
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        const TAGChanCaps& info = m.m_Info[c];
        r.nHighPass = value;
        // Keeps the low-pass edge at least twice the high-pass edge. With high-pass 100, low-pass
        // 150 and a list of 150, 200 and 400, the low-pass becomes 200, the smallest that fits.
        if (r.nLowPass < 2 * value) {
            // Serves both as the upper limit of the search and as the result when no listed value
            // fits.
            uint32_t best = 1000;
            for (uint32_t i = 0; i < std::min<uint32_t>(info.nLowPassCount, 20); ++i)
                if (info.nLowPass[i] >= 2 * value && info.nLowPass[i] < best)
                    best = info.nLowPass[i];
            r.nLowPass = best;
        }
        r.bMainChanged = 1;
    }
}

void SetLowPass(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t value)
{
    if (value == 0)
        return;
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        const TAGChanCaps& info = m.m_Info[c];
        r.nLowPass = value;
        // The mirror of SetHighPass: the high-pass drops to the largest listed value that is at
        // most half the low-pass. Low-pass 150 with a list of 20, 50 and 100 gives 50, and 0 if
        // none fits.
        if (value < 2 * r.nHighPass) {
            uint32_t best = 0;
            for (uint32_t i = 0; i < std::min<uint32_t>(info.nHighPassCount, 20); ++i)
                if (2 * info.nHighPass[i] <= value && info.nHighPass[i] > best)
                    best = info.nHighPass[i];
            r.nHighPass = best;
        }
        r.bMainChanged = 1;
    }
}

namespace
{

bool SameFilter(const TAGFltTable& a, const TAGFltTable& b)
{
    return a.nHighPass == b.nHighPass && a.nLowPass == b.nLowPass && a.nRate == b.nRate;
}

// Slot filters of a channel that uses slots.
std::vector<TAGFltTable> SlotFilters(const CChanSheetModel& m, uint32_t c)
{
    std::vector<TAGFltTable> out;
    const TAGChanCaps& info = m.m_Info[c];
    const uint32_t nSlots = std::min<uint32_t>(m.m_Env.nSlotCount, 20);
    // A slot counts only when its three values are all non-zero and its bit in nSlotRemoved is
    // clear; a mask of 5 hides slots 0 and 2.
    for (uint32_t j = 0; j < nSlots; ++j)
        if (info.nHighPass[j] && info.nLowPass[j] && info.nSampling[j] && !((info.nSlotRemoved >> j) & 1u)) {
            TAGFltTable e{};
            e.nHighPass = info.nHighPass[j];
            e.nLowPass = info.nLowPass[j];
            e.nRate = info.nSampling[j];
            e.nGen = 1;
            out.push_back(e);
        }
    return out;
}

bool FirmwareAllows(uint32_t marks, uint16_t firmware)
{
    // Bit value 2 admits firmware numbers below 10304, bit value 4 those from 10304 on.
    return (marks & (firmware < 10304 ? 2u : 4u)) != 0;
}

} // namespace

std::vector<TAGFltTable> FilterChoices(const CChanSheetModel& m, const std::vector<uint32_t>& sel,
                                       const std::vector<TAGFltTable>& table, std::vector<uint32_t>* hp,
                                       std::vector<uint32_t>* lp)
{
    std::vector<TAGFltTable> out;
    std::vector<uint32_t> hps, lps;
    // An empty selection returns before hp and lp are written, so the caller's vectors keep their
    // old content.
    if (sel.empty())
        return out;
    const uint32_t first = sel.front();
    const TAGChanRecord& r0 = m.m_Records[first];
    const TAGChanCaps& i0 = m.m_Info[first];
    if (UsesSlots(r0)) {
        out = SlotFilters(m, first);
        // Entries from the table are offered only while nothing is running; the channel's own
        // slots are offered in both cases.
        if (!m.m_Env.bRunning) {
            for (size_t i = 0; i < table.size(); ++i) {
                const TAGFltTable& t = table[i];
                // A bank without a sampling rate cannot give the oscillographs a duration.
                if (t.nType != FLT_EXTERNAL || t.nRate == 0)
                    continue;
                if (std::any_of(out.begin(), out.end(), [&](const TAGFltTable& e) { return SameFilter(e, t); }))
                    continue;
                // The mask starts with the bit for this entry's own nGen, and the loop adds the
                // other bit if a later entry has the same filter but the other nGen. Such a pair
                // is offered once, with mask 6, which suits both firmware ranges.
                uint32_t marks = t.nGen == 0 ? 2u : 4u;
                for (size_t j = i + 1; j < table.size(); ++j)
                    if (table[j].nType == FLT_EXTERNAL && SameFilter(table[j], t) &&
                        (table[j].nGen == 0) != (t.nGen == 0))
                        marks |= table[j].nGen == 0 ? 2u : 4u;
                if (!FirmwareAllows(marks, r0.nFirmware))
                    continue;
                TAGFltTable e = t;
                // From here on nGen holds the mask, not the table's value; the narrowing by
                // further channels below tests it with FirmwareAllows.
                e.nGen = marks;
                out.push_back(e);
            }
        }
    } else {
        for (uint32_t i = 0; i < std::min<uint32_t>(i0.nHighPassCount, 20); ++i)
            hps.push_back(i0.nHighPass[i]);
        for (uint32_t i = 0; i < std::min<uint32_t>(i0.nLowPassCount, 20); ++i)
            lps.push_back(i0.nLowPass[i]);
    }
    // Each further channel narrows what the first one offered. Where slot and non-slot channels
    // are mixed, one kind clears the edge lists and the other clears the entries, so nothing is
    // left to offer.
    for (size_t s = 1; s < sel.size(); ++s) {
        const uint32_t c = sel[s];
        const TAGChanRecord& r = m.m_Records[c];
        const TAGChanCaps& info = m.m_Info[c];
        if (UsesSlots(r)) {
            hps.clear();
            lps.clear();
            const std::vector<TAGFltTable> own = SlotFilters(m, c);
            std::erase_if(out, [&](const TAGFltTable& e) {
                const bool inOwn =
                    std::any_of(own.begin(), own.end(), [&](const TAGFltTable& o) { return SameFilter(o, e); });
                // An external entry is dropped when this channel has the same filter in a slot, as
                // well as when its firmware doesn't allow it. A slot entry is the opposite case
                // and stays only if this channel has it too.
                if (e.nType == FLT_EXTERNAL)
                    return inOwn || !FirmwareAllows(e.nGen, r.nFirmware);
                return !inOwn;
            });
        } else {
            out.clear();
            auto keep = [](std::vector<uint32_t>& v, const uint32_t* list, uint32_t n) {
                std::erase_if(v, [&](uint32_t x) { return std::find(list, list + std::min<uint32_t>(n, 20), x) == list + std::min<uint32_t>(n, 20); });
            };
            keep(hps, info.nHighPass, info.nHighPassCount);
            keep(lps, info.nLowPass, info.nLowPassCount);
        }
    }
    std::erase_if(out, [](const TAGFltTable& e) { return e.nRate == 0; });
    if (hp)
        *hp = hps;
    if (lp)
        *lp = lps;
    return out;
}

namespace
{
void TakeFilterEntry(TAGChanRecord& r, const TAGFltTable& entry)
{
    r.bMainChanged = 1;
    r.nLowPass = entry.nLowPass;
    r.nHighPass = entry.nHighPass;
    r.nBaseRate = entry.nRate;
    for (TAGOscSettings& o : r.Osc) {
        o.nRate = entry.nRate;
        o.nBaseRate = entry.nRate;
        // Whole-number division: 4000 points at a rate of 2000 give 2000. The rate can't be 0
        // here, because ApplyFilterEntry refuses such an entry first.
        o.nDuration = o.nPoints * 1000 / entry.nRate;
        o.bChanged = 1;
    }
    // Slot channels also note where the band came from: the id of an external entry, or 0 for one
    // of their own slots.
    if (UsesSlots(r))
        r.bExtFilter = entry.nType == FLT_EXTERNAL ? int32_t(entry.nId) : 0;
}

bool Paired(const TAGChanRecord& r)
{
    return (r.nDevCaps & DEVCAPS_PAIRED) != 0;
}
} // namespace

bool ApplyFilterEntry(CChanSheetModel& m, const std::vector<uint32_t>& sel, const TAGFltTable& entry)
{
    if (entry.nRate == 0)
        return false;
    const uint32_t count = m.Channels();
    bool partners = true;
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        // Read before TakeFilterEntry overwrites it; the test for an unchanged rate below needs
        // the old value.
        const uint32_t previousRate = r.nBaseRate;
        TakeFilterEntry(r, entry);
        if (!partners || !Paired(r))
            continue;
        // Entries of kinds 11 and 19 that keep the rate leave the partners as they are.
        if ((entry.nType == 11 || entry.nType == 19) && previousRate == entry.nRate) {
            // This holds for the rest of the selection too: no partner of a later channel is
            // written in this call.
            partners = false;
            continue;
        }
        // Channels pair as 0 with 1, 2 with 3 and so on, so 5 gives 4 and 4 gives 5. A last even
        // channel without a neighbour gives itself and is skipped by the next test.
        const uint32_t partner = c % 2 ? c - 1 : (c + 1 < count ? c + 1 : c);
        if (partner != c && Paired(m.m_Records[partner])) {
            TAGChanRecord& p = m.m_Records[partner];
            p.nLowPass = r.nLowPass;
            p.nHighPass = r.nHighPass;
            p.nBaseRate = r.nBaseRate;
            p.bMainChanged = 1;
            for (int k = 0; k < 2; ++k) {
                p.Osc[k].nRate = r.Osc[k].nRate;
                p.Osc[k].nBaseRate = r.Osc[k].nBaseRate;
                p.Osc[k].nDuration = r.Osc[k].nDuration;
                p.Osc[k].bChanged = 1;
            }
        }
    }
    return true;
}

bool UsesHardwareTable(uint32_t commonKind)
{
    return commonKind == 3 || commonKind == 4 || commonKind == 5 || commonKind >= 8;
}

std::vector<size_t> HardwareTableChoices(const std::vector<TAGFltTable>& table, uint32_t commonKind, bool running,
                                         uint32_t commonRate)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < table.size(); ++i) {
        const TAGFltTable& e = table[i];
        if (e.nKind != commonKind || e.nType == 8 || e.nRate == 0)
            continue;
        // While running, type 3 is left out, and other entries must keep the common rate unless
        // they are of type 19.
        if (running && (e.nType == 3 || (e.nType != 19 && e.nRate != commonRate)))
            continue;
        // Indices are returned, not copies, so they are valid only for the same table in the same
        // order.
        out.push_back(i);
    }
    return out;
}

int Summary(const CChanSheetModel& m, const std::vector<uint32_t>& sel, EToggle which)
{
    int s = -1;
    for (uint32_t c : sel) {
        const TAGChanRecord& r = m.m_Records[c];
        const int v = which == EToggle::On ? r.bEnabled : which == EToggle::Display ? r.bShown : r.bAutoThresh;
        const int b = v ? 1 : 0;
        // Gives 0 when all are off, 1 when all are on and 2 when they differ. Once 2 it stays 2,
        // since it can't equal a later 0 or 1. An empty selection gives 0.
        s = s < 0 ? b : (s == b ? s : 2);
    }
    return s < 0 ? 0 : s;
}

void Toggle(CChanSheetModel& m, const std::vector<uint32_t>& sel, EToggle which)
{
    // A mixed selection is switched on as a whole; only one that is entirely on is switched off.
    const int v = Summary(m, sel, which) == 1 ? 0 : 1;
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        (which == EToggle::On ? r.bEnabled : which == EToggle::Display ? r.bShown : r.bAutoThresh) = v;
        r.bMainChanged = 1;
    }
}

// ---- Time page ----------------------------------------------------------------------------------

uint32_t& TimeValue(TAGChanRecord& r, int field)
{
    // Returns a reference, through which CommitTime writes the field. The numbering must match the
    // order of the ids in WarningOfTimeField.
    switch (field) {
    case 0:
        return r.nPulseCtrl;
    case 1:
        return r.nRearm;
    case 2:
        return r.nDeadTime;
    default:
        return r.nMaxDuration;
    }
}

uint32_t WarningOfTimeField(int field)
{
    static const uint32_t ids[4] = {IDS_BAD_HIT_TIME, IDS_BAD_PEAK_TIME, IDS_BAD_DEAD_TIME,
                                    IDS_BAD_MAX_DURATION};
    return ids[std::clamp(field, 0, 3)];
}

SRange TimeRange(const CChanSheetModel& m, const std::vector<uint32_t>& sel)
{
    SRange r;
    // Narrows the default limits of SRange to what every selected channel accepts; an empty
    // selection returns those defaults.
    for (uint32_t c : sel) {
        r.nLow = std::max(r.nLow, m.m_Info[c].nTimeRange[0][0]);
        r.nHigh = std::min(r.nHigh, m.m_Info[c].nTimeRange[0][1]);
    }
    return r;
}

QString DigitsOnly(const QString& text, int* removed)
{
    QString out;
    int n = 0;
    for (QChar ch : text) {
        // Compares with the plain digits, so digits of other scripts are dropped as well: "12a-3"
        // becomes "123" with 2 removed.
        if (ch >= u'0' && ch <= u'9')
            out += ch;
        else
            ++n;
    }
    if (removed)
        *removed = n;
    return out;
}

bool TimeTextValid(const QString& text, const SRange& range, bool fileLoaded)
{
    // Empty text means that nothing was entered and is not an error. With a file loaded the range
    // is not tested at all.
    if (text.isEmpty() || fileLoaded)
        return true;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    return ok && v >= range.nLow && v <= range.nHigh;
}

int64_t CommitTime(CChanSheetModel& m, int field, const QString& text)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    // Returns -1 when nothing was stored; the 64-bit result leaves the full 32-bit range free for
    // real values. Channel limits are not tested here, that is the job of TimeTextValid.
    if (text.isEmpty() || !ok || v > 0xFFFFFFFFull)
        return -1;
    // Takes the selection from m_DlgMod rather than from a list, and passes over unavailable
    // channels even if they are marked.
    for (uint32_t c = 0; c < m.Channels(); ++c)
        if (m.m_DlgMod[c].bSelected && !m.Unavailable(c)) {
            TimeValue(m.m_Records[c], field) = uint32_t(v);
            m.m_Records[c].bTimeChanged = 1;
        }
    return int64_t(v);
}

// ---- Offset page --------------------------------------------------------------------------------

QString FilterSigned(const QString& text, bool allowMinus, int* removed)
{
    QString out;
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A minus is taken only before the first accepted character: "-5" stays whole, while "5-3"
        // becomes "53" with 1 removed.
        if ((ch >= u'0' && ch <= u'9') || (allowMinus && ch == u'-' && out.isEmpty()))
            out += ch;
        else
            ++n;
    }
    if (removed)
        *removed = n;
    return out;
}

bool PreampValid(const QString& text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return ok && v >= 0 && v <= 65535;
}

bool OffsetValid(const QString& text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // The range is symmetric, so -32768 is refused although the 16-bit field could hold it.
    return ok && v >= -32767 && v <= 32767;
}

uint16_t PreampGain(const TAGChanRecord& r)
{
    // The field is signed, but the gain runs from 0 to 65535: 40000 is stored as -25536, and this
    // cast turns it back into 40000. Read the field through this function.
    return uint16_t(r.nGainRef);
}

uint16_t IntermediateGain(const TAGChanRecord& r)
{
    // The intermediate gain lives in nPreampGain, while the preamplifier gain lives in nGainRef;
    // the two are easily confused when the fields are used directly.
    return uint16_t(r.nPreampGain);
}

bool StorePreamp(CChanSheetModel& m, const std::vector<uint32_t>& sel, const QString& text)
{
    if (text.isEmpty() || !PreampValid(text))
        return false;
    const uint16_t v = uint16_t(text.toLongLong());
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        // Moves the total by the difference, so the part that ShownGain leaves after subtraction
        // stays the same: 60 with the preamplifier going from 34 to 40 becomes 66. It must run
        // before nGainRef is overwritten, as the old gain is read from there.
        r.nGain += int32_t(v) - int32_t(PreampGain(r));
        r.nGainRef = int16_t(v);
    }
    return true;
}

bool StoreOffset(CChanSheetModel& m, const std::vector<uint32_t>& sel, const QString& text)
{
    if (text.isEmpty() || !OffsetValid(text))
        return false;
    const int16_t v = int16_t(text.toLongLong());
    for (uint32_t c : sel)
        m.m_Records[c].nZeroOffset = v;
    return true;
}

void SetIntermediateGain(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint16_t gain)
{
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        // The same correction as in StorePreamp, and again the old part has to be read before it
        // is replaced.
        r.nGain += int32_t(gain) - int32_t(IntermediateGain(r));
        r.nPreampGain = int16_t(gain);
    }
}

// ---- Oscillograph page --------------------------------------------------------------------------

std::vector<uint32_t> DividedFrequencies(uint32_t lowest, uint32_t highest)
{
    std::vector<uint32_t> out;
    // Each decade gives its value, a half and a quarter: 1000 down to 100 gives 1000, 500, 250 and
    // 100. The series ends at the first value below the lowest, and the test of base against 0
    // ends it when lowest is 0.
    for (uint32_t base = highest; base != 0 && base >= lowest; base /= 10) {
        for (uint32_t d : {1u, 2u, 4u}) {
            const uint32_t v = base / d;
            if (v < lowest || v == 0)
                return out;
            out.push_back(v);
        }
    }
    return out;
}

std::vector<uint32_t> PointsList(uint32_t lowest, uint32_t highest)
{
    std::vector<uint32_t> out;
    // The 64-bit counter can't wrap when highest is near the 32-bit limit, and the list stops at
    // 1000 entries. 1000..3500 gives 1000, 2000 and 3000.
    for (uint64_t p = lowest; p <= highest && out.size() < 1000; p += 1000)
        out.push_back(uint32_t(p));
    return out;
}

SOscRow OscRowTarget(int mode, uint32_t row)
{
    // In mode 2 each channel takes two neighbouring rows, one per oscillograph: row 5 is channel
    // 2, oscillograph 1. OscRowCount doubles the rows to match.
    if (mode == 2)
        return {row / 2, int(row % 2)};
    return {row, mode == 1 ? 1 : 0};
}

uint32_t OscRowCount(int mode, uint32_t channels)
{
    return mode == 2 ? channels * 2 : channels;
}

std::vector<uint32_t> PowerOfTwoFrequencies(uint32_t base, uint32_t maxExp)
{
    std::vector<uint32_t> out;
    // The exponent stops at 31 because a 32-bit value can't be shifted further. Results are
    // rounded, not cut: 5000 gives 5000, 2500, 1250, 625 and then 313 for 312.5.
    for (uint32_t j = 0; j <= std::min<uint32_t>(maxExp, 31); ++j)
        out.push_back(uint32_t(std::floor(double(base) / double(1u << j) + 0.5)));
    return out;
}

void SetOscRate(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, uint32_t rate)
{
    // A zero rate would be a division by zero in the duration below.
    if (rate == 0)
        return;
    for (uint32_t c : sel) {
        TAGOscSettings& o = m.m_Records[c].Osc[k];
        o.nRate = rate;
        o.nDuration = o.nPoints * 1000 / rate;
        o.bChanged = 1;
    }
}

void SetOscPoints(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, uint32_t points)
{
    if (points == 0)
        return;
    for (uint32_t c : sel) {
        TAGOscSettings& o = m.m_Records[c].Osc[k];
        o.nPoints = points;
        // Without a rate there is no duration to work out, so the old one stays.
        if (o.nRate)
            o.nDuration = points * 1000 / o.nRate;
        o.bChanged = 1;
    }
}

int WrapOffset(int value)
{
    if (value < 0)
        return 99;
    if (value > 99)
        return 0;
    return value;
}

uint32_t PretriggerStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, bool up, uint32_t step,
                        uint32_t lowest, uint32_t highest)
{
    if (sel.empty())
        return 0;
    uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (uint32_t c : sel) {
        lo = std::min(lo, m.m_Records[c].Osc[k].nPretrigger);
        hi = std::max(hi, m.m_Records[c].Osc[k].nPretrigger);
    }
    // The nearest end of the selection is moved: 200 and 500 with a step of 100 go up to 300 or
    // down to 400. The signed 64-bit value lets a step below 0 reach the clamp as a negative
    // number.
    int64_t v = up ? int64_t(lo) + step : int64_t(hi) - step;
    v = std::clamp<int64_t>(v, lowest, std::max(lowest, highest));
    for (uint32_t c : sel) {
        m.m_Records[c].Osc[k].nPretrigger = uint32_t(v);
        m.m_Records[c].Osc[k].bChanged = 1;
    }
    return uint32_t(v);
}

int OscThresholdStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, bool up, int unit)
{
    if (sel.empty())
        return 0;
    const SThreshBounds b = ThresholdBounds(m, sel);
    int64_t want = 0;
    if (unit == 0) {
        int lo = 0, hi = 0;
        bool first = true;
        for (uint32_t c : sel) {
            const int v = RoundHalfUp(m.m_Records[c].Osc[k].fThreshdB);
            lo = first ? v : std::min(lo, v);
            hi = first ? v : std::max(hi, v);
            first = false;
        }
        want = std::clamp(up ? hi + 1 : lo - 1, std::min(b.nDbLow, b.nDbHigh), b.nDbHigh);
    } else {
        uint32_t lo = 0xFFFFFFFFu, hi = 0;
        for (uint32_t c : sel) {
            lo = std::min(lo, m.m_Records[c].Osc[k].nThreshADC);
            hi = std::max(hi, m.m_Records[c].Osc[k].nThreshADC);
        }
        // Stops at the bounds, where ThresholdStep wraps round in ADC codes.
        want = std::clamp<int64_t>(up ? int64_t(hi) + 1 : int64_t(lo) - 1, b.nAdcLow, std::max(b.nAdcLow, b.nAdcHigh));
    }
    for (uint32_t c : sel) {
        TAGOscSettings& o = m.m_Records[c].Osc[k];
        o.nThreshADC = unit == 0 ? m.DbToAdc(double(want), c) : uint32_t(want);
        o.fThreshdB = m.AdcToDb(o.nThreshADC, c);
        // GainStep takes this level again for an oscillograph that doesn't follow the channel.
        m.m_DlgMod[c].fOscThreshdB[k] = o.fThreshdB;
        o.bChanged = 1;
    }
    return int(want);
}

int OscOffsetStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, bool up)
{
    if (sel.empty())
        return 0;
    // Both start values lie outside the 0..99 that WrapOffset yields, so offsets in that range
    // replace them at the first channel.
    int lo = 100, hi = -1;
    for (uint32_t c : sel) {
        lo = std::min<int>(lo, m.m_Records[c].Osc[k].nThreshOffset);
        hi = std::max<int>(hi, m.m_Records[c].Osc[k].nThreshOffset);
    }
    // Offsets run in a circle: up from 99 gives 0 and down from 0 gives 99.
    const int v = WrapOffset(up ? hi + 1 : lo - 1);
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        TAGOscSettings& o = r.Osc[k];
        o.nThreshOffset = int16_t(v);
        // An offset of 0 leaves the oscillograph's threshold where it was; any other is added to
        // the channel's threshold in dB.
        if (v != 0) {
            o.nThreshADC = m.DbToAdc(double(r.fThreshdB) + v, c);
            o.fThreshdB = m.AdcToDb(o.nThreshADC, c);
        }
        m.m_DlgMod[c].fOscThreshdB[k] = o.fThreshdB;
        o.bChanged = 1;
    }
    return v;
}

// ---- Calibrator page ----------------------------------------------------------------------------

bool IsModuleChannel(const TAGChanRecord& r)
{
    // All bits of the mask must be set, not just one of them.
    return (r.nModuleFlags & MODFLAGS_CALIBR) == MODFLAGS_CALIBR;
}

uint32_t BoardAmpCode(uint32_t volts, uint32_t factor, float step)
{
    const double unit = double(factor) * double(step);
    const double code = unit > 0.0 ? std::floor(double(volts) / unit + 0.5) : 0.0;
    // Volts are divided by the size of one code and rounded: 100 V with factor 2 and step 0.25
    // gives 200. Low results are raised, so 10 V gives 63 instead of 20, and so does a unit of 0.
    return uint32_t(std::clamp(code, 63.0, 875.0));
}

std::vector<uint16_t> OfferedAmplitudes(const CChanSheetModel& m, const std::vector<uint32_t>& sel)
{
    std::vector<uint16_t> out;
    if (sel.empty())
        return out;
    const TAGClbModInfo& first = m.m_Info[sel.front()].ClbInfo;
    out.assign(first.nList1, first.nList1 + 7);
    for (size_t s = 1; s < sel.size(); ++s) {
        const TAGClbModInfo& info = m.m_Info[sel[s]].ClbInfo;
        // An amplitude missing from another channel is set to 0 but keeps its place, because
        // ModuleAmplitudeStep looks for neighbours by position.
        for (uint16_t& a : out)
            if (a != 0 && std::find(info.nList1, info.nList1 + 7, a) == info.nList1 + 7)
                a = 0;
    }
    return out;
}

uint16_t ModuleAmplitudeStep(const std::vector<uint16_t>& offered, uint32_t lowest, uint32_t highest, bool up)
{
    const size_t n = offered.size();
    if (up) {
        for (size_t i = 0; i + 1 < n && i < 6; ++i)
            if (offered[i] == lowest && offered[i + 1] != 0)
                return offered[i + 1];
        // No usable neighbour above, so the step goes round to the first amplitude offered: from
        // 10, 20 and 50, up from 50 gives 10, and down from 10 gives 50 by the matching loop
        // below. If all are 0, the result is 0.
        for (uint16_t a : offered)
            if (a != 0)
                return a;
        return 0;
    }
    for (size_t i = 1; i < n && i < 7; ++i)
        if (offered[i] == highest && offered[i - 1] != 0)
            return offered[i - 1];
    for (size_t i = n; i-- > 0;)
        if (offered[i] != 0)
            return offered[i];
    return 0;
}

void SetCalibrAmplitude(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t volts)
{
    for (uint32_t c : sel) {
        TAGChanRecord& r = m.m_Records[c];
        TAGCalibrDefMod& cal = r.Calibr;
        cal.nParam3 = volts;
        if (IsModuleChannel(r)) {
            const TAGClbModInfo& info = m.m_Info[c].ClbInfo;
            // The two lists run in parallel: the voltage found in nList1 gives the code at the
            // same index of nList2. A voltage that isn't listed leaves nAmpCode as it was.
            for (int i = 0; i < 7; ++i)
                if (info.nList1[i] == volts && volts != 0) {
                    cal.nAmpCode = info.nList2[i];
                    break;
                }
        } else {
            cal.nAmpCode = BoardAmpCode(volts, cal.nParam1, cal.fParam2);
        }
        cal.bChanged = 1;
    }
}

const std::vector<SSensorType>& SensorTypes()
{
    static const std::vector<SSensorType> types = {
        {"VK310(B)", 164.5f, 185.0f, 0.22f, 1.2f},
        {"VK315(B)", 84.0f, 93.5f, 0.22f, 1.2f},
        {"MRD-12", 90.0f, 110.0f, 0.22f, 1.25f},
        {"ДЛ40-250(B)", 97.0f, 119.0f, 0.22f, 1.2f},
    };
    return types;
}

// ---- Parametric-input page ----------------------------------------------------------------------

bool IsParListed(const TAGChanRecord& r, int k)
{
    // A channel with the full calibrator mask is listed for k equal to 3 only, and must still pass
    // the test below.
    if ((r.nModuleFlags & MODFLAGS_CALIBR) == MODFLAGS_CALIBR && k != 3)
        return false;
    // Kinds 0, 1 and 6 are listed for every channel, other kinds only for the channel numbered 1
    // on its device.
    return r.nKind < 2 || r.nKind == 6 || r.nChanOnDevice == 1;
}

std::vector<uint32_t> MantissaList(uint32_t lowest, uint32_t highest)
{
    std::vector<uint32_t> out;
    if (highest == 0 || highest < lowest)
        return out;
    // The same series of whole, half and quarter as in DividedFrequencies: 400 down to 20 gives
    // 400, 200, 100, 40 and 20. The return leaves both loops at the first value below the range.
    for (uint32_t b = highest; b != 0; b /= 10)
        for (uint32_t d : {1u, 2u, 4u}) {
            const uint32_t v = b / d;
            if (v < lowest || v == 0)
                return out;
            out.push_back(v);
        }
    return out;
}

QString FilterKText(const QString& accepted, const QString& typed, int* refused)
{
    // The accepted text is a prefix of the typed one as a rule; characters are judged one by one
    // against what has been accepted so far.
    QString out;
    int n = 0;
    Q_UNUSED(accepted);
    // Accepts one point ahead of any exponent, one "e" right after a digit, and a minus at the
    // start or right after the "e". "-1.5e-3" passes whole, while "1e5.2" becomes "1e52" with 1
    // refused. Unfinished texts such as "-" or "1e" pass as well, so that typing can go on.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar ch = typed[i];
        bool ok = false;
        if (ch >= u'0' && ch <= u'9')
            ok = true;
        else if (ch == u'.')
            ok = !out.contains(u'.') && !out.contains(u'e');
        else if (ch == u'e')
            ok = !out.isEmpty() && out.back().isDigit() && !out.contains(u'e');
        else if (ch == u'-')
            ok = out.isEmpty() || out.back() == u'e';
        if (ok)
            out += ch;
        else
            ++n;
    }
    if (refused)
        *refused = n;
    return out;
}

double LeadingNumber(const QString& text)
{
    // The longest prefix that reads as a number.
    for (qsizetype len = text.size(); len > 0; --len) {
        // Shortening from the end copes with an unfinished exponent: "1.5e-" and "1.5e" fail, then
        // "1.5" is taken.
        bool ok = false;
        const double v = text.left(len).toDouble(&ok);
        if (ok)
            return v;
    }
    // Empty text or a lone minus ends here, so the caller can't tell it from a typed 0.
    return 0.0;
}

} // namespace zk::setup
