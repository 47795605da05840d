#include "BoxRows.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <numeric>

void CBoxRows::Take(QVBoxLayout* rows)
{
    m_pRows = rows;
    m_arrItems.clear();
    if (QLayout* row = rows && rows->count() > 0 ? rows->itemAt(0)->layout() : nullptr)
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget())
                m_arrItems.push_back(w);
    m_arrRowOf.assign(m_arrItems.size(), 0);
}

std::vector<int> CBoxRows::WrapRows(const std::vector<int>& widths, int spacing, int available)
{
    const size_t n = widths.size();
    std::vector<int> rows(n, 0);
    if (n == 0)
        return rows;
    // The width of items i..j-1 in one row; a row fits when no wider than available or holding one item.
    auto width = [&](size_t i, size_t j) {
        const long long w = std::accumulate(widths.begin() + long(i), widths.begin() + long(j), 0LL) +
                            (long long)spacing * (long long)(j - i - 1);
        return w;
    };
    constexpr long long kNone = LLONG_MAX;
    // best[k][j]: the narrowest widest row of the first j items in k rows; cut[k][j]: its last row's start.
    std::vector<std::vector<long long>> best(n + 1, std::vector<long long>(n + 1, kNone));
    std::vector<std::vector<size_t>> cut(n + 1, std::vector<size_t>(n + 1, 0));
    best[0][0] = 0;
    for (size_t k = 1; k <= n; ++k) {
        for (size_t j = k; j <= n; ++j)
            for (size_t i = k - 1; i < j; ++i) {
                if (best[k - 1][i] == kNone)
                    continue;
                const long long w = width(i, j);
                if (w > available && j - i > 1)
                    continue;
                const long long widest = std::max(best[k - 1][i], w);
                if (widest <= best[k][j]) { // on a tie the later cut: the earlier rows fuller
                    best[k][j] = widest;
                    cut[k][j] = i;
                }
            }
        if (best[k][n] == kNone)
            continue;
        for (size_t j = n, r = k; r > 0; j = cut[r][j], --r)
            for (size_t i = cut[r][j]; i < j; ++i)
                rows[i] = int(r - 1);
        break;
    }
    return rows;
}

void CBoxRows::FitToScreen(QWidget& dlg, QSize space)
{
    m_FitScreen = space;
    Arrange(dlg, space);
}

QSize CBoxRows::ScreenSpace(const QWidget& dlg) const
{
    if (m_FitScreen.isValid())
        return m_FitScreen;
    const QScreen* s = dlg.screen();
    return s ? s->availableGeometry().size() : QSize();
}

void CBoxRows::OnSetVisible(QWidget& dlg, bool visible)
{
    if (visible && !dlg.isVisible())
        Arrange(dlg, ScreenSpace(dlg));
}

void CBoxRows::OnEvent(QWidget& dlg, const QEvent& event)
{
    // A box grown or shrunk (its layout asks for a new one) may need the rows shared out anew.
    if (event.type() != QEvent::LayoutRequest || !dlg.isVisible())
        return;
    const QSize space = ScreenSpace(dlg);
    // The layout has taken the rows shared out at the last request: a dialog that grew past the
    // screen's width before that comes back within it.
    const int most = space.width() - FRAME_WIDTH;
    if (m_bRowsChanged && space.isValid() && dlg.width() > most && dlg.minimumWidth() <= most)
        dlg.resize(most, dlg.height());
    m_bRowsChanged = Arrange(dlg, space);
}

bool CBoxRows::Arrange(QWidget& dlg, QSize space)
{
    if (!m_pRows || m_arrItems.empty() || !space.isValid())
        return false;
    dlg.ensurePolished(); // the sizes as the style will show them
    std::vector<int> widths;
    for (QWidget* w : m_arrItems)
        widths.push_back(
            w->isHidden()
                ? 0
                : w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()).width());
    int spacing = m_pRows->itemAt(0)->layout()->spacing();
    if (spacing < 0)
        spacing = dlg.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &dlg);
    const QMargins margins = dlg.layout() ? dlg.layout()->contentsMargins() : QMargins();
    const int available = space.width() - FRAME_WIDTH - margins.left() - margins.right();
    const std::vector<int> rowOf = WrapRows(widths, std::max(spacing, 0), available);
    if (rowOf == m_arrRowOf)
        return false;

    // The rows laid anew: the boxes keep their order; several rows are each packed to the left.
    while (QLayoutItem* item = m_pRows->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* child = row->takeAt(0))
                delete child; // the box stays; only its place in the row goes
        delete item;
    }
    const int rows = rowOf.back() + 1;
    for (int r = 0; r < rows; ++r) {
        auto* row = new QHBoxLayout;
        m_pRows->addLayout(row);
        for (size_t i = 0; i < m_arrItems.size(); ++i)
            if (rowOf[i] == r)
                row->addWidget(m_arrItems[i]);
        if (rows > 1)
            row->addStretch(1);
    }
    m_arrRowOf = rowOf;
    return true;
}

