// The cone scheme dialog offscreen: opened from a group as the location set-up hands it over, laid
// out and drawn lying and standing, the picture's scales, typed moves of sensors and belts refused
// and accepted at the cone's bounds, sensor dragging kept on the surface, the filter's defaults and
// confirmation, a cone with equal diameters refused, and a reopened group kept as it was.
#include "../setup/SetupTestKit.h"

#include "ConeDetailDlg.h"

#include "common/TextField.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"

#include <QComboBox>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <cmath>

using namespace setuptest;

namespace
{

// Slant 1000, diameters 400 and 800, 12 sensors on 3 belts, triangular zones, none built yet.
CGroup Cone(bool vertical, int32_t d1 = 400, int32_t d2 = 800)
{
    CGroup g;
    g.m_nType = LOC_TYPE_CONE;
    g.m_nLength = 1000;
    g.m_nWidth = d1;
    g.m_nHeight = d2;
    g.m_nRowSensors = 3;
    g.m_nSchemeVariant = vertical ? 1 : 0;
    g.m_nAntenna = ANTENNA_TRIADS;
    for (int32_t ch = 0; ch < 12; ++ch)
        g.m_aPoints.push_back({ch, 0, 0, 0, int32_t(SetupEnv().ChanColor(uint32_t(ch)))});
    g.m_nChannels = 12;
    g.m_nZones = 0;
    return g;
}

class ConeDialog : public DialogTest
{
protected:
    void Open(CConeDetailDlg& dlg, const CGroup& g)
    {
        dlg.TakeGroup(g, 32);
        dlg.resize(1150, 760);
        dlg.show();
        dlg.OnInitDialog();
        dlg.LayoutSquarePicture();
        ASSERT_EQ(dlg.m_pPicture->width(), dlg.m_pPicture->height());
    }
    // The sensor or belt entry of the channel list with item data d.
    static void Choose(CConeDetailDlg& dlg, int d)
    {
        dlg.m_cbChannels->setCurrentIndex(dlg.m_cbChannels->findData(d));
        dlg.m_cbReference->setCurrentIndex(0);
        dlg.ShowSensorCoords();
    }
};

TEST_F(ConeDialog, OpensLaysOutAndDrawsBothWays)
{
    for (bool vertical : {false, true}) {
        for (bool smallFirst : {true, false}) {
            CConeDetailDlg dlg;
            Open(dlg, smallFirst ? Cone(vertical) : Cone(vertical, 800, 400));
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры схемы локации конического сосуда"));
            EXPECT_EQ(dlg.m_Cone.m_S, 2351);
            EXPECT_EQ(dlg.m_Cone.m_dir, smallFirst ? 1 : -1);
            EXPECT_EQ(dlg.m_arrPoints.size(), 12u + 3u); // a seam copy per belt
            EXPECT_EQ(dlg.m_arrBeltPos.size(), 3u);
            EXPECT_EQ(dlg.m_cbChannels->count(), 12 + 3);
            EXPECT_GT(dlg.m_nZoneCount, 0u);
            EXPECT_EQ(dlg.m_nCutoff, dlg.GetRequiredCutoff());
            EXPECT_EQ(dlg.m_nShiftY, vertical ? -1000 : 0);
            for (bool editor : {false, true}) {
                if (editor)
                    dlg.OnToggleZoneEditor();
                dlg.Redraw();
                ASSERT_FALSE(dlg.m_Bitmap.isNull());
                // The sector's fill lies between the two arcs on the axis; each sensor wears its colour.
                const QPoint mid = dlg.ToPixel(vertical ? 100 : 250, vertical ? -250 : 100) + QPoint(10, 25);
                const QColor at = dlg.m_Bitmap.pixelColor(mid);
                EXPECT_TRUE(at == QColor(200, 200, 200) || editor) << vertical << smallFirst;
                const QPoint s = dlg.ToPixel(dlg.m_arrPoints[3].nX, dlg.m_arrPoints[3].nY) + QPoint(10, 25);
                if (!editor) { // the current zone's outline runs through its corners
                    EXPECT_EQ(dlg.m_Bitmap.pixelColor(s), QColor(1, 0, 3)) << vertical << smallFirst;
                }
                if (qEnvironmentVariableIsSet("ZK_SHOTS"))
                    dlg.grab().save(QStringLiteral("/tmp/cone_%1%2%3.png").arg(vertical).arg(smallFirst).arg(editor));
            }
        }
    }
}

TEST_F(ConeDialog, ScalesOfThePicture)
{
    CConeDetailDlg dlg;
    dlg.TakeGroup(Cone(false), 32);
    dlg.m_pPicture->setFixedSize(755, 455);
    dlg.OnInitDialog();
    EXPECT_DOUBLE_EQ(dlg.m_kx, 700.0 / 2351);
    EXPECT_DOUBLE_EQ(dlg.m_ky, 700.0 / 2351);
    EXPECT_DOUBLE_EQ(dlg.m_ky0, 400.0 / 2351);
    CConeDetailDlg standing;
    standing.TakeGroup(Cone(true), 32);
    standing.m_pPicture->setFixedSize(755, 455);
    standing.OnInitDialog();
    EXPECT_DOUBLE_EQ(standing.m_kx0, 700.0 / 2351);
    EXPECT_DOUBLE_EQ(standing.m_kx, 400.0 / 2351);
}

TEST_F(ConeDialog, TypedMovesStayOnTheCone)
{
    for (bool vertical : {false, true}) {
        CConeDetailDlg dlg;
        Open(dlg, Cone(vertical));
        const int32_t e = dlg.m_Cone.HalfTurn(1000); // half the belt circumference at g = L
        // Shown pairs: (g, a) lying, (a, -g) standing.
        auto shown = [vertical](int32_t g, int32_t a) { return vertical ? QPoint(a, -g) : QPoint(g, a); };
        const struct {
            int32_t g, a;
            bool accepted;
        } cases[] = {{1000, e, true}, {1001, 0, false}, {-1, 0, false}, {1000, e + 1, false}, {0, 0, true},
                     {500, -100, true}};
        for (const auto& c : cases) {
            boxes.Clear();
            Choose(dlg, 0);
            const QPoint p = shown(c.g, c.a);
            dlg.SetText(1233, QString::number(p.x() - dlg.m_nShiftX));
            dlg.SetText(1236, QString::number(p.y() - dlg.m_nShiftY));
            dlg.OnApply();
            EXPECT_EQ(boxes.texts.isEmpty(), c.accepted) << vertical << " " << c.g << "," << c.a;
            if (!c.accepted)
                continue;
            int32_t X = 0, Y = 0;
            dlg.m_Cone.SurfaceOf(dlg, 0, X, Y);
            EXPECT_NEAR(X, p.x(), 1) << c.g;
            EXPECT_NEAR(Y, p.y(), 1) << c.g;
        }
        // A belt typed to a new generatrix position: every point on it follows, the list too.
        Choose(dlg, 12 + 1);
        EXPECT_EQ(dlg.Text(1238), QStringLiteral("пояс 2"));
        EXPECT_EQ(dlg.m_cbExchange->count(), 4 + 1); // its four sensors and 01, typed onto it above
        const int32_t to = vertical ? -600 : 600;
        dlg.SetText(vertical ? 1236 : 1233, QString::number(to - (vertical ? dlg.m_nShiftY : dlg.m_nShiftX)));
        dlg.OnApply();
        EXPECT_EQ(int32_t(dlg.m_arrBeltPos[1]), to) << vertical;
    }
}

TEST_F(ConeDialog, DraggedSensorKeptOnTheSurface)
{
    CConeDetailDlg dlg;
    Open(dlg, Cone(false));
    const QPoint at = dlg.ToPixel(dlg.m_arrPoints[0].nX, dlg.m_arrPoints[0].nY) + QPoint(10, 25);
    dlg.OnLButtonDown(at);
    ASSERT_EQ(dlg.m_bSensorDrag, 1);
    dlg.OnMouseMove({dlg.m_pPicture->width() - 1, 2}); // far beyond the large end
    dlg.OnLButtonUp({dlg.m_pPicture->width() - 1, 2});
    int32_t X = 0, Y = 0;
    dlg.m_Cone.SurfaceOf(dlg, 0, X, Y);
    EXPECT_LE(X, 1000);
    EXPECT_LE(std::abs(Y), dlg.m_Cone.HalfTurn(X) + 1);
    EXPECT_EQ(dlg.Text(1278), QString::number(X - dlg.m_nShiftX));
}

TEST_F(ConeDialog, FilterDefaultsAndConfirmation)
{
    const int32_t Lc = RoundToInt(400 * M_PI);
    const struct {
        bool vertical;
        int32_t xLow, xHigh, yLow, yHigh;
    } cases[] = {{false, 0, 1000, -Lc, Lc}, {true, -Lc, Lc, 0, 1000}};
    for (const auto& c : cases) {
        CConeDetailDlg dlg;
        Open(dlg, Cone(c.vertical));
        int run = 0;
        script.On<CLocFilterDlg>([&](CLocFilterDlg& f) {
            if (run++ > 0)
                return IDCANCEL;
            EXPECT_EQ(f.m_nXLow, c.xLow);
            EXPECT_EQ(f.m_nXHigh, c.xHigh);
            // Standing, the shown Y runs from -L to 0 and the origin shift is (0, -L).
            EXPECT_EQ(f.m_nYLow, c.yLow);
            EXPECT_EQ(f.m_nYHigh, c.yHigh);
            f.m_bFilterX = 1;
            return IDOK;
        });
        dlg.RunLocationFilter();
        dlg.RunLocationFilter(); // cancelled: the confirmed settings stay confirmed
        EXPECT_EQ(dlg.m_bFilterConfirmed, 1);
    }
}

TEST_F(ConeDialog, OpenedFromTheSetUpAndReopened)
{
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 16;
    data.AddGroups(1);
    data.m_pGroups[0] = Cone(false);
    const auto previous = CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_CONE, &CConeDetailDlg::Edit);
    script.On<CConeDetailDlg>([](CConeDetailDlg& d) { return PressOk(d); });
    {
        CLinearLocSetupDlg setup(data);
        setup.OnInitDialog();
        setup.SelectRows({0});
        setup.OnSchemeParams();
    }
    const CGroup first = data.m_pGroups[0];
    EXPECT_EQ(first.m_aPoints.size(), 15u);
    EXPECT_GT(first.m_nZones, 0);
    EXPECT_EQ(first.m_nLength, 1000); // the dialog's square extent never goes back
    EXPECT_EQ(first.m_nWidth, 400);
    // Reopened with its zones: the stored coordinates kept, no seam copies added.
    {
        CLinearLocSetupDlg setup(data);
        setup.OnInitDialog();
        setup.SelectRows({0});
        setup.OnSchemeParams();
    }
    ASSERT_EQ(data.m_pGroups[0].m_aPoints.size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(data.m_pGroups[0].m_aPoints[i].nX, first.m_aPoints[i].nX) << i;
        EXPECT_EQ(data.m_pGroups[0].m_aPoints[i].nY, first.m_aPoints[i].nY) << i;
    }
    // Its zones gone (as after a new channel choice): laid out anew, the old seam copies dropped.
    data.m_pGroups[0].m_nZones = 0;
    data.m_pGroups[0].m_aTriads.clear();
    {
        CLinearLocSetupDlg setup(data);
        setup.OnInitDialog();
        setup.SelectRows({0});
        setup.OnSchemeParams();
    }
    EXPECT_EQ(data.m_pGroups[0].m_aPoints.size(), 15u);
    EXPECT_GT(data.m_pGroups[0].m_nZones, 0);
    // A cone with equal diameters is refused before any dialog opens.
    data.m_pGroups[0] = Cone(false, 600, 600);
    boxes.Clear();
    {
        CLinearLocSetupDlg setup(data);
        setup.OnInitDialog();
        setup.SelectRows({0});
        setup.OnSchemeParams();
    }
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Указаны неверные размеры!")});
    EXPECT_EQ(script.Runs<CConeDetailDlg>(), 3);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_CONE, previous);
}

} // namespace

// New zones are built as the planar editor builds them, without showing it: its two progress
// windows (generating the candidates, checking them) appear over the main window, not over the
// scheme dialog.
TEST_F(ConeDialog, NewZonesShowTheBuildersProgress)
{
    QMainWindow main;
    main.show();
    CConeDetailDlg dlg;
    Open(dlg, Cone(false));
    ProgressRecorder progress;
    dlg.CreateZones();
    const uint64_t n = dlg.m_arrPoints.size(); // the sensors and their seam copies
    ASSERT_EQ(progress.captions.size(), 2) << progress.captions.join('|').toStdString();
    EXPECT_EQ(progress.captions[0],
              QStringLiteral("Заполнение списка лок.-ых зон (%1)...").arg(n * (n - 1) * (n - 2) / 6));
    EXPECT_EQ(progress.captions[1], QStringLiteral("Проверка локационных зон ..."));
    for (const QPointer<QWidget>& owner : progress.owners)
        EXPECT_EQ(owner.data(), &main);
    EXPECT_GT(dlg.m_nZoneCount, 0u);
}
