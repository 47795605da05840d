// The per-channel values of a stored data file and the conversions of a hit's raw fields to
// microvolts, decibels and energies that the stored-data view shows and the filter pass tests:
// base scale K0 (uV per ADC count at 0 dB), gain G (dB, as the gain-change records of the file set
// it), scale K at the current gain, threshold (ADC counts), colour, radio-module number and energy
// divisor, with the amplitude reference of the file's general settings and whether the file's
// hits carry their own gain.
#pragma once

#include "platform/Win.h"

#include <cstdint>
#include <vector>

class CKernel;
struct TAG_EV_DATA_OUT;

class CHitScales
{
public:
    // Sizes every array for count channels (zeros).
    void Resize(uint32_t count);
    uint32_t Count() const { return uint32_t(m_arBaseScale.size()); }
    bool IsChannel(uint32_t c) const { return c < Count(); }

    // K[c] = K0[c] / 10^(G[c]/20) for every channel (1 where that gives 0).
    void UpdateGainScales();
    // The gains as the configuration gives them, taken back.
    void RestoreGains() { m_arGain = m_arGainSnapshot; }

    // The scale of a hit: with the file's per-hit gain K0 / 10^(g/20) of the hit's own gain g,
    // otherwise K of its channel.
    double GetChanCoef(const TAG_EV_DATA_OUT& hit) const;
    // The gain subtracted from a level in dB: the hit's own gain with the per-hit gain, otherwise
    // the channel's.
    double GainOf(const TAG_EV_DATA_OUT& hit) const;

    double CalcAmpUV(const TAG_EV_DATA_OUT& hit) const;
    int CalcAmpUVRounded(const TAG_EV_DATA_OUT& hit) const;
    double CalcAmpDB(const TAG_EV_DATA_OUT& hit) const;
    int CalcAmpDBRounded(const TAG_EV_DATA_OUT& hit) const;
    double CalcThresholdDB(const TAG_EV_DATA_OUT& hit) const;
    double CalcAmpRmsUV(const TAG_EV_DATA_OUT& hit) const;
    double CalcEnergyUV2us(const TAG_EV_DATA_OUT& hit) const;
    double CalcEnergyDB(const TAG_EV_DATA_OUT& hit) const;
    int CalcEnergyDBRounded(const TAG_EV_DATA_OUT& hit) const;

    // The hit's amplitude (ADC counts), duration (us) and energy (ADC units squared) as the kernel
    // decodes them.
    double Amplitude(const TAG_EV_DATA_OUT& hit) const;
    double Duration(const TAG_EV_DATA_OUT& hit) const;
    double Energy(const TAG_EV_DATA_OUT& hit) const;
    // The energy divisor of a channel (1000 where the configuration gives none).
    double EnergyDiv(uint32_t c) const;

    CKernel* m_pKernel = nullptr;
    double m_dAmpRef = 1000.0; // the amplitude reference
    int m_bRecordGain = 0;     // the file's hits carry their own gain
    std::vector<double> m_arBaseScale;
    std::vector<double> m_arGain;
    std::vector<double> m_arGainSnapshot;
    std::vector<double> m_arScale;
    std::vector<double> m_arThreshold;
    std::vector<uint32_t> m_arColor;
    std::vector<uint16_t> m_arRadioNum;
    std::vector<uint32_t> m_arEnergyDiv;

private:
    // 20 x log10(a x 1000 x K0 / reference) of an amplitude a of a channel: kept for the amplitudes
    // below kLevelsKept of each channel, with the K0 and reference they were computed with (other
    // values of these make the channel's entries computed again).
    double AmpLevel(uint32_t c, uint32_t a) const;
    static constexpr uint32_t kLevelsKept = 4096;
    struct SLevels {
        uint64_t nBase = 0, nRef = 0; // the bits of K0 and the reference
        std::vector<double> values;   // NaN: not computed yet
    };
    mutable std::vector<SLevels> m_arLevels;
};
