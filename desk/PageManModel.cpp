/*
 * Keeps an editable copy of the page list and turns the edits into index lists that can be applied
 * later. Init builds one membership flag per window for each page, and the editing methods change
 * those flags, the page list and one pending request per window. Page indexes shift when a page is
 * deleted, so each page also carries its origin and an id. Pairs and PendingPages translate these
 * back into current indexes at the end.
 */
#include "PageManModel.h"

#include <algorithm>

void CPageManModel::Init(const QStringList& pages, std::vector<SWindow> windows,
                         const std::function<bool(int, int)>& onPage)
{
    m_Windows = std::move(windows);
    m_Pages.clear();
    // Sized from m_Windows because the parameter has just been moved from; the flags of each page
    // must have this same length.
    m_Pending.assign(m_Windows.size(), -1);
    for (int p = 0; p < int(pages.size()); ++p) {
        SPage page;
        page.name = pages[p];
        page.origin = p;
        // The counter is not reset here, so a second Init never hands out an id that an earlier
        // page had.
        page.id = m_nNextId++;
        page.has.assign(m_Windows.size(), 0);
        for (int w = 0; w < int(m_Windows.size()); ++w)
            page.has[size_t(w)] = onPage && onPage(w, p) ? 1 : 0;
        m_Pages.push_back(std::move(page));
    }
}

// Each pass appends the matching windows not yet listed, in index order, so the first rule that
// matches decides the place. Types 1, 205 and a histogram window of type 4 give the order 2, 0, 1.
std::vector<int> CPageManModel::ListOrder(const std::vector<SKind>& kinds)
{
    static const int kFixedTypes[] = {4,  20, 32, 6,  8,  7,  28, 30, 41, 14, 26, 10, 11, 5, 9,
                                      48, 17, 29, 18, 39, 42, 43, 44, 45, 46, 50, 49, 1,  2};
    std::vector<int> order;
    std::vector<char> listed(kinds.size(), 0);
    auto pass = [&](const std::function<bool(const SKind&)>& match) {
        for (size_t i = 0; i < kinds.size(); ++i)
            if (!listed[i] && match(kinds[i])) {
                listed[i] = 1;
                order.push_back(int(i));
            }
    };
    pass([](const SKind& k) { return k.post; });
    pass([](const SKind& k) { return k.hist; });
    pass([](const SKind& k) { return k.group; });
    for (int type : kFixedTypes)
        pass([type](const SKind& k) { return k.type == type; });
    pass([](const SKind& k) { return k.type >= 200; });
    pass([](const SKind& k) { return k.type >= 101 && k.type <= 199; });
    // Catches what no rule matched, so the result is a full permutation of the indexes.
    pass([](const SKind&) { return true; });
    return order;
}

QString CPageManModel::PageName(int page) const
{
    return page >= 0 && page < PageCount() ? m_Pages[size_t(page)].name : QString();
}

QStringList CPageManModel::PageNames() const
{
    QStringList names;
    for (const SPage& p : m_Pages)
        names.append(p.name);
    return names;
}

bool CPageManModel::IsOnPage(int window, int page) const
{
    return page >= 0 && page < PageCount() && window >= 0 && window < WindowCount() &&
           m_Pages[size_t(page)].has[size_t(window)] != 0;
}

std::vector<int> CPageManModel::WindowsOn(int page) const
{
    std::vector<int> out;
    for (int w = 0; w < WindowCount(); ++w)
        if (IsOnPage(w, page))
            out.push_back(w);
    // Stable, so windows with equal titles stay in index order.
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        return m_Windows[size_t(a)].title.localeAwareCompare(m_Windows[size_t(b)].title) < 0;
    });
    return out;
}

QString CPageManModel::ListText(int window) const
{
    if (window < 0 || window >= WindowCount())
        return QString();
    QString text = m_Windows[size_t(window)].title + m_Windows[size_t(window)].channels;
    for (int p = 0; p < PageCount(); ++p)
        if (IsOnPage(window, p))
            text += QStringLiteral(" [%1]").arg(m_Pages[size_t(p)].name);
    return text;
}

int CPageManModel::AddPage(const QString& name)
{
    // origin stays -1, which is how Pairs tells a new page from an old one.
    SPage page;
    page.name = name;
    page.id = m_nNextId++;
    page.has.assign(m_Windows.size(), 0);
    m_Pages.push_back(std::move(page));
    return PageCount() - 1;
}

void CPageManModel::DeletePage(int page)
{
    if (page < 0 || page >= PageCount())
        return;
    // Later pages move down by one. Pending requests hold ids and so still find their page.
    m_Pages.erase(m_Pages.begin() + page);
}

void CPageManModel::RenamePage(int page, const QString& name)
{
    if (page >= 0 && page < PageCount())
        m_Pages[size_t(page)].name = name;
}

void CPageManModel::ClearPage(int page)
{
    if (page >= 0 && page < PageCount())
        std::fill(m_Pages[size_t(page)].has.begin(), m_Pages[size_t(page)].has.end(), 0);
}

void CPageManModel::FillPage(int page)
{
    if (page >= 0 && page < PageCount())
        std::fill(m_Pages[size_t(page)].has.begin(), m_Pages[size_t(page)].has.end(), 1);
}

void CPageManModel::AddToPage(int page, const std::vector<int>& windows)
{
    if (page < 0 || page >= PageCount())
        return;
    for (int w : windows) {
        // A window already on the page is skipped and keeps whatever request it had.
        if (w < 0 || w >= WindowCount() || IsOnPage(w, page))
            continue;
        m_Pages[size_t(page)].has[size_t(w)] = 1;
        // One slot per window: the page it joined last wins.
        m_Pending[size_t(w)] = m_Pages[size_t(page)].id;
    }
}

void CPageManModel::RemoveFromPage(int page, int window)
{
    if (!IsOnPage(window, page))
        return;
    m_Pages[size_t(page)].has[size_t(window)] = 0;
    m_Pending[size_t(window)] = -1;
}

// With old pages 0, 1, 2, deleting page 0 and adding one leaves origins 1, 2, -1, which gives 1,
// 0, 2, 1.
std::vector<int32_t> CPageManModel::Pairs() const
{
    std::vector<int32_t> pairs;
    for (int k = 0; k < PageCount(); ++k)
        if (m_Pages[size_t(k)].origin >= 0) {
            pairs.push_back(m_Pages[size_t(k)].origin);
            pairs.push_back(k);
        }
    return pairs;
}

int CPageManModel::PageIndexById(int id) const
{
    for (int k = 0; k < PageCount(); ++k)
        if (m_Pages[size_t(k)].id == id)
            return k;
    return -1;
}

std::vector<int> CPageManModel::PendingPages() const
{
    std::vector<int> out(m_Windows.size(), -1);
    // A request whose page was deleted finds no id and comes out as -1.
    for (size_t w = 0; w < m_Windows.size(); ++w)
        if (m_Pending[w] >= 0)
            out[w] = PageIndexById(m_Pending[w]);
    return out;
}
