/*
 * Holds the set-up sheet's working copies and the selection the pages share. Load brings records,
 * capability blocks and page state to the same length, which the later index checks rely on. The
 * two conversions are inverses built on a channel's ADC step, gain and the common reference.
 * Selection changes go through one setter, which keeps failed channels out and raises the changed
 * flag.
 */
#include "ChanSheetModel.h"

#include <algorithm>
#include <cmath>

void CChanSheetModel::Load(const std::vector<TAGChanRecord>& records, const std::vector<TAGChanCaps>& caps,
                           const QStringList& names, const TAGAutoThreshCfg& autoThresh, int mode,
                           double reference)
{
    m_Records = records;
    m_Info = caps;
    // Channels without a capability block get a zeroed one, so an index below Channels() is valid
    // in both vectors.
    m_Info.resize(m_Records.size(), TAGChanCaps{});
    if (m_nDlgChannels != m_Records.size() || m_DlgMod.size() != m_Records.size())
        m_DlgMod.assign(m_Records.size(), TAGDlgMod{});
    m_nDlgChannels = uint32_t(m_Records.size());
    m_Names = names;
    while (m_Names.size() < 4)
        m_Names << QString();
    m_AutoThresh = autoThresh;
    m_nMode = mode;
    // The reference is a divisor in AdcToDb, so zero or a negative value is replaced.
    m_dReference = reference > 0.0 ? reference : 1000.0;
    for (uint32_t c = 0; c < Channels(); ++c) {
        m_DlgMod[c].fThreshdB = m_Records[c].fThreshdB;
        // Kept page state may still select a channel that has failed since; its flag is dropped
        // here.
        if (m_Info[c].bFailed)
            m_DlgMod[c].bSelected = 0;
    }
    m_nTopRow = 0;
    m_bSelChanged = 1;
    StoreOscThresholds();
}

float CChanSheetModel::AdcToDb(uint32_t adc, uint32_t channel) const
{
    if (adc == 0 || channel >= m_Records.size())
        return 0.0f;
    const TAGChanRecord& r = m_Records[channel];
    // With step 0.5, ADC value 200 and reference 1000 the ratio is 100, giving 40 dB; a gain of 34
    // leaves 6 dB.
    const double arg = double(r.fAdcStep) * double(adc) * 1000.0 / m_dReference;
    if (!(arg > 0.0))
        return 0.0f;
    // The logarithm in double precision rounded to single; the rest in single precision.
    const float l = float(std::log10(arg));
    return 20.0f * l - float(r.nGain);
}

uint32_t CChanSheetModel::DbToAdc(double dB, uint32_t channel) const
{
    if (channel >= m_Records.size() || channel >= m_Info.size())
        return 0;
    const TAGChanRecord& r = m_Records[channel];
    const TAGChanCaps& info = m_Info[channel];
    const double step = double(r.fAdcStep);
    const double hi = double(info.nMaxThresh);
    // The same example backwards: (34 + 6) / 20 = 2, and 100 * 1000 / (0.5 * 1000) = 200.
    double v = step > 0.0 ? std::pow(10.0, (double(r.nGain) + dB) / 20.0) * m_dReference / (step * 1000.0) : 0.0;
    // Infinity, NaN and huge values must be bounded before the conversion to uint32_t, which is
    // undefined out of range.
    if (!std::isfinite(v) || v > hi + 1.0)
        v = hi + 1.0; // beyond the range: only the bound matters
    if (v < 0.0)
        v = 0.0;
    const uint32_t c = uint32_t(std::ceil(v));
    const uint32_t f = uint32_t(std::floor(v));
    uint32_t result = std::fabs(double(AdcToDb(c, channel)) - dB) < std::fabs(double(AdcToDb(f, channel)) - dB) ? c : f;
    if (result > info.nMaxThresh)
        result = info.nMaxThresh;
    if (result < info.nMinThresh)
        result = info.nMinThresh;
    return result;
}

bool CChanSheetModel::SetSelected(uint32_t c, bool on)
{
    if (!Valid(c))
        return false;
    // Asking to select an unavailable channel counts as deselecting it, so the call can still
    // report a change.
    const int32_t v = on && !Unavailable(c) ? 1 : 0;
    if (m_DlgMod[c].bSelected == v)
        return false;
    m_DlgMod[c].bSelected = v;
    m_bSelChanged = 1;
    return true;
}

std::vector<uint32_t> CChanSheetModel::Selected() const
{
    std::vector<uint32_t> out;
    for (uint32_t c = 0; c < Channels() && c < m_DlgMod.size(); ++c)
        if (m_DlgMod[c].bSelected && !Unavailable(c))
            out.push_back(c);
    return out;
}

void CChanSheetModel::SelectAll()
{
    for (uint32_t c = 0; c < Channels(); ++c)
        SetSelected(c, true);
}

void CChanSheetModel::SetTopRow(uint32_t row)
{
    if (row != m_nTopRow) {
        m_nTopRow = row;
        m_bSelChanged = 1;
    }
}

void CChanSheetModel::StoreOscThresholds()
{
    for (uint32_t c = 0; c < Channels() && c < m_DlgMod.size(); ++c)
        for (int k = 0; k < 2; ++k)
            m_DlgMod[c].fOscThreshdB[k] = m_Records[c].Osc[k].fThreshdB;
}

void CChanSheetModel::StoreChannelThresholds()
{
    for (uint32_t c = 0; c < Channels() && c < m_DlgMod.size(); ++c)
        m_DlgMod[c].fThreshdB = m_Records[c].fThreshdB;
}
