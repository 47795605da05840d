// The volumetric scheme dialog's preview on an X server: the box with its grid and the cylinder
// with domed heads drawn with the sensors glowing in their channels' colours, turned by the scroll
// bars, and the picture variant's background colour; the failures of the GL surface of this
// preview and of the combined sphere dialog's view.
#include "../setup/SetupTestKit.h"
#include "PixelCount.h"

#include "3DDetailesDlg.h"
#include "common/TextField.h"
#include "SphereCombinedDetailDlg.h"
#include "SphereView.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

bool Reddish(QRgb c)
{
    return qRed(c) > 80 && qRed(c) > 2 * qGreen(c) + 10 && qRed(c) > 2 * qBlue(c) + 10;
}

CGroup Group(int type, int n)
{
    CGroup g;
    g.m_nType = type;
    g.m_nChannels = n;
    for (int32_t ch = 0; ch < n; ++ch)
        g.m_aPoints3D.push_back({ch, 0, 0, 0, 0, 0x0000FF}); // every sensor red
    g.m_nVelocity = 3000;
    g.m_nCutoffZone = 9000;
    g.m_nSensorSize = 40;
    return g;
}

QImage Frame(C3DDetailesDlg& dlg)
{
    dlg.m_pPreview->update();
    QApplication::processEvents();
    return dlg.m_pPreview->grabFramebuffer();
}

void Open(C3DDetailesDlg& dlg, const CGroup& g)
{
    dlg.TakeGroup(g, 16);
    dlg.resize(900, 650);
    dlg.OnInitDialog();
    dlg.show();
    dlg.SetCheck(1459, 0);
    dlg.OnAutoRotation();
    QApplication::processEvents();
}

TEST(VolumePreview, BoxAndCylinderDrawn)
{
    EnvScope env;
    BoxRecorder boxes;
    CGroup box = Group(LOC_TYPE_VOLUME, 4);
    box.m_nLength = 3000;
    box.m_nWidth = 2000;
    box.m_nHeight = 1000;
    const int32_t xyz[4][3] = {{0, 0, 0}, {3000, 0, 0}, {0, 2000, 0}, {1500, 1000, 500}};
    for (int i = 0; i < 4; ++i) {
        box.m_aPoints3D[size_t(i)].nX = xyz[i][0];
        box.m_aPoints3D[size_t(i)].nY = xyz[i][1];
        box.m_aPoints3D[size_t(i)].nZ = xyz[i][2];
    }
    CGroup cyl = Group(LOC_TYPE_CYLINDER, 8);
    cyl.m_nAntenna = ANTENNA_ARBITRARY;
    cyl.m_nLength = 3000;
    cyl.m_nWidth = 1000;
    cyl.m_nRowSensors = 4; // the head rims and two belts on the shell
    cyl.m_bHead1 = cyl.m_bHead2 = 1;
    cyl.m_nHead1Depth = cyl.m_nHead2Depth = 250;
    CGroup picture = box;
    picture.m_nType = LOC_TYPE_PICTURE;
    picture.m_nAntenna = ANTENNA_ARBITRARY;
    picture.m_nCutoffZone = 0x00FF0000; // blue
    int kind = 0;
    for (const CGroup& g : {box, cyl, picture}) {
        C3DDetailesDlg dlg;
        Open(dlg, g);
        const QImage first = Frame(dlg);
        ASSERT_FALSE(first.isNull());
        const QRgb bg = first.pixel(1, 1);
        EXPECT_GT(Count(first, Reddish), 20) << kind; // the sensors glow red
        EXPECT_GT(Count(first, [bg](QRgb c) { return c != bg; }), first.width() * first.height() / 50) << kind;
        if (kind == 2) {
            EXPECT_EQ(QColor(bg), QColor(0, 0, 255));
        }
        // Ten degrees by the horizontal bar: the picture changes.
        dlg.OnScroll(false, CVolumeScene::SB_PAGEDOWN, 0);
        dlg.OnScroll(false, CVolumeScene::SB_ENDSCROLL, 0);
        EXPECT_NE(Frame(dlg), first) << kind;
        const QString dir = qEnvironmentVariable("ZK_SHOTS");
        if (!dir.isEmpty()) {
            dlg.grab().save(dir + QStringLiteral("/volume_%1.png").arg(kind));
            first.save(dir + QStringLiteral("/volume_view_%1.png").arg(kind));
        }
        ++kind;
    }
}

