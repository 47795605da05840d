// The cylinder scheme dialog offscreen: opened from a group as the location set-up hands it over,
// laid out, drawn lying and standing, a typed move refused and accepted, new zones, the location
// filter's confirmation, and the results copied back only after OK.
#include "../setup/SetupTestKit.h"

#include "CylinderDetailDlg.h"

#include "location/setup/LocFilterDlg.h"
#include "location/setup/SetupStrings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>

using namespace setuptest;

namespace
{

// A vessel of diameter 1000 and shell 3000 with both heads: 4 ring sensors on head 1 and its centre,
// 8 shell sensors, 4 ring sensors on head 2; three belts; no zones yet.
CGroup Vessel(bool vertical)
{
    CGroup g;
    g.m_nType = LOC_TYPE_CYLINDER;
    g.m_nLength = 3000;
    g.m_nWidth = 1000;
    g.m_nRowSensors = 3;
    g.m_nHeadOption = 0;
    g.m_nHead1Depth = 250;
    g.m_bHead1 = 1;
    g.m_nHead2Depth = 250;
    g.m_bHead2 = 1;
    g.m_nSchemeVariant = vertical ? 1 : 0;
    g.m_nAntenna = ANTENNA_TRIADS;
    int32_t ch = 0;
    auto add = [&](int n, int32_t code) {
        for (int i = 0; i < n; ++i, ++ch)
            g.m_aPoints.push_back({ch, code, 0, 0, int32_t(SetupEnv().ChanColor(uint32_t(ch)))});
    };
    add(4, CVesselScheme::IMG_RIM1);
    add(1, CVesselScheme::IMG_CENTRE1);
    add(8, CVesselScheme::IMG_SHELL);
    add(4, CVesselScheme::IMG_RIM2);
    g.m_nChannels = ch;
    g.m_nZones = 0;
    return g;
}

class CylinderDialog : public DialogTest
{
};

TEST_F(CylinderDialog, OpensLaysOutAndDrawsBothWays)
{
    for (bool vertical : {false, true}) {
        CCylinderDetailDlg dlg;
        dlg.TakeGroup(Vessel(vertical), 32);
        dlg.resize(1100, 700);
        dlg.show();
        dlg.OnInitDialog();
        dlg.LayoutPicture();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры схемы локации цилиндрического сосуда"));
        EXPECT_EQ(dlg.m_nLength, 3000 + 4 * 559); // the unrolled length
        EXPECT_EQ(dlg.m_arrPoints.size(), 17u + 3u);
        EXPECT_GT(dlg.m_nZoneCount, 0u);
        EXPECT_EQ(dlg.m_nCutoff, dlg.GetRequiredCutoff());
        EXPECT_EQ(dlg.m_cbChannels->count(), 17 + 3); // sensors, then belts
        EXPECT_EQ(vertical ? dlg.m_nShiftY : dlg.m_nShiftX, vertical ? 2 * 559 - dlg.m_nLength : 2 * 559);
        for (bool editor : {false, true}) {
            if (editor)
                dlg.OnToggleZoneEditor();
            QImage shot(dlg.m_pPicture->size(), QImage::Format_RGB32);
            shot.fill(Qt::white);
            QPainter p(&shot);
            dlg.m_Bitmap = shot;
            dlg.DrawScheme(p);
            p.end();
            // The grey background and something drawn over it.
            EXPECT_EQ(shot.pixelColor(2, 2), QColor(190, 190, 190));
            int drawn = 0;
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    drawn += shot.pixel(x, y) != qRgb(190, 190, 190);
            EXPECT_GT(drawn, 1000) << vertical << editor;
            const QImage whole = dlg.grab().toImage();
            EXPECT_FALSE(whole.isNull());
            if (!qEnvironmentVariableIsEmpty("ZK_SHOT_DIR"))
                whole.save(qEnvironmentVariable("ZK_SHOT_DIR") +
                           QStringLiteral("/cylinder_%1_%2.png").arg(vertical ? "v" : "h").arg(editor ? "zones" : "plain"));
        }
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

TEST_F(CylinderDialog, ApplyRefusesOffTheShellAndMovesOnIt)
{
    CCylinderDetailDlg dlg;
    dlg.TakeGroup(Vessel(false), 32);
    dlg.OnInitDialog();
    // Shell sensor 5, relative to the origin: the shell spans x 1118..4118 and y -1571..1571.
    const int entry = dlg.m_cbChannels->findData(5);
    ASSERT_GE(entry, 0);
    dlg.m_cbChannels->setCurrentIndex(entry);
    dlg.m_cbReference->setCurrentIndex(0);
    dlg.ShowSensorCoords();
    const CLocalPoint before = dlg.m_arrPoints[5];
    dlg.SetText(1233, QString::number(1000));
    dlg.SetText(1236, QString::number(1572));
    dlg.OnApply();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Ошибка ввода"));
    EXPECT_EQ(dlg.m_arrPoints[5].nY, before.nY);
    dlg.SetText(1233, QString::number(1000));
    dlg.SetText(1236, QString::number(1571));
    dlg.OnApply();
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(dlg.m_arrPoints[5].nX, 1000 + dlg.m_nShiftX);
    EXPECT_EQ(dlg.m_arrPoints[5].nY, 1571);
}

TEST_F(CylinderDialog, CopiedBackOnlyAfterOkWithTheFilterOnceConfirmed)
{
    CGroup g = Vessel(false);
    g.m_nCutoffZone = 100000;
    const CGroup original = g;
    {
        CCylinderDetailDlg dlg;
        dlg.TakeGroup(g, 32);
        dlg.OnInitDialog();
        int runs = 0;
        script.On<CLocFilterDlg>([&runs](CLocFilterDlg& f) {
            ++runs;
            if (runs == 1) {
                f.SetCheck(1300, 1);
                return PressOk(f);
            }
            return IDCANCEL;
        });
        dlg.RunLocationFilter();
        dlg.RunLocationFilter(); // cancelled: stays confirmed
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(dlg.m_bFilterConfirmed, 1);
        dlg.CreateZones();
        ASSERT_EQ(PressOk(dlg), IDOK);
        dlg.GiveGroup(g);
    }
    EXPECT_EQ(g.m_aPoints.size(), original.m_aPoints.size() + 3);
    EXPECT_GT(g.m_nZones, 0);
    EXPECT_EQ(size_t(g.m_nZones), g.m_aTriads.size());
    EXPECT_EQ(g.m_aCoordFilter[0], 1);
    EXPECT_EQ(g.m_nLength, original.m_nLength); // the drawing's own lengths never go back
    EXPECT_EQ(g.m_nWidth, original.m_nWidth);
    EXPECT_EQ(g.m_aSchemeOffset[0], 2 * 559);
    EXPECT_EQ(g.m_nChannels, original.m_nChannels);
}

} // namespace

// New zones are built as the planar editor builds them, without showing it: the progress windows of
// generating and checking the candidates appear over the main window, for the shell and each head.
TEST_F(CylinderDialog, NewZonesShowTheBuildersProgress)
{
    QMainWindow main;
    main.show();
    CCylinderDetailDlg dlg;
    dlg.TakeGroup(Vessel(false), 32);
    dlg.resize(1100, 700);
    dlg.show();
    dlg.OnInitDialog();
    ProgressRecorder progress;
    dlg.CreateZones();
    ASSERT_GE(progress.captions.size(), 2) << progress.captions.join('|').toStdString();
    EXPECT_EQ(progress.captions.size() % 2, 0);
    for (int i = 0; i < progress.captions.size(); ++i) {
        EXPECT_EQ(progress.captions[i].startsWith(QStringLiteral("Заполнение списка лок.-ых зон (")),
                  i % 2 == 0);
        EXPECT_EQ(progress.captions[i] == QStringLiteral("Проверка локационных зон ..."), i % 2 == 1);
        EXPECT_EQ(progress.owners[size_t(i)].data(), &main);
    }
    EXPECT_GT(dlg.m_nZoneCount, 0u);
}

namespace
{

// The zones of a group as comparable values (corners and channels).
std::vector<std::array<int32_t, 6>> Triads(const CGroup& g)
{
    std::vector<std::array<int32_t, 6>> out;
    for (const CTriad& t : g.m_aTriads)
        out.push_back({t.nPoint[0], t.nPoint[1], t.nPoint[2], t.nChannel[0], t.nChannel[1], t.nChannel[2]});
    return out;
}

} // namespace

// A sensor typed in after the zones were made leaves them behind (a zone names its corners by their
// places in the point list, and the group then locates its events in the wrong place or drops
// them): OK asks whether to make the zones anew. Cancel keeps the dialog open, No closes it with
// the zones as they were, Yes closes it with the zones "Новые" makes for the sensors as they stand.
// Nothing is asked while the sensors stand where the zones were made for them.
TEST_F(CylinderDialog, OkAsksForNewZonesWhenMovedSensorsLeftThemBehind)
{
    const QString question = QString::fromUtf8(locsetup::kZonesLeftBehind);
    struct SRun {
        CGroup group;
        QStringList texts;
        int result = 0;
    };
    // Opens the dialog on the group, types sensor 5 to (1000, y) from the origin when y is given,
    // presses "Новые" when asked to, then OK with the answers given.
    const auto run = [this](const CGroup& g, std::optional<int> y, bool newZones, std::deque<int> answers) {
        SRun r;
        CCylinderDetailDlg dlg;
        dlg.TakeGroup(g, 32);
        dlg.OnInitDialog();
        dlg.m_nCutoff = 100000; // no question about the cut-off zone
        dlg.DoDataExchange(0);
        if (y) {
            dlg.m_cbChannels->setCurrentIndex(dlg.m_cbChannels->findData(5));
            dlg.m_cbReference->setCurrentIndex(0);
            dlg.ShowSensorCoords();
            dlg.SetText(1233, QStringLiteral("1000"));
            dlg.SetText(1236, QString::number(*y));
            dlg.OnApply();
            EXPECT_EQ(dlg.m_arrPoints[5].nY, *y);
        }
        if (newZones)
            dlg.CreateZones();
        boxes.Clear();
        boxes.answers = std::move(answers);
        r.result = PressOk(dlg);
        r.texts = boxes.texts;
        r.group = g;
        dlg.GiveGroup(r.group);
        return r;
    };
    const CGroup fresh = Vessel(false);
    const SRun laidOut = run(fresh, {}, false, {});
    EXPECT_EQ(laidOut.result, IDOK);
    EXPECT_TRUE(laidOut.texts.isEmpty()) << "nothing moved";
    ASSERT_GT(laidOut.group.m_nZones, 0);

    const SRun cancelled = run(fresh, 700, false, {IDCANCEL});
    EXPECT_EQ(cancelled.texts, QStringList{question});
    EXPECT_NE(cancelled.result, IDOK) << "the dialog stays open";

    const SRun kept = run(fresh, 700, false, {IDNO});
    EXPECT_EQ(kept.texts, QStringList{question});
    EXPECT_EQ(kept.result, IDOK);
    EXPECT_EQ(Triads(kept.group), Triads(laidOut.group)) << "the zones of the layout";

    const SRun remade = run(fresh, 700, false, {IDYES});
    EXPECT_EQ(remade.texts, QStringList{question});
    EXPECT_EQ(remade.result, IDOK);
    const SRun byHand = run(fresh, 700, true, {});
    EXPECT_TRUE(byHand.texts.isEmpty()) << "the zones were made for the moved sensor";
    EXPECT_EQ(Triads(remade.group), Triads(byHand.group));
    EXPECT_NE(Triads(remade.group), Triads(laidOut.group));

    // A group that comes with its zones is taken as it stands; a sensor typed in then is asked about.
    EXPECT_TRUE(run(kept.group, {}, false, {}).texts.isEmpty());
    EXPECT_EQ(run(byHand.group, -700, false, {IDNO}).texts, QStringList{question});
}

namespace
{

// Posted layout work done, as the shown dialog's event loop does it.
void Settle(QWidget& w)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        if (w.layout())
            w.layout()->activate();
    }
}

} // namespace

