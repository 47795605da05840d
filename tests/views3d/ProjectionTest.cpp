// Forward maps onto the models and picking back from the screen: a developed point is mapped onto
// the model, placed on the screen as the renderer places it, and picked again, in every model
// and orientation, at the start angles and turned. Also the fixed examples of the maps and the
// viewport of each mode.
#include "ModelFixture.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct ViewSetup {
    int mode, orientation;
    int32_t a, c, h1, h2;
    float turnY, turnX, turnZ; // added to the start angles
};

void Prepare(CountingModel& m, const ViewSetup& s)
{
    m.SetGraphMode(s.mode, s.orientation);
    m.ResetPlot(POINT3D_CELLS);
    const TAGSurfaceSensor sensor{0, 0, 10, 10, 0xFF};
    ASSERT_TRUE(m.PreparePixel(s.a, 0, s.c, 1, &sensor, 1, nullptr, 0, 1, 0, 0, 0, 0, s.h1, s.h2, 0));
    m.m_a[0] += s.turnY;
    m.m_a[2] += s.turnX;
    m.m_a[4] += s.turnZ;
    m.m_rcClient[0] = m.m_rcClient[1] = 0;
    m.m_rcClient[2] = 617;
    m.m_rcClient[3] = 517;
}

class PickModel : public CountingModel
{
public:
    using C3DGraphModel::PickAny;
};

// Picks every front-facing developed point of a grid back; counts those checked.
void RoundTrip(PickModel& m, int32_t x0, int32_t x1, int32_t y0, int32_t y1, double tolerance, int& checked)
{
    checked = 0;
    for (int32_t x = x0; x <= x1; x += (x1 - x0) / 12) {
        for (int32_t y = y0; y <= y1; y += (y1 - y0) / 12) {
            TAGPoint3D p;
            if (!m.ProjectSurface(p, x, y))
                continue;
            double qx, qy, depth;
            ASSERT_TRUE(m.ModelToClient(p, qx, qy, &depth));
            // Only the side facing the viewer, away from the silhouette, can be picked exactly.
            // Shells: only the side facing the viewer, away from the silhouette. The head's disc is
            // picked on its plane, within its rim.
            if (m.m_nGraphMode == GRAPH3D_BOTTOM) {
                if (std::hypot(x, y) > 480)
                    continue;
            } else if (depth < 0.7 * std::hypot(p.x, p.y)) {
                continue;
            }
            int32_t px = 0, py = 0;
            SCOPED_TRACE(testing::Message()
                         << "developed (" << x << ", " << y << ") at " << qx << ", " << qy);
            ASSERT_TRUE(m.PickAny(RoundToInt(qx), RoundToInt(qy), py, px, 0));
            EXPECT_NEAR(px, x, tolerance);
            EXPECT_NEAR(py, y, tolerance);
            ++checked;
        }
    }
}

} // namespace

TEST(Projection3D, ForwardThenPickRoundTrips)
{
    struct Case {
        ViewSetup setup;
        int32_t x0, x1, y0, y1;
        double tolerance;
    };
    const Case cases[] = {
        // Cylinder along the screen, start angles and turned about its axis.
        {{GRAPH3D_CYLINDER, 0, 2000, 500, 0, 0, 0, 0, 0}, 100, 1900, -1500, 1500, 12},
        {{GRAPH3D_CYLINDER, 0, 2000, 500, 0, 0, 0, 0, 40}, 100, 1900, -1500, 1500, 12},
        {{GRAPH3D_CYLINDER, 1, 2000, 500, 0, 0, 0, 0, 0}, -1500, 1500, -1900, -100, 12},
        {{GRAPH3D_CYLINDER, 1, 2000, 500, 0, 0, 0, 0, 30}, -1500, 1500, -1900, -100, 12},
        // Vessel head (as its location groups open it) at its start angles and turned about Z; the
        // disc is seen at a slant, so a pixel spans more of it vertically.
        {{GRAPH3D_BOTTOM, 1, 600, 500, 0, 0, 0, 0, 0}, -400, 400, -400, 400, 20},
        {{GRAPH3D_BOTTOM, 1, 600, 500, 0, 0, 0, 0, 50}, -400, 400, -400, 400, 20},
        // Cone (slant 2000, end radii 500 and 300), inside the narrower end's circumference.
        {{GRAPH3D_CONE, 0, 2000, 500, 500, 300, 0, 0, 0}, 100, 1900, -800, 800, 15},
        {{GRAPH3D_CONE, 1, 2000, 500, 500, 300, 0, 0, 0}, -800, 800, -1900, -100, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.setup.mode << " orientation " << c.setup.orientation
                                        << " turned " << c.setup.turnX << "/" << c.setup.turnZ);
        PickModel m;
        Prepare(m, c.setup);
        int checked = 0;
        RoundTrip(m, c.x0, c.x1, c.y0, c.y1, c.tolerance, checked);
        EXPECT_GE(checked, 10);
    }
}

