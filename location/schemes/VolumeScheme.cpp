/*
 * Keeps sensor positions as flat coordinates: box edges, or arc lengths on an unrolled cylinder or
 * sphere. Both automatic layouts work straight on m_aPoints and leave a list alone as soon as one
 * sensor is off the origin. The import writes to the same list, but only after IsPointInside
 * accepts the line. Scheme, dimensions and arcs are read from the members at each call, so they
 * must be set beforehand.
 */
#include "VolumeScheme.h"

#include "LinearScheme.h"

#include "location/setup/SensorCoordFile.h"

#include "common/TextField.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Height is not looked at, and an empty list counts as unplaced.
bool Unplaced(const std::vector<CLocalPoint3D>& p)
{
    return std::all_of(p.begin(), p.end(), [](const CLocalPoint3D& q) { return q.nX == 0 && q.nY == 0; });
}

// A step round the circumference for n points; 0 for none, so that nothing divides by zero.
int32_t Step(double R, int64_t n)
{
    // For example, R = 1000 and n = 4 give 6283.19 / 4, rounded to 1571.
    return n > 0 ? RoundToInt(2 * kPi * R / double(n)) : 0;
}

} // namespace

bool CVolumeScheme::IsPointInside(int64_t x, int64_t y, int64_t z) const
{
    if (z < 0)
        return false;
    switch (m_nScheme) {
    case SCHEME_VOLUME: return !(x < 0 || y < 0 || x > m_nLength || y > m_nWidth || z > m_nHeight);
    case SCHEME_SPHERE:
        return !(x < 0 || double(x) > 2 * kPi * m_nRadius || std::fabs(double(y)) > kPi / 2 * m_nRadius);
    // x = 0 is the left end of the shell, so the left pole lies at -m_nArcLeft. With length 10000
    // and arcs 1000 and 500 the shell is 7000 long, and the upper limit 10000 - 2000 - 500 = 7500
    // is the right pole.
    case SCHEME_CYLINDER:
        return !(x < -int64_t(m_nArcLeft) || x > int64_t(m_nLength) - 2 * int64_t(m_nArcLeft) - m_nArcRight ||
                 std::fabs(double(y)) > kPi * m_nRadius);
    default: return true;
    }
}

// Compares each pair once by squared straight-line distance and takes a single root at the end.
// Differences are formed in double, so 32-bit coordinates can't overflow. Fewer than two sensors
// give 0.
uint32_t CVolumeScheme::GetMaxSensorDistance() const
{
    double best = 0;
    for (size_t i = 0; i < m_aPoints.size(); ++i)
        for (size_t j = i + 1; j < m_aPoints.size(); ++j) {
            const double dx = double(m_aPoints[i].nX) - m_aPoints[j].nX, dy = double(m_aPoints[i].nY) - m_aPoints[j].nY,
                         dz = double(m_aPoints[i].nZ) - m_aPoints[j].nZ;
            best = std::max(best, dx * dx + dy * dy + dz * dz);
        }
    return uint32_t(RoundToInt(std::sqrt(best)));
}

bool CVolumeScheme::PlaceSphereSensors()
{
    if (!Unplaced(m_aPoints))
        return false;
    m_nMaxVelocity = uint32_t(RoundToInt(1.2 * m_nVelocity));
    // Arcs for 90, about 35.26 and 45 degrees; the middle one is the latitude of a cube's corners.
    const double R = m_nRadius, q = kPi / 2 * R, g = std::asin(1 / std::sqrt(3.0)) * R, e = kPi / 4 * R;
    for (size_t k = 0; k < m_aPoints.size(); ++k) {
        CLocalPoint3D& p = m_aPoints[k];
        // The first eight sensors are the corners of a cube: two per quarter turn, the even index
        // south and the odd one north.
        if (k < 8) {
            p.nX = RoundToInt(double(k / 2) * q);
            p.nY = RoundToInt(double(2 * int(k % 2) - 1) * g);
            continue;
        }
        const size_t j = k - 8;
        // Next come the six face centres: four on the equator, halfway between the corner
        // longitudes, then the south and north poles. The last twelve are the edge midpoints, four
        // on the equator and eight at 45 degrees north or south. A coordinate not assigned here is
        // still 0 from the check above.
        if (j < 4)
            p.nX = RoundToInt(double(j) * q + e);
        else if (j == 4)
            p.nY = -RoundToInt(q);
        else if (j == 5)
            p.nY = RoundToInt(q);
        else if (j < 10)
            p.nX = RoundToInt(double(j - 6) * q);
        else if (j < 18) {
            p.nX = RoundToInt(double((j - 10) / 2) * q + e);
            p.nY = RoundToInt(double(2 * int((j - 10) % 2) - 1) * e);
        }
    }
    return true;
}

