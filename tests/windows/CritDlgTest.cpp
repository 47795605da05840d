// The amplitude, GB/T and JB/T criterion dialogs, headless: what they show for a record, how their
// controls follow the radio buttons and check boxes, the ranges OK enforces, and what they write
// back.
#include "BoxRecorder.h"

#include "ClassAmpDlg.h"
#include "CritData.h"
#include "CritGbtDlg.h"
#include "CritJbtDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Types text into an edit and presses OK; true when the dialog accepted.
template <class Dlg> bool OkWith(Dlg& dlg, QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    dlg.OnOK();
    // A new dialog's result is Rejected until it accepts, so a refused OK gives false here without
    // any event loop running.
    return dlg.result() == QDialog::Accepted;
}

// One dialog is taken through opening, switching the variant and OK, so later steps build on
// earlier ones: the 120 typed into A1 on the way is what OK finally writes to the record.
TEST(ClassAmpDlg, DefaultRecordAndVariants)
{
    BoxRecorder boxes;
    TAGAmpCritData rec = DefaultAmpCrit();
    CClassAmpDlg dlg;
    dlg.SetParams(rec);
    // The visibility checks need the dialog shown: until then isVisible is false for every child,
    // and the checks for a hidden A1 would pass for nothing.
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройка амплитудного критерия"));
    EXPECT_FALSE(dlg.m_chkShow->isChecked());
    EXPECT_TRUE(dlg.m_radLoc->isChecked());
    EXPECT_TRUE(dlg.m_radManual->isChecked());
    // The record alone decides between manual and automatic. Both buttons only display the choice
    // and stay disabled, also in the automatic case tested further down.
    EXPECT_FALSE(dlg.m_radManual->isEnabled());
    EXPECT_FALSE(dlg.m_radAuto->isEnabled());
    EXPECT_FALSE(dlg.m_cbMaterial->isEnabled());
    EXPECT_FALSE(dlg.m_cbObject->isEnabled());
    // An empty QComboBox has the current index -1, the same value the record holds for the
    // material after OK.
    EXPECT_EQ(dlg.m_cbMaterial->count(), 0);
    EXPECT_FALSE(dlg.m_edA1->isVisible());
    EXPECT_FALSE(dlg.m_lblA1->isVisible());
    EXPECT_EQ(dlg.m_lblA2->text(), QStringLiteral("А граничное (дБ):"));
    EXPECT_EQ(dlg.m_edA2->text(), QStringLiteral("90"));
    EXPECT_EQ(dlg.m_edN1->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg.m_edN2->text(), QStringLiteral("10"));

    // EN 14584:2005 shows A1 and relabels the first amplitude; back hides A1 and keeps it.
    dlg.m_radEn->click();
    EXPECT_TRUE(dlg.m_edA1->isVisible());
    EXPECT_TRUE(dlg.m_edA1->isEnabled());
    EXPECT_EQ(dlg.m_edA1->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg.m_lblA1->text(), QStringLiteral("А1 (дБ):"));
    EXPECT_EQ(dlg.m_lblA2->text(), QStringLiteral("А2 (дБ):"));
    dlg.m_edA1->setText(QStringLiteral("120"));
    dlg.m_radLoc->click();
    EXPECT_FALSE(dlg.m_edA1->isVisible());
    EXPECT_EQ(dlg.m_lblA2->text(), QStringLiteral("А граничное (дБ):"));
    // The typed value reaches the member on the switch of variant, before any OK and although its
    // field is now hidden.
    EXPECT_EQ(dlg.m_nA1, 120u);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // OK writes the fields back; the reserved bytes stay.
    std::memset(rec.bReserved, 0x5A, sizeof(rec.bReserved));
    dlg.m_chkShow->setChecked(true);
    ASSERT_TRUE(OkWith(dlg, dlg.m_edN2, QStringLiteral("25")));
    // The reserved bytes were marked after SetParams had run, so a GetParams that wrote back a
    // whole copy taken at that time would lose the 0x5A pattern.
    dlg.GetParams(rec);
    EXPECT_EQ(rec.nShow, 1);
    // Variant 0 is the location button, selected last, and choice 1 is the manual one.
    EXPECT_EQ(rec.nVariant, 0);
    EXPECT_EQ(rec.nChoice, 1);
    EXPECT_EQ(rec.nA1, 120u);
    EXPECT_EQ(rec.nN2, 25u);
    EXPECT_EQ(rec.nMaterial, -1);
    EXPECT_EQ(rec.nObject, -1);
    for (uint8_t b : rec.bReserved)
        EXPECT_EQ(b, 0x5A);
}

