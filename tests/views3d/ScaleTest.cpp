// The 3-D axis: its defaults, its axis dialog, the shared validation with its messages, the logarithmic
// factors, applying a record and the precision per parameter.
#include "../kernel/BoxRecorder.h"
#include "../kernel/DialogScript.h"
#include "ModelFixture.h"

#include "common/TextField.h"
#include "views/ScaleSetupDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>

// The axis is built on its own, so these values come from the constructor. The tests below lean on
// some of them: a maximum still at 20, for example, is the sign that a refused record was not
// stored.
TEST(Scale3D, DefaultsOfANewAxis)
{
    C3DScale s(2);
    EXPECT_EQ(s.m_Data.nFrom, 0);
    EXPECT_EQ(s.m_Data.nTo, 20);
    EXPECT_EQ(s.m_Data.bAuto, 1);
    EXPECT_EQ(s.m_Data.bVisible, 1);
    EXPECT_EQ(s.m_Data.bNearSide, 1);
    EXPECT_EQ(s.m_Data.crScale, 0x808080u);
    EXPECT_EQ(s.m_Data.nDivisions, 6);
    EXPECT_EQ(s.m_Data.nMinor, 10);
    EXPECT_EQ(s.m_Data.bShowThreshold, 1);
    EXPECT_EQ(s.m_Data.nScrollWidth, 60);
    EXPECT_EQ(s.m_Data.nReserved2, 1);
    EXPECT_EQ(CopyAnsiToWide(s.m_Data.szTitle, 30), QStringLiteral("Без названия"));
    EXPECT_EQ(s.m_nAxis, 2);
}

// Each case changes only the range, the divisions and the scrolling fields of the axis's own
// record, so a refusal or a correction can have no other cause.
TEST(Scale3D, ValidationMessagesAndCorrections)
{
    struct Case {
        int32_t from, to, divisions, scrolling, interval;
        bool accepted;
        int32_t storedDivisions;
        const char* message;
    };
    // The minimum must lie strictly below the maximum, so 5..5 is refused like 7..3. A division
    // count is corrected instead of refused: 10 divisions over 0..3 become 3, and 0 become 1. With
    // scrolling on, an interval of 1 is refused and 2 is the smallest accepted here.
    const Case cases[] = {
        {5, 5, 6, 0, 60, false, 6,
         "Минимальное значение не может быть больше или равно максимальному.\nПожалуйста, исправьте!"},
        {7, 3, 6, 0, 60, false, 6,
         "Минимальное значение не может быть больше или равно максимальному.\nПожалуйста, исправьте!"},
        {0, 3, 10, 0, 60, true, 3, nullptr},
        {0, 100, 0, 0, 60, true, 1, nullptr},
        {0, 100, 6, 1, 1, false, 6, "Недопустимое значение участка скроллинга!"},
        {0, 100, 6, 1, 2, true, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " div " << c.divisions);
        // A fresh recorder for each case, so the single box expected after a refusal belongs to
        // this record alone.
        BoxRecorder boxes;
        CountingModel model;
        C3DScale& s = *model.scales[0];
        TAGScaleData d = s.m_Data;
        d.nFrom = c.from;
        d.nTo = c.to;
        d.nDivisions = c.divisions;
        d.bScrolling = c.scrolling;
        d.nScrollWidth = c.interval;
        EXPECT_EQ(s.SetScaleData(d, 1), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(s.m_Data.nDivisions, c.storedDivisions);
            EXPECT_EQ(s.m_Data.nTo, c.to);
        } else {
            // An ASSERT, because reading texts[0] below needs at least one recorded box.
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
            EXPECT_EQ(s.m_Data.nTo, 20); // unchanged
        }
    }
}

TEST(Scale3D, LogarithmicFactors)
{
    C3DScale s(0);
    TAGScaleData d = s.m_Data;
    d.bLog = 1;
    d.nFrom = 0;
    d.nTo = 1000;
    ASSERT_TRUE(s.SetScaleData(d, 1));
    EXPECT_EQ(s.m_Data.nFrom, 1); // a logarithmic minimum below 1 is raised
    // v' = log10(v) a + b maps 1 -> 1 and 1000 -> 1000.
    EXPECT_NEAR(s.m_dLogB, 1.0, 1e-9);
    // log10(1000) = 3, so the maximum maps to 3a + b. With b = 1 this gives a = 999 / 3 = 333.
    EXPECT_NEAR(3 * s.m_dLogA + s.m_dLogB, 1000.0, 1e-9);
    EXPECT_NEAR(s.m_dLogA, 999.0 / 3, 1e-9);
    // SetMax has to recompute the factors itself. For 1..100 the maximum maps to 2a + b = 100, so
    // with b still 1 a becomes 99 / 2 = 49.5.
    s.SetMax(100);
    EXPECT_NEAR(2 * s.m_dLogA + s.m_dLogB, 100.0, 1e-9);
}

