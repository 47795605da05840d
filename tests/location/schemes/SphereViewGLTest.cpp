// The combined sphere dialog with its rotating view on an X server: a new group of eight sensors
// opens with the cube's vertices placed and its zones built, the view draws the grey sphere with
// the sensors in their colours, and in the zone editor the zones' colours appear on the sphere;
// the names of the sensors on the near side show on the screen and in a grab of the dialog.
#include "../setup/SetupTestKit.h"
#include "PixelCount.h"

#include "SphereCombinedDetailDlg.h"
#include "SphereView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    QImage Frame()
    {
        dlg->m_pView->Render(0, 0, 0);
        return dlg->m_pView->grabFramebuffer();
    }
    // What the X server shows of the view once it has drawn its next frame.
    QImage OnScreen()
    {
        QSignalSpy swapped(dlg->m_pView, &QOpenGLWidget::frameSwapped);
        dlg->m_pView->update();
        EXPECT_TRUE(swapped.wait(20000));
        const QRect r(dlg->m_pView->mapToGlobal(QPoint(0, 0)), dlg->m_pView->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The view's part of a grab of the whole dialog (as it is copied or printed).
    QImage Grabbed()
    {
        return dlg->grab(QRect(dlg->m_pView->mapTo(dlg.get(), QPoint(0, 0)), dlg->m_pView->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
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

TEST_F(CombinedSphere, NamesOfTheNearSensorsShowOnTheScreenAndInAGrab)
{
    dlg->Click(1459);
    // Longitude 0 faces the eye at the start; sensor 1 sits on the far side.
    dlg->m_arrPoints[0].nX = 0;
    dlg->m_arrPoints[0].nY = 0;
    dlg->m_arrPoints[1].nX = 3142;
    dlg->m_arrPoints[1].nY = 0;
    CSphereView* view = dlg->m_pView;
    view->m_fAngleX = -90;
    view->m_fAngleY = 0;
    view->m_fAngleZ = -90;
    const QImage screen = OnScreen(), grabbed = Grabbed();
    const QString dir = qEnvironmentVariable("ZK_SHOTS");
    if (!dir.isEmpty()) {
        screen.save(dir + QStringLiteral("/sphere_names_screen.png"));
        grabbed.save(dir + QStringLiteral("/sphere_names_grab.png"));
    }
    const std::vector<CSphereView::SLabel> labels = view->Labels();
    const auto named = [&](const char* text) {
        return std::find_if(labels.begin(), labels.end(),
                            [&](const CSphereView::SLabel& l) { return l.text == QLatin1String(text); });
    };
    ASSERT_NE(named("01"), labels.end());
    EXPECT_EQ(named("02"), labels.end()); // hidden by the sphere
    const CSphereView::SLabel& label = *named("01");
    EXPECT_NEAR(label.pos.x(), view->width() / 2.0, 3);

    // The name alone, drawn where the view writes it: beside (a pixel's rounding) every solid
    // pixel of its glyphs the names' grey must show, on the screen and in a grab of the dialog.
    QImage mask(screen.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDotsPerMeterX(qRound(view->logicalDpiX() / 0.0254)); // the font as large as on the screen
    mask.setDotsPerMeterY(qRound(view->logicalDpiY() / 0.0254));
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setFont(view->font());
        p.setPen(Qt::black);
        p.drawText(label.pos, label.text);
    }
    const auto grey = [](const QImage& image, int x, int y) {
        if (!image.valid(x, y))
            return false;
        const QRgb c = image.pixel(x, y);
        return std::abs(qRed(c) - 128) <= 30 && std::abs(qGreen(c) - 128) <= 30 &&
               std::abs(qBlue(c) - 128) <= 30;
    };
    const auto shown = [&](const QImage& image) {
        int glyphs = 0, near = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (qAlpha(mask.pixel(x, y)) > 220) {
                    ++glyphs;
                    bool found = false;
                    for (int dy = -1; dy <= 1 && !found; ++dy)
                        for (int dx = -1; dx <= 1 && !found; ++dx)
                            found = grey(image, x + dx, y + dy);
                    near += found;
                }
        EXPECT_GT(glyphs, 10);
        return glyphs ? 100 * near / glyphs : 0;
    };
    EXPECT_GT(shown(screen), 90) << "per cent of the name's pixels on the screen";
    EXPECT_GT(shown(grabbed), 90) << "per cent of the name's pixels in the grab";
}

} // namespace