// Each case spoils one field of an otherwise valid default record, so the message can be tied to
// that field. Amplitudes must lie in 1..255 and counts in 1..1000; text that is no whole number
// gets a message of its own, without a range.
TEST(ClassAmpDlg, RangesRefusedOnOk)
{
    struct {
        int field; // 0 A1, 1 A2, 2 N1, 3 N2
        const char* text;
        const char* message;
    } cases[] = {
        {0, "0", "Введите целое число в диапазоне от 1 до 255."},  {0, "256", "Введите целое число в диапазоне от 1 до 255."},
        {1, "-3", "Введите целое число в диапазоне от 1 до 255."}, {2, "1001", "Введите целое число в диапазоне от 1 до 1000."},
        {3, "0", "Введите целое число в диапазоне от 1 до 1000."}, {2, "abc", "Введите целое число."},
    };
    for (const auto& c : cases) {
        BoxRecorder boxes;
        TAGAmpCritData rec = DefaultAmpCrit();
        // A1 is on show only in this variant, and the first two cases type into it.
        rec.nVariant = 1;
        CClassAmpDlg dlg;
        dlg.SetParams(rec);
        dlg.show();
        QLineEdit* edits[] = {dlg.m_edA1, dlg.m_edA2, dlg.m_edN1, dlg.m_edN2};
        EXPECT_FALSE(OkWith(dlg, edits[c.field], QString::fromUtf8(c.text))) << c.text;
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
        EXPECT_TRUE(dlg.isVisible());
        // The rejected text is left in the field and selected, so that typing replaces it.
        EXPECT_EQ(edits[c.field]->selectedText(), QString::fromUtf8(c.text));
    }
}

TEST(ClassAmpDlg, AutomaticChoiceEnablesTheLists)
{
    TAGAmpCritData rec = DefaultAmpCrit();
    // Choice 0 is the automatic one; no control in the dialog can select it, so it has to come
    // from the record.
    rec.nChoice = 0;
    rec.nVariant = 1;
    CClassAmpDlg dlg;
    dlg.SetParams(rec);
    dlg.show();
    EXPECT_TRUE(dlg.m_radAuto->isChecked());
    EXPECT_FALSE(dlg.m_radAuto->isEnabled());
    EXPECT_TRUE(dlg.m_cbMaterial->isEnabled());
    EXPECT_TRUE(dlg.m_cbObject->isEnabled());
    // The automatic choice reverses what can be edited: the two lists are enabled and the four
    // numbers are locked, the opposite of the default record.
    for (QLineEdit* e : {dlg.m_edA1, dlg.m_edA2, dlg.m_edN1, dlg.m_edN2})
        EXPECT_FALSE(e->isEnabled());
}

