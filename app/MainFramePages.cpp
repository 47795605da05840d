// The frame's pages: the page manager and what its result does to the page record and the
// windows, the page bar's tabs and the page bar itself.
#include "MainFrame.h"

#include "desk/PageMan.h"
#include "kernel/Kernel.h"
#include "location/module/LocationModule.h"
#include "views/MyWnd.h"
#include "windows/FrequencyWnd.h"
#include "windows/PostMan.h"
#include "windows/SDOWnd.h"

#include "common/TextField.h"
#include "platform/MsgBox.h"

#include <QTabBar>
#include <QToolBar>

#include <algorithm>
#include <cstring>

void CMainFrame::OnPageMan()
{
    // The desktop as it stands, so that the windows' page states are current.
    SaveState();
    CPageMan dlg(this);
    std::vector<CPageManModel::SWindow> windows;
    std::vector<CPageManModel::SKind> kinds;
    for (CMyWnd* w : m_arrWindows) {
        CPageManModel::SWindow entry;
        entry.title = w ? w->GetTitle() : QString();
        CPageManModel::SKind kind;
        if (w) {
            kind.type = w->m_nWndType;
            kind.post = m_pPostMan && m_pPostMan->IsPostWnd(w);
            kind.hist = m_pPostMan && m_pPostMan->IsHistWnd(w);
            kind.group = m_pLocation && m_pLocation->FindGroupWindow(w) >= 0;
            if (auto* sdo = qobject_cast<CSDOWnd*>(w))
                entry.channels = sdo->GetChannelListText();
            else if (auto* spectrum = qobject_cast<CSpectrWnd*>(w))
                entry.channels = spectrum->GetChannelListText();
        }
        windows.push_back(entry);
        kinds.push_back(kind);
    }
    QStringList names;
    for (uint32_t i = 0; i < m_Pages.Count(); ++i)
        names.append(m_Pages.Name(i));
    dlg.m_Model.Init(names, std::move(windows), [this](int w, int page) {
        return m_arrWindows[size_t(w)] && m_arrWindows[size_t(w)]->IsOnPage(page) != 0;
    });
    dlg.OnInitDialog(CPageManModel::ListOrder(kinds));
    // The frame serves its notices while the manager is open: a location or a velocity measurement
    // closed at a channel-count question takes its windows with it.
    const std::vector<QPointer<CMyWnd>> listed(m_arrWindows.begin(), m_arrWindows.end());
    if (RunPostDialog(dlg) != IDOK)
        return;
    ApplyPageMan(dlg.m_Model, listed);
}

void CMainFrame::ApplyPageMan(const CPageManModel& model)
{
    ApplyPageMan(model, std::vector<QPointer<CMyWnd>>(m_arrWindows.begin(), m_arrWindows.end()));
}

void CMainFrame::ApplyPageMan(const CPageManModel& model, const std::vector<QPointer<CMyWnd>>& windows)
{
    const uint32_t count = uint32_t(model.PageCount());
    if (count == 0 || count > CPagesRecord::kMaxPages || model.WindowCount() != int(windows.size()))
        return;
    // The current page stays unless the count changed and it no longer exists.
    const uint32_t current = std::min(m_Pages.Current(), count - 1);
    QByteArray block(int(CPagesRecord::kHeadSize + count * CPagesRecord::kNameSize), '\0');
    const uint32_t head[3] = {uint32_t(block.size()), count, current};
    std::memcpy(block.data(), head, sizeof head);
    const QStringList names = model.PageNames();
    for (uint32_t i = 0; i < count; ++i)
        CopyWideToAnsi(names[int(i)], block.data() + CPagesRecord::kHeadSize + i * CPagesRecord::kNameSize,
                       int(CPagesRecord::kNameSize));
    if (!m_Pages.Read(block.constData(), uint32_t(block.size())))
        return;

    // Every window takes its states from the pages the new ones came from; membership of the
    // windows listed is the model's alone.
    const std::vector<int32_t> pairs = model.Pairs();
    const std::vector<int> pending = model.PendingPages();
    for (CMyWnd* w : m_arrWindows) {
        if (!w)
            continue;
        w->RemapPages(count, unsigned(pairs.size() / 2), pairs.data());
        const auto at = std::find(windows.begin(), windows.end(), w);
        if (at == windows.end())
            continue;
        const int i = int(at - windows.begin());
        for (uint32_t k = 0; k < count; ++k) {
            if (model.IsOnPage(i, int(k)))
                w->AddToPage(int(k), 1);
            else
                w->RemoveFromPage(int(k));
        }
        if (pending[size_t(i)] >= 0)
            w->m_nActivatePage = pending[size_t(i)];
    }
    FillPageTabs();
    LocalSetPages(int(count));
    PostManSetPageCount(int(count));
    ShowPage(int(current), 1);
}

void CMainFrame::OnPageTabChange(int index)
{
    if (index < 0 || uint32_t(index) >= m_Pages.Count() || uint32_t(index) == m_Pages.Current())
        return;
    ShowPage(index, 0);
    if (m_wndPageBar)
        m_wndPageBar->setFocus();
}

void CMainFrame::OnPageBar()
{
    m_bPageBar = m_bPageBar ? 0 : 1;
    if (!m_wndPageBar)
        return;
    m_wndPageBar->setVisible(m_bPageBar != 0);
    if (m_bPageBar)
        m_wndPageBar->setFocus();
}

void CMainFrame::RegisterPageCommands()
{
    OnCommand(cmd::ID_PAGE_MAN, [this] { OnPageMan(); });
    OnCommand(cmd::ID_VIEW_PAGEBAR, [this] { OnPageBar(); });
}
