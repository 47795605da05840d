// The volumetric scheme's coordinates: valid points by scheme, the largest sensor distance, the
// layouts of an unplaced sphere and cylinder, and the import with every line checked.
#include "VolumeScheme.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

std::vector<CLocalPoint3D> Unplaced(int n, int32_t code = 0)
{
    std::vector<CLocalPoint3D> out;
    for (int32_t ch = 0; ch < n; ++ch)
        out.push_back({ch, code, 0, 0, 0, 0});
    return out;
}

TEST(VolumeScheme, PointsInsideEachScheme)
{
    CVolumeScheme box;
    box.m_nScheme = CVolumeScheme::SCHEME_VOLUME;
    box.m_nLength = 1000, box.m_nWidth = 500, box.m_nHeight = 300;
    CVolumeScheme sphere;
    sphere.m_nScheme = CVolumeScheme::SCHEME_SPHERE;
    sphere.m_nRadius = 1000;
    CVolumeScheme cyl;
    cyl.m_nScheme = CVolumeScheme::SCHEME_CYLINDER;
    cyl.m_nRadius = 500, cyl.m_nLength = 5000, cyl.m_nArcLeft = 600, cyl.m_nArcRight = 700;
    struct Case {
        const CVolumeScheme* s;
        int64_t x, y, z;
        bool inside;
    };
    const Case cases[] = {
        {&box, 1000, 500, 300, true},   {&box, 0, 0, 0, true},        {&box, 1001, 0, 0, false},
        {&box, 0, 0, -1, false},        {&box, 0, 501, 0, false},     {&box, 0, 0, 301, false},
        {&sphere, 6283, 1570, 0, true}, {&sphere, 6284, 0, 0, false}, {&sphere, 0, -1571, 0, false},
        {&sphere, 0, 0, -1, false},     {&cyl, -600, 0, 0, true},     {&cyl, -601, 0, 0, false},
        {&cyl, 3100, 1570, 5, true},    {&cyl, 3101, 0, 0, false},    {&cyl, 0, 1571, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.s->IsPointInside(c.x, c.y, c.z), c.inside) << c.x << " " << c.y << " " << c.z;
    box.m_aPoints = {{0, 0, 0, 0, 0, 0}, {1, 0, 300, 400, 0, 0}, {2, 0, 0, 0, 120, 0}};
    EXPECT_EQ(box.GetMaxSensorDistance(), 514u); // (300, 400, 0) to (0, 0, 120)
    box.m_aPoints.resize(1);
    EXPECT_EQ(box.GetMaxSensorDistance(), 0u);
}

TEST(VolumeScheme, SphereAndCylinderLayouts)
{
    CVolumeScheme sphere;
    sphere.m_nScheme = CVolumeScheme::SCHEME_SPHERE;
    sphere.m_nRadius = 1000;
    sphere.m_nVelocity = 3000;
    sphere.m_aPoints = Unplaced(28);
    ASSERT_TRUE(sphere.PlaceSphereSensors());
    EXPECT_EQ(sphere.m_nMaxVelocity, 3600u);
    const int32_t g = 615; // asin(1 / sqrt 3) R, rounded
    EXPECT_EQ(sphere.m_aPoints[0].nX, 0);
    EXPECT_EQ(sphere.m_aPoints[0].nY, -g);
    EXPECT_EQ(sphere.m_aPoints[3].nX, 1571);
    EXPECT_EQ(sphere.m_aPoints[3].nY, g);
    EXPECT_EQ(sphere.m_aPoints[8].nX, 785);  // equator, 45 degrees
    EXPECT_EQ(sphere.m_aPoints[12].nY, -1571); // south pole
    EXPECT_EQ(sphere.m_aPoints[13].nY, 1571);
    EXPECT_EQ(sphere.m_aPoints[19].nY, 785);
    EXPECT_EQ(sphere.m_aPoints[26].nX, 0); // the 27th on stay at (0, 0)
    EXPECT_EQ(sphere.m_aPoints[27].nY, 0);
    EXPECT_FALSE(sphere.PlaceSphereSensors()); // placed sensors never move again

    // A cylinder without heads, three belts of three sensors each.
    CVolumeScheme cyl;
    cyl.m_nScheme = CVolumeScheme::SCHEME_CYLINDER;
    cyl.m_nRadius = 500, cyl.m_nLength = 3000, cyl.m_nBelts = 3;
    cyl.m_aPoints = Unplaced(9);
    ASSERT_TRUE(cyl.PlaceCylinderSensors());
    EXPECT_EQ(cyl.m_aPoints[0].nX, 500);
    EXPECT_EQ(cyl.m_aPoints[0].nY, 1571);
    EXPECT_EQ(cyl.m_aPoints[3].nX, 1500);
    EXPECT_EQ(cyl.m_aPoints[3].nY, 1571 - 523); // odd belt: half a step of 1047
    EXPECT_EQ(cyl.m_aPoints[8].nX, 2500);
    // More belts than sensors: the empty belts are skipped, nothing divides by zero.
    CVolumeScheme sparse = cyl;
    sparse.m_nBelts = 6;
    sparse.m_aPoints = Unplaced(2);
    ASSERT_TRUE(sparse.PlaceCylinderSensors());
    EXPECT_EQ(sparse.m_aPoints[0].nX, 250);
    EXPECT_EQ(sparse.m_aPoints[1].nX, 750);
    EXPECT_EQ(sparse.m_aPoints[1].nY, 0); // alone on its odd belt: half of a whole turn down
}

TEST(VolumeScheme, ImportChecksEveryLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.CSV"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("name;x;y;z\n"
            "3;100;200;300\n" // channel 3 counted from 1
            "0;1;1;1\n"       // no sensor
            "1;100;200;-5\n"  // below the box
            "2;abc;1;1\n"     // not a number
            "2;10;20;30\n"
            "1;99999999999999999999;1;1\n"); // too long a number: skipped, never a 0
    f.close();
    CVolumeScheme box;
    box.m_nLength = 1000, box.m_nWidth = 500, box.m_nHeight = 400;
    box.m_aPoints = Unplaced(3);
    const auto r = box.Import(path, {});
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.taken, 2);
    EXPECT_EQ(r.skipped, (QStringList{"3", "4", "5", "7"}));
    EXPECT_EQ(box.m_aPoints[2].nX, 100);
    EXPECT_EQ(box.m_aPoints[2].nZ, 300);
    EXPECT_EQ(box.m_aPoints[1].nY, 20);
    EXPECT_EQ(box.m_aPoints[0].nZ, 0);
    EXPECT_FALSE(box.Import(dir.filePath(QStringLiteral("none.txt")), {}).opened);
}

} // namespace
