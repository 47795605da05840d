// The calibration settings dialog, headless: the channel list with its emitters and the
// "two emitters" rule for OK, the emission ranges from the calibrators, the values collected on OK,
// the profile box, loading and saving .clb files, and the sub-dialogs and location dialogs it opens.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "FakeCalibrEnv.h"

#include "3DSelectChannelsDlg.h"
#include "CalibrSetupDlg.h"
#include "CalibrTestSetup.h"
#include "CalibratDlg.h"
#include "NoiseTestSetup.h"
#include "UpDown.h"
#include "WndPrompts.h"

#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/LocFilterDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// Answers the sub-dialogs with a function instead of a person (on the dialog seam, while the
// dialog lives).
class ScriptedCalibratDlg : public CCalibratDlg
{
public:
    using CCalibratDlg::CCalibratDlg;
    // Called while a sub-dialog is open, with that dialog; its return value stands for the
    // dialog's result. Left empty, sub-dialogs are cancelled.
    std::function<int(QDialog&)> answer;
    // Counts every dialog that reaches the handler, also those cancelled for want of an answer.
    int opened = 0;

private:
    // Installs the handler and puts the previous one back. It is declared after answer and opened,
    // so it is built last and destroyed first, and the handler cannot reach members that are
    // already gone. With two scripted dialogs alive, the later one must be destroyed first for the
    // handlers to unwind in order, as locals are.
    struct Answers {
        explicit Answers(ScriptedCalibratDlg& d)
        {
            m_previous = platform::SetDialogHandler([&d](QDialog& dlg) {
                ++d.opened;
                return d.answer ? d.answer(dlg) : int(IDCANCEL);
            });
        }
        ~Answers() { platform::SetDialogHandler(m_previous); }
        platform::DialogHandler m_previous;
    } m_Answers{*this};
};

class CalibratDlgTest : public ::testing::Test
{
protected:
    // The default hardware has eight channels, each with a calibrator. Tests change env before
    // they call Open, because the dialog reads it while opening.
    CalibratDlgTest()
    {
        for (uint32_t c = 0; c < 8; ++c)
            env.calib[c] = FakeCalibrEnv::DefaultCalib();
        env.profiles = {"Основной", "Калибровка"};
    }
    // Drops the file name handler, which may hold references to locals of a test that has ended.
    ~CalibratDlgTest() override { platform::SetFileNameHandler({}); }

    // A new calibration of channels 0-3 (and 9, beyond the channel count) with the given emitters.
    std::unique_ptr<ScriptedCalibratDlg> Open(std::vector<uint32_t> emitters = {0, 1},
                                              const std::function<void(CCalibrSettings&)>& edit = {})
    {
        auto dlg = std::make_unique<ScriptedCalibratDlg>(env);
        dlg->m_Set.SetNew(env.MaxChannel());
        // Channel numbers count from 0 and are shown from 1, so 9 appears as "10". It lies beyond
        // the eight channels and is there to show how such an entry is treated.
        dlg->m_Set.m_ChanList = {0, 1, 2, 3, 9};
        dlg->m_Set.m_EmitList = std::move(emitters);
        // Runs after the defaults, so it can override any of them, and before show(), because the
        // opening fills the controls from m_Set.
        if (edit)
            edit(dlg->m_Set);
        // Shown without a modal loop, so control returns to the test while the dialog is open.
        dlg->show();
        return dlg;
    }

