// The frame's command table: a row runs its command, states its own enabled and checked rules or
// leaves them to the frame's rules, and may be replaced (also while it runs); a module's rows are
// merged in and taken out again.
#include "shell/CommandTable.h"

#include <gtest/gtest.h>

// Run answers whether a row was there. The counter staying at 1 after the call for 32869 shows
// that a missing id runs nothing.
TEST(CommandTable, RunsTheRowsCommandAndTellsAboutAMissingRow)
{
    CCommandTable table;
    int runs = 0;
    table.Add(32868, [&] { ++runs; });
    EXPECT_TRUE(table.Contains(32868));
    EXPECT_FALSE(table.Contains(32869));
    EXPECT_TRUE(table.Run(32868));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(table.Run(32869));
    EXPECT_EQ(runs, 1);
}

TEST(CommandTable, OwnRulesAnswerZeroOrOneAndNoRuleMinusOne)
{
    CCommandTable table;
    bool open = false;
    table.Add(1, [] {});
    table.Add(2, [] {}, [&] { return open; }, [&] { return !open; });
    struct {
        uint32_t id;
        bool open;
        int enabled, checked;
    } const rows[] = {
        {1, false, -1, -1}, {1, true, -1, -1}, {2, false, 0, 1}, {2, true, 1, 0}, {3, true, -1, -1},
    };
    // The rules capture open by reference, so they are asked afresh on each call: row 2 gives 0
    // and 1 while open is false, 1 and 0 once it is true. Row 1 has no rules and id 3 has no row,
    // and both give -1.
    for (const auto& r : rows) {
        open = r.open;
        EXPECT_EQ(table.Enabled(r.id), r.enabled) << r.id << ' ' << r.open;
        EXPECT_EQ(table.Checked(r.id), r.checked) << r.id << ' ' << r.open;
    }
}

TEST(CommandTable, ARowReplacedWhileItsCommandRunsFinishesTheOldCommand)
{
    CCommandTable table;
    std::vector<int> seen;
    // The outer command still uses its capture after replacing its own row, so its closure has to
    // outlive the replacement. The first Run appends 1, the second runs the new command and
    // appends 2.
    table.Add(7, [&] {
        table.Add(7, [&] { seen.push_back(2); });
        seen.push_back(1);
    });
    table.Run(7);
    table.Run(7);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(table.Ids(), std::vector<uint32_t>{7});
}

TEST(CommandTable, AModulesRowsAreMergedInAndTakenOutAgain)
{
    CCommandTable frame, module;
    int frameRuns = 0, moduleRuns = 0;
    frame.Add(1, [&] { ++frameRuns; });
    frame.Add(2, [&] { ++frameRuns; });
    // Id 2 is in both tables and the module's row wins the merge. Its rule answers false, yet
    // Run(2) still counts: Run does not ask the enabled rule, so callers must.
    module.Add(2, [&] { ++moduleRuns; }, [] { return false; });
    module.Add(3, [&] { ++moduleRuns; });
    EXPECT_EQ(frame.Merge(std::move(module)), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(module.Ids().empty());
    frame.Run(2);
    frame.Run(3);
    EXPECT_EQ(moduleRuns, 2);
    EXPECT_EQ(frame.Enabled(2), 0);
    // Removing id 2 does not bring back the frame's own row that the merge replaced; only id 1 is
    // left.
    frame.Remove(2);
    frame.Remove(3);
    EXPECT_EQ(frame.Ids(), std::vector<uint32_t>{1});
    EXPECT_FALSE(frame.Run(3));
    frame.Run(1);
    EXPECT_EQ(frameRuns, 1);
}
