// The synchronised text view: a modeless window that lists the hits as text while they are
// acquired, one row per hit and one column per hit parameter chosen in the system set-up. It takes
// every finished block of the kernel (inside the block notice, while the acquisition thread waits
// for it), the located hits of a location group, or the hits of an event of a stored file; in the
// static mode each block replaces the list with one row per channel and four statistics rows.
// Rows sort by any column and copy to the clipboard as CSV or tab-separated text; its placement
// is kept in configuration block 254.
#pragma once

#include "SyncRows.h"
#include "SyncStat.h"

#include "kernel/KernelRecords.h"
#include "platform/MsgBox.h"
#include "platform/Win.h"
#include "views/LengthUnits.h"

#include <QDialog>

#include <functional>
#include <vector>

class CKernel;
class QTableView;

#pragma pack(push, 1)
// Configuration block 254: the view's normal rectangle and how it was shown.
struct TAGSyncViewPlace {
    int32_t nLeft;
    int32_t nTop;
    int32_t nRight;
    int32_t nBottom;
    uint8_t nShow; // 0 normal, 1 minimised, 2 maximised, 3 hidden
};
static_assert(sizeof(TAGSyncViewPlace) == 17);
#pragma pack(pop)

class CSyncView : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_LIST = 1359;
    static constexpr UINT PLACE_BLOCK = 254;
    static constexpr int32_t NO_VALUE = int32_t(0xC46535FF);
    static constexpr int32_t NOT_LOCATED = int32_t(0xC46535FE);

    // Everything a hit row's cells are made of.
    struct SHitCells {
        TAG_EV_DATA_OUT hit{};
        SSyncParams params;
        int nRow = 0;          // row index at the moment the row is written
        long nNumber = -1;     // oscillogram number, -1 none
        uint32_t nStart = 0;   // start time, seconds
        QString strDate, strTime, strChannel;
        double dThreshold = 0; // channel threshold, dB
        QString strType;       // "имп."
        const CLengthUnits* pUnits = nullptr;
    };
    // The text of a hit row's cell in the column of a code.
    static QString HitCell(int code, const SHitCells& c);
    static QString LengthCell(int32_t mm, const CLengthUnits& units);
    static QString LocAmpCell(const TAG_EV_DATA_OUT& h);
    static QString TimeDiffCell(const TAG_EV_DATA_OUT& h);
    static QString FlagsCell(const TAG_EV_DATA_OUT& h, long number);
    // The columns of the set-up's column words (word c is the column of code c) with a location
    // type (-1 none), in list order, and the header string of each.
    static std::vector<int> ColumnCodes(const uint32_t* words, int locType);
    static uint32_t HeaderId(int code, int locType, int systemType);

    explicit CSyncView(CKernel& kernel, QWidget* parent = nullptr);
    ~CSyncView() override;

    // Caption, columns and the list's styles; TRUE.
    BOOL Create();
    void CreateColumns();
    void SetLocColumns(int locType);
    void QueryStart();
    void SetStartTime(uint32_t seconds) { m_nStartTime = seconds; }
    // Appends rows: of the given hits, or of the kernel's current block when there are none. The
    // key of the first row added, 0 when none (and for kernel blocks).
    int AddRecords(const TAG_EV_DATA_OUT* hits, int count, int select, const long* numbers);
    void AddEventHits(const TAG_EV_DATA_OUT* hits, int count, int key, const long* numbers);
    int RestoreState();
    int SaveState();
    void CopyToClipboard(int csv);
    int FindRowByKey(int key) const { return m_Rows.FindKey(key); }

    // The frame's date and time formatting and its oscillogram opener (index, 0-based; true when
    // the oscillogram is shown).
    std::function<void(const TAG_EV_DATA_OUT&, QString*, QString*)> m_fnFormatTime;
    std::function<bool(int)> m_fnOpenOsc;

    CSyncRows& Rows() { return m_Rows; }
    QTableView* List() const { return m_pList; }
    int GetPageSize() const { return int(m_nPageSize); }
    int GetSortColumn() const { return m_nSortColumn; }
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    // A click on a column's header.
    void OnColumnClick(int column);
    void OnDoubleClick();
    void ShowContextMenu(const QPoint& global);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    SHitCells Cells(const TAG_EV_DATA_OUT& h, int row, long number);
    CSyncRows::SRow FormatHitRow(const TAG_EV_DATA_OUT& h, int row, long number);
    CSyncRows::SRow StatRow(const CSyncStat::SRow& row);
    void AddColumn(int code);
    void ApplyWidths();
    void OnWidthsChanged();
    uint32_t* ColumnWords() const;

    CKernel& m_Kernel;
    CSyncRows m_Rows;
    QTableView* m_pList = nullptr;
    int m_nNextKey = 0;
    int m_nSortColumn = -1;
    int m_nSortDir = 1;
    uint32_t m_nStartTime = 0;
    std::vector<uint32_t> m_ReadPos; // per channel, empty until the first QueryStart
    bool m_bStarted = false;
    CSyncStat m_Stat;
    uint32_t m_nChannels = 0;
    uint32_t m_nPageSize = 100;
    int m_nLocType = -1;
    bool m_bBuilding = false;
    CLengthUnits m_Units;
};
