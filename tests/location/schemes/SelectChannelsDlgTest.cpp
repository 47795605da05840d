// The channel selection list, headless: filling, moving highlighted and all channels, the order
// of the lists, the board check of OK and the sorted result.
#include "BoxRecorder.h"

#include "3DSelectChannelsDlg.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Channels count from 0 while the lists show the number plus one, so Point(99) appears as "100".
// The x value works as a tag: after a move or a sort it shows whether the whole record travelled
// along or just its channel number.
CLocalPoint3D Point(int32_t ch, int32_t x = 0)
{
    CLocalPoint3D p{};
    p.nChannel = ch;
    p.nX = x;
    return p;
}

std::vector<int32_t> Channels(const std::vector<CLocalPoint3D>& points)
{
    std::vector<int32_t> out;
    for (const CLocalPoint3D& p : points)
        out.push_back(p.nChannel);
    return out;
}

QStringList Texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void Highlight(QListWidget* list, const QStringList& texts)
{
    // Clearing first keeps a highlight from an earlier step out of the next move. Texts that match
    // no item are skipped silently.
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (texts.contains(list->item(i)->text()))
            list->item(i)->setSelected(true);
}

class SelectChannelsDlgTest : public ::testing::Test
{
protected:
    // The default version is the lowest one in these tests at which OK accepts channels of
    // different lines, so tests that aren't about the line check leave it out.
    std::unique_ptr<C3DSelectChannelsDlg> Open(std::vector<CLocalPoint3D> selected,
                                               std::vector<CLocalPoint3D> available,
                                               uint32_t version = 0x1006202)
    {
        S3DSelectChannelsEnv env;
        env.chanName = [](uint32_t ch) { return QString::number(ch + 1); };
        // Channels 0-7 on line 1, 8 and above on line 2.
        env.isBoardEqual = [](uint32_t a, uint32_t b) { return (a < 8) == (b < 8); };
        env.contrVersion = version;
        auto dlg = std::make_unique<C3DSelectChannelsDlg>(env);
        dlg->m_arrSelected = std::move(selected);
        dlg->m_arrAvailable = std::move(available);
        // The arrays must be set before this call, since the tests read the lists right after it.
        // Unlike exec(), show() returns at once and lets the test go on driving the dialog.
        dlg->show();
        return dlg;
    }

    // Its texts, captions and types run in parallel: index 0 in each describes the same message
    // box.
    BoxRecorder boxes;
};

TEST_F(SelectChannelsDlgTest, ListsShowNamesInTextOrder)
{
    auto dlg = Open({Point(1)}, {Point(99), Point(9), Point(10), Point(0)});
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Выбор каналов"));
    EXPECT_EQ(dlg->m_btnAddAll->text(), QStringLiteral("<<-- все"));
    EXPECT_EQ(Texts(dlg->m_lbSelected), QStringList{"2"});
    // Text order: channel 100 between 10 and 11.
    EXPECT_EQ(Texts(dlg->m_lbAvailable), (QStringList{"1", "10", "100", "11"}));
}

TEST_F(SelectChannelsDlgTest, MovingHighlightedChannelsKeepsTheirRecords)
{
    auto dlg = Open({Point(1, 111)}, {Point(99, 100), Point(9, 10), Point(10, 11), Point(0, 1)});
    Highlight(dlg->m_lbAvailable, {"100", "1"});
    dlg->m_btnAdd->click();
    // Appended in the order the list showed them; the rest in the list's order.
    EXPECT_EQ(Channels(dlg->m_arrSelected), (std::vector<int32_t>{1, 0, 99}));
    EXPECT_EQ(dlg->m_arrSelected[2].nX, 100);
    EXPECT_EQ(Channels(dlg->m_arrAvailable), (std::vector<int32_t>{9, 10}));
    // Only the list is in text order; the array behind it stays 1, 0, 99.
    EXPECT_EQ(Texts(dlg->m_lbSelected), (QStringList{"1", "100", "2"}));
    // Back again, coordinates with them.
    Highlight(dlg->m_lbSelected, {"2"});
    dlg->m_btnRemove->click();
    EXPECT_EQ(Channels(dlg->m_arrAvailable), (std::vector<int32_t>{9, 10, 1}));
    EXPECT_EQ(dlg->m_arrAvailable[2].nX, 111);
}

