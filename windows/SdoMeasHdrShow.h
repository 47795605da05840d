// The header of an oscillogram file with the list of its frames, page by page: the operator picks
// the frame to show, and (when the caller allows it) edits the four descriptive texts of the
// measurement settings record and writes the record back into the file.
#pragma once

#include "files/FileHeaders.h"
#include "kernel/SdoFrame.h"
#include "platform/Win.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>


class CKernel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class CSdoMeasHdrShow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_SAVE = 3;
    static constexpr int IDC_COMMENT = 1112;
    static constexpr int IDC_HOURS = 1113;
    static constexpr int IDC_MINUTES = 1114;
    static constexpr int IDC_FRAMES = 1125;
    static constexpr int IDC_OBJECT = 1176;
    static constexpr int IDC_OPERATOR = 1177;
    static constexpr int IDC_REFERENCE = 1178;
    static constexpr int IDC_CUR_FRAME = 1128;
    static constexpr int IDC_START = 1121;
    static constexpr int IDC_END = 1122;
    static constexpr int IDC_DATA_FILE = 1116;
    static constexpr int IDC_LIST = 1301;
    static constexpr int IDC_PAGE_COMBO = 1435;
    static constexpr int IDC_SPIN = 1456;
    static constexpr int IDC_PAGES = 1326;
    static constexpr int IDC_OPEN_DATA = 1440;
    static constexpr int IDC_PARAMS_FROM_FILE = 1030;
    static constexpr int IDC_HARD_INFO = 1096;
    static constexpr int IDC_NEXT = 1327;
    static constexpr int IDC_PREV = 1328;

    explicit CSdoMeasHdrShow(QWidget* parent = nullptr, CKernel* kernel = nullptr);
    ~CSdoMeasHdrShow() override;

    void SetHeader(const TAG_MEAS_HEADER& header);
    void SetOscCount(int n);

    void OnInitDialog();
    int DoModal();
    int OnSave();
    bool OnOk();
    // Page commands and the choice of a row (tests call them as the controls do).
    void SetPage(int page);
    void ChooseRow(int row);
    void SortColumn(int column);
    QString CopyRows() const;

    // ---- set by the caller ----
    int m_bReadOnly = 0;
    int m_bOptionsLocked = 0;
    QString m_strPath;
    uint32_t m_nChannels = 0;
    QString m_strSysInfo;
    const TAG_SDO_FRAME* m_pFrames = nullptr; // not owned
    int m_nCurFrame = 1;                      // 1-based; read back after OK
    int m_bOpenDataFile = 0;
    int m_bParamsFromFile = 0;
    // The channel label of a frame (none: the kernel's label of the channel in the settings in
    // force); the program gives the labels of the file's own configuration (FileLabels).
    std::function<QString(uint32_t channel)> m_fnLabel;
    // The labels of the configuration the kernel read last (an oscillogram file's, read with its
    // heads), as the file names its channels: the name by the file's devices and numbering with
    // the channel's radio-module number; a channel beyond the file's count by its number. devices:
    // the file's device count.
    static std::function<QString(uint32_t channel)> FileLabels(CKernel& kernel, uint32_t channels, uint32_t devices);
    // Shows the system information text (the program's hardware information dialog).
    std::function<void(const QString& text)> m_fnHardInfo;

    // ---- made here ----
    QString m_strDataPath; // the data file that belongs to the oscillogram file
    int m_nFrameCount = 0;
    int m_nPage = 0;
    int m_nPageCount = 1;
    int m_nPageSize = 100;
    int m_nRows = 0;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
    TAG_MEAS_HEADER m_Header{};
    QString m_strComment, m_strObject, m_strOperator, m_strReference;
    uint32_t m_nHours = 0, m_nMinutes = 0;
    QString m_strStart, m_strEnd, m_strDataFile;

private:
    void FillPage();
    void UpdatePageControls();
    void ReadTexts();
    bool TextsModified() const;
    QString Label(uint32_t channel) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CKernel* m_pKernel = nullptr;
    QPlainTextEdit* m_pTexts[4] = {}; // object, operator, reference, comment
    QLineEdit* m_pHours = nullptr;
    QLineEdit* m_pMinutes = nullptr;
    QLineEdit* m_pCountEdit = nullptr;
    QLineEdit* m_pCur = nullptr;
    QLineEdit* m_pStart = nullptr;
    QLineEdit* m_pEnd = nullptr;
    QLineEdit* m_pDataFile = nullptr;
    QLineEdit* m_pPages = nullptr;
    QTableWidget* m_pList = nullptr;
    QComboBox* m_pPageCombo = nullptr;
    QSpinBox* m_pSpin = nullptr;
    QCheckBox* m_pOpenData = nullptr;
    QCheckBox* m_pParams = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pHardInfo = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pPrev = nullptr;
};
