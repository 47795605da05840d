// The vessel-scheme frame offscreen through a small derived scheme: channel exchange, the cut-off
// check of OK, the zone editor's buttons, corner drags and the picture.
#include "../setup/SetupTestKit.h"

#include "3DVolumeDetailDlg.h"

#include "location/setup/ZoneSelectDlg.h"

#include <QComboBox>
#include <QPainter>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

// A flat sheet of four sensors and a seam copy of the first, drawn 1 px per 10 mm.
class CTestScheme : public C3DVolumeDetailDlg
{
public:
    CTestScheme()
    {
        m_nSensors = 4;
        m_arrPoints = {{0, 0, 0, 0, 0}, {1, 0, 2000, 0, 0}, {2, 0, 0, 1000, 0}, {3, 0, 2000, 1000, 0}, {0, 0, 4000, 0, 0}};
        for (CLocalPoint& p : m_arrPoints)
            p.nColor = int32_t(SetupEnv().ChanColor(uint32_t(p.nChannel)));
        m_nPointCount = 5;
        m_nLength = 4000;
        m_nWidth = 1000;
        m_nZoneShape = 1;
        m_arrTriads = {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}, {{1, 3, 4}, {0, 1, 3}}};
        m_arrTriads[2] = {{4, 1, 3}, {0, 1, 3}};
        m_nZoneCount = 3;
        m_nCutoff = 500;
        m_nVelocity = 3000;
        m_arrBeltPos = {0, 1000};
    }
    void RecalcScale() override
    {
        m_kx = m_ky = m_kx0 = m_ky0 = 0.1;
        m_dY0 = m_nWidth + 500;
        m_dX0 = 100;
    }
    void OnSensorsMoved() override { ++moved; }
    void MoveBelt(uint32_t, uint32_t) override {}
    uint32_t GetRequiredCutoff() override { return MaxZoneDiameter(); }
    void DrawScheme(QPainter& dc) override
    {
        ++draws;
        for (uint32_t i = 0; i < m_nPointCount; ++i)
            DrawSensor(dc, m_arrPoints[i], i < m_nSensors ? 0 : 1);
    }
    void ShowSensorCoords() override
    {
        const int entry = m_cbChannels->currentData().toInt();
        if (entry >= 0 && uint32_t(entry) < m_nSensors)
            m_nCurChannel = m_arrPoints[size_t(entry)].nChannel;
    }
    void CreateZones() override { ++rebuilt; }
    int moved = 0, draws = 0, rebuilt = 0;
};

class VesselFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dlg = std::make_unique<CTestScheme>();
        dlg->OnInitDialog();
        dlg->FillChannelLists();
        dlg->resize(1000, 600);
        dlg->show();
    }
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
    std::unique_ptr<CTestScheme> dlg;
};

TEST_F(VesselFrame, ListsAndChannelExchange)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры схемы локации сосуда"));
    EXPECT_EQ(dlg->m_cbChannels->count(), 6); // four sensors and two belts
    EXPECT_EQ(dlg->m_cbChannels->itemText(4), QStringLiteral("пояс 1"));
    EXPECT_EQ(dlg->m_cbReference->itemText(0), QStringLiteral("Начало коорд."));
    EXPECT_EQ(dlg->m_cbReference->itemText(1), QStringLiteral("01 канал"));

    // Sensor channel 1 takes channel 3: the two sensors, their list entries, colours and every zone swap.
    dlg->m_cbChannels->setCurrentIndex(1);
    dlg->ShowSensorCoords();
    ASSERT_EQ(dlg->m_nCurChannel, 1);
    dlg->m_cbExchange->addItem(QStringLiteral("04"), 3);
    dlg->m_cbExchange->setCurrentIndex(0);
    dlg->OnChannelExchange();
    EXPECT_EQ(dlg->m_arrPoints[1].nChannel, 3);
    EXPECT_EQ(dlg->m_arrPoints[3].nChannel, 1);
    EXPECT_EQ(dlg->m_arrPoints[1].nColor, int32_t(SetupEnv().ChanColor(3)));
    EXPECT_EQ(dlg->m_cbChannels->itemText(dlg->m_cbChannels->findData(1)), QStringLiteral("04"));
    EXPECT_EQ(dlg->m_cbChannels->itemText(dlg->m_cbChannels->findData(3)), QStringLiteral("02"));
    for (const CTriad& t : dlg->m_arrTriads)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dlg->m_arrPoints[size_t(t.nPoint[k])].nChannel, t.nChannel[k]);
    EXPECT_EQ(dlg->m_nCurChannel, 3);
}

