// Forward maps from developed surface coordinates to the model, and the inverse maps from a
// client point back to the surface (picking), with the rectangle zoom built on them.
#include "3DGraphModel.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = M_PI;
// Degrees in one radian: dividing by it gives radians, and multiplying by it turns an angle back
// into degrees, as the picks do before they round.
constexpr double kDeg = 180.0 / M_PI;

double Rad(double degrees)
{
    return degrees / kDeg;
}

// Degrees brought into 0..359.
int Wrap360(int degrees)
{
    // The C++ remainder keeps the sign of the dividend, so -450 becomes -90 here and needs the 360
    // added below to reach 270.
    degrees %= 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

// Rotation of v about a unit axis by an angle in degrees (as glRotate).
void Rotate(double v[3], double degrees, int axis)
{
    const double c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
    // The two other axes are taken in cyclic order, which keeps the turn right-handed: axis 1
    // gives i = 2 and j = 0, so a positive angle carries z towards x.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double a = v[i], b = v[j];
    v[i] = c * a - s * b;
    v[j] = s * a + c * b;
}

} // namespace

// ---- Forward maps -------------------------------------------------------------------------------

void C3DGraphModel::ProjectCylinder(TAGPoint3D& out, double x, double y) const
{
    // Along the axis the developed layout is disc 1 (2 * h1 wide), the tube, then disc 2 (2 * h2
    // wide), together L long; across the axis, C units make half a turn. In the points style a
    // counts from the tube's start instead, so the heads lie at a < 0 and beyond the tube's
    // length.
    const double L = m_dEX, C = m_dEZ, R = m_dR, h1 = m_dH1, h2 = m_dH2, E = m_fExtent;
    const bool points = m_nPointStyle == POINT3D_POINTS;
    double a = x, b = y;
    if (m_nOrientation == 1) {
        if (points) {
            // Mirrors the tube so that its ends change places: with L = 100 and h1 = h2 = 10 the
            // tube is 60 long, and x = 0 gives a = 60 while x = 60 gives 0.
            a = L - x - 2 * h2 - 2 * h1;
            b = y;
        } else {
            a = -y;
            b = x;
        }
    }
    int head = 0;
    double r = 0, t = 0;
    if (h1 != 0 && !points && a < 2 * h1) {
        // Measured from the disc's centre at a = h1, the layout is already polar, so only the
        // radius needs scaling, from h1 to R.
        const double ap = a - h1;
        r = std::sqrt(ap * ap + b * b) * R / h1;
        t = std::atan2(b, ap);
        head = 1;
    } else if (h1 != 0 && points && a < 0) {
        // Here the head is a strip and not a disc: r falls from R at a = 0 to 0 at a = -h1, and b
        // gives the angle just as on the tube.
        r = (h1 + a) * R / h1;
        t = b * kPi / C;
        head = 1;
    } else if (h2 != 0 && !points && a > L - 2 * h2) {
        const double ap = a - L + h2;
        r = std::sqrt(ap * ap + b * b) * R / h2;
        t = std::atan2(b, ap);
        head = 2;
    } else if (h2 != 0 && points && a > L - 2 * h2 - 2 * h1) {
        r = (L - h2 - 2 * h1 - a) * R / h2;
        // The reversed angle cancels the minus sign that head 2 puts on x below, since -cos(pi -
        // t) is cos(t). Without it the head's rim would not meet the tube's end at the same b.
        t = (1 - b / C) * kPi;
        head = 2;
    }
    if (head) {
        const double d = head == 1 ? m_fD1 : m_fD2;
        const double s = head == 1 ? m_fS1 : m_fS2;
        double depth = 0;
        // A domed head is part of a sphere of radius s. The flat radius r is read as a share of
        // the arc from centre to rim, then turned into the true distance rp from the axis. With s
        // = 5, R = 3 and d = 1, the centre gets depth 1 and the rim 1 - (5 - 4) = 0, so the dome
        // closes on the tube.
        if (d > 0 && s > 0) {
            const double t0 = std::asin(std::min(1.0, R / s));
            const double rp = s * std::sin(t0 * r / R);
            depth = d - (s - std::sqrt(std::max(0.0, s * s - rp * rp)));
            r = rp;
        }
        if (head == 1) {
            out.z = float(-E / 2 - depth);
            out.x = float(std::cos(t) * r);
        } else {
            out.z = float(E / 2 + depth);
            out.x = float(-std::cos(t) * r);
        }
        out.y = float(-std::sin(t) * r);
        return;
    }
    // Length of the tube alone. Its start maps to z = -E / 2 and its end to E / 2; 2 * h1 is taken
    // off only where a also counts disc 1.
    const double S = L - 2 * h2 - 2 * h1;
    out.z = float(points ? E * (a / S - 0.5) : E * ((a - 2 * h1) / S - 0.5));
    t = b * kPi / C;
    out.x = float(std::cos(t) * R);
    out.y = float(-std::sin(t) * R);
}

