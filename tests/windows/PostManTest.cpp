// The correlation and histogram manager and its dialog around a stand-in frame: descriptors and
// windows stay paired, unchanged windows survive a new list, repeats come back once, the dialog
// checks every entry before it switches any window and Cancel changes nothing, and blocks 35 and
// 36 survive a save and a restore.
#include "../views/ViewFixture.h"
#include "BoxRecorder.h"

#include "windows/HistWnd.h"
#include "windows/PostMan.h"
#include "windows/PostManHost.h"
#include "windows/PostWnd.h"
#include "windows/WindowsMan.h"

#include "kernel/ConfigMan.h"
#include "platform/MsgBox.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{

class CTestHost : public IPostManHost
{
public:
    explicit CTestHost(CKernel& kernel, CTestViewFrame& frame) : m_Kernel(kernel), m_Frame(frame) {}
    CKernel& PostKernel() override { return m_Kernel; }
    QMdiArea* PostArea() override { return m_Frame.Area(); }
    void AddPostWindow(CMyWnd* w) override { windows.push_back(w); }
    void RemovePostWindow(CMyWnd* w) override { std::erase(windows, w); }
    void ReloadDataFile() override { ++reloads; }
    void SetOscWindowCount(int count) override { oscCount = count; }
    int ShowWindowType(int type, int create) override
    {
        const bool had = shown.count(type) != 0;
        if (create == 1)
            shown[type] = 1;
        else if (create == 0)
            shown.erase(type);
        if (create != -1)
            ++switches;
        return had ? 1 : 0;
    }
    int RunPostDialog(QDialog& dialog) override { return run ? run(dialog) : IDCANCEL; }

    CKernel& m_Kernel;
    CTestViewFrame& m_Frame;
    std::vector<CMyWnd*> windows;
    std::map<int, int> shown;
    int reloads = 0;
    int oscCount = -1;
    int switches = 0;
    std::function<int(QDialog&)> run;
};

