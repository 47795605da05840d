// The quality-assessment settings of a calibration: for each of the seven calibration parameters a
// minimum pass level (0.01 to 1.00, changed with its up-down control) and a weight in the total
// score (0 to 1000, a track bar, shown divided by 1000), the pass level of the total score, and the
// options about stored statistics, progress markers and restoring gain and threshold. Works on a
// copy of the whole record and of the two names; the caller takes them back after OK.
#pragma once

#include "CalibrParams.h"

#include <QDialog>

class CUpDown;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

class CCalibrSetupDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 216;
    static constexpr int ROWS = CCalibrParams::PARAM_COUNT;
    static constexpr int32_t WEIGHT_MIN = 0;
    static constexpr int32_t WEIGHT_MAX = 1000;
    static constexpr float LEVEL_MIN = 0.01f;
    static constexpr float LEVEL_MAX = 1.0f;
    static constexpr int32_t SPIN_SCALE = 100;

    explicit CCalibrSetupDlg(QWidget* parent = nullptr);

    // Clamps the weights, levels and total level of the record into their ranges.
    static void ClampParams(TAGCalibrParams& p);

    void OnInitDialog();
    void OnWeightMoved(int k, int position);
    void OnLevelSpin(int k, int position); // k = ROWS: the total
    void OnOK();

    QString m_strProfile;
    QString m_strStatFile;
    TAGCalibrParams m_Params{};

    // Controls, in storage order of the parameters; index ROWS is the total level.
    QLineEdit* m_edLevel[ROWS + 1] = {}; // 1102, 1103, 1111, 1112, 1113, 1115, 1114, 1116
    CUpDown* m_spLevel[ROWS + 1] = {};   // 1177 ... 1184
    QSlider* m_tbWeight[ROWS] = {};      // 1110, 1109, 1104, 1105, 1106, 1108, 1107
    QLabel* m_lblWeight[ROWS] = {};      // 1176, 1175, 1166, 1167, 1168, 1170, 1169
    QCheckBox* m_chkAskSave = nullptr;   // 1040, three-state
    QCheckBox* m_chkCompare = nullptr;   // 1037, three-state
    QLineEdit* m_edStatFile = nullptr;   // 1221
    QCheckBox* m_chkMarker = nullptr;    // 1173
    QCheckBox* m_chkRestore = nullptr;   // 1174

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_bInitDone = false;
};
