// The location searches run SSE code that calls the maths library; on processors with AVX its
// functions pay a state transition on every call while the upper halves of the vector registers
// are in use, and the Qt library leaves them in use after hashing a long key. Each search marks them
// unused where it begins, so they are unused when it returns. Skipped where the processor cannot
// tell, or the Qt library's hash leaves the state unused.
#include "location/ConeDevelop.h"
#include "location/SimplexLocator.h"
#include "location/SphereGrid.h"
#include "location/VesselModel.h"

#include "common/VectorState.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QString>

#include <functional>
#include <numbers>
#include <vector>

namespace
{

bool DirtyTheStateAsQtDoes()
{
    QHash<QString, int> byText;
    for (int i = 0; i < 8; ++i)
        byText.insert(QStringLiteral("a key longer than sixteen bytes %1").arg(i), i);
    return zk::UpperVectorStateInUse();
}

TEST(LocationSearches, LeaveTheUpperVectorStateUnused)
{
    if (!DirtyTheStateAsQtDoes())
        GTEST_SKIP() << "the state in use cannot be seen or made here";
    constexpr double kPi = std::numbers::pi;

    CConeDevelop cone;
    ASSERT_TRUE(cone.Setup(1000, 1000, 2000));

    CSimplexLocator simplex;
    simplex.Setup(2000, 1000, 1000, 5000);
    const double boxSensors[4][3] = {{0, 0, 0}, {2000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}};
    const double boxTimes[4] = {100, 300, 200, 210};

    CSphereGrid sphere;
    std::vector<CLocalPoint3D> sphereSensors;
    for (int k = 0; k < 4; ++k)
        sphereSensors.push_back({k, 0, int32_t(k * 3000), int32_t(k % 2 ? 600 : -600), 0, 0});
    ASSERT_TRUE(sphere.Init(2000, 50, 3.0, 3060, sphereSensors, 10000));
    CSphereGrid::Hit sphereHits[3] = {{0, 0, 0}, {100, 1, 0}, {150, 2, 0}};

    CVesselParams vp;
    vp.m_dRadius = 500;
    vp.m_dShellLength = 1000;
    vp.m_dVelLow = vp.m_dVelHigh = 3000;
    vp.m_dCellSize = 50;
    vp.m_dMaxArea = 10;
    for (int k = 0; k < 4; ++k)
        vp.m_pSensors.push_back({VESSEL_FROM_SEAM1, k % 2 ? 200.0 : 800.0, k * kPi / 2 * 500, 0});
    CVesselModel vessel;
    ASSERT_TRUE(vessel.Init(vp));
    CVesselHit vesselHits[3] = {{0, 0, 0}, {1, 50, 0}, {2, 80, 0}};

    const struct {
        const char* name;
        std::function<void()> run;
    } searches[] = {
        {"cone development",
         [&] {
             ZPOINT p{300, 400};
             cone.ToConeCoords(p, 0);
         }},
        {"simplex search", [&] { simplex.Locate(boxSensors, boxTimes, 4); }},
        {"sphere grid",
         [&] {
             CSphereGrid::Result r;
             sphere.LocateOnGrid(sphereHits, 3, &r);
         }},
        {"vessel model", [&] { vessel.Locate(vesselHits, 3); }},
    };
    for (const auto& s : searches) {
        ASSERT_TRUE(DirtyTheStateAsQtDoes()) << s.name;
        s.run();
        EXPECT_FALSE(zk::UpperVectorStateInUse()) << s.name;
    }
}

} // namespace
