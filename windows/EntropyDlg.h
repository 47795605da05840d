// Settings of the statistical criterion: how samples are formed (hits per sample, overlap), the
// channels, the X and Y parameters with the histogram range of each parameter, the number of
// histogram intervals, and the export of every sample's values to a text file. Works on the main
// frame's record in place: OK writes the record and the export name, and sets the record's changed
// flag when anything differs.
#pragma once

#include "EntropySettings.h"

#include "platform/Win.h"

#include <QDialog>
#include <QStringList>

class CZKNXMComboBox;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What the dialog needs of the program when it opens.
struct SEntropyDlgEnv {
    // One name per channel when the channels are listed (a data file is loaded or the system is
    // not stopped), else empty.
    QStringList channelNames;
    uint16_t systemType = 0;
    // The export name that goes with the current data file (CEntropySettings::SameNameExport).
    QString defaultExportName;
    // The operator's own export name, remembered by the frame (may be null).
    QString* pOwnName = nullptr;
};

class CEntropyDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 258;

    explicit CEntropyDlg(const SEntropyDlgEnv& env, QWidget* parent = nullptr);

    // Keeps the record, clears its changed flag and takes its values; the save option always
    // starts cleared.
    void SetParams(TAGEntropyParams* params);

    void OnInitDialog();
    // Reads the range edits of the X parameter and stores them; false (after the message, with the
    // offending edit selected and focused) for a negative minimum or a maximum not above it.
    bool CheckRange();
    void OnOK();

    // Handlers.
    void OnXParamChanged();
    void OnAutoClicked();
    void OnPulsesChanged();
    void OnOverlapChanged();
    void OnSamplingClicked();
    void OnChannelChanged(QListWidgetItem* item);
    void OnAllClicked();
    void OnSaveClicked();
    void OnSameNameClicked();
    void OnBrowse();

    // The X parameter's list position (0 when the list has no selection).
    int XPosition() const;
    // The range edits' texts for a value of a position.
    static QString FormatRange(int position, float value);

    // Controls (numbers of the dialog template in the comments).
    QCheckBox* m_chkShow = nullptr; // 1450
    QButtonGroup* m_grpSampling = nullptr;
    QRadioButton* m_radPulses = nullptr;  // 1451
    QRadioButton* m_radTime = nullptr;    // 1452
    QLabel* m_lblPulses = nullptr;        // 1455
    QSpinBox* m_spPulses = nullptr;       // 1444 with 1456
    QLabel* m_lblDuration = nullptr;      // 1458
    QLineEdit* m_edDuration = nullptr;    // 1445
    QSpinBox* m_spOverlap = nullptr;      // 1447 with 1459
    QLineEdit* m_edPercent = nullptr;     // 1446
    QCheckBox* m_chkAll = nullptr;        // 1464
    QListWidget* m_lstChannels = nullptr; // 1462
    QCheckBox* m_chkSplit = nullptr;      // 1461
    CZKNXMComboBox* m_cbFunc = nullptr;   // 1457
    CZKNXMComboBox* m_cbY = nullptr;      // 1453
    CZKNXMComboBox* m_cbX = nullptr;      // 1454
    QCheckBox* m_chkAuto = nullptr;       // 1467
    QLineEdit* m_edMin = nullptr;         // 1466
    QLineEdit* m_edMax = nullptr;         // 1465
    QSpinBox* m_spIntervals = nullptr;    // 1448 with 1460
    QCheckBox* m_chkSave = nullptr;       // 1469
    QPushButton* m_btnBrowse = nullptr;   // 1119
    QLabel* m_lblFileName = nullptr;      // 1471
    QCheckBox* m_chkSameName = nullptr;   // 1472
    QLineEdit* m_edFileName = nullptr;    // 1470
    QCheckBox* m_chkTimeWindow = nullptr; // 1463

    // Working values.
    TAGEntropyParams* m_pParams = nullptr;
    float m_fRangeMin[TAGEntropyParams::kParams] = {};
    float m_fRangeMax[TAGEntropyParams::kParams] = {};
    int32_t m_nAuto[TAGEntropyParams::kParams] = {};
    QString m_strFileName;
    int m_nChecked = -1; // checked channels, -1 all
    bool m_bInitialized = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnableSamplingControls();
    void ShowXRange();
    void SetAllState();
    void SetPercent();

    SEntropyDlgEnv m_Env;
    // Values taken from the record at SetParams, before the controls exist.
    int m_nXKey = 5;
    int m_nYKey = 5;
    int m_nFuncKey = CEntropySettings::FUNC_MODE;
    int m_bSameName = 0;
    bool m_bInitDone = false;
};