// Every kind of entry of "Канал" chosen as the operator chooses it (the list activated): each
// sensor of the shell and of the heads' rims, each head's centre, each belt; a belt is then applied
// where it stands. The dialog, laid out for a 1280 x 1024 screen, keeps its size all along (the
// label naming a belt's first channel, the exchange list shown for a belt and the second axis
// hidden for it change no box), and no box appears. A belt shows its number, its axial coordinate
// and the sensors that stand on it.
TEST_F(CylinderDialog, ChoosingAnyEntryKeepsTheDialogsSizeWithinItsScreen)
{
    constexpr int kScreenWidth = 1280, kFrameWidth = CBoxRows::FRAME_WIDTH;
    CCylinderDetailDlg dlg;
    dlg.TakeGroup(Vessel(false), 32);
    dlg.FitToScreen(QSize(kScreenWidth, 1024));
    dlg.OnInitDialog();
    dlg.show();
    Settle(dlg);
    const QSize opened = dlg.size();
    EXPECT_LE(opened.width() + kFrameWidth, kScreenWidth);
    ASSERT_EQ(dlg.m_arrBeltPos.size(), 3u);
    for (int entry = 0; entry < dlg.m_cbChannels->count(); ++entry) {
        const QString text = dlg.m_cbChannels->itemText(entry);
        SCOPED_TRACE(text.toStdString());
        dlg.m_cbChannels->setCurrentIndex(entry);
        emit dlg.m_cbChannels->activated(entry);
        Settle(dlg);
        EXPECT_EQ(dlg.size(), opened);
        EXPECT_LE(dlg.width() + kFrameWidth, kScreenWidth);
        const int32_t s = dlg.m_cbChannels->itemData(entry).toInt();
        if (uint32_t(s) < dlg.m_nSensors) {
            EXPECT_TRUE(dlg.m_cbExchange->isHidden());
            continue;
        }
        const size_t belt = size_t(s) - dlg.m_nSensors;
        EXPECT_EQ(dlg.Text(vesselctl::IDC_CHAN), QStringLiteral("пояс %1").arg(belt + 1));
        EXPECT_EQ(dlg.Text(vesselctl::IDC_CHAN_L), QStringLiteral("Первый канал в поясе:"));
        EXPECT_EQ(dlg.Text(vesselctl::IDC_X).toInt(), int32_t(dlg.m_arrBeltPos[belt]) - dlg.m_nShiftX);
        EXPECT_FALSE(dlg.m_cbExchange->isHidden());
        EXPECT_GT(dlg.m_cbExchange->count(), 0);
        const uint32_t at = dlg.m_arrBeltPos[belt];
        dlg.Click(vesselctl::IDC_APPLY);
        Settle(dlg);
        EXPECT_EQ(dlg.m_arrBeltPos[belt], at);
        EXPECT_EQ(dlg.size(), opened);
    }
    EXPECT_LE(dlg.width() + kFrameWidth, kScreenWidth);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
}
