// Settings of the amplitude criterion: shown or not, the variant (location-amplitude or per
// EN 14584:2005) and its limits. Edits a copy of the frame's TAGAmpCritData: SetParams before the
// modal run, GetParams after OK. The parameter choice is shown but cannot be changed here; the
// material and object lists are never filled.
#pragma once

#include "CritData.h"

#include "platform/Win.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CClassAmpDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 242;

    explicit CClassAmpDlg(QWidget* parent = nullptr);

    void SetParams(const TAGAmpCritData& rec);
    // Writes show, choice, variant, the four limits and the lists' selections of the moment OK was
    // pressed; the reserved bytes stay.
    void GetParams(TAGAmpCritData& rec) const;

    // Dialog data exchange: save reads the controls into the members with the range checks (false
    // after a refused value, whose edit then has the focus); otherwise the members go to the controls.
    bool UpdateData(bool save);
    // Enables, shows and labels the controls after the choice and the variant.
    void UpdateControls();
    void OnInitDialog();
    // OK: validates, keeps the list selections and closes with IDOK; stays open on a refused value.
    void OnOK();
    void OnRadioClicked();

    // Members (the record's values while the dialog runs).
    int m_bShow = 0;
    int m_nChoice = -1;
    int m_nVariant = -1;
    uint32_t m_nA1 = 0;
    uint32_t m_nA2 = 0;
    uint32_t m_nN1 = 0;
    uint32_t m_nN2 = 0;
    int m_nMaterialSel = -1;
    int m_nObjectSel = -1;

    // Controls (by their numbers: 1442, 1447/1448, 1450/1451, 1444, 1445, 1452, 1088, 1089, 1090,
    // labels 1094, 1091, 1092, 1093).
    QCheckBox* m_chkShow = nullptr;
    QButtonGroup* m_grpChoice = nullptr;
    QRadioButton* m_radAuto = nullptr;
    QRadioButton* m_radManual = nullptr;
    QButtonGroup* m_grpVariant = nullptr;
    QRadioButton* m_radLoc = nullptr;
    QRadioButton* m_radEn = nullptr;
    QComboBox* m_cbMaterial = nullptr;
    QComboBox* m_cbObject = nullptr;
    QLineEdit* m_edA1 = nullptr;
    QLineEdit* m_edA2 = nullptr;
    QLineEdit* m_edN1 = nullptr;
    QLineEdit* m_edN2 = nullptr;
    QLabel* m_lblA1 = nullptr;
    QLabel* m_lblA2 = nullptr;
    QLabel* m_lblN1 = nullptr;
    QLabel* m_lblN2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_bInitDone = false;
};
