// CChanSetupMod: the main page of the channel set-up sheet. Every channel with its on and display
// state, filters, gain and threshold; the controls below act on all selected channels: on,
// display, colour, filters (module lists or filter table), gain, threshold in dB or ADC units,
// automatic threshold and its parameters, and the loading of external filter banks.
#pragma once

#include "ChanPageBase.h"
#include "SetupRecords.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CChanSetupMod : public CChanPageBase
{
    Q_OBJECT
public:
    CChanSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model);

    void Fill() override;
    void UpdateControls() override;
    void OnSetActive() override;
    // A channel's new record or capability block arrived: its cells are rewritten.
    void FormatAutoThreshold(uint32_t channel);

    // Steps and choices as the controls make them (tests drive the page through them too).
    void StepThreshold(bool up);
    void StepGain(bool up);
    void SetUnit(int unit);
    void ChooseHighPass(uint32_t value);
    void ChooseLowPass(uint32_t value);
    void ChooseFilterEntry(int index);
    void EditAutoParams();

    // The filter table as the hardware manager keeps it.
    std::vector<TAGFltTable> FilterTable() const;

    QLineEdit* m_pDbField = nullptr;   // 1189
    QLineEdit* m_pAdcField = nullptr;  // 1007
    QLineEdit* m_pGainField = nullptr; // 1186
    QLineEdit* m_pRangeField = nullptr; // 1188
    QCheckBox* m_pOn = nullptr;        // 1291
    QCheckBox* m_pShow = nullptr;      // 1290
    QCheckBox* m_pAuto = nullptr;      // 1193
    QComboBox* m_pHighPass = nullptr;  // 1302
    QComboBox* m_pLowPass = nullptr;   // 1303
    QComboBox* m_pTable = nullptr;     // 1304
    QRadioButton* m_pUnitDb = nullptr;
    QRadioButton* m_pUnitAdc = nullptr;
    QPushButton* m_pColour = nullptr;
    QPushButton* m_pDetail = nullptr;
    QPushButton* m_pLoadAll = nullptr;
    QWidget* m_pThreshSpin = nullptr;
    QWidget* m_pGainSpin = nullptr;
    std::vector<uint32_t> m_LoadMarks; // load marks chosen in the filter-loading dialog
    // The filter-table list as shown: the entries with their index in the list they came from
    // (the hardware manager's table when m_bHardTable, else the page's own choices).
    std::vector<std::pair<TAGFltTable, int>> m_TableChoices;
    std::vector<TAGFltTable> m_HardTable;
    bool m_bHardTable = false;

private:
    void WriteRow(uint32_t c);
    void OnColour();
    void OnLoadAll();
    std::vector<TAGFltTable> m_Choices; // the filter choices of the selection
    int m_nRequestedDb = 0;
    bool m_bShowRequested = false;
};
