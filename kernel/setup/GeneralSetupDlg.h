// CGeneralSetupDlg: the general page of the system set-up sheet: constants, channel display,
// oscillogram and spectrum switches, the protocol, line thickness and length unit. The page shows
// the values of a CGeneralSetupData and exchanges them back when the sheet ends with OK; a number
// outside its range keeps the sheet open on this page with the edit focused.
#pragma once

#include "GeneralSetupData.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QPushButton;

class CGeneralSetupDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CGeneralSetupDlg(QWidget* parent = nullptr);

    // The values into the controls, and back; false (with the range message shown and the edit
    // focused) when a text is refused.
    void Load(const CGeneralSetupData& d);
    bool Save(CGeneralSetupData& d);

    // What button 1319 asks of the program (the choice of user font 0).
    std::function<void()> m_fnSelectFont;

    QLineEdit* m_pDin;
    QLineEdit* m_pPageSize;
    QRadioButton* m_pDouble;
    QRadioButton* m_pThrough;
    QComboBox* m_pSep;
    QComboBox* m_pMirrorSep;
    QComboBox* m_pUnit;
    QCheckBox* m_pAutoSave;
    QCheckBox* m_pOscScale;
    QCheckBox* m_pServiceData;
    QCheckBox* m_pOnLineSpect;
    QCheckBox* m_pRefinedSpect;
    QCheckBox* m_pParDefaults;
    QCheckBox* m_pNoOscPause;
    QCheckBox* m_pNoLegend;
    QCheckBox* m_pProtocol;
    QLineEdit* m_pProtocolFile;
    QSpinBox* m_pThickness;
    QCheckBox* m_pFirmwareMsg;
    QCheckBox* m_pSyncStatic;
    QCheckBox* m_pCalibSyncOsc;
    QCheckBox* m_pFullVersion;
    QPushButton* m_pColour;
    QPushButton* m_pFont;

private:
    void UpdateEnabling();
    uint32_t m_crTotal = 0;
    bool m_bEditable = true;
    QString m_strMirror; // the hidden mirror separator passes through
};
