// The sensor coordinates of the volumetric scheme, without a window: which points are valid in
// the box, on the unrolled cylinder or on the sphere's longitude-latitude net, the largest sensor
// distance, the automatic layouts of an unplaced sphere or cylinder, and the import of coordinates
// from a text file (every line checked like a typed point, bad lines reported).
#pragma once

#include "location/LocRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CVolumeScheme
{
public:
    enum : int32_t { SCHEME_VOLUME = 0, SCHEME_CYLINDER = 1, SCHEME_SPHERE = 2 };

    bool IsPointInside(int64_t x, int64_t y, int64_t z) const;
    uint32_t GetMaxSensorDistance() const;
    // Only when every sensor is at (0, 0); true when they were placed. The sphere's layout also
    // raises the maximum velocity to 1.2 times the velocity.
    bool PlaceSphereSensors();
    bool PlaceCylinderSensors();

    struct SImport {
        bool opened = false;
        int taken = 0;
        QStringList skipped; // line numbers, the header counted as 1
    };
    // ';' separates the fields of a ".csv" file, '|' those of others; the first line is a header.
    // The first field names the sensor ("3", "3(2)" or its full name), then x, y and z in mm.
    SImport Import(const QString& path, const std::function<QString(int32_t channel, int32_t image)>& fullName);

    int32_t m_nScheme = SCHEME_VOLUME;
    std::vector<CLocalPoint3D> m_aPoints; // the sensors
    int32_t m_nLength = 0, m_nWidth = 0, m_nHeight = 0; // box; cylinder: unrolled length U and radius R (height)
    int32_t m_nRadius = 0;                             // sphere and cylinder radius R
    int32_t m_nArcLeft = 0, m_nArcRight = 0;           // cylinder: meridian arcs of the heads (0 without)
    int32_t m_nBelts = 1;
    int32_t m_bEdgeBelts = 0;
    int32_t m_bVertical = 0;
    uint32_t m_nVelocity = 0, m_nMaxVelocity = 0;
};
