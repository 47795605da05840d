// An up-down control beside a read-only edit: two arrow buttons that move a position within a
// range and report every move; the owning dialog writes the position into the edit. Holding an
// arrow repeats, faster after the times of the acceleration table. Up raises the position.
#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class QToolButton;

class CUpDown : public QWidget
{
    Q_OBJECT
public:
    // (seconds held, step) pairs, ascending in time.
    using AccelTable = std::vector<std::pair<int, int>>;

    explicit CUpDown(QWidget* parent = nullptr);

    // The table of the calibration and velocity dialogs: step 1 at once, 5 after 1 s, 25 after 2 s,
    // 125 after 3 s, 625 after 4 s.
    static AccelTable FastAccel();
    // The control's own table: 1 at once, 5 after 2 s, 20 after 5 s.
    static AccelTable DefaultAccel();

    // The range may be given either way round; the position is not moved by a new range.
    void SetRange(int lower, int upper);
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    void SetPos(int pos) { m_nPos = pos; }
    int Pos() const { return m_nPos; }
    void SetAccel(AccelTable table) { m_Accel = std::move(table); }

    // Moves by steps (positive up), kept within the range; reports the new position when it moved.
    void StepBy(int steps);

signals:
    void Scrolled(int pos);

private:
    void OnPressed();
    void OnClicked(int direction);

    QToolButton* m_btnUp = nullptr;
    QToolButton* m_btnDown = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    AccelTable m_Accel;
    qint64 m_nPressedAt = 0;
};
