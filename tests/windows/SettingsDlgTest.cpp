// The statistical criterion's settings dialog and the cluster parameters dialog, headless.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"

#include "views/ClusterParams.h"
#include "ClusterSetupDlg.h"
#include "EntropyDlg.h"
#include "EntropySettings.h"
#include "WndPrompts.h"

#include "views/ZKNXMComboBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{

// ---- Statistical criterion settings -----------------------------------------------------------

class EntropyDlgTest : public ::testing::Test
{
protected:
    // Four channel slots match the four names that Open lists, so the dialog's check marks and
    // m_arrChannels can be compared index by index.
    EntropyDlgTest() { settings.ResizeChannels(4); }

    // The dialog works on the fixture's own record, so whatever OK stores is read back from
    // settings, and a second Open in the same test starts from what the first one saved. With
    // listChannels false the environment carries no channel names.
    std::unique_ptr<CEntropyDlg> Open(bool listChannels = true)
    {
        SEntropyDlgEnv env;
        if (listChannels)
            env.channelNames = {"1", "2", "3", "4"};
        env.defaultExportName = QStringLiteral("/data/run.txt");
        // The dialog gets a pointer to the operator's own name and writes through it as soon as a
        // file is chosen, before OK. The settings therefore have to outlive the dialog.
        env.pOwnName = &settings.m_strOwnName;
        auto dlg = std::make_unique<CEntropyDlg>(env);
        dlg->SetParams(&settings.m_Rec);
        dlg->show();
        return dlg;
    }
    // The key is the parameter's code, not its position in the list, so FindKey translates it
    // first. The handler is then called directly, so the range edits follow the new parameter.
    static void ChooseX(CEntropyDlg& dlg, int key)
    {
        dlg.m_cbX->setCurrentIndex(dlg.m_cbX->FindKey(key));
        dlg.OnXParamChanged();
    }

    // Collects the message boxes as parallel lists of texts, captions and types. Tests clear it
    // between steps so that index 0 is the box just raised.
    BoxRecorder boxes;
    CEntropySettings settings;
};

