// The settings of the noise-level test: switch, gain, automatic-threshold excess, test and
// qualifying durations, resetting of failure marks, markers, automatic continuation and the
// threshold left after the test; its evaluation opens in CNoiseTestQualSetup. Works on a copy of
// the whole record, which the caller takes back with GetParams after OK. Values are brought into
// their limits when the dialog opens; OK takes the edits as they are.
#pragma once

#include "CalibrParams.h"

#include <QDialog>

class CSelSlider;
class CUpDown;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CNoiseTestSetup : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 220;
    static constexpr uint32_t GAIN_LOW = 26, GAIN_HIGH = 60;
    static constexpr uint32_t DURATION_LOW = 7, DURATION_HIGH = 100;
    static constexpr uint32_t QUAL_LOW = 3, QUAL_HIGH = 32;
    static constexpr uint32_t ATH_LOW = 6, ATH_HIGH = 30;
    static constexpr uint32_t EXCESS_LOW = 6, EXCESS_HIGH = 30;
    static constexpr uint32_t ABS_LOW = 6, ABS_HIGH = 60;
    static constexpr int SPIN_HIGH = 100; // the duration and automatic-threshold spinners

    explicit CNoiseTestSetup(QWidget* parent = nullptr);

    void SetParams(const TAGCalibrParams& p) { m_Params = p; }
    void GetParams(TAGCalibrParams* p) const;
    // Brings the test's fields into their limits as the dialog opens.
    static void ClampParams(TAGCalibrParams& p);

    void OnInitDialog();
    void EnableControls();
    void SetupSpinners();
    void ShowChecks();
    void ShowThreshMode();
    void ShowValues();
    void UpdateQualDuration();
    void OnSpin(CUpDown* spin, int pos);
    void OnSliderMoved(int pos);
    void OnClickedEnable();
    void OnClickedThreshMode(int mode);
    void OnClickedQualSetup();
    void OnOK();

    TAGCalibrParams m_Params{};

    QCheckBox* m_chkEnable = nullptr;      // 1094
    QLineEdit* m_edGain = nullptr;         // 1100
    CUpDown* m_spGain = nullptr;           // 1107
    QLineEdit* m_edAth = nullptr;          // 1101
    CUpDown* m_spAth = nullptr;            // 1447
    QLineEdit* m_edDuration = nullptr;     // 1102
    CUpDown* m_spDuration = nullptr;       // 1448
    CSelSlider* m_tbQual = nullptr;        // 1104
    QLineEdit* m_edQual = nullptr;         // 1105
    QCheckBox* m_chkResetStart = nullptr;  // 1097
    QCheckBox* m_chkResetRepeat = nullptr; // 1098
    QCheckBox* m_chkMarker = nullptr;      // 1106
    QCheckBox* m_chkAutoStart = nullptr;   // 1164
    QRadioButton* m_radThresh[3] = {};     // 1161, 1155, 1162 (modes 0, 1, 2)
    QLineEdit* m_edThresh = nullptr;       // 1158
    CUpDown* m_spThresh = nullptr;         // 1159
    QLabel* m_lblThresh = nullptr;         // 1157
    QPushButton* m_btnQual = nullptr;      // 1163

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QWidget*> m_Dependent; // enabled with the test
    bool m_bInitDone = false;
};