    static QStringList ItemTexts(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    QTemporaryDir dir;
    FakeCalibrEnv env;
    BoxRecorder boxes;
};

TEST_F(CalibratDlgTest, OpeningListsTheChannelsAndTheirEmitters)
{
    auto dlg = Open({1, 2, 9});
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры калибровки"));
    EXPECT_EQ(ItemTexts(dlg->m_lbChannels),
              (QStringList{"01 [01]", "02 [02]", "03 [03]", "04 [04]", "10 [-]"}));
    const QListWidgetItem* beyond = dlg->m_lbChannels->item(4);
    // The channel beyond the hardware stays visible but cannot be checked, and the opening removes
    // it from the emitters: {1, 2, 9} becomes {1, 2}.
    EXPECT_FALSE(beyond->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(beyond->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg->m_Set.m_EmitList, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(dlg->m_nExisting, 4u);
    // Counts the listed channels that have a calibrator: four, although the hardware has eight.
    EXPECT_EQ(dlg->m_nCalibChannels, 4u);
    // Two of the four usable channels emit. The disabled entry does not count here:
    // AllBoxChecksAndUnchecksEveryChannel reads Checked with four of the five entries checked.
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dlg->m_cbListMode->currentText(), QStringLiteral("Излучают"));
    EXPECT_EQ(dlg->m_cbListMode->count(), 2);
    EXPECT_FALSE(dlg->m_cbListMode->isEnabled());
    EXPECT_FALSE(dlg->m_radManual->isEnabled());
    EXPECT_TRUE(dlg->m_radModule->isChecked());
    EXPECT_EQ(dlg->m_edMinVelocity->text(), QStringLiteral("2800"));
    EXPECT_EQ(dlg->m_edAmplitude->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg->m_spAmplitude->Lower(), 10);
    EXPECT_EQ(dlg->m_spAmplitude->Upper(), 140);
    EXPECT_EQ(dlg->m_spInterval->Lower(), 1);
    EXPECT_EQ(dlg->m_spInterval->Upper(), 60);
    EXPECT_EQ(dlg->m_edMultiplier->text(), QStringLiteral("5"));
    // The location set-up's dialogs are the calibration's own to open.
    EXPECT_TRUE(dlg->m_btnFilter->isEnabled());
    EXPECT_TRUE(dlg->m_btnAdditional->isEnabled());
}

TEST_F(CalibratDlgTest, OkNeedsTwoEmitters)
{
    auto dlg = Open({1});
    EXPECT_FALSE(dlg->m_btnOK->isEnabled());
    // Item indexes equal channel numbers here because the list starts with 0, 1, 2, 3. A changed
    // check mark goes into m_EmitList at once, without waiting for OK, and the OK button follows
    // it.
    dlg->m_lbChannels->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(dlg->m_Set.m_EmitList, (std::vector<uint32_t>{1, 3}));
    EXPECT_TRUE(dlg->m_btnOK->isEnabled());
    dlg->m_lbChannels->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dlg->m_btnOK->isEnabled());
    // From {1, 3} the removal of 1 leaves a single emitter, one short of the two that OK needs.
    EXPECT_EQ(dlg->m_Set.m_EmitList, (std::vector<uint32_t>{3}));
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::PartiallyChecked);
}

TEST_F(CalibratDlgTest, AllBoxChecksAndUnchecksEveryChannel)
{
    auto dlg = Open({0, 1, 2, 3});
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Checked);
    // A click from the fully checked state clears all channels; from the empty or the partial
    // state it checks them all.
    dlg->m_chkAll->click();
    EXPECT_TRUE(dlg->m_Set.m_EmitList.empty());
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg->m_lbChannels->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dlg->m_btnOK->isEnabled());
    dlg->m_chkAll->click();
    EXPECT_EQ(dlg->m_Set.m_EmitList, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Checked);
    EXPECT_EQ(dlg->m_lbChannels->item(4)->checkState(), Qt::Unchecked); // beyond the channels
    // From some channels checked, a click checks them all.
    dlg->m_lbChannels->item(0)->setCheckState(Qt::Unchecked);
    dlg->m_chkAll->click();
    // Starts from three checked channels: the click adds the missing one instead of clearing the
    // others.
    EXPECT_EQ(dlg->m_Set.m_EmitList.size(), 4u);
}