bool CVolumeScheme::PlaceCylinderSensors()
{
    if (!Unplaced(m_aPoints))
        return false;
    const int32_t nb = std::max(m_nBelts, 1);
    const double R = m_nRadius;
    const int32_t mL = m_nArcLeft, mR = m_nArcRight;
    const int32_t shell = m_nLength - 2 * (mL + mR);
    const int32_t h = RoundToInt(kPi * R);
    int32_t step = 0, first = 0;
    // With shell 6000 and three belts, edge belts lie at 0, 3000 and 6000; otherwise the step is
    // 2000 and they lie at 1000, 3000 and 5000.
    if (m_bEdgeBelts) {
        step = nb > 1 ? RoundToInt(double(shell) / (nb - 1)) : 0;
    } else {
        step = RoundToInt(double(shell) / nb);
        first = RoundToInt(step / 2.0);
    }
    int64_t nS = 0, nL = 0, nR = 0;
    for (const CLocalPoint3D& p : m_aPoints) {
        nS += p.nImage == 0;
        nL += p.nImage == 1 || p.nImage == 5;
        nR += p.nImage == 2 || p.nImage == 5;
    }
    const int32_t sL = Step(R, nL), sR = Step(R, nR);
    const int32_t n = nb + (mR == 0 ? 1 : 0) + (mL == 0 ? 1 : 0);
    // A head reserves the belt at its end, so image 0 sensors share the n - 2 remaining belts.
    // Eleven sensors on three such belts give 4 each, filled as 4, 4 and 3.
    const int64_t p = n > 2 ? RoundToInt(double(nS) / (n - 2)) : nS;
    std::vector<std::vector<size_t>> belts(static_cast<size_t>(nb));
    int32_t b = mL != 0 ? 1 : 0;
    const int32_t usable = n - (mL == 0 ? 1 : 0) - 1;
    int32_t tL = 0, tR = 0;
    for (size_t i = 0; i < m_aPoints.size(); ++i) {
        CLocalPoint3D& q = m_aPoints[i];
        switch (q.nImage) {
        case 0:
            if (b < usable && b < nb) {
                belts[size_t(b)].push_back(i);
                if (int64_t(belts[size_t(b)].size()) >= std::max<int64_t>(p, 1))
                    ++b;
            } else {
                q.nX = q.nY = 0;
            }
            break;
        case 1:
            q.nY = h - tL;
            tL += sL;
            q.nX = first;
            belts[0].push_back(i);
            break;
        case 2:
            // Starts half a step lower than the left belt, so that the two are staggered.
            q.nY = h - tR - sR / 2;
            tR += sR;
            q.nX = shell - first;
            belts[size_t(nb - 1)].push_back(i);
            break;
        case 3: q.nX = -mL, q.nY = 0; break;
        case 4: q.nX = shell + mR, q.nY = 0; break;
        case 5:
            q.nY = h - tL;
            tL += sL;
            tR += sR;
            q.nX = first;
            belts[0].push_back(i);
            // With a single belt both ends are belt 0, and the sensor must not be listed there
            // twice.
            if (nb > 1)
                belts[size_t(nb - 1)].push_back(i);
            break;
        default: break;
        }
    }
    if (n > 2) {
        const int32_t last = n - ((mL == 0 && mR == 0) ? 1 : 0) - 1;
        for (int32_t v = mL != 0 ? 1 : 0; v < last && v < nb; ++v) {
            const auto& list = belts[size_t(v)];
            if (list.empty())
                continue; // an empty belt never divides
            const int32_t s = Step(R, int64_t(list.size()));
            for (size_t k = 0; k < list.size(); ++k) {
                // Odd belts are shifted by half a step. With R = 1000 and four sensors, an even
                // belt gets y = 3142, 1571, 0, -1571 and an odd one 2357, 786, -785, -2356.
                const int32_t x = first + v * step, y = h - int32_t(k) * s - (v % 2 == 1 ? s / 2 : 0);
                const int32_t channel = m_aPoints[list[k]].nChannel;
                for (CLocalPoint3D& q : m_aPoints)
                    if (q.nChannel == channel) {
                        q.nX = x;
                        q.nY = y;
                        break;
                    }
                m_aPoints[list[k]].nX = x;
                m_aPoints[list[k]].nY = y;
            }
        }
    }
    // Mirrors the finished x values end for end, so it has to follow all placing.
    if (m_bVertical)
        for (CLocalPoint3D& q : m_aPoints)
            q.nX = shell - q.nX;
    return true;
}

CVolumeScheme::SImport CVolumeScheme::Import(const QString& path,
                                             const std::function<QString(int32_t, int32_t)>& fullName)
{
    SImport result;
    // The text as UTF-16 (by its byte-order mark), UTF-8 or ANSI, line ends removed.
    QStringList lines;
    if (!CSensorCoordFile::ReadLines(path, &lines))
        return result;
    result.opened = true;
    const QChar sep = CSensorCoordFile::Separator(path);
    // The sensor lookup of the linear scheme, over a 2-D view of the sensors (channel and image).
    std::vector<CLocalPoint> names;
    // Same order as m_aPoints, so the index found here is valid there too.
    for (const CLocalPoint3D& p : m_aPoints)
        names.push_back({p.nChannel, p.nImage, 0, 0, 0});
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    for (int n = 1; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(sep);
        const int i = CLinearScheme::FindSensor(f[0], names, fullName);
        int64_t v[3] = {};
        // The size check protects f[k + 1] below; fields after the fourth are ignored.
        bool ok = i >= 0 && f.size() >= 4;
        for (int k = 0; ok && k < 3; ++k) {
            const auto m = number.match(f[k + 1]);
            // A number too long for 64 bits is a bad line, never a 0.
            ok = m.hasMatch();
            if (ok)
                v[k] = m.captured(1).toLongLong(&ok);
        }
        // A bad line doesn't undo earlier ones. If a sensor is named twice, the later line wins
        // and both count as taken.
        if (!ok || !IsPointInside(v[0], v[1], v[2])) {
            result.skipped << QString::number(n + 1);
            continue;
        }
        m_aPoints[size_t(i)].nX = int32_t(v[0]);
        m_aPoints[size_t(i)].nY = int32_t(v[1]);
        m_aPoints[size_t(i)].nZ = int32_t(v[2]);
        ++result.taken;
    }
    return result;
}
