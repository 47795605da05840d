// The file-merging dialog "Объединение файлов" without widgets: the ordered list of sources (one
// row per measurement: its data file and/or its oscillogram file, ordered by start time), the
// rules of which files may enter it (same channel count, start times in order and no overlap,
// oscillogram files of the same time as their row's data file), result names from a template,
// the enabled states of the controls, and OK, which merges the listed files (CFileMerger). The
// dialog window (CConcaten) shows this state and passes the operator's actions here.
#pragma once

#include "FileMerger.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CKernel;
class IFilterEnv;

class CConcatenModel
{
public:
    // ---- Control ids ----------------------------------------------------------------------
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;
    static constexpr int IDC_ADD = 1132;
    static constexpr int IDC_REPLACE = 1360;
    static constexpr int IDC_DELETE = 1134;
    static constexpr int IDC_KIND_DATA = 1472;
    static constexpr int IDC_KIND_SDO = 1473;
    static constexpr int IDC_KIND_BOTH = 1166;
    static constexpr int IDC_SET_TEMPLATE = 1120;
    static constexpr int IDC_FOLDER = 1452;
    static constexpr int IDC_MASK = 1453;
    static constexpr int IDC_TO_LIST = 1136;
    static constexpr int IDC_CONFIRM = 1454;
    static constexpr int IDC_TO_RESULT = 1121;
    static constexpr int IDC_LIST = 1105;
    static constexpr int IDC_DATA_RESULT = 1469;
    static constexpr int IDC_DATA_PATH = 1479;
    static constexpr int IDC_BROWSE_DATA = 1480;
    static constexpr int IDC_SDO_RESULT = 1470;
    static constexpr int IDC_SDO_PATH = 1366;
    static constexpr int IDC_BROWSE_SDO = 1122;

    // ---- Columns of the list ----------------------------------------------------------------
    enum Column {
        COL_KEY = 0,
        COL_DATA = 1,
        COL_DATA_START = 2,
        COL_DATA_STOP = 3,
        COL_DATA_LENGTH = 4,
        COL_DATA_STREAM = 5,
        COL_SDO = 6,
        COL_SDO_START = 7,
        COL_SDO_STOP = 8,
        COL_SDO_LENGTH = 9,
        COL_SDO_FRAMES_LENGTH = 10,
        COL_SDO_FRAMES = 11,
        COLUMNS = 12,
    };
    // The parts of a row.
    static constexpr int PART_DATA = 0;
    static constexpr int PART_SDO = 1;
    static constexpr int PART_BOTH = 2;
    // The kinds of sources handled.
    static constexpr int KIND_DATA = 0;
    static constexpr int KIND_SDO = 1;
    static constexpr int KIND_BOTH = 2;

    struct SRow {
        uint32_t nKey = 0; // start time of its data file, else of its oscillogram file
        std::array<QString, COLUMNS> cells;
        bool bSelected = false;
    };

    // The fields of the row being built and the descriptions of its two files.
    struct SFields {
        QString cells[COLUMNS];
        uint32_t nKey = 0;
        QString strDataDesc, strSdoDesc;
        SMergeHead dataHead, sdoHead;
    };

    CConcatenModel();

    // ---- Values exchanged with the controls ---------------------------------------------------
    QString m_strDataResult, m_strSdoResult;
    QString m_strFolder, m_strMask;
    int m_nKind = KIND_DATA;
    int m_bDataResult = 1;
    int m_bSdoResult = 0;
    int m_bConfirm = 0; // the state of 1454
    std::vector<SRow> m_arRows;
    int m_nWidth[COLUMNS] = {};     // the columns' widths as shown
    int m_nRemembered[COLUMNS] = {}; // their widths while hidden

    // ---- Interface -----------------------------------------------------------------------------
    void OnInitDialog();
    bool IsEnabled(int id) const;

    void OnAdd();
    void OnReplace();
    void OnDelete();
    void OnToList();
    void OnSetTemplate();
    void OnToResult();
    void OnBrowseData();
    void OnBrowseSdo();
    void OnDataResult();
    void OnOscResult();
    void OnKindChanged() { UpdateControls(); }
    void OnItemChanged() { UpdateControls(); }
    // Insert or keypad plus adds; Delete or keypad minus asks, then deletes; Ctrl+A selects all.
    enum Key { KEY_INSERT, KEY_PLUS, KEY_DELETE, KEY_MINUS, KEY_A, KEY_OTHER };
    void OnKeyDown(Key key, bool ctrl);
    void OnClose();
    // OK: the merge; true when the dialog closes (after the success box, or the box that says
    // where the results of a merge the operator ended stop).
    bool OnOK();
    // The text of that box.
    QString PartialText() const;

    // ---- Helpers (the list rules) --------------------------------------------------------------
    // Appends files to the list through the file dialog (adding), or replaces the files of the row
    // at *position (replacing); true when done (adding: always; replacing: when accepted).
    bool AddFiles(int* position, bool replacing);
    void FillTimes();
    int FindInsertPos(uint32_t key) const;
    bool CheckNeighbours(int position, bool replacing, bool oscillograms);
    bool CheckPair(const TAG_MEAS_HEADER& earlier, const TAG_MEAS_HEADER& later, const QString& earlierDesc,
                   const QString& laterDesc, uint32_t earlierChannels, uint32_t laterChannels);
    int FindRow(const QString& path, bool oscillograms) const;
    void PutRow(int row, int part, bool insert, bool select);
    void ClearFields(int part);
    void CountFiles();
    void ShowColumns(bool oscillograms);
    void UpdateControls();
    void SetFilter();
    // A result path from the template (without extension); unchanged when there is neither a
    // path nor a template folder.
    void MakeResultName(QString* path, bool data) const;
    // The start or stop of a measurement as the list shows it.
    static QString TimeText(uint32_t t);

    int SelectedCount() const;
    int DataRows() const { return m_nDataRows; }
    int SdoRows() const { return m_nSdoRows; }

    SFields m_Fields;
    QString m_strFilter, m_strExt; // the file dialog of the current kind
    IFilterEnv* m_pEnv = nullptr;  // the program's environment unless set otherwise
    CFileMerger m_Merger;

private:
    CKernel* Kernel() const;
    // Reads a file's head into the fields of a part; false when it cannot be read.
    bool ReadPart(const QString& path, int part);
    // The description of a listed row's part: its name, start and stop cells.
    QString RowDesc(int row, bool oscillograms) const;
    void DeleteRow(int row);
    void SelectOnly(int row);
    void Enable(int id, bool on) { m_Enabled[id] = on; }
    bool m_bShown[2] = {true, false}; // the columns of the data and oscillogram parts are shown
    int m_nDataRows = 0, m_nSdoRows = 0;
    std::map<int, bool> m_Enabled;
};
