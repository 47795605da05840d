// What the page manager edits: the list of named pages and, for each page, which data windows are
// on it. Windows are known by their index in the frame's window list (two windows of the same title
// stay two windows), pages by the page they came from (a renamed page keeps its windows' layouts).
//
// The model starts from the frame's pages and windows and ends with what the frame applies: the
// new page names, the (old page, new page) pairs for CMyWnd::RemapPages, each window's membership
// of every new page, and the windows that asked to come forward on a page.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CPageManModel
{
public:
    // A window as the manager lists it.
    struct SWindow {
        QString title;    // the window's title
        QString channels; // " [1, 2]" for oscillogram and spectrum windows, else empty
    };
    // How the frame knows a window, for the listing order.
    struct SKind {
        int type = 0;       // window type number
        bool post = false;  // a correlation window
        bool hist = false;  // a histogram window
        bool group = false; // owned by a location group
    };

    // pages: the names; onPage(window, page): the window is on the page now.
    void Init(const QStringList& pages, std::vector<SWindow> windows, const std::function<bool(int, int)>& onPage);

    // The order the list shows the windows in: correlation, histogram and location-group windows,
    // then the fixed window types in their order, parametric inputs, oscillograms and spectra, and
    // last every other window. Every window is listed once.
    static std::vector<int> ListOrder(const std::vector<SKind>& kinds);

    int PageCount() const { return int(m_Pages.size()); }
    int WindowCount() const { return int(m_Windows.size()); }
    QString PageName(int page) const;
    QStringList PageNames() const;
    const SWindow& Window(int window) const { return m_Windows[size_t(window)]; }
    bool IsOnPage(int window, int page) const;
    // The windows on a page, sorted by title.
    std::vector<int> WindowsOn(int page) const;
    // The window's title and channels, then " [name]" for every page it is on.
    QString ListText(int window) const;

    // Editing; a page out of range does nothing.
    int AddPage(const QString& name);
    void DeletePage(int page);
    void RenamePage(int page, const QString& name);
    void ClearPage(int page);
    void FillPage(int page);
    // The windows join the page and ask to come forward on it when it is shown next.
    void AddToPage(int page, const std::vector<int>& windows);
    void RemoveFromPage(int page, int window);

    // ---- the result ----
    // (old index, new index) pairs, flat: the new pages that came from an old one.
    std::vector<int32_t> Pairs() const;
    // Per window: the new page it asked to come forward on, -1 none (pages deleted since count
    // as none).
    std::vector<int> PendingPages() const;

private:
    struct SPage {
        QString name;
        int origin = -1;        // index among the frame's pages, -1 for a new page
        int id = 0;             // stable identity while the dialog runs
        std::vector<char> has;  // per window
    };
    int PageIndexById(int id) const;

    std::vector<SWindow> m_Windows;
    std::vector<SPage> m_Pages;
    std::vector<int> m_Pending; // per window: page id, -1 none
    int m_nNextId = 1;
};
