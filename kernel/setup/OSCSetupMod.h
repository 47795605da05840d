// COSCSetupMod: the oscillograph page of the channel set-up sheet. For oscillograph A of every
// selected channel: on, save, colour, window, sampling frequency and points (the duration
// follows), pre-trigger, synchronisation, and the trigger threshold, its own or tied to the
// channel's threshold with an offset. Every value comes from a list or a bounded spin.
#pragma once

#include "ChanPageBase.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class COSCSetupMod : public CChanPageBase
{
    Q_OBJECT
public:
    COSCSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model);

    void Fill() override;
    void UpdateControls() override;

    // The offered lists as the page opens them.
    std::vector<uint32_t> m_Frequencies;
    std::vector<uint32_t> m_Points;

    void ChooseFrequency(uint32_t value);
    void ChoosePoints(uint32_t value);
    void StepThreshold(bool up);
    void StepOffset(bool up);
    void StepPretrigger(bool up);

    QCheckBox* m_pOn = nullptr;
    QCheckBox* m_pSave = nullptr;
    QCheckBox* m_pChanColour = nullptr;
    QCheckBox* m_pTied = nullptr;
    QCheckBox* m_pPreOn = nullptr;
    QCheckBox* m_pAeOsc = nullptr;
    QPushButton* m_pColour = nullptr;
    QComboBox* m_pWindow = nullptr;
    QComboBox* m_pFreq = nullptr;
    QComboBox* m_pPoints = nullptr;
    QComboBox* m_pSync = nullptr;
    QLineEdit* m_pDuration = nullptr;
    QLineEdit* m_pDb = nullptr;
    QLineEdit* m_pAdc = nullptr;
    QLineEdit* m_pOffset = nullptr;
    QLineEdit* m_pPre = nullptr;
    QRadioButton* m_pUnitDb = nullptr;
    QRadioButton* m_pUnitAdc = nullptr;
    QWidget* m_pThreshSpin = nullptr;
    QWidget* m_pOffsetSpin = nullptr;
    QWidget* m_pPreSpin = nullptr;
    // "OSC-канал": which oscillographs the list shows (OscRowTarget); hidden, never enabled and set
    // to A whenever the page opens, so the page works on oscillograph A.
    QComboBox* m_pOscSel = nullptr;
    int m_nOscMode = 0;

private:
    void WriteRow(uint32_t c);
    uint32_t StripColour(int row) const override;
    void Edit(const std::function<void(TAGOscSettings&)>& fn);
    int TriState(const std::function<int(const TAGOscSettings&)>& get) const;
    int m_nRequested = 0;
    bool m_bShowRequested = false;
};
