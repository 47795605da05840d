// What a histogram window counts, without the window: the value of its code for one hit (in the
// window's value units: thousandths of a dB for amplitude and energy, plain units otherwise), the
// intervals between successive hits of one channel (code 61), and the start of the bin a value
// falls in.
#pragma once

#include "PostValues.h"

#include <cstdint>
#include <vector>

class CHistValues
{
public:
    // The longest interval between hits counted, in microseconds.
    static constexpr int64_t kMaxInterval = 0x6FFFFFFF;

    // How the logarithmic amplitude per count (code 81) is counted. Its bins and axis are in
    // thousandths for every histogram; the 3-D histogram counts the value in thousandths too, the
    // 2-D one counts the field as the record gives it.
    enum class ELogAmp { asGiven, thousandths };
    explicit CHistValues(ELogAmp logAmp = ELogAmp::asGiven) : m_eLogAmp(logAmp) {}

    // A restart: the code, the bin width (from the step: 0.5 dB gives 500 for the codes counted in
    // thousandths; at least 1), the channels whose last-hit times are kept (all zero).
    void Setup(int code, float step, unsigned channels);
    static bool InThousandths(int code) { return code == 5 || code == 8 || code == 11 || code == 81; }
    static uint32_t BinWidth(int code, float step);

    // The value counted for a hit, rounded half away from zero.
    int64_t Value(IHitConv& conv, const TAG_EV_DATA_OUT& hit, uint32_t flags);
    // The start of the bin of a value (value and width as unsigned 32-bit numbers).
    uint32_t BinStart(int64_t value) const { return (uint32_t(value) / m_nBinWidth) * m_nBinWidth; }

    ELogAmp m_eLogAmp;
    int m_nCode = 5;
    uint32_t m_nBinWidth = 1;
    std::vector<TAG_AETIME> m_arrLastHit; // per channel, for code 61
};
