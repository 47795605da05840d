// The top boxes of a scheme dialog in as many rows as its screen asks for: side by side when they
// fit, else in as few rows as fit, the widest as narrow as it can be. The dialog opens no wider than
// its screen and keeps within it when a box grows (a text set, a control shown or hidden).
#pragma once

#include <QSize>

#include <vector>

class QEvent;
class QVBoxLayout;
class QWidget;

class CBoxRows
{
public:
    // The boxes, in order, that lie in the first row of rows (the only row so far).
    void Take(QVBoxLayout* rows);

    // Lays the boxes out for a screen of that size (the space the desktop leaves for windows, frame
    // included); from now on the dialog is fitted to it rather than to the screen it opens on.
    void FitToScreen(QWidget& dlg, QSize space);
    // The dialog's setVisible and event, before the dialog's own: arranged before the dialog takes
    // its first size, and again whenever the layout asks for a new size.
    void OnSetVisible(QWidget& dlg, bool visible);
    void OnEvent(QWidget& dlg, const QEvent& event);

    // The row of each of the items whose widths are given, laid side by side spacing apart: the
    // fewest rows no wider than available (an item wider than that alone in its row), the items
    // kept in order and shared out so that the widest row is as narrow as it can be.
    static std::vector<int> WrapRows(const std::vector<int>& widths, int spacing, int available);

    // What the window frame takes of the screen beside the dialog's own area (both sides).
    static constexpr int FRAME_WIDTH = 16;

private:
    QSize ScreenSpace(const QWidget& dlg) const; // FitToScreen's size, else the screen's space for windows
    bool Arrange(QWidget& dlg, QSize space);     // true: the rows changed

    QVBoxLayout* m_pRows = nullptr;   // the rows of the boxes
    std::vector<QWidget*> m_arrItems; // the boxes, in order
    std::vector<int> m_arrRowOf;      // the row each of them is in now
    QSize m_FitScreen;                // the screen FitToScreen gave, if any
    bool m_bRowsChanged = false;      // while shown, since the last layout request
};
