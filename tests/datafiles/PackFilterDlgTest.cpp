// The burst-filter parameters dialog driven offscreen: the block it reads and writes, the channel
// list as it is typed and checked, the time and distance variants and the characteristic-size
// question.
#include "FilterFixture.h"

#include "common/TextField.h"
#include "datafiles/PackFilterDlg.h"
#include "views/LengthUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace
{

using P = CPackFilterDlgModel;

// With these lists the dialog knows channels 1 to 8: the cases below accept "4:8" and refuse "1,9"
// and "2:12". They have static storage, so the pointers Open hands to SetParams stay valid for as
// long as a test's dialog exists.
const std::vector<UINT> kList1{8}, kList2{1}, kList3{0};

// A start or member mode of -1 stands for no choice made. The duration field holds a length in
// millimetres when the dialog is in distance mode: 1000 is shown there as 100.0 cm.
TAGPackFilterData Block(uint32_t amp, int32_t start, const char* list, int32_t members, uint32_t duration,
                        uint32_t dead)
{
    TAGPackFilterData b;
    // Zeroing the whole block fixes any padding and the tail of the list text too, which the
    // memcmp in the round-trip test compares along with the fields.
    std::memset(&b, 0, sizeof b);
    b.nStartAmp = amp;
    b.nStartMode = start;
    CopyWideToAnsi(QString::fromLatin1(list), b.szChanList, 200);
    b.nMemberMode = members;
    b.nDuration = duration;
    b.nDeadTime = dead;
    return b;
}

class PackFilterDlg : public FilterTest
{
protected:
    // Returns the dialog before OnInitDialog has run, so that a test can still set model fields
    // which the controls are initialised from, such as m_nLeastLength. Each test has to call
    // OnInitDialog itself before it touches a control.
    std::unique_ptr<CPackFilterDlg> Open(const TAGPackFilterData& b, bool timeMode = true)
    {
        auto d = std::make_unique<CPackFilterDlg>();
        d->m_Data.m_nAction = 1;
        d->m_Data.m_bTimeMode = timeMode ? 1 : 0;
        // Distance mode works without a channel description, so all four of these arguments are
        // null there.
        d->m_Data.SetParams(b, timeMode ? &kList1 : nullptr, timeMode ? &kList2 : nullptr,
                            timeMode ? &kList3 : nullptr, timeMode ? "" : nullptr);
        return d;
    }
    // The cast is unchecked: the id must name a control of that class. The same holds for Radio.
    static QLineEdit* Edit(CPackFilterDlg& d, int id) { return static_cast<QLineEdit*>(d.Control(id)); }
    static QRadioButton* Radio(CPackFilterDlg& d, int id) { return static_cast<QRadioButton*>(d.Control(id)); }
    // The button is found by its object name, "1", the number of IDOK. click() runs the dialog's
    // handler before it returns, so the result and the recorded boxes can be read straight after.
    static void Ok(CPackFilterDlg& d) { d.findChild<QPushButton*>(QStringLiteral("1"))->click(); }
    static TAGPackFilterData Result(CPackFilterDlg& d)
    {
        // Left uninitialised, so what a test compares has to come from GetParams and not from a
        // default.
        TAGPackFilterData b;
        d.m_Data.GetParams(&b);
        return b;
    }
};

} // namespace

