/*
 * Turns a sphere's radius into the constants of a flat map, tests whether a point lies on that
 * map, and folds points of the cube net into the window's layout. Setup has to run first, since
 * the other two methods only read what it stores. Besides the quarter meridian it fills just the
 * constants of the chosen map, and the gore count then picks the branch in both later calls.
 */
#include "SphereMap.h"

#include "common/TextField.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The belt of the cube net is drawn compressed by this factor, 2 (sqrt 2 - 1).
constexpr double kBelt = 0.82843;
} // namespace

void CSphereMap::Setup(double radius, int32_t gores)
{
    m_dRadius = radius;
    m_nGores = gores;
    m_dQuarter = radius * 1.5707963267948966;
    const double s = m_dQuarter;
    if (gores > 0) {
        m_dGoreWidth = 4 * s / gores;
        // The bounding arc runs through both poles and the equator point w/2 from the middle line,
        // hence tan(phi/2) = (w/2) / s = 2 / n. With n = 4 this gives rho = 1.25 s and h = 0.75 s,
        // whose difference is w/2 = 0.5 s.
        const double phi = 2 * std::atan2(2.0, double(gores));
        m_dArcRadius = s / std::sin(phi);
        m_dArcOffset = s / std::tan(phi);
    } else {
        m_nCircumference = RoundToInt(4 * s);
        m_nHalfFace = RoundToInt(s / 2);
        m_nFace = RoundToInt(s);
    }
}

int CSphereMap::IsOnScheme(const ZPOINT& p) const
{
    const double s = m_dQuarter;
    double X = p.x;
    const double Y = p.y;
    if (m_nGores <= 0) {
        if (X <= s) {
            if (std::fabs(Y) > 1.5 * s)
                return 0;
        } else if (std::fabs(Y) > 0.5 * s) {
            return 0;
        }
        return X < 0 || X > m_nCircumference ? 0 : 1;
    }
    const double w = m_dGoreWidth;
    for (int32_t k = 0; k < m_nGores; ++k)
        if (k * w < X && X < (k + 1) * w) {
            X -= (k + 0.5) * w;
            break;
        }
    const double under = m_dArcRadius * m_dArcRadius - Y * Y;
    // Half the gore's width at height Y: for n = 4 it shrinks from 0.5 s at the equator to 0 at Y
    // = s.
    const double H = std::fabs(std::sqrt(under > 0 ? under : 0) - m_dArcOffset);
    if (X < -H || X > H)
        return 0;
    return std::fabs(Y) > s ? 0 : 1;
}

ZPOINT CSphereMap::MapToDisplay(const ZPOINT& p) const
{
    if (m_nGores > 0)
        return p;
    const int32_t C = m_nCircumference, a = m_nHalfFace, S = m_nFace;
    const int32_t X = p.x, Y = p.y;
    int32_t x = X, y = Y;
    if (x < 0)
        x = C + x;
    if (x > C)
        x = x - C;
    if (-a <= Y && Y <= a)
        return {x, RoundToInt(Y * kBelt)};
    // Fold each triangle of a pole face onto the side face it borders.
    if (a < Y && Y <= S) {
        // With C = 400, S = 100 and a = 50, the point (10, 80) has 10 < 30 and moves to x = 370, y
        // = 60, on the fourth side face.
        if (X < Y - a) {
            y = X + a;
            x = C - Y + a;
        } else if (X > S - Y + a) {
            y = S - X + a;
            x = a + Y;
        }
    } else if (-S <= Y && Y < -a) {
        if (X < -(Y + a)) {
            y = -(X + a);
            x = C + a + Y;
        } else if (X > S + Y + a) {
            y = X - S - a;
            x = a - Y;
        }
    } else if (S < Y && Y <= S + a) {
        if (X > Y - a) {
            y = S + a - X;
            x = a + Y;
        } else if (X < S - Y + a) {
            y = X + a;
            x = C - Y + a;
        } else {
            y = 2 * S - Y;
            x = C - S - X;
        }
    } else if (-(S + a) <= Y && Y < -S) {
        if (X > -(Y + a)) {
            y = X - S - a;
            x = a - Y;
        } else if (X < S + a + Y) {
            y = -(X + a);
            x = C + a + Y;
        } else {
            y = -Y - 2 * S;
            x = C - S - X;
        }
    }
    // Widen the folded triangle to the face's width at its height, and set the height.
    const int32_t t = std::abs(y);
    // At the centre of a pole face the triangle has no width left, and the scale below would
    // divide by zero.
    if (t == S) {
        x = a;
    } else {
        const double k = double(a) / double(S - t);
        for (int32_t i = 0; i < 4; ++i) {
            if (i * S <= x && x < (i + 1) * S) {
                if (x < i * S + a)
                    x = RoundToInt((x - i * S + a - t) * k) + i * S;
                else
                    x = RoundToInt((x - i * S - a) * k) + i * S + a;
                break;
            }
        }
    }
    // The distance from the pole is stretched by 1 / kBelt: the point (370, 60) above ends at x =
    // 375 and height 100 - 48 = 52.
    const int32_t h = S - RoundToInt((S - t) / kBelt);
    return {x, y < 0 ? -h : h};
}
