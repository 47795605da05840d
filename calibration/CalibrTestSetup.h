// The settings of the calibration test (the preliminary calibration): whether it runs, how many
// trial emissions each emitting channel makes, the gain and the threshold used during the test and
// the calibration, the resetting of failed-channel marks, progress markers and the automatic start
// of the main calibration. Numbers change only through their up-down controls. Works on a copy of
// the whole record, which the caller takes back after OK.
#pragma once

#include "CalibrParams.h"

#include <QDialog>

class CUpDown;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CCalibrTestSetup : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 219;
    static constexpr uint32_t GAIN_MIN_LOWEST = 25;
    static constexpr uint32_t GAIN_HIGHEST = 60;
    static constexpr uint32_t GAIN_GAP = 1;
    static constexpr uint32_t THRESH_LOW = 6;
    static constexpr uint32_t THRESH_HIGH = 60;
    static constexpr uint32_t TRIALS_MIN = 3;

    explicit CCalibrTestSetup(QWidget* parent = nullptr);

    // Brings the test's fields into their ranges as the dialog opens.
    static void ClampParams(TAGCalibrParams& p);

    void OnInitDialog();
    void OnEnableClicked();
    void OnGainModeClicked(int mode);
    void OnThreshModeClicked(int mode);
    // A move of one of the five up-down controls to position p.
    void OnSpin(CUpDown* spin, int p);
    void OnOK();

    TAGCalibrParams m_Params{};

    QCheckBox* m_chkEnable = nullptr;      // 1095
    QLineEdit* m_edTrials = nullptr;       // 1111
    CUpDown* m_spTrials = nullptr;         // 1459
    QLabel* m_lblTrials = nullptr;         // 1134
    QRadioButton* m_radGain[3] = {};       // 1146, 1147, 1148
    QLineEdit* m_edGainStart = nullptr;    // 1116
    CUpDown* m_spGainStart = nullptr;      // 1456
    QLabel* m_lblGainStart = nullptr;      // 1135
    QLineEdit* m_edGainStep = nullptr;     // 1118
    CUpDown* m_spGainStep = nullptr;       // 1457
    QLabel* m_lblGainStep = nullptr;       // 1136
    QLineEdit* m_edGainMin = nullptr;      // 1119
    CUpDown* m_spGainMin = nullptr;        // 1458
    QLabel* m_lblGainMin = nullptr;        // 1137
    QRadioButton* m_radThresh[2] = {};     // 1150, 1156
    QLineEdit* m_edThresh = nullptr;       // 1152
    CUpDown* m_spThresh = nullptr;         // 1153
    QLabel* m_lblThresh = nullptr;         // 1154
    QGroupBox* m_grpReset = nullptr;       // 1144
    QCheckBox* m_chkResetStart = nullptr;  // 1120
    QCheckBox* m_chkResetRepeat = nullptr; // 1121
    QCheckBox* m_chkMarker = nullptr;      // 1143
    QCheckBox* m_chkAutoStart = nullptr;   // 1096

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowRadios();
    void EnableControls();

    bool m_bInitDone = false;
};