// The model's redraw counter is not reset between the steps, so their order matters: 0 after the
// identical record, 1 after the changed one, 2 after the one that is not applied.
TEST(Scale3D, ApplyingRecords)
{
    CountingModel model;
    C3DScale& s = *model.scales[1];
    TAGScaleData same = s.m_Data;
    EXPECT_TRUE(s.SetScaleData(same, 1));
    EXPECT_EQ(model.invalidated, 0); // identical: no redraw

    TAGScaleData other = s.m_Data;
    other.nTo = 50;
    EXPECT_TRUE(s.SetScaleData(other, 1));
    EXPECT_EQ(s.m_Data.nTo, 50);
    EXPECT_EQ(model.invalidated, 1);

    // An axis whose settings are not applied keeps them but is still redrawn.
    s.m_Data.bNearSide = 0;
    // Copied after bNearSide was cleared, so the record and the axis differ in nTo alone.
    TAGScaleData third = s.m_Data;
    third.nTo = 70;
    EXPECT_TRUE(s.SetScaleData(third, 0));
    // Still 50 and not 70: the 0 passed as second argument withholds the record, although the call
    // returns true.
    EXPECT_EQ(s.m_Data.nTo, 50);
    EXPECT_EQ(model.invalidated, 2);
}

TEST(Scale3D, PrecisionPerParameter)
{
    struct Case {
        int parameter;
        int decimals;
        double valueScale;
        int logAllowed, lengthAxis;
    };
    // The value scale is the size of one stored step and normally matches the decimals: 0.001 goes
    // with three, 0.1 with one, 1 with none. Parameter 10 breaks the pattern, with a scale of 1e6
    // and no decimals.
    const Case cases[] = {
        {1, 3, 0.001, 0, 0}, {5, 1, 0.1, 0, 0},    {8, 1, 0.1, 1, 0},  {11, 1, 0.1, 0, 0},
        {29, 1, 0.1, 0, 0},  {81, 3, 0.001, 1, 0}, {10, 0, 1e6, 1, 0}, {1001, 0, 1, 0, 0},
        {13, 0, 1, 1, 0},    {20, 0, 1, 0, 1},     {22, 0, 1, 0, 1},   {3, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        C3DScale s(0);
        s.SetupForParameter(c.parameter, 0);
        EXPECT_EQ(s.m_nDecimals, c.decimals);
        EXPECT_DOUBLE_EQ(s.m_dValueScale, c.valueScale);
        EXPECT_DOUBLE_EQ(s.m_dTimeScale, c.valueScale);
        EXPECT_EQ(s.m_bLogAllowed, c.logAllowed);
        EXPECT_EQ(s.m_bLengthAxis, c.lengthAxis);
    }
    // Time on X: the scrolling interval follows the previous time scale.
    C3DScale x(0);
    // Two equal calls do not give equal results. The first leaves the interval at 60 and stores
    // the time scale 0.001; the second converts with that stored scale, 60 / 0.001 = 60000.
    x.SetupForParameter(1, 1);
    EXPECT_EQ(x.m_Data.nScrollWidth, 60);
    x.SetupForParameter(1, 1);
    EXPECT_EQ(x.m_Data.nScrollWidth, 60000);
}

// The axis dialog opened for a 3-D axis shows the range in shown units (the axis's value scale
// and decimals), hands an accepted record to the axis, keeps it open on a refused one, and
// redraws the plot whatever the answer.
TEST(Scale3D, AxisDialogEditsTheAxis)
{
    struct Case {
        const char* name;
        int32_t axisKind, logAllowed;
        const char* to;   // text typed into "До:" (null: left as shown)
        const char* from; // text typed into "От:" (null: left as shown)
        bool autoRange;   // "Авто" after the edit
        bool pressOk;     // OK, else Cancel
        int result;       // what the dialog returns
        int32_t storedFrom, storedTo, storedAuto;
        const char* message;
    };
    // Typed text is converted to stored steps of 0.1: "50.5" becomes 505 and "1.2" becomes 12. In
    // the second case 2.0..1.0 is refused, so the old range stays, and so does the automatic flag,
    // although the box was cleared in the dialog.
    const Case cases[] = {
        {"typed range", 0, 1, "50.5", "1.2", false, true, IDOK, 12, 505, 0, nullptr},
        {"range not increasing", 0, 1, "1.0", "2.0", false, true, IDCANCEL, 0, 460, 1,
         "Минимальное значение не может быть больше или равно максимальному.\nПожалуйста, исправьте!"},
        {"cancel", 0, 1, "50.5", nullptr, false, false, IDCANCEL, 0, 460, 1, nullptr},
        {"automatic range kept", 3, 0, nullptr, nullptr, true, true, IDOK, 0, 460, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        CountingModel model;
        C3DScale& s = *model.scales[2];
        s.SetupForParameter(5, 0); // amplitude: value scale 0.1, one decimal
        // Written straight into the record, past the validation. 460 steps of 0.1 are what the
        // dialog shows as 46.0.
        s.m_Data.nFrom = 0;
        s.m_Data.nTo = 460;
        s.SetAxisKind(c.axisKind);
        // Must follow SetupForParameter, which sets this flag itself: for parameter 5 it leaves 0,
        // while three of the cases need 1.
        s.SetLogAllowed(c.logAllowed);
        QString shownFrom, shownTo;
        // Starting values that no case expects: if the dialog never opens, both stay at -1 and the
        // checks after the call fail.
        int valueKind = -1, returned = -1;
        bool logEnabled = true, normaliseShown = false;
        // The handler stands in for the user and runs inside ShowSetupDialog. It reads the opening
        // state first, then edits, then presses a button.
        const auto previous =
            platform::SetDialogHandler(platform::DialogHandlerFor<CScaleSetupDlg>([&](CScaleSetupDlg& dlg) {
                auto* from = static_cast<QLineEdit*>(dlg.Control(CScaleSetupDlg::IDC_FROM));
                auto* to = static_cast<QLineEdit*>(dlg.Control(CScaleSetupDlg::IDC_TO));
                shownFrom = from->text();
                shownTo = to->text();
                valueKind = dlg.m_nValueKind;
                logEnabled = dlg.Control(CScaleSetupDlg::IDC_LOG)->isEnabled();
                // isHidden tells whether the control itself was hidden. isVisible would also be
                // false for a shown control while its dialog is not on screen.
                normaliseShown = !dlg.Control(CScaleSetupDlg::IDC_NORMALISE)->isHidden();
                static_cast<QAbstractButton*>(dlg.Control(CScaleSetupDlg::IDC_AUTO))->setChecked(c.autoRange);
                if (c.to)
                    to->setText(QString::fromUtf8(c.to));
                if (c.from)
                    from->setText(QString::fromUtf8(c.from));
                if (c.pressOk)
                    dlg.OnOK();
                else
                    dlg.OnCancel();
                // After a refused OK the dialog stays open and its result is not IDOK. The handler
                // must still return an answer, so this case ends as a cancel.
                returned = dlg.result() == IDOK ? IDOK : IDCANCEL;
                return returned;
            }));
        s.ShowSetupDialog();
        // Restored before the checks, because the handler refers to locals of this loop and a
        // failing ASSERT below leaves the test at once.
        platform::SetDialogHandler(previous);
        EXPECT_EQ(shownFrom, QStringLiteral("0.0"));
        EXPECT_EQ(shownTo, QStringLiteral("46.0"));
        EXPECT_EQ(valueKind, c.axisKind);
        EXPECT_EQ(logEnabled, c.logAllowed != 0);
        EXPECT_EQ(normaliseShown, c.axisKind == 3); // the histogram's count axis offers it
        EXPECT_EQ(returned, c.result);
        EXPECT_EQ(s.m_Data.nFrom, c.storedFrom);
        EXPECT_EQ(s.m_Data.nTo, c.storedTo);
        EXPECT_EQ(s.m_Data.bAuto, c.storedAuto);
        // A lower bound only, since applying a changed record redraws as well.
        EXPECT_GE(model.invalidated, 1);
        if (c.message) {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        }
    }
}

// A location axis (kind 6) shows its range read-only.
TEST(Scale3D, LocationAxisRangeIsReadOnly)
{
    CountingModel model;
    C3DScale& s = *model.scales[0];
    s.SetAxisKind(6);
    // Both flags start as true, so the test also fails when the dialog never opens.
    bool editable = true, autoEditable = true;
    const auto previous =
        platform::SetDialogHandler(platform::DialogHandlerFor<CScaleSetupDlg>([&](CScaleSetupDlg& dlg) {
            // One enabled edit is enough to count as editable, so both must be disabled to pass.
            editable = dlg.Control(CScaleSetupDlg::IDC_TO)->isEnabled() ||
                       dlg.Control(CScaleSetupDlg::IDC_FROM)->isEnabled();
            autoEditable = dlg.Control(CScaleSetupDlg::IDC_AUTO)->isEnabled();
            return IDCANCEL;
        }));
    s.ShowSetupDialog();
    platform::SetDialogHandler(previous);
    EXPECT_FALSE(editable);
    EXPECT_FALSE(autoEditable);
}