TEST(Projection3D, ZoomedAndPannedPicksFollowTheView)
{
    PickModel m;
    Prepare(m, {GRAPH3D_CYLINDER, 0, 2000, 500, 0, 0, 0, 0, 0});
    m.m_dZoom = 0.5;
    m.m_dPanX = 0.2;
    int checked = 0;
    RoundTrip(m, 500, 1500, 200, 1200, 8, checked);
    EXPECT_GE(checked, 10);
}

TEST(Projection3D, SpherePicksLatitudeAndLongitude)
{
    PickModel m;
    m.SetGraphMode(GRAPH3D_SPHERE, 1);
    m.ResetPlot(POINT3D_CELLS);
    const TAGSurfaceSensor sensor{0, 0, 10, 10, 0xFF};
    ASSERT_TRUE(m.PreparePixel(3142, 0, 1000, 1, &sensor, 1, nullptr, 0, 1, 0, 0, 0, 0, 4, 0, 0));
    m.m_rcClient[2] = 600;
    m.m_rcClient[3] = 600;
    int checked = 0;
    for (int32_t x = 0; x < 6283; x += 400) {
        for (int32_t y = -1400; y <= 1400; y += 350) {
            TAGPoint3D p;
            m.ProjectSurface(p, x, y);
            double qx, qy, depth;
            ASSERT_TRUE(m.ModelToClient(p, qx, qy, &depth));
            if (depth < 0.5)
                continue;
            double lat, lon;
            SCOPED_TRACE(testing::Message() << "developed (" << x << ", " << y << ")");
            ASSERT_TRUE(m.PickSphere(RoundToInt(qx), RoundToInt(qy), lat, lon));
            EXPECT_NEAR(std::sin(lat), p.z, 0.03);
            EXPECT_NEAR(std::cos(lon) * std::cos(lat), p.x, 0.03);
            EXPECT_NEAR(std::sin(lon) * std::cos(lat), p.y, 0.03);
            ++checked;
        }
    }
    EXPECT_GE(checked, 10);
}

TEST(Projection3D, FixedExamplesOfTheMaps)
{
    CountingModel m;
    Prepare(m, {GRAPH3D_BOTTOM, 0, 600, 500, 0, 0, 0, 0, 0});
    TAGPoint3D p;
    // Beyond the rim: refused; clamped just outside the rim and lowered by the excess, or kept.
    const double k = m.m_dK, R = m.m_dR;
    const double far = 1.2 * R / k;
    EXPECT_FALSE(m.ProjectBottom(p, far, 0, 0));
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.005 * R, 1e-5);
    EXPECT_NEAR(p.z, (R - 1.2 * R) + m.m_fExtent / 2, 1e-5);
    EXPECT_FALSE(m.ProjectBottom(p, far, 0, 1));
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.2 * R, 1e-5);
    EXPECT_TRUE(m.ProjectBottom(p, 0, 0, 0));
    EXPECT_FLOAT_EQ(p.z, m.m_fExtent / 2);

    // Sphere with gores: x = 0 off the equator is taken as 0.05, no division by zero.
    CountingModel s;
    s.SetGraphMode(GRAPH3D_SPHERE, 0);
    s.ResetPlot(POINT3D_CELLS);
    const TAGSurfaceSensor sensor{0, 0, 10, 10, 0xFF};
    ASSERT_TRUE(s.PreparePixel(3142, 0, 1000, 1, &sensor, 1, nullptr, 0, 1, 0, 0, 0, 0, 8, 0, 0));
    s.ProjectSphere(p, 0, 700);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(p.z, 700 / s.m_dK, 1e-6);
    s.ProjectSphere(p, 100, 0);
    EXPECT_NEAR(p.x, std::cos(0.1), 1e-6);

    // Cylinder shell: the middle of the developed length is the middle of the model.
    CountingModel c;
    Prepare(c, {GRAPH3D_CYLINDER, 0, 2000, 500, 0, 0, 0, 0, 0});
    c.ProjectCylinder(p, 1000, 0);
    EXPECT_NEAR(p.z, 0, 1e-6);
    EXPECT_NEAR(p.x, c.m_dR, 1e-6);
}

