// The combined sphere dialog without drawing its view: its texts, the turn bars that come round
// past 0 and 360 and turn the view by the distance moved, and the import of a coordinate file,
// whose two-number names are board-and-line names whatever numbering the program shows.
#include "../setup/SetupTestKit.h"

#include "SphereCombinedDetailDlg.h"
#include "SphereView.h"

#include "common/ModuleStrings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

class CombinedDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Through numbering on screen; boards of four channels in the board-and-line form.
        SetupEnv().chanName = [](uint32_t ch, uint32_t copy) {
            return QString::asprintf("%02u", ch + 1) + (copy ? QString::asprintf("(%u)", copy) : QString());
        };
        SetupEnv().boardChanName = [](uint32_t ch, uint32_t copy) {
            return QString::asprintf("%u/%u", ch / 4 + 1, ch % 4 + 1) +
                   (copy ? QString::asprintf("(%u)", copy) : QString());
        };
        dlg.m_nSensors = 6;
        for (int i = 0; i < 6; ++i)
            dlg.m_arrPoints.push_back({i, 0, 0, 0, 0xFF});
        dlg.m_nZoneShape = 1;
        dlg.m_nRadius = 1000;
        dlg.OnInitDialog();
        dlg.Click(1459); // the automatic rotation off: the bars alone turn the view
    }
    EnvScope env;
    BoxRecorder boxes;
    CSphereCombinedDetailDlg dlg;
};

TEST_F(CombinedDialog, ShowsTheSphereCaptionAndKeepsItsOwnLabels)
{
    EXPECT_EQ(dlg.windowTitle(), zk::LoadString(20016));
    // The volumetric dialog's velocity and cut-off texts have no place here.
    EXPECT_EQ(dlg.Text(28005), QStringLiteral("Скорость [м/с]"));
    EXPECT_EQ(dlg.Text(1031), QStringLiteral("Зона отсечки [мм]"));
    EXPECT_EQ(dlg.Text(28067), QStringLiteral("Зоны локации"));
    EXPECT_EQ(dlg.Text(1238), zk::LoadString(23837));
}

TEST_F(CombinedDialog, TurnBarsComeRoundAndTurnTheViewByTheDistanceMoved)
{
    using A = QAbstractSlider;
    const struct {
        int from;
        A::SliderAction action;
        int to;
    } cases[] = {
        {0, A::SliderSingleStepSub, 360},   {1, A::SliderSingleStepSub, 0},
        {360, A::SliderSingleStepAdd, 0},   {359, A::SliderSingleStepAdd, 360},
        {10, A::SliderPageStepSub, 360},    {11, A::SliderPageStepSub, 1},
        {5, A::SliderPageStepSub, 355},     {350, A::SliderPageStepAdd, 0},
        {349, A::SliderPageStepAdd, 359},   {355, A::SliderPageStepAdd, 5},
        {100, A::SliderSingleStepAdd, 101},
    };
    const struct {
        int id;
        float CSphereView::*angle;
    } bars[] = {{1458, &CSphereView::m_fAngleZ}, {1460, &CSphereView::m_fAngleX}};
    for (const auto& bar : bars) {
        auto* sb = dlg.Ctl<QScrollBar>(bar.id);
        ASSERT_NE(sb, nullptr);
        for (const auto& c : cases) {
            sb->setSliderPosition(c.from); // the thumb put there turns the view by that much first
            const float before = dlg.m_pView->*bar.angle;
            sb->triggerAction(c.action);
            EXPECT_EQ(sb->value(), c.to) << bar.id << ": " << c.from << " action " << c.action;
            EXPECT_FLOAT_EQ(dlg.m_pView->*bar.angle - before, float(c.to - c.from))
                << bar.id << ": " << c.from;
        }
    }
}

TEST_F(CombinedDialog, ImportedNamesMatchByChannelNumberOrBoardAndLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sensors.CSV"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Channel 2 by its number, channels 6 and 3 by their board-and-line names (the program shows
    // them as "06" and "03"); "1/9" names no channel.
    f.write("name;lon;lat\r\n2;100;200\r\n2/2;300;-400\r\n1/3;500;600\r\n1/9;1;1\r\n");
    f.close();
    std::vector<CLocalPoint> before = dlg.m_arrPoints;
    dlg.ImportFile(path);
    before[1].nX = 100, before[1].nY = 200;
    before[5].nX = 300, before[5].nY = -400;
    before[2].nX = 500, before[2].nY = 600;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(dlg.m_arrPoints[i].nX, before[i].nX) << i;
        EXPECT_EQ(dlg.m_arrPoints[i].nY, before[i].nY) << i;
    }
}

} // namespace
