// The axis settings dialog on a 2-D view's strips, offscreen, its boxes answered by the test: the
// options each kind of axis offers, time units, the checks of OK and of the range broadcast with
// their messages, the publication of the common settings, and the colour broadcast.
#include "ViewFixture.h"

#include "../kernel/BoxRecorder.h"
#include "../kernel/DialogScript.h"

#include "views/2DView.h"
#include "views/KernelViewWords.h"
#include "views/ScaleSetupDlg.h"
#include "views/ScaleWnd.h"
#include "views/ViewMessages.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Tests call the dialog's handlers directly instead of running it modally. What they compare is
// the strip's m_State, the common words kept in the kernel, the notices the frame collects and the
// box texts.
class ScaleDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<CTestViewFrame>(kernel);
        view = new C2DView;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use view
        // without checking it again.
        ASSERT_EQ(view->Create(QStringLiteral("Активность / Время (с)"), frame->Area(), 1, 6), 1);
        view->Frame()->show();
    }
    // Dialogs are locals of the test bodies, so they are gone before the frame goes; the kernel, a
    // member, outlives both.
    void TearDown() override { frame.reset(); }

    // The dialog of a strip, opened as the strip opens it.
    std::unique_ptr<CScaleSetupDlg> Open(CScaleWnd* strip)
    {
        auto dlg = std::make_unique<CScaleSetupDlg>(strip);
        // The kind and the log permission are copied, and this has to happen before OnInitDialog,
        // which sets up the controls. A test therefore changes the strip first and opens a new
        // dialog to see the effect.
        dlg->m_nValueKind = strip->m_nValueKind;
        dlg->m_bLogAllowed = strip->m_bLogAllowed;
        dlg->OnInitDialog();
        return dlg;
    }
    // The cast is unchecked, so id must belong to a line edit.
    static QLineEdit* Edit(CScaleSetupDlg& d, int id) { return static_cast<QLineEdit*>(d.Control(id)); }
    static QAbstractButton* Button(CScaleSetupDlg& d, int id)
    {
        return static_cast<QAbstractButton*>(d.Control(id));
    }
    // Manual range typed into the dialog.
    static void TypeRange(CScaleSetupDlg& d, const char* from, const char* to, const char* divisions)
    {
        // setChecked() emits toggled but not clicked, unlike click(). A test that needs the click
        // handling has to use click() or call the handler itself.
        Button(d, CScaleSetupDlg::IDC_AUTO)->setChecked(false);
        Edit(d, CScaleSetupDlg::IDC_FROM)->setText(QString::fromLatin1(from));
        Edit(d, CScaleSetupDlg::IDC_TO)->setText(QString::fromLatin1(to));
        Edit(d, CScaleSetupDlg::IDC_DIVISIONS)->setText(QString::fromLatin1(divisions));
    }

    // Declared first and so destroyed last: the recorder is in place for the whole life of the
    // kernel and the frame.
    BoxRecorder boxes;
    CKernel kernel;
    std::unique_ptr<CTestViewFrame> frame;
    C2DView* view = nullptr;
};