// Gives a point on the unit sphere: z is the sine of the latitude, and x and y share the remaining
// radius q at longitude x / R.
void C3DGraphModel::ProjectSphere(TAGPoint3D& out, double x, double y) const
{
    const double R = m_dR, k = m_dK, g = m_dG;
    const int n = int(m_dH1);
    // The sector arrangement (0) lays its gores out by the quarter meridian; every other
    // arrangement (the cube's and the arbitrary one's) gives latitudes as arcs.
    double h = m_nOrientation != 0 ? std::sin(y / R) : (k != 0 ? y / k : 0);
    if (m_nOrientation == 0 && h != 0) {
        // The strict comparisons below would place x = 0 in no gore, so it is moved just past the
        // edge of the first one.
        if (x == 0)
            x = 0.05;
        int i = 0;
        for (; i < n; ++i) {
            if (i * g < x && x < (i + 1) * g) {
                x -= (i + 0.5) * g;
                break;
            }
        }
        // The meridian through the point is taken as the circle through both gore tips (0, k) and
        // (0, -k). Its centre lies c from the gore's middle line and its radius is e, so it
        // crosses the equator at e - c, which replaces x. With k = 10, the point (2, 8) gives c =
        // 8, e = 12.81 and a crossing at 4.81.
        const double c = std::fabs((y * y + x * x - k * k) * 0.5 / x);
        const double e = std::sqrt(c * c + k * k);
        x = (e - c) * (x < 0 ? -1 : 1) + (i + 0.5) * g;
    }
    // Past a gore's tip h exceeds 1 in size; the limit keeps the root real and puts such points on
    // the axis.
    const double q = std::sqrt(1 - std::min(h * h, 1.0));
    out.z = float(h);
    out.x = float(std::cos(x / R) * q);
    out.y = float(std::sin(x / R) * q);
}

// Lays a flat disc on the end plane z = E / 2, scaled by m_dK and mirrored in x. The result tells
// whether the point lies within radius R, so a caller can tell the face from what runs over its
// rim.
bool C3DGraphModel::ProjectBottom(TAGPoint3D& out, double x, double y, int noClamp) const
{
    const double R = m_dR, E = m_fExtent;
    double z = E / 2;
    const double t = std::atan2(y, -x);
    double r = std::sqrt(x * x + y * y) * m_dK;
    bool inside = true;
    if (r > R) {
        inside = false;
        // Length beyond the rim is folded down the side, slightly outside the wall: with R = 10
        // and r = 13, z drops by 3 and r becomes 10.05. With noClamp set, the point stays in the
        // end plane, however far out.
        if (!noClamp) {
            z = (R - r) + E / 2;
            r = 1.005 * R;
        }
    }
    out.x = float(std::cos(t) * r);
    out.y = float(std::sin(t) * r);
    out.z = float(z);
    return inside;
}

void C3DGraphModel::ProjectCone(TAGPoint3D& out, double x, double y) const
{
    const double L = m_dEX, C = m_dEZ, R = m_dR, E = m_fExtent;
    double a = x, b = y;
    if (m_nOrientation == 1) {
        a = -y;
        b = x;
    }
    // Share of the way from the end of radius m_fS1 to the end of radius m_fS2; PickCone inverts
    // it when it works out slant.
    const double f = L != 0 ? m_fD1 * a / L : 0;
    if (m_nPointStyle == POINT3D_POINTS && m_nOrientation == 0) {
        const double S = L - 2 * m_dH2 - 2 * m_dH1;
        out.z = float(S != 0 ? E * (a / S - 0.5) : 0);
    } else {
        out.z = float(E * (f - 0.5));
    }
    const double r = f * (m_fS2 - m_fS1) + m_fS1;
    // The same b covers the same arc length at any height, so the angle grows as the radius
    // shrinks: at r = R / 2 it is doubled. At a pointed tip there is no angle to find, and 0
    // avoids the division.
    const double t = r != 0 ? b * kPi / C * R / r : 0;
    out.x = float(std::cos(t) * r);
    out.y = float(-std::sin(t) * r);
}