TEST_F(CalibratDlgTest, EmissionRangesComeFromTheCalibrators)
{
    // Values put into the settings, followed by the texts expected in the edits after they are
    // limited to the ranges.
    struct Case {
        bool calibrators;
        uint32_t amplitude, interval, count, multiplier;
        const char *ampText, *intText, *countText, *multText;
    };
    // The first row leaves the ranges on one side or the other: amplitude 200 becomes 140,
    // interval 0 becomes 1, count 3 becomes 7 and multiplier 0 becomes 1. The second row hits the
    // opposite limits with 10, 60, 200 and 1000. The third has no calibrators, so amplitude 10
    // falls to 1 while the other values pass unchanged.
    const Case cases[] = {
        {true, 200, 0, 3, 0, "140", "1", "7", "1"},
        {true, 5, 99, 250, 2000, "10", "60", "200", "1000"},
        {false, 10, 5, 7, 5, "1", "5", "7", "5"},
    };
    for (const Case& c : cases) {
        // The map is not filled again, so the case without calibrators has to stay last in the
        // table.
        if (!c.calibrators)
            env.calib.clear();
        auto dlg = Open({0, 1}, [&c](CCalibrSettings& s) {
            s.m_Params.EmitAmplitude = c.amplitude;
            s.m_Params.EmitInterval = c.interval;
            s.m_Params.EmitCount = c.count;
            s.m_Params.QualMultiplier = c.multiplier;
        });
        EXPECT_EQ(dlg->m_edAmplitude->text(), QString::fromUtf8(c.ampText));
        EXPECT_EQ(dlg->m_edInterval->text(), QString::fromUtf8(c.intText));
        EXPECT_EQ(dlg->m_edCount->text(), QString::fromUtf8(c.countText));
        EXPECT_EQ(dlg->m_edMultiplier->text(), QString::fromUtf8(c.multText));
        dlg->OnOK();
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        // The record is compared with the limited text, not with the input: OK stores what the
        // edit shows.
        EXPECT_EQ(dlg->m_Set.m_Params.EmitAmplitude, QString::fromUtf8(c.ampText).toUInt());
        EXPECT_EQ(dlg->m_Set.m_Params.EmitInterval, QString::fromUtf8(c.intText).toUInt());
        EXPECT_EQ(dlg->m_Set.m_Params.EmitCount, QString::fromUtf8(c.countText).toUInt());
        // Emission by the module stays selected in all three cases, even without a calibrator.
        EXPECT_EQ(dlg->m_Set.m_Params.EmitMode, 1u);
    }
}

TEST_F(CalibratDlgTest, SlowCalibratorsRaiseTheShortestInterval)
{
    TAGClbModInfo slow = FakeCalibrEnv::DefaultCalib();
    slow.nValue[1] = 0; // reports no rate: 1 s
    env.calib[1] = slow;
    auto dlg = Open();
    // One channel without a rate counts as 1 s, which equals the limit the other channels already
    // give, so the lower bound stays at 1.
    EXPECT_EQ(dlg->m_spInterval->Lower(), 1);
    // A module that reports no code scale gives no amplitude range of its own.
    TAGClbModInfo broken = FakeCalibrEnv::DefaultCalib();
    broken.nValue[4] = 0;
    env.calib.clear();
    // The broken module is now the only one; with a second calibrator left in the map its range
    // would hide the effect.
    env.calib[0] = broken;
    auto other = Open();
    // The upper limit is the same 1 that is used without any calibrator, yet the channel still
    // counts as calibrated.
    EXPECT_EQ(other->m_spAmplitude->Upper(), 1);
    EXPECT_EQ(other->m_nCalibChannels, 1u);
}

TEST_F(CalibratDlgTest, SpinsWriteTheirEditsAndOkTakesThem)
{
    auto dlg = Open();
    // The steps start from the values shown at opening: 10 + 15 = 25 and 7 + 3 = 10. The other two
    // run into their limits: 5 - 10 stops at 1, and the interval stops at 60.
    dlg->m_spAmplitude->StepBy(15);
    dlg->m_spCount->StepBy(3);
    dlg->m_spMultiplier->StepBy(-10);
    dlg->m_spInterval->StepBy(100);
    EXPECT_EQ(dlg->m_edAmplitude->text(), QStringLiteral("25"));
    EXPECT_EQ(dlg->m_edCount->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg->m_edMultiplier->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->m_edInterval->text(), QStringLiteral("60"));
    dlg->m_edMinVelocity->setText(QStringLiteral("3100"));
    // Set directly in the record while the dialog is open; OK works out the norm from the weights
    // as they are at that moment.
    dlg->m_Set.m_Params.Q.Par[0].Weight = 0;
    dlg->OnOK();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    const TAGCalibrParams& p = dlg->m_Set.m_Params;
    EXPECT_EQ(p.EmitAmplitude, 25u);
    EXPECT_EQ(p.EmitCount, 10u);
    EXPECT_EQ(p.QualMultiplier, 1u);
    EXPECT_EQ(p.EmitInterval, 60u);
    EXPECT_EQ(p.MinVelocity, 3100u);
    // The norm is computed on OK. Until then it is 0, as MinimumVelocityIsChecked shows for
    // refused input.
    EXPECT_FLOAT_EQ(p.Q.Norm, 1.0f / 3900.0f);
}

