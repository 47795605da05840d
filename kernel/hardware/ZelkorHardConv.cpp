// Unit conversions of the acquisition stream, with the values of the channel's current record and
// the reference voltage of the general record. A channel that does not exist takes gain 20 dB,
// ADC step 305.17578125 uV, microvolt factor 1.0 and base frequency 1000 kHz. Under the file rule
// (the kernel's conversion mode word set) the gain carried with the data replaces the channel's.
#include "ZelkorHard.h"

#include "UnitConv.h"

#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using namespace zk::hard;

namespace
{

constexpr int32_t kGainSteps = 61; // entries of the kernel's gain table per channel

// 20 x log10(a x 1000 x S / V) of the amplitudes a below kKept, for the few pairs of ADC step S and
// reference V a stream meets (channels of one kind share theirs): computed once per thread by the
// very expression of AmpDbFromAdc, so each value is the same double. A pair not among the kept ones
// takes the place of the oldest; its levels are computed as they are asked for.
class CAmpLevels
{
public:
    static constexpr uint32_t kKept = 4096;

    // a in 1 .. kKept-1, S > 0, V > 0.
    double Level(uint32_t a, double S, double V)
    {
        uint64_t s, v;
        std::memcpy(&s, &S, sizeof s);
        std::memcpy(&v, &V, sizeof v);
        SPair* p = &m_Pairs[m_nLast];
        if (p->nStep != s || p->nRef != v || !p->values) {
            p = Find(s, v);
            if (!p)
                return AmpLevelOf(a, S, V);
        }
        double& level = p->values[a];
        if (std::isnan(level))
            level = AmpLevelOf(a, S, V);
        return level;
    }

private:
    static double AmpLevelOf(double a, double S, double V) { return 20.0 * zk::Log10(a * 1000.0 * S / V); }

    struct SPair {
        uint64_t nStep = 0, nRef = 0;    // the bits of S and V
        std::unique_ptr<double[]> values; // NaN: not computed yet
    };

    SPair* Find(uint64_t s, uint64_t v)
    {
        for (uint32_t i = 0; i < kPairs; ++i)
            if (m_Pairs[i].values && m_Pairs[i].nStep == s && m_Pairs[i].nRef == v) {
                m_nLast = i;
                return &m_Pairs[i];
            }
        SPair& p = m_Pairs[m_nNext];
        if (!p.values) {
            p.values.reset(new (std::nothrow) double[kKept]);
            if (!p.values)
                return nullptr;
        }
        std::fill_n(p.values.get(), kKept, std::numeric_limits<double>::quiet_NaN());
        p.nStep = s;
        p.nRef = v;
        m_nLast = m_nNext;
        m_nNext = (m_nNext + 1) % kPairs;
        return &p;
    }

    static constexpr uint32_t kPairs = 8;
    SPair m_Pairs[kPairs];
    uint32_t m_nLast = 0, m_nNext = 0;
};

// One set per thread: no locks, and no thread sees another's levels half written.
CAmpLevels& AmpLevels()
{
    static thread_local CAmpLevels t_Levels;
    return t_Levels;
}

} // namespace

bool CZelkorHard::FileRule() const
{
    return m_pKernel && m_pKernel->m_bLiveConversion != 0;
}

double CZelkorHard::ConvGain(const CChannel* ch) const
{
    return ch ? double(ch->Rec().nGain) : CONV_DEFAULT_GAIN;
}

double CZelkorHard::ConvStep(const CChannel* ch) const
{
    return ch ? double(ch->Rec().fAdcStep) : CONV_DEFAULT_STEP;
}

uint32_t CZelkorHard::KernelTableChannels() const
{
    // The kernel sizes its per-channel tables by its channel count when it rebuilds them; a
    // channel beyond that count has no entry.
    return m_pKernel ? std::min(m_nMaxChannel.load(), uint32_t(m_pKernel->GetTableChannels())) : 0;
}

bool CZelkorHard::TableGain(int64_t channel, int32_t index, double* gain) const
{
    // The table has 61 entries per channel; another index or a missing table means no table.
    if (!m_pKernel || !m_pKernel->m_pGainCorr || index < 0 || index >= kGainSteps || !Chan(channel) ||
        channel >= int64_t(KernelTableChannels()))
        return false;
    *gain = double(m_pKernel->m_pGainCorr[size_t(channel) * kGainSteps + size_t(index)]);
    return true;
}

uint32_t CZelkorHard::HitChannel(const void* hit) const
{
    return static_cast<const TAG_EV_DATA_OUT*>(hit)->wChannel;
}

double CZelkorHard::HitGain(const void* hit) const
{
    return double(static_cast<const TAG_EV_DATA_OUT*>(hit)->nGain);
}

double CZelkorHard::Calc_Amp_dB(double mkV) const
{
    return AmpDbFromMkV(mkV, m_General.nDin);
}

