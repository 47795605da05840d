// The Ef-cluster set-up "Параметры Ef-кластеров": the three energy clusters' bounds and colours
// and the bearing-capacity settings. Every field is read-only; the values change only through the
// arrows (CEfSetupRules) and the colour buttons. The caller fills m_Rules and the switches before
// it opens the dialog and reads them back after OK.
#pragma once

#include "EfSetupRules.h"

#include <QDialog>

#include <functional>
#include <map>

class QCheckBox;
class QFrame;
class QLineEdit;

class EFSetupDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 233;

    explicit EFSetupDlg(QWidget* parent = nullptr);

    // Shows the values (after the caller filled them).
    void OnInitDialog();
    void OnOK();
    // An arrow of a spinner (its control number); refused steps change nothing.
    void OnSpin(int spinner, int step);
    // A colour button of cluster k (0 to 2).
    void OnColor(int cluster);
    int DoModal();

    CEfSetupRules m_Rules;
    int32_t m_bWH = 0, m_bWC = 0;

private:
    void Show();
    QLineEdit* m_pEdits[17] = {};
    std::map<int, QLineEdit*> m_Fields; // spinner -> the field it changes
    QFrame* m_pSwatch[3] = {};
    QCheckBox* m_pWH = nullptr;
    QCheckBox* m_pWC = nullptr;
};