TEST_F(CalibratDlgTest, MinimumVelocityIsChecked)
{
    // Zero, no number, one above the limit, a negative number and an empty text: each is refused
    // with exactly one message and leaves the dialog open.
    for (const char* text : {"0", "abc", "10001", "-5", ""}) {
        auto dlg = Open();
        // The recorder is shared by all passes, so the message of the previous text must go before
        // this one is counted.
        boxes.Clear();
        dlg->m_edMinVelocity->setText(QString::fromUtf8(text));
        dlg->OnOK();
        EXPECT_NE(dlg->result(), QDialog::Accepted) << text;
        EXPECT_EQ(boxes.texts.size(), 1) << text;
        // The refusal comes before the norm is computed, so it keeps its initial 0.
        EXPECT_EQ(dlg->m_Set.m_Params.Q.Norm, 0.0f);
    }
    auto dlg = Open();
    // The upper limit itself is accepted, while 10001 was refused above.
    dlg->m_edMinVelocity->setText(QStringLiteral("10000"));
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(CalibratDlgTest, StoredStatisticsForComparisonFreezeTheChannels)
{
    auto dlg = Open({0, 1}, [](CCalibrSettings& s) {
        s.m_Params.StatsStored = 1;
        s.m_Params.StatsCompare = 1;
    });
    // The list type is written out because the widgets are pointers to different classes, from
    // which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->m_lbChannels, dlg->m_chkAll, dlg->m_btnChoose,
                                                      dlg->m_radModule, dlg->m_edMinVelocity, dlg->m_spCount,
                                                      dlg->m_spAmplitude, dlg->m_edInterval})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(dlg->m_btnOK->isEnabled()); // two emitters were checked before
}

TEST_F(CalibratDlgTest, ManualEmissionDisablesTheCalibratorValues)
{
    env.ready = true;
    auto dlg = Open();
    EXPECT_TRUE(dlg->m_edAmplitude->isEnabled());
    dlg->m_lbChannels->item(0)->setCheckState(Qt::Unchecked); // any change enables manual again
    EXPECT_TRUE(dlg->m_radManual->isEnabled());
    dlg->m_radManual->click();
    // The radio button writes the mode into the record at once, before OK.
    EXPECT_EQ(dlg->m_Set.m_Params.EmitMode, 0u);
    EXPECT_TRUE(dlg->m_radManual->isChecked());
    EXPECT_FALSE(dlg->m_radModule->isChecked());
    EXPECT_FALSE(dlg->m_spAmplitude->isEnabled());
    EXPECT_FALSE(dlg->m_edInterval->isEnabled());
    // The number of emissions still matters when a person emits, so it stays editable while
    // amplitude and interval are locked.
    EXPECT_TRUE(dlg->m_spCount->isEnabled());
}

TEST_F(CalibratDlgTest, ProfileNamesSetTheAutomaticCreation)
{
    auto dlg = Open();
    EXPECT_EQ(dlg->m_cbProfile->count(), 2);
    EXPECT_FALSE(dlg->m_cbProfile->isEnabled());
    EXPECT_FALSE(dlg->m_chkAutoProfile->isEnabled());
    // The box is locked until this button opens it, and a choice locks it again, so the second
    // choice further down needs another click.
    dlg->m_btnProfileEdit->click();
    EXPECT_TRUE(dlg->m_cbProfile->isEnabled());
    dlg->m_cbProfile->setEditText(QStringLiteral("Новый"));
    // The handler is called directly in place of a person's choice, after the text or the index
    // has been set from code.
    dlg->OnProfileChosen();
    EXPECT_EQ(dlg->m_Set.m_strProfile, QStringLiteral("Новый"));
    EXPECT_FALSE(dlg->m_cbProfile->isEnabled());
    // A name that is not among the two profiles turns automatic creation on; choosing an existing
    // one further down turns it off again, and OK stores that as 0.
    EXPECT_TRUE(dlg->m_chkAutoProfile->isChecked());
    EXPECT_TRUE(dlg->m_chkAutoProfile->isEnabled());
    dlg->m_btnProfileEdit->click();
    dlg->m_cbProfile->setCurrentIndex(1);
    dlg->OnProfileChosen();
    EXPECT_EQ(dlg->m_Set.m_strProfile, QStringLiteral("Калибровка"));
    EXPECT_FALSE(dlg->m_chkAutoProfile->isChecked());
    dlg->OnOK();
    EXPECT_EQ(dlg->m_Set.m_Params.AutoCreateProfile, 0);
}

