// A vessel group's 3-D model window takes its model from the group's map scheme: the cylinder's
// and the cone's length and radius whatever their orientation, the heads' lengths, the cone's rim
// radii from the rims' half circumferences, the sphere's sectors, and a head without depth.
#include "views3d/3DLocalWnd.h"
#include "views3d/LocGroup3DWindows.h"

#include <gtest/gtest.h>

TEST(LocGroup3DWindows, ModelFromTheMapScheme)
{
    struct Case {
        const char* name;
        int kind;
        int32_t length, width, ring1, ring2, variant;
        uint32_t wantLength, wantRadius, wantHead1, wantHead2;
    };
    const Case cases[] = {
        {"cylinder lying", LOC_TYPE_CYLINDER, 3000, 500, 200, 300, 0, 3000, 500, 200, 300},
        {"cylinder standing", LOC_TYPE_CYLINDER, 500, 3000, 200, 0, 1, 3000, 500, 200, 0},
        {"cone lying", LOC_TYPE_CONE, 2000, 800, 1571, 2513, 0, 2000, 800, 500, 800},
        {"cone standing", LOC_TYPE_CONE, 800, 2000, 1571, 2513, 1, 2000, 800, 500, 800},
        {"sphere in sectors", LOC_TYPE_SPHERE, 6283, 1000, 6, 0, 0, 6283, 1000, 6, 0},
        {"head", LOC_TYPE_BOTTOM, 300, 1200, 0, 1200, 0, 300, 1200, 0, 0},
        {"head without depth", LOC_TYPE_BOTTOM, 0, 1200, 0, 1200, 0, 10, 1200, 0, 0},
    };
    const CLocalPoint points[2] = {{0, 1, 100, 200, 0xFF}, {1, 2, 300, 400, 0xFF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLocSchemeSetup s;
        s.nType = c.kind;
        s.nLength = c.length;
        s.nWidth = c.width;
        s.nRing1 = c.ring1;
        s.nRing2 = c.ring2;
        s.nVariant = c.variant;
        s.nSensorSize = 5;
        s.nShiftX = 7;
        s.nShiftY = -3;
        s.nCutoff = 150;
        s.pPoints = points;
        s.nPoints = 2;
        C3DLocalWnd w;
        CLocGroup3DWindows::FillFromScheme(w, c.kind, s, 2);
        EXPECT_EQ(w.m_nSchemeKind, c.kind);
        EXPECT_EQ(w.m_nLength, c.wantLength);
        EXPECT_EQ(w.m_nRadius, c.wantRadius);
        EXPECT_EQ(w.m_nHead1, c.wantHead1);
        EXPECT_EQ(w.m_nHead2, c.wantHead2);
        EXPECT_EQ(w.m_nSensors, 2u);
        EXPECT_EQ(w.m_nMarkerSize, 5);
        EXPECT_EQ(w.m_nX0, 7);
        EXPECT_EQ(w.m_nY0, -3);
        EXPECT_EQ(w.m_nDisplayParam, 150u);
        ASSERT_EQ(w.m_arrPoints.size(), 2u);
        EXPECT_EQ(w.m_arrPoints[1].nX, 300);
    }
}
