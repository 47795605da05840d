// The combined sphere dialog with its rotating view on an X server: a new group of eight sensors
// opens with the cube's vertices placed and its zones built, the view draws the grey sphere with
// the sensors in their colours, and in the zone editor the zones' colours appear on the sphere.
#include "../setup/SetupTestKit.h"

#include "SphereCombinedDetailDlg.h"
#include "SphereView.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

int Count(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

bool Reddish(QRgb c)
{
    return qRed(c) > 40 && qRed(c) > 2 * qGreen(c) + 10 && qRed(c) > 2 * qBlue(c) + 10;
}

class CombinedSphere : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dlg = std::make_unique<CSphereCombinedDetailDlg>();
        dlg->m_nSensors = 8;
        for (int i = 0; i < 8; ++i)
            dlg->m_arrPoints.push_back({i, 0, 0, 0, 0x0000FF}); // every sensor red
        dlg->m_nZoneShape = 0;
        dlg->m_nRadius = 1000;
        dlg->m_nSensorSize = 10;
        dlg->resize(1000, 650);
        dlg->OnInitDialog();
        dlg->show();
        QApplication::processEvents();
    }
    QImage Frame()
    {
        dlg->m_pView->Render(0, 0, 0);
        return dlg->m_pView->grabFramebuffer();
    }
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
    std::unique_ptr<CSphereCombinedDetailDlg> dlg;
};

TEST_F(CombinedSphere, OpensWithTheCubeVerticesAndDrawsTheSphere)
{
    EXPECT_EQ(dlg->ZoneCount(), 6u);
    EXPECT_EQ(dlg->m_arrPoints[3].nX, 1571);
    EXPECT_EQ(dlg->m_arrPoints[3].nY, 785);
    EXPECT_TRUE(dlg->m_pView->AutoRotation());
    dlg->Click(1459); // the rotation stops
    EXPECT_FALSE(dlg->m_pView->AutoRotation());
    const QImage plain = Frame();
    ASSERT_FALSE(plain.isNull());
    const int lit = Count(plain, [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) > 30; });
    EXPECT_GT(lit, plain.width() * plain.height() / 20); // the sphere fills much of the view
    EXPECT_GT(Count(plain, Reddish), 0);                 // the sensor markers glow red
    const int redBefore = Count(plain, Reddish);
    dlg->Click(1291); // the zones, in their first corner's colour, are painted on the sphere
    const QImage zones = Frame();
    EXPECT_GT(Count(zones, Reddish), redBefore * 5);
    const QString dir = qEnvironmentVariable("ZK_SHOTS");
    if (!dir.isEmpty()) {
        zones.save(dir + QStringLiteral("/sphere_view.png"));
        dlg->grab().save(dir + QStringLiteral("/combined.png"));
    }
}

TEST_F(CombinedSphere, ApplyKeepsSensorsOnTheSphere)
{
    dlg->Click(1459);
    const struct {
        int lon, lat;
        bool accepted;
    } cases[] = {{6283, 0, true}, {6284, 0, false}, {0, 1570, true}, {0, -1571, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        boxes.Clear();
        dlg->Ctl<QLineEdit>(1233)->setText(QString::number(c.lon));
        dlg->Ctl<QLineEdit>(1236)->setText(QString::number(c.lat));
        dlg->Click(1234);
        EXPECT_EQ(boxes.texts.isEmpty(), c.accepted) << c.lon << "," << c.lat;
    }
}

} // namespace
