// The marker text dialog (caption, the text limit of a text-marker record, OK and cancel) and the
// read-only information dialog.
#include "MarkerTextDlg.h"
#include "platform/MsgBox.h"
#include "FieldEdit.h"
#include "FieldText.h"
#include "HardInfoDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Checks one limit at two levels: CFieldText decides what a 68-byte field with a 67-character cap
// holds, and the marker dialog applies the same limit to typing and pasting. Text the code page
// carries costs a byte a character plus the closing zero; other text costs two bytes a unit plus
// four, so 32 units fill the field: 4 + 2 * 32 = 68. The dialog tests call Open first, and two of
// them end with OK or Escape to see whether m_strText is read back. The information dialog is
// tested on its own.
TEST(FieldTextTest, FitsWhatTheFieldCodecKeepsWhole)
{
    const struct {
        QString text;
        int field, chars;
        bool fits;
    } cases[] = {
        {QString(67, QLatin1Char('a')), 68, 67, true},
        {QString(68, QLatin1Char('a')), 68, -1, false}, // no room for the terminating zero
        {QString(67, QChar(0x44E)), 68, 67, true},      // Cyrillic is one byte a character
        {QString(32, QChar(0x4E2D)), 68, 67, true},     // raw UTF-16: (68 - 4) / 2 units
        {QString(33, QChar(0x4E2D)), 68, 67, false},
        {QString(10, QLatin1Char('a')), 68, 9, false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 68, -1, false},
        {QString(), 68, 67, true},
        {QString(), 1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(CFieldText::Fits(c.text, c.field, c.chars), c.fits);
    }
    // Fit shortens what Fits refuses: 40 wide units drop to 32, bound by the bytes, and 80 letters
    // drop to 67, bound by the character cap.
    EXPECT_EQ(CFieldText::Fit(QString(40, QChar(0x4E2D)), 68, 67), QString(32, QChar(0x4E2D)));
    EXPECT_EQ(CFieldText::Fit(QString(80, QLatin1Char('z')), 68, 67), QString(67, QLatin1Char('z')));
}

class MarkerTextDlgTest : public ::testing::Test
{
protected:
    void Open()
    {
        // Set before OnInitDialog so that the caption can carry it.
        dlg.m_nTime = 125;
        dlg.OnInitDialog();
        dlg.show();
        edit = dlg.findChild<CFieldEdit*>(QStringLiteral("1008"));
        ASSERT_NE(edit, nullptr);
    }

    CMarkerTextDlg dlg;
    CFieldEdit* edit = nullptr;
};

TEST_F(MarkerTextDlgTest, CaptionShowsTheMarkersSeconds)
{
    Open();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Текст сообщения маркера 125''"));
    // The window frame draws the caption bold beside its icon and buttons: the whole of it shows.
    EXPECT_GE(dlg.width(), platform::CaptionRoom(dlg.windowTitle()));
}

TEST_F(MarkerTextDlgTest, SixtySeventhCharacterIsTheLastThatCanBeTyped)
{
    Open();
    QTest::keyClicks(edit, QString(68, QLatin1Char('m')));
    EXPECT_EQ(edit->Text(), QString(67, QLatin1Char('m')));
    // Controls are found by their number as object name; 1 is the OK button, which moves the
    // edited text into m_strText.
    dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_strText, QString(67, QLatin1Char('m')));
}

TEST_F(MarkerTextDlgTest, PastingKeepsWhatFitsAtTheCaret)
{
    Open();
    edit->SetText(QStringLiteral("abc"));
    QTextCursor c = edit->textCursor();
    c.setPosition(1);
    edit->setTextCursor(c);
    // Three letters are already there, so 67 - 3 = 64 of the 70 pasted fit. They go in after "a",
    // the tail "bc" survives, and the caret ends at 1 + 64 = 65.
    edit->insertPlainText(QString(70, QLatin1Char('x')));
    EXPECT_EQ(edit->Text(), QStringLiteral("a") + QString(64, QLatin1Char('x')) + QStringLiteral("bc"));
    EXPECT_EQ(edit->textCursor().position(), 65);

    // Characters the code page cannot carry leave room for 32 code units only.
    edit->SetText(QString());
    edit->insertPlainText(QString(40, QChar(0x4E2D)));
    EXPECT_EQ(edit->Text(), QString(32, QChar(0x4E2D)));
}

TEST_F(MarkerTextDlgTest, CancelLeavesTheTextUnread)
{
    Open();
    QTest::keyClicks(edit, QStringLiteral("trip"));
    // Escape is sent to the dialog itself and rejects it; m_strText keeps its initial empty value
    // although "trip" stands in the editor.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_TRUE(dlg.m_strText.isEmpty());
}

TEST(HardInfoDlgTest, ShowsTheTextReadOnlyWithTheCaretAtItsStart)
{
    CHardInfoDlg dlg;
    dlg.m_strText = QStringLiteral("Контроллер: 5.02\nПлаты: 2");
    dlg.OnInitDialog();
    dlg.show();
    auto* edit = dlg.findChild<QPlainTextEdit*>(QStringLiteral("1097"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Сведения об аппаратной и программной части комплекса"));
    EXPECT_EQ(edit->toPlainText(), dlg.m_strText);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->textCursor().position(), 0);
    EXPECT_FALSE(edit->textCursor().hasSelection());
    EXPECT_TRUE(dlg.findChildren<QPushButton*>().isEmpty());
}

} // namespace
