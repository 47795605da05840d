// The operator's correlation and histogram windows: their descriptors and windows side by side
// (descriptor i describes window i), their creation and closing, their storage in configuration
// blocks 35 and 36 (the older 23 and 24 are read once and removed), the window manager dialog, and
// the kernel's notices passed on to every window.
#pragma once

#include "PostRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

class CHistWnd;
class CMyWnd;
class CPostWnd;
class IPostManHost;
class QMdiArea;

// The 3-D correlation windows (three parameters) and 3-D histograms (two parameters) live in a
// library above this one: the program installs how they are made and fed. Without the making
// hooks such descriptors give no window.
struct SPost3DHooks {
    std::function<CMyWnd*(const CPostWin&, QMdiArea*)> fnCreatePost;
    std::function<CMyWnd*(const CHistWin&, QMdiArea*)> fnCreateHist;
    std::function<void(CMyWnd*, uint32_t startTime)> fnQueryStart;
    std::function<void(CMyWnd*, uint32_t startTime)> fnSetStartTime;
    std::function<void(CMyWnd*, uint32_t locFlags)> fnNewData;
    std::function<void(CMyWnd*, int hide)> fnClearAccumulation;
};

class CPostMan
{
public:
    explicit CPostMan(IPostManHost& host);
    ~CPostMan();
    CPostMan(const CPostMan&) = delete;
    CPostMan& operator=(const CPostMan&) = delete;

    void SetCurrentPage(int page) { m_nCurPage = page; }
    void SetPageCount(int count) { m_nPageCount = count > 0 ? count : 1; }
    void Set3DHooks(SPost3DHooks hooks) { m_Hooks3D = std::move(hooks); }
    int HasWindows() const
    {
        return !m_arrPostWnd.empty() || !m_arrHistWnd.empty() || !m_arrPost3DWnd.empty() ||
               !m_arrHist3DWnd.empty();
    }
    int IsPostWnd(const CMyWnd* w) const;
    int IsPost2DWnd(const CMyWnd* w) const;
    int IsHistWnd(const CMyWnd* w) const;

    // One 2-D window for a descriptor (the title rule may correct its codes); null when it cannot
    // be made or the descriptor asks for a 3-D window.
    CPostWnd* CreatePostWindow(CPostWin& d);
    CHistWnd* CreateHistWindow(CHistWin& d);
    // One 3-D window (Z, or for a histogram Y, not negative) through the installed hooks.
    CMyWnd* Create3DPostWindow(CPostWin& d);
    CMyWnd* Create3DHistWindow(CHistWin& d);
    // Every descriptor, in the order the windows were stored or listed (2-D and 3-D mixed).
    std::vector<CPostWin> AllPostDescriptors() const;
    std::vector<CHistWin> AllHistDescriptors() const;
    // Windows from block 23, 24, 35 or 36; FALSE when the block does not hold together or a window
    // could not be made (the windows made so far stay).
    int CreatePostWnds(uint32_t block);
    int RestoreWindows();
    void SavePostWindows(uint32_t block);
    void SaveWindows();
    void CloseWindows(uint32_t block);
    void CloseAllWindows();
    // The window manager dialog; TRUE on OK.
    int RunWindowsMan();
    // Applies edited descriptor lists: unchanged windows stay with their points, the others are
    // made or closed. Returns TRUE when a window was made.
    int ApplyDescriptors(const std::vector<CPostWin>& posts, const std::vector<CHistWin>& hists);

    void QueryStart(uint32_t startTime);
    void SetStartTime(uint32_t startTime);
    void OnNewData(uint32_t locFlags, int final);
    // Code 4 hides what the windows without a time axis have accumulated; other codes show it.
    void ClearAccumulation(int code);
    void MarkPoints(int count, const double* points);
    void ClearMarks();

    std::vector<CPostWin> m_arrPostDesc;
    std::vector<CHistWin> m_arrHistDesc;
    std::vector<CPostWnd*> m_arrPostWnd;
    std::vector<CHistWnd*> m_arrHistWnd;
    // The 3-D windows, paired with their descriptors in the same way.
    std::vector<CPostWin> m_arrPost3DDesc;
    std::vector<CHistWin> m_arrHist3DDesc;
    std::vector<CMyWnd*> m_arrPost3DWnd;
    std::vector<CMyWnd*> m_arrHist3DWnd;
    // The correlation and the histogram windows of both kinds in their stored (or listed) order,
    // which the blocks and the window manager keep.
    std::vector<CMyWnd*> m_arrPostOrder;
    std::vector<CMyWnd*> m_arrHistOrder;
    int m_nCurPage = 0;
    int m_nPageCount = 1;
    int m_nCascade = 0;
    int m_nCascadeStep = 24;

private:
    // Places a new window (cascade) and puts it on the current page.
    void PlaceWindow(CMyWnd* w, const QString& title);
    void CloseWindow(CMyWnd* w);

    IPostManHost& m_Host;
    SPost3DHooks m_Hooks3D;
};