// Picks the forward map by graph mode. False means either a bottom point past the rim or a mode
// without a map here, whose coordinates are passed through with z = 0; out is filled in both
// cases.
bool C3DGraphModel::ProjectSurface(TAGPoint3D& out, int32_t x, int32_t y) const
{
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
        ProjectCylinder(out, x, y);
        return true;
    case GRAPH3D_SPHERE:
        ProjectSphere(out, x, y);
        return true;
    case GRAPH3D_BOTTOM:
        return ProjectBottom(out, x, y, 0);
    case GRAPH3D_CONE:
        ProjectCone(out, x, y);
        return true;
    default:
        out = TAGPoint3D{float(x), float(y), 0};
        return false;
    }
}

// ---- Where the renderer puts a model point --------------------------------------------------------

bool C3DGraphModel::ModelToClient(const TAGPoint3D& p, double& qx, double& qy, double* depth) const
{
    // Repeats the renderer's rotation and projection in plain arithmetic. It fails when the scroll
    // bars leave no drawing area or the mode has no projection here; depth may be null and
    // otherwise receives the rotated z.
    const double W = m_rcClient[2] - m_rcClient[0], H = m_rcClient[3] - m_rcClient[1];
    const double t = RoundToInt(W - m_dScrollWidth), r = RoundToInt(H - m_dScrollWidth);
    if (t < 1 || r < 1)
        return false;
    double v[3] = {p.x, p.y, p.z};
    const bool volume = m_nGraphMode == GRAPH3D_VOLUME;
    // The box turns about its centre.
    if (volume) {
        v[0] -= m_dEX / 2;
        v[1] -= m_dEY / 2;
        v[2] -= m_dEZ / 2;
    }
    // The model-view matrix is X, then Y, then Z rotation: a vertex meets Z first.
    Rotate(v, m_a[4], 2);
    Rotate(v, m_a[0], 1);
    Rotate(v, m_a[2], 0);
    if (volume) {
        // The box's square viewport in the middle of the area left by the scroll bars.
        const double side = std::min(t, r), m = m_fExtent;
        // Margins that centre the box in a square of m model units: an edge of 6 in m = 10 gives
        // 2, so the unturned box covers 0.2 to 0.8 of the side.
        const double c = (m - m_dEX) / 2, d = (m - m_dEY) / 2;
        const double x = v[0] + m_dEX / 2, y = v[1] + m_dEY / 2;
        if (depth)
            *depth = v[2];
        qx = m_rcClient[0] + (t - side) / 2 + (x + c) / m * side;
        qy = m_rcClient[1] + (r - side) / 2 + side - (y + d) / m * side;
        return true;
    }
    double ndcX, ndcY;
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
    case GRAPH3D_BOTTOM:
    case GRAPH3D_CONE: {
        // Half the visible size in model units. The other direction is scaled by the aspect ratio
        // so that a unit has equal pixels both ways: with F = 10, t = 800 and r = 400, the half
        // height is 5 and both directions get 40 pixels a unit.
        const double F = m_fViewExtent * m_dZoom;
        if (m_nOrientation == 0) {
            ndcX = (v[0] - m_dPanX) / F;
            ndcY = (v[1] - m_dPanY) / (F * r / t);
        } else {
            ndcX = (v[0] - m_dPanX) / (F * t / r);
            ndcY = (v[1] - m_dPanY) / F;
        }
        break;
    }
    case GRAPH3D_SPHERE: {
        // The eye stands 20 units from the sphere's centre, so dividing by -z enlarges the nearer
        // points. SphereHit has to undo this perspective.
        const double z = v[2] - 20;
        const double f = 1.0 / std::tan(Rad(m_dFieldOfView) / 2);
        ndcX = f / (t / r) * v[0] / -z;
        ndcY = f * v[1] / -z;
        break;
    }
    default:
        return false;
    }
    if (depth)
        *depth = v[2];
    qx = m_rcClient[0] + t / 2 * (1 + ndcX);
    qy = m_rcClient[1] + r / 2 * (1 - ndcY);
    return true;
}

// ---- Picking ---------------------------------------------------------------------------------------

