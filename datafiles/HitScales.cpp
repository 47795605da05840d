/*
 * Converts the raw codes of a hit record into physical amplitudes, energies and decibel levels
 * using per-channel tables. Resize gives the tables neutral values, and UpdateGainScales derives
 * the linear coefficients from base scale and gain, so it has to run again after either changes.
 * The linear results go through GetChanCoef, while the amplitude and threshold levels subtract
 * GainOf; both follow the same switch between the gain in the record and the gain of the channel.
 */
#include "HitScales.h"

#include "common/TextField.h"
#include "common/Log10.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"

#include <cmath>
#include <cstring>
#include <limits>


double CHitScales::EnergyDiv(uint32_t c) const
{
    // A divisor of 0 would make every energy infinite: the configuration's default then.
    return IsChannel(c) && m_arEnergyDiv[c] != 0 ? double(m_arEnergyDiv[c]) : 1000.0;
}

void CHitScales::Resize(uint32_t count)
{
    m_arBaseScale.assign(count, 0.0);
    m_arGain.assign(count, 0.0);
    m_arGainSnapshot.assign(count, 0.0);
    // Stays at 1 until UpdateGainScales derives the real coefficient.
    m_arScale.assign(count, 1.0);
    m_arThreshold.assign(count, 0.0);
    m_arColor.assign(count, 0);
    m_arRadioNum.assign(count, 0);
    m_arEnergyDiv.assign(count, 1000);
}

void CHitScales::UpdateGainScales()
{
    for (uint32_t c = 0; c < Count(); ++c) {
        // Gain in dB becomes an amplitude ratio: 20 dB gives 10, so the coefficient is a tenth of
        // the base scale.
        const double power = std::pow(10.0, m_arGain[c] / 20.0);
        m_arScale[c] = power != 0 ? m_arBaseScale[c] / power : 1.0;
    }
}

double CHitScales::GetChanCoef(const TAG_EV_DATA_OUT& hit) const
{
    const uint32_t c = hit.wChannel;
    if (!IsChannel(c))
        return 1.0;
    // The gain can differ from hit to hit, so the coefficient is computed here instead of being
    // read from m_arScale.
    if (m_bRecordGain) {
        const double power = std::pow(10.0, double(hit.nGain) / 20.0);
        return power != 0 ? m_arBaseScale[c] / power : 1.0;
    }
    return m_arScale[c];
}

double CHitScales::GainOf(const TAG_EV_DATA_OUT& hit) const
{
    if (m_bRecordGain)
        return double(hit.nGain);
    return IsChannel(hit.wChannel) ? m_arGain[hit.wChannel] : 0.0;
}

double CHitScales::Amplitude(const TAG_EV_DATA_OUT& hit) const
{
    // Code 5 takes nothing of the channel: the kernel's decoding and the record's are the same.
    return zk::records::HitAmpCode(hit);
}

double CHitScales::Duration(const TAG_EV_DATA_OUT& hit) const
{
    return zk::records::HitDurationCode(hit);
}

double CHitScales::Energy(const TAG_EV_DATA_OUT& hit) const
{
    // The cast is needed because the kernel's function takes a non-const pointer.
    return m_pKernel ? m_pKernel->ConvertEnergy(const_cast<TAG_EV_DATA_OUT*>(&hit))
                     : zk::records::ConvertEnergy(hit, false);
}

double CHitScales::CalcAmpUV(const TAG_EV_DATA_OUT& hit) const
{
    const double a = Amplitude(hit);
    return a == 0 ? 0.0 : a * GetChanCoef(hit);
}

int CHitScales::CalcAmpUVRounded(const TAG_EV_DATA_OUT& hit) const
{
    return RoundToInt(CalcAmpUV(hit));
}

