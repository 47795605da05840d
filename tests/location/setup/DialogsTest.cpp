// Each set-up dialog offscreen: what its controls show, what it refuses and what it hands back.
#include "SetupTestKit.h"

#include "AmpLocWndDlg.h"
#include "LinearLocSetupDlg.h"
#include "ZoneList.h"

#include "AttenuationDlg.h"
#include "LocCritDlg.h"
#include "LocDistListDlg.h"
#include "LocFilterDlg.h"
#include "NewZoneParamDlg.h"
#include "SelectChannelsDlg.h"
#include "SensorSelectDlg.h"
#include "ShiftDlg.h"
#include "ZonaryDetailesDlg.h"
#include "ZoneSelectDlg.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "windows/EFSetupDlg.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace setuptest;

namespace
{

// The stored shifts are whole millimetres and the edits show them in the current unit. With unit 1
// a stored 15 appears as "1.5", and a typed -1.25 becomes -12.5 and loses its fraction on the way
// back. The Z edit stays disabled unless m_bEnableZ is set before OnInitDialog, which applies the
// flag to the control.
TEST(ShiftDialog, UnitsModesAndEnabledEdits)
{
    UnitScope cm(1);
    CShiftDlg d;
    d.m_nShiftX = 15;
    d.OnInitDialog();
    EXPECT_EQ(d.Text(1311), QStringLiteral("1.5"));
    EXPECT_EQ(d.Text(1029), QStringLiteral("Сдвиг шкалы X (см)"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Сдвиг начала координат"));
    EXPECT_TRUE(d.IsEnabled(1312));
    EXPECT_FALSE(d.IsEnabled(1313));
    // Three kinds of input are given at once: a negative fraction, an empty edit and a text that
    // is no number. OK takes all of them, the last two as 0, so this dialog has no refusal path
    // for bad text, unlike the filter dialog further down.
    d.SetText(1311, QStringLiteral("-1.25"));
    d.SetText(1312, QString());
    d.SetText(1313, QStringLiteral("abc"));
    EXPECT_EQ(PressOk(d), IDOK);
    EXPECT_EQ(d.m_nShiftX, -12); // truncated toward zero
    EXPECT_EQ(d.m_nShiftY, 0);
    EXPECT_EQ(d.m_nShiftZ, 0);

    // This scope is opened while the one for centimetres is still alive, so the two end in reverse
    // order at the end of the test. Dialogs initialised from here on label their edits in metres.
    UnitScope m(3);
    for (int mode : {1, 2}) {
        CShiftDlg z;
        z.SetMode(mode);
        // SetMode keeps the mode it has when given a value outside 1 and 2. Both 0 and 3 are tried
        // after a valid call, so the window title checked below must still be that of the first
        // call.
        z.SetMode(0); // ignored
        z.SetMode(3);
        z.m_bEnableZ = 1;
        z.OnInitDialog();
        EXPECT_EQ(z.m_nMode, mode);
        EXPECT_EQ(z.Text(1031), QStringLiteral("Сдвиг по Z (м)"));
        EXPECT_EQ(z.windowTitle(), mode == 1 ? QStringLiteral("Сдвиг координат границ участка")
                                             : QStringLiteral("Сдвиг координат отображения участка"));
        EXPECT_TRUE(z.IsEnabled(1311) && z.IsEnabled(1312) && z.IsEnabled(1313));
    }
}

// A negative step raises the count and a positive one lowers it, as with the spin buttons of
// Windows. The range is applied when an arrow is pressed, not when the typed text is read on OK,
// so 99 passes although the maximum is 4.
TEST(NewZonesDialog, ArrowsHoldTheRangeTypedCountsDoNot)
{
    BoxRecorder boxes;
    CNewZoneParamDlg d;
    d.m_nMinCount = 2;
    d.m_nMaxCount = 4;
    d.m_nZoneCount = 4;
    d.OnInitDialog();
    d.OnDeltaPos(-1);
    EXPECT_EQ(d.m_nZoneCount, 4);
    d.m_nZoneCount = 2;
    // The count was changed directly in the member, so the dialog is initialised again to bring
    // the control into line before the next arrow step.
    d.OnInitDialog();
    d.OnDeltaPos(1);
    EXPECT_EQ(d.m_nZoneCount, 2);
    d.SetText(1142, QStringLiteral("99"));
    EXPECT_EQ(PressOk(d), IDOK);
    EXPECT_EQ(d.m_nZoneCount, 99);
    // Nothing in this part chose a kind, so OK hands back -1. The second dialog starts with kind 2
    // and must still have it after a refused OK.
    EXPECT_EQ(d.m_nZoneKind, -1);

    // With the limits reversed each direction checks its own limit. A step down ends on the
    // minimum 5, and the step up from there gives 6, which is above the maximum 3 and is cut to 3.
    // The arrows therefore jump between the two limits instead of hanging or failing.
    CNewZoneParamDlg e; // minimum above maximum
    e.m_nMinCount = 5;
    e.m_nMaxCount = 3;
    e.m_nZoneKind = 2;
    e.OnInitDialog();
    e.OnDeltaPos(1);
    EXPECT_EQ(e.m_nZoneCount, 5);
    e.OnDeltaPos(-1);
    EXPECT_EQ(e.m_nZoneCount, 3);
    e.SetText(1142, QStringLiteral("x"));
    e.OnOK();
    EXPECT_EQ(e.Result(), IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Введите целое число."));
    EXPECT_EQ(e.m_nZoneKind, 2);
}

// The number of axes decides which groups of controls can be used: none for 0 axes, X from 1, Y
// from 2 and Z from 3. The switches for amplitude difference and Y are on in every case, so a
// control found disabled is disabled by the axes and not by its own switch.
TEST(LocationFilterDialog, AxesDisableWhatTheSchemeCannotUse)
{
    const struct {
        int axes;
        bool action, ampDiff, x, y, z;
    } cases[] = {{0, false, false, false, false, false},
                 {1, true, true, true, false, false},
                 {2, true, true, true, true, false},
                 {3, true, true, true, true, true}};
    for (const auto& c : cases) {
        CLocFilterDlg d;
        d.m_nAxes = c.axes;
        d.m_bAmpDifference = 1;
        d.m_bFilterY = 1;
        d.OnInitDialog();
        EXPECT_EQ(d.IsEnabled(1309), c.action) << c.axes;
        EXPECT_EQ(d.IsEnabled(1310), c.action);
        EXPECT_EQ(d.IsEnabled(1312), c.ampDiff);
        EXPECT_EQ(d.IsEnabled(1315), c.ampDiff); // stays disabled with no axes even when on
        EXPECT_EQ(d.IsEnabled(1300), c.x);
        EXPECT_EQ(d.IsEnabled(1301), c.y);
        EXPECT_EQ(d.IsEnabled(1313), c.z);
        // With 0 or 1 axes the Y switch itself (1301) is disabled, yet the edit 1304 stays enabled
        // because m_bFilterY is 1. A change that ties the edits to the axes as well would break
        // this check.
        EXPECT_TRUE(d.IsEnabled(1304)); // the Y edits follow their stored flag
        EXPECT_TRUE(d.IsEnabled(1198) && d.IsEnabled(1165) && d.IsEnabled(1199));
    }
}

// This test follows values through the whole round trip: members to controls in OnInitDialog, then
// texts back to members on OK. The gate's channel and input are picked from lists built for the
// current system, so a stored choice that the list lacks cannot survive OK.
TEST(LocationFilterDialog, RangesUnitsFileNameAndGate)
{
    EnvScope env;
    UnitScope cm(1);
    BoxRecorder boxes;
    CLocFilterDlg d;
    d.m_strGroupName = QStringLiteral("G1");
    d.m_nAxes = 2;
    d.m_nXLow = 1234;
    d.m_nChannels = 4;
    d.m_nGateChannel = 2;
    d.m_nGateInput = 3;
    // The system type must be set before OnInitDialog, since the list of gate inputs is filled
    // there. Type 3 gives two entries, so the stored input 3 finds no entry and the selection is
    // -1, which OK then stores as the input.
    SetupEnv().systemType = [] { return 3; };
    d.OnInitDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Фильтрация по локации [G1]"));
    EXPECT_EQ(d.Text(1302), QStringLiteral("123.4"));
    EXPECT_TRUE(d.Text(1031).endsWith(QStringLiteral("(см)")));
    EXPECT_EQ(d.Ctl<QComboBox>(1478)->count(), 2);
    EXPECT_EQ(d.Ctl<QComboBox>(1478)->currentIndex(), -1); // input 3 is not offered
    EXPECT_EQ(d.Ctl<QComboBox>(1479)->count(), 0);        // no parametric channel
    // 12.34 cm is 123.4 mm and is stored as 123. The file name is given without an extension and
    // gets .zkd. The two large numbers check that values of this size are accepted; 1000000 is the
    // highest that edit 1321 takes, as the refused 1000001 below shows.
    d.SetText(1302, QStringLiteral("12.34"));
    d.SetText(1307, QStringLiteral("result"));
    d.SetText(1321, QStringLiteral("1000000"));
    d.SetText(1320, QStringLiteral("1000000000"));
    EXPECT_EQ(PressOk(d), IDOK);
    EXPECT_EQ(d.m_nXLow, 123);
    EXPECT_EQ(d.m_strFilteredFile, QStringLiteral("result.zkd"));
    EXPECT_EQ(d.m_nGateChannel, -1);
    EXPECT_EQ(d.m_nGateInput, -1);
    EXPECT_EQ(d.m_nAmpCriterionTol, 1000000);
    EXPECT_EQ(d.m_nDeadTime, 1000000000u);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Values just outside a limit, and a text that is no number. Every case uses a fresh dialog
    // and an emptied recorder, so the single message counted belongs to that case and no earlier
    // edit can cause the refusal.
    const struct {
        int id;
        const char* text;
    } refused[] = {{1321, "1000001"}, {1315, "-1"}, {1318, "abc"}, {1476, "-1000001"}};
    for (const auto& r : refused) {
        CLocFilterDlg e;
        e.OnInitDialog();
        e.SetText(r.id, QString::fromUtf8(r.text));
        boxes.Clear();
        EXPECT_EQ(PressOk(e), IDCANCEL) << r.id;
        EXPECT_EQ(boxes.texts.size(), 1);
    }

    // Parametric channels by the kernel: channels 1 and 3 of 4; system type 6 offers four inputs.
    SetupEnv().isParametChan = [](uint32_t ch) { return ch % 2 == 1; };
    SetupEnv().systemType = [] { return 6; };
    CLocFilterDlg g;
    g.m_nChannels = 4;
    // The channel list holds the parametric channels 1 and 3, so the stored channel 3 is at index
    // 1. OK has to turn the index back into the channel number: the result is 3, not 1.
    g.m_nGateChannel = 3;
    g.m_nGateInput = 3;
    g.m_bParamGate = 0;
    g.OnInitDialog();
    EXPECT_EQ(g.Ctl<QComboBox>(1478)->count(), 4);
    EXPECT_EQ(g.Ctl<QComboBox>(1479)->count(), 2);
    EXPECT_EQ(g.Ctl<QComboBox>(1479)->currentIndex(), 1);
    EXPECT_FALSE(g.IsEnabled(1479));
    // The gate started switched off, so its controls were disabled although their selections were
    // already filled in. The click changes the member at once, without waiting for OK.
    g.Click(1475); // the gate on enables its controls
    EXPECT_TRUE(g.IsEnabled(1479) && g.IsEnabled(1476));
    EXPECT_EQ(g.m_bParamGate, 1);
    EXPECT_EQ(PressOk(g), IDOK);
    EXPECT_EQ(g.m_nGateChannel, 3);
    EXPECT_EQ(g.m_nGateInput, 3);

    // Limits keep their millimetres when their shown text is left alone (1.005 m read back through
    // the factor would truncate to 1004 mm); an edited limit is read from its text.
    UnitScope metres(3);
    CLocFilterDlg round;
    round.m_nXLow = 1005;
    round.m_nYHigh = 2345;
    round.OnInitDialog();
    EXPECT_EQ(round.Text(1302), QStringLiteral("1.005"));
    // One of the two limits is edited and the other is left alone, so a single OK covers both ways
    // of reading: 2.5 m gives 2500 mm from the text, while 1005 mm is kept from the member.
    round.SetText(1305, QStringLiteral("2.5"));
    EXPECT_EQ(PressOk(round), IDOK);
    EXPECT_EQ(round.m_nXLow, 1005);
    EXPECT_EQ(round.m_nYHigh, 2500);

    CLocFilterDlg plain;
    plain.OnInitDialog();
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Фильтрация по локации"));
}

// The arrows work on the counts directly and stop at a floor, while typed values follow their own
// rules on OK. The switches act on each other as soon as they are clicked, so enabled states are
// checked straight after each click.
TEST(AdditionalOptionsDialog, ArrowsSwitchesAndCalibrationMode)
{
    BoxRecorder boxes;
    CAmpLocWndDlg d;
    d.m_bOfferArbitrary = 1;
    d.m_bOfferQuad = 1;
    d.m_bQuadCheck = 1;
    d.m_bVelocityFit = 1;
    d.m_nAttenMode = 0;
    d.OnInitDialog();
    d.OnDeltaPos(1025, -1);
    EXPECT_EQ(d.m_nMaxUsedHits, 4);
    // The first step down brings the count from 4 to 3 and the second finds it at the arrows'
    // floor. The floor holds for the arrows alone: a typed 1 is accepted further down.
    d.OnDeltaPos(1025, 1);
    d.OnDeltaPos(1025, 1);
    EXPECT_EQ(d.m_nMaxUsedHits, 3);
    d.OnDeltaPos(1027, 1);
    EXPECT_EQ(d.m_nMaxSilent, 0);
    EXPECT_TRUE(d.IsEnabled(1313));
    d.Click(1450); // the truth check off takes the velocity fit with it
    EXPECT_EQ(d.m_bQuadCheck, 0);
    EXPECT_EQ(d.m_bVelocityFit, 0);
    EXPECT_FALSE(d.IsEnabled(1451));
    EXPECT_TRUE(d.IsEnabled(1311));
    EXPECT_FALSE(d.IsEnabled(1137));
    // Mode 0 left 1311 enabled and 1137 disabled. Mode 2 enables 1137 as well and leaves 1311
    // usable, so the two controls do not exclude each other.
    d.Click(1403); // table mode
    EXPECT_EQ(d.m_nAttenMode, 2);
    EXPECT_TRUE(d.IsEnabled(1311));
    EXPECT_TRUE(d.IsEnabled(1137));
    d.SetText(1024, QStringLiteral("1"));
    d.SetText(1315, QStringLiteral("0"));
    EXPECT_EQ(PressOk(d), IDOK); // a count below 3 and a cell of 0 are accepted as typed
    EXPECT_EQ(d.m_nMaxUsedHits, 1);
    EXPECT_EQ(d.m_nCellSize, 0u);
    d.SetText(1316, QStringLiteral("0"));
    // The same dialog object has already ended with OK. Its result is cleared so that the next
    // press starts from a dialog without an earlier answer; the 0 in edit 1316 then makes it
    // refuse.
    d.setResult(0);
    EXPECT_EQ(PressOk(d), IDCANCEL);
    EXPECT_EQ(boxes.texts.size(), 1);

    // In calibration mode the smallest allowed number of hits depends on m_bCalibAtLeastTwo: 2
    // when it is set, otherwise 1. The stored 0 lies below both, so OnInitDialog must raise it
    // before anything is shown.
    for (int atLeastTwo : {0, 1}) {
        CAmpLocWndDlg c;
        c.m_bCalibration = 1;
        c.m_bCalibAtLeastTwo = atLeastTwo;
        c.m_bPackFilter = 1;
        c.m_nMinBurstHits = 0;
        c.OnInitDialog();
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Дополнительные параметры калибровки"));
        EXPECT_EQ(c.m_nMinBurstHits, atLeastTwo ? 2 : 1);
        // The pack filter is forced on in calibration mode. The click must leave both the check
        // mark and the member at 1; if one of them changed, the dialog would show something other
        // than what it hands back.
        c.Click(1354);
        EXPECT_TRUE(c.IsChecked(1354));
        EXPECT_EQ(c.m_bPackFilter, 1);
        // The member is set to 4 and passed to the controls before the arrows are used. Five steps
        // down are more than enough for either floor: 4 reaches 2 after two steps or 1 after
        // three, and the remaining steps must change nothing.
        c.m_nMinBurstHits = 4;
        c.DoDataExchange(false);
        for (int i = 0; i < 5; ++i)
            c.OnDeltaPos(1022, 1);
        EXPECT_EQ(c.m_nMinBurstHits, atLeastTwo ? 2 : 1);
        EXPECT_FALSE(c.IsEnabled(1311));
        EXPECT_TRUE(c.Control(1316)->isHidden());
    }
}

// The dialog edits its own m_arrPoints and hands them to SetupEnv on OK. Edit 1099 holds a
// position on the curve and 1100 shows the curve's value there, so both the points and the
// position affect what is displayed.
TEST(AttenuationDialog, WorkingCopyPointsAndOk)
{
    EnvScope env;
    SetupEnv().SetAtten({});
    CAttenuationDlg d;
    d.OnInitDialog();
    EXPECT_EQ(d.Text(1100), QStringLiteral("0.00"));
    d.m_arrPoints = {{1.0f, 80.0f}};
    d.Refresh();
    // The new point has both values 0 and appears in row 0, before the existing point at 1.00, so
    // the list is ordered by its first value and not by the order of adding. The cell edited below
    // is therefore the new point's.
    d.OnAdd();
    ASSERT_EQ(d.m_List->rowCount(), 2);
    EXPECT_EQ(d.m_List->item(0, 1)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(d.m_List->item(0, 2)->text(), QStringLiteral("0.00"));
    d.m_List->item(0, 2)->setText(QStringLiteral("90")); // a cell edited in place
    EXPECT_FLOAT_EQ(d.m_arrPoints[0].fAmp, 90.0f);
    // A negative step raises the position by 0.01. The two positive steps that follow bring it
    // back to 0.00 and then stop there. At 0.00 the value shown is that of the point lying there,
    // the edited 90.
    d.OnDeltaPos(-1);
    EXPECT_EQ(d.Text(1099), QStringLiteral("0.01"));
    d.OnDeltaPos(1);
    d.OnDeltaPos(1);
    EXPECT_EQ(d.Text(1099), QStringLiteral("0.00"));
    EXPECT_EQ(d.Text(1100), QStringLiteral("90.00"));
    EXPECT_TRUE(SetupEnv().GetAtten().empty()); // not before OK
    EXPECT_EQ(PressOk(d), IDOK);
    EXPECT_EQ(SetupEnv().GetAtten().size(), 2u);
    QImage image(d.size(), QImage::Format_ARGB32);
    d.render(&image);
    EXPECT_FALSE(image.isNull());
}

// Here a positive step raises the count, the reverse of the arrows in the new zones dialog. With
// count and maximum both 2, the step up is stopped by the maximum and the step down by a floor of
// 2, so the count cannot move at all.
TEST(ZonalSchemeDialog, ArrowsUnitsAndFilterRuns)
{
    UnitScope m(3);
    ModalScript script;
    CZonaryDetailesDlg d;
    d.m_nBurstHits = 2;
    d.m_nBurstHitsMax = 2;
    d.m_nCutoffZone = 200;
    d.m_bAccumWindow = 1;
    d.OnInitDialog();
    d.OnDeltaPos(1);
    d.OnDeltaPos(-1);
    EXPECT_EQ(d.m_nBurstHits, 2);
    EXPECT_EQ(d.Text(1221), QStringLiteral("0.200"));
    EXPECT_TRUE(d.Text(1031).endsWith(QStringLiteral("(м)")));
    d.Click(1364);
    EXPECT_FALSE(d.IsEnabled(1404) || d.IsEnabled(1405) || d.IsEnabled(1398));
    EXPECT_EQ(d.m_nAccumMode, 1);
    d.SetText(1221, QStringLiteral("0.25"));
    // Clicking 1170 runs the nested filter dialog, which the script answers without a user.
    // m_bFilterChanged tells how the latest run ended: OK sets it to 1, and a later Cancel puts it
    // back to 0 although the earlier run was accepted.
    script.On<CLocFilterDlg>([](CLocFilterDlg& f) { return PressOk(f); });
    d.Click(1170);
    EXPECT_EQ(d.m_bFilterChanged, 1);
    script.On<CLocFilterDlg>([](CLocFilterDlg&) { return IDCANCEL; });
    d.Click(1170);
    EXPECT_EQ(d.m_bFilterChanged, 0);
    // m_FilterDlg is a member that is used for both runs. Its list of unit edits must be empty
    // after a run, otherwise entries from a finished run would still be there when the next one
    // fills the list.
    EXPECT_TRUE(d.m_FilterDlg.m_Units.m_arrEdits.empty());
    // 10001 is refused and the dialog stays usable, so the corrected 3000 can be accepted on the
    // same object. The cutoff typed earlier as 0.25 m is read on the accepted OK and becomes 250
    // mm.
    d.SetText(1220, QStringLiteral("10001"));
    BoxRecorder boxes;
    EXPECT_EQ(PressOk(d), IDCANCEL);
    d.SetText(1220, QStringLiteral("3000"));
    EXPECT_EQ(PressOk(d), IDOK);
    EXPECT_EQ(d.m_nCutoffZone, 250);
    EXPECT_EQ(d.m_nVelocity, 3000u);

    CZonaryDetailesDlg e;
    e.m_nBurstHits = 3;
    e.m_nBurstHitsMax = 5;
    e.OnInitDialog();
    // Three steps are made from 3 with a maximum of 5: 4, 5, and a third that changes nothing.
    e.OnDeltaPos(1);
    e.OnDeltaPos(1);
    e.OnDeltaPos(1);
    EXPECT_EQ(e.m_nBurstHits, 5);
}

// Returns the texts in row order, so that a comparison checks what the list shows and its sorting,
// not just which entries it has.
std::vector<QString> Items(QListWidget* list)
{
    std::vector<QString> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(list->item(i)->text());
    return items;
}

// Zones move between an allowed list and a chosen list, with the arrays and the counts m_nZones
// and m_nAllowed kept in step. The lists are sorted by name while the arrays need not be, so a row
// number cannot be taken as an array index.
TEST(ZoneSelectionDialog, MovesSelectionAndNames)
{
    EnvScope env;
    CZoneSelectDlg d;
    d.m_nSchemeKind = 1;
    d.m_bTriads = 1;
    for (int c = 0; c < 7; ++c)
        d.m_aPoints.push_back({c, 0, 0, 0, 0});
    // Names use the channel number plus one, and an image number above 0 follows in brackets. Zone
    // {0, 1, 2} therefore reads "01 + 02 + 06(1)", while {0, 1, 5}, the first image of the same
    // channel, reads "01 + 02 + 06".
    d.m_aPoints[2] = {5, 1, 0, 0, 0}; // the second image of channel 5
    // Allowed zones named "01 + 02 + 0k", array order scrambled.
    for (int k : {6, 4, 3, 7, 5})
        d.m_aAllowedTriads.push_back({{0, 1, k - 1}, {0, 1, k - 1}});
    d.m_nAllowed = 5;
    d.m_nZones = 0;
    d.OnInitDialog();
    const std::vector<QString> allowed = Items(d.m_pAllowedList);
    EXPECT_EQ(allowed, (std::vector<QString>{QStringLiteral("01 + 02 + 04"), QStringLiteral("01 + 02 + 05"),
                                             QStringLiteral("01 + 02 + 06"), QStringLiteral("01 + 02 + 06(1)"),
                                             QStringLiteral("01 + 02 + 07")}));
    // Row 2 is "01 + 02 + 06". After it has moved, the selection goes to the row before it. This
    // zone is now first in m_aTriads, so the remaining four added next take indices 1 to 4, from
    // "01 + 02 + 04" to "01 + 02 + 07".
    d.m_pAllowedList->setCurrentRow(2);
    d.OnAdd();
    EXPECT_EQ(d.m_nZones, 1);
    EXPECT_EQ(d.m_nAllowed, 4);
    EXPECT_EQ(d.m_pAllowedList->currentRow(), 1);
    d.OnAddAll(); // in the list's alphabetical order
    ASSERT_EQ(d.m_aTriads.size(), 5u);
    std::vector<QString> names;
    for (const CTriad& t : d.m_aTriads)
        names.push_back(d.TriadName(t));
    EXPECT_EQ(names[1], QStringLiteral("01 + 02 + 04"));
    EXPECT_EQ(names[4], QStringLiteral("01 + 02 + 07"));
    EXPECT_EQ(d.m_pAllowedList->currentRow(), -1);
    d.m_pExistList->setCurrentRow(0);
    d.OnRemoveAll();
    EXPECT_EQ(d.m_nZones, 0);
    d.m_pAllowedList->setCurrentRow(0);
    // Every pass selects row 0 explicitly, so the loop does not depend on where the selection went
    // after the previous move. The fifth pass empties the list, which must leave no selection for
    // the extra OnAdd that follows.
    for (int i = 0; i < 5; ++i) {
        d.m_pAllowedList->setCurrentRow(0);
        d.OnAdd();
    }
    EXPECT_EQ(d.m_nAllowed, 0);
    EXPECT_EQ(d.m_pAllowedList->currentRow(), -1); // the last one moved: no selection
    d.OnAdd();                                      // nothing to move
    EXPECT_EQ(d.m_nZones, 5);
}

// The first dialog moves whole points between two lists, so coordinates must travel with their
// channel. The second counts how often a channel is used and rebuilds the points from these counts
// on OK, taking over stored coordinates where it can.
TEST(ChannelListsDialogs, TwoListsAndRepeatedChannels)
{
    EnvScope env;
    BoxRecorder boxes;
    CSelectChannelsDlg d;
    for (int c : {7, 2, 5, 0})
        d.m_aAvail.push_back({c, 0, c * 10, 0, 0});
    d.OnInitDialog();
    // Every row but "01", which is channel 0, gets selected. The channels were given as 7, 2, 5,
    // 0, so the result 2, 5, 7 shows that the displayed order is used. The nX of 70 shows that
    // channel 7 kept its own point.
    for (int row = 0; row < d.m_pAvailList->count(); ++row)
        d.m_pAvailList->item(row)->setSelected(d.m_pAvailList->item(row)->text() != QStringLiteral("01"));
    d.OnAdd();
    ASSERT_EQ(d.m_aSelected.size(), 3u);
    EXPECT_EQ(d.m_aSelected[0].nChannel, 2); // display order
    EXPECT_EQ(d.m_aSelected[2].nChannel, 7);
    EXPECT_EQ(d.m_aSelected[2].nX, 70);
    EXPECT_EQ(PressOk(d), IDCANCEL); // channels 2 and 5 are on different lines
    EXPECT_EQ(boxes.texts.size(), 1);
    // The same selection is accepted once the system type is 2, so the rule about lines depends on
    // the system and is applied on OK, not when channels are moved. The function is cleared again
    // before the next dialog.
    SetupEnv().systemType = [] { return 2; };
    EXPECT_EQ(PressOk(d), IDOK);

    SetupEnv().systemType = {};
    CSensorSelectDlg s;
    s.m_nChannels = 4;
    s.m_nPoints = 2;
    s.m_nType = 1;
    s.m_aPoints = {{3, 0, 10, 20, 0}, {3, 1, 30, 40, 0}};
    s.OnInitDialog();
    ASSERT_EQ(s.m_pSelList->count(), 1);
    EXPECT_EQ(s.m_pSelList->item(0)->text(), QStringLiteral("04(2)"));
    EXPECT_EQ(s.Text(1449), QStringLiteral("четырехугольная"));
    // Channel 3 is used twice and shown as "04(2)". This call takes one use away, leaving "04" in
    // the list. After another channel is added there are two points, and the one at index 1 still
    // has the nX of 10 from the first stored point.
    s.OnRemoveAll();
    EXPECT_EQ(s.m_pSelList->item(0)->text(), QStringLiteral("04"));
    s.m_pAvailList->item(0)->setSelected(true);
    s.OnAdd();
    EXPECT_EQ(PressOk(s), IDOK);
    ASSERT_EQ(s.m_nPoints, 2u);
    EXPECT_EQ(s.m_aPoints[1].nX, 10);

    // A picture switched to 3-D gets 3-D points with coordinates 0.
    CSensorSelectDlg p;
    p.m_nChannels = 4;
    p.m_nPoints = 1;
    p.m_nType = 7;
    p.m_nAntennaChoice = 0;
    p.m_aPoints = {{1, 0, 10, 20, 0}};
    p.OnInitDialog();
    EXPECT_EQ(p.Text(1447), QStringLiteral("Тип рисунка"));
    // The 3-D switch is set after the point was loaded. On OK the point goes to m_aPoints3D and
    // its old 10 and 20 are not carried over, while m_aPoints is emptied so that the point is not
    // held in both arrays.
    p.SetCheck(1449, 1);
    EXPECT_EQ(PressOk(p), IDOK);
    ASSERT_EQ(p.m_aPoints3D.size(), 1u);
    EXPECT_EQ(p.m_aPoints3D[0].nX, 0);
    EXPECT_TRUE(p.m_aPoints.empty());

    // A point naming a channel beyond the system's count is counted, not written past the array.
    CSensorSelectDlg big;
    // The system has 2 channels but the point names channel 40, so the count array grows to 41
    // entries to have an index 40. The point is still listed, yet OK leaves it out of the result.
    big.m_nChannels = 2;
    big.m_nPoints = 1;
    big.m_aPoints = {{40, 0, 0, 0, 0}};
    big.OnInitDialog();
    EXPECT_EQ(big.m_pCounts.size(), 41u);
    EXPECT_EQ(big.m_pSelList->count(), 1);
    EXPECT_EQ(PressOk(big), IDOK);
    EXPECT_EQ(big.m_nPoints, 0u);
}

// One dialog serves for a single zone, for viewing without changes and for several zones at once.
// The four dialogs below cover these uses in turn, with the handling of bad input checked on the
// second.
TEST(ZoneSetupDialog, UnitsInputErrorsAndEnabledStates)
{
    UnitScope cm(1);
    BoxRecorder boxes;
    CLocCritDlg d;
    d.m_nXMin = 1500;
    d.m_abAccumOn[0] = 1;
    d.m_abAccumOn[1] = 1;
    d.m_bShowName = 0;
    d.OnInitDialog();
    EXPECT_EQ(d.Text(1444), QStringLiteral("150.0"));
    EXPECT_EQ(d.Text(1278), QStringLiteral("X минимальное (см)"));
    EXPECT_TRUE(d.IsEnabled(1063));
    EXPECT_FALSE(d.IsEnabled(1078));
    EXPECT_FALSE(d.IsEnabled(1072));
    EXPECT_FALSE(d.IsEnabled(1083));
    d.Click(1071); // level 1 off: 2 and 3 go off with it
    EXPECT_EQ(d.m_abAccumOn[1], 0);
    EXPECT_FALSE(d.IsEnabled(1063));
    EXPECT_FALSE(d.IsChecked(1063));
    // Reading a bound takes the number a text begins with: "7abc" counts as 7 cm and gives 70 mm,
    // and 12.34 cm gives 123 mm. A text with no leading number, such as the "abc" below, is
    // refused with a message.
    d.SetText(1445, QStringLiteral("12.34"));
    d.SetText(1446, QStringLiteral("7abc"));
    d.SetText(1447, QStringLiteral("0"));
    EXPECT_EQ(PressOk(d), IDOK);
    EXPECT_EQ(d.m_nXMin, 1500);
    EXPECT_EQ(d.m_nXMax, 123);
    EXPECT_EQ(d.m_nYMin, 70);
    EXPECT_EQ(d.m_nYMax, 0);
    EXPECT_TRUE(boxes.texts.isEmpty());

    CLocCritDlg e;
    e.OnInitDialog();
    e.SetText(1444, QStringLiteral("abc"));
    EXPECT_EQ(PressOk(e), IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Ошибка ввода"));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Ошибка ввода"));
    EXPECT_EQ(boxes.types[0], 0x130u);

    CLocCritDlg r; // read-only: nothing but OK and Cancel can change
    r.m_bReadOnly = 1;
    r.m_abAccumOn[0] = 1;
    r.OnInitDialog();
    EXPECT_FALSE(r.IsEnabled(1071) || r.IsEnabled(1062) || r.IsEnabled(1085) || r.IsEnabled(1076));
    EXPECT_TRUE(r.Ctl<QLineEdit>(1444)->isReadOnly());

    CLocCritDlg m; // multi-zone: an empty field stays read-only until clicked, and keeps each value
    m.m_bMulti = 1;
    // In multi-zone use -1 stands for a bound without a common value. It is shown as an empty
    // field, and an empty field is handed back as -1, so the caller can tell it from a typed 0.
    m.m_nXMin = -1;
    m.OnInitDialog();
    EXPECT_TRUE(m.Text(1444).isEmpty());
    EXPECT_TRUE(m.Ctl<QLineEdit>(1444)->isReadOnly());
    m.OnFieldFocus(1444, true);
    EXPECT_FALSE(m.Ctl<QLineEdit>(1444)->isReadOnly());
    m.OnFieldFocus(1444, false);
    EXPECT_TRUE(m.Ctl<QLineEdit>(1444)->isReadOnly());
    EXPECT_EQ(PressOk(m), IDOK);
    EXPECT_EQ(m.m_nXMin, -1);
}

// The list dialog opens the zone dialog for adding and editing and writes its values into
// m_pZones. Row numbers, m_aSel and the order of m_pZones must agree, since copying, moving and
// deleting all work from the selected rows.
TEST(ZoneListDialog, AddEditMoveAndSelectionMode)
{
    ModalScript script;
    const QStringList names{QStringLiteral("Рисунок 1")};
    const std::vector<uint32_t> ids{3};
    CLocDistListDlg d;
    d.m_pGroupNames = &names;
    d.m_pGroupIds = &ids;
    d.OnInitDialog();
    // This handler answers both OnAdd calls. Its shift of 10 is added to both X bounds when the
    // zone is stored: the typed 100 becomes 110 and the untouched 0 becomes 10.
    script.On<CLocCritDlg>([](CLocCritDlg& c) {
        c.SetText(1445, QStringLiteral("100"));
        c.m_anBoundShift[0] = 10;
        return PressOk(c);
    });
    d.OnAdd();
    d.OnAdd();
    ASSERT_EQ(d.ZoneCount(), 2u);
    // The reference points into the vector m_pZones. It is read before OnCopy adds a zone below,
    // because growth may move the elements and leave the reference invalid.
    const TAGLocCritData& z = d.m_pZones[0];
    EXPECT_EQ(z.nXMax, 110);
    EXPECT_EQ(z.nXMin, 10);
    EXPECT_EQ(z.nThickness, 10);
    EXPECT_EQ(z.nGroup, 3);
    EXPECT_EQ(z.byShow, 7);
    EXPECT_EQ(z.byShow2, 0x11);
    EXPECT_EQ(z.byNamePos, 9);
    EXPECT_EQ(z.anAccumLevel[2], 100u);
    EXPECT_EQ(z.acrAccumColor[0], 0x00FF00u);
    // The group column shows the group's id plus one, then its name. The id 3 comes from the id
    // list, so the number is 4 although this is the first name in the list.
    EXPECT_EQ(d.m_List->item(1, 10)->text(), QStringLiteral("4.Рисунок 1"));

    // The two zones now differ in nXMin, 10 against 55, so the shared dialog shows that field
    // empty and leaves both values alone. The thickness typed there is written to both zones.
    d.m_pZones[1].nXMin = 55;
    d.SelectRows({0, 1});
    script.On<CLocCritDlg>([](CLocCritDlg& c) {
        EXPECT_EQ(c.m_bMulti, 1);
        EXPECT_TRUE(c.Text(1444).isEmpty());
        c.SetText(1336, QStringLiteral("25"));
        return PressOk(c);
    });
    d.OnEdit();
    EXPECT_EQ(d.m_pZones[0].nXMin, 10);
    EXPECT_EQ(d.m_pZones[1].nXMin, 55);
    EXPECT_EQ(d.m_pZones[0].nThickness, 25);
    EXPECT_EQ(d.m_pZones[1].nThickness, 25);
    d.SelectRows({0});
    d.OnCopy();
    EXPECT_EQ(d.ZoneCount(), 3u);
    // Moving row 0 down swaps it with its neighbour, and the selection follows the moved zone to
    // row 1. Repeated moves therefore keep carrying the same zone.
    d.SelectRows({0});
    d.OnMoveDown();
    EXPECT_EQ(d.m_aSel, (std::vector<uint32_t>{1}));
    EXPECT_EQ(d.m_pZones[0].nXMin, 55);
    d.SelectRows({2});
    d.OnDelete();
    EXPECT_EQ(d.ZoneCount(), 2u);
    EXPECT_EQ(PressOk(d), IDOK);

    // Selection mode: at most one row, OK only with one, the zone shown read-only.
    CLocDistListDlg s;
    s.m_bSelectMode = 1;
    // The second dialog reads the zones from the first one's vector, so d has to stay alive while
    // s is in use. The preset selection 7 lies beyond the two zones and is reset to -1, which also
    // keeps OK disabled.
    s.m_pZoneData = &d.m_pZones;
    s.m_nSelZone = 7;
    s.OnInitDialog();
    EXPECT_EQ(s.m_nSelZone, -1);
    EXPECT_FALSE(s.IsEnabled(1));
    EXPECT_FALSE(s.IsEnabled(1132));
    EXPECT_EQ(s.Text(1360), QStringLiteral("Показать"));
    EXPECT_EQ(PressOk(s), IDCANCEL);
    s.SelectRows({1});
    int readOnly = -1;
    script.On<CLocCritDlg>([&readOnly](CLocCritDlg& c) {
        readOnly = c.m_bReadOnly;
        return PressOk(c);
    });
    s.OnEdit();
    EXPECT_EQ(readOnly, 1);
    EXPECT_EQ(PressOk(s), IDOK);
    EXPECT_EQ(s.m_nSelZone, 1);
    // The group handed back is the id stored in the chosen zone, not a position in a list of
    // groups.
    EXPECT_EQ(s.m_nSelGroup, 3);
}

// A full filling of the zone list (opening, adding, copying, deleting, loading) shows the progress
// windows of clearing the rows there were and of filling them anew, over the dialog; an update
// (editing, moving) shows none; closing the dialog clears the list under a progress window.
TEST(ZoneListDialog, FullFillingsShowTheirProgress)
{
    ModalScript script;
    ProgressRecorder progress;
    std::vector<TAGLocCritData> zones(3);
    for (TAGLocCritData& z : zones)
        zk::zones::InitDefaults(z, 0);
    CLocDistListDlg d;
    d.m_pZoneData = &zones;
    d.OnInitDialog();
    const QString filling = QStringLiteral("Заполнение списка локационных участков..."),
                  clearing = QStringLiteral("Очистка списка локационных участков...");
    // The list had no rows before opening, so there is nothing to clear and only the filling is
    // reported. The copy further down finds three rows and therefore reports clearing first, then
    // filling.
    EXPECT_EQ(progress.captions, QStringList{filling});
    progress.captions.clear();
    d.SelectRows({0});
    script.On<CLocCritDlg>([](CLocCritDlg& c) { return PressOk(c); });
    d.OnEdit();
    d.OnMoveDown();
    EXPECT_TRUE(progress.captions.isEmpty());
    d.OnCopy();
    EXPECT_EQ(progress.captions, (QStringList{clearing, filling}));
    EXPECT_EQ(d.m_List->rowCount(), 4);
    // The recorder keeps its owners as QPointer, which turns null if a widget is destroyed.
    // Comparing with &d therefore also shows that the owner still exists.
    for (const QPointer<QWidget>& owner : progress.owners)
        EXPECT_EQ(owner.data(), &d);
    progress.captions.clear();
    EXPECT_EQ(PressOk(d), IDOK);
    // Closing clears the table's rows and not m_pZones. The caller reads the zones after the
    // dialog has ended, so the two must not be emptied together.
    EXPECT_EQ(progress.captions, QStringList{clearing});
    EXPECT_EQ(d.m_List->rowCount(), 0);
    EXPECT_EQ(d.ZoneCount(), 4u); // the result stays
}

// A failed load must leave the zones as they were and a failed save must leave the title as it
// was. Every failure shows exactly one message, whose wording tells a file that cannot be read
// from one of the wrong type.
TEST(ZoneListDialog, FilesKeepOrReplaceTheList)
{
    // File errors are shown as the kernel shows them: the path, the system's code and reason.
    EnvScope env;
    CKernel kernel;
    SetupEnv().FromKernel(kernel);
    BoxRecorder boxes;
    QTemporaryDir dir;
    CLocDistListDlg d;
    d.OnInitDialog();
    d.m_pZones.resize(2);
    std::memset(d.m_pZones.data(), 0, 2 * sizeof(TAGLocCritData));
    const QString path = dir.filePath(QStringLiteral("a.crg"));
    ASSERT_TRUE(d.SaveZonesFile(path));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Список локационных участков - ") + path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(100 + 560); // shorter than its count
    }
    // The file was saved with two zones, so the list is set to three before loading. If the failed
    // load had already taken over the file's count or part of its zones, the size would no longer
    // be 3.
    d.m_pZones.resize(3);
    EXPECT_FALSE(d.LoadZonesFile(path));
    EXPECT_EQ(d.ZoneCount(), 3u);
    const QString access = QStringLiteral("Ошибка доступа к файлу %1 \nOS код ошибки = %2\nОписание = %3");
    // The code is 0 because the system reported no error: the file opened and simply ended too
    // soon. The two cases below fail in the system itself and show ENOENT.
    EXPECT_EQ(boxes.texts, QStringList{access.arg(path, QStringLiteral("0"), QStringLiteral("Неожиданный конец файла."))});

    boxes.Clear();
    const QString absent = dir.filePath(QStringLiteral("absent.crg"));
    EXPECT_FALSE(d.LoadZonesFile(absent));
    EXPECT_EQ(boxes.texts, QStringList{access.arg(absent, QString::number(ENOENT), QStringLiteral("Файл не найден."))});

    boxes.Clear();
    const QString nowhere = dir.filePath(QStringLiteral("no/folder/b.crg"));
    // The title still names the file saved earlier. It is stored before the failing call so that
    // the check compares with what was really shown, not with a text built here.
    const QString title = d.windowTitle();
    EXPECT_FALSE(d.SaveZonesFile(nowhere));
    EXPECT_EQ(boxes.texts, QStringList{access.arg(nowhere, QString::number(ENOENT), QStringLiteral("Файл не найден."))});
    EXPECT_EQ(d.windowTitle(), title);

    // Another kind of file is still refused by its type.
    boxes.Clear();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(200, 'x'));
    }
    EXPECT_FALSE(d.LoadZonesFile(path));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Неверный тип файла!\nЧтение невозможно.")});
}

} // namespace

