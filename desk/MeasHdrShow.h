// The header of a measured-data file, in two uses chosen by the caller: the options of opening the
// file (the texts read-only; averaging time, time-scale size, scrolling and the loading choices
// editable), or the header viewer (the four descriptive texts editable and saved into the file at
// once with "Сохранить"; the loading choices locked). The values live in CMeasHdrModel.
#pragma once

#include "MeasHdrModel.h"

#include "platform/Win.h"

#include <QDialog>

#include <functional>

class CFieldEdit;
class CKernel;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CMeasHdrShow : public QDialog
{
    Q_OBJECT
public:
    // Control ids (object names of the controls).
    static constexpr int IDC_SAVE = 3;
    static constexpr int IDC_STOP_REASON = 1055;
    static constexpr int IDC_SCALE_HOURS = 1128;
    static constexpr int IDC_SCALE_MINUTES = 1129;
    static constexpr int IDC_INTERVAL = 1120;
    static constexpr int IDC_SCROLLING = 1040;
    static constexpr int IDC_START = 1121;
    static constexpr int IDC_END = 1125;
    static constexpr int IDC_FILE_SIZE = 1122;
    static constexpr int IDC_HITS = 1126;
    static constexpr int IDC_SOURCE = 1116;
    static constexpr int IDC_KIND = 1115;
    static constexpr int IDC_LOCATION = 1117;
    static constexpr int IDC_NOISE = 1319;
    static constexpr int IDC_PARAM = 1316;
    static constexpr int IDC_PREFILTER = 1317;
    static constexpr int IDC_SHOW_PREFILTER = 1318;
    static constexpr int IDC_SDO_SAVED = 1321;
    static constexpr int IDC_SDO_ORDERED = 1124;
    static constexpr int IDC_SDO_FILE = 1123;
    static constexpr int IDC_CONFIG_FILE = 1118;
    static constexpr int IDC_OBJECT = 1176;
    static constexpr int IDC_OPERATOR = 1177;
    static constexpr int IDC_REFERENCE = 1178;
    static constexpr int IDC_COMMENT = 1112;
    static constexpr int IDC_HARD_INFO = 1096;
    static constexpr int IDC_SHOW_PRIMARY = 1353;
    static constexpr int IDC_REPLAY = 1352;
    static constexpr int IDC_THRESHOLD_GRAPH = 1026;
    static constexpr int IDC_GAIN_GRAPH = 1027;
    static constexpr int IDC_COLORS_FROM_FILE = 1028;
    static constexpr int IDC_PARAMS_FROM_FILE = 1030;
    static constexpr int IDC_OPEN_SDO = 1029;

    explicit CMeasHdrShow(QWidget* parent = nullptr);

    void SetMeasData(TAG_MEAS_HEADER* rec) { m_Model.SetMeasData(rec); }
    void GetMeasData(TAG_MEAS_HEADER* rec) const { m_Model.GetMeasData(rec); }

    // Builds the controls' state from the values; DoModal calls it (tests call it before show()).
    void OnInitDialog();
    // IDOK or IDCANCEL.
    int DoModal();
    // "Сохранить": the texts into the record and the record into the file; 1 when written.
    int OnSave();
    // OK: asks about unsaved texts; true when the dialog ends.
    bool OnOk();

    // ---- set by the caller ----
    CKernel* m_pKernel = nullptr; // reports file errors (none: they are not shown)
    int m_bViewer = 0;
    int m_bRunning = 0;
    int m_bNoLoadChoices = 0;
    QString m_strPath;
    uint64_t m_nFileLength = 0;
    QString m_strSysInfo;
    // The loading choices (read back after OK).
    int m_bShowPrimary = 0;
    int m_bReplay = 0;
    int m_bThresholdGraph = 0;
    int m_bGainGraph = 0;
    int m_bColorsFromFile = 0;
    int m_bParamsFromFile = 0;
    int m_bOpenSdoFile = 0;
    int m_nScrolling = -1;
    // Shows the record's pre-filter read-only: the filtering parameters dialog, locked (set at
    // construction; a caller may put its own viewer).
    std::function<void(const uint8_t* preFilter, int size)> m_fnShowPreFilter;

    // ---- found when the dialog opens ----
    QString m_strSdoPath; // the oscillogram file that belongs to the data file

    CMeasHdrModel m_Model;

private:
    void ReadControls();
    QString CopyAnsiToWideSdo() const;
    bool TextsModified() const;
    void ClearModified();

    QLineEdit* m_pScaleHours = nullptr;
    QLineEdit* m_pScaleMinutes = nullptr;
    QLineEdit* m_pInterval = nullptr;
    QCheckBox* m_pScrolling = nullptr;
    CFieldEdit* m_pTexts[4] = {}; // object, operator, reference, comment
    QCheckBox* m_pChoices[7] = {};
    QCheckBox* m_pInfo[4] = {}; // noise, parametric data, pre-filter, oscillograms saved
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pShowPreFilter = nullptr;
    QPushButton* m_pHardInfo = nullptr;
    QLineEdit* m_pShown[13] = {};
};
