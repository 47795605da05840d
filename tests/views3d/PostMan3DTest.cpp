// The correlation and histogram manager with the 3-D windows installed: descriptors of three
// parameters (correlation) and of two (histogram) give 3-D windows paired with their descriptors,
// the manager's notices reach them, their 441-byte page states go into blocks 35 and 36 and come
// back on a restore, and the dialog sees every descriptor.
#include "../kernel/BoxRecorder.h"
#include "../views/ViewFixture.h"

#include "views3d/3DHistWnd.h"
#include "views3d/3DPostWnd.h"
#include "views3d/Post3DHooks.h"
#include "windows/PostMan.h"
#include "windows/PostManHost.h"
#include "windows/PostWnd.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace
{

class CHost : public IPostManHost
{
public:
    CHost(CKernel& kernel, CTestViewFrame& frame) : m_Kernel(kernel), m_Frame(frame) {}
    CKernel& PostKernel() override { return m_Kernel; }
    QMdiArea* PostArea() override { return m_Frame.Area(); }
    void AddPostWindow(CMyWnd* w) override { windows.push_back(w); }
    void RemovePostWindow(CMyWnd* w) override { std::erase(windows, w); }
    void ReloadDataFile() override { ++reloads; }
    void SetOscWindowCount(int) override {}
    int ShowWindowType(int, int) override { return 0; }
    int RunPostDialog(QDialog&) override { return IDCANCEL; }

    CKernel& m_Kernel;
    CTestViewFrame& m_Frame;
    std::vector<CMyWnd*> windows;
    int reloads = 0;
};

class PostMan3D : public ::testing::Test
{
protected:
    PostMan3D() : kernelPtr(MakeKernel(dir)), kernel(*kernelPtr), frame(kernel), host(kernel, frame) {}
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
    CHost host;
};

CPostWin Post(int x, int y, int z)
{
    CPostWin d;
    d.nX = x;
    d.nY = y;
    d.nZ = z;
    return d;
}

CHistWin Hist(int x, int y)
{
    CHistWin d;
    d.nX = x;
    d.nY = y;
    d.fStepX = 2.0f;
    d.fStepY = 1.0f;
    return d;
}

} // namespace

TEST_F(PostMan3D, ThreeDimensionalDescriptorsGiveThreeDimensionalWindows)
{
    CPostMan man(host);
    man.Set3DHooks(MakePost3DHooks());
    man.SetPageCount(2);
    ASSERT_TRUE(man.ApplyDescriptors({Post(5, 13, -1), Post(5, 11, 1)}, {Hist(5, 13), Hist(5, -1)}));
    ASSERT_EQ(man.m_arrPostWnd.size(), 1u);
    ASSERT_EQ(man.m_arrPost3DWnd.size(), 1u);
    ASSERT_EQ(man.m_arrPost3DDesc.size(), 1u);
    ASSERT_EQ(man.m_arrHistWnd.size(), 1u);
    ASSERT_EQ(man.m_arrHist3DWnd.size(), 1u);
    EXPECT_EQ(host.windows.size(), 4u);
    auto* post = qobject_cast<C3DPostWnd*>(man.m_arrPost3DWnd[0]);
    auto* hist = qobject_cast<C3DHistWnd*>(man.m_arrHist3DWnd[0]);
    ASSERT_NE(post, nullptr);
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(post->m_nParam[2], 1);
    EXPECT_EQ(post->m_bTimeAxis, 1);
    EXPECT_EQ(hist->m_nYParam, 13);
    EXPECT_TRUE(man.IsPostWnd(post));
    EXPECT_FALSE(man.IsPost2DWnd(post));
    EXPECT_TRUE(man.IsHistWnd(hist));
    // The dialog is given every descriptor.
    EXPECT_EQ(man.AllPostDescriptors().size(), 2u);
    EXPECT_EQ(man.AllHistDescriptors().size(), 2u);

    // The notices reach the 3-D windows.
    man.QueryStart(120);
    EXPECT_EQ(post->m_nTimeOrigin, 120u);
    man.SetStartTime(300);
    EXPECT_EQ(post->m_nTimeOrigin, 300u);
    man.OnNewData(0, 0);
    man.ClearAccumulation(4);

    // The same lists keep the windows; a changed one is made anew.
    EXPECT_FALSE(man.ApplyDescriptors({Post(5, 13, -1), Post(5, 11, 1)}, {Hist(5, 13), Hist(5, -1)}));
    EXPECT_EQ(man.m_arrPost3DWnd[0], post);
    EXPECT_TRUE(man.ApplyDescriptors({Post(5, 13, -1), Post(5, 11, 13)}, {Hist(5, 13), Hist(5, -1)}));
    EXPECT_NE(man.m_arrPost3DWnd[0], post);
    EXPECT_EQ(host.windows.size(), 4u);

    // 2-D and 3-D page states side by side in the blocks, and back.
    man.SaveWindows();
    UINT len35 = 0, len36 = 0;
    ASSERT_NE(kernel.GetBlockPtr_T(kPostBlock, &len35), nullptr);
    ASSERT_NE(kernel.GetBlockPtr_T(kHistBlock, &len36), nullptr);
    EXPECT_EQ(len35, 4u + 2 * 48 + 2 * (317 + 441));
    EXPECT_EQ(len36, 4u + 2 * 48 + 2 * (317 + 441));
    CPostMan other(host);
    other.Set3DHooks(MakePost3DHooks());
    other.SetPageCount(2);
    ASSERT_TRUE(other.RestoreWindows());
    EXPECT_EQ(other.m_arrPostWnd.size(), 1u);
    ASSERT_EQ(other.m_arrPost3DDesc.size(), 1u);
    EXPECT_EQ(other.m_arrPost3DDesc[0].nZ, 13);
    EXPECT_EQ(other.m_arrHist3DWnd.size(), 1u);

    man.CloseAllWindows();
    other.CloseAllWindows();
    EXPECT_FALSE(man.HasWindows());
    EXPECT_TRUE(host.windows.empty());
}