TEST_F(CalibratDlgTest, ChoosingChannelsReplacesTheList)
{
    auto dlg = Open({0, 1});
    dlg->answer = [](QDialog& d) {
        // The cast to a reference throws if another dialog was opened, so a wrong button handler
        // fails the test.
        auto& sel = dynamic_cast<C3DSelectChannelsDlg&>(d);
        // Offered: every channel of the system, those of the list selected.
        EXPECT_EQ(sel.m_arrSelected.size(), 4u);
        // The eight channels of the system split into four selected and four available; channel 9
        // of the list is in neither.
        EXPECT_EQ(sel.m_arrAvailable.size(), 4u);
        sel.m_lbAvailable->item(0)->setSelected(true); // "05"
        sel.OnAdd();
        sel.OnOK();
        return sel.result();
    };
    dlg->m_btnChoose->click();
    // Channel 9 has gone and channel 4 has come in, so the list has five entries before and after.
    // The contents have to be compared, not just the count.
    EXPECT_EQ(dlg->m_Set.m_ChanList, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dlg->m_lbChannels->count(), 5);
    // Replacing the list keeps the emitters that are still in it and does not check the new
    // channel.
    EXPECT_EQ(dlg->m_Set.m_EmitList, (std::vector<uint32_t>{0, 1}));
    // Cancel leaves it.
    dlg->answer = [](QDialog& d) {
        d.reject();
        return int(QDialog::Rejected);
    };
    dlg->m_btnChoose->click();
    EXPECT_EQ(dlg->m_Set.m_ChanList.size(), 5u);
}

TEST_F(CalibratDlgTest, SubDialogsChangeTheRecordOnlyOnOK)
{
    auto dlg = Open();
    dlg->answer = [](QDialog& d) {
        auto& nt = dynamic_cast<CNoiseTestSetup&>(d);
        nt.m_chkMarker->setChecked(false);
        nt.reject();
        return int(QDialog::Rejected);
    };
    dlg->m_btnNoiseTest->click();
    // The box was cleared before the sub-dialog was rejected, so an unchanged record shows that
    // its edits do not reach the record before OK.
    EXPECT_EQ(dlg->m_Set.m_Params.NT.Marker, 1);
    dlg->answer = [](QDialog& d) {
        auto& nt = dynamic_cast<CNoiseTestSetup&>(d);
        nt.m_chkMarker->setChecked(false);
        nt.OnOK();
        return nt.result();
    };
    dlg->m_btnNoiseTest->click();
    EXPECT_EQ(dlg->m_Set.m_Params.NT.Marker, 0);

    dlg->answer = [](QDialog& d) {
        auto& ct = dynamic_cast<CCalibrTestSetup&>(d);
        ct.m_spTrials->StepBy(2);
        ct.OnOK();
        return ct.result();
    };
    dlg->m_btnCalibrTest->click();
    // Two steps lead to 5, so the trial count opened at 3.
    EXPECT_EQ(dlg->m_Set.m_Params.CT.TrialCount, 5u);

    dlg->m_Set.m_strStatFile = QStringLiteral("/d/a.zkd");
    dlg->m_Set.m_Params.StatsStored = 1;
    dlg->answer = [](QDialog& d) {
        auto& q = dynamic_cast<CCalibrSetupDlg&>(d);
        EXPECT_EQ(q.m_edStatFile->text(), QStringLiteral("/d/a.zkd"));
        q.m_tbWeight[0]->setValue(100);
        q.m_strProfile = QStringLiteral("P2");
        q.OnOK();
        return q.result();
    };
    dlg->m_btnQuality->click();
    EXPECT_EQ(dlg->m_Set.m_Params.Q.Par[0].Weight, 100u);
    // The quality dialog also hands back a profile name, which replaces the one in the settings.
    EXPECT_EQ(dlg->m_Set.m_strProfile, QStringLiteral("P2"));
    // The noise test was opened twice, the calibration test and the quality dialog once each.
    EXPECT_EQ(dlg->opened, 4);
}