namespace
{

// Whether a picture shows something drawn in a rectangle: a pixel that differs clearly from the
// rectangle's corner (the background there).
bool Drawn(const QImage& picture, const QRect& r)
{
    // The rectangle must lie inside the picture, since pixels are read without a check; the caller
    // cuts it to the picture first. QRect's bottom() and right() are the last row and column
    // inside, hence the <= in the loops.
    const QColor back = picture.pixelColor(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The differences of the three colour channels are added up and must exceed 120. A
            // grey of 200 on a background of 240 gives 3 x 40 = 120 and does not count, while 199
            // gives 123 and does. Faint shading is thus not taken for a text.
            if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                    std::abs(c.blue() - back.blue()) >
                120)
                return true;
        }
    return false;
}

// Every dialog lays itself out and paints offscreen: each control that shows a text lies inside
// the dialog, is at least as large as its text needs, and the picture shows it drawn. With
// ZK_SHOT_DIR set the pictures are kept there for a person to look at.
TEST(SetupDialogs, EachDialogPaints)
{
    EnvScope env;
    SetupEnv().SetAtten({{0.5f, 90.0f}, {1.5f, 75.0f}, {3.0f, 62.0f}, {4.5f, 55.0f}});
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 8;
    data.AddGroups(2);
    data.m_pGroups[0].m_nType = 1;
    data.m_pGroups[0].m_nLength = 2000;
    data.m_pGroups[0].m_nWidth = 1500;
    const QStringList names{QStringLiteral("Рисунок")};
    const std::vector<uint32_t> ids{0};
    std::vector<TAGLocCritData> zones(2);
    // The records are zeroed as a whole before InitDefaults sets its values, so fields it may
    // leave alone have a known content. One zone then gets a name and the other an upper X bound,
    // which makes the two rows differ.
    std::memset(zones.data(), 0, zones.size() * sizeof(TAGLocCritData));
    zk::zones::InitDefaults(zones[0], 0);
    zk::zones::InitDefaults(zones[1], 0);
    CopyWideToAnsi(QStringLiteral("Шов 1"), zones[0].szName, 100);
    zones[1].nXMax = 500;

    // Functions are stored instead of dialogs, so each dialog is created just before its check and
    // gone before the next. Several of them capture data, names, ids or zones by reference, and
    // these must therefore be declared before the loop and outlive it.
    const std::vector<std::pair<const char*, std::function<CIdDialog*()>>> makers{
        {"groups", [&] { return new CLinearLocSetupDlg(data); }},
        {"shift", [] { return new CShiftDlg; }},
        {"newzones", [] {
             auto* d = new CNewZoneParamDlg;
             d->m_nZoneKind = 2;
             d->m_nZoneCount = 4;
             return d;
         }},
        {"filter", [] {
             auto* d = new CLocFilterDlg;
             d->m_strGroupName = QStringLiteral("Плита");
             return d;
         }},
        {"options", [] {
             auto* d = new CAmpLocWndDlg;
             d->m_bOfferQuad = d->m_bOfferArbitrary = 1;
             return d;
         }},
        {"attenuation", [] { return new CAttenuationDlg; }},
        {"zonelist", [&] {
             auto* d = new CLocDistListDlg;
             d->m_pZoneData = &zones;
             d->m_pGroupNames = &names;
             d->m_pGroupIds = &ids;
             return d;
         }},
        {"zonesetup", [&] {
             auto* d = new CLocCritDlg;
             CZoneList::FillValues(zones, {0}, *d);
             d->m_pGroupNames = &names;
             d->m_pGroupIds = &ids;
             return d;
         }},
        {"zonal", [] { return new CZonaryDetailesDlg; }},
        {"zoneselect", [] {
             auto* d = new CZoneSelectDlg;
             d->m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}};
             d->m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
             d->m_aAllowedTriads = {{{0, 2, 3}, {0, 2, 3}}, {{1, 2, 3}, {1, 2, 3}}};
             d->m_nZones = 1;
             d->m_nAllowed = 2;
             return d;
         }},
        {"selectchannels", [] {
             auto* d = new CSelectChannelsDlg;
             d->m_aSelected = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}};
             d->m_aAvail = {{1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}};
             return d;
         }},
        {"sensorselect", [] {
             auto* d = new CSensorSelectDlg;
             d->m_nChannels = 8;
             d->m_nPoints = 3;
             d->m_aPoints = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 1, 0, 0, 0}};
             return d;
         }},
    };
    const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
    for (const auto& [name, make] : makers) {
        // The maker returns a plain pointer from new, and the unique_ptr takes ownership at once,
        // so the dialog is also deleted when an ASSERT leaves the test early.
        std::unique_ptr<CIdDialog> d(make());
        // The controls are filled first, because adjustSize works from the size hints and these
        // depend on the texts. In the other order a long text could end up wider than its place.
        d->OnInitDialog();
        d->adjustSize();
        const QImage picture = d->grab().toImage();
        ASSERT_FALSE(picture.isNull()) << name;
        if (!dir.isEmpty())
            picture.save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
        // On a screen with a scale factor the picture has more pixels than the dialog has units.
        // With a ratio of 2, a label at (10, 20) of size 50 x 16 is found at (20, 40) with size
        // 100 x 32.
        const qreal dpr = picture.devicePixelRatio();
        int texts = 0;
        for (QWidget* c : d->findChildren<QWidget*>()) {
            // The dialog is never shown, so isVisible() would be false for all its children.
            // isVisibleTo asks whether a control would appear if the dialog did. Children that are
            // windows of their own are skipped, as they do not lie within the dialog's area.
            if (!c->isVisibleTo(d.get()) || c->isWindow())
                continue;
            QString text;
            if (auto* l = qobject_cast<QLabel*>(c))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(c))
                text = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(c))
                text = g->title();
            if (text.isEmpty())
                continue;
            ++texts;
            // A control may sit inside a group box, so its own position is relative to that box.
            // mapTo gives the position in the dialog, which both the bounds check and the picture
            // need.
            const QRect r(c->mapTo(d.get(), QPoint(0, 0)), c->size());
            const std::string what = std::string(name) + ": " + text.toStdString();
            EXPECT_TRUE(d->rect().contains(r)) << what;
            EXPECT_GE(c->width(), c->minimumSizeHint().width()) << what;
            EXPECT_GE(c->height(), c->minimumSizeHint().height()) << what;
            // Position and size are rounded separately, so at a fractional ratio the rectangle can
            // reach a pixel past the edge. Cutting it to the picture keeps Drawn within bounds,
            // and the test for an empty rectangle comes before the call for the same reason.
            const QRect inPicture = QRect((QPointF(r.topLeft()) * dpr).toPoint(), (QSizeF(r.size()) * dpr).toSize())
                                        .intersected(QRect(QPoint(0, 0), picture.size()));
            EXPECT_TRUE(!inPicture.isEmpty() && Drawn(picture, inPicture)) << what;
        }
        // Without this check a dialog that created no controls, or left all of them hidden, would
        // pass, since the loop would have nothing to examine.
        EXPECT_GT(texts, 0) << name;
    }
}

} // namespace

