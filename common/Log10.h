// zk::Log10: std::log10 with the results of recent arguments kept, for the dB conversions that run
// for every hit of a stream (loading, filtering, exporting, locating). A stream meets few distinct
// arguments there (an amplitude in ADC counts times a channel's scale, a gain), and each result is
// the one std::log10 gives for the same argument: the values are the same bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace zk
{

inline double Log10(double x)
{
    // Only positive finite arguments are kept: their bit patterns are never 0, the mark of an
    // empty entry.
    if (!(x > 0.0) || !(x < HUGE_VAL))
        return std::log10(x);
    struct SEntry {
        uint64_t nBits;
        double dValue;
    };
    // Room for the arguments of many channels and gains with few collisions (512 KB).
    static constexpr int kBits = 15;
    // One table per thread, made at its first use: no locks, and no thread sees another's entries
    // half written.
    static thread_local std::unique_ptr<SEntry[]> t_Table;
    if (!t_Table) {
        t_Table.reset(new (std::nothrow) SEntry[size_t(1) << kBits]());
        if (!t_Table)
            return std::log10(x);
    }
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    SEntry& e = t_Table[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    if (e.nBits != bits) {
        e.dValue = std::log10(x);
        e.nBits = bits;
    }
    return e.dValue;
}

} // namespace zk
