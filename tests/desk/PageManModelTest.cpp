// The page manager: what its editing leaves for the frame (page names, the old-to-new page pairs,
// each window's pages, the windows asked forward), with windows known by their index even when
// two share a title, the listing order of every window, and the dialog's refusal of no pages.
#include "BoxRecorder.h"

#include "desk/PageMan.h"

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Windows 0 and 1 share a title; pages "A" (windows 0, 2) and "B" (window 1).
void Start(CPageManModel& m)
{
    m.Init({QStringLiteral("A"), QStringLiteral("B")},
           {{QStringLiteral("Амплитуда"), {}}, {QStringLiteral("Амплитуда"), {}}, {QStringLiteral("OSC 1"), QStringLiteral(" [1, 2]")}},
           [](int w, int p) { return (p == 0 && w != 1) || (p == 1 && w == 1); });
}

struct Edit {
    const char* name;
    std::function<void(CPageManModel&)> edit;
    QStringList pages;
    std::vector<int32_t> pairs;
    std::vector<std::vector<int>> windowsOn; // per new page
    std::vector<int> pending;                // per window
};

const Edit kEdits[] = {
    {"Nothing", [](CPageManModel&) {}, {"A", "B"}, {0, 0, 1, 1}, {{0, 2}, {1}}, {-1, -1, -1}},
    {"AddOneOfTwoNamesakes", [](CPageManModel& m) { m.AddToPage(1, {0}); }, {"A", "B"}, {0, 0, 1, 1},
     {{0, 2}, {0, 1}}, {1, -1, -1}},
    {"RemoveOneOfTwoNamesakes", [](CPageManModel& m) { m.RemoveFromPage(1, 1); }, {"A", "B"}, {0, 0, 1, 1},
     {{0, 2}, {}}, {-1, -1, -1}},
    {"RenameKeepsTheLayout", [](CPageManModel& m) { m.RenamePage(1, QStringLiteral("A")); }, {"A", "A"},
     {0, 0, 1, 1}, {{0, 2}, {1}}, {-1, -1, -1}},
    {"DeleteFirstShiftsPairs", [](CPageManModel& m) { m.DeletePage(0); }, {"B"}, {1, 0}, {{1}}, {-1, -1, -1}},
    {"NewPageHasNoPair",
     [](CPageManModel& m) {
         const int p = m.AddPage(QStringLiteral("-------"));
         m.AddToPage(p, {2, 1});
     },
     {"A", "B", "-------"}, {0, 0, 1, 1}, {{0, 2}, {1}, {1, 2}}, {-1, 2, 2}},
    {"FillAndClear",
     [](CPageManModel& m) {
         m.FillPage(1);
         m.ClearPage(0);
     },
     {"A", "B"}, {0, 0, 1, 1}, {{}, {0, 1, 2}}, {-1, -1, -1}},
    {"PendingPageDeleted",
     [](CPageManModel& m) {
         m.AddToPage(1, {2});
         m.DeletePage(1);
     },
     {"A"}, {0, 0}, {{0, 2}}, {-1, -1, -1}},
};

class PageManEdits : public ::testing::TestWithParam<Edit>
{
};

TEST_P(PageManEdits, LeaveWhatTheFrameApplies)
{
    const Edit& e = GetParam();
    CPageManModel m;
    Start(m);
    e.edit(m);
    EXPECT_EQ(m.PageNames(), e.pages);
    EXPECT_EQ(m.Pairs(), e.pairs);
    ASSERT_EQ(m.PageCount(), int(e.windowsOn.size()));
    for (int p = 0; p < m.PageCount(); ++p) {
        std::vector<int> on = m.WindowsOn(p);
        std::sort(on.begin(), on.end());
        EXPECT_EQ(on, e.windowsOn[size_t(p)]) << "page " << p;
    }
    EXPECT_EQ(m.PendingPages(), e.pending);
}

INSTANTIATE_TEST_SUITE_P(Model, PageManEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageMan, ListTextsAndOrder)
{
    CPageManModel m;
    Start(m);
    EXPECT_EQ(m.ListText(0), QStringLiteral("Амплитуда [A]"));
    EXPECT_EQ(m.ListText(2), QStringLiteral("OSC 1 [1, 2] [A]"));
    // A page named as part of a title leaves the title alone.
    m.RenamePage(0, QStringLiteral("OSC"));
    EXPECT_EQ(m.ListText(2), QStringLiteral("OSC 1 [1, 2] [OSC]"));

    // Every window is listed once: two windows of one fixed type both, unknown types last.
    std::vector<CPageManModel::SKind> kinds(7);
    kinds[0].type = 101;
    kinds[1].type = 4;
    kinds[2].type = 4;
    kinds[3].type = 200;
    kinds[4].type = 60;
    kinds[5].type = 6;
    kinds[5].group = true;
    kinds[6].type = 20;
    kinds[6].post = true;
    EXPECT_EQ(CPageManModel::ListOrder(kinds), (std::vector<int>{6, 5, 1, 2, 3, 0, 4}));
}

TEST(PageMan, DialogEditsAndRefusesNoPages)
{
    BoxRecorder boxes;
    CPageMan dlg;
    Start(dlg.m_Model);
    dlg.OnInitDialog({2, 0, 1});
    ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 2);
    ASSERT_EQ(dlg.List()->count(), 3);
    EXPECT_EQ(dlg.List()->item(0)->text(), QStringLiteral("OSC 1 [1, 2] [A]"));
    // The second window of the shared title goes on page A as well.
    dlg.SelectPage(0);
    dlg.SelectWindows({1});
    dlg.OnAddToPage();
    EXPECT_EQ(dlg.Tree()->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(dlg.List()->item(2)->text(), QStringLiteral("Амплитуда [A] [B]"));
    // Taken off page B again by its item.
    dlg.SelectWindowItem(1, 1);
    dlg.OnRemoveFromPage();
    EXPECT_EQ(dlg.Tree()->topLevelItem(1)->childCount(), 0);
    EXPECT_TRUE(dlg.m_Model.IsOnPage(0, 0));
    // With no page OK is refused.
    dlg.SelectPage(0);
    dlg.OnDeletePage();
    dlg.SelectPage(0);
    dlg.OnDeletePage();
    EXPECT_EQ(dlg.m_Model.PageCount(), 0);
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Количество страниц не может быть нулевым!"));
    dlg.OnAddPage();
    EXPECT_EQ(dlg.m_Model.PageNames(), QStringList{QStringLiteral("-------")});
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

} // namespace