TEST_F(ScaleDialog, OnlyAnOscillogramAmplitudeAxisOffersAmplitudeUnits)
{
    view->m_pScaleY->SetValueKind(CScaleWnd::kKindOscAmp);
    // Set before opening, so that the check of the radio button below shows that the dialog reads
    // its units from the strip.
    view->m_pScaleY->m_State.nUnits = SCALE_UNITS_MKV;
    auto amp = Open(view->m_pScaleY);
    // isHidden() reads the control's own hide state, whereas isVisible() would also depend on the
    // dialog being on screen.
    for (int id : {CScaleSetupDlg::IDC_UNITS_ADC, CScaleSetupDlg::IDC_UNITS_MKV, CScaleSetupDlg::IDC_UNITS_DB,
                   CScaleSetupDlg::IDC_THRESHOLD, CScaleSetupDlg::IDC_MARKER})
        EXPECT_FALSE(amp->Control(id)->isHidden()) << id;
    EXPECT_TRUE(Button(*amp, CScaleSetupDlg::IDC_UNITS_MKV)->isChecked());
    EXPECT_TRUE(amp->Control(CScaleSetupDlg::IDC_NORMALISE)->isHidden());
    EXPECT_TRUE(amp->Control(CScaleSetupDlg::IDC_RANGE_TO_ALL)->isEnabled());
    EXPECT_EQ(amp->windowTitle(), QStringLiteral("Параметры шкалы"));

    view->m_pScaleY->SetValueKind(CScaleWnd::kKindPlain);
    auto plain = Open(view->m_pScaleY);
    for (int id : {CScaleSetupDlg::IDC_UNITS_ADC, CScaleSetupDlg::IDC_UNITS_MKV, CScaleSetupDlg::IDC_UNITS_DB,
                   CScaleSetupDlg::IDC_THRESHOLD, CScaleSetupDlg::IDC_MARKER, CScaleSetupDlg::IDC_NORMALISE,
                   CScaleSetupDlg::IDC_TIME_GROUP})
        EXPECT_TRUE(plain->Control(id)->isHidden()) << id;
    // The broadcast is offered for the oscillogram amplitude axis above and for a time axis, but
    // not for a plain axis.
    EXPECT_FALSE(plain->Control(CScaleSetupDlg::IDC_RANGE_TO_ALL)->isEnabled());
    // Without permission neither type can be chosen; a fixed range cannot be edited.
    EXPECT_FALSE(plain->Control(CScaleSetupDlg::IDC_LINEAR)->isEnabled());
    EXPECT_FALSE(plain->Control(CScaleSetupDlg::IDC_LOG)->isEnabled());
    view->m_pScaleY->SetValueKind(CScaleWnd::kKindFixed);
    // Log permission is independent of the kind: a fixed axis can still switch its type while its
    // range controls stay disabled.
    view->m_pScaleY->EnableLogScale(1);
    auto fixed = Open(view->m_pScaleY);
    EXPECT_TRUE(fixed->Control(CScaleSetupDlg::IDC_LOG)->isEnabled());
    for (int id : {CScaleSetupDlg::IDC_FROM, CScaleSetupDlg::IDC_TO, CScaleSetupDlg::IDC_AUTO})
        EXPECT_FALSE(fixed->Control(id)->isEnabled()) << id;
}

TEST_F(ScaleDialog, ATimeAxisOpensInSecondsAndShowsMinutesWithItsDecimals)
{
    // The time flag sits on the view, not on the strip, and must be set before the dialog is
    // opened to get the time group.
    view->m_bTimeAxis = 1;
    view->m_pScaleX->m_nDecimals = 1;
    view->m_pScaleX->m_State.nUnits = 0;
    view->m_pScaleX->m_State.nFrom = 0;
    view->m_pScaleX->m_State.nTo = 90;
    auto dlg = Open(view->m_pScaleX);
    EXPECT_TRUE(Button(*dlg, CScaleSetupDlg::IDC_UNITS_SEC)->isChecked());
    EXPECT_FALSE(dlg->Control(CScaleSetupDlg::IDC_TIME_GROUP)->isHidden());
    EXPECT_TRUE(dlg->Control(CScaleSetupDlg::IDC_RANGE_TO_ALL)->isEnabled());
    Button(*dlg, CScaleSetupDlg::IDC_UNITS_MIN)->click();
    // 90 s / 60 = 1.5 min, written with the strip's one decimal; the same format turns 0 into
    // "0.0".
    EXPECT_EQ(Edit(*dlg, CScaleSetupDlg::IDC_TO)->text(), QStringLiteral("1.5"));
    EXPECT_EQ(Edit(*dlg, CScaleSetupDlg::IDC_FROM)->text(), QStringLiteral("0.0"));
    // Scrolling needs the automatic range: unchecking and checking it again clears scrolling.
    Button(*dlg, CScaleSetupDlg::IDC_AUTO)->setChecked(true);
    // Called by hand because setChecked() emitted no clicked signal. It brings the scrolling box
    // in line with the automatic range before that box is ticked.
    dlg->OnAutoClicked();
    Button(*dlg, CScaleSetupDlg::IDC_SCROLLING)->setChecked(true);
    // The first click switches the automatic range off and the second switches it on again.
    // Scrolling becomes available once more but does not get its tick back.
    Button(*dlg, CScaleSetupDlg::IDC_AUTO)->click();
    Button(*dlg, CScaleSetupDlg::IDC_AUTO)->click();
    EXPECT_FALSE(Button(*dlg, CScaleSetupDlg::IDC_SCROLLING)->isChecked());
    EXPECT_TRUE(dlg->Control(CScaleSetupDlg::IDC_SCROLLING)->isEnabled());
}

