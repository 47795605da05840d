// Small deterministic random generator (splitmix64 seeding a xoshiro256** state): the same seed
// gives the same sequence on every platform, which the simulation's reproducibility rests on.
#pragma once

#include <cmath>
#include <cstdint>

namespace zkdrv
{

class CRng
{
public:
    explicit CRng(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed)
    {
        uint64_t x = seed;
        for (auto& s : m_s)
            s = SplitMix(x);
    }

    // A generator for a sub-stream (a source, a channel) that does not depend on how much the
    // parent has been used.
    static CRng Derive(uint64_t seed, uint64_t stream)
    {
        return CRng(seed * 0x9E3779B97F4A7C15ull ^ (stream + 1) * 0xD1B54A32D192ED03ull);
    }

    uint64_t Next()
    {
        const uint64_t result = Rotl(m_s[1] * 5, 7) * 9;
        const uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = Rotl(m_s[3], 45);
        return result;
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Standard normal (Box-Muller, one value per call).
    double Normal()
    {
        const double u1 = 1.0 - Uniform();
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }
    // Exponential waiting time of a Poisson process with the given rate (same unit as 1/rate).
    double Exponential(double rate) { return -std::log(1.0 - Uniform()) / rate; }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static uint64_t SplitMix(uint64_t& x)
    {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t m_s[4];
};

} // namespace zkdrv