double CZelkorHard::Calc_Amp_dB(double adc, int64_t channel, int32_t gainIndex, int useTable) const
{
    const CChannel* ch = Chan(channel);
    double gain = ConvGain(ch);
    if (useTable)
        TableGain(channel, gainIndex, &gain);
    return AmpDbFromAdc(adc, ConvStep(ch), m_General.nDin, gain);
}

uint32_t CZelkorHard::Calc_Amp_ADC(double dB, int64_t channel, double extra) const
{
    const CChannel* ch = Chan(channel);
    return AmpAdcFromDb(dB, extra, ConvGain(ch), m_General.nDin, ConvStep(ch));
}

int32_t CZelkorHard::ScaleByKmkV(int32_t raw, int64_t channel, double gain) const
{
    return ScaleRaw(raw, GetChannelKmkV(channel, gain));
}

double CZelkorHard::Calc_Amp_mkV(double adc, int64_t channel, int32_t gainIndex, int useTable) const
{
    const CChannel* ch = Chan(channel);
    double gain = 0.0;
    const double k = useTable && TableGain(channel, gainIndex, &gain) ? KmkVForGain(float(ConvStep(ch)), gain)
                                                                      : Get_K_mkV_sdo(channel);
    return k * adc;
}

double CZelkorHard::Calc_Ener_J(double energy, int64_t channel, int32_t gainIndex, int useTable) const
{
    const CChannel* ch = Chan(channel);
    double gain = 0.0;
    const double k = useTable && TableGain(channel, gainIndex, &gain) ? KmkVForGain(float(ConvStep(ch)), gain)
                                                                      : Get_K_mkV_sdo(channel);
    return EnergyJ(energy, k, GetOscBase(channel));
}

double CZelkorHard::Calc_Ener_dB(double energy, int64_t channel, int32_t gainIndex, int useTable) const
{
    return EnergyDb(Calc_Ener_J(energy, channel, gainIndex, useTable));
}

double CZelkorHard::Calc_Rms_dB(double value, int64_t channel, double gain) const
{
    const CChannel* ch = Chan(channel);
    return AmpDbFromAdc(value, ConvStep(ch), m_General.nDin, FileRule() ? gain : ConvGain(ch));
}

double CZelkorHard::Calc_AvgEnergy_dB(double energy, int64_t channel, double gain) const
{
    const CChannel* ch = Chan(channel);
    return AvgEnergyDb(energy, GetOscBase(channel), ConvStep(ch), FileRule() ? gain : ConvGain(ch));
}

double CZelkorHard::Calc_Exact_Amp_dB(const void* hit) const
{
    return ExactAmpDb(Chan(HitChannel(hit)), hit);
}

double CZelkorHard::ExactAmpDb(const CChannel* ch, const void* hit) const
{
    const auto& h = *static_cast<const TAG_EV_DATA_OUT*>(hit);
    const uint32_t code = zk::records::HitAmpCode(h);
    if (code == 0)
        return 0.0;
    const double a = code, S = ConvStep(ch), V = m_General.nDin;
    const double gain = FileRule() ? HitGain(hit) : ConvGain(ch);
    // AmpDbFromAdc, its logarithm's term kept for the common amplitudes.
    if (code < CAmpLevels::kKept && S > 0.0 && V > 0.0)
        return AmpLevels().Level(code, S, V) - gain;
    return AmpDbFromAdc(a, S, V, gain);
}

double CZelkorHard::Calc_Exact_Amp_mkV(const void* hit) const
{
    return ExactAmpMkV(Chan(HitChannel(hit)), hit);
}

double CZelkorHard::ExactAmpMkV(const CChannel* ch, const void* hit) const
{
    const auto& h = *static_cast<const TAG_EV_DATA_OUT*>(hit);
    const double a = zk::records::HitAmpCode(h);
    if (a == 0.0)
        return 1.0;
    return ChannelKmkV(ch, HitGain(hit)) * a;
}

double CZelkorHard::Calc_Exact_AmpRms_dB(const void* hit, double* rms) const
{
    const auto& h = *static_cast<const TAG_EV_DATA_OUT*>(hit);
    const uint32_t channel = HitChannel(hit);
    const double E = zk::records::ConvertEnergy(h, HasEnergyCorrection(channel));
    if (E == 0.0) {
        if (rms)
            *rms = 1.0;
        return 0.0;
    }
    const double k = GetChannelKmkV(channel, HitGain(hit));
    const double D = zk::records::ExtractData(h, 15);
    const double value = HitRmsMkV(E, k, D, GetOscBase(channel));
    if (rms)
        *rms = value;
    const CChannel* ch = Chan(channel);
    return AmpDbFromAdc(value, ConvStep(ch), m_General.nDin, FileRule() ? HitGain(hit) : ConvGain(ch));
}

double CZelkorHard::Calc_Exact_Ener_J(const void* hit) const
{
    return ExactEnerJ(Chan(HitChannel(hit)), hit);
}

