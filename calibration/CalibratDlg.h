// The calibration settings dialog: which channels take part and which of them emit, the calibrator
// pulse amplitude, interval and count, the minimum wave velocity, the hardware profile used during
// the tests and the calibration, the multiplier of the shown quality values, and through
// sub-dialogs the noise test, the calibration test, the quality assessment, the location filter and
// the additional location options. It holds the calibration settings set (CCalibrSettings) and
// loads and saves .clb files. The location manager creates it for a new calibration, for opening a
// .clb file and for editing the open one, shows it (or not) and takes the settings out of it.
#pragma once

#include "CalibrSettings.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CUpDown;
class ICalibrEnv;
class QCheckBox;
class QComboBox;
class QFileDevice;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// The location-filter values of a calibration, as the location filter dialog edits them.
struct SClbLocFilter {
    uint32_t nChannels = 0; // for the gate channel list
    int32_t bSaveToFile = 0;
    int32_t bKeepUnlocated = 0;
    QString strResultFile;
    int32_t bAmpCritOn = 0;
    int32_t nAmpCritResidual = 0;
    int32_t bMinDtOn = 0;
    int32_t nMinDt = 0;
    int32_t bDeadTimeOn = 0;
    int32_t nDeadTime = 0; // us, 0 to 2^31 - 1
    int32_t bGateOn = 0;
    int32_t nGateMode = 0;
    int32_t nGateLow = 0;
    int32_t nGateHigh = 0;
    int32_t nGateInput = 0;
    int32_t nGateChannel = 0;
};

// The additional location options of a calibration, as the options dialog edits them.
struct SClbLocOptions {
    int32_t bManualEmission = 0;
    int32_t bShowAccum = 0;
    int32_t nByPeakTime = 0;
    int32_t nMinHits = 0;        // receivers (plus 1 in manual emission)
    uint32_t nPackStartAmp = 0;  // dB
    int32_t nPackHits = 1;       // 1 first hit per channel, 2 largest amplitude
    uint32_t nMaxSensorDist = 0; // mm, shown as the burst length
    uint32_t nDeadTime = 0;      // the whole dead-time word
};

class CCalibratDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 197;
    static constexpr int32_t MIN_VELOCITY_LOW = 1;
    static constexpr int32_t MIN_VELOCITY_HIGH = 10000;
    static constexpr uint32_t COUNT_LOW = 7, COUNT_HIGH = 200;
    static constexpr uint32_t MULT_LOW = 1, MULT_HIGH = 1000;

    explicit CCalibratDlg(ICalibrEnv& env, QWidget* parent = nullptr);

    // ---- the settings set and its files ----
    // A .clb file into the set (an empty path asks for one); 1 when accepted. With remember the
    // path becomes the current file path.
    int LoadClbFile(QString path, int remember);
    int SaveClbFile(const QString& path);
    int WriteClb(QFileDevice& file);
    void SetCfgBlocks(const void* blob1, const void* blob2, const void* blob3, const uint32_t* lengths);

    // ---- the dialog ----
    void OnInitDialog();
    // Copies the controls into the record and checks them; 1 when the values may be used.
    int CollectSettings();
    void FillChannelList();
    void FillProfileCombo();
    void UpdateControls();
    void OnEmissionClicked(int mode); // 0 manual, 1 module
    void OnCheckChanged();
    void OnAllClicked();
    void OnChooseChannels();
    void OnProfileEdit();   // "..."
    void OnProfileChosen(); // the profile box lost the focus or its selection changed
    void OnNoiseTest();
    void OnCalibrTest();
    void OnQuality();
    void OnLocFilter();
    void OnLocOptions();
    void OnLoad();
    void OnSave();
    void OnOK();
    // The caption: the dialog's title and, with a current file, its name.
    QString Caption() const;

    // The settings set (channel count, record, channel, emitter and fixed lists, names, blobs).
    CCalibrSettings m_Set;
    // Location-filter extras: not part of the record, not stored in files.
    int32_t m_bLocSaveToFile = 0;
    int32_t m_bLocKeepUnlocated = 0;
    QString m_strLocResultFile;

    QString m_strAmplitude = QStringLiteral("10");
    QString m_strInterval = QStringLiteral("1");
    QString m_strCount = QStringLiteral("7");
    QString m_strMultiplier;
    int32_t m_nMinVelocity = 0;
    QString m_strFilePath;
    int32_t m_bReady = 0;
    uint32_t m_nExisting = 0;     // channels of the list below the channel count
    uint32_t m_nFixedChecked = 0; // stays 0: the check marks edit the emitter list
    uint32_t m_nEmitChecked = 0;
    uint32_t m_nCalibChannels = 0; // channels with calibrator information
    uint32_t m_nAmpMax = 140, m_nAmpMin = 10;
    uint32_t m_nIntMax = 100, m_nIntMin = 1;
    uint32_t m_nCountMax = COUNT_HIGH, m_nCountMin = COUNT_LOW;
    uint32_t m_nMultMin = MULT_LOW, m_nMultMax = MULT_HIGH;
    int32_t m_nEmitMode = 0; // 0 manual, 1 module
    int32_t m_nAllState = 0; // 0, 1 or 2 as "Все" shows it
    int32_t m_nListMode = 0;

    // Controls.
    QListWidget* m_lbChannels = nullptr;     // 1462
    QComboBox* m_cbListMode = nullptr;       // 1036
    QCheckBox* m_chkAll = nullptr;           // 1035
    QPushButton* m_btnChoose = nullptr;      // 1026
    QRadioButton* m_radManual = nullptr;     // 1030
    QRadioButton* m_radModule = nullptr;     // 1031
    QLabel* m_lblAmplitude = nullptr;        // 1032
    QLineEdit* m_edAmplitude = nullptr;      // 1018
    CUpDown* m_spAmplitude = nullptr;        // 1020
    QLabel* m_lblInterval = nullptr;         // 1033
    QLineEdit* m_edInterval = nullptr;       // 1019
    CUpDown* m_spInterval = nullptr;         // 1021
    QLabel* m_lblCount = nullptr;            // 1175
    QLineEdit* m_edCount = nullptr;          // 1023
    CUpDown* m_spCount = nullptr;            // 1024
    QLineEdit* m_edMinVelocity = nullptr;    // 1220
    QLineEdit* m_edMultiplier = nullptr;     // 1101
    CUpDown* m_spMultiplier = nullptr;       // 1171
    QPushButton* m_btnNoiseTest = nullptr;   // 1027
    QPushButton* m_btnCalibrTest = nullptr;  // 1029
    QPushButton* m_btnQuality = nullptr;     // 1034
    QPushButton* m_btnAdditional = nullptr;  // 1028
    QPushButton* m_btnFilter = nullptr;      // 1025
    QPushButton* m_btnProfileEdit = nullptr; // 1165
    QComboBox* m_cbProfile = nullptr;        // 1172
    QCheckBox* m_chkAutoProfile = nullptr;   // 1094
    QPushButton* m_btnOK = nullptr;          // 1
    QPushButton* m_btnLoad = nullptr;        // 4
    QPushButton* m_btnSave = nullptr;        // 3

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Members into the controls (the class library's data exchange, direction out).
    void ShowMembers();
    void ShowAllState();
    // The channel number an item of the check list names (from its text), -1 when none.
    int ItemChannel(const QListWidgetItem* item) const;
    void RebuildEmitters();
    void OnSpin(CUpDown* spin, int pos);

    ICalibrEnv& m_Env;
    bool m_bInitDone = false;
    bool m_bFilling = false;
};
