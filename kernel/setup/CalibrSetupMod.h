// CCalibrSetupMod: the calibrator page of the channel set-up sheet (systems of types 0, 1 and 6).
// Calibrator on, automatic mode, pulse amplitude (boards: 10 to 140 V with a derived code;
// module channels: the amplitudes of their module's table), the automatic-mode duration and the
// sensor band and Smax, which a sensor type of the fixed list fills in at once.
#pragma once

#include "ChanPageBase.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CCalibrSetupMod : public CChanPageBase
{
    Q_OBJECT
public:
    CCalibrSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model);

    void Fill() override;
    void UpdateControls() override;
    void OnSetActive() override;

    void StepAmplitude(bool up);
    void StepDuration(bool up);
    // Field 0 lower frequency, 1 upper frequency, 2 Smax.
    void StepSensor(int field, bool up);
    void ChooseSensor(int index);

    bool m_bModuleMode = false;
    std::vector<uint16_t> m_Offered;
    QCheckBox* m_pOn = nullptr;      // 1306
    QCheckBox* m_pAuto = nullptr;    // 1308
    QLineEdit* m_pFields[5] = {};    // 1304 amplitude, 1309 duration, 1311, 1313, 1315
    QWidget* m_pSpins[5] = {};       // 1305, 1310, 1312, 1314, 1316
    QComboBox* m_pSensor = nullptr;  // 1317
    QLineEdit* m_pCommand = nullptr; // 1068
    QWidget* m_pExecute = nullptr;   // 1136

private:
    void WriteRow(uint32_t c);
    void Changed(const std::vector<uint32_t>& sel);
};