TEST(Projection3D, PicksThatMiss)
{
    PickModel m;
    Prepare(m, {GRAPH3D_CYLINDER, 0, 2000, 500, 0, 0, 0, 0, 0});
    int32_t x, y;
    EXPECT_FALSE(m.PickCylinder(300, 5, y, x, 0)); // above the shell
    // Looking exactly along the axis only the heads could be hit; there are none.
    m.m_a[0] = m.m_a[1] + 90;
    EXPECT_FALSE(m.PickCylinder(300, 250, y, x, 0));
    PickModel cone;
    Prepare(cone, {GRAPH3D_CONE, 0, 2000, 500, 500, 300, 0, 0, 0});
    cone.m_a[0] = cone.m_a[1] + 90;
    EXPECT_FALSE(cone.PickCone(300, 250, y, x, 0));
    // A rubber band whose corners all miss leaves zoom and rotation unchanged.
    Prepare(m, {GRAPH3D_CYLINDER, 0, 2000, 500, 0, 0, 0, 0, 0});
    EXPECT_FALSE(m.ZoomRect(2, 2, 40, 20));
    EXPECT_DOUBLE_EQ(m.m_dZoom, 1.0);
    EXPECT_EQ(m.m_nRotA, 0);
    // A band over the model zooms.
    EXPECT_TRUE(m.ZoomRect(200, 200, 300, 300));
    EXPECT_LT(m.m_dZoom, 1.0);
}

TEST(Projection3D, StartAnglesAndViewports)
{
    struct Case {
        int mode, orientation;
        float y, x, z;
        int vp[4];
    };
    const Case cases[] = {
        {GRAPH3D_CYLINDER, 0, 90, 0, -90, {0, 17, 283, 183}},
        {GRAPH3D_CONE, 1, 0, 90, 180, {0, 17, 283, 183}},
        {GRAPH3D_BOTTOM, 0, 90, -245, 135, {0, 17, 283, 183}},
        {GRAPH3D_SPHERE, 0, 0, -90, -90, {0, 17, 283, 183}},
        {GRAPH3D_VOLUME, 0, 0, -75, 225, {50, 17, 183, 183}},
        {GRAPH3D_VOLUME, 1, 0, 0, 0, {50, 17, 183, 183}},
    };
    for (const Case& c : cases) {
        CountingModel m;
        m.SetGraphMode(c.mode, c.orientation);
        EXPECT_EQ(m.m_a[0], c.y);
        EXPECT_EQ(m.m_a[2], c.x);
        EXPECT_EQ(m.m_a[4], c.z);
        int vp[4];
        ASSERT_TRUE(m.ViewportFor(300, 200, vp));
        EXPECT_EQ(std::vector<int>(vp, vp + 4), std::vector<int>(c.vp, c.vp + 4));
        if (c.mode == GRAPH3D_VOLUME && c.orientation == 1) {
            EXPECT_EQ(m.m_crFrame, 0x242424u);
        }
        EXPECT_EQ(m.AxisTogglesDisabled(), !(c.mode == GRAPH3D_VOLUME && c.orientation == 0));
    }
    CountingModel m;
    m.SetGraphMode(GRAPH3D_CYLINDER, 0);
    int vp[4];
    EXPECT_FALSE(m.ViewportFor(300, 17, vp));
}
