/*
 * Turns a vessel's dimensions into the lengths of its unrolled picture and maps points between
 * that picture, its heads and the screen. Init must run first, since the other methods read the
 * lengths it derives; RecalcScale then has to follow each change of the picture size before pixels
 * are converted. The four head images work alike: a vertical point is turned back to the
 * horizontal frame, its arc position becomes an angle, and the result is turned again.
 */
#include "CylinderGeometry.h"

#include "common/TextField.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

void CCylinderGeometry::Init(int32_t D, int32_t L, uint32_t h1, bool head1, uint32_t h2, bool head2, bool vertical)
{
    m_R = RoundToInt(D * 0.5);
    m_dRadius = m_R;
    m_bHead1 = head1;
    m_bHead2 = head2;
    m_bVertical = vertical;
    // The slant of a cone with the head's height over the radius: h1 = 500 and m_R = 1000 give
    // 1118. A head left out has slant 0, so its terms vanish from m_T.
    m_s1 = head1 ? RoundToInt(std::sqrt(double(h1) * h1 + double(m_R) * m_R)) : 0;
    m_s2 = head2 ? RoundToInt(std::sqrt(double(h2) * h2 + double(m_R) * m_R)) : 0;
    m_L = L;
    m_T = L + 2 * m_s1 + 2 * m_s2;
    m_E = RoundToInt(m_R * 10.5);
    if (vertical) {
        m_X0 = m_R * 2.0 * 3.5;
        m_Y0 = 0;
    } else {
        m_X0 = 0;
        m_Y0 = m_R * 3.5;
    }
}

void CCylinderGeometry::RecalcScale(int W, int H)
{
    const double ex = m_bVertical ? m_E : m_T, ey = m_bVertical ? m_T : m_E;
    // A degenerate vessel keeps a scale of 1 rather than dividing by zero.
    m_sx = ex > 0 ? (W - 55) / ex : 1;
    m_sy = ey > 0 ? (H - 55) / ey : 1;
}

ZPOINT CCylinderGeometry::Head1RimImage(ZPOINT p, bool vertical) const
{
    if (vertical)
        p = RotateQuarter(p, 0);
    // Arc length over radius is the angle, so y = 0 lands at x = 2 * m_s1, where the disc touches
    // the shell, and y = pi*R at x = 0. p.x plays no part here.
    const double theta = m_dRadius > 0 ? p.y / m_dRadius : 0;
    ZPOINT r{RoundToInt(std::cos(theta) * m_s1) + m_s1, RoundToInt(std::sin(theta) * m_s1)};
    return vertical ? RotateQuarter(r, 1) : r;
}

ZPOINT CCylinderGeometry::Head2RimImage(ZPOINT p, bool vertical) const
{
    if (vertical)
        p = RotateQuarter(p, 0);
    const double theta = m_dRadius > 0 ? p.y / m_dRadius : 0;
    ZPOINT r{RoundToInt(std::cos(theta) * (-m_s2)) + RoundToInt(double(m_T) - m_s2),
             -RoundToInt(std::sin(theta) * (-m_s2))};
    return vertical ? RotateQuarter(r, 1) : r;
}

ZPOINT CCylinderGeometry::Head1PolarImage(ZPOINT p, bool vertical) const
{
    if (vertical)
        p = RotateQuarter(p, 0);
    const double theta = m_dRadius > 0 ? p.y / m_dRadius : 0;
    // The distance from the disc's centre: m_s1 at the shell's end and more further along the
    // shell, so this image follows a ring moved along the axis.
    const double d = double(p.x) - m_s1;
    ZPOINT r{RoundToInt(std::cos(theta) * d) + m_s1, RoundToInt(std::sin(theta) * d)};
    return vertical ? RotateQuarter(r, 1) : r;
}

ZPOINT CCylinderGeometry::Head2PolarImage(ZPOINT p, bool vertical) const
{
    if (vertical)
        p = RotateQuarter(p, 0);
    const double theta = m_dRadius > 0 ? p.y / m_dRadius : 0;
    // Negative on the shell's side (-m_s2 at the shell's end), which puts angle 0 to the left of
    // the disc's centre.
    const double d = double(p.x) - m_T + m_s2;
    ZPOINT r{RoundToInt(std::cos(theta) * d) + RoundToInt(double(m_T) - m_s2), -RoundToInt(std::sin(theta) * d)};
    return vertical ? RotateQuarter(r, 1) : r;
}

int32_t CCylinderGeometry::GetMaxDistance() const
{
    if (m_bHead1 || m_bHead2)
        return RoundToInt(double(m_T) - m_s2 - m_s1);
    const double shell = double(m_T) - 2.0 * m_s2 - 2.0 * m_s1;
    return RoundToInt(std::sqrt(shell * shell + (kPi * m_R) * (kPi * m_R)));
}

QPoint CCylinderGeometry::ToPixel(double x, double y) const
{
    return {RoundToInt((x + m_X0) * m_sx) + 10, RoundToInt((m_Y0 - y) * m_sy) + 25};
}

QPoint CCylinderGeometry::FromPixel(int px, int py) const
{
    return {RoundToInt((px - 10) / m_sx - m_X0), RoundToInt(m_Y0 - (py - 25) / m_sy)};
}

int32_t CCylinderGeometry::HalfRound() const
{
    return RoundToInt(kPi * m_R);
}

bool CCylinderGeometry::IsInRegion(int32_t code, ZPOINT h) const
{
    const double x = h.x, y = h.y;
    if (code == 3)
        return (x - m_s1) * (x - m_s1) + y * y <= double(m_s1) * m_s1;
    if (code == 4)
        return (x - m_T + m_s2) * (x - m_T + m_s2) + y * y <= double(m_s2) * m_s2;
    return 2 * m_s1 <= h.x && h.x <= m_T - 2 * m_s2 && RoundToInt(-kPi * m_R) <= h.y && h.y <= HalfRound();
}
