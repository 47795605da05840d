// Shortest paths over a cylindrical vessel closed by elliptic heads. The vessel is a surface of
// revolution, on which every geodesic keeps r sin(psi) constant (r the distance from the axis, psi
// the angle between the path and the meridian): for a constant c the azimuth a geodesic sweeps and
// its length are integrals along the meridian of c / (r sqrt(r^2 - c^2)) and r / sqrt(r^2 - c^2).
// The path between two points is one of these geodesics: one that runs from the one point to the
// other without turning back along the meridian, or one that turns back once on a head, where r
// has fallen to c. For each family the constants at which the path sweeps the points' azimuth
// difference are found (the sweep is sampled over c and every crossing refined by bisection), and
// the shortest of the paths found is the distance.
//
// Positions: the azimuth in radians and the meridian position in metres measured from the seam of
// head 1 (negative on head 1, down to minus its meridian length at its pole; beyond the shell's
// length on head 2). A head of depth 0 or less is absent and leaves its end of the shell open.
#pragma once

#include <array>

namespace zkdrv
{

class CVesselGeodesic
{
public:
    CVesselGeodesic(double radius, double shellLength, double depth1, double depth2);

    // Meridian length of a head from its rim to its pole, metres (0 without the head).
    double HeadArc1() const { return m_L1 * m_R; }
    double HeadArc2() const { return m_L2 * m_R; }
    // The meridian positions the surface spans, metres.
    double FirstPosition() const { return -HeadArc1(); }
    double LastPosition() const { return (m_Ls + m_L2) * m_R; }

    // Surface distance between two points, metres.
    double Distance(double phiA, double mA, double phiB, double mB) const;
    // Where a meridian position lies: distance from the axis and axial position (from the seam of
    // head 1, towards head 2), metres.
    void Place(double m, double* r, double* z) const;

    // Meridian length of the quarter ellipse with semi-axes 1 (across) and depth (along the axis)
    // from its pole to the angle theta of its parametrisation (r = sin theta), and back.
    static double ArcTo(double depth, double theta);
    static double AngleAt(double depth, double arc);

private:
    enum Part { Shell = 0, Head1 = 1, Head2 = 2 };
    // A surface point in radii: its part, the parameter angle from its head's pole (heads), the
    // axial position from seam 1 (shell), the meridian distance from pole 1 and the radius.
    struct SPoint {
        Part part = Shell;
        double theta = 0;
        double z = 0;
        double m = 0;
        double r = 1;
    };
    using SweepLength = std::array<double, 2>;

    SPoint At(double mRadii) const;
    // Sweep and length of the geodesic of constant c from p to q along increasing meridian
    // distance (p.m <= q.m), with r >= c all the way.
    SweepLength Segment(double c, const SPoint& p, const SPoint& q) const;
    SweepLength HeadPiece(double depth, double c, double thetaLow, double thetaHigh) const;
    static SweepLength ShellPiece(double c, double dz);
    // The three families: 0 straight through, 1 turning on head 1, 2 turning on head 2.
    SweepLength Family(int family, double c, const SPoint& a, const SPoint& b) const;

    double m_R;        // metres
    double m_Ls;       // shell length, radii
    double m_d1, m_d2; // head depths, radii (0: absent)
    double m_L1, m_L2; // head meridian lengths, radii
};

} // namespace zkdrv