void C3DGraphModel::ScreenOffsets(int qx, int qy, double& u, double& v) const
{
    // Offsets are taken from the middle of the drawing area, u to the right and v upwards. The
    // scroll bars take w off the right and the bottom, which moves the middle by w / 2: for a
    // client width of 400 and w = 20 it is at 190.
    const double cx = (m_rcClient[0] + m_rcClient[2]) / 2.0, cy = (m_rcClient[1] + m_rcClient[3]) / 2.0;
    const double w = m_dScrollWidth;
    u = qx - cx + w / 2;
    // Counts a pixel right of the middle to its far edge, so both sides reach the same half width:
    // in that example pixel 0 gives -190 and pixel 379 gives 189 + 1 = 190. The v test does the
    // same for the lower half.
    if (u > 0)
        u += 1;
    v = cy - qy - w / 2;
    if (v < 0)
        v -= 1;
    // A smaller m_dZoom means a closer view, because the same pixel offset then covers less of the
    // model.
    u *= m_dZoom;
    v *= m_dZoom;
}

// Inverts the bottom view. A plain pick returns surface coordinates relative to m_nX0 and m_nY0;
// with center set, the pan moves to the picked point. A miss returns false and leaves the pan
// alone.
bool C3DGraphModel::PickBottom(int qx, int qy, int32_t& outY, int32_t& outX, int center)
{
    const double cx = (m_rcClient[0] + m_rcClient[2]) / 2.0, cy = (m_rcClient[1] + m_rcClient[3]) / 2.0;
    const double w = m_dScrollWidth, R = m_dR, E = m_fExtent, C = m_dEZ;
    double u, v;
    ScreenOffsets(qx, qy, u, v);
    // Both directions share the scale of the orthographic box's square side.
    const double half = m_nOrientation == 0 ? cx - w / 2 : cy - w / 2;
    // Model units per pixel, further divided by R, so that the offsets become shares of the disc's
    // radius and the test for a miss is simply rho > 1.
    const double l = m_fViewExtent / half / R;
    const double T1 = Rad(m_a[2] - m_a[3]), Q = Rad(m_a[4] - m_a[5]);
    double h = v;
    const double m = u * l;
    if (center) {
        h *= l;
    } else {
        const double sT = std::sin(T1);
        if (sT == 0)
            return false;
        // Undoes the tilt: dividing by the sine stretches the foreshortened disc, and the first
        // term allows for the disc lying E / 2 from the centre of rotation. At a tilt of 90
        // degrees this leaves h * l; at sine 0 the disc is edge-on and has no answer.
        h = std::tan(kPi / 2 - T1) * (E / 2) / R + h * l / sT;
    }
    const double rho = std::sqrt(h * h + m * m);
    if (rho > 1)
        return false;
    const double p = std::atan2(h, m);
    outY = RoundToInt((std::sin(p + Q) * rho + m_dPanY / R) * C / kPi);
    outX = RoundToInt((std::cos(p + Q) * rho + m_dPanX / R) * C / kPi);
    if (center) {
        // The pan must change only after outX and outY are worked out, since they add the picked
        // offset to the old pan and would otherwise count it twice.
        m_dPanY += std::sin(p) * rho * R;
        m_dPanX += std::cos(p) * rho * R;
    } else {
        outX -= m_nX0;
        outY -= m_nY0;
    }
    return true;
}