TEST_F(PackFilterDlg, ShowsTheBlockAndWritesItBack)
{
    auto d = Open(Block(45, 1, "1,3:5", 2, 1500, 300));
    d->OnInitDialog();
    EXPECT_EQ(Edit(*d, P::IDC_START_AMP)->text(), QStringLiteral("45"));
    EXPECT_EQ(Edit(*d, P::IDC_DURATION)->text(), QStringLiteral("1500"));
    EXPECT_EQ(Edit(*d, P::IDC_DEAD_TIME)->text(), QStringLiteral("300"));
    EXPECT_EQ(Edit(*d, P::IDC_CHAN_LIST)->text(), QStringLiteral("1,3:5"));
    EXPECT_TRUE(Edit(*d, P::IDC_CHAN_LIST)->isEnabled());
    EXPECT_TRUE(Radio(*d, P::IDC_LIST_CHAN)->isChecked());
    EXPECT_TRUE(Radio(*d, P::IDC_MEMBER[2])->isChecked());
    // The filter's action is shown and cannot be changed here.
    EXPECT_TRUE(Radio(*d, P::IDC_KEEP)->isChecked());
    EXPECT_FALSE(Radio(*d, P::IDC_KEEP)->isEnabled());
    EXPECT_FALSE(Radio(*d, P::IDC_DELETE)->isEnabled());

    Edit(*d, P::IDC_START_AMP)->setText(QStringLiteral("50"));
    // The trailing comma is deliberate: OK accepts the list and stores "2,4:6" without it. Since
    // the blocks are compared byte by byte, a comma left behind in the text buffer would fail the
    // test.
    Edit(*d, P::IDC_CHAN_LIST)->setText(QStringLiteral("2,4:6,"));
    Radio(*d, P::IDC_MEMBER[3])->click();
    Ok(*d);
    ASSERT_EQ(d->result(), QDialog::Accepted);
    const TAGPackFilterData expected = Block(50, 1, "2,4:6", 3, 1500, 300);
    const TAGPackFilterData got = Result(*d);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(PackFilterDlg, ValidatesTheChannelListAndTheNumbers)
{
    const QString enterList = QStringLiteral("Введите список каналов!");
    const QString badList = QStringLiteral("Неверный список каналов!");
    // One row is one run of the dialog. An empty message means OK is accepted and storedList is
    // compared; otherwise the message must be the only box and focus names the control that
    // receives the focus, and storedList is not read.
    const struct {
        const char* name;
        TAGPackFilterData block;
        const char* list;      // typed into the list (null: left)
        int startRadio;        // clicked (0: none)
        const char* duration;  // typed (null: left)
        QString message;       // empty: accepted
        int focus;
        const char* storedList;
    } cases[] = {
        {"a list that ends with a comma", Block(0, 1, "", 0, 10, 0), "1,3,", 0, nullptr, QString(), 0, "1,3"},
        {"a list that ends with a colon", Block(0, 1, "", 0, 10, 0), "1:", 0, nullptr, QString(), 0, "1"},
        {"any channel: the list is not checked", Block(0, 0, "", 0, 10, 0), "99", 0, nullptr, QString(), 0, "99"},
        {"a list required", Block(0, 1, "", 0, 10, 0), "", 0, nullptr, enterList, P::IDC_CHAN_LIST, nullptr},
        {"no mode chosen counts as a list", Block(0, -1, "", -1, 10, 0), nullptr, 0, nullptr, enterList,
         P::IDC_CHAN_LIST, nullptr},
        {"a channel the file does not have", Block(0, 1, "", 0, 10, 0), "1,9", 0, nullptr, badList,
         P::IDC_CHAN_LIST, nullptr},
        {"a range past the last channel", Block(0, 1, "", 0, 10, 0), "2:12", 0, nullptr, badList, P::IDC_CHAN_LIST,
         nullptr},
        {"from the list chosen by the operator", Block(0, 0, "", 0, 10, 0), "4:8", P::IDC_LIST_CHAN, nullptr,
         QString(), 0, "4:8"},
        {"a duration that is no number", Block(0, 0, "", 0, 10, 0), nullptr, 0, "1e3",
         QStringLiteral("Введите положительное целое число."), P::IDC_DURATION, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Open(c.block);
        d->OnInitDialog();
        d->show();
        if (c.startRadio)
            Radio(*d, c.startRadio)->click();
        if (c.list)
            Edit(*d, P::IDC_CHAN_LIST)->setText(QString::fromLatin1(c.list));
        if (c.duration)
            Edit(*d, P::IDC_DURATION)->setText(QString::fromLatin1(c.duration));
        // Only boxes raised by OK itself may count in the comparisons below.
        boxes.Clear();
        Ok(*d);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            ASSERT_EQ(d->result(), QDialog::Accepted);
            // The list is stored as typed except for a final separator: "1,3," becomes "1,3" and
            // "1:" becomes "1".
            EXPECT_EQ(CopyAnsiToWide(Result(*d).szChanList, 200), QString::fromLatin1(c.storedList));
            continue;
        }
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_NE(d->result(), QDialog::Accepted);
        // focusWidget() gives the dialog's own focus child, which does not depend on the window
        // being the active one.
        EXPECT_EQ(d->focusWidget(), d->Control(c.focus));
    }
    // Modes left unchosen are stored as such.
    auto d = Open(Block(0, -1, "", -1, 10, 0));
    d->OnInitDialog();
    EXPECT_FALSE(Radio(*d, P::IDC_ANY_CHAN)->isChecked());
    EXPECT_FALSE(Radio(*d, P::IDC_LIST_CHAN)->isChecked());
    for (int id : P::IDC_MEMBER)
        EXPECT_FALSE(Radio(*d, id)->isChecked());
    // A list is needed even though no mode is chosen: an unchosen start mode is checked like a
    // list, and an empty one would be refused as in the table above.
    Edit(*d, P::IDC_CHAN_LIST)->setText(QStringLiteral("2"));
    Ok(*d);
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Result(*d).nStartMode, -1);
    EXPECT_EQ(Result(*d).nMemberMode, -1);
}

