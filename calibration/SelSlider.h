// A horizontal track bar that can show a selection band: the part of its range that is
// recommended, drawn along the groove, while the thumb can still go anywhere in the range.
#pragma once

#include <QSlider>

class CSelSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CSelSlider(QWidget* parent = nullptr);

    void SetSelection(int first, int last);
    int SelFirst() const { return m_nSelFirst; }
    int SelLast() const { return m_nSelLast; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nSelFirst = 0;
    int m_nSelLast = -1;
};
