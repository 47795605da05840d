#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace zkdrv
{

namespace
{

constexpr double kDeg = M_PI / 180.0;
constexpr size_t kMaxKnown = 1 << 14;

// Shortest way between two points of a plane given by their distances from the origin and the angle
// between them, where the disc of radius inner around the origin is not part of the plane: the
// straight line, or the tangents to the disc's edge and the arc between them.
double AroundDisc(double ra, double rb, double angle, double inner)
{
    const double chord = std::sqrt(std::max(0.0, ra * ra + rb * rb - 2.0 * ra * rb * std::cos(angle)));
    if (angle < M_PI) {
        // The line's nearest point to the origin, when it lies between the two ends.
        const bool footInside = ra * std::cos(angle) <= rb && rb * std::cos(angle) <= ra;
        const double nearest =
            footInside && chord > 0.0 ? ra * rb * std::sin(angle) / chord : std::min(ra, rb);
        if (nearest >= inner)
            return chord;
    }
    const double ta = std::sqrt(std::max(0.0, ra * ra - inner * inner));
    const double tb = std::sqrt(std::max(0.0, rb * rb - inner * inner));
    const double wrap = angle - std::acos(std::min(1.0, inner / ra)) - std::acos(std::min(1.0, inner / rb));
    return ta + tb + inner * std::max(0.0, wrap);
}

} // namespace

CGeometry::CGeometry(const SimObject& object) : m_object(object)
{
    if (object.shape == ObjectShape::Vessel)
        m_vessel =
            std::make_unique<CVesselGeodesic>(object.radius, object.length, object.head1, object.head2);
}

bool CGeometry::Valid(const SimObject& o, std::string& why)
{
    if (o.shape == ObjectShape::Cone && std::fabs(o.radius - o.radius2) > o.length) {
        why = "a cone's rims differ in radius by more than its length";
        return false;
    }
    return true;
}

bool CGeometry::OnObject(const SimPoint& p, std::string& why) const
{
    if (p.z != 0.0 && m_object.shape != ObjectShape::Volume) {
        why = "a third coordinate belongs to a volume only";
        return false;
    }
    const double eps = 1e-9;
    if (m_vessel && (p.y < m_vessel->FirstPosition() - eps || p.y > m_vessel->LastPosition() + eps)) {
        why = "the meridian position lies beyond the vessel's poles (" +
              std::to_string(m_vessel->FirstPosition()) + " to " + std::to_string(m_vessel->LastPosition()) +
              ")";
        return false;
    }
    if (m_object.shape == ObjectShape::Cone && (p.y < -eps || p.y > m_object.length + eps)) {
        why = "the position along the cone lies beyond its rims";
        return false;
    }
    return true;
}

double CGeometry::ConeDistance(const SimPoint& a, const SimPoint& b) const
{
    const double r1 = m_object.radius, r2 = m_object.radius2, side = m_object.length;
    double dphi = std::fabs(std::remainder((a.x - b.x) * kDeg, 2.0 * M_PI));
    const double widening = (r2 - r1) / side; // sine of the half opening angle, signed
    if (std::fabs(widening) < 1e-12) {        // no apex: a cylinder
        return std::hypot(r1 * dphi, a.y - b.y);
    }
    // Unrolled, the cone is a ring sector around its apex: a point at distance y along the side
    // lies (r1 / |widening| + y) from the apex when the cone widens, and the azimuth shrinks by
    // |widening| into the sector's angle.
    const double s = std::fabs(widening);
    const double apex1 = r1 / s;
    const double ra = widening > 0 ? apex1 + a.y : apex1 - a.y;
    const double rb = widening > 0 ? apex1 + b.y : apex1 - b.y;
    const double inner = std::min(r1, r2) / s;
    return std::min(AroundDisc(ra, rb, dphi * s, inner), AroundDisc(ra, rb, (2.0 * M_PI - dphi) * s, inner));
}

double CGeometry::Distance(const SimPoint& a, const SimPoint& b) const
{
    switch (m_object.shape) {
    case ObjectShape::Plate:
        return std::hypot(a.x - b.x, a.y - b.y);
    case ObjectShape::Cylinder: {
        const double circumference = 2.0 * M_PI * m_object.radius;
        double arc = std::fmod(std::fabs(a.x - b.x), circumference);
        arc = std::min(arc, circumference - arc);
        return std::hypot(arc, a.y - b.y);
    }
    case ObjectShape::Vessel: {
        std::array<double, 6> key{a.x, a.y, a.z, b.x, b.y, b.z};
        if (std::make_pair(a.x, a.y) > std::make_pair(b.x, b.y))
            key = {b.x, b.y, b.z, a.x, a.y, a.z};
        if (auto it = m_known.find(key); it != m_known.end())
            return it->second;
        const double d = m_vessel->Distance(a.x / m_object.radius, a.y, b.x / m_object.radius, b.y);
        if (m_known.size() >= kMaxKnown)
            m_known.clear();
        m_known.emplace(key, d);
        return d;
    }
    case ObjectShape::Sphere: {
        const double lon1 = a.x * kDeg, lat1 = a.y * kDeg, lon2 = b.x * kDeg, lat2 = b.y * kDeg;
        const double s = std::sin((lat2 - lat1) / 2.0);
        const double t = std::sin((lon2 - lon1) / 2.0);
        const double h = s * s + std::cos(lat1) * std::cos(lat2) * t * t;
        return 2.0 * m_object.radius * std::asin(std::min(1.0, std::sqrt(h)));
    }
    case ObjectShape::Cone:
        return ConeDistance(a, b);
    case ObjectShape::Line:
        return std::fabs(a.x - b.x);
    case ObjectShape::Volume:
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    return 0.0;
}

} // namespace zkdrv