// The options dialog opens the Ef-cluster set-up itself: the clusters (their low words) are shown
// there and what it ends with on OK comes back into the words; Cancel keeps them.
TEST(AmpLocWndEf, TheClustersAreSetUpInTheirOwnDialog)
{
    CAmpLocWndDlg dlg;
    // The words get the values 1, 2, 3 and so on, so a value seen in the nested dialog tells which
    // word it came from. They are small enough to fit entirely in the low parts, which allows the
    // direct comparison with before at the end.
    for (size_t i = 0; i < dlg.m_EfClusters.size(); ++i)
        dlg.m_EfClusters[i] = int32_t(i + 1);
    const CEfClusterWords::Words before = dlg.m_EfClusters;
    int shown = 0;
    int answer = IDOK;
    // The handler captures answer by reference, so one handler serves both runs. It changes a
    // cluster before returning in either case, so the Cancel run really has a change to discard.
    DialogScript dialogs(platform::DialogHandlerFor<EFSetupDlg>([&](EFSetupDlg& ef) {
        shown = ef.m_Rules.m_Clusters[1][2];
        ef.m_Rules.m_Clusters[2][4] = 0x123456;
        return answer;
    }));
    answer = IDCANCEL;
    dlg.OnEfParams();
    EXPECT_EQ(shown, 8); // cluster 1, word 2: the eighth word
    EXPECT_EQ(dlg.m_EfClusters, before);
    answer = IDOK;
    dlg.OnEfParams();
    CEfClusterWords::Words low{};
    SEfSettings settings{};
    CEfClusterWords::Split(dlg.m_EfClusters, &low, &settings);
    // Clusters have five words each, so cluster 2, word 4 is index 2 x 5 + 4 = 14. By the same
    // count the word read in the handler, cluster 1, word 2, is index 7 and holds 8.
    EXPECT_EQ(low[14], 0x123456);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(low[i], before[i]) << i;
    EXPECT_EQ(dialogs.runs, (QStringList{QStringLiteral("EFSetupDlg"), QStringLiteral("EFSetupDlg")}));
}