// 2-D and 3-D windows listed in any order keep it: in the window manager's lists, in the blocks,
// and through a restore and the next save.
TEST_F(PostMan3D, WindowsKeepTheirOrderWhateverTheirKind)
{
    const std::vector<CPostWin> posts{Post(5, 11, 1), Post(5, 13, -1), Post(4, 11, 13), Post(11, 13, -1)};
    const std::vector<CHistWin> hists{Hist(5, 13), Hist(5, -1), Hist(13, 5)};
    // The parameter codes of a list (a histogram's Z is 0).
    struct Codes {
        std::vector<std::vector<int>> operator()(const std::vector<CPostWin>& list) const
        {
            std::vector<std::vector<int>> out;
            for (const CPostWin& d : list)
                out.push_back({d.nX, d.nY, d.nZ});
            return out;
        }
        std::vector<std::vector<int>> operator()(const std::vector<CHistWin>& list) const
        {
            std::vector<std::vector<int>> out;
            for (const CHistWin& d : list)
                out.push_back({d.nX, d.nY, 0});
            return out;
        }
    } codes;
    const auto block = [&](uint32_t id) {
        UINT len = 0;
        const void* p = kernel.GetBlockPtr_T(id, &len);
        return p ? QByteArray(static_cast<const char*>(p), int(len)) : QByteArray();
    };
    CPostMan man(host);
    man.Set3DHooks(MakePost3DHooks());
    ASSERT_TRUE(man.ApplyDescriptors(posts, hists));
    EXPECT_EQ(codes(man.AllPostDescriptors()), codes(posts));
    EXPECT_EQ(codes(man.AllHistDescriptors()), codes(hists));
    man.SaveWindows();
    const QByteArray posts35 = block(kPostBlock), hists36 = block(kHistBlock);
    ASSERT_FALSE(posts35.isEmpty());
    ASSERT_FALSE(hists36.isEmpty());

    CPostMan other(host);
    other.Set3DHooks(MakePost3DHooks());
    ASSERT_TRUE(other.RestoreWindows());
    EXPECT_EQ(codes(other.AllPostDescriptors()), codes(posts));
    EXPECT_EQ(codes(other.AllHistDescriptors()), codes(hists));
    other.SaveWindows();
    EXPECT_EQ(block(kPostBlock).left(4 + 48), posts35.left(4 + 48)); // the first window is the 3-D one
    EXPECT_EQ(block(kPostBlock).size(), posts35.size());
    EXPECT_EQ(block(kHistBlock).size(), hists36.size());
    EXPECT_EQ(codes(other.AllPostDescriptors()), codes(posts));

    // The window manager's list reorders them.
    const std::vector<CPostWin> reordered{posts[3], posts[0], posts[1], posts[2]};
    EXPECT_FALSE(other.ApplyDescriptors(reordered, hists));
    EXPECT_EQ(codes(other.AllPostDescriptors()), codes(reordered));
    man.CloseAllWindows();
    other.CloseAllWindows();
    EXPECT_TRUE(other.AllPostDescriptors().empty());
}