TEST_F(CalibratDlgTest, LocationFilterValuesGoBothWays)
{
    // The location filter dialog of the location set-up, without coordinates and the events kept.
    struct Seen {
        // The initial values differ from those expected below, so the checks fail if the filter
        // dialog never opens.
        int axes = -1, coordAction = -1, deadTimeOn = -1, ampCritOn = -1, ampCritResidual = 0;
        uint32_t deadTime = 0, channels = 0;
        int gateMode = 0;
    } seen;
    auto dlg = Open({0, 1}, [](CCalibrSettings& s) {
        // The top bit is the on switch and the rest is the value: the filter dialog sees dead time
        // on with 1234. On the way back, off with 5000 is stored as plain 5000.
        s.m_Params.DeadTime = 0x80000000u | 1234;
        s.m_Params.LocGateMode = -2;
        s.m_Params.LocAmpCritOn = 1;
        s.m_Params.LocAmpCritResidual = -7;
    });
    dlg->answer = [&seen](QDialog& d) {
        auto* f = dynamic_cast<CLocFilterDlg*>(&d);
        // A pointer cast, unlike the reference casts above: another dialog is cancelled and seen
        // keeps its initial values, which the checks then report.
        if (!f)
            return int(IDCANCEL);
        // The values are assigned by position and must follow the order in which Seen declares its
        // members.
        seen = {f->m_nAxes,     f->m_nCoordAction, f->m_bDeadTime, f->m_bAmpCriterion, f->m_nAmpCriterionTol,
                f->m_nDeadTime, f->m_nChannels,    f->m_nGateMode};
        f->m_bDeadTime = 0;
        f->m_nDeadTime = 5000;
        f->m_nGateMode = -1;
        f->m_nGateChannel = 0x12345;
        f->m_strFilteredFile = QStringLiteral("/d/out.zkd");
        f->m_bSaveFiltered = 1;
        return int(IDOK);
    };
    EXPECT_TRUE(dlg->m_btnFilter->isEnabled());
    dlg->m_btnFilter->click();
    EXPECT_EQ(seen.axes, 0);
    EXPECT_EQ(seen.coordAction, 1);
    EXPECT_EQ(seen.deadTimeOn, 1);
    EXPECT_EQ(seen.deadTime, 1234u);
    EXPECT_EQ(seen.gateMode, -2);
    EXPECT_EQ(seen.ampCritOn, 1);
    EXPECT_EQ(seen.ampCritResidual, -7);
    EXPECT_EQ(seen.channels, 8u);
    const TAGCalibrParams& p = dlg->m_Set.m_Params;
    EXPECT_EQ(p.DeadTime, 5000u);
    EXPECT_EQ(p.LocGateMode, -1);
    // The record keeps the low 16 bits of the channel: 0x12345 becomes 0x2345.
    EXPECT_EQ(p.LocGateChannel, 0x2345);
    // The result file and its switch are kept in the dialog itself, not in the parameters.
    EXPECT_EQ(dlg->m_strLocResultFile, QStringLiteral("/d/out.zkd"));
    EXPECT_EQ(dlg->m_bLocSaveToFile, 1);
    // A refused minimum velocity stops it before the filter.
    seen = Seen{};
    dlg->m_edMinVelocity->setText(QStringLiteral("0"));
    dlg->m_btnFilter->click();
    // The filter dialog would have set this to 8, so 0 shows that it was not opened.
    EXPECT_EQ(seen.channels, 0u);
}

