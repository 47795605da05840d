// The new-measurement dialog's window: its texts, the controls following the boxes, and OK that
// stays open on a refused value and ends only with acceptable values.
#include "BoxRecorder.h"
#include "FakeMeasSummEnv.h"

#include "FieldEdit.h"
#include "MeasSumm.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using M = CMeasSummModel;

// Builds the real dialog on a fake environment. Tests adjust rec and env first, then call Open,
// and work the controls as an operator would.
class MeasSummTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(&rec, 0, sizeof(rec));
        rec.dwIntervalUnit = 1;
        rec.dwInterval = 500000;
        // Oscillograms start as not saved, so the first click on their box in a test switches
        // saving on.
        rec.dwNoSdo = 1;
        rec.wLimitOn[LIMIT_TIME] = 1;
        rec.dwMeasMinutes = 20;
        CopyWideToAnsi(QStringLiteral("Резервуар"), rec.szObject, 255);
        // Both folders lie on one volume, and they must be known before Open because the
        // free-space text is filled while opening.
        env.disks[QStringLiteral("/data/")] = {3.0 * 1048576, QStringLiteral("/")};
        env.disks[QStringLiteral("/osc/")] = {3.0 * 1048576, QStringLiteral("/")};
    }
    void Open()
    {
        dlg = std::make_unique<CMeasSumm>(nullptr, env);
        // Load must precede OnInitDialog, which fills the controls from the model. The test calls
        // OnInitDialog itself before showing the window.
        dlg->m_Data.Load(rec, env.fast, QStringLiteral("/data/base#01.zkd"),
                         QStringLiteral("/osc/base#01.osc"), 0);
        dlg->OnInitDialog();
        dlg->show();
    }
    // The cast gives null for a missing control or one of another class, and the failure then
    // names the id. EXPECT is used because a fatal gtest check needs a function returning void.
    template <class T> T* Get(int id) const
    {
        T* w = qobject_cast<T*>(dlg->Control(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    void ClickOk() { Get<QPushButton>(1)->click(); }

    TAG_MEAS_HEADER rec;
    FakeMeasSummEnv env;
    BoxRecorder boxes;
    // Declared last and so destroyed first, while the environment it was built with still exists.
    std::unique_ptr<CMeasSumm> dlg;
};

TEST_F(MeasSummTest, OpensWithTheRecordsValuesAndTexts)
{
    Open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры нового измерения"));
    EXPECT_EQ(Get<QCheckBox>(M::IDC_NO_DATA)->text(), QStringLiteral("Не сохранять данные"));
    EXPECT_EQ(Get<QPushButton>(2)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(Get<QLineEdit>(M::IDC_MEAS_HOURS)->text(), QStringLiteral("0"));
    // Only 0:00 is replaced by one hour on opening; 0:20 stays as it is.
    EXPECT_EQ(Get<QLineEdit>(M::IDC_MEAS_MINUTES)->text(), QStringLiteral("20"));
    EXPECT_EQ(Get<QLineEdit>(M::IDC_AVG_TIME)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(Get<QLineEdit>(M::IDC_DATA_NAME)->text(), QStringLiteral("base#01.zkd"));
    EXPECT_EQ(Get<QLineEdit>(M::IDC_CONFIG_NAME)->text(), QStringLiteral("zelkor.cfg"));
    EXPECT_EQ(Get<CFieldEdit>(M::IDC_OBJECT)->Text(), QStringLiteral("Резервуар"));
    EXPECT_EQ(Get<CFieldEdit>(M::IDC_OPERATOR)->Text(), QStringLiteral("Неизвестный оператор"));
    // The record holds 0 frames, which opens as the default of 100.
    EXPECT_EQ(Get<QComboBox>(M::IDC_FRAMES)->currentText(), QStringLiteral("100"));
    EXPECT_EQ(Get<QComboBox>(M::IDC_FRAMES)->count(), 4);
    EXPECT_EQ(Get<QLabel>(M::IDC_FREE_SPACE)->text(), QStringLiteral("На диске /: свободно 3.0 MB\n"));
    // Oscillograms are not saved: their controls are off; the configuration name never edits.
    EXPECT_FALSE(Get<QLineEdit>(M::IDC_SDO_NAME)->isEnabled());
    EXPECT_FALSE(Get<QComboBox>(M::IDC_FRAMES)->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>(M::IDC_CONFIG_NAME)->isEnabled());
    // Disabled even though this record does save parametric data.
    EXPECT_FALSE(Get<QCheckBox>(M::IDC_NO_NOISE)->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>(M::IDC_MAX_HITS)->isEnabled());
    EXPECT_FALSE(Get<QLineEdit>(M::IDC_AVG_TIME)->isReadOnly());
}

// The dialog leaves room for its title bar and frame on a screen of 1280 x 720 (1920 x 1080 at a
// scale of 1.5): its least size, which its laid-out controls decide, is below that.
TEST_F(MeasSummTest, FitsTheSmallestScreenWithItsFrame)
{
    Open();
    // Takes the larger of the layout's least size and a minimum set explicitly, separately for
    // width and height, as either can hold the window open.
    const QSize least = dlg->minimumSizeHint().expandedTo(dlg->minimumSize());
    EXPECT_LE(least.width() + 16, 1280);
    // Leaves 720 - 60 - 48 = 612 for the dialog's own height.
    EXPECT_LE(least.height() + 48, 720 - 60) << "room for the desktop's panel too";
}

TEST_F(MeasSummTest, BoxesSwitchTheControlsAndKeepTypedTexts)
{
    Open();
    // This field is disabled while its limit is off. The click below reads all fields back and
    // writes them out again, and the typed number has to survive that.
    Get<QLineEdit>(M::IDC_MAX_HITS)->setText(QStringLiteral("1234"));
    Get<QCheckBox>(M::IDC_NO_DATA)->click();
    EXPECT_FALSE(Get<QLineEdit>(M::IDC_DATA_NAME)->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(M::IDC_BROWSE_DATA)->isEnabled());
    EXPECT_TRUE(Get<QCheckBox>(M::IDC_NO_PARAM)->isChecked());
    EXPECT_TRUE(Get<QCheckBox>(M::IDC_NO_NOISE)->isChecked());
    EXPECT_EQ(Get<QLineEdit>(M::IDC_MAX_HITS)->text(), QStringLiteral("1234"));

    Get<QCheckBox>(M::IDC_NO_SDO)->click(); // oscillograms saved again
    EXPECT_TRUE(Get<QComboBox>(M::IDC_FRAMES)->isEnabled());
    Get<QCheckBox>(M::IDC_SDO_LIMIT)->click();
    EXPECT_FALSE(Get<QComboBox>(M::IDC_FRAMES)->isEnabled());
    EXPECT_EQ(Get<QComboBox>(M::IDC_FRAMES)->currentText(), QStringLiteral("Неогранич."));
    EXPECT_TRUE(Get<QLineEdit>(M::IDC_MAX_SDO)->isEnabled());

    // The scrolling box is set by the dialog: mixed goes to on.
    QCheckBox* scroll = Get<QCheckBox>(M::IDC_SCROLLING);
    // Set in the model directly, as mixed is not reachable by clicking. The click must follow the
    // model's rule, 2 to 1, and not the box's own order of states.
    dlg->m_Data.m_nScrolling = 2;
    scroll->click();
    EXPECT_EQ(scroll->checkState(), Qt::Checked);
    scroll->click();
    EXPECT_EQ(scroll->checkState(), Qt::Unchecked);

    // A refused number during a click: the message, and the typed text stays for correcting.
    Get<QLineEdit>(M::IDC_MEAS_HOURS)->setText(QStringLiteral("95"));
    // The hours are refused, but the tick itself is still taken: the hit field below becomes
    // enabled while focus goes to the wrong number.
    Get<QCheckBox>(M::IDC_HIT_LIMIT)->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Введите целое число в диапазоне от 0 до 94.")});
    EXPECT_EQ(Get<QLineEdit>(M::IDC_MEAS_HOURS)->text(), QStringLiteral("95"));
    EXPECT_TRUE(Get<QLineEdit>(M::IDC_MAX_HITS)->isEnabled());
    EXPECT_EQ(dlg->focusWidget(), Get<QLineEdit>(M::IDC_MEAS_HOURS));
}

// Goes through two refusals in a row, first a number field and then the combo, before all values
// are good. Each stage clears the recorder so that only its own message is compared.
TEST_F(MeasSummTest, OkStaysOpenOnARefusalAndEndsWithGoodValues)
{
    Open();
    Get<QCheckBox>(M::IDC_SIZE_LIMIT)->click();
    // Unticks the box, so the oscillogram name and the frame count take part in the checks below.
    Get<QCheckBox>(M::IDC_NO_SDO)->click();
    Get<QLineEdit>(M::IDC_MAX_FILE_SIZE)->setText(QStringLiteral("69"));
    ClickOk();
    EXPECT_TRUE(dlg->isVisible());
    // The result stays 0 until the dialog ends, which together with the visible window shows that
    // OK did not close it.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Введите целое число в диапазоне от 70 до 4294967295.")});
    EXPECT_EQ(dlg->focusWidget(), Get<QLineEdit>(M::IDC_MAX_FILE_SIZE));

    boxes.Clear();
    Get<QLineEdit>(M::IDC_MAX_FILE_SIZE)->setText(QStringLiteral("70"));
    Get<QComboBox>(M::IDC_FRAMES)->setEditText(QStringLiteral("0"));
    ClickOk();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Ошибка ввода")});
    EXPECT_EQ(dlg->focusWidget(), Get<QComboBox>(M::IDC_FRAMES));

    boxes.Clear();
    Get<QComboBox>(M::IDC_FRAMES)->setEditText(QStringLiteral("250"));
    Get<QLineEdit>(M::IDC_AVG_TIME)->setText(QStringLiteral("0.1"));
    Get<CFieldEdit>(M::IDC_COMMENT)->SetText(QStringLiteral("первый прогон"));
    ClickOk();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    // The dialog only holds the values after OK; the caller stores them into its record.
    TAG_MEAS_HEADER out = rec;
    dlg->m_Data.Store(&out, env);
    // The value array has no place for the time limit, hence one less than the switch's index.
    EXPECT_EQ(out.dwLimits[LIMIT_FILE_SIZE - 1], 70u);
    EXPECT_EQ(out.wLimitOn[LIMIT_FILE_SIZE], 1);
    EXPECT_EQ(out.dwNoSdo, 0u);
    EXPECT_EQ(CopyAnsiToWide(out.szSdoFile, 255), QStringLiteral("/osc/base#01.osc"));
    EXPECT_EQ(out.nNumSdo, 250);
    EXPECT_EQ(out.dwInterval, 100000u);
    // The length of the comment: 6 letters, a space and 6 letters.
    EXPECT_EQ(out.dwCommentFlag, 13u);
    EXPECT_EQ(CopyAnsiToWide(out.szComment, 1000), QStringLiteral("первый прогон"));
    EXPECT_EQ(CopyAnsiToWide(out.szDataFile, 255), QStringLiteral("/data/base#01.zkd"));
}

TEST_F(MeasSummTest, WithoutFastAbilityTheAveragingTimeIsReadOnly)
{
    env.fast = 0;
    Open();
    EXPECT_TRUE(Get<QLineEdit>(M::IDC_AVG_TIME)->isReadOnly());
    // The 0.5 s of the record is replaced by 1 s and shown without decimals.
    EXPECT_EQ(Get<QLineEdit>(M::IDC_AVG_TIME)->text(), QStringLiteral("1"));
    EXPECT_FALSE(Get<QPushButton>(M::IDC_PREFILTER_SETUP)->isEnabled()); // no editor yet
}

// Here the limit acts while text is being inserted, before OK checks the length again.
TEST_F(MeasSummTest, DescriptiveTextsCannotOutgrowTheirFields)
{
    Open();
    CFieldEdit* object = Get<CFieldEdit>(M::IDC_OBJECT);
    // Emptied first, because the name from the record would use up part of the 254 characters. The
    // comment below starts empty already.
    object->SetText(QString());
    object->insertPlainText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(object->Text().size(), 254);
    CFieldEdit* comment = Get<CFieldEdit>(M::IDC_COMMENT);
    // This Cyrillic letter takes one byte in the code page, so 999 of them fit the 1000-byte field
    // with its end.
    comment->insertPlainText(QString(1200, QChar(0x44F)));
    EXPECT_EQ(comment->Text().size(), 999);
}

} // namespace
