/*
 * Measures the elliptic meridian as a sum of chords, then solves for the cap angle that fits this
 * length to a rim of radius 1. Build runs the two in that order, because sphere radius, height and
 * ring spacing all follow from them.
 */
#include "VesselHead.h"

#include "common/VectorState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double CalcQuarterEllipseArc(double r, int n)
{
    if (n < 1)
        n = 1;
    const double b = 1.0 / n;
    double px = -1, py = 0, sum = 0;
    // t runs by repeated addition, as the walk is defined; it ends just past the pole.
    for (double t = -1 + b; t < b / 1000; t += b) {
        const double y = r * std::sqrt(std::max(0.0, 1 - t * t));
        sum += std::hypot(t - px, y - py);
        px = t;
        py = y;
    }
    return sum;
}

namespace
{

// theta in (0, pi) with sin(theta) = theta / L, by bisection.
double CapAngle(double L)
{
    // The root is unique for L > 1: left of it the sine lies above the line, so low moves up. L =
    // pi/2 gives theta = pi/2, a half sphere of radius 1.
    double low = 0, high = std::numbers::pi, mid = std::numbers::pi / 2;
    while (high - low > 1e-15) {
        if (std::sin(mid) > mid / L)
            low = mid;
        else
            high = mid;
        const double next = (low + high) / 2;
        if (next == mid)
            break; // no representable point left between the bounds
        mid = next;
    }
    return mid;
}

} // namespace

void CVesselHead::Build(double depth, double step)
{
    zk::ClearUpperVectorState();
    Clear();
    m_dArc = CalcQuarterEllipseArc(depth, 1000000);
    m_dAngle = CapAngle(m_dArc);
    m_dSphere = m_dArc / m_dAngle;
    m_nRings = std::max(1, int32_t(std::ceil(m_dArc / step)));
    m_dArcStep = m_dArc / m_nRings;
    m_dAngleStep = m_dAngle / m_nRings;
    m_dHeight = (1 - std::cos(m_dAngle)) * m_dSphere;
    m_pRings.resize(size_t(m_nRings));
    m_pRings[0] = {0, 0, 0, 2 * std::numbers::pi, 1};
    // The last ring stays one arc step short of the rim, whose cells belong to the shell's first
    // or last row.
    for (int32_t j = 1; j < m_nRings; ++j) {
        CVesselRing& g = m_pRings[size_t(j)];
        g.m_dArc = j * m_dArcStep;
        g.m_dAngle = j * m_dAngleStep;
        g.m_dRadius = std::sin(g.m_dAngle) * m_dSphere;
        g.m_nCells = std::max(1, int32_t(std::ceil(g.m_dRadius * 2 * std::numbers::pi / step)));
        g.m_dCellAngle = 2 * std::numbers::pi / g.m_nCells;
    }
}

void CVesselHead::Clear()
{
    *this = CVesselHead();
}