bool C3DGraphModel::PickCylinder(int qx, int qy, int32_t& outY, int32_t& outX, int center)
{
    const double cx = (m_rcClient[0] + m_rcClient[2]) / 2.0, cy = (m_rcClient[1] + m_rcClient[3]) / 2.0;
    const double w = m_dScrollWidth, R = m_dR, E = m_fExtent, C = m_dEZ, L = m_dEX;
    const double h1 = m_dH1, h2 = m_dH2, V = m_fViewExtent;
    const int O = m_nOrientation;
    double u, v;
    ScreenOffsets(qx, qy, u, v);
    // From here t runs along the cylinder's axis on the screen and l across it, so one set of
    // formulas serves both orientations; s carries the change of sign.
    const double t = O == 0 ? u : v, l = O == 0 ? v : u;
    const double o = O == 0 ? V / (cx - w / 2) : V / (cy - w / 2);
    const double m = O == 0 ? m_dPanX : m_dPanY;
    const double s = O == 0 ? 1 : -1;
    // Sine of the angle around the tube at the pixel; beyond 1 the pixel is outside the outline.
    const double wp = l * o / R;
    if (std::fabs(wp) > 1)
        return false;
    const double G = Rad(O == 0 ? m_a[0] - m_a[1] : m_a[2] - m_a[3]);
    const double Q = Rad(m_a[4] - m_a[5]);
    const double F = (L - 2 * h1 - 2 * h2) / E;
    const int Gdeg = Wrap360(RoundToInt(G * kDeg));
    // Seen end-on, the tube hides behind a head and the division by cos(G) below would fail. The
    // huge P merely tells PickHeads which end faces the viewer.
    if (Gdeg == 90 || Gdeg == 270)
        return PickHeads(t, l, o, O, G, center, outY, outX, Gdeg == 90 ? -1e30 : 1e30, s);
    const double I = (Gdeg > 90 && Gdeg < 270) ? -1 : 1;
    double d = std::asin(wp);
    double P;
    if (I > 0) {
        // The screen offset along the axis mixes the axial position with the height of the tube's
        // surface, R * cos(d); the height's share is removed before dividing by cos(G). With the
        // axis turned past 90 degrees, the other branch does this with reversed signs.
        P = (t * o - std::cos(d) * s * R * std::sin(G)) / std::cos(G) + m;
        if (!center)
            d = ((d + Q) / kPi + 0.5) * C;
    } else {
        P = (std::cos(d) * s * R * std::sin(G) + t * o) / std::cos(G) - m;
        if (!center)
            d = -((d - Q) / kPi + 0.5) * C;
    }
    if (P < -E / 2 || P > E / 2)
        return PickHeads(t, l, o, O, G, center, outY, outX, P, s);
    // A centring pick turns the tube and moves the pan, and returns the turns made in degrees
    // instead of coordinates. The second rotation snaps to 0 for I = 1 and to 180 for I = -1.
    if (center) {
        const int N = RoundToInt(d * kDeg);
        int& about = O == 1 ? m_nRotB : m_nRotA;
        int& other = O == 1 ? m_nRotA : m_nRotB;
        about = Wrap360(about + N);
        (O == 0 ? m_dPanX : m_dPanY) = I * P;
        const int before = other;
        other = Wrap360(RoundToInt(90 - 90 * I));
        outY = N;
        outX = other - before;
        return true;
    }
    // The bracket is the tube's middle in the layout and F the layout units per model unit. With L
    // = 100 and h1 = h2 = 10, P = -E / 2 gives 50 - 30 = 20, just where disc 1 ends.
    const int32_t axial = RoundToInt((L / 2 - h2 + h1) * s + P * F);
    if (d > C)
        d -= 2 * C;
    else if (d < -C)
        d += 2 * C;
    const bool points = m_nPointStyle == POINT3D_POINTS;
    if (O == 1) {
        outX = RoundToInt(d) - m_nX0;
        outY = axial - m_nY0 + (points ? RoundToInt(L - 2 * h2) : 0);
    } else {
        outY = RoundToInt(d) - m_nY0;
        outX = axial - m_nX0 - (points ? RoundToInt(2 * h1) : 0);
    }
    return true;
}

