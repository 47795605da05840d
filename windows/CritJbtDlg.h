// Settings of the JB/T 10764-2023 criterion: shown or not, the mode (by location, E parameter; by
// zonal location, H parameter) and the three class bounds. A change of mode scales the bounds by
// 10 (up for zonal location, down for location), so each mode's defaults turn into the other's.
// Edits a copy of the frame's TAGJbtCritData: SetParams before the modal run, GetParams after OK.
#pragma once

#include "CritData.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CCritJbtDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 265;

    explicit CCritJbtDlg(QWidget* parent = nullptr);

    void SetParams(const TAGJbtCritData& rec);
    // Writes show, mode, a, b and c; bytes 20 to 55 stay.
    void GetParams(TAGJbtCritData& rec) const;

    bool UpdateData(bool save);
    // "a", "b", "c" in mode 0, else "d", "e", "f".
    void SetLabels();
    void OnInitDialog();
    void OnOK();
    void OnModeClicked();

    int m_bShow = 0;
    int m_nMode = -1;
    float m_fA = 0;
    float m_fB = 0;
    float m_fC = 0;

    // Controls: 1442, 24140/24141, edits 24143, 24145, 24147 with labels 24142, 24144, 24146.
    QCheckBox* m_chkShow = nullptr;
    QButtonGroup* m_grpMode = nullptr;
    QRadioButton* m_radE = nullptr;
    QRadioButton* m_radH = nullptr;
    QLineEdit* m_edA = nullptr;
    QLineEdit* m_edB = nullptr;
    QLineEdit* m_edC = nullptr;
    QLabel* m_lblA = nullptr;
    QLabel* m_lblB = nullptr;
    QLabel* m_lblC = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_bInitDone = false;
};
