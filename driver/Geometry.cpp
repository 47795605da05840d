#include "Geometry.h"

#include <cmath>

namespace zkdrv
{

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
    case ObjectShape::Sphere: {
        const double d2r = M_PI / 180.0;
        const double lon1 = a.x * d2r, lat1 = a.y * d2r, lon2 = b.x * d2r, lat2 = b.y * d2r;
        const double s = std::sin((lat2 - lat1) / 2.0);
        const double t = std::sin((lon2 - lon1) / 2.0);
        const double h = s * s + std::cos(lat1) * std::cos(lat2) * t * t;
        return 2.0 * m_object.radius * std::asin(std::min(1.0, std::sqrt(h)));
    }
    case ObjectShape::Line:
        return std::fabs(a.x - b.x);
    }
    return 0.0;
}

} // namespace zkdrv
