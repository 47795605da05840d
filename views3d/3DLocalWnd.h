// The 3-D location window: the events located by one location group on a model of the tested
// object (cylinder with heads, sphere, vessel head, cone, box or a mesh), counted in cells, with
// the sensors and the zones lit by alarms. Its group writes the model parameters, sets the model
// up and hands over each located event.
#pragma once

#include "3DView.h"

#include "location/LocRecords.h"

#include <vector>

struct TAGLocCritData;

class C3DLocalWnd : public C3DView
{
    Q_OBJECT
public:
    C3DLocalWnd();
    ~C3DLocalWnd() override;

    bool SetupModel();
    void AddLocatedPoint(int32_t x, int32_t y, int32_t z, int redraw);
    void LightZone(const TAGLocCritData* zone);
    void ExtinguishZone(const TAGLocCritData* zone);
    bool GetMeshFileName(QString* out) const;
    void ViewCommand(int command);

    std::vector<CLocalPoint> m_arrPoints;
    std::vector<CLocalPoint3D> m_arrPoints3D;
    uint32_t m_nSensors = 0;
    uint32_t m_nLength = 0;
    uint32_t m_nRadius = 0;
    uint32_t m_nWidth = 0;
    int32_t m_nOffsetX = 0;
    int32_t m_nOffset2 = 0;
    int32_t m_nX0 = 0, m_nY0 = 0;
    uint32_t m_nHead1 = 0;
    uint32_t m_nHead2 = 0;
    uint32_t m_nDisplayParam = 0;
    int32_t m_nMarkerSize = 10;
    int32_t m_nSchemeKind = 2;
    int32_t m_nPointStyle = POINT3D_CELLS;

protected:
    int OnCreate() override;
};
