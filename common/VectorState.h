// The upper halves of the processor's vector registers (YMM/ZMM bits above 128): whether a thread
// leaves them in use, and clearing them.
//
// The project's code is built for SSE2; the maths library picks VEX-encoded versions of sin, cos,
// exp, log, pow, atan2, acos ... on processors that have them. While the upper halves are in use,
// every such call from SSE code costs the processor a state transition both ways (measured on an
// AVX-512 server: about 140 ns a call instead of 5-12 ns, a location set-up 6 times slower). The
// state stays in use until some code runs VZEROUPPER. The Qt library of the system leaves it in use
// after hashing a string or byte array of 16 bytes or more (its 256-bit AES hash returns without
// VZEROUPPER): any QHash or QSet keyed by text, and much of Qt's own work (showing a widget, fonts,
// meta-types), dirties the calling thread, and a thread inherits the state of the thread that
// starts it. We cannot change that library; the numeric work clears the state where it begins
// (ClearUpperVectorState), which costs a cycle.
#pragma once

#include <cstdint>

namespace zk
{

#if defined(__x86_64__) || defined(__i386__)

namespace detail
{
struct SVectorFeatures {
    bool avx = false;   // the processor and the system keep YMM state
    bool inUse = false; // XGETBV with ECX = 1 tells which state components are in use
    SVectorFeatures()
    {
        unsigned a, b, c, d;
        __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0), "c"(0));
        const unsigned maxLeaf = a;
        __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(1), "c"(0));
        const bool osxsave = (c >> 27) & 1, avxBit = (c >> 28) & 1;
        if (!osxsave || !avxBit)
            return;
        unsigned lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        avx = (lo & 6) == 6; // the system saves SSE and AVX state
        if (avx && maxLeaf >= 0xD) {
            __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0xD), "c"(1));
            inUse = (a >> 2) & 1;
        }
    }
};
inline const SVectorFeatures& VectorFeatures()
{
    static const SVectorFeatures f;
    return f;
}
__attribute__((target("avx"))) inline void ZeroUpper()
{
    __builtin_ia32_vzeroupper();
}
} // namespace detail

// True when this thread's upper YMM halves are in use (XINUSE bit 2); false where the processor
// cannot tell.
inline bool UpperVectorStateInUse()
{
    if (!detail::VectorFeatures().inUse)
        return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo >> 2) & 1;
}

// Marks this thread's upper vector halves unused.
inline void ClearUpperVectorState()
{
    if (detail::VectorFeatures().avx)
        detail::ZeroUpper();
}

#else

inline bool UpperVectorStateInUse()
{
    return false;
}
inline void ClearUpperVectorState() {}

#endif

} // namespace zk