// Finishes a cylinder pick that missed the tube, by looking for the pixel on a flat or domed head.
// PickCylinder hands over its axial offset t, cross offset l and scale o, with P telling the end.
bool C3DGraphModel::PickHeads(double t, double l, double o, int O, double G, int center, int32_t& outY,
                              int32_t& outX, double P, double s)
{
    const double E = m_fExtent, R = m_dR, L = m_dEX, h1 = m_dH1, h2 = m_dH2;
    const double Q = Rad(m_a[4] - m_a[5]);
    const double sG = std::sin(G), cG = std::cos(G);
    if (std::fabs(sG) < 1e-12)
        return false;
    const bool below = P < -E / 2;
    // The axis runs the other way on the screen in orientation 1, so the same side of the tube
    // belongs to the other head there.
    const int head = ((O == 0) == below) ? 1 : 2;
    const double hh = head == 1 ? h1 : h2;
    if (hh == 0)
        return false;
    double tp = t * o, lp = l * o;
    if (!center) {
        if (O == 1) {
            tp += m_dPanY;
            lp += m_dPanX;
        } else {
            tp += m_dPanX;
            lp += m_dPanY;
        }
    }
    const double sr = head == 1 ? m_fS1 : m_fS2;
    const double dd = head == 1 ? m_fD1 : m_fD2;
    double D = 0;
    if (sr > 0 && dd > 0) {
        const double q2 = sr * sr - lp * lp;
        const double r0 = head == 1 ? (cG * E * s / 2 + tp) / sG : (tp - cG * E * s / 2) / sG;
        if (q2 <= 0 || std::sqrt(q2) <= std::fabs(r0))
            return false;
        // Height of the dome above the rim plane, taken where the line of sight meets that plane.
        // The position f is then worked out again with the plane raised by D.
        D = std::sqrt(q2 - r0 * r0) - sr + dd;
    }
    double e, f;
    if (head == 1) {
        e = -s * lp;
        f = (cG * (E / 2 + D) * s + tp) * s / sG;
    } else {
        e = s * lp;
        f = (tp - cG * (E / 2 + D) * s) * s / sG;
    }
    const double rho = std::sqrt(e * e + f * f);
    double S;
    if (sr > 0 && dd > 0) {
        if (rho > sr)
            return false;
        // Inverse of the dome step in ProjectCylinder: the rim, rho = R, comes back as S = hh, the
        // edge of the developed disc.
        S = std::asin(rho / sr) * hh / std::asin(std::min(1.0, R / sr));
    } else {
        // A flat head is the developed disc of radius hh laid onto the model's radius R.
        S = rho * hh / R;
    }
    if (S > hh)
        return false;
    const double U = std::atan2(f, e);
    if (center) {
        int& other = O == 1 ? m_nRotA : m_nRotB;
        other = head == 1 ? 90 : 270;
        const double a = O == 1 ? m_a[2] : m_a[0];
        outY = 0;
        outX = RoundToInt((head == 1 ? 180 : 360) - a);
        return true;
    }
    double axial, circ;
    if (head == 1) {
        axial = std::cos(U + s * Q) * S + h1 * s;
        circ = std::sin(U + s * Q) * S;
    } else {
        axial = std::cos(U - s * Q) * S + (L - h2) * s;
        circ = std::sin(U - s * Q) * S;
    }
    if (O == 1) {
        outX = RoundToInt(circ) - m_nX0;
        outY = RoundToInt(axial) - m_nY0;
    } else {
        outY = RoundToInt(circ) - m_nY0;
        outX = RoundToInt(axial) - m_nX0;
    }
    return true;
}

// Inverts the cone view. The radius at the pixel depends on the height P, and P on the angle whose
// sine is lp / r, so the two are found by repeated substitution, starting from an angle of 0.
bool C3DGraphModel::PickCone(int qx, int qy, int32_t& outY, int32_t& outX, int center)
{
    const double cx = (m_rcClient[0] + m_rcClient[2]) / 2.0, cy = (m_rcClient[1] + m_rcClient[3]) / 2.0;
    const double w = m_dScrollWidth, R = m_dR, E = m_fExtent, C = m_dEZ, L = m_dEX, V = m_fViewExtent;
    const double s1 = m_fS1, s2 = m_fS2, d1 = m_fD1;
    const int O = m_nOrientation;
    double u, v;
    ScreenOffsets(qx, qy, u, v);
    const double t = O == 0 ? u : v, l = O == 0 ? v : u;
    const double o = O == 0 ? V / (cx - w / 2) : V / (cy - w / 2);
    const double m = O == 0 ? m_dPanX : m_dPanY;
    const double s = O == 0 ? 1 : -1;
    const double tp = t * o, lp = l * o;
    const double G = Rad(O == 0 ? m_a[0] - m_a[1] : m_a[2] - m_a[3]);
    const double Q = Rad(m_a[4] - m_a[5]);
    const int Gdeg = Wrap360(RoundToInt(G * kDeg));
    if (Gdeg == 90 || Gdeg == 270 || L == 0 || E == 0)
        return false;
    const double I = (Gdeg > 90 && Gdeg < 270) ? -1 : 1;
    const double sG = std::sin(G), cG = std::cos(G);
    const double M0 = (s1 + s2) / 2, b = L / E, c = L * s / 2, D = I * s * M0;
    // Allows for the slope of the side; it is 1 when both radii are equal or the axis is not
    // turned.
    const double Hf = std::tan(G) * I * ((s2 - s1) / L) * b + 1;
    const double K = E / L;
    double J = lp / (s1 - ((((tp - D * sG) / cG + I * m) / Hf) * b + c) * s / L * (s1 - s2));
    double previous = 0, r = 0, P = 0;
    for (int round = 0; round < 100; ++round) {
        const double a = std::fabs(J) > 1 ? 0 : std::asin(J);
        P = ((tp - std::cos(a) * D * sG) / cG + I * m) / Hf;
        r = s1 - (P * b + c) * s / L * (s1 - s2);
        // A radius of 0 gets the impossible sine 2, so the next test reports a miss instead of
        // dividing by zero.
        J = r != 0 ? lp / r : 2;
        if (std::fabs(J) > 1)
            return false;
        // K is the model length of one layout unit, so a smaller change would not matter. If 100
        // rounds do not settle, the last values are used.
        if (std::fabs(r - previous) <= K)
            break;
        previous = r;
    }
    // Half a turn in layout units at the radius found: at r = R / 2 it is C / 2. It takes the
    // place of C when circ is brought back into -N..N.
    const double N = C / R * r;
    const double a = std::asin(J);
    if (P < -E / 2 || P > E / 2)
        return false;
    if (center) {
        int& about = O == 1 ? m_nRotB : m_nRotA;
        int& other = O == 1 ? m_nRotA : m_nRotB;
        const int turn = RoundToInt(I * a * kDeg);
        about = Wrap360(about + turn);
        (O == 0 ? m_dPanX : m_dPanY) = I * P;
        const int before = other;
        other = Wrap360(RoundToInt(90 - 90 * I));
        outY = turn;
        outX = other - before;
        return true;
    }
    const int32_t slant = d1 != 0 ? RoundToInt((P * b + c) / d1) : 0;
    double circ = ((a + I * Q) / kPi + 0.5) * I * N;
    if (circ > N)
        circ -= 2 * N;
    else if (circ < -N)
        circ += 2 * N;
    if (O == 1) {
        outX = RoundToInt(circ) - m_nX0;
        outY = slant - m_nY0;
    } else {
        outY = RoundToInt(circ) - m_nY0;
        outX = slant - m_nX0;
    }
    return true;
}

