// The unrolled picture of a cylindrical vessel: the shell cut along a generatrix and unrolled into a
// rectangle, each included head drawn as a disc touching its end of the shell. This class holds
// the derived lengths (radius, the heads' slant lengths, the unrolled length, the picture extent and
// offsets), the scale, the head images of a point and the largest surface distance.
//
// Horizontal frame: x along the axis from 0 to T (head 1's disc centred at (s1, 0), the shell from
// 2*s1 to T - 2*s2, head 2's disc centred at (T - s2, 0)); y the arc around the circumference, the
// shell from -pi*R to +pi*R. A vertical vessel stores every point turned a quarter, (x, y) -> (y, -x).
#pragma once

#include "common/PlanePredicates.h"

#include <QPoint>

#include <cstdint>

class CCylinderGeometry
{
public:
    // D the diameter and L the shell length (mm); the heads' heights and whether they are included.
    void Init(int32_t D, int32_t L, uint32_t h1, bool head1, uint32_t h2, bool head2, bool vertical);
    // Pixels per mm from the picture's client size.
    void RecalcScale(int W, int H);

    ZPOINT Head1RimImage(ZPOINT p, bool vertical) const;
    ZPOINT Head2RimImage(ZPOINT p, bool vertical) const;
    ZPOINT Head1PolarImage(ZPOINT p, bool vertical) const;
    ZPOINT Head2PolarImage(ZPOINT p, bool vertical) const;
    // Whether a point of the horizontal frame may take the place: a head centre (code 3 or 4)
    // inside its head's disc, any other sensor or a belt on the shell.
    bool IsInRegion(int32_t code, ZPOINT horizontal) const;
    // Half the circumference, rounded: the shell spans -HalfRound()..HalfRound() around.
    int32_t HalfRound() const;
    // The longest way over the surface, mm.
    int32_t GetMaxDistance() const;

    // Pixel position of a stored point in the picture, and back.
    QPoint ToPixel(double x, double y) const;
    QPoint FromPixel(int px, int py) const;

    int32_t R() const { return m_R; }
    int32_t S1() const { return m_s1; }
    int32_t S2() const { return m_s2; }
    int32_t T() const { return m_T; }
    int32_t E() const { return m_E; }
    double X0() const { return m_X0; }
    double Y0() const { return m_Y0; }
    double Sx() const { return m_sx; }
    double Sy() const { return m_sy; }
    bool Head1() const { return m_bHead1; }
    bool Head2() const { return m_bHead2; }
    bool Vertical() const { return m_bVertical; }

private:
    int32_t m_R = 0, m_s1 = 0, m_s2 = 0, m_L = 0, m_T = 0, m_E = 0;
    double m_dRadius = 0, m_X0 = 0, m_Y0 = 0, m_sx = 1, m_sy = 1;
    bool m_bHead1 = false, m_bHead2 = false, m_bVertical = false;
};
