// The location the frame tests open: one planar group "Plate", a square of 1000 mm on channels 0-2
// with the sensors in three corners, written as a location settings file.
#pragma once

#include "location/Group.h"
#include "location/LocRecords.h"
#include "location/LocSetupData.h"

#include <QString>
#include <QStringList>

inline CGroup PlateGroup()
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = QStringLiteral("Plate");
    r.m_nLength = r.m_nWidth = 1000;
    r.m_nChannels = 3;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    r.m_nZones = 1;
    return r;
}

// A volumetric group "Box" of 1000 x 800 x 600 mm located by four sensors in its corners, the
// fourth on the channel given.
inline CGroup BoxGroup(uint32_t fourthChannel = 3)
{
    CGroup box;
    box.m_nType = LOC_TYPE_VOLUME;
    box.m_strName = QStringLiteral("Box");
    box.m_nLength = 1000;
    box.m_nWidth = 800;
    box.m_nHeight = 600;
    box.m_nChannels = 4;
    box.m_aPoints3D = {{0, 0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0, 0}, {2, 0, 0, 800, 0, 0}, {fourthChannel, 0, 0, 0, 600, 0}};
    return box;
}

// True when the file was written.
inline bool WritePlateLocation(const QString& path)
{
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_pGroups = {PlateGroup()};
    return setup.SaveFile(path) == 1;
}
