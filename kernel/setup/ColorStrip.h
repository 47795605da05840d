// CColorStrip: the narrow strip left of a set-up page's list with one colour cell per visible
// row, lined up with the rows (the strip starts below a header cell as high as the list's header).
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QTreeWidget;

class CColorStrip : public QWidget
{
    Q_OBJECT
public:
    // colour(row) gives the cell colour of a row as 0x00BBGGRR; inset(row) draws it inset on grey.
    CColorStrip(QTreeWidget* list, std::function<uint32_t(int)> colour, std::function<bool(int)> inset = {},
                QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTreeWidget* m_pList;
    std::function<uint32_t(int)> m_fnColour;
    std::function<bool(int)> m_fnInset;
};
