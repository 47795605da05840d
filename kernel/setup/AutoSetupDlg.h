// CAutoSetupDlg: the parameters of the automatic threshold (words 1 to 5 of the threshold-parameter
// record): margin above the mean noise, rise per second without noise records, averaging buffer
// length, least change for a new threshold and the minimum threshold. The caller fills the
// members, runs the dialog and takes them back after OK; a value outside 0 to 100 keeps it open.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

class CAutoSetupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAutoSetupDlg(QWidget* parent = nullptr);

    // Shows the members in the controls (call after filling them).
    void Load();

    int m_nMargin = 0;     // word 1, dB
    int m_nNoNoise = 0;    // word 2, dB
    QString m_strCount;    // word 3 as text
    int m_nHysteresis = 0; // word 4, ADC units
    int m_nLowest = 0;     // word 5, ADC units
    int m_bEditable = 0;

    QLineEdit* m_pEdits[4] = {}; // 1273, 1274, 1276, 1277
    QComboBox* m_pCount = nullptr; // 1275

public slots:
    void accept() override;
};
