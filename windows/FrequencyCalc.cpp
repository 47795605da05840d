/*
 * Turns a block of oscillograph samples into an amplitude spectrum and rates it against a
 * calibration band. The sizing helpers choose power-of-two lengths and a common x unit, so records
 * of different rates and lengths share one frequency axis. Transform decodes and zero-pads the
 * samples, runs ComputeSpectrum over them, then scales the lower half into plot pairs while
 * collecting the peak and the band sums. No state is kept here: the work arrays and the test
 * counters belong to the caller.
 */
#include "FrequencyCalc.h"

#include "kernel/SdoFrame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

int CFrequencyCalc::Bits(uint32_t v)
{
    return int(std::bit_width(v));
}

uint32_t CFrequencyCalc::ReferenceSize(uint32_t maxBuf)
{
    // Taking one off first makes the result strictly smaller than maxBuf: 4096 gives 2048, 5000
    // gives 4096.
    const int b = Bits(maxBuf ? maxBuf - 1 : 0);
    // The shift is done in 64 bits because b can reach 32; the cap of 2^30 then brings the result
    // back into range.
    const int64_t candidate = b >= 1 ? int64_t(1) << (b - 1) : 0;
    return candidate < 2048 ? 2048u : uint32_t(std::min<int64_t>(candidate, int64_t(1) << 30));
}

uint32_t CFrequencyCalc::HalfSize(uint32_t points, bool fileOpen)
{
    // A record of 4096 points gives m = 2048, a transform of exactly its length; 5000 points give
    // 4096, and Transform pads the rest of the 8192 with zeros. 0 or 1 points give 1.
    const int b = Bits(points ? points - 1 : 0);
    uint32_t m = b >= 1 ? uint32_t(1) << (b - 1) : 1;
    if (fileOpen && m < 2048)
        m = 2048;
    return std::clamp<uint32_t>(m, 1, kMaxHalf);
}

int CFrequencyCalc::XStep(uint32_t rate, uint32_t referenceSize, uint32_t m)
{
    if (m == 0)
        return 1;
    // The division by 25 drops its remainder before the product, so a rate below 25 gives 0 and
    // the caller has to raise it. Rate 1000 with both sizes 2048 gives 40.
    return int((uint64_t(rate / 25) * referenceSize) / m);
}

void CFrequencyCalc::ComputeSpectrum(double* values, int K, int sign, std::vector<double>& imag)
{
    if (K < 1 || !values)
        return;
    const size_t N = size_t(1) << K;
    if (imag.size() < N)
        imag.resize(N);
    // The input is real, so values left by an earlier transform must not remain as imaginary
    // parts.
    std::fill(imag.begin(), imag.begin() + ptrdiff_t(N), 0.0);
    double* re = values;
    double* im = imag.data();
    // Decimation in frequency, stage by stage.
    for (int s = 1; s <= K; ++s) {
        // Groups of c values shrink from N to 2; each butterfly pairs a value with the one h
        // places on.
        const size_t c = size_t(1) << (K - s + 1);
        const size_t h = c / 2;
        const double angle = std::numbers::pi / double(h);
        const double stepRe = std::cos(angle);
        const double stepIm = double(sign) * std::sin(angle);
        double wRe = 1.0, wIm = 0.0;
        for (size_t j = 0; j < h; ++j) {
            for (size_t k = j; k < N; k += c) {
                const size_t l = k + h;
                const double aRe = re[k], aIm = im[k];
                const double bRe = re[l], bIm = im[l];
                re[k] = aRe + bRe;
                im[k] = aIm + bIm;
                const double dRe = aRe - bRe, dIm = aIm - bIm;
                re[l] = dRe * wRe - dIm * wIm;
                im[l] = dRe * wIm + dIm * wRe;
            }
            // The twiddle factor is turned by one step per j instead of calling cos and sin again;
            // t keeps the old wRe alive for the wIm line.
            const double t = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = t;
        }
    }
    // Bit-reversal order.
    size_t j = 1;
    for (size_t i = 1; i < N; ++i) {
        // i and j count from 1, and swapping only when i < j exchanges each pair once instead of
        // swapping it back.
        if (i < j) {
            std::swap(re[i - 1], re[j - 1]);
            std::swap(im[i - 1], im[j - 1]);
        }
        size_t m = N / 2;
        while (m >= 1 && m < j) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    if (sign < 0) {
        for (size_t k = 0; k < N; ++k)
            re[k] = 2.0 * std::sqrt(re[k] * re[k] + im[k] * im[k]) / double(N);
    } else {
        for (size_t k = 0; k < N; ++k) {
            re[k] /= double(N);
            im[k] /= double(N);
        }
    }
}

CFrequencyCalc::SResult CFrequencyCalc::Transform(const int16_t* samples, uint32_t count, bool gainCode, uint32_t m,
                                                uint32_t rate, uint32_t referenceSize, double kmkV,
                                                std::vector<double>& work, std::vector<double>& imag,
                                                TAGOscSample* out, const STest& test, uint32_t* tested,
                                                uint32_t* good)
{
    SResult r;
    m = std::clamp<uint32_t>(m, 1, kMaxHalf);
    if (rate == 0)
        rate = 1000;
    const size_t N = size_t(2) * m;
    if (work.size() < N)
        work.resize(N);
    // Clearing the whole array supplies the zero padding after the last sample.
    std::fill(work.begin(), work.end(), 0.0);
    const uint32_t n = samples ? 2 * std::min<uint32_t>(m, count / 2) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double v = zk::records::DecodeSdoSample(samples[i], gainCode);
        work[i] = v;
        r.nSamplePeak = std::max<int32_t>(r.nSamplePeak, int32_t(std::abs(std::lround(v))));
    }
    // m has to be a power of two so that 2^K equals N: N = 4096 gives 4095, which has 12 bits.
    const int K = Bits(uint32_t(N - 1));
    ComputeSpectrum(work.data(), K, -1, imag);
    // The constant part of the signal would otherwise compete for the peak and add to the sums.
    work[0] = 0;

    const double f = double(rate) / 25.0 * double(referenceSize) / double(m);
    const double xFactor = double(XFactor(referenceSize));
    double band = 0, total = 0;
    for (uint32_t i = 0; i < m; ++i) {
        const int32_t y = int32_t(std::lround(kmkV * work[i] / double(rate) * 2896309.0));
        if (out) {
            out[i].x = int32_t(std::lround(double(i) * f));
            out[i].y = y;
        }
        const double t = double(i) * f * xFactor;
        // The strict comparison keeps the lowest frequency among equal peaks; with no positive y
        // both peak fields stay 0.
        if (y > r.nPeak) {
            r.nPeak = y;
            r.dPeakFreq = t;
        }
        if (test.bOn) {
            if (test.dF1 <= t && t <= test.dF2)
                band += y;
            total += y;
        }
    }
    if (test.bOn && test.dPeakDb > test.dAminDb && tested && good) {
        ++*tested;
        const double rest = total - band;
        // A band sum of 300 against 100 outside gives S = 30. Both limits are exclusive.
        const double S = rest != 0 ? band / rest * 10.0 : 0.0;
        // A spectrum with nothing outside the band has no finite ratio and is never good.
        if (rest != 0 && test.dSmin < S && S < test.dSmax)
            ++*good;
        r.dRatio = S;
        r.dShare = double(*good) * 100.0 / double(*tested);
    }
    return r;
}