TEST_F(VesselFrame, CutoffYesNoCancel)
{
    const uint32_t need = dlg->MaxZoneDiameter();
    ASSERT_GT(need, 500u);
    struct Case {
        int answer;
        int result;
        uint32_t cutoff;
    };
    for (const Case& c : {Case{IDCANCEL, IDCANCEL, 500}, Case{IDNO, IDOK, 500}, Case{IDYES, IDOK, need}}) {
        CTestScheme d;
        d.OnInitDialog();
        boxes.Clear();
        boxes.answers = {c.answer};
        EXPECT_EQ(PressOk(d), c.result) << c.answer;
        EXPECT_EQ(d.m_nCutoff, c.cutoff) << c.answer;
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Указанная зона отсечки, равная 500 (мм)")))
            << boxes.texts[0].toStdString();
    }
    // Large enough: closes without asking.
    CTestScheme ok;
    ok.m_nCutoff = 10000;
    ok.OnInitDialog();
    boxes.Clear();
    EXPECT_EQ(PressOk(ok), IDOK);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(VesselFrame, ZoneEditorButtons)
{
    EXPECT_FALSE(dlg->IsEnabled(1296));
    EXPECT_TRUE(dlg->IsEnabled(1232));
    dlg->OnToggleZoneEditor();
    EXPECT_TRUE(dlg->IsEnabled(1296));
    EXPECT_FALSE(dlg->IsEnabled(1232));
    EXPECT_EQ(dlg->Text(1295), QStringLiteral("01|02|03"));
    dlg->OnPrevZone();
    EXPECT_EQ(dlg->Text(1295), QStringLiteral("01(1)|02|04")); // the seam copy carries its copy number
    dlg->OnDeleteZone();
    EXPECT_EQ(dlg->Text(1239), QStringLiteral("2"));
    dlg->OnDeleteZone();
    dlg->OnDeleteZone();
    EXPECT_EQ(dlg->m_nZoneCount, 0u);
    EXPECT_TRUE(dlg->Text(1295).isEmpty());
    EXPECT_FALSE(dlg->IsEnabled(1296));

    // "+" offers the admissible zones; those taken come back, "--" is enabled again.
    script.On<CZoneSelectDlg>([](CZoneSelectDlg& z) {
        EXPECT_EQ(z.m_nSchemeKind, 2);
        EXPECT_FALSE(z.m_aAllowedTriads.empty());
        z.m_aTriads = {z.m_aAllowedTriads[0]};
        z.m_nZones = 1;
        return IDOK;
    });
    dlg->OnAddZones();
    EXPECT_EQ(dlg->m_nZoneCount, 1u);
    EXPECT_TRUE(dlg->IsEnabled(1296));

    // The shape already set changes nothing; the other one asks the scheme for new zones.
    dlg->Click(1012);
    EXPECT_EQ(dlg->rebuilt, 0);
    dlg->Click(1450);
    EXPECT_EQ(dlg->rebuilt, 1);
    EXPECT_EQ(dlg->m_nPointsPerZone, 4);
}

TEST_F(VesselFrame, CornerDragAndPicture)
{
    dlg->LayoutPicture();
    dlg->OnToggleZoneEditor(); // zone 0: points 0, 1, 2
    auto marker = [this](int pos) {
        const QPoint p = dlg->ToPixel(dlg->m_arrPoints[size_t(pos)].nX, dlg->m_arrPoints[size_t(pos)].nY);
        return p + QPoint(10, 25);
    };
    // Dropped on a corner of the zone, or on empty space: unchanged.
    dlg->OnLButtonDown(marker(2));
    EXPECT_EQ(dlg->m_bCornerDrag, 1);
    dlg->OnLButtonUp(marker(1));
    EXPECT_EQ(dlg->CornerOfCurrentZone(2), 3);
    dlg->OnLButtonDown(marker(2));
    dlg->OnLButtonUp(QPoint(2, 2));
    EXPECT_EQ(dlg->CornerOfCurrentZone(2), 3);
    // Dropped on sensor 3: the zone takes it.
    dlg->OnLButtonDown(marker(2));
    dlg->OnLButtonUp(marker(3));
    EXPECT_EQ(dlg->CornerOfCurrentZone(2), 0);
    EXPECT_NE(dlg->CornerOfCurrentZone(3), 0);

    // A sensor drag with the editor off ends in the scheme's update.
    dlg->OnToggleZoneEditor();
    dlg->OnLButtonDown(marker(1));
    EXPECT_EQ(dlg->m_bSensorDrag, 1);
    dlg->OnLButtonUp(marker(1));
    EXPECT_EQ(dlg->moved, 1);

    // The picture draws into its image.
    const QImage shot = dlg->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(dlg->draws, 0);
    if (!qEnvironmentVariableIsEmpty("ZK_SHOT_DIR"))
        shot.save(qEnvironmentVariable("ZK_SHOT_DIR") + QStringLiteral("/vessel_frame.png"));

    // Keeping the shape: the picture takes the drawing's aspect (4:1).
    dlg->m_Options.m_nSchemeOpt1 = 1;
    dlg->LayoutPicture();
    const QSize s = dlg->m_pPicture->size();
    EXPECT_NEAR(double(s.width()) / s.height(), 4.0, 0.05);
}

} // namespace