TEST_F(EntropyDlgTest, FirstOpeningShowsTheDefaults)
{
    auto dlg = Open(false);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройка статистического критерия"));
    EXPECT_TRUE(dlg->m_radPulses->isChecked());
    EXPECT_FALSE(dlg->m_radTime->isEnabled());
    EXPECT_EQ(dlg->m_spPulses->value(), 64);
    EXPECT_EQ(dlg->m_spOverlap->value(), 0);
    // The percentage is the overlap's share of the pulses: 0 of 64 here.
    EXPECT_EQ(dlg->m_edPercent->text(), QStringLiteral(" 0.0 % "));
    EXPECT_EQ(dlg->m_spIntervals->value(), 32);
    EXPECT_EQ(dlg->m_cbX->currentText(), QStringLiteral("Амплитуда (дБ)"));
    EXPECT_EQ(dlg->m_cbY->currentText(), QStringLiteral("Амплитуда (дБ)"));
    EXPECT_EQ(dlg->m_cbFunc->currentText(), QStringLiteral("mode"));
    EXPECT_EQ(dlg->m_cbX->count(), 12);
    EXPECT_EQ(dlg->m_cbX->itemText(5), QStringLiteral("Выбросы/Длит. (кГц)"));
    EXPECT_FALSE(dlg->m_chkAuto->isChecked());
    // A real-valued parameter shows its range in exponent form with three decimals: 38 and 102 for
    // the amplitude in dB.
    EXPECT_EQ(dlg->m_edMin->text(), QStringLiteral(" 3.800e+01"));
    EXPECT_EQ(dlg->m_edMax->text(), QStringLiteral(" 1.020e+02"));
    EXPECT_TRUE(dlg->m_edMin->isEnabled());
    EXPECT_TRUE(dlg->m_chkSplit->isChecked());
    EXPECT_FALSE(dlg->m_chkSplit->isEnabled());
    EXPECT_FALSE(dlg->m_chkSave->isChecked());
    EXPECT_FALSE(dlg->m_edFileName->isEnabled());
    EXPECT_FALSE(dlg->m_btnBrowse->isEnabled());
    EXPECT_FALSE(dlg->m_chkTimeWindow->isEnabled());
    // No data file and the system stopped: no channels listed, "Все" from the record.
    EXPECT_EQ(dlg->m_lstChannels->count(), 0);
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Checked);

    // OK without a change leaves the changed flag 0.
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(settings.m_Rec.nChanged, 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(EntropyDlgTest, RangesOfTheXParameter)
{
    auto dlg = Open();
    // A whole-valued parameter shows its range as integers; "Авто" set disables the edits.
    ChooseX(*dlg, 13);
    // Whole numbers are padded to seven characters, so the leading spaces are part of the expected
    // text.
    EXPECT_EQ(dlg->m_edMin->text(), QStringLiteral("      0"));
    EXPECT_EQ(dlg->m_edMax->text(), QStringLiteral("    100"));
    EXPECT_TRUE(dlg->m_chkAuto->isChecked());
    EXPECT_FALSE(dlg->m_edMin->isEnabled());
    EXPECT_FALSE(dlg->m_edMax->isEnabled());

    // A negative minimum: the Min message, "целым" for counts.
    ChooseX(*dlg, 15);
    // The click turns "Авто" off for the counts, which makes the typed limits count. The stored
    // flag is checked after OK at the end of this test.
    dlg->m_chkAuto->click();
    dlg->m_edMin->setText(QStringLiteral("-1"));
    EXPECT_FALSE(dlg->CheckRange());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Число должно быть неотрицательным целым"));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Задание Min величины отсчета критерия"));
    EXPECT_EQ(boxes.types[0], MB_OK | MB_ICONERROR);
    // The refused text stays in the field and is selected, so the operator can type straight over
    // it.
    EXPECT_EQ(dlg->m_edMin->selectedText(), QStringLiteral("-1"));
    // OK runs into the same bad range and must not close the dialog.
    dlg->OnOK();
    EXPECT_NE(dlg->result(), QDialog::Accepted);

    // A maximum equal to the minimum: the Max message.
    boxes.Clear();
    dlg->m_edMin->setText(QStringLiteral("7"));
    // For a whole-valued parameter 7.9 is taken as 7, which equals the minimum of 7 and is
    // refused, since the maximum has to be strictly greater.
    dlg->m_edMax->setText(QStringLiteral("7.9"));
    EXPECT_FALSE(dlg->CheckRange());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Число должно быть неотрицательным  целым и > Min значения"));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Задание Max величины отсчета критерия"));
    // The minimum passed its own check before the maximum failed, so it has already been rewritten
    // in the padded form.
    EXPECT_EQ(dlg->m_edMin->text(), QStringLiteral("      7"));
    boxes.Clear();
    ChooseX(*dlg, 5);
    dlg->m_edMin->setText(QStringLiteral("50"));
    dlg->m_edMax->setText(QStringLiteral("50"));
    EXPECT_FALSE(dlg->CheckRange());
    // A real-valued parameter gets the same message without "целым". The double space before ">"
    // belongs to the text.
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Число должно быть неотрицательным  > Min значения"));

    // A real minimum is rewritten with three decimals and OK takes the rewritten text.
    boxes.Clear();
    dlg->m_edMin->setText(QStringLiteral("1.23456"));
    dlg->m_edMax->setText(QStringLiteral("99"));
    ASSERT_TRUE(dlg->CheckRange());
    EXPECT_EQ(dlg->m_edMin->text(), QStringLiteral(" 1.235e+00"));
    dlg->OnOK();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // The stored value is parsed from the rewritten text, so 1.23456 is kept as 1.235. Slot 0
    // holds the range of code 5, slot 4 that of code 15.
    EXPECT_EQ(settings.m_Rec.fRangeMin[0], 1.235f);
    EXPECT_EQ(settings.m_Rec.fRangeMax[0], 99.0f);
    EXPECT_EQ(settings.m_Rec.nAutoRange[4], 0); // counts: "Авто" cleared above
    // This 7 was typed while the counts were selected, before the switch to code 5. The dialog
    // keeps the range of a parameter that is no longer shown, and OK stores it too.
    EXPECT_EQ(settings.m_Rec.fRangeMin[4], 7.0f);
    EXPECT_EQ(settings.m_Rec.nChanged, 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(EntropyDlgTest, CoupledNumbersAndChannels)
{
    settings.m_Rec.nOverlap = 25;
    auto dlg = Open();
    // 25 of 64 pulses is 39.06 %, shown with one decimal.
    EXPECT_EQ(dlg->m_edPercent->text(), QStringLiteral("39.1 % "));
    // Lowering the pulses drags the dependent numbers down: intervals may not exceed the pulses
    // (32 becomes 20) and the overlap stays at least one below them (25 becomes 19, and 19 / 20 is
    // 95 %).
    dlg->m_spPulses->setValue(20);
    EXPECT_EQ(dlg->m_spIntervals->value(), 20);
    EXPECT_EQ(dlg->m_spOverlap->value(), 19);
    EXPECT_EQ(dlg->m_edPercent->text(), QStringLiteral("95.0 % "));
    // Values outside the ranges cannot be set.
    dlg->m_spPulses->setValue(5);
    EXPECT_EQ(dlg->m_spPulses->value(), 16);
    // The upper limit of the intervals follows the pulses, now at their minimum of 16, so 100 is
    // cut to 16.
    dlg->m_spIntervals->setValue(100);
    EXPECT_EQ(dlg->m_spIntervals->value(), 16);

    // Every channel listed and checked; clearing one makes "Все" indeterminate; "Все" then
    // clears all.
    ASSERT_EQ(dlg->m_lstChannels->count(), 4);
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Checked);
    dlg->m_lstChannels->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dlg->m_nChecked, 3);
    // Qt's own three-state cycle would go from partially checked to checked. Here a click on the
    // partial state has to clear the list, and the next click has to check it fully without
    // passing through the partial state.
    dlg->m_chkAll->click();
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Unchecked);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg->m_lstChannels->item(i)->checkState(), Qt::Unchecked);
    dlg->m_chkAll->click();
    EXPECT_EQ(dlg->m_chkAll->checkState(), Qt::Checked);
    dlg->m_lstChannels->item(0)->setCheckState(Qt::Unchecked);
    dlg->m_cbY->setCurrentIndex(dlg->m_cbY->FindKey(15));
    dlg->m_cbFunc->setCurrentIndex(dlg->m_cbFunc->FindKey(CEntropySettings::FUNC_MEAN));
    dlg->OnOK();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    const TAGEntropyParams& r = settings.m_Rec;
    EXPECT_EQ(r.nPulses, 16u);
    // The overlap was pulled down a second time, from 19 to 15, when the pulses went to 16.
    EXPECT_EQ(r.nOverlap, 15u);
    EXPECT_EQ(r.nIntervals, 16u);
    EXPECT_EQ(r.nYParam, 15);
    EXPECT_EQ(r.nYFunc, CEntropySettings::FUNC_MEAN);
    EXPECT_EQ(r.nSelChannels, 3);
    // One flag per channel in list order; only the first was cleared, which also gives the count
    // of 3.
    EXPECT_EQ(settings.m_arrChannels, (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(r.nChanged, 1);

    // Only the channels changed: still a change.
    auto again = Open();
    // The reopened dialog starts from the saved selection, with channel 0 already cleared, so
    // clearing one more leaves 2.
    again->m_lstChannels->item(1)->setCheckState(Qt::Unchecked);
    again->OnOK();
    EXPECT_EQ(settings.m_Rec.nChanged, 1);
    EXPECT_EQ(settings.m_Rec.nSelChannels, 2);
}

TEST_F(EntropyDlgTest, ExportName)
{
    settings.m_strOwnName = QStringLiteral("/home/op/mine.csv");
    auto dlg = Open();
    dlg->m_chkSave->click();
    EXPECT_TRUE(dlg->m_edFileName->isEnabled());
    EXPECT_TRUE(dlg->m_btnBrowse->isEnabled());
    dlg->m_chkSameName->click();
    EXPECT_EQ(dlg->m_edFileName->text(), QStringLiteral("/data/run.txt"));
    dlg->m_chkSameName->click();
    // Clearing "Имя то же" brings back the operator's own name, with its csv extension replaced by
    // txt.
    EXPECT_EQ(dlg->m_edFileName->text(), QStringLiteral("/home/op/mine.txt"));

    // A name chosen with "Обзор": the operator's own, remembered, "Имя то же" cleared; the data
    // file's export name sets "Имя то же".
    QString proposed;
    QString answer = QStringLiteral("/tmp/stats.txt");
    // Stands in for the system file dialog. The lambda holds references to this test's locals, so
    // the previous handler has to be put back before they go out of scope.
    auto previous = platform::SetFileNameHandler(
        FileNameHandlerOf([&](QString* p, BOOL open, const QString& filter, const QString& ext,
                              const QString& name, const QString&) {
            EXPECT_FALSE(open);
            EXPECT_EQ(filter, QStringLiteral("Текстовые файлы (*.txt)|*.txt|Все файлы ( *.* )|*.*||"));
            EXPECT_EQ(ext, QStringLiteral("txt"));
            proposed = name;
            *p = answer;
            return TRUE;
        }));
    dlg->OnBrowse();
    // Only the file name is proposed, without its directory.
    EXPECT_EQ(proposed, QStringLiteral("mine.txt"));
    EXPECT_EQ(dlg->m_edFileName->text(), answer);
    EXPECT_EQ(settings.m_strOwnName, answer);
    EXPECT_FALSE(dlg->m_chkSameName->isChecked());
    // The handler captured answer by reference, so this assignment changes its next reply.
    answer = QStringLiteral("/data/run.txt");
    dlg->OnBrowse();
    EXPECT_TRUE(dlg->m_chkSameName->isChecked());
    // Picking the data file's export name does not overwrite the operator's own name, which
    // remains the earlier choice.
    EXPECT_EQ(settings.m_strOwnName, QStringLiteral("/tmp/stats.txt"));
    platform::SetFileNameHandler(previous);

    dlg->OnOK();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(settings.m_strExportName, QStringLiteral("/data/run.txt"));
    EXPECT_EQ(settings.m_Rec.nSaveToFile, 1);
    EXPECT_EQ(settings.m_Rec.nSameName, 1);
    // Reopening always shows "Сохранить в файле" cleared.
    auto reopened = Open();
    EXPECT_FALSE(reopened->m_chkSave->isChecked());
    EXPECT_EQ(reopened->m_edFileName->text(), QStringLiteral("/data/run.txt"));
}

// ---- Cluster parameters -------------------------------------------------------------------------

TEST(ClusterParams, IntervalsAndBoundRules)
{
    const TAGClusterParams p = CClusterParams::Defaults();
    // Each bound is the inclusive upper end of its interval: with bounds 2, 10, 25 and 100, the
    // value 10 is in interval 2 and 11 in interval 3. Anything above the last bound falls in
    // interval 5.
    const std::pair<int32_t, int> counts[] = {{1, 1},  {2, 1},  {3, 2},   {10, 2}, {11, 3},
                                              {25, 3}, {26, 4}, {100, 4}, {101, 5}};
    for (const auto& [v, k] : counts)
        EXPECT_EQ(CClusterParams::IntervalOf(p.nCountBounds, v), k) << v;
    EXPECT_EQ(CClusterParams::IntervalOf(p.nAmpBounds, 70), 4);
    EXPECT_EQ(CClusterParams::IntervalOf(p.nAmpBounds, 71), 5);
    // A bound must lie strictly between its neighbours, with 0 below the first. The last one has
    // no upper neighbour and may go up to and including 1000000.
    const int32_t b[4] = {2, 10, 25, 100};
    EXPECT_FALSE(CClusterParams::CanSetBound(b, 0, 0));
    EXPECT_TRUE(CClusterParams::CanSetBound(b, 0, 1));
    EXPECT_FALSE(CClusterParams::CanSetBound(b, 0, 10));
    EXPECT_TRUE(CClusterParams::CanSetBound(b, 1, 11));
    EXPECT_FALSE(CClusterParams::CanSetBound(b, 1, 2));
    EXPECT_FALSE(CClusterParams::CanSetBound(b, 2, 100));
    EXPECT_TRUE(CClusterParams::CanSetBound(b, 3, 1000000));
    EXPECT_FALSE(CClusterParams::CanSetBound(b, 3, 1000001));
    EXPECT_FALSE(CClusterParams::CanSetBound(b, 3, 25));
}

TEST(ClusterSetupDlg, DefaultsSpinsModesAndSizes)
{
    BoxRecorder boxes;
    // The unit source is a static hook, so it is set before the dialog is built and replaced at
    // the end of the test, because it outlives the dialog.
    CLengthUnits::s_fnUnitSource = [] { return 3; }; // metres
    CClusterSetupDlg dlg;
    TAGClusterParams p = CClusterParams::Defaults();
    dlg.SetParams(p);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры кластеризации"));
    QStringList shown;
    for (int k = 0; k < 4; ++k)
        shown << dlg.m_edCountFrom[k]->text() + "-" + QString::number(dlg.m_spCount[k]->value());
    shown << dlg.m_edCountFrom[4]->text();
    EXPECT_EQ(shown, (QStringList{"1-2", "3-10", "11-25", "26-100", "100"}));
    shown.clear();
    shown << QString::number(dlg.m_spAmp[0]->value());
    // The first amplitude row has no "from" field, so these fields sit one index behind the spins.
    for (int k = 1; k < 4; ++k)
        shown << dlg.m_edAmpFrom[k - 1]->text() + "-" + QString::number(dlg.m_spAmp[k]->value());
    shown << dlg.m_edAmpFrom[3]->text();
    EXPECT_EQ(shown, (QStringList{"40", "41-50", "51-60", "61-70", "70"}));
    EXPECT_TRUE(dlg.m_edCountFrom[1]->isReadOnly());
    EXPECT_TRUE(dlg.m_radMode[0]->isChecked());
    EXPECT_EQ(dlg.m_lblCountCaption[2]->text(), QStringLiteral("Количество событий"));
    EXPECT_EQ(dlg.m_grpSize->title(), QStringLiteral("Размер кластера (м)"));
    EXPECT_EQ(dlg.m_edLengthX->text(), QStringLiteral("0.200"));

    // Spins: a step onto a neighbour or to 0 is refused; others move the displayed values.
    dlg.m_spCount[0]->stepBy(-1);
    EXPECT_EQ(dlg.m_nCountBounds[0], 1);
    dlg.m_spCount[0]->stepBy(-1);
    EXPECT_EQ(dlg.m_nCountBounds[0], 1);
    // 10 + 15 is 25, equal to the next bound, so nothing moves. 10 + 14 is 24, which fits, and the
    // next row then starts at 25.
    dlg.m_spCount[1]->stepBy(15);
    EXPECT_EQ(dlg.m_nCountBounds[1], 10);
    dlg.m_spCount[1]->stepBy(14);
    EXPECT_EQ(dlg.m_nCountBounds[1], 24);
    EXPECT_EQ(dlg.m_edCountFrom[2]->text(), QStringLiteral("25"));
    // 24 is now the bound below, so stepping down from 25 is refused.
    dlg.m_spCount[2]->stepBy(-1);
    EXPECT_EQ(dlg.m_nCountBounds[2], 25);
    // 70 + 999930 lands exactly on the ceiling of 1000000, which is still allowed; one more step
    // is not.
    dlg.m_spAmp[3]->stepBy(999930);
    EXPECT_EQ(dlg.m_nAmpBounds[3], 1000000);
    dlg.m_spAmp[3]->stepBy(1);
    EXPECT_EQ(dlg.m_nAmpBounds[3], 1000000);
    EXPECT_EQ(dlg.m_edAmpFrom[3]->text(), QStringLiteral("1000000"));

    // The count mode changes only the captions.
    dlg.m_radMode[2]->click();
    EXPECT_EQ(dlg.m_lblCountCaption[0]->text(), QStringLiteral("% от максимума"));
    EXPECT_EQ(dlg.m_nCountBounds[2], 25);
    dlg.m_radMode[1]->click();
    EXPECT_EQ(dlg.m_lblCountCaption[4]->text(), QStringLiteral("% от общего числа"));

    // A colour chosen for amplitude interval 2.
    auto previous = platform::SetDialogHandler(ColourAnswer(0x123456));
    // Button 6 ends up in nAmpColors[1]: the amplitude colours are offset by five, the number of
    // count intervals.
    dlg.m_btnColor[6]->click();
    platform::SetDialogHandler(previous);

    // A size of 0 is refused; sizes typed in metres are kept in millimetres.
    dlg.m_edWidthY->setText(QStringLiteral("0"));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Введите число в диапазоне от 0.001 до 1000."));
    dlg.m_edWidthY->setText(QStringLiteral("0.35"));
    dlg.m_edHeightZ->setText(QStringLiteral("1.5"));
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // The results are fetched explicitly after OK. The count mode is 1 because that radio button
    // was clicked last.
    dlg.GetParams(p);
    EXPECT_EQ(p.nCountBounds[0], 1);
    EXPECT_EQ(p.nCountBounds[1], 24);
    EXPECT_EQ(p.nAmpBounds[3], 1000000);
    EXPECT_EQ(p.nCountMode, 1);
    EXPECT_EQ(p.nAmpColors[1], 0x123456);
    // The untouched 0.200 m comes back as 200 mm, and the typed 0.35 and 1.5 as 350 and 1500.
    EXPECT_EQ(p.nLengthX, 200);
    EXPECT_EQ(p.nWidthY, 350);
    EXPECT_EQ(p.nHeightZ, 1500);
    CLengthUnits::s_fnUnitSource = [] { return 0; };
}

} // namespace