TEST_F(ScaleDialog, TooManyDivisionsAskAndNoKeepsTheDialogOpen)
{
    auto dlg = Open(view->m_pScaleY);
    // 30 lies within the allowed 1 to 1000, so the number itself is accepted. Over a range of 10
    // units, though, it would need steps smaller than one unit, hence the offer of 10.
    TypeRange(*dlg, "0", "10", "30");
    // The answer is queued before OnOK because the box is asked inside that call.
    boxes.answers = {IDNO};
    dlg->OnOK();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Слишком много делений шкалы.\nУменьшить до 10?"));
    EXPECT_NE(dlg->result(), IDOK);
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_NE(+view->m_pScaleY->m_State.nTo, 10);
    boxes.answers = {IDYES};
    // After No the typed values are still in the edits, so a second OK asks the same question,
    // this time answered Yes.
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), IDOK);
    EXPECT_EQ(+view->m_pScaleY->m_State.nFrom, 0);
    EXPECT_EQ(+view->m_pScaleY->m_State.nTo, 10);
    EXPECT_EQ(+view->m_pScaleY->m_State.nDivisions, 10);
    EXPECT_EQ(+view->m_pScaleY->m_State.bAuto, 0);
}

TEST_F(ScaleDialog, OKRefusesBadValuesWithTheirMessages)
{
    struct Case {
        const char* from;
        const char* to;
        const char* divisions;
        QString message;
    };
    // Each case breaks one rule and keeps the other part valid, so exactly one box is expected. An
    // empty range and a reversed one share a message. 0 and 1001 stand just outside the limits,
    // and 1001 gets the limit message rather than the offer to reduce.
    const Case cases[] = {
        {"5", "5", "2", zk::LoadString(10006)},
        {"9", "1", "2", zk::LoadString(10006)},
        {"0", "100", "0", QStringLiteral("Введите целое число в диапазоне от 1 до 1000.")},
        {"0", "100", "1001", QStringLiteral("Введите целое число в диапазоне от 1 до 1000.")},
        {"0", "100", "x", QStringLiteral("Введите целое число в диапазоне от 1 до 1000.")},
    };
    for (const Case& c : cases) {
        auto dlg = Open(view->m_pScaleY);
        TypeRange(*dlg, c.from, c.to, c.divisions);
        boxes.Clear();
        dlg->OnOK();
        ASSERT_EQ(boxes.texts.size(), 1) << c.from << ".." << c.to << " / " << c.divisions;
        // Compared as std::string so that a mismatch prints readable text.
        EXPECT_EQ(boxes.texts[0].toStdString(), c.message.toStdString());
        EXPECT_NE(dlg->result(), IDOK);
    }
    // An accepted manual range would have set this to 0, as the test before shows.
    EXPECT_EQ(+view->m_pScaleY->m_State.bAuto, 1); // nothing taken
}

TEST_F(ScaleDialog, ScrollingOfOneSecondIsRefusedByTheBroadcastAndByOK)
{
    view->m_bTimeAxis = 1;
    auto dlg = Open(view->m_pScaleX);
    Button(*dlg, CScaleSetupDlg::IDC_SCROLLING)->setChecked(true);
    Edit(*dlg, CScaleSetupDlg::IDC_SCROLL_SECONDS)->setText(QStringLiteral("1"));
    // The check comes before publication: the box appears and the frame receives no notice.
    dlg->OnRangeToAll();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], zk::LoadString(10027));
    EXPECT_TRUE(frame->m_Notices.empty());
    dlg->OnOK();
    // The recorder was not cleared, so the refusal by OK is the second text.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], zk::LoadString(10027));
    EXPECT_NE(dlg->result(), IDOK);
}

