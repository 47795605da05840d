/*
 * Keeps windows and their descriptors in paired lists, one pair for each kind and dimension, with
 * an order list per kind that records how 2-D and 3-D windows interleave. Restoring parses a whole
 * block into entries, makes a window for each and hands it its page states; saving walks the same
 * lists in order and writes one block per kind. Edited lists from the dialog are reconciled
 * against the existing windows, after which the order lists are rebuilt. Notices reach 2-D windows
 * directly and 3-D windows through the installed hooks. Page count, current page and hooks must be
 * set before windows are restored.
 */
#include "PostMan.h"

#include "HistWnd.h"
#include "PostBlocks.h"
#include "PostManHost.h"
#include "PostWnd.h"
#include "WindowsMan.h"
#include "WndParamLists.h"

#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cstring>

namespace
{

// The views' page-state sizes: 2-D views store 317 bytes per page, 3-D views 441.
constexpr uint32_t k2DStateSize = 317;
constexpr uint32_t k3DStateSize = 441;

} // namespace

CPostMan::CPostMan(IPostManHost& host) : m_Host(host)
{
    // A step of title bar plus frame keeps the title of each earlier window visible in the
    // cascade. Without a desktop area the default step of 24 stays.
    if (QMdiArea* area = host.PostArea())
        m_nCascadeStep = area->style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                         area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

CPostMan::~CPostMan() = default;

int CPostMan::IsPost2DWnd(const CMyWnd* w) const
{
    // Only the pointer values are compared, so a pointer to a window that is in no list is never
    // dereferenced here, and null gives 0.
    return w && std::find(m_arrPostWnd.begin(), m_arrPostWnd.end(), w) != m_arrPostWnd.end();
}

int CPostMan::IsPostWnd(const CMyWnd* w) const
{
    return IsPost2DWnd(w) ||
           (w && std::find(m_arrPost3DWnd.begin(), m_arrPost3DWnd.end(), w) != m_arrPost3DWnd.end());
}

int CPostMan::IsHistWnd(const CMyWnd* w) const
{
    // Covers both dimensions, as IsPostWnd does for the correlation windows.
    return w && (std::find(m_arrHistWnd.begin(), m_arrHistWnd.end(), w) != m_arrHistWnd.end() ||
                 std::find(m_arrHist3DWnd.begin(), m_arrHist3DWnd.end(), w) != m_arrHist3DWnd.end());
}

namespace
{

// The windows of one kind, 2-D and 3-D, with their descriptors in the given order; a window the
// order does not name follows in its list's order.
template <class Desc, class Wnd2>
std::vector<std::pair<Desc, CMyWnd*>> InOrder(const std::vector<CMyWnd*>& order, const std::vector<Desc>& d2,
                                              const std::vector<Wnd2*>& w2, const std::vector<Desc>& d3,
                                              const std::vector<CMyWnd*>& w3)
{
    // The shorter length of each pair bounds the loops, so a list without its partner entry is
    // never read past its end.
    const size_t n2 = std::min(d2.size(), w2.size()), n3 = std::min(d3.size(), w3.size());
    // The flags let each window out once, even when the order names it twice, and show afterwards
    // which ones it did not name. Order A, C, B with 2-D list A, B and 3-D list C gives A, C, B.
    std::vector<bool> used2(n2, false), used3(n3, false);
    std::vector<std::pair<Desc, CMyWnd*>> out;
    const auto take = [&](CMyWnd* w) {
        for (size_t i = 0; i < n2; ++i)
            if (!used2[i] && static_cast<CMyWnd*>(w2[i]) == w) {
                used2[i] = true;
                out.emplace_back(d2[i], w);
                return;
            }
        for (size_t i = 0; i < n3; ++i)
            if (!used3[i] && w3[i] == w) {
                used3[i] = true;
                out.emplace_back(d3[i], w);
                return;
            }
    };
    // A pointer in the order that is in neither list adds nothing.
    for (CMyWnd* w : order)
        take(w);
    for (size_t i = 0; i < n2; ++i)
        if (!used2[i])
            out.emplace_back(d2[i], w2[i]);
    for (size_t i = 0; i < n3; ++i)
        if (!used3[i])
            out.emplace_back(d3[i], w3[i]);
    return out;
}

// The order of the windows made for a wanted list: each kind's list holds its windows in the
// wanted order, so the wanted list's kinds say how the two interleave.
template <class Desc, class Wnd2, class Is3D>
std::vector<CMyWnd*> MergeOrder(const std::vector<Desc>& wanted, const std::vector<Wnd2*>& w2,
                                const std::vector<CMyWnd*>& w3, Is3D is3D)
{
    std::vector<CMyWnd*> order;
    size_t i2 = 0, i3 = 0;
    // Wanted kinds 2-D, 3-D, 2-D with 2-D windows A, B and 3-D window C give A, C, B. A kind can
    // hold fewer windows than were wanted when one could not be made, so both indexes are checked
    // before use.
    for (const Desc& d : wanted) {
        if (is3D(d)) {
            if (i3 < w3.size())
                order.push_back(w3[i3++]);
        } else if (i2 < w2.size()) {
            order.push_back(w2[i2++]);
        }
    }
    return order;
}

} // namespace

std::vector<CPostWin> CPostMan::AllPostDescriptors() const
{
    // The result holds copies, so edits made in the dialog change nothing here until
    // ApplyDescriptors takes them over.
    std::vector<CPostWin> all;
    for (const auto& [d, w] :
         InOrder(m_arrPostOrder, m_arrPostDesc, m_arrPostWnd, m_arrPost3DDesc, m_arrPost3DWnd))
        all.push_back(d);
    return all;
}

std::vector<CHistWin> CPostMan::AllHistDescriptors() const
{
    std::vector<CHistWin> all;
    for (const auto& [d, w] :
         InOrder(m_arrHistOrder, m_arrHistDesc, m_arrHistWnd, m_arrHist3DDesc, m_arrHist3DWnd))
        all.push_back(d);
    return all;
}

void CPostMan::PlaceWindow(CMyWnd* w, const QString& title)
{
    // Windows land at 0, 24, 48 and so on with a step of 24, and start hidden. The offset keeps
    // growing with each new window until ApplyDescriptors sets it back to 0.
    if (QMdiSubWindow* f = w->Frame()) {
        f->setGeometry(m_nCascade, m_nCascade, 450, 300);
        f->hide();
    }
    m_nCascade += m_nCascadeStep;
    w->SetTitle(title);
    // The page count goes in before the page calls that depend on it. Removing the window from all
    // pages before adding it to the current one leaves it on that page alone.
    w->SetPageCount(unsigned(m_nPageCount));
    w->SwitchPage(m_nCurPage, 0);
    w->RemoveFromAllPages();
    w->AddToPage(m_nCurPage, 1);
}

CPostWnd* CPostMan::CreatePostWindow(CPostWin& d)
{
    CKernel& kernel = m_Host.PostKernel();
    // The title is built first because that call may correct the codes in d. SetDescriptor below
    // then receives the corrected codes, and the caller must store this same d beside the window.
    const QString title = CWndParamLists::PostTitle(d, CWndParamLists::PostParams(&kernel),
                                                    CWndParamLists::Channels(&kernel));
    if (d.nZ >= 0)
        return nullptr;
    auto* w = new CPostWnd(0);
    // A window that fails here has not been announced to the host yet, so deleting it is all the
    // cleanup needed.
    if (!w->Create(QStringLiteral(" "), m_Host.PostArea(), 3, 0)) {
        delete w;
        return nullptr;
    }
    w->SetDescriptor(d);
    m_Host.AddPostWindow(w);
    PlaceWindow(w, title);
    return w;
}

CHistWnd* CPostMan::CreateHistWindow(CHistWin& d)
{
    CKernel& kernel = m_Host.PostKernel();
    const QString title = CWndParamLists::HistTitle(d, CWndParamLists::HistParams(&kernel));
    // For histograms nY decides the dimension, as nZ does for correlation windows: -1 is 2-D, 0 or
    // more is 3-D.
    if (d.nY >= 0)
        return nullptr;
    auto* w = new CHistWnd;
    if (!w->Create(QStringLiteral(" "), m_Host.PostArea(), 5, 0)) {
        delete w;
        return nullptr;
    }
    w->SetDescriptor(d);
    m_Host.AddPostWindow(w);
    PlaceWindow(w, title);
    return w;
}

CMyWnd* CPostMan::Create3DPostWindow(CPostWin& d)
{
    CKernel& kernel = m_Host.PostKernel();
    const QString title = CWndParamLists::PostTitle(d, CWndParamLists::PostParams(&kernel),
                                                    CWndParamLists::Channels(&kernel));
    // A 2-D descriptor and an absent hook both give null, which callers treat as a window that
    // could not be made.
    if (d.nZ < 0 || !m_Hooks3D.fnCreatePost)
        return nullptr;
    // The hook receives the descriptor after its title correction and makes the complete window,
    // so no SetDescriptor call follows as in the 2-D case.
    CMyWnd* w = m_Hooks3D.fnCreatePost(d, m_Host.PostArea());
    if (!w)
        return nullptr;
    m_Host.AddPostWindow(w);
    PlaceWindow(w, title);
    return w;
}

CMyWnd* CPostMan::Create3DHistWindow(CHistWin& d)
{
    CKernel& kernel = m_Host.PostKernel();
    const QString title = CWndParamLists::HistTitle(d, CWndParamLists::HistParams(&kernel));
    if (d.nY < 0 || !m_Hooks3D.fnCreateHist)
        return nullptr;
    CMyWnd* w = m_Hooks3D.fnCreateHist(d, m_Host.PostArea());
    if (!w)
        return nullptr;
    m_Host.AddPostWindow(w);
    PlaceWindow(w, title);
    return w;
}

int CPostMan::CreatePostWnds(uint32_t block)
{
    CKernel& kernel = m_Host.PostKernel();
    UINT len = 0;
    const void* p = kernel.GetBlockPtr_T(block, &len);
    if (!p)
        return FALSE;
    // This constructor copies the bytes, so the kernel's pointer is not used again once parsing
    // and window creation begin.
    const QByteArray data(static_cast<const char*>(p), int(len));
    // A store that no image was read into is of this version.
    const UINT version = kernel.zknxm_get_cfg_ver_maj();
    // Version 0 and versions from 23 up use the present codes; 1 to 22 use the old ones.
    const bool oldCodes = version != 0 && version <= 22;
    // The page count is part of the block's layout. With 2 pages a 2-D window of block 35 takes 48
    // + 2 * 317 = 682 bytes and a 3-D one 48 + 2 * 441 = 930, so a count other than the one used
    // for saving makes the block unreadable.
    const uint32_t pages = uint32_t(m_nPageCount);
    // A state whose length differs from what the window expects is skipped, and the other pages
    // are still restored. The switch comes last, when the states are in place.
    const auto restore = [&](CMyWnd* w, const std::vector<QByteArray>& states) {
        const int size = w->GetStateSize();
        for (uint32_t k = 0; k < states.size(); ++k)
            if (states[k].size() == size)
                w->SetPageState(states[k].constData(), size, int(k), 1);
        w->SwitchPage(m_nCurPage, 1);
    };
    if (block == kPostBlock || block == kOldPostBlock) {
        std::vector<CPostBlocks::SEntry<CPostWin>> entries;
        const int inputs = CWndParamLists::InputCount(kernel.GetSystemType());
        // The whole block is parsed before the first window is made, so a block that does not hold
        // together creates none. The size rule tests nZ just as the loop below does; the two must
        // agree, or states would be cut at the wrong length.
        if (!CPostBlocks::ReadPost(block, data, pages,
                                   [](const CPostWin& d) { return d.nZ >= 0 ? k3DStateSize : k2DStateSize; },
                                   oldCodes && block == kPostBlock, inputs, entries))
            return FALSE;
        for (auto& e : entries) {
            if (e.desc.nZ >= 0) {
                CMyWnd* w = Create3DPostWindow(e.desc);
                // The first window that cannot be made ends the loop, and later entries are not
                // tried. Without its making hook a 3-D descriptor leads here.
                if (!w)
                    return FALSE;
                m_arrPost3DDesc.push_back(e.desc);
                m_arrPost3DWnd.push_back(w);
                m_arrPostOrder.push_back(w);
                restore(w, e.pages);
                continue;
            }
            CPostWnd* w = CreatePostWindow(e.desc);
            if (!w)
                return FALSE;
            // Descriptor and window are appended together, so the lists stay paired.
            m_arrPostDesc.push_back(e.desc);
            m_arrPostWnd.push_back(w);
            m_arrPostOrder.push_back(w);
            restore(w, e.pages);
        }
        return TRUE;
    }
    // Any id other than 35 and 23 is read as a histogram block.
    std::vector<CPostBlocks::SEntry<CHistWin>> entries;
    if (!CPostBlocks::ReadHist(block, data, pages,
                               [](const CHistWin& d) { return d.nY >= 0 ? k3DStateSize : k2DStateSize; },
                               oldCodes && block == kHistBlock, entries))
        return FALSE;
    for (auto& e : entries) {
        if (e.desc.nY >= 0) {
            CMyWnd* w = Create3DHistWindow(e.desc);
            if (!w)
                return FALSE;
            m_arrHist3DDesc.push_back(e.desc);
            m_arrHist3DWnd.push_back(w);
            m_arrHistOrder.push_back(w);
            restore(w, e.pages);
            continue;
        }
        // The call may correct e.desc, so the descriptor is stored only after it.
        CHistWnd* w = CreateHistWindow(e.desc);
        if (!w)
            return FALSE;
        m_arrHistDesc.push_back(e.desc);
        m_arrHistWnd.push_back(w);
        m_arrHistOrder.push_back(w);
        restore(w, e.pages);
    }
    return TRUE;
}

int CPostMan::RestoreWindows()
{
    CKernel& kernel = m_Host.PostKernel();
    int result = TRUE;
    bool any = false;
    // Old blocks come before their successors, so windows from 23 precede those from 35 in the
    // order list.
    for (uint32_t block : {kOldPostBlock, kPostBlock, kOldHistBlock, kHistBlock}) {
        if (!kernel.QueryBlock(block))
            continue;
        // Set even if creation then fails, because windows made before the failure still need
        // their data.
        any = true;
        if (!CreatePostWnds(block))
            result = FALSE;
        // The old block goes whether or not it could be read. Its windows are saved under 35 or 36
        // from then on; if it stayed, the next restore would make them a second time.
        if (block == kOldPostBlock || block == kOldHistBlock)
            kernel.RemoveBlock(block);
    }
    // One reload after all blocks serves every new window, instead of one per block.
    if (any)
        m_Host.ReloadDataFile();
    return result;
}

void CPostMan::SavePostWindows(uint32_t block)
{
    CKernel& kernel = m_Host.PostKernel();
    // Removed first because nothing is written when no windows are left; otherwise the old block
    // would remain and closed windows would return at the next restore.
    kernel.RemoveBlock(block);
    const auto states = [&](CMyWnd* w) {
        std::vector<QByteArray> pages;
        const int size = w->GetStateSize();
        for (int k = 0; k < m_nPageCount; ++k) {
            // The buffer starts zeroed, so bytes that GetPageState leaves alone are stored as 0.
            // States are collected from page 0 up, the order in which they are read back.
            QByteArray state(size, '\0');
            w->GetPageState(state.data(), size, k);
            pages.push_back(state);
        }
        return pages;
    };
    QByteArray data;
    if (block == kPostBlock) {
        std::vector<CPostBlocks::SEntry<CPostWin>> entries;
        for (const auto& [d, w] :
             InOrder(m_arrPostOrder, m_arrPostDesc, m_arrPostWnd, m_arrPost3DDesc, m_arrPost3DWnd))
            entries.push_back({d, states(w)});
        data = CPostBlocks::WritePost(entries);
    } else {
        std::vector<CPostBlocks::SEntry<CHistWin>> entries;
        for (const auto& [d, w] :
             InOrder(m_arrHistOrder, m_arrHistDesc, m_arrHistWnd, m_arrHist3DDesc, m_arrHist3DWnd))
            entries.push_back({d, states(w)});
        data = CPostBlocks::WriteHist(entries);
    }
    if (!data.isEmpty())
        kernel.UpdateConfigBlock(block, data.constData(), UINT(data.size()));
}

void CPostMan::SaveWindows()
{
    SavePostWindows(kPostBlock);
    SavePostWindows(kHistBlock);
}

void CPostMan::CloseWindow(CMyWnd* w)
{
    // Null is accepted because Reconcile blanks the entries of windows it keeps and passes the
    // whole old list here.
    if (!w)
        return;
    // The host drops the window while the pointer is still valid. Our own lists are not touched;
    // callers must clear or replace them.
    m_Host.RemovePostWindow(w);
    w->DestroyWindow();
}

void CPostMan::CloseWindows(uint32_t block)
{
    // Only 35 selects the correlation windows; any other id closes the histograms. Window,
    // descriptor and order lists are emptied together, so no list keeps a pointer to a closed
    // window.
    if (block == kPostBlock) {
        for (CPostWnd* w : m_arrPostWnd)
            CloseWindow(w);
        m_arrPostWnd.clear();
        m_arrPostDesc.clear();
        for (CMyWnd* w : m_arrPost3DWnd)
            CloseWindow(w);
        m_arrPost3DWnd.clear();
        m_arrPost3DDesc.clear();
        m_arrPostOrder.clear();
    } else {
        for (CHistWnd* w : m_arrHistWnd)
            CloseWindow(w);
        m_arrHistWnd.clear();
        m_arrHistDesc.clear();
        for (CMyWnd* w : m_arrHist3DWnd)
            CloseWindow(w);
        m_arrHist3DWnd.clear();
        m_arrHist3DDesc.clear();
        m_arrHistOrder.clear();
    }
}

void CPostMan::CloseAllWindows()
{
    CloseWindows(kPostBlock);
    CloseWindows(kHistBlock);
}

namespace
{

// Keeps the windows whose descriptor is wanted again (with their points), makes the missing ones
// and closes the rest; the lists come back paired in the wanted order.
template <class Desc, class Wnd, class Make, class Close>
bool Reconcile(std::vector<Desc>& descs, std::vector<Wnd*>& wnds, const std::vector<Desc>& wanted, Make make,
               Close close)
{
    bool created = false;
    std::vector<Desc> oldDesc = std::move(descs);
    std::vector<Wnd*> oldWnd = std::move(wnds);
    descs.clear();
    wnds.clear();
    // Each descriptor is taken by copy because make may correct its codes, and the corrected copy
    // is what gets stored. Old A, B and wanted B, C keeps B, makes C and closes A.
    for (Desc d : wanted) {
        Wnd* w = nullptr;
        for (size_t i = 0; i < oldWnd.size(); ++i)
            if (oldWnd[i] && SameWindow(oldDesc[i], d)) {
                w = oldWnd[i];
                // Blanking the slot stops a second equal descriptor from claiming the same window
                // and shields the window from the closing loop below.
                oldWnd[i] = nullptr;
                break;
            }
        if (!w) {
            w = make(d);
            created = created || w;
        }
        // A failed creation is left out of both lists, which keeps them paired.
        if (w) {
            descs.push_back(d);
            wnds.push_back(w);
        }
    }
    for (Wnd* w : oldWnd)
        close(w);
    return created;
}

} // namespace

int CPostMan::ApplyDescriptors(const std::vector<CPostWin>& posts, const std::vector<CHistWin>& hists)
{
    m_nCascade = 0;
    std::vector<CPostWin> posts2D, posts3D;
    for (const CPostWin& d : posts)
        (d.nZ >= 0 ? posts3D : posts2D).push_back(d);
    std::vector<CHistWin> hists2D, hists3D;
    for (const CHistWin& d : hists)
        (d.nY >= 0 ? hists3D : hists2D).push_back(d);
    const auto close = [this](CMyWnd* w) { CloseWindow(w); };
    // The old windows of each group are closed inside its own call. The results are joined with
    // |=, which does not short-circuit, so all four groups are processed even after one has made a
    // window.
    bool created = Reconcile(m_arrPostDesc, m_arrPostWnd, posts2D,
                             [this](CPostWin& d) { return CreatePostWindow(d); }, close);
    created |= Reconcile(m_arrPost3DDesc, m_arrPost3DWnd, posts3D,
                         [this](CPostWin& d) { return Create3DPostWindow(d); }, close);
    created |= Reconcile(m_arrHistDesc, m_arrHistWnd, hists2D,
                         [this](CHistWin& d) { return CreateHistWindow(d); }, close);
    created |= Reconcile(m_arrHist3DDesc, m_arrHist3DWnd, hists3D,
                         [this](CHistWin& d) { return Create3DHistWindow(d); }, close);
    // Rebuilt only now, since the merge reads the four window lists in their final state.
    m_arrPostOrder =
        MergeOrder(posts, m_arrPostWnd, m_arrPost3DWnd, [](const CPostWin& d) { return d.nZ >= 0; });
    m_arrHistOrder =
        MergeOrder(hists, m_arrHistWnd, m_arrHist3DWnd, [](const CHistWin& d) { return d.nY >= 0; });
    // Kept windows still have their points, so a reload is needed only for new ones; closing alone
    // does not trigger it.
    if (created)
        m_Host.ReloadDataFile();
    return created ? TRUE : FALSE;
}

int CPostMan::RunWindowsMan()
{
    CWindowsMan dlg(m_Host);
    dlg.SetDescriptors(AllPostDescriptors(), AllHistDescriptors());
    // Cancel leaves lists and windows as they were.
    if (m_Host.RunPostDialog(dlg) != IDOK)
        return FALSE;
    // The dialog has switched the main and oscillogram windows; the lists come back without repeats.
    std::vector<CPostWin> posts;
    std::vector<CHistWin> hists;
    int count = 0;
    dlg.GetDescriptors(posts, hists, count);
    m_Host.SetOscWindowCount(count);
    ApplyDescriptors(posts, hists);
    return TRUE;
}

void CPostMan::QueryStart(uint32_t startTime)
{
    for (CPostWnd* w : m_arrPostWnd)
        w->QueryStart(startTime, FALSE, 0, 0);
    for (CHistWnd* w : m_arrHistWnd)
        w->QueryStart(FALSE);
    // Hooks are optional, and an empty std::function would throw when called. Unlike the 2-D
    // histograms, the 3-D ones are given the start time.
    if (m_Hooks3D.fnQueryStart) {
        for (CMyWnd* w : m_arrPost3DWnd)
            m_Hooks3D.fnQueryStart(w, startTime);
        for (CMyWnd* w : m_arrHist3DWnd)
            m_Hooks3D.fnQueryStart(w, startTime);
    }
}

void CPostMan::SetStartTime(uint32_t startTime)
{
    for (CPostWnd* w : m_arrPostWnd)
        w->SetStartTime(startTime);
    // Histograms of both dimensions are left out here.
    if (m_Hooks3D.fnSetStartTime)
        for (CMyWnd* w : m_arrPost3DWnd)
            m_Hooks3D.fnSetStartTime(w, startTime);
}

void CPostMan::OnNewData(uint32_t locFlags, int final)
{
    for (CPostWnd* w : m_arrPostWnd)
        w->OnNewData(locFlags, final);
    // The final flag reaches only the 2-D correlation windows; histograms and hooks get the
    // location flags alone.
    for (CHistWnd* w : m_arrHistWnd)
        w->OnNewData(locFlags);
    if (m_Hooks3D.fnNewData) {
        for (CMyWnd* w : m_arrPost3DWnd)
            m_Hooks3D.fnNewData(w, locFlags);
        for (CMyWnd* w : m_arrHist3DWnd)
            m_Hooks3D.fnNewData(w, locFlags);
    }
}

void CPostMan::ClearAccumulation(int code)
{
    const int hide = code == 4 ? 1 : 0;
    // Windows with time on an axis are passed over, as are windows that have no graph.
    for (CPostWnd* w : m_arrPostWnd)
        if (!w->m_bTimeParam && w->m_pGraph)
            w->m_pGraph->RedrawPoints(hide);
    for (CHistWnd* w : m_arrHistWnd)
        if (w->m_pGraph)
            w->m_pGraph->RedrawPoints(hide);
    if (m_Hooks3D.fnClearAccumulation) {
        for (CMyWnd* w : m_arrPost3DWnd)
            if (!w->m_bTimeAxis)
                m_Hooks3D.fnClearAccumulation(w, hide);
        for (CMyWnd* w : m_arrHist3DWnd)
            m_Hooks3D.fnClearAccumulation(w, hide);
    }
}

void CPostMan::MarkPoints(int count, const double* points)
{
    if (count == 0 || !points)
        return;
    for (CPostWnd* w : m_arrPostWnd) {
        if (!w->m_pGraph)
            continue;
        // points must hold count pairs, that is 2 * count doubles. The cast drops the fraction, so
        // 12.9 becomes 12, and each 2-D correlation graph receives the same region.
        std::vector<int32_t> xy(size_t(count) * 2);
        for (size_t i = 0; i < xy.size(); ++i)
            xy[i] = int32_t(points[i]);
        w->m_pGraph->SetRegion(count, xy);
    }
}

void CPostMan::ClearMarks()
{
    for (CPostWnd* w : m_arrPostWnd)
        if (w->m_pGraph)
            w->m_pGraph->RecalcRegion();
}
