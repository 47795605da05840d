/*
 * Maps points of the flat sector onto the cone by way of their distance from the apex and their
 * angle. Setup must succeed first; after that ToConeCoords converts a point, and Wrap expects the
 * converted point.
 */
#include "ConeDevelop.h"

#include "common/TextField.h"
#include "common/VectorState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool CConeDevelop::Setup(double length, double diameter1, double diameter2)
{
    m_dR1 = diameter1 * 0.5;
    m_dR2 = diameter2 * 0.5;
    m_dL = length;
    // The negated comparisons also refuse NaN, and equal radii would divide by zero below.
    if (!(length > 0) || !(m_dR1 >= 0) || !(m_dR2 >= 0) || m_dR1 == m_dR2)
        return false;
    // Length 1000 with diameters 1000 and 2000 gives k = 2, apex distances 1000 and 2000, and a
    // half angle of pi/2.
    const double k = m_dL / std::fabs(m_dR1 - m_dR2);
    m_nS1 = RoundToInt(k * m_dR1);
    m_nS2 = RoundToInt(k * m_dR2);
    if (m_nS1 <= m_nS2) {
        m_nE = 1;
        m_nG = RoundToInt(m_dL) + m_nS1 - m_nS2;
    } else {
        m_nE = -1;
        m_nG = 0;
    }
    m_dHalfAngle = std::max(m_dR1, m_dR2) * std::numbers::pi / std::max(m_nS1, m_nS2);
    return true;
}

void CConeDevelop::ToConeCoords(ZPOINT& p, int orientation) const
{
    zk::ClearUpperVectorState();
    double c, b;
    if (orientation) {
        c = -double(p.y);
        b = p.x;
    } else {
        c = p.x;
        b = p.y;
    }
    const double e = m_nE;
    const double rho = std::hypot(m_nS1 * e + c - m_nG, b);
    double phi = rho > 0 ? std::asin(std::clamp(b / rho, -1.0, 1.0)) : 0;
    // A point at or beyond the apex, seen from the cone, lies on the far half of the sector.
    if ((m_nG - c) * e >= m_nS1)
        phi = b > 0 ? std::numbers::pi - phi : -std::numbers::pi - phi;
    const double arc = phi * rho;
    // Swings the point along its arc back onto the axis, keeping its apex distance: with those
    // sizes and orientation 0, (0, 1000) becomes (414, 1111).
    const double axial = c + (1 - std::cos(phi)) * e * rho;
    if (orientation)
        p = {RoundToInt(arc), -RoundToInt(axial)};
    else
        p = {RoundToInt(axial), RoundToInt(arc)};
}

int32_t CConeDevelop::HalfCircumference(const ZPOINT& q, int orientation) const
{
    return orientation ? RoundToInt(m_dHalfAngle * (m_nS1 - m_nE * double(q.y)))
                       : RoundToInt(m_dHalfAngle * (m_nS1 + m_nE * double(q.x)));
}

void CConeDevelop::Wrap(ZPOINT& q, int orientation) const
{
    const int32_t v = HalfCircumference(q, orientation);
    int32_t& arc = orientation ? q.x : q.y;
    // With a half circumference of 1571, an arc of -1600 becomes 1542.
    if (arc < -v)
        arc += 2 * v;
}