TEST(CritGbtDlg, DefaultRecordAndSecondCycle)
{
    BoxRecorder boxes;
    TAGGbtCritData rec = DefaultGbtCrit();
    // Marked before SetParams this time, so the pattern must survive the whole way through the
    // dialog and back.
    std::memset(rec.bReserved, 0x33, sizeof(rec.bReserved));
    CCritGbtDlg dlg;
    dlg.SetParams(rec);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройка критерия GB/T 18182-2012"));
    EXPECT_FALSE(dlg.m_chkShow->isChecked());
    EXPECT_TRUE(dlg.m_radEnergy->isChecked());
    EXPECT_EQ(dlg.m_edA->text(), QStringLiteral("60"));
    EXPECT_EQ(dlg.m_edB->text(), QStringLiteral("80"));
    EXPECT_EQ(dlg.m_edLower->text(), QStringLiteral("5"));
    EXPECT_EQ(dlg.m_edUpper->text(), QStringLiteral("10"));
    // Entry 0 is the load start and entry 3 the hold end, as the record fields checked below show.
    // In both cycles the third time is one above the second: 300 and 301, 2700 and 2701.
    const char* first[] = {"0", "300", "301", "2100"};
    const char* second[] = {"2400", "2700", "2701", "3300"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dlg.m_edTimes1[i]->text(), QString::fromLatin1(first[i]));
        EXPECT_EQ(dlg.m_edTimes2[i]->text(), QString::fromLatin1(second[i]));
        EXPECT_FALSE(dlg.m_edTimes2[i]->isEnabled());
        EXPECT_TRUE(dlg.m_edTimes1[i]->isEnabled());
    }
    EXPECT_FALSE(dlg.m_chkCycle2->isChecked());

    // The check box only enables and disables the fields. The 3600 typed between the two clicks
    // must outlast the second one, which turns the cycle off again.
    dlg.m_chkCycle2->click();
    for (QLineEdit* e : dlg.m_edTimes2)
        EXPECT_TRUE(e->isEnabled());
    dlg.m_edTimes2[3]->setText(QStringLiteral("3600"));
    dlg.m_chkCycle2->click();
    for (QLineEdit* e : dlg.m_edTimes2)
        EXPECT_FALSE(e->isEnabled());

    // A negative time is accepted; the second cycle's values are stored while it is off.
    dlg.m_radAmp->click();
    ASSERT_TRUE(OkWith(dlg, dlg.m_edTimes1[0], QStringLiteral("-20")));
    EXPECT_TRUE(boxes.texts.isEmpty());
    dlg.GetParams(rec);
    // Source 1 is the amplitude button clicked above; the default record opened with the energy
    // button selected.
    EXPECT_EQ(rec.nQSource, 1);
    EXPECT_EQ(rec.Cycle1.nLoadStart, -20);
    EXPECT_EQ(rec.nCycle2, 0);
    EXPECT_EQ(rec.Cycle2.nHoldEnd, 3600);
    for (uint8_t b : rec.bReserved)
        EXPECT_EQ(b, 0x33);
}

// The fields a and b are bounds 0 and 1 of Intensity, and the lower and upper N are bounds 0 and 1
// of Activity. The test checks first how they are converted and then which values OK refuses.
TEST(CritGbtDlg, BoundsFieldsAndRanges)
{
    {
        BoxRecorder boxes;
        TAGGbtCritData rec = DefaultGbtCrit();
        // The N fields hold whole numbers and the fraction is cut off, not rounded: 5.9 is shown
        // as 5. OK then stores 5.0, even though nobody touched the field.
        rec.Activity.dBounds[0] = 5.9;
        rec.Activity.dBounds[2] = 77;
        // The dialog edits two bounds in each set, so OK writes a count of 2 whatever was there: 3
        // and 1 both become 2.
        rec.Activity.nCount = 3;
        rec.Intensity.nCount = 1;
        CCritGbtDlg dlg;
        dlg.SetParams(rec);
        dlg.show();
        EXPECT_EQ(dlg.m_edLower->text(), QStringLiteral("5"));
        ASSERT_TRUE(OkWith(dlg, dlg.m_edB, QStringLiteral("80.25")));
        dlg.GetParams(rec);
        EXPECT_EQ(rec.Activity.dBounds[0], 5.0);
        EXPECT_EQ(rec.Activity.nCount, 2u);
        EXPECT_EQ(rec.Intensity.nCount, 2u);
        // 80.25 has an exact binary form, so comparing the doubles with EXPECT_EQ is sound.
        EXPECT_EQ(rec.Intensity.dBounds[1], 80.25);
        EXPECT_EQ(rec.Activity.dBounds[2], 77.0); // beyond the count, left as it was
    }
    struct {
        int field; // 0 a, 1 b, 2 N lower, 3 N upper
        const char* text;
        const char* message;
    } cases[] = {
        {0, "1000.5", "Введите число в диапазоне от 0 до 1000."},
        {1, "-0.1", "Введите число в диапазоне от 0 до 1000."},
        {2, "0", "Введите целое число в диапазоне от 1 до 1000000."},
        {3, "1000001", "Введите целое число в диапазоне от 1 до 1000000."},
        {0, "6O", "Введите число."},
    };
    // In the last case the second character is a letter O, not a zero, so the text fails as a
    // number before any range is looked at.
    for (const auto& c : cases) {
        BoxRecorder boxes;
        TAGGbtCritData rec = DefaultGbtCrit();
        CCritGbtDlg dlg;
        dlg.SetParams(rec);
        dlg.show();
        QLineEdit* edits[] = {dlg.m_edA, dlg.m_edB, dlg.m_edLower, dlg.m_edUpper};
        EXPECT_FALSE(OkWith(dlg, edits[c.field], QString::fromLatin1(c.text))) << c.text;
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
    }
    // A stored a beyond its range brings the message up as the dialog opens.
    BoxRecorder boxes;
    TAGGbtCritData rec = DefaultGbtCrit();
    rec.Intensity.dBounds[0] = 2000;
    CCritGbtDlg dlg;
    dlg.SetParams(rec);
    dlg.show();
    // OK is never pressed here, so the message comes from SetParams or show, and the two together
    // must raise it once only.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Введите число в диапазоне от 0 до 1000."));
}