TEST_F(SelectChannelsDlgTest, NothingHighlightedMovesNothingButReordersTheSource)
{
    // The names are "11", "1" and "100", so the array starts out in a different order from the
    // list and the reordering can be seen.
    auto dlg = Open({}, {Point(10), Point(0), Point(99)});
    dlg->m_lbAvailable->clearSelection();
    dlg->m_btnAdd->click();
    EXPECT_TRUE(dlg->m_arrSelected.empty());
    // In the list's text order: "1", "100", "11".
    EXPECT_EQ(Channels(dlg->m_arrAvailable), (std::vector<int32_t>{0, 99, 10}));
    dlg->m_btnRemove->click(); // empty list: nothing at all
    EXPECT_EQ(Channels(dlg->m_arrAvailable), (std::vector<int32_t>{0, 99, 10}));
}

TEST_F(SelectChannelsDlgTest, DoubleClickMovesEveryHighlightedItem)
{
    auto dlg = Open({}, {Point(2), Point(3), Point(4)});
    Highlight(dlg->m_lbAvailable, {"3", "5"});
    // The signal is emitted directly, without a mouse press that could change the highlight, so
    // "5" moves together with the item named in the signal.
    emit dlg->m_lbAvailable->itemDoubleClicked(dlg->m_lbAvailable->item(0));
    EXPECT_EQ(Channels(dlg->m_arrSelected), (std::vector<int32_t>{2, 4}));
    Highlight(dlg->m_lbSelected, {"3"});
    // The signal names item 1, "5", but "3" is highlighted. Channel 2 leaves and channel 4 stays:
    // the highlight decides what moves, not the item clicked.
    emit dlg->m_lbSelected->itemDoubleClicked(dlg->m_lbSelected->item(1));
    EXPECT_EQ(Channels(dlg->m_arrSelected), (std::vector<int32_t>{4}));
}

TEST_F(SelectChannelsDlgTest, AllButtonsMoveEveryRecordInArrayOrder)
{
    // The list shows these as "2", "4", that is channels 1, 3. Getting 3, 1 after the move proves
    // that the array's order counts here, not the list's.
    auto dlg = Open({Point(5)}, {Point(3), Point(1)});
    dlg->m_btnAddAll->click();
    EXPECT_EQ(Channels(dlg->m_arrSelected), (std::vector<int32_t>{5, 3, 1}));
    EXPECT_TRUE(dlg->m_arrAvailable.empty());
    EXPECT_EQ(dlg->m_lbAvailable->count(), 0);
    dlg->m_btnRemoveAll->click();
    EXPECT_EQ(Channels(dlg->m_arrAvailable), (std::vector<int32_t>{5, 3, 1}));
}

TEST_F(SelectChannelsDlgTest, OkSortsByChannelAndChecksLinesOnOldControllers)
{
    struct Case {
        std::vector<int32_t> selected;
        uint32_t version;
        bool accepted;
    };
    const Case cases[] = {
        {{}, 0x1000000, true},      {{9}, 0x1000000, true},    {{5, 1, 3}, 0x1000000, true},
        {{5, 9}, 0x1006201, false}, {{5, 9}, 0x1006202, true}, {{9, 5, 1}, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        std::vector<CLocalPoint3D> points;
        for (int32_t ch : c.selected)
            points.push_back(Point(ch, ch * 10));
        auto dlg = Open(points, {}, c.version);
        // The recorder outlives each pass of the loop, so a box from the previous case would
        // otherwise be counted in this one.
        boxes.Clear();
        dlg->OnOK();
        EXPECT_EQ(dlg->result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            std::vector<int32_t> sorted = c.selected;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(Channels(dlg->m_arrSelected), sorted);
            for (const CLocalPoint3D& p : dlg->m_arrSelected)
                EXPECT_EQ(p.nX, p.nChannel * 10);
        } else {
            // ASSERT rather than EXPECT, because the index 0 reads below need a recorded box.
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(
                boxes.texts[0],
                QStringLiteral("Каналы разных линий не могут использоваться в одной локационной группе!"));
            EXPECT_EQ(boxes.captions[0], QStringLiteral("Ошибка ввода"));
            EXPECT_EQ(boxes.types[0], MB_OK | MB_ICONWARNING);
            EXPECT_EQ(Channels(dlg->m_arrSelected), c.selected);
        }
    }
}

TEST_F(SelectChannelsDlgTest, RecordsOfOneChannelKeepTheirOrder)
{
    // Here x is the rank of a record within its channel. A sort that isn't stable could swap the
    // two records of channel 2 and still give 2, 2, 4, 4, so the x values are checked as well.
    auto dlg = Open({Point(4, 1), Point(2, 1), Point(4, 2), Point(2, 2)}, {});
    dlg->OnOK();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Channels(dlg->m_arrSelected), (std::vector<int32_t>{2, 2, 4, 4}));
    EXPECT_EQ(dlg->m_arrSelected[0].nX, 1);
    EXPECT_EQ(dlg->m_arrSelected[1].nX, 2);
    EXPECT_EQ(dlg->m_arrSelected[2].nX, 1);
}

} // namespace
