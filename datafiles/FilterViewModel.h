// The stored-data list view without its widgets: one measured-data file shown page by page as a
// list of hits. It reads the file itself (the heads, the configuration image through the kernel,
// a scan of the record stream for the page starts and the gain changes, the paired oscillogram
// file's frame list) and one page at a time into rows of cell texts; it sorts the rows, deletes
// rows, saves the file without the deleted hits (with a reduced oscillogram file), builds the
// clipboard text, and keeps the title. Every count and length is checked against the files.
// The window (CFilterView) shows the rows and passes the operator's commands here.
#pragma once

#include "HitColumns.h"
#include "HitScales.h"
#include "OscFrameTable.h"

#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "kernel/KernelRecords.h"
#include "platform/Win.h"
#include "views/LengthUnits.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CKernel;
class IFilterEnv;
class QFile;
class QFileDevice;

// The progress window of a long file operation, as the view shows it.
class IFilterProgress
{
public:
    virtual ~IFilterProgress() = default;
    // Shows the window with its caption; false when it could not be shown (the work goes on).
    virtual bool Open(UINT captionId) = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetPos(int percent) = 0; // lets waiting messages through
    virtual bool IsCancelled() = 0;
    virtual void ClearCancel() = 0;
    virtual void Close() = 0;
};

// One row of the list: the hit's number in the file (its item data), its channel and the texts
// of the shown columns.
struct SHitRow {
    LPARAM nItem = 0;
    uint16_t wChannel = 0;
    QStringList cells;
};

class CFilterViewModel : public IListSortAccess
{
public:
    CFilterViewModel(const QString& dataPath, int viewNumber, int readGeneral, int openOsc);

    // ---- Loading ------------------------------------------------------------------------------
    // full: reads the whole file and shows the current page; otherwise shows the current page of
    // the file already scanned. TRUE on success.
    BOOL LoadData(BOOL full);
    // Rebuilds the columns and shows the current page again.
    BOOL ReloadData();
    // The columns from the export settings.
    void BuildColumns();
    // Formats a hit into the next row (item data = its number in the file); none for a channel
    // the file does not have. TRUE.
    BOOL InsertRecord(const TAG_EV_DATA_OUT& hit, int row);
    QString CellText(int code, const TAG_EV_DATA_OUT& hit, LPARAM number, const QString& date,
                     const QString& time) const;
    QString FlagsText(const TAG_EV_DATA_OUT& hit) const;
    // The channel name the view shows for a 0-based channel.
    QString ChannelText(uint32_t channel) const;

    // ---- List -----------------------------------------------------------------------------------
    int RowCount() const { return int(m_arRows.size()); }
    int ColumnCount() const { return int(m_arColumns.size()); }
    // The row holding the hit of ordinal (0-based over the file), -1 when there is none.
    int FindHitItem(uint32_t ordinal) const;
    int FindItem(LPARAM lParam) const override;
    QString GetItemText(int item, int column) const override;
    // A click on a column header: sorts by it, ascending unless it was already the sort column.
    void OnColumnClick(int column);
    void SortRows();
    // The channel a row's colour is taken from.
    uint32_t RowChannel(int row) const;
    // A column's width changed by the operator: stored in the export settings for every view.
    void OnColumnWidth(int column, int width);

