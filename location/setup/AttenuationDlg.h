// The attenuation table "Таблица затухания": the program's current table copied into a working
// copy, edited in a list (cells edited in place), drawn as a curve on a fixed scale (0 to 5 m,
// 40 to 100 dB), read from and written to table files, with the interpolated amplitude at a typed
// distance. OK hands the working copy back to the program; Cancel leaves the program's table.
#pragma once

#include "IdDialog.h"

#include "common/AttenTable.h"

#include <vector>

class QTableWidget;

class CAttenuationDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 225;

    explicit CAttenuationDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnDelete();
    void OnOpen();
    void OnSave();
    // The table read back from the list's texts (after a cell edit).
    void OnListChanged();
    void OnDistanceChanged(const QString& text);
    void OnDistanceDone();
    void OnDeltaPos(int delta); // the upper arrow (delta below 0) adds 0.01 m

    // Sort, rewrite the rows, recompute the amplitude, repaint.
    void Refresh();

    std::vector<TAGAttenPoint> m_arrPoints;
    float m_fDistance = 0;
    float m_fAmplitude = 0;
    QTableWidget* m_List = nullptr; // 1095

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void WriteRows();
    bool m_bWriting = false;
};