// Level before gain, kept per channel for small codes to save the logarithm. The caller must pass
// a valid channel and a code above 0. The table is filled from a const method, so concurrent calls
// on one object need a lock.
double CHitScales::AmpLevel(uint32_t c, uint32_t a) const
{
    const auto level = [&] { return 20.0 * zk::Log10(double(a) * 1000.0 * m_arBaseScale[c] / m_dAmpRef); };
    if (a >= kLevelsKept)
        return level();
    if (m_arLevels.size() != m_arBaseScale.size())
        m_arLevels.assign(m_arBaseScale.size(), SLevels{});
    SLevels& l = m_arLevels[c];
    uint64_t base, ref;
    std::memcpy(&base, &m_arBaseScale[c], sizeof base);
    std::memcpy(&ref, &m_dAmpRef, sizeof ref);
    // Comparing bit patterns drops the row when base scale or reference changes. A value
    // comparison would never match for a NaN and would refill the row on each call.
    if (l.values.empty() || l.nBase != base || l.nRef != ref) {
        l.values.assign(kLevelsKept, std::numeric_limits<double>::quiet_NaN());
        l.nBase = base;
        l.nRef = ref;
    }
    double& v = l.values[a];
    // NaN marks a level that has not been computed yet.
    if (std::isnan(v))
        v = level();
    return v;
}

double CHitScales::CalcAmpDB(const TAG_EV_DATA_OUT& hit) const
{
    const uint32_t a = zk::records::HitAmpCode(hit);
    if (a == 0 || !IsChannel(hit.wChannel))
        return 0.0;
    // The gain is subtracted outside the kept table, so hits with different gains share one entry.
    // If code times base scale equals the reference, the level is 60 dB, and a gain of 26 leaves
    // 34.
    return AmpLevel(hit.wChannel, a) - GainOf(hit);
}

int CHitScales::CalcAmpDBRounded(const TAG_EV_DATA_OUT& hit) const
{
    return RoundToInt(CalcAmpDB(hit));
}

double CHitScales::CalcThresholdDB(const TAG_EV_DATA_OUT& hit) const
{
    const uint32_t c = hit.wChannel;
    if (!IsChannel(c) || !(m_arThreshold[c] > 0))
        return 0.0;
    // The same gain as the amplitude in dB, so that a hit at the threshold shows the threshold's
    // level also in files without per-hit gain.
    return 20.0 * zk::Log10(m_arThreshold[c] * 1000.0 * m_arBaseScale[c] / m_dAmpRef) - GainOf(hit);
}

double CHitScales::CalcAmpRmsUV(const TAG_EV_DATA_OUT& hit) const
{
    const double e = Energy(hit);
    // Written as a negation so that a NaN energy is rejected too. The result is then 1, not 0 as
    // in the other energy functions.
    if (!(e > 0) || !IsChannel(hit.wChannel))
        return 1.0;
    const double t = Duration(hit);
    // A duration below 1 counts as 1, which avoids dividing by zero.
    const double d = t >= 1 ? t : 1.0;
    const double s = GetChanCoef(hit);
    // The energy scales with the square of the coefficient. With s = 2, e = 400, d = 100 and
    // divisor 1000 the root is taken of 16, giving 4.
    return std::sqrt(s * e * s / d * 1000.0 / EnergyDiv(hit.wChannel));
}

double CHitScales::CalcEnergyUV2us(const TAG_EV_DATA_OUT& hit) const
{
    const double e = Energy(hit);
    if (!(e > 0) || !IsChannel(hit.wChannel))
        return 0.0;
    const double s = GetChanCoef(hit);
    return s * e * s * 1000.0 / EnergyDiv(hit.wChannel);
}

double CHitScales::CalcEnergyDB(const TAG_EV_DATA_OUT& hit) const
{
    const double e = Energy(hit);
    if (!(e > 0) || !IsChannel(hit.wChannel))
        return 0.0;
    // Equals ten times the logarithm of CalcEnergyUV2us, with the squared coefficient taken out as
    // a factor of 2. With s = 2, e = 400 and divisor 1000 both ways give about 32 dB.
    return 10.0 * (2.0 * zk::Log10(GetChanCoef(hit)) + zk::Log10(e * 1000.0 / EnergyDiv(hit.wChannel)));
}

int CHitScales::CalcEnergyDBRounded(const TAG_EV_DATA_OUT& hit) const
{
    return RoundToInt(CalcEnergyDB(hit));
}