TEST_F(PackFilterDlg, TheListTakesOnlyChannelCharacters)
{
    CPackFilterDlgModel m;
    // The separator counts as a channel character, which is why "1/1,2/3:2/4" passes whole.
    m.m_strSep = QStringLiteral("/");
    // CleanChanList returns how many characters it refused and moves the caret back by those that
    // stood before it. For "1x2" with the caret at 2, the x is dropped and the caret lands at 1,
    // still in front of the 2.
    const struct {
        const char* typed;
        int cursor;
        const char* cleaned;
        int dropped;
        int cursorAfter;
    } cases[] = {
        {"1,3", 3, "1,3", 0, 3},
        {"1,3a", 4, "1,3", 1, 3},     // a letter
        {",", 1, "", 1, 0},           // a separator first
        {"1,,", 3, "1,", 1, 2},       // a separator after a separator
        {"1/1,2/3:2/4", 11, "1/1,2/3:2/4", 0, 11},
        {"1-2", 3, "1-2", 0, 3},
        {"1x2", 2, "12", 1, 1},       // dropped before the caret
        {"1 ,2", 4, "1,2", 1, 3},     // blanks are refused too
    };
    for (const auto& c : cases) {
        QString cleaned;
        int cursor = c.cursor;
        EXPECT_EQ(m.CleanChanList(QString::fromLatin1(c.typed), &cleaned, &cursor), c.dropped) << c.typed;
        EXPECT_EQ(cleaned, QString::fromLatin1(c.cleaned)) << c.typed;
        EXPECT_EQ(cursor, c.cursorAfter) << c.typed;
    }
    // In the dialog: a letter typed leaves the text as it was.
    auto d = Open(Block(0, 1, "1,2", 0, 10, 0));
    d->OnInitDialog();
    QLineEdit* list = Edit(*d, P::IDC_CHAN_LIST);
    list->setCursorPosition(3);
    list->insert(QStringLiteral("q"));
    // insert() changes the text from code and so does not emit textEdited, which Qt keeps for the
    // user's edits; the signal is raised by hand. At this point the text is "1,2q" with the caret
    // at 4, and the cleaning must bring back both.
    emit list->textEdited(list->text());
    EXPECT_EQ(list->text(), QStringLiteral("1,2"));
    EXPECT_EQ(list->cursorPosition(), 3);
}

TEST_F(PackFilterDlg, DistanceModeAsksAboutASmallCharacteristicSize)
{
    // The unit source is static and shared with other tests. Restore puts it back in its
    // destructor, so this also happens when an ASSERT leaves the test early.
    const auto saved = CLengthUnits::s_fnUnitSource;
    CLengthUnits::s_fnUnitSource = [] { return 1; }; // centimetres
    struct Restore {
        std::function<int()> f;
        ~Restore() { CLengthUnits::s_fnUnitSource = f; }
    } restore{saved};

    // The typed 120 cm is 1200 mm, below the least length of 2500 mm, so OK asks. Yes stores the
    // recommended 2500, No keeps 1200, and Cancel leaves the dialog unaccepted, so its stored
    // value of 0 is not looked at.
    const struct {
        int answer;
        bool accepted;
        uint32_t stored;
    } cases[] = {{IDYES, true, 2500}, {IDNO, true, 1200}, {IDCANCEL, false, 0}};
    for (const auto& c : cases) {
        auto d = Open(Block(0, 0, "", 0, 1000, 77), false);
        d->m_Data.m_nLeastLength = 2500;
        d->OnInitDialog();
        d->show();
        // The dead time is not shown, the last member mode not offered, the size is in centimetres.
        EXPECT_TRUE(d->Control(P::IDC_DEAD_TIME)->isHidden());
        EXPECT_TRUE(d->Control(P::IDC_DEAD_TIME_LABEL)->isHidden());
        EXPECT_FALSE(d->Control(P::IDC_MEMBER[3])->isEnabled());
        EXPECT_EQ(static_cast<QLabel*>(d->Control(P::IDC_DURATION_LABEL))->text(),
                  QStringLiteral("Характерный размер объекта (см)"));
        EXPECT_EQ(Edit(*d, P::IDC_DURATION)->text(), QStringLiteral("100.0"));
        Edit(*d, P::IDC_DURATION)->setText(QStringLiteral("120"));
        boxes.Clear();
        // Queued before the click, because the question is asked and answered while Ok is still
        // running.
        boxes.answers.push_back(c.answer);
        Ok(*d);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0],
                  QStringLiteral("Установленный характерный размер, равный 120.0 (см), мал для указанных "
                                 "параметров объекта контроля\nРекомендуется увеличить характерный размер до "
                                 "250.0 (см).\nУвеличить?  "));
        EXPECT_EQ(boxes.captions[0], QStringLiteral("Ошибка ввода"));
        EXPECT_EQ(d->result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Result(*d).nDuration, c.stored);
            // Although its field is hidden in this mode, the dead time must come through
            // unchanged.
            EXPECT_EQ(Result(*d).nDeadTime, 77u);
        }
    }

    // The largest sensor distance: its label, the channel choice off, the start amplitude by its option.
    auto d = Open(Block(0, 0, "", 0, 5000, 0), false);
    // Has to be set before OnInitDialog, which sets up the label and the enabled controls from it.
    d->m_Data.m_bLargestDistance = 1;
    d->OnInitDialog();
    EXPECT_EQ(static_cast<QLabel*>(d->Control(P::IDC_DURATION_LABEL))->text(),
              QStringLiteral("Наибольшее удаление между датчиками (см)"));
    // Of the member choices tested here only the second stays available.
    for (int id : {P::IDC_ANY_CHAN, P::IDC_LIST_CHAN, P::IDC_CHAN_LIST, P::IDC_MEMBER[0], P::IDC_MEMBER[2],
                   P::IDC_START_AMP})
        EXPECT_FALSE(d->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(d->Control(P::IDC_MEMBER[1])->isEnabled());
}
