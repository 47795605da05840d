// The calibration's sub-dialogs, headless: quality assessment, calibration test, noise test and its
// evaluation; their clamps at opening, their up-down rules, enabling and what OK hands back.
#include "FakeCalibrEnv.h"

#include "CalibrParams.h"
#include "CalibrSetupDlg.h"
#include "CalibrTestSetup.h"
#include "NoiseTestQualSetup.h"
#include "NoiseTestSetup.h"
#include "SelSlider.h"
#include "UpDown.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// Opens each dialog on a copy of a settings record, moves its controls as a user would, and
// compares the widgets and the resulting record. The record has to be in m_Params before show(),
// because opening is what clamps the values and fills the controls. Spin positions are whole
// numbers: hundredths for the levels and noise limits, plain units for gains and durations. Some
// controls write to m_Params at once, others are checked after OnOK() has collected them. Limits
// that depend on one another are tested twice, at opening and while a spin moves.
template <class Dlg> std::unique_ptr<Dlg> Open(const TAGCalibrParams& p)
{
    auto dlg = std::make_unique<Dlg>();
    dlg->m_Params = p;
    dlg->show();
    return dlg;
}

// ---- quality assessment ----------------------------------------------------------------------

TEST(CalibrSetupDlgTest, OpeningClampsAndShowsWeightsAndLevels)
{
    // Three values lie outside their ranges: a weight of 1500 against a top of 1000, a level of 0
    // against a bottom of 0.01, and a total of 3 against a top of 1.
    TAGCalibrParams p = CCalibrParams::Defaults();
    p.Q.Par[2].Weight = 1500;
    p.Q.Par[3].MinLevel = 0.0f;
    p.Q.Par[5].Weight = 200;
    p.Q.MinTotal = 3.0f;
    auto dlg = Open<CCalibrSetupDlg>(p);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройки калибровки"));
    EXPECT_EQ(dlg->m_lblWeight[2]->text(), QStringLiteral("1.000"));
    EXPECT_EQ(dlg->m_tbWeight[2]->value(), 1000);
    // Weights are stored in thousandths, so 200 is shown as 0.200.
    EXPECT_EQ(dlg->m_lblWeight[5]->text(), QStringLiteral("0.200"));
    EXPECT_EQ(dlg->m_edLevel[3]->text(), QStringLiteral("0.01"));
    // The spin counts hundredths: position 1 is 0.01 and the upper end of 100 is 1.00.
    EXPECT_EQ(dlg->m_spLevel[3]->Pos(), 1);
    EXPECT_EQ(dlg->m_spLevel[3]->Lower(), 1);
    EXPECT_EQ(dlg->m_spLevel[3]->Upper(), 100);
    // The field after the regular rows shows MinTotal, here already cut from 3 to 1.
    EXPECT_EQ(dlg->m_edLevel[CCalibrSetupDlg::ROWS]->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(dlg->m_edLevel[0]->isReadOnly());
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The clamped values are handed back by OK even though no control was touched.
    EXPECT_EQ(dlg->m_Params.Q.Par[2].Weight, 1000u);
    EXPECT_FLOAT_EQ(dlg->m_Params.Q.Par[3].MinLevel, 0.01f);
    EXPECT_FLOAT_EQ(dlg->m_Params.Q.MinTotal, 1.0f);
}

TEST(CalibrSetupDlgTest, LevelsComeBackAsShownAndMoveByTheirSpins)
{
    TAGCalibrParams p = CCalibrParams::Defaults();
    // Has more digits than the field shows. OK returns the displayed 0.33, so just opening and
    // confirming rounds a level to hundredths.
    p.Q.Par[1].MinLevel = 0.333f;
    auto dlg = Open<CCalibrSetupDlg>(p);
    EXPECT_EQ(dlg->m_edLevel[1]->text(), QStringLiteral("0.33"));
    dlg->m_spLevel[4]->StepBy(3); // 0.50 -> 0.53
    EXPECT_EQ(dlg->m_edLevel[4]->text(), QStringLiteral("0.53"));
    dlg->m_spLevel[0]->StepBy(-100); // stops at 0.01
    EXPECT_EQ(dlg->m_edLevel[0]->text(), QStringLiteral("0.01"));
    dlg->m_tbWeight[6]->setValue(735);
    EXPECT_EQ(dlg->m_lblWeight[6]->text(), QStringLiteral("0.735"));
    dlg->OnOK();
    EXPECT_FLOAT_EQ(dlg->m_Params.Q.Par[1].MinLevel, 0.33f);
    EXPECT_FLOAT_EQ(dlg->m_Params.Q.Par[4].MinLevel, 0.53f);
    EXPECT_FLOAT_EQ(dlg->m_Params.Q.Par[0].MinLevel, 0.01f);
    EXPECT_EQ(dlg->m_Params.Q.Par[6].Weight, 735u);
}

// Without stored statistics the comparison is disabled, saved as 0 whatever it was, and the file
// name comes back empty. With stored statistics the comparison value and the name pass through
// unchanged.
TEST(CalibrSetupDlgTest, StoredStatisticsAndThreeStateBoxes)
{
    struct Case {
        int32_t stored, compare;
        // The record numbers the states differently from Qt: checked is saved as 1 and partially
        // checked as 2, while Qt::Checked is 2 and Qt::PartiallyChecked is 1. A direct cast would
        // swap the two.
        Qt::CheckState askState;
        int32_t expectCompare, expectAsk;
        bool compareEnabled;
        const char* file;
    };
    const Case cases[] = {
        {0, 1, Qt::PartiallyChecked, 0, 2, false, ""},
        {1, 2, Qt::Unchecked, 2, 0, true, "/d/run.zkd"},
        {1, 1, Qt::Checked, 1, 1, true, "/d/run.zkd"},
    };
    for (const Case& c : cases) {
        TAGCalibrParams p = CCalibrParams::Defaults();
        p.StatsStored = c.stored;
        p.StatsCompare = c.compare;
        // Built by hand instead of with Open, since the two names must also be set before the
        // dialog is shown.
        CCalibrSetupDlg dlg;
        dlg.m_Params = p;
        dlg.m_strStatFile = QStringLiteral("/d/run.zkd");
        dlg.m_strProfile = QStringLiteral("prof");
        dlg.show();
        EXPECT_EQ(dlg.m_chkCompare->isEnabled(), c.compareEnabled);
        EXPECT_EQ(dlg.m_edStatFile->text(), QString::fromUtf8(c.file));
        dlg.m_chkAskSave->setCheckState(c.askState);
        dlg.OnOK();
        EXPECT_EQ(dlg.m_Params.StatsCompare, c.expectCompare);
        EXPECT_EQ(dlg.m_Params.AskSaveStats, c.expectAsk);
        EXPECT_EQ(dlg.m_strStatFile, QString::fromUtf8(c.file));
        EXPECT_EQ(dlg.m_strProfile, QStringLiteral("prof"));
    }
}

// ---- calibration test ------------------------------------------------------------------------

TEST(CalibrTestSetupTest, OpeningClamps)
{
    struct Case {
        uint32_t emitCount, trials, gainMode, start, min, step;
        uint32_t expTrials, expMode, expStart, expMin, expStep;
    };
    // Trials stay between 3 and the emit count, and 3 wins when the emit count is 2. Gain mode 2
    // or 3 becomes 1, and 0xFFFFFFFF becomes 0. The start gain must end up above the minimum:
    // 26/26 turns into 27/26, 40/40 into 40/39, and 30/50 into 50/49. The step then has to fit
    // between them, so in that last case 9 is cut to 50 - 49 = 1.
    const Case cases[] = {
        {7, 10, 0, 60, 26, 4, 7, 0, 60, 26, 4},         {7, 2, 2, 60, 26, 4, 3, 1, 60, 26, 4},
        {2, 5, 0xFFFFFFFF, 60, 26, 4, 3, 0, 60, 26, 4}, {7, 5, 1, 26, 26, 4, 5, 1, 27, 26, 1},
        {7, 5, 1, 40, 40, 4, 5, 1, 40, 39, 1},          {7, 5, 3, 70, 10, 0, 5, 1, 60, 25, 1},
        {7, 5, 0, 30, 50, 9, 5, 0, 50, 49, 1},
    };
    for (const Case& c : cases) {
        TAGCalibrParams p = CCalibrParams::Defaults();
        p.EmitCount = c.emitCount;
        p.CT.TrialCount = c.trials;
        p.CT.GainMode = c.gainMode;
        p.CT.GainStart = c.start;
        p.CT.GainMin = c.min;
        p.CT.GainStep = c.step;
        // Both are out of range in all cases: the threshold is cut to 60 and the mode to 1.
        p.CT.ThreshAbs = 100;
        p.CT.ThreshMode = 7;
        auto dlg = Open<CCalibrTestSetup>(p);
        const TAGClbCalibrTest& ct = dlg->m_Params.CT;
        EXPECT_EQ(ct.TrialCount, c.expTrials);
        EXPECT_EQ(ct.GainMode, c.expMode);
        EXPECT_EQ(ct.GainStart, c.expStart);
        EXPECT_EQ(ct.GainMin, c.expMin);
        EXPECT_EQ(ct.GainStep, c.expStep);
        EXPECT_EQ(ct.ThreshAbs, 60u);
        EXPECT_EQ(ct.ThreshMode, 1);
        EXPECT_EQ(dlg->m_edTrials->text(), QString::asprintf("%3u", c.expTrials));
        EXPECT_EQ(dlg->m_radGain[c.expMode]->isChecked(), true);
        // The third gain choice exists but stays disabled, in line with a stored mode 2 being
        // turned into 1 at opening.
        EXPECT_FALSE(dlg->m_radGain[2]->isChecked());
        EXPECT_FALSE(dlg->m_radGain[2]->isEnabled());
        // The spin limits come from the neighbouring values after clamping: the start stays at
        // least 1 above the minimum, and the step cannot exceed the distance between them.
        EXPECT_EQ(dlg->m_spGainStart->Lower(), int(c.expMin + 1));
        EXPECT_EQ(dlg->m_spGainStep->Upper(), int(c.expStart - c.expMin));
        dlg->OnOK();
        EXPECT_EQ(dlg->m_Params.CT.GainMode, c.expMode);
        EXPECT_EQ(dlg->m_Params.CT.TrialCount, c.expTrials);
    }
}

// Start, minimum and step form a chain in which the step gives way: when the start drops, the step
// shrinks to the remaining room, and it does not grow back afterwards.
TEST(CalibrTestSetupTest, LoweringTheStartGainLowersTheStep)
{
    TAGCalibrParams p = CCalibrParams::Defaults();
    p.CT.GainMode = 1;
    p.CT.GainStart = 40;
    p.CT.GainMin = 30;
    p.CT.GainStep = 6;
    auto dlg = Open<CCalibrTestSetup>(p);
    dlg->m_spGainStart->StepBy(-3); // 37: room 7, the step of 6 stays
    EXPECT_EQ(dlg->m_edGainStart->text(), QStringLiteral(" 37"));
    EXPECT_EQ(dlg->m_edGainStep->text(), QStringLiteral("  6"));
    dlg->m_spGainStart->StepBy(-2); // 35: room 5
    EXPECT_EQ(dlg->m_edGainStep->text(), QStringLiteral("  5"));
    EXPECT_EQ(dlg->m_spGainStep->Upper(), 5);
    // The limit of the minimum moves along with the start: 35 - 1 = 34.
    EXPECT_EQ(dlg->m_spGainMin->Upper(), 34);
    dlg->m_spGainStart->StepBy(-100); // stops at min + 1
    EXPECT_EQ(dlg->m_edGainStart->text(), QStringLiteral(" 31"));
    EXPECT_EQ(dlg->m_edGainStep->text(), QStringLiteral("  1"));
    dlg->m_spGainStart->StepBy(5); // raising leaves the step
    EXPECT_EQ(dlg->m_edGainStep->text(), QStringLiteral("  1"));
    // Runs into the emit count of the defaults, which is 7.
    dlg->m_spTrials->StepBy(100);
    EXPECT_EQ(dlg->m_edTrials->text(), QStringLiteral("  7"));
    dlg->OnOK();
    // 31 + 5 = 36. The room is 6 again, yet the step stays at the 1 it was reduced to.
    EXPECT_EQ(dlg->m_Params.CT.GainStart, 36u);
    EXPECT_EQ(dlg->m_Params.CT.GainStep, 1u);
    EXPECT_EQ(dlg->m_Params.CT.TrialCount, 7u);
}

// The test switch governs the trials, the marker and the reset group, while the gain and threshold
// fields follow their own mode buttons. Auto start remains available with the test off.
TEST(CalibrTestSetupTest, EnablingFollowsTheSwitchesAndModes)
{
    TAGCalibrParams p = CCalibrParams::Defaults();
    p.CT.Enable = 0;
    auto dlg = Open<CCalibrTestSetup>(p);
    EXPECT_FALSE(dlg->m_edTrials->isEnabled());
    EXPECT_FALSE(dlg->m_grpReset->isEnabled());
    EXPECT_FALSE(dlg->m_chkMarker->isEnabled());
    EXPECT_TRUE(dlg->m_chkAutoStart->isEnabled());
    EXPECT_FALSE(dlg->m_edGainStart->isEnabled()); // gain mode 0
    EXPECT_EQ(dlg->m_lblGainStart->text(), QStringLiteral("Начальное усиление (дБ)"));
    EXPECT_FALSE(dlg->m_edThresh->isEnabled());
    dlg->m_radGain[1]->click();
    // A click on a mode button reaches the record at once, before OK.
    EXPECT_EQ(dlg->m_Params.CT.GainMode, 1u);
    EXPECT_TRUE(dlg->m_edGainStart->isEnabled()); // with the test off too
    EXPECT_EQ(dlg->m_lblGainStart->text(), QStringLiteral("Значение усиления (дБ)"));
    // Mode 1 works with a single gain value, so step and minimum stay disabled and the label of
    // the start field changes to match.
    EXPECT_FALSE(dlg->m_edGainStep->isEnabled());
    EXPECT_FALSE(dlg->m_edGainMin->isEnabled());
    dlg->m_radThresh[1]->click();
    EXPECT_TRUE(dlg->m_edThresh->isEnabled());
    EXPECT_FALSE(dlg->m_radThresh[0]->isChecked());
    dlg->m_chkEnable->click();
    EXPECT_EQ(dlg->m_Params.CT.Enable, 1);
    EXPECT_TRUE(dlg->m_edTrials->isEnabled());
    EXPECT_TRUE(dlg->m_grpReset->isEnabled());
    dlg->m_radGain[1]->click(); // clicking the checked radio keeps it
    EXPECT_TRUE(dlg->m_radGain[1]->isChecked());
    // setChecked() sends no clicked() signal, so these two reach the record without relying on a
    // click handler.
    dlg->m_chkMarker->setChecked(false);
    dlg->m_chkResetRepeat->setChecked(true);
    dlg->OnOK();
    EXPECT_EQ(dlg->m_Params.CT.ThreshMode, 1);
    EXPECT_EQ(dlg->m_Params.CT.Marker, 0);
    EXPECT_EQ(dlg->m_Params.CT.ResetFailOnRepeat, 1);
}

// ---- noise test ------------------------------------------------------------------------------

// Answers the evaluation dialog with a function instead of a person (on the dialog seam, while the
// dialog lives).
class ScriptedNoiseTestSetup : public CNoiseTestSetup
{
public:
    // May be set or replaced at any time before the evaluation dialog opens, since the handler
    // looks it up at each call. While it is empty the dialog is answered with Cancel.
    std::function<int(CNoiseTestQualSetup&)> answer;

private:
    // Installs the handler on construction and puts the previous one back on destruction, so the
    // replacement does not leak into later tests. It is declared after answer, so it is destroyed
    // first and the handler is gone before the function it calls.
    struct Answers {
        explicit Answers(ScriptedNoiseTestSetup& d)
        {
            m_previous = platform::SetDialogHandler(platform::DialogHandlerFor<CNoiseTestQualSetup>(
                [&d](CNoiseTestQualSetup& q) { return d.answer ? d.answer(q) : int(IDCANCEL); }));
        }
        ~Answers() { platform::SetDialogHandler(m_previous); }
        platform::DialogHandler m_previous;
    } m_Answers{*this};
};

// A duration of 5 is raised to 7, and the qualifying duration must end 3 below it, so 15 becomes
// 4. The order matters: cutting against the unclamped 5 would give 2, below the lower mark of 3.
TEST(NoiseTestSetupTest, OpeningClamps)
{
    TAGCalibrParams p = CCalibrParams::Defaults();
    p.NT.Gain = 70;
    p.NT.Duration = 5;
    p.NT.QualDuration = 15;
    p.NT.AThExcess = 2;
    p.NT.ThreshExcess = 31;
    p.NT.ThreshAbs = 0;
    p.NT.ThreshMode = 9;
    auto dlg = Open<CNoiseTestSetup>(p);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры теста по уровню шума"));
    EXPECT_EQ(dlg->m_edGain->text(), QStringLiteral(" 60"));
    EXPECT_EQ(dlg->m_edDuration->text(), QStringLiteral("  7"));
    EXPECT_EQ(dlg->m_edQual->text(), QStringLiteral("  4"));
    EXPECT_EQ(dlg->m_edAth->text(), QStringLiteral("  6"));
    EXPECT_EQ(dlg->m_tbQual->value(), 4);
    EXPECT_EQ(dlg->m_tbQual->SelFirst(), 3);
    EXPECT_EQ(dlg->m_tbQual->SelLast(), 4);
    EXPECT_TRUE(dlg->m_radThresh[2]->isChecked());
    // Mode 9 becomes 2, in which the field shows the absolute threshold, raised from 0 to 6. The
    // clamped excess is not visible now and is checked through GetParams below.
    EXPECT_EQ(dlg->m_edThresh->text(), QStringLiteral("  6"));
    EXPECT_EQ(dlg->m_spThresh->Upper(), 60);
    TAGCalibrParams out{};
    dlg->OnOK();
    dlg->GetParams(&out);
    EXPECT_EQ(out.NT.ThreshExcess, 30u);
    EXPECT_EQ(out.NT.ThreshMode, 2u);
}

TEST(NoiseTestSetupTest, DurationLimitsTheQualifyingDurationButNotTheSlider)
{
    auto dlg = Open<CNoiseTestSetup>(CCalibrParams::Defaults()); // 20 s, 15 s
    // The marked part of the slider ends 3 before the duration: 20 - 3 = 17.
    EXPECT_EQ(dlg->m_tbQual->SelLast(), 17);
    // Shortening to 10 leaves at most 7, so the 15 is pulled down at once.
    dlg->m_spDuration->StepBy(-10);
    EXPECT_EQ(dlg->m_edDuration->text(), QStringLiteral(" 10"));
    EXPECT_EQ(dlg->m_edQual->text(), QStringLiteral("  7"));
    EXPECT_EQ(dlg->m_tbQual->SelFirst(), 3);
    EXPECT_EQ(dlg->m_tbQual->SelLast(), 7);
    // The marked part is only a hint: the slider accepts 32 above it and 1 below it, and OK hands
    // the 1 back without correcting it.
    dlg->m_tbQual->setValue(32);
    EXPECT_EQ(dlg->m_edQual->text(), QStringLiteral(" 32"));
    dlg->m_tbQual->setValue(1);
    EXPECT_EQ(dlg->m_edQual->text(), QStringLiteral("  1"));
    dlg->m_spAth->StepBy(1000); // the spinner goes to 100
    EXPECT_EQ(dlg->m_edAth->text(), QStringLiteral("100"));
    dlg->OnOK();
    TAGCalibrParams out{};
    dlg->GetParams(&out);
    EXPECT_EQ(out.NT.Duration, 10u);
    EXPECT_EQ(out.NT.QualDuration, 1u);
    EXPECT_EQ(out.NT.AThExcess, 100u);
    // Next time it opens as 30.
    auto again = Open<CNoiseTestSetup>(out);
    EXPECT_EQ(again->m_edAth->text(), QStringLiteral(" 30"));
}

// One field serves two values. In mode 2 it shows and changes the absolute threshold, in mode 1
// the excess, and in mode 0 it is disabled.
TEST(NoiseTestSetupTest, SwitchAndThresholdModeEnableTheControls)
{
    TAGCalibrParams p = CCalibrParams::Defaults();
    p.NT.ThreshMode = 0;
    auto dlg = Open<CNoiseTestSetup>(p);
    EXPECT_TRUE(dlg->m_edGain->isEnabled());
    EXPECT_FALSE(dlg->m_edThresh->isEnabled()); // mode 0 even with the test on
    EXPECT_FALSE(dlg->m_spThresh->isEnabled());
    EXPECT_EQ(dlg->m_edThresh->text(), QStringLiteral(" 12"));
    dlg->m_radThresh[2]->click();
    EXPECT_TRUE(dlg->m_edThresh->isEnabled());
    EXPECT_EQ(dlg->m_edThresh->text(), QStringLiteral(" 40"));
    dlg->m_spThresh->StepBy(5);
    // The spin writes straight into the record, to the member that belongs to the current mode.
    EXPECT_EQ(dlg->m_Params.NT.ThreshAbs, 45u);
    dlg->m_radThresh[1]->click();
    dlg->m_spThresh->StepBy(100);
    EXPECT_EQ(dlg->m_edThresh->text(), QStringLiteral(" 30"));
    EXPECT_EQ(dlg->m_Params.NT.ThreshExcess, 30u);
    // Working in mode 1 must leave the absolute value from mode 2 alone.
    EXPECT_EQ(dlg->m_Params.NT.ThreshAbs, 45u);

    dlg->m_chkEnable->click();
    EXPECT_EQ(dlg->m_Params.NT.Enable, 0);
    // Switching the test off overrides the threshold mode: the field is disabled although mode 1
    // would enable it.
    for (QWidget* w : std::initializer_list<QWidget*>{
             dlg->m_edGain, dlg->m_spDuration, dlg->m_tbQual, dlg->m_edQual, dlg->m_chkMarker,
             dlg->m_chkAutoStart, dlg->m_radThresh[0], dlg->m_edThresh, dlg->m_btnQual, dlg->m_chkResetStart})
        EXPECT_FALSE(w->isEnabled());
    // The switch itself has to stay usable, or the test could not be turned on again.
    EXPECT_TRUE(dlg->m_chkEnable->isEnabled());
}

TEST(NoiseTestSetupTest, TheEvaluationDialogChangesTheCopyOnlyOnOK)
{
    ScriptedNoiseTestSetup dlg;
    dlg.m_Params = CCalibrParams::Defaults();
    dlg.show();
    dlg.answer = [](CNoiseTestQualSetup& q) {
        q.m_chkThreeSigma->setChecked(false);
        // The handler replaces the modal run of the dialog, so it must close it itself and return
        // the matching result.
        q.reject();
        return int(QDialog::Rejected);
    };
    dlg.m_btnQual->click();
    EXPECT_EQ(dlg.m_Params.NT.ThreeSigma, 1);
    dlg.answer = [](CNoiseTestQualSetup& q) {
        q.m_chkThreeSigma->setChecked(false);
        // Entered as text, not through the spin, so OK has to read the field.
        q.m_ed[CNoiseTestQualSetup::ASL_MAX]->setText(QStringLiteral("35.5"));
        q.OnOK();
        return q.result();
    };
    dlg.m_btnQual->click();
    EXPECT_EQ(dlg.m_Params.NT.ThreeSigma, 0);
    EXPECT_FLOAT_EQ(dlg.m_Params.NT.ASL.Max, 35.5f);
    // Cancel in the noise dialog drops it all: the caller keeps its own record.
    dlg.reject();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// Calls the clamp function directly, without a dialog. A maximum that is not above its minimum
// moves to the minimum plus 1, as 5/4 becomes 5/6, unless the top is in the way: at 100/100 the
// minimum drops to 99. A second reference point that is not above the first moves to the first
// plus 10: 317 gives 327 and 0.5 gives 10.5. The spread stays between 0.01 and the room between
// minimum and maximum.
TEST(NoiseTestQualSetupTest, OpeningClamps)
{
    struct Case {
        float aslMin, aslMax, aslDelta, aslThr, aslSecond;
        float stdMin, stdMax, stdDelta;
        float expAslMin, expAslMax, expAslDelta, expAslThr, expAslSecond;
        float expStdMin, expStdMax, expStdDelta;
    };
    const Case cases[] = {
        // Threshold point above the second one near the top.
        {20, 30, 6, 320, 300, 0.5f, 3, 2, 20, 30, 6, 317, 327, 0.5f, 3, 2},
        // STD minimum above its maximum; ASL minimum and maximum both at the top.
        {100, 100, 0.5f, 23, 100, 5, 4, 0.5f, 99, 100, 0.5f, 23, 100, 5, 6, 0.5f},
        // A spread larger than the room between minimum and maximum.
        {20, 22, 3, 23, 100, 0.5f, 3, 2, 20, 22, 2, 23, 100, 0.5f, 3, 2},
        // Below the lowest values.
        {1, 2, 0, 0, 0, 0, 0.1f, 0, 15, 16, 0.01f, 0.5f, 10.5f, 0.3f, 1.3f, 0.01f},
    };
    for (const Case& c : cases) {
        TAGCalibrParams p = CCalibrParams::Defaults();
        p.NT.ASL.Min = c.aslMin;
        p.NT.ASL.Max = c.aslMax;
        p.NT.ASL.Delta = c.aslDelta;
        p.NT.ASL.QualThreshold = c.aslThr;
        p.NT.ASL.QualSecond = c.aslSecond;
        p.NT.STD.Min = c.stdMin;
        p.NT.STD.Max = c.stdMax;
        p.NT.STD.Delta = c.stdDelta;
        CNoiseTestQualSetup::ClampParams(p);
        EXPECT_FLOAT_EQ(p.NT.ASL.Min, c.expAslMin);
        EXPECT_FLOAT_EQ(p.NT.ASL.Max, c.expAslMax);
        EXPECT_FLOAT_EQ(p.NT.ASL.Delta, c.expAslDelta);
        EXPECT_FLOAT_EQ(p.NT.ASL.QualThreshold, c.expAslThr);
        EXPECT_FLOAT_EQ(p.NT.ASL.QualSecond, c.expAslSecond);
        EXPECT_FLOAT_EQ(p.NT.STD.Min, c.expStdMin);
        EXPECT_FLOAT_EQ(p.NT.STD.Max, c.expStdMax);
        EXPECT_FLOAT_EQ(p.NT.STD.Delta, c.expStdDelta);
    }
}

TEST(NoiseTestQualSetupTest, SpinnersKeepTheirNeighboursConsistent)
{
    using Q = CNoiseTestQualSetup;
    auto dlg = Open<Q>(CCalibrParams::Defaults()); // ASL 20..30 spread 6
    EXPECT_EQ(dlg->m_ed[Q::ASL_MIN]->text(), QStringLiteral(" 20.00"));
    // Positions are hundredths: the minimum may go from 15.00 up to 0.01 below the maximum of 30.
    EXPECT_EQ(dlg->m_sp[Q::ASL_MIN]->Lower(), 1500);
    EXPECT_EQ(dlg->m_sp[Q::ASL_MIN]->Upper(), 2999);
    // The spread can be at most 30 - 20 = 10.
    EXPECT_EQ(dlg->m_sp[Q::ASL_DELTA]->Upper(), 1000);
    EXPECT_EQ(dlg->m_sp[Q::STD_MIN]->Lower(), 30);
    // One step above the first reference point at 23.00.
    EXPECT_EQ(dlg->m_sp[Q::ASL_SECOND]->Lower(), 2301);
    EXPECT_EQ(dlg->m_sp[Q::ASL_DENOMINATOR]->Upper(), 32700);
    // Raising the minimum to 25.5 leaves 4.5 of room: the spread of 6 follows.
    dlg->m_sp[Q::ASL_MIN]->StepBy(550);
    EXPECT_EQ(dlg->m_ed[Q::ASL_MIN]->text(), QStringLiteral(" 25.50"));
    EXPECT_EQ(dlg->m_ed[Q::ASL_DELTA]->text(), QStringLiteral("  4.50"));
    // One step above the new minimum, so the two cannot meet.
    EXPECT_EQ(dlg->m_sp[Q::ASL_MAX]->Lower(), 2551);
    EXPECT_EQ(dlg->m_sp[Q::ASL_DELTA]->Upper(), 450);
    // Lowering the maximum to 28 leaves 2.5.
    dlg->m_sp[Q::ASL_MAX]->StepBy(-200);
    EXPECT_EQ(dlg->m_ed[Q::ASL_DELTA]->text(), QStringLiteral("  2.50"));
    EXPECT_EQ(dlg->m_sp[Q::ASL_MIN]->Upper(), 2799);
    // Raising the maximum leaves the spread.
    dlg->m_sp[Q::ASL_MAX]->StepBy(500);
    EXPECT_EQ(dlg->m_ed[Q::ASL_DELTA]->text(), QStringLiteral("  2.50"));
    // Reference points bound each other.
    dlg->m_sp[Q::STD_THRESHOLD]->StepBy(125); // 1.00 -> 2.25
    EXPECT_EQ(dlg->m_sp[Q::STD_SECOND]->Lower(), 226);
    // Tries to go far below the first point and stops one step above it, at 2.26.
    dlg->m_sp[Q::STD_SECOND]->StepBy(-10000);
    EXPECT_EQ(dlg->m_ed[Q::STD_SECOND]->text(), QStringLiteral("  2.26"));
    // The limit works in the other direction too: 2.26 - 0.01 leaves the first point where it
    // stands.
    EXPECT_EQ(dlg->m_sp[Q::STD_THRESHOLD]->Upper(), 225);
    dlg->m_sp[Q::STD_QUALMIN]->StepBy(1000);
    EXPECT_EQ(dlg->m_ed[Q::STD_QUALMIN]->text(), QStringLiteral("  1.00"));
    dlg->OnOK();
    EXPECT_FLOAT_EQ(dlg->m_Params.NT.ASL.Min, 25.5f);
    // 30 lowered by 2 and raised by 5 gives 33, while the spread keeps the 2.5 it was reduced to.
    EXPECT_FLOAT_EQ(dlg->m_Params.NT.ASL.Max, 33.0f);
    EXPECT_FLOAT_EQ(dlg->m_Params.NT.ASL.Delta, 2.5f);
    EXPECT_FLOAT_EQ(dlg->m_Params.NT.STD.QualSecond, 2.26f);
    EXPECT_FLOAT_EQ(dlg->m_Params.NT.STD.QualMin, 1.0f);
}

TEST(NoiseTestQualSetupTest, ChecksEnableTheirValuesAndOkTakesTypedValues)
{
    using Q = CNoiseTestQualSetup;
    TAGCalibrParams p = CCalibrParams::Defaults();
    // Switching off the maximum disables just its own field; the minimum stays editable.
    p.NT.STD.UseMax = 0;
    auto dlg = Open<Q>(p);
    EXPECT_FALSE(dlg->m_ed[Q::STD_MAX]->isEnabled());
    EXPECT_TRUE(dlg->m_ed[Q::STD_MIN]->isEnabled());
    // The main ASL switch disables the limits, the spread and their check boxes. The reference
    // points and the quality minimum stay enabled, as they do not depend on it.
    dlg->m_chk[Q::ASL_USE]->click();
    EXPECT_EQ(dlg->m_Params.NT.ASL.Use, 0);
    EXPECT_FALSE(dlg->m_chk[Q::ASL_USEMIN]->isEnabled());
    EXPECT_FALSE(dlg->m_ed[Q::ASL_MIN]->isEnabled());
    EXPECT_FALSE(dlg->m_sp[Q::ASL_DELTA]->isEnabled());
    EXPECT_TRUE(dlg->m_ed[Q::ASL_THRESHOLD]->isEnabled());
    EXPECT_TRUE(dlg->m_ed[Q::ASL_QUALMIN]->isEnabled());
    dlg->m_chk[Q::STD_USEMAX]->click();
    EXPECT_EQ(dlg->m_Params.NT.STD.UseMax, 1);
    EXPECT_TRUE(dlg->m_ed[Q::STD_MAX]->isEnabled());
    // Typed values are taken as they are; the limits apply at the next opening.
    dlg->m_ed[Q::STD_DENOMINATOR]->setText(QStringLiteral("500"));
    dlg->m_chkChauvenet->setChecked(false);
    dlg->OnOK();
    // OK stores the typed 500 although it lies above the spin's range.
    EXPECT_FLOAT_EQ(dlg->m_Params.NT.STD.QualDenominator, 500.0f);
    EXPECT_EQ(dlg->m_Params.NT.Chauvenet, 0);
    // Opening runs the clamp again and cuts the stored 500 to 327.
    auto again = Open<Q>(dlg->m_Params);
    EXPECT_EQ(again->m_ed[Q::STD_DENOMINATOR]->text(), QStringLiteral("327.00"));
}

} // namespace