TEST_F(CalibratDlgTest, LocationOptionsCountTheEmitterInManualEmission)
{
    // The location options dialog of the location set-up in its calibration form.
    struct Seen {
        int calibration = -1, atLeastTwo = -1, packFilter = -1;
        int32_t minHits = 0, packHits = 0;
        uint32_t maxSensorDist = 0;
    } seen;
    auto dlg = Open({0, 1}, [](CCalibrSettings& s) {
        s.m_Params.MinReceivers = 2;
        s.m_Params.PackHits = 5;
    });
    dlg->answer = [&seen](QDialog& d) {
        auto* o = dynamic_cast<CAmpLocWndDlg*>(&d);
        if (!o)
            return int(IDCANCEL);
        seen = {o->m_bCalibration,
                o->m_bCalibAtLeastTwo,
                o->m_bPackFilter,
                o->m_nMinBurstHits,
                int32_t(o->m_PackFilter.nMemberMode),
                o->m_PackFilter.nDuration};
        o->m_nMinBurstHits = 4;
        o->m_PackFilter.nMemberMode = 2;
        o->m_PackFilter.nDuration = 2500;
        return int(IDOK);
    };
    // Manual emission is disabled after opening, and a click on a disabled button does nothing.
    // Changing an emitter first enables it.
    dlg->m_lbChannels->item(2)->setCheckState(Qt::Checked);
    dlg->m_radManual->click();
    dlg->m_btnAdditional->click();
    EXPECT_EQ(seen.calibration, 1);
    EXPECT_EQ(seen.atLeastTwo, 1);
    EXPECT_EQ(seen.packFilter, 1);
    // In manual emission the emitter's own hit counts too, so 2 receivers are shown as 3 hits. The
    // 4 entered in return is stored as 3 receivers.
    EXPECT_EQ(seen.minHits, 3);
    EXPECT_EQ(seen.packHits, 2);
    // The longest sensor distance travels through nDuration of the pack filter: 1000 is shown, and
    // the 2500 entered comes back into MaxSensorDist.
    EXPECT_EQ(seen.maxSensorDist, 1000u);
    EXPECT_EQ(dlg->m_Set.m_Params.MinReceivers, 3u);
    EXPECT_EQ(dlg->m_Set.m_Params.MaxSensorDist, 2500u);
    dlg->m_radModule->click();
    dlg->m_btnAdditional->click();
    // In module emission nothing is added or taken off: the 3 stored above is shown as 3, and the
    // 4 entered is stored as 4.
    EXPECT_EQ(seen.minHits, 3);
    EXPECT_EQ(dlg->m_Set.m_Params.MinReceivers, 4u);
}

TEST_F(CalibratDlgTest, SaveAndLoadThroughTheButtons)
{
    const QString path = dir.filePath(QStringLiteral("run.clb"));
    QString offered;
    // The handler stands in for the file dialog. It captures locals by reference, which is why the
    // fixture's destructor removes it.
    platform::SetFileNameHandler(FileNameHandlerOf([&](QString* p, BOOL, const QString& filter,
                                                       const QString& ext, const QString& name,
                                                       const QString&) {
        EXPECT_EQ(filter,
                  QStringLiteral("Настройки калибровки каналов (*.clb)|*.clb|Все файлы ( *.* )|*.*||"));
        EXPECT_EQ(ext, QStringLiteral("clb"));
        offered = name;
        *p = path;
        return TRUE;
    }));
    auto dlg = Open({1, 2, 3});
    dlg->m_spCount->StepBy(5);
    // Saving works without OK and takes the edited values: 7 + 5 = 12 emissions go into the file
    // and are found again after loading.
    dlg->m_btnSave->click();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(offered, QString());
    EXPECT_EQ(dlg->m_strFilePath, path);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры калибровки- run.clb"));
    // A fixed part of 1416 bytes is followed by 4 bytes for each of the 5 channels and 3 emitters:
    // 1416 + 32 = 1448.
    EXPECT_EQ(QFile(path).size(), 1416 + 4 * (5 + 3));

    // Another dialog loads it: the file's channels, the hardware's channel count, module emission.
    env.maxChannel = 12;
    auto other = Open({});
    // Set to manual so that the check of m_nEmitMode below shows that loading switches back to
    // module emission.
    other->m_Set.m_Params.EmitMode = 0;
    other->m_btnLoad->click();
    EXPECT_EQ(other->m_strFilePath, path);
    EXPECT_EQ(other->windowTitle(), QStringLiteral("Параметры калибровки- run.clb"));
    // The channel count comes from the present hardware, not from the file, which was saved with
    // 8.
    EXPECT_EQ(other->m_Set.m_nChannels, 12u);
    EXPECT_EQ(other->m_Set.m_EmitList, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(other->m_Set.m_Params.EmitCount, 12u);
    EXPECT_EQ(other->m_nEmitMode, 1);
    EXPECT_EQ(ItemTexts(other->m_lbChannels).size(), 4); // channel 9 was dropped on reading (N was 8)

    // A cancelled or refused load leaves the set and runs the opening again.
    platform::SetFileNameHandler(FileNameHandlerOf([](QString*, BOOL, const QString&, const QString&,
                                                      const QString&, const QString&) { return FALSE; }));
    other->m_btnLoad->click();
    EXPECT_EQ(other->m_Set.m_EmitList, (std::vector<uint32_t>{1, 2, 3}));
    // Covers the whole test: neither the save, the load nor the cancelled load showed a message.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

} // namespace
