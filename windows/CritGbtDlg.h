// Settings of the GB/T 18182-2012 criterion: shown or not, where the intensity Q comes from, the
// intensity bounds a and b, the activity bounds, and the times of one or two loading cycles.
// Edits a copy of the frame's TAGGbtCritData: SetParams before the modal run, GetParams after OK.
#pragma once

#include "CritData.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CCritGbtDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 264;

    explicit CCritGbtDlg(QWidget* parent = nullptr);

    // Takes the first two bounds of each table whatever their stored counts (activity bounds cut
    // to whole numbers), the cycle times and the second-cycle flag.
    void SetParams(const TAGGbtCritData& rec);
    // Writes both bounds fields as tables of exactly two bounds, the times and the flags; the
    // reserved bytes stay.
    void GetParams(TAGGbtCritData& rec) const;

    bool UpdateData(bool save);
    void OnInitDialog();
    void OnOK();
    void OnQSourceClicked();
    // Reads the controls back, then enables the second cycle's edits only while it is on.
    void OnCycle2Clicked();

    int m_bShow = 0;
    int m_nQSource = -1;
    double m_dA = 0;
    double m_dB = 0;
    uint32_t m_nLower = 0;
    uint32_t m_nUpper = 0;
    int32_t m_nTimes1[4] = {};
    int m_bCycle2 = 0;
    int32_t m_nTimes2[4] = {};

    // Controls: 1442, 24127/24128, 24134, 24135, 24136, 24137, 24148-24151, 24152, 24153-24156.
    QCheckBox* m_chkShow = nullptr;
    QButtonGroup* m_grpQ = nullptr;
    QRadioButton* m_radEnergy = nullptr;
    QRadioButton* m_radAmp = nullptr;
    QLineEdit* m_edA = nullptr;
    QLineEdit* m_edB = nullptr;
    QLineEdit* m_edLower = nullptr;
    QLineEdit* m_edUpper = nullptr;
    QLineEdit* m_edTimes1[4] = {};
    QCheckBox* m_chkCycle2 = nullptr;
    QLineEdit* m_edTimes2[4] = {};

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_bInitDone = false;
};