// Switching from location to zonal mode multiplies the three bounds by 10 and relabels a, b, c as
// d, e, f; switching back divides them again. With the defaults, 10, 50, 300 become 100, 500,
// 3000.
TEST(CritJbtDlg, ModeChangesScaleTheBounds)
{
    BoxRecorder boxes;
    TAGJbtCritData rec = DefaultJbtCrit();
    std::memset(rec.bReserved, 0x77, sizeof(rec.bReserved));
    CCritJbtDlg dlg;
    dlg.SetParams(rec);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройка критерия JB/T 10764-2023"));
    EXPECT_FALSE(dlg.m_chkShow->isChecked());
    EXPECT_TRUE(dlg.m_radE->isChecked());
    auto shown = [&] {
        return QStringList{dlg.m_lblA->text(), dlg.m_edA->text(),  dlg.m_lblB->text(),
                           dlg.m_edB->text(),  dlg.m_lblC->text(), dlg.m_edC->text()};
    };
    EXPECT_EQ(shown(), (QStringList{"a", "10", "b", "50", "c", "300"}));
    dlg.m_radH->click();
    EXPECT_EQ(shown(), (QStringList{"d", "100", "e", "500", "f", "3000"}));
    // A QRadioButton reports a click even when it is already selected, so the scaling must depend
    // on a real change of mode. Scaling on each click would turn 100 into 1000.
    dlg.m_radH->click(); // already selected: nothing changes
    EXPECT_EQ(shown(), (QStringList{"d", "100", "e", "500", "f", "3000"}));
    dlg.m_radE->click();
    EXPECT_EQ(shown(), (QStringList{"a", "10", "b", "50", "c", "300"}));

    // A value that is fine for location exceeds its limit once scaled for zonal location.
    dlg.m_edA->setText(QStringLiteral("150"));
    dlg.m_radH->click();
    // 150 * 10 = 1500 is above the limit of 1000, yet the switch shows it without a message; the
    // range is checked on OK.
    EXPECT_EQ(dlg.m_edA->text(), QStringLiteral("1500"));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Введите число в диапазоне от 0 до 1000."));
    ASSERT_TRUE(OkWith(dlg, dlg.m_edA, QStringLiteral("99.5")));
    dlg.GetParams(rec);
    EXPECT_EQ(rec.nMode, 1);
    // The number is stored as typed in the current mode, not scaled back to location units. 99.5
    // is exact as a float, so EXPECT_EQ is enough.
    EXPECT_EQ(rec.fA, 99.5f);
    EXPECT_EQ(rec.fB, 500.0f);
    EXPECT_EQ(rec.fC, 3000.0f);
    for (uint8_t b : rec.bReserved)
        EXPECT_EQ(b, 0x77);
}

TEST(CritJbtDlg, RangesRefusedOnOk)
{
    // Fields 0, 1 and 2 are a, b and c, and each upper limit is ten times the one before: 1000,
    // 10000, 100000. The fraction in 1000.1 already puts it out of range.
    struct {
        int field;
        const char* text;
        const char* message;
    } cases[] = {
        {1, "10001", "Введите число в диапазоне от 0 до 10000."},
        {2, "-1", "Введите число в диапазоне от 0 до 100000."},
        {0, "1000.1", "Введите число в диапазоне от 0 до 1000."},
    };
    for (const auto& c : cases) {
        BoxRecorder boxes;
        // The default record opens in location mode, where the first field has the same limit of
        // 1000 as in zonal mode above: the mode scales the values, not this limit.
        TAGJbtCritData rec = DefaultJbtCrit();
        CCritJbtDlg dlg;
        dlg.SetParams(rec);
        dlg.show();
        QLineEdit* edits[] = {dlg.m_edA, dlg.m_edB, dlg.m_edC};
        EXPECT_FALSE(OkWith(dlg, edits[c.field], QString::fromLatin1(c.text))) << c.text;
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
    }
}

} // namespace