// The names of the sensors the shell hides are not written: of two sensors on opposite sides of the
// shell, facing the eye and turned away, only the near one's name shows; turned half round, only
// the other's.
TEST(VolumePreview, NamesBehindTheShellAreHidden)
{
    EnvScope env;
    BoxRecorder boxes;
    CGroup cyl = Group(LOC_TYPE_CYLINDER, 2);
    cyl.m_nAntenna = ANTENNA_ARBITRARY;
    cyl.m_nLength = 3000;
    cyl.m_nWidth = 1000;
    C3DDetailesDlg dlg;
    Open(dlg, cyl);
    const CVolumeScene& s = dlg.m_pPreview->m_Scene;
    ASSERT_GT(s.m_dShell, 0);
    ASSERT_EQ(dlg.m_aPoints.size(), 2u);
    // Half way along the shell, a quarter round on either side (the lying vessel's initial turn
    // shows one quarter to the eye).
    const double quarter = 3.14159265358979 / 2 * s.m_nD3;
    for (int i = 0; i < 2; ++i) {
        dlg.m_aPoints[size_t(i)].nX = RoundToInt(s.m_dShell / 2);
        dlg.m_aPoints[size_t(i)].nY = RoundToInt(i == 0 ? quarter : -quarter);
    }
    auto names = [&] {
        Frame(dlg);
        QStringList out;
        for (const CVolumePreview::SLabel& l : dlg.m_pPreview->Labels())
            out << l.text;
        return out;
    };
    const QStringList first = names();
    ASSERT_EQ(first.size(), 1) << first.join('|').toStdString();
    dlg.OnScroll(false, CVolumeScene::SB_THUMBPOSITION, 180);
    dlg.OnScroll(false, CVolumeScene::SB_ENDSCROLL, 0);
    const QStringList turned = names();
    ASSERT_EQ(turned.size(), 1) << turned.join('|').toStdString();
    EXPECT_NE(turned[0], first[0]);
    const QString dir = qEnvironmentVariable("ZK_SHOTS");
    if (!dir.isEmpty())
        dlg.grab().save(dir + QStringLiteral("/volume_names.png"));
}

} // namespace

// When the GL surface cannot be made, the previews tell which step failed, once, in a box without
// a caption, and stay without a picture; the dialogs go on working.
TEST(VolumePreview, SurfaceFailuresAreToldOnce)
{
    using zk::gl::SurfaceFailure;
    struct Case {
        SurfaceFailure failure;
        const char* text;
    };
    const Case cases[] = {{SurfaceFailure::ChoosePixelFormat, "Не удалось ChoosePixelFormat"},
                          {SurfaceFailure::SetPixelFormat, "Не удалось SetPixelFormat"},
                          {SurfaceFailure::CreateContext, "ошибка"}};
    EnvScope env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const zk::gl::SurfaceProbe previous =
            zk::gl::SetSurfaceProbe([&c](const QOpenGLContext*) { return c.failure; });
        BoxRecorder boxes;
        {
            C3DDetailesDlg dlg;
            CGroup box = Group(LOC_TYPE_VOLUME, 4);
            box.m_nLength = 3000;
            box.m_nWidth = 2000;
            box.m_nHeight = 1000;
            Open(dlg, box);
            const QImage image = Frame(dlg);
            QApplication::processEvents();
            ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.text));
            EXPECT_EQ(boxes.captions[0], QString());
            EXPECT_EQ(Count(image, Reddish), 0); // no sensor drawn
            dlg.OnScroll(false, CVolumeScene::SB_PAGEDOWN, 0);
            dlg.OnScroll(false, CVolumeScene::SB_ENDSCROLL, 0);
            Frame(dlg);
            QApplication::processEvents();
            EXPECT_EQ(boxes.texts.size(), 1);
        }
        {
            CSphereCombinedDetailDlg dlg;
            dlg.m_nSensors = 8;
            for (int i = 0; i < 8; ++i)
                dlg.m_arrPoints.push_back({i, 0, 0, 0, 0x0000FF});
            dlg.m_nZoneShape = 0;
            dlg.m_nRadius = 1000;
            dlg.resize(1000, 650);
            dlg.OnInitDialog();
            dlg.show();
            dlg.m_pView->update();
            QApplication::processEvents();
            const QImage image = dlg.m_pView->grabFramebuffer();
            QApplication::processEvents();
            ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join('|').toStdString();
            EXPECT_EQ(boxes.texts[1], QString::fromUtf8(c.text));
            EXPECT_EQ(Count(image, Reddish), 0);
        }
        zk::gl::SetSurfaceProbe(previous);
    }
}