// Turns an offset inside the sphere's outline of radius c into sines of latitude and longitude,
// correcting for the eye 20 units away. Offsets on or outside the outline fail. sinLongitude may
// be null when only the latitude is wanted.
bool C3DGraphModel::SphereHit(double a, double b, double c, double* sinLongitude, double& sinLatitude) const
{
    if (a * a + b * b >= c * c)
        return false;
    const double f = std::sqrt(double(0.9975f));
    const double G = b / c * f;
    const double l = std::pow(1 - G * G, -0.5);
    double m = a / c * f;
    const double r = std::asin(std::clamp(m * l, -1.0, 1.0));
    const double u = ((1 - std::cos(r)) / 20 / l + 1) * G;
    const double v = u / (std::cos(std::asin(std::clamp(u, -1.0, 1.0))) / 20 + 1);
    const double A = v * v;
    const double K = std::pow(1 - A, -0.5);
    m *= K;
    const double D = G != 0 ? v * m / G : m / (std::cos(std::asin(std::clamp(m, -1.0, 1.0))) / 20 + 1);
    const double P = std::sqrt(std::max(0.0, 1 - (D / K) * (D / K)));
    const double T1 = Rad(m_a[2] - m_a[3]);
    sinLatitude = P != 0 ? std::sin(std::asin(std::clamp(v / P, -1.0, 1.0)) + T1) * P : 0;
    if (sinLongitude) {
        // Squared cosine of the latitude; at a pole it is 0, where longitude has no meaning and 0
        // is returned.
        const double q = 1 - sinLatitude * sinLatitude;
        *sinLongitude = q > 0 ? D * std::sqrt(1 - A) / std::sqrt(q) : 0;
    }
    return true;
}

bool C3DGraphModel::PickSphere(int qx, int qy, double& latitude, double& longitude)
{
    const double cy = (m_rcClient[1] + m_rcClient[3]) / 2.0;
    // The outline's radius in pixels: half the drawing height over 1.1, so 220 gives 200.
    // ZoomRectRecursive uses the same 1.1 for the field of view, and the two must agree.
    const double c = (cy - m_dScrollWidth / 2) / 1.1;
    double u, v;
    ScreenOffsets(qx, qy, u, v);
    double sinLon = 0, sinLat = 0;
    if (!SphereHit(u, v, c, &sinLon, sinLat))
        return false;
    latitude = std::asin(std::clamp(sinLat, -1.0, 1.0));
    const double lon = std::asin(std::clamp(sinLon, -1.0, 1.0));
    double other = 0;
    bool front;
    // An arcsine cannot tell the near side of a pole from the far side. If the latitude does not
    // fall one pixel higher up, the point is on the near side; at the upper outline the pixel
    // below is tested the other way round.
    if (SphereHit(u, v + 1, c, nullptr, other))
        front = sinLat <= other;
    else if (SphereHit(u, v - 1, c, nullptr, other))
        front = sinLat >= other;
    else
        front = true;
    // 3 * pi - lon is the mirrored longitude pi - lon plus a full turn, which the loops below
    // bring back into one turn.
    longitude = front ? lon : 3 * kPi - lon;
    longitude -= Rad(m_a[4] - m_a[5]);
    while (longitude < 0)
        longitude += 2 * kPi;
    while (longitude >= 2 * kPi)
        longitude -= 2 * kPi;
    return true;
}