double CZelkorHard::ExactEnerJ(const CChannel* ch, const void* hit) const
{
    const auto& h = *static_cast<const TAG_EV_DATA_OUT*>(hit);
    const double E = zk::records::ConvertEnergy(h, EnergyCorrection(ch));
    return EnergyJ(E, ChannelKmkV(ch, HitGain(hit)), OscBase(ch));
}

double CZelkorHard::Calc_Exact_Ener_dB(const void* hit) const
{
    return ExactEnerDb(Chan(HitChannel(hit)), hit);
}

double CZelkorHard::ExactEnerDb(const CChannel* ch, const void* hit) const
{
    return EnergyDb(ExactEnerJ(ch, hit));
}

double CZelkorHard::Calc_Exact_Ener_MARSE(const void* hit) const
{
    return ExactMarse(Chan(HitChannel(hit)), hit);
}

double CZelkorHard::ExactMarse(const CChannel* ch, const void* hit) const
{
    return 0.14 * ExactAmpMkV(ch, hit);
}

double CZelkorHard::Calc_Param(double raw, int64_t channel, uint32_t input) const
{
    return GetParChanK1(channel, input) * raw + GetParChanK2(channel, input);
}

double CZelkorHard::Calc_sdo_dB(uint32_t sample, int64_t channel) const
{
    return SdoDb(sample, Get_K_mkV_sdo(channel), m_General.nDin);
}

double CZelkorHard::Get_K_mkV_sdo(int64_t channel) const
{
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Osc[0].dKmkV : CONV_DEFAULT_KMKV;
}

double CZelkorHard::GetChannelKmkV(int64_t channel, double gain) const
{
    return ChannelKmkV(Chan(channel), gain);
}

double CZelkorHard::ChannelKmkV(const CChannel* ch, double gain) const
{
    if (!ch)
        return CONV_DEFAULT_KMKV;
    return FileRule() ? ch->GetKmkVForGain(gain) : ch->Rec().Osc[0].dKmkV;
}

double CZelkorHard::GetOscBase(int64_t channel) const
{
    return OscBase(Chan(channel));
}

double CZelkorHard::OscBase(const CChannel* ch) const
{
    if (!ch)
        return CONV_DEFAULT_BASE;
    const uint32_t f = ManagerRec(*ch).Osc[0].nBaseRate;
    return f ? double(f) : CONV_DEFAULT_BASE;
}

bool CZelkorHard::HasEnergyCorrection(int64_t channel) const
{
    // The module reports rewrite the channel's kind and firmware on the data reader's thread.
    const auto settings = CChannel::LockSettings();
    return EnergyCorrection(Chan(channel));
}

std::vector<bool> CZelkorHard::EnergyCorrections() const
{
    const auto settings = CChannel::LockSettings();
    const uint32_t n = ChannelCount();
    std::vector<bool> correction(n);
    for (uint32_t c = 0; c < n; ++c)
        correction[c] = EnergyCorrection(Chan(c));
    return correction;
}

bool CZelkorHard::EnergyCorrection(const CChannel* ch) const
{
    if (!ch)
        return false;
    const uint16_t kind = ch->GetDeviceKind();
    return kind == 2 || (kind == 1 && ch->m_nFirmware >= 20040);
}

void CZelkorHard::UpdateMinMaxThreshold(int64_t channel)
{
    if (!m_pKernel)
        return;
    // The threshold tables and the records they come from are written under the settings lock:
    // the command workers rewrite them while the window thread applies a sheet, and a set-up makes
    // the tables anew.
    const auto settings = CChannel::LockSettings();
    if (!m_pKernel->m_pThresholdDb || !m_pKernel->m_pUnitLevelDb)
        return;
    const CChannel* ch = Chan(channel);
    if (!ch || channel >= int64_t(KernelTableChannels()))
        return;
    const uint32_t threshold = ch->Rec().nThreshADC;
    m_pKernel->m_pThresholdDb[channel] = Calc_Amp_dB(double(threshold), channel, 0, 0);
    m_pKernel->m_pUnitLevelDb[channel] = threshold > 0 ? Calc_Amp_dB(1.0, channel, 0, 0) : 0.0;
}

void CZelkorHard::UpdateMinMaxThresholds()
{
    if (!m_pKernel)
        return;
    const auto settings = CChannel::LockSettings();
    if (!m_pKernel->m_pThresholdDb || !m_pKernel->m_pUnitLevelDb)
        return;
    const uint32_t n = KernelTableChannels();
    for (uint32_t i = 0; i < n; ++i) {
        if (Chan(i)) {
            UpdateMinMaxThreshold(i);
        } else {
            // A slot without a channel object counts with threshold 0.
            m_pKernel->m_pThresholdDb[i] = Calc_Amp_dB(0.0, i, 0, 0);
            m_pKernel->m_pUnitLevelDb[i] = 0.0;
        }
    }
}
