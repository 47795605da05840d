/*
 * Stacks two small arrow buttons and turns their clicks into moves of an integer position. A click
 * picks a step from the table in m_Accel and gives it the sign of its arrow; StepBy then keeps the
 * result in the range and emits Scrolled only if the position changed. Setting the range or the
 * position directly emits nothing.
 */
#include "UpDown.h"

#include <QDateTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CUpDown::CUpDown(QWidget* parent) : QWidget(parent), m_Accel(DefaultAccel())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_btnUp = new QToolButton(this);
    m_btnDown = new QToolButton(this);
    m_btnUp->setArrowType(Qt::UpArrow);
    m_btnDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_btnUp, m_btnDown}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(80);
        b->setFixedSize(18, 11);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        connect(b, &QToolButton::pressed, this, &CUpDown::OnPressed);
    }
    connect(m_btnUp, &QToolButton::clicked, this, [this] { OnClicked(1); });
    connect(m_btnDown, &QToolButton::clicked, this, [this] { OnClicked(-1); });
    setFixedSize(18, 22);
}

CUpDown::AccelTable CUpDown::FastAccel()
{
    return {{0, 1}, {1, 5}, {2, 25}, {3, 125}, {4, 625}};
}

CUpDown::AccelTable CUpDown::DefaultAccel()
{
    return {{0, 1}, {2, 5}, {5, 20}};
}

void CUpDown::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
}

void CUpDown::StepBy(int steps)
{
    const int lo = std::min(m_nLower, m_nUpper);
    const int hi = std::max(m_nLower, m_nUpper);
    // The sum is formed in 64 bits, so it cannot overflow before it is clamped. A position left
    // outside by a new range is pulled in by the next step: at 50 with the range 0 to 10,
    // StepBy(-1) gives 49, which becomes 10 and is reported.
    const int pos = int(std::clamp<qint64>(qint64(m_nPos) + steps, lo, hi));
    if (pos == m_nPos)
        return;
    m_nPos = pos;
    emit Scrolled(pos);
}

void CUpDown::OnPressed()
{
    m_nPressedAt = QDateTime::currentMSecsSinceEpoch();
}

void CUpDown::OnClicked(int direction)
{
    const qint64 held = (QDateTime::currentMSecsSinceEpoch() - m_nPressedAt) / 1000;
    int step = 1;
    for (const auto& [seconds, s] : m_Accel)
        if (held >= seconds)
            step = s;
    StepBy(direction * step);
}