class PostMan : public ::testing::Test
{
protected:
    PostMan() : kernelPtr(MakeKernel(dir)), kernel(*kernelPtr), frame(kernel), host(kernel, frame) {}
    // The kernel off-line, with its data manager (the windows register with it).
    static std::unique_ptr<CKernel> MakeKernel(const QTemporaryDir& dir)
    {
        auto k = std::make_unique<CKernel>();
        EXPECT_EQ(k->InitKernel(1, dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        return k;
    }
    BoxRecorder boxes;
    QTemporaryDir dir;
    std::unique_ptr<CKernel> kernelPtr;
    CKernel& kernel;
    CTestViewFrame frame;
    CTestHost host;
};

CPostWin Post(int x, int y, int z = -1)
{
    CPostWin d;
    d.nX = x;
    d.nY = y;
    d.nZ = z;
    return d;
}

CHistWin Hist(int x, float step)
{
    CHistWin d;
    d.nX = x;
    d.fStepX = step;
    return d;
}

TEST_F(PostMan, WindowsFollowTheListsAndKeepTheUnchangedOnes)
{
    CPostMan man(host);
    ASSERT_TRUE(man.ApplyDescriptors({Post(1, 5), Post(5, 13)}, {Hist(5, 2.0f)}));
    ASSERT_EQ(man.m_arrPostWnd.size(), 2u);
    ASSERT_EQ(man.m_arrHistWnd.size(), 1u);
    EXPECT_EQ(host.windows.size(), 3u);
    EXPECT_EQ(host.reloads, 1);
    CPostWnd* kept = man.m_arrPostWnd[1];
    CHistWnd* hist = man.m_arrHistWnd[0];
    EXPECT_TRUE(man.IsPostWnd(kept));
    EXPECT_TRUE(man.IsHistWnd(hist));
    EXPECT_FALSE(man.IsPostWnd(hist));

    // The same windows again: nothing is made, nothing reloaded.
    EXPECT_FALSE(man.ApplyDescriptors({Post(5, 13)}, {Hist(5, 2.0f)}));
    EXPECT_EQ(man.m_arrPostWnd[0], kept);
    EXPECT_EQ(man.m_arrHistWnd[0], hist);
    EXPECT_EQ(host.windows.size(), 2u);
    EXPECT_EQ(host.reloads, 1);

    // Only the Y step changed: that histogram is made anew.
    CHistWin changed = Hist(5, 2.0f);
    changed.fStepY = 3.0f;
    EXPECT_TRUE(man.ApplyDescriptors({Post(5, 13)}, {changed}));
    EXPECT_NE(man.m_arrHistWnd[0], hist);
    EXPECT_EQ(host.reloads, 2);

    // A window that cannot be made (a point cloud of three codes) leaves the lists paired.
    man.ApplyDescriptors({Post(5, 13, 11), Post(1, 5)}, {});
    ASSERT_EQ(man.m_arrPostWnd.size(), 1u);
    ASSERT_EQ(man.m_arrPostDesc.size(), 1u);
    EXPECT_EQ(man.m_arrPostDesc[0].nX, 1);
    EXPECT_EQ(man.m_arrPostWnd[0]->m_nXCode, 1);
    EXPECT_TRUE(man.m_arrPostWnd[0]->m_bTimeParam);

    man.CloseAllWindows();
    EXPECT_FALSE(man.HasWindows());
    EXPECT_TRUE(host.windows.empty());
}

TEST_F(PostMan, BlocksSurviveASaveAndARestore)
{
    CPostMan man(host);
    man.SetPageCount(2);
    ASSERT_TRUE(man.ApplyDescriptors({Post(1, 5), Post(13, 14)}, {Hist(13, 0.4f)}));
    man.SaveWindows();
    UINT len35 = 0, len36 = 0;
    ASSERT_NE(kernel.GetBlockPtr_T(kPostBlock, &len35), nullptr);
    ASSERT_NE(kernel.GetBlockPtr_T(kHistBlock, &len36), nullptr);
    EXPECT_EQ(len35, 4u + 2 * 48 + 2 * 2 * 317);
    EXPECT_EQ(len36, 4u + 48 + 2 * 317);

    CPostMan other(host);
    other.SetPageCount(2);
    ASSERT_TRUE(other.RestoreWindows());
    ASSERT_EQ(other.m_arrPostDesc.size(), 2u);
    EXPECT_EQ(other.m_arrPostDesc[1].nX, 13);
    ASSERT_EQ(other.m_arrHistDesc.size(), 1u);
    EXPECT_FLOAT_EQ(other.m_arrHistDesc[0].fStepX, 0.4f);
    EXPECT_EQ(other.m_arrHistWnd[0]->m_Values.m_nBinWidth, 1u);

    // No correlation windows: block 35 goes and the next restore builds none.
    man.CloseWindows(kPostBlock);
    man.SaveWindows();
    EXPECT_FALSE(kernel.QueryBlock(kPostBlock));
    // A damaged block counts as none.
    const char junk[7] = {1, 0, 0, 0, 9, 9, 9};
    kernel.UpdateConfigBlock(kPostBlock, junk, sizeof junk);
    CPostMan third(host);
    third.SetPageCount(2);
    EXPECT_FALSE(third.RestoreWindows());
    EXPECT_TRUE(third.m_arrPostWnd.empty());
    EXPECT_EQ(third.m_arrHistWnd.size(), 1u);
}

TEST_F(PostMan, TheDialogChecksEverythingBeforeItSwitchesWindows)
{
    CPostMan man(host);
    host.shown = {{4, 1}};
    // Cancel: nothing reaches the frame.
    host.run = [](QDialog& d) {
        auto& dlg = static_cast<CWindowsMan&>(d);
        dlg.AddPost();
        dlg.AddHist();
        return IDCANCEL;
    };
    EXPECT_FALSE(man.RunWindowsMan());
    EXPECT_FALSE(man.HasWindows());
    EXPECT_EQ(host.switches, 0);
    EXPECT_EQ(host.oscCount, -1);

    // A histogram with a step out of range: refused before any window is switched.
    bool refused = false;
    host.run = [&](QDialog& d) {
        auto& dlg = static_cast<CWindowsMan&>(d);
        EXPECT_EQ(dlg.m_pMain->item(0)->checkState(), Qt::Checked);
        dlg.AddHist();
        dlg.m_pStepX->setText(QStringLiteral("0.01"));
        dlg.accept();
        refused = dlg.result() != QDialog::Accepted && host.switches == 0;
        // Two identical histograms and a valid step: accepted, and they come back as one.
        dlg.m_pStepX->setText(QStringLiteral("5"));
        dlg.OnHistEditors();
        dlg.AddHist();
        dlg.m_pStepX->setText(QStringLiteral("5"));
        dlg.OnHistEditors();
        dlg.accept();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    EXPECT_TRUE(man.RunWindowsMan());
    EXPECT_TRUE(refused);
    EXPECT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(man.m_arrHistWnd.size(), 1u);
    EXPECT_GT(host.switches, 0);
    EXPECT_EQ(host.oscCount, 0);
    EXPECT_EQ(host.shown.count(4), 1u);
}

} // namespace