    // ---- Commands -------------------------------------------------------------------------------
    // Page navigation: asks about unsaved deletions first. TRUE when the page was shown.
    BOOL OnNextPage() { return GoToPage(m_nCurPage + 1); }
    BOOL OnPrevPage() { return m_nCurPage > 0 ? GoToPage(m_nCurPage - 1) : FALSE; }
    BOOL OnPageSelChange(int page);
    BOOL GoToPage(uint32_t page);
    // Deletes the rows given (in any order); returns the row to select afterwards (-1 none).
    int DeleteRows(std::vector<int> rows);
    // Save: asks for the output names, writes the copy, offers to load it.
    void OnSave();
    // Writes the file without the deleted hits to outData and, when outSdo is not empty, the kept
    // oscillogram frames to outSdo. TRUE on success.
    BOOL SaveCopy(const QString& outData, const QString& outSdo);
    // False (after the message) when an output would replace the view's file or its oscillogram
    // file, or when the data and oscillogram outputs are one file; an empty name is no output.
    bool CheckResults(const QString& data, const QString& sdo) const;
    // Load: another file, through the header dialog.
    void OnLoad();
    // The header dialog over the view's settings record.
    void OnHeader();
    // The file in the ordinary data windows.
    void OnOpen();
    // The oscillogram of a row; TRUE when it was shown (the view then minimises).
    BOOL OnDblClk(int row);
    // The clipboard text of the given rows (in list order) with the header line; ';' for CSV, a
    // tab otherwise.
    QString CopyText(const std::vector<int>& rows, bool csv) const;
    // Close: asks about unsaved deletions (saving first on Yes). TRUE when the view closes.
    BOOL OnClose();
    // Ends the view: final releases what it holds; the frame is told in every case.
    void CloseView(BOOL final);

    int PageCount() const { return int(m_nPages); }
    bool IsNextEnabled() const { return m_bNextEnabled; }
    bool IsPrevEnabled() const { return m_nCurPage != 0; }

    // ---- State ----------------------------------------------------------------------------------
    QString m_strDataPath;
    QString m_strOutData, m_strOutSdo, m_strFltFile; // command-line filtering
    uint64_t m_nFileLength = 0;
    int m_nViewNum = 0;
    QString m_strTitle;
    std::vector<SHitRow> m_arRows;
    COscFrameTable m_Osc; // the paired oscillogram file (its path and frames)
    TAG_MEAS_HEADER m_MeasHdr;
    QString m_strSysInfo;
    CHitScales m_Scales;
    std::vector<UINT> m_arrChan1, m_arrChan2, m_arrChan3;
    uint32_t m_nChannels = 0;
    char m_szSep[4] = {};
    uint32_t m_nStartTime = 0;
    uint32_t m_nCurPage = 0;
    std::vector<uint64_t> m_arPages; // file position of the first record of each page
    uint32_t m_nPages = 0;
    uint32_t m_nPageSize = 1000;
    QString m_strPrevPath, m_strCurPath;
    uint64_t m_nFirstRecord = 0;
    int m_bUnsaved = 0;
    int m_bClosing = 0;
    int m_bReadGeneral = 0;
    int m_bOpenOsc = 0;
    int m_bListReady = 1;
    int m_nSortColumn = -1;
    int m_bAscending = 1;
    std::vector<uint64_t> m_arGainPos; // payload positions of the gain-change records
    CLengthUnits m_LengthUnits;
    std::vector<zk::hitcolumns::SColumn> m_arColumns;
    bool m_bNextEnabled = false;
    bool m_bDamaged = false; // the record stream ended at a damaged record

    IFilterEnv* m_pEnv = nullptr;          // the program's environment unless set otherwise
    IFilterProgress* m_pProgress = nullptr; // the window's progress, null for none

    // Called after every load, so that the window shows the new rows and title.
    std::function<void()> m_fnLoaded;

    // The oscillogram file next to the data file with the stored name, else the stored path:
    // 0 neither exists, 1 one of them, 2 both.
    static int FindLinkedFile(const QString& current, const QString& dataName, const QString& sdoName,
                              QString* out);

    // True when the operator confirmed ending a long operation after the progress window's
    // Cancel (No, the default, clears the Cancel). Asked by the load and by the filter pass.
    bool CancelConfirmed();

private:
    CKernel* Kernel() const;
    // A file error through the kernel.
    void FileError(const QString& path, const QFileDevice& file, int osError) const;
    // Asks about unsaved deletions before they are given up; TRUE to go on.
    BOOL ConfirmDiscard();
    BOOL FailLoad();
    // The steps of a full load.
    bool ReadHeads(QFile& file);
    bool ScanPages(QFile& file);
    bool ReadChannelData();
    void PairOscillograms();
    // Shows the current page from the open file (positioned anywhere).
    bool ReadPage(QFile& file);
    void ApplyCommand(const TAG_CH_INFO_OUT& cmd);
    void MakeTitle();

    int m_nLastProgress = -1;
};
