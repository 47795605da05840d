// How wide an item list must be to show its entries without scrolling sideways: the longest entry
// of a plain list, or every column of a list with a header, with the list's frame and a vertical
// scroll bar. Dialogs give their lists this as their least width (up to what their screen allows).
#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

inline int WidthShowingContents(const QAbstractItemView& view)
{
    int contents = 0;
    if (const auto* tree = qobject_cast<const QTreeView*>(&view)) {
        contents = tree->header()->length();
    } else if (const auto* table = qobject_cast<const QTableView*>(&view)) {
        contents = table->horizontalHeader()->length();
        if (!table->verticalHeader()->isHidden())
            contents += table->verticalHeader()->sizeHint().width();
    } else {
        contents = std::max(view.sizeHintForColumn(0), 0);
    }
    return contents + 2 * view.frameWidth() + view.verticalScrollBar()->sizeHint().width() + 2;
}

// Gives view at least the width that shows its entries, but no more than most; never less than it
// asked for before.
inline void FitListWidth(QAbstractItemView& view, int most)
{
    view.setMinimumWidth(std::max(view.minimumWidth(), std::min(WidthShowingContents(view), most)));
}
