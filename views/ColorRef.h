// Colours are kept as COLORREF words (0x00BBGGRR) in every record and setting, and become QColor
// only where they are painted.
#pragma once

#include <QColor>

#include <cstdint>

inline QColor ColorFromRef(uint32_t cr)
{
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

inline uint32_t RefFromColor(const QColor& c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}
