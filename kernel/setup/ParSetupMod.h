// CParSetupMod: the parametric-input page of the channel set-up sheet. For the input chosen in
// "Параметр:" and every selected listed channel: on, sampling rate (one per channel, shared by its
// four inputs), the coefficients K1 and K2, and the input's name, common to all channels. K1 and
// K2 are typed as numbers and committed for the selection they were typed for.
#pragma once

#include "ChanPageBase.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CParSetupMod : public CChanPageBase
{
    Q_OBJECT
public:
    CParSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model);

    void Fill() override;
    void UpdateControls() override;
    bool Flush() override;
    void ForgetTexts() override;
    int ChannelOfRow(int row) const override;

    void ChooseInput(int input);
    void OnTyped(int which, const QString& text); // 0 K1, 1 K2

    std::vector<uint32_t> m_Rows; // channel of each row
    QCheckBox* m_pOn = nullptr;       // 1309
    QComboBox* m_pGain = nullptr;     // 1310
    QComboBox* m_pInput = nullptr;    // 1313
    QComboBox* m_pMant = nullptr;     // 1317
    QComboBox* m_pExp = nullptr;      // 1318
    QLineEdit* m_pK[2] = {};          // 1314, 1315
    QLineEdit* m_pName = nullptr;     // 1316
    QString m_strK[2];                // remembered texts

private:
    void WriteRow(uint32_t c);
    int Input() const;
};