TEST_F(ScaleDialog, TheRangeBroadcastPublishesWholeStepDivisions)
{
    view->m_bTimeAxis = 1;
    view->m_pScaleX->m_dTimeFactor = 0.5; // two raw units a second
    auto dlg = Open(view->m_pScaleX);
    Button(*dlg, CScaleSetupDlg::IDC_UNITS_SEC)->click();
    // In seconds: 0 .. 50 s, i.e. 0 .. 100 raw units, with 30 divisions asked for.
    Button(*dlg, CScaleSetupDlg::IDC_AUTO)->setChecked(false);
    Edit(*dlg, CScaleSetupDlg::IDC_FROM)->setText(QStringLiteral("0"));
    // The handler is called after each setText so that the dialog takes the typed seconds as raw
    // units: 50 / 0.5 = 100.
    dlg->OnRangeTextChanged(CScaleSetupDlg::IDC_FROM);
    Edit(*dlg, CScaleSetupDlg::IDC_TO)->setText(QStringLiteral("50"));
    dlg->OnRangeTextChanged(CScaleSetupDlg::IDC_TO);
    // 100 raw units / 30 = 3.33, cut to a whole step of 3; 100 / 3 then gives 33 divisions.
    Edit(*dlg, CScaleSetupDlg::IDC_DIVISIONS)->setText(QStringLiteral("30"));
    dlg->OnRangeToAll();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // A step of 3 raw units gives 33 divisions, which the edit takes before publication.
    EXPECT_EQ(Edit(*dlg, CScaleSetupDlg::IDC_DIVISIONS)->text(), QStringLiteral("33"));
    EXPECT_EQ(kwords::ComForX(kernel), 1);
    EXPECT_EQ(kwords::ComFrom(kernel), 0);
    // The common range is published in seconds, not in raw units, so views with different time
    // factors can share it.
    EXPECT_EQ(kwords::ComTo(kernel), 50);
    EXPECT_EQ(kwords::ComDivisions(kernel), 33);
    EXPECT_EQ(kwords::ComAuto(kernel), 0);
    // -1 * 0.5 = -0.5 lies halfway between two integers, so the expected value goes through
    // RoundToInt itself and follows its rounding.
    EXPECT_EQ(kwords::ComScrollPos(kernel), RoundToInt(-1 * 0.5));
    ASSERT_EQ(frame->m_Notices.size(), 1u);
    EXPECT_EQ(frame->m_Notices[0], (std::pair<WPARAM, LPARAM>{FRAME_NOTIFY_COMMON_AXIS, 0}));
    // The dialog stays open; the strip follows through the frame like every view.
    EXPECT_NE(dlg->result(), IDOK);
    // The test plays the frame's part here. The strip converts the common seconds back with its
    // own factor, 50 / 0.5 = 100.
    view->SyncScales(0);
    EXPECT_EQ(+view->m_pScaleX->m_State.nTo, 100);
    EXPECT_EQ(view->m_pScaleX->m_nDivisions, 33);
}

TEST_F(ScaleDialog, ColoursBroadcastStaysAfterCancel)
{
    auto dlg = Open(view->m_pScaleY);
    // The handler is global to the process, so the previous one is kept and put back at the end.
    const auto previous = platform::SetDialogHandler(ColourAnswer(0x112233));
    dlg->OnBackColour();
    platform::SetDialogHandler(ColourAnswer(0x112233));
    dlg->OnScaleColour();
    // The same colour for both: a warning, and the colour stays.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], zk::LoadString(144));
    // The warning does not undo the choice: the dialog's record already holds the colour equal to
    // the background.
    EXPECT_EQ(dlg->m_Rec.crScale, 0x112233u);
    platform::SetDialogHandler(ColourAnswer(0x00FF00));
    dlg->OnScaleColour();
    dlg->OnColoursToAll();
    // Cancel comes after the broadcast on purpose: what was published to the kernel is not rolled
    // back.
    dlg->OnCancel();
    platform::SetDialogHandler(previous);
    EXPECT_EQ(kwords::ClrBack(kernel), 0x112233u);
    EXPECT_EQ(kwords::ClrScale(kernel), 0x00FF00u);
    // Both colours went out with a single notice, and Cancel added none.
    ASSERT_EQ(frame->m_Notices.size(), 1u);
    EXPECT_EQ(frame->m_Notices[0], (std::pair<WPARAM, LPARAM>{FRAME_NOTIFY_DISPLAY, 2}));
    // The strips take the common colours when told (the kernel sends VIEW_COLOR_ALL to the views).
    view->m_pScaleY->ResetColors();
    EXPECT_EQ(+view->m_pScaleY->m_State.crBack, 0x112233u);
    EXPECT_EQ(+view->m_pScaleY->m_State.crScale, 0x00FF00u);
}

} // namespace
