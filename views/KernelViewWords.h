// The words of the kernel's shared display settings (CKernel::m_ScaleSettings) as the data windows
// use them: the common axis settings an axis publishes for the others (range, automatic flag,
// divisions, scrolling; in seconds on a time axis), the colours of the views and their axis strips,
// and the plot background of every data window (CKernel::m_crBackAll). The kernel initialises only
// the two colours; the meaning of the other words belongs here.
#pragma once

#include "kernel/Kernel.h"

#include <cstdint>

namespace kwords
{
inline int32_t& ComFrom(CKernel& k)
{
    return k.m_ScaleSettings[0];
}
inline int32_t& ComTo(CKernel& k)
{
    return k.m_ScaleSettings[1];
}
inline int32_t& ComAuto(CKernel& k)
{
    return k.m_ScaleSettings[2];
}
inline int32_t& ComDivisions(CKernel& k)
{
    return k.m_ScaleSettings[3];
}
// Background of the views and their strips (initially 0x707000) and the colour of axis lines,
// ticks and labels (initially 0xC0C0C0).
inline uint32_t& ClrBack(CKernel& k)
{
    return reinterpret_cast<uint32_t&>(k.m_ScaleSettings[4]);
}
inline uint32_t& ClrScale(CKernel& k)
{
    return reinterpret_cast<uint32_t&>(k.m_ScaleSettings[5]);
}
inline int32_t& ComForX(CKernel& k)
{
    return k.m_ScaleSettings[6];
}
// Value kind of the publishing axis, or the time unit code 4 to 6 of a unit broadcast.
inline int32_t& ComKind(CKernel& k)
{
    return k.m_ScaleSettings[7];
}
inline int32_t& ComScrolling(CKernel& k)
{
    return k.m_ScaleSettings[8];
}
inline int32_t& ComScrollWidth(CKernel& k)
{
    return k.m_ScaleSettings[9];
}
inline int32_t& ComScrollPos(CKernel& k)
{
    return k.m_ScaleSettings[10];
}
inline int32_t& ComScrollMax(CKernel& k)
{
    return k.m_ScaleSettings[11];
}
// Background of the plot areas.
inline uint32_t& ClrGraph(CKernel& k)
{
    return k.m_crBackAll;
}
} // namespace kwords