// ---- Rectangle zoom --------------------------------------------------------------------------------

bool C3DGraphModel::PickAny(int qx, int qy, int32_t& outY, int32_t& outX, int center)
{
    // Sends the pick to the method for the graph mode. The others apply a centring pick
    // themselves, but PickSphere only reports angles, so the sphere's rotations are changed here,
    // and its results are whole degrees, latitude in outY.
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
        return PickCylinder(qx, qy, outY, outX, center);
    case GRAPH3D_BOTTOM:
        return PickBottom(qx, qy, outY, outX, center);
    case GRAPH3D_CONE:
        return PickCone(qx, qy, outY, outX, center);
    case GRAPH3D_SPHERE: {
        double lat, lon;
        if (!PickSphere(qx, qy, lat, lon))
            return false;
        if (center) {
            m_nRotA = Wrap360(m_nRotA + RoundToInt(lat * kDeg - m_a[2] + m_a[3]));
            m_nRotB = Wrap360(m_nRotB + RoundToInt(m_a[5] - (lon * kDeg + m_a[4])));
        }
        outY = RoundToInt(lat * kDeg);
        outX = RoundToInt(lon * kDeg);
        return true;
    }
    default:
        return false;
    }
}

bool C3DGraphModel::ZoomRect(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return ZoomRectRecursive(left, top, right, bottom, 0);
}

// Centres the view on the rectangle's middle and scales it to fit. If the middle misses the
// surface, it goes on with the quarter between the middle and a corner that hit, until a middle
// hits or the search ends with the view as it was.
bool C3DGraphModel::ZoomRectRecursive(int left, int top, int right, int bottom, int depth)
{
    // Halving alone need not end the search: between 5 and 6 the middle is 5, so a hit corner on
    // the right gives the same width again. The depth limit stops that.
    if (right <= left || bottom <= top || depth > 32)
        return false;
    const int corners[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
    int first = -1;
    for (int i = 0; i < 4 && first < 0; ++i) {
        int32_t y, x;
        if (PickAny(corners[i][0], corners[i][1], y, x, 0))
            first = i;
    }
    if (first < 0)
        return false;
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    // A centre pick changes the view only when it hits; try it on a copy of the view state.
    const int rotA = m_nRotA, rotB = m_nRotB;
    const double panX = m_dPanX, panY = m_dPanY;
    int32_t y, x;
    if (PickAny(mx, my, y, x, 1)) {
        const double w = m_dScrollWidth;
        const double cw = m_rcClient[2] - m_rcClient[0], ch = m_rcClient[3] - m_rcClient[1];
        const bool byWidth =
            (m_nGraphMode == GRAPH3D_CYLINDER || m_nGraphMode == GRAPH3D_CONE) && m_nOrientation == 0;
        // The zoom shrinks by the rectangle's share of the drawing area: 100 pixels out of 400
        // multiply it by 0.25.
        m_dZoom *= byWidth ? (right - left) / (cw - w) : (bottom - top) / (ch - w);
        // The perspective view is scaled by its field of view, so that must follow the new zoom
        // before the layout is updated.
        if (m_nGraphMode == GRAPH3D_SPHERE)
            m_dFieldOfView = 2 * std::atan(1.1 * m_dZoom / 20) * kDeg;
        UpdateLayout();
        return true;
    }
    m_nRotA = rotA;
    m_nRotB = rotB;
    m_dPanX = panX;
    m_dPanY = panY;
    const int fx = corners[first][0], fy = corners[first][1];
    return ZoomRectRecursive(std::min(mx, fx), std::min(my, fy), std::max(mx, fx), std::max(my, fy),
                             depth + 1);
}
