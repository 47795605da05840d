/*
 * Lists hits as text rows, taken either from the kernel's current block or from records handed in
 * by a caller. Column codes tie everything together: the kernel's export record says which columns
 * are on and how wide, CSyncRows keeps the codes, and each cell is formatted by its code. Create
 * builds the columns, QueryStart opens a new series and AddRecords appends rows while holding the
 * list to a page; in static mode it replaces the list with the first hit of each shown channel and
 * the statistics rows. AddEventHits later rewrites rows found by their key. Placement is saved to
 * and restored from a configuration block.
 */
#include "SyncView.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "views/PlacementRect.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace
{

// One 32-bit word per code follows from here, so code 5 lies at 1548 + 5 * 4 = 1568. The low half
// of a word switches the column on, the high half is its width in pixels.
constexpr uint32_t kColumnWordsOffset = 1548; // word of code 0 in the export record's view group

// The hit columns in their list order, with their header strings.
struct Column {
    int code;
    uint32_t header;
};
// The location codes 20 to 24 are left out on purpose: they are appended after these columns, and
// SetLocColumns relies on finding them at the end.
constexpr Column kColumns[] = {
    {0, zk::ids::IDS_PAR_NUMBER},       {1, zk::ids::IDS_PAR_DATE},
    {2, zk::ids::IDS_PAR_TIME},         {3, viewstr::IDS_TIME_SEC},
    {4, dwnd::IDS_CHANNEL},      {5, zk::ids::IDS_PAR_AMP_ADC},
    {6, wnds::IDS_PAR_AMP_MKV},       {26, dwnd::IDS_THRESHOLD},
    {7, zk::ids::IDS_PAR_AMP_DB},       {8, dwnd::IDS_P_AMP_RMS},
    {9, zk::ids::IDS_PAR_AMAX_ARMS},    {10, dwnd::IDS_P_AMP_COUNTS},
    {25, dwnd::IDS_P_LN_AMP_COUNTS},  {11, zk::ids::IDS_PAR_ENERGY_ADC},
    {12, wnds::IDS_PAR_ENERGY},   {13, zk::ids::IDS_PAR_ENERGY_DB},
    {14, dwnd::IDS_P_MARSE},       {15, zk::ids::IDS_PAR_DURATION},
    {16, zk::ids::IDS_PAR_RISE},        {17, zk::ids::IDS_PAR_COUNTS},
    {18, wnds::IDS_PAR_COUNTS_DUR}, {19, zk::ids::IDS_COL_FLAGS},
    {27, zk::ids::IDS_COL_KIND},
};

// The location columns of a location type.
std::vector<int> LocationCodes(int locType)
{
    // A negative type means that no location is set up, which is the state after Create.
    if (locType < 0)
        return {};
    if (locType == 6)
        return {20};
    // Type 0 has one coordinate, type 5 three and the types not named here two, each followed by
    // codes 23 and 24.
    if (locType == 0)
        return {20, 23, 24};
    if (locType == 5)
        return {20, 21, 22, 23, 24};
    return {20, 21, 23, 24};
}

bool ColumnOn(const uint32_t* words, int code)
{
    // Without an export record every column counts as off.
    return words && (words[code] & 0xFFFFu) != 0;
}

} // namespace

// ---- cells ------------------------------------------------------------------------------------------------

QString CSyncView::LengthCell(int32_t mm, const CLengthUnits& units)
{
    // The two marker values are tested first, as they would otherwise be printed as lengths.
    if (mm == NOT_LOCATED)
        return QStringLiteral("*****");
    if (mm == NO_VALUE)
        return QString();
    return units.FormatLength(double(mm), 0);
}

QString CSyncView::LocAmpCell(const TAG_EV_DATA_OUT& h)
{
    // The first result value also tells whether the hit was located at all, so it is checked
    // before the amplitude fields are used.
    if (h.nResult[0] == NOT_LOCATED)
        return QStringLiteral("***");
    if (h.nResult[0] == NO_VALUE)
        return QString();
    // The low four bits of wFlagsB are the marks FlagsCell shows; the level is in the bits above
    // them.
    const int level = h.wFlagsB >> 4;
    if (level == 0)
        return QString();
    // The attenuation is held in tenths: level 60 with 125 reads "60(12.5)", and level 60 with 0
    // just "60".
    return h.wLocAtten != 0 ? QString::asprintf("%d(%.1f)", level, h.wLocAtten / 10.0) : QString::number(level);
}

QString CSyncView::TimeDiffCell(const TAG_EV_DATA_OUT& h)
{
    if (h.nResult[0] == NOT_LOCATED)
        return QStringLiteral("***");
    if (h.nResult[0] == NO_VALUE)
        return QString();
    return QString::number(h.wLocTime);
}

// Joins the arrow marks, the A and D marks and the number. With wFlags set, only bit 0 set in
// wFlagsB, bit 0 of wFlagsA clear and number 12 the cell reads "<++>A - 12". OnDoubleClick
// collects the digits of this text to get the number back, so no other part may contain a digit.
QString CSyncView::FlagsCell(const TAG_EV_DATA_OUT& h, long number)
{
    QString n;
    // -1 says that the caller has no number; an "O" then shows that bit 1 of wFlagsB is set. A
    // number of 0 is shown like a missing one.
    if (number == -1)
        n = (h.wFlagsB & 2u) ? QStringLiteral("O") : QStringLiteral(" -");
    else
        n = number != 0 ? QString::number(number) : QStringLiteral(" -");
    QString cell;
    if (h.wFlags != 0) {
        cell += (h.wFlagsB & 8u) ? QStringLiteral("<-") : QStringLiteral("<+");
        cell += (h.wFlagsA & 1u) ? QStringLiteral("->") : QStringLiteral("+>");
    }
    cell += (h.wFlagsB & 1u) ? QStringLiteral("A") : QStringLiteral("- ");
    cell += (h.wFlagsB & 4u) ? QStringLiteral("D") : QStringLiteral(" - ");
    return cell + n;
}

QString CSyncView::HitCell(int code, const SHitCells& c)
{
    const SSyncParams& p = c.params;
    // The hit's own flags decide how many decimals its duration and rise time get.
    const int digits = zk::records::ExtractTimeDigit(c.hit.wFlags);
    switch (code) {
    case 0:
        // Rows are counted from 0 but shown from 1.
        return QString::number(c.nRow + 1);
    case 1:
        return c.strDate;
    case 2:
        return c.strTime;
    case 3:
        // The signed cast lets a hit from before the start appear as negative: second 990 with a
        // start at 1000 gives -10.
        return QString::number(int32_t(c.hit.Time.nSec - c.nStart));
    case 4:
        return c.strChannel;
    case 5:
        return QString::number(p.nAmp);
    case 6:
        return QString::asprintf("%.1f", p.dAmpMkV);
    case 26:
        return QString::asprintf("%.1f", c.dThreshold);
    case 7:
        return QString::asprintf("%.1f", p.dAmpDb);
    case 8:
        return QString::asprintf("%.1f", p.dRmsMkV);
    case 9:
        return QString::asprintf("%.1f", p.dPeakRms);
    case 10:
        return QString::asprintf("%.3f", p.dAmpCounts);
    case 25:
        return QString::asprintf("%.5f", p.dLnAmpCounts);
    case 11:
        return QString::asprintf("%.2e", p.dEnergyAdc);
    case 12:
        return QString::asprintf("%.2e", p.dEnergyJ);
    case 13:
        return QString::asprintf("%.1f", p.dEnergyDb);
    case 14:
        return QString::asprintf("%.1f", p.dMarse);
    case 15:
        return QString::number(p.dDuration, 'f', digits);
    case 16:
        return QString::number(p.dRise, 'f', digits);
    case 17:
        return QString::number(uint32_t(p.nCounts));
    case 18:
        return QString::number(uint32_t(RoundToInt(p.dFrequency)));
    case 19:
        return FlagsCell(c.hit, c.nNumber);
    case 27:
        return c.strType;
    case 20:
    case 21:
    case 22:
        // Codes 20, 21 and 22 select result values 0, 1 and 2; without units there is nothing to
        // format them with and the cell stays empty.
        return c.pUnits ? LengthCell(c.hit.nResult[code - 20], *c.pUnits) : QString();
    case 23:
        return LocAmpCell(c.hit);
    case 24:
        return TimeDiffCell(c.hit);
    default:
        return QString();
    }
}

// Returns the codes switched on, ordinary columns first and location columns last, whatever the
// order of the words.
std::vector<int> CSyncView::ColumnCodes(const uint32_t* words, int locType)
{
    std::vector<int> codes;
    for (const Column& c : kColumns)
        if (ColumnOn(words, c.code))
            codes.push_back(c.code);
    for (int code : LocationCodes(locType))
        if (ColumnOn(words, code))
            codes.push_back(code);
    return codes;
}

// Codes whose header depends on the system or location type are settled first, so the table's
// entry for code 18 is not reached. An unknown code gives 0.
uint32_t CSyncView::HeaderId(int code, int locType, int systemType)
{
    switch (code) {
    case 18:
        return systemType == 6 || systemType == 7 ? zk::ids::IDS_PAR_FREQUENCY : wnds::IDS_PAR_COUNTS_DUR;
    case 20:
        return locType == 6 ? zk::ids::IDS_COL_PACK_NUM : zk::ids::IDS_COL_X;
    case 21:
        return zk::ids::IDS_COL_Y;
    case 22:
        return zk::ids::IDS_COL_Z;
    case 23:
        return zk::ids::IDS_COL_LOC_AMP;
    case 24:
        return zk::ids::IDS_PAR_DT;
    default:
        break;
    }
    for (const Column& c : kColumns)
        if (c.code == code)
            return c.header;
    return 0;
}

// ---- the window -----------------------------------------------------------------------------------------------

CSyncView::CSyncView(CKernel& kernel, QWidget* parent) : QDialog(parent), m_Kernel(kernel)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    m_pList = new QTableView(this);
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setModel(&m_Rows);
    // SelectedRows asks for rows selected across all their columns, so selection has to go by
    // whole rows.
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(false);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    // Dragging a header changes only the visual order; codes, cells, widths and copied text keep
    // the logical one.
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->horizontalHeader()->setHighlightSections(false);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_pList);
    resize(614, 302);
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionClicked, this, &CSyncView::OnColumnClick);
    // The signal also comes when the code itself sets a width, which is why OnWidthsChanged looks
    // at m_bBuilding.
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { OnWidthsChanged(); });
    connect(m_pList, &QTableView::doubleClicked, this, [this] { OnDoubleClick(); });
    connect(m_pList, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowContextMenu(m_pList->viewport()->mapToGlobal(p)); });
}

CSyncView::~CSyncView() = default;

BOOL CSyncView::Create()
{
    setWindowTitle(zk::LoadString(desk::IDS_SYNC_TITLE));
    m_nLocType = -1;
    CreateColumns();
    return TRUE;
}

// Points straight into the kernel's export record, so what OnWidthsChanged writes through it
// changes that record. Null when the kernel has none.
uint32_t* CSyncView::ColumnWords() const
{
    auto* info = static_cast<uint8_t*>(m_Kernel.H_GetExportInfo());
    return info ? reinterpret_cast<uint32_t*>(info + kColumnWordsOffset) : nullptr;
}

void CSyncView::CreateColumns()
{
    // While the columns are rebuilt, resize signals must not write half-applied widths over the
    // stored ones.
    m_bBuilding = true;
    const std::vector<int> codes = ColumnCodes(ColumnWords(), m_nLocType);
    QStringList headers;
    const int system = m_Kernel.GetSystemType();
    for (int code : codes)
        headers << zk::LoadString(HeaderId(code, m_nLocType, system));
    m_Rows.SetColumns(codes, headers);
    // No column counts as sorted now, so the next header click sorts ascending.
    m_nSortColumn = -1;
    m_nSortDir = 1;
    ApplyWidths();
    m_bBuilding = false;
}

void CSyncView::ApplyWidths()
{
    const uint32_t* words = ColumnWords();
    const std::vector<int>& codes = m_Rows.Codes();
    for (size_t i = 0; i < codes.size(); ++i) {
        // A word of 0x00500001 means shown and 80 pixels wide; a stored width of 0 falls back to
        // 50.
        const uint32_t width = words ? words[codes[i]] >> 16 : 0;
        m_pList->setColumnWidth(int(i), width != 0 ? int(width) : 50);
    }
}

void CSyncView::SetLocColumns(int locType)
{
    // The location columns go and come back for the type; the other columns and the rows stay.
    m_nLocType = locType;
    std::vector<int> codes = m_Rows.Codes();
    QStringList headers = m_Rows.Headers();
    // Strips the old location columns from the end, which works because they are always appended
    // last; code 25 is outside the range and stays.
    while (!codes.empty() && codes.back() >= 20 && codes.back() <= 24) {
        codes.pop_back();
        headers.removeLast();
    }
    const uint32_t* words = ColumnWords();
    for (int code : LocationCodes(locType))
        if (ColumnOn(words, code)) {
            codes.push_back(code);
            headers << zk::LoadString(HeaderId(code, locType, m_Kernel.GetSystemType()));
        }
    m_bBuilding = true;
    m_Rows.SetColumns(codes, headers);
    ApplyWidths();
    m_bBuilding = false;
}

void CSyncView::OnWidthsChanged()
{
    if (m_bBuilding)
        return;
    uint32_t* words = ColumnWords();
    if (!words)
        return;
    const std::vector<int>& codes = m_Rows.Codes();
    // Stores the widths of all shown columns and keeps their low half at 1, so they stay switched
    // on: 80 pixels become 0x00500001. Words of columns not shown are left as they are.
    for (size_t i = 0; i < codes.size(); ++i)
        words[codes[i]] = uint32_t(m_pList->columnWidth(int(i)) & 0xFFFF) << 16 | 1u;
}

// Has to run before kernel blocks are accepted, since it sizes the read positions by channel and
// sets m_bStarted.
void CSyncView::QueryStart()
{
    m_Rows.Clear();
    m_nPageSize = m_Kernel.H_GetPageSize();
    // A page of 0 would leave no room for any row, so 100 is used.
    if (m_nPageSize == 0)
        m_nPageSize = 100;
    m_nNextKey = 0;
    m_nChannels = m_Kernel.H_GetMaxChannel();
    m_ReadPos.assign(m_nChannels, 0);
    m_bStarted = true;
    if (m_nChannels != 0)
        m_Stat.QueryStart();
}

CSyncView::SHitCells CSyncView::Cells(const TAG_EV_DATA_OUT& h, int row, long number)
{
    SHitCells c;
    c.hit = h;
    c.params = CSyncStat::KernelParams(m_Kernel, h);
    c.nRow = row;
    c.nNumber = number;
    c.nStart = m_nStartTime;
    // Without a formatter the date and time cells stay empty.
    if (m_fnFormatTime)
        m_fnFormatTime(h, &c.strDate, &c.strTime);
    c.strChannel = m_Kernel.H_GetChanString(h.wChannel, 0, 1, -1);
    c.dThreshold = m_Kernel.H_GetChanneldBThresh(h.wChannel);
    c.strType = zk::LoadString(zk::ids::IDS_HIT_KIND);
    c.pUnits = &m_Units;
    return c;
}

// Gives the row the next key but does not advance it; AddRecords does that once the row is taken.
CSyncRows::SRow CSyncView::FormatHitRow(const TAG_EV_DATA_OUT& h, int row, long number)
{
    const SHitCells c = Cells(h, row, number);
    CSyncRows::SRow r;
    r.nKey = m_nNextKey;
    // Cells follow the order of the codes, because the model finds a cell by its column position.
    for (int code : m_Rows.Codes())
        r.cells << HitCell(code, c);
    return r;
}

CSyncRows::SRow CSyncView::StatRow(const CSyncStat::SRow& row)
{
    CSyncRows::SRow r;
    const std::vector<int>& codes = m_Rows.Codes();
    for (size_t i = 0; i < codes.size(); ++i) {
        const QString cell = CSyncStat::Cell(codes[i], row);
        // The label shares the first column with that column's own value, whichever column comes
        // first.
        r.cells << (i == 0 ? CSyncStat::Label(row.nKind) + cell : cell);
    }
    return r;
}

// Without hits the kernel's current block is read, otherwise the given records are appended. For
// given records the result is the key of the first row added, which AddEventHits can use to find
// the rows again; for a kernel block it is 0.
int CSyncView::AddRecords(const TAG_EV_DATA_OUT* hits, int count, int select, const long* numbers)
{
    const bool kernelBlock = !hits || count <= 0;
    CDataMan* dm = nullptr;
    if (kernelBlock) {
        dm = m_Kernel.GetDataManPtr();
        // A hidden window, or one before QueryStart, passes the block over entirely, so it does
        // not enter the statistics either.
        if (!isVisible() || !m_bStarted || !dm)
            return 0;
        count = int(std::min<size_t>(dm->m_nArrivalCount, dm->m_arArrival.size()));
        if (count == 0)
            return 0;
    }
    const bool statics = m_Kernel.H_IsSyncStatic() != 0;
    const int rows = m_Rows.rowCount();
    const int page = int(m_nPageSize);
    int drop = 0;
    int skip = 0;
    // Keeps the list to one page. With a page of 100 and 90 rows, 30 new hits drop the 20 oldest
    // rows; 250 new hits drop all the rows and also skip the first 150 hits, leaving the last 100.
    const int over = rows + count - page;
    if (over > 0) {
        drop = over;
        if (drop >= page) {
            drop = page;
            skip = count - page;
        }
    }
    // Static mode starts each block with an empty list, which also removes the previous statistics
    // rows.
    if (kernelBlock && statics) {
        drop = rows;
        skip = 0;
    }
    const bool hide = drop > 0;
    if (hide)
        m_pList->setUpdatesEnabled(false);
    m_Rows.RemoveFirst(std::min(drop, rows));

    std::vector<CSyncRows::SRow> added;
    int first = 0;
    int rowIndex = m_Rows.rowCount();
    if (kernelBlock) {
        // The arrival list names only channels; the n-th mention of a channel stands for the n-th
        // hit in its buffer. Arrivals 3, 1, 3 read hit 0 of channel 3, hit 0 of channel 1 and hit
        // 1 of channel 3, so the counting starts again with each block.
        std::fill(m_ReadPos.begin(), m_ReadPos.end(), 0u);
        std::vector<TAG_EV_DATA_OUT> blockHits;
        for (int i = 0; i < count; ++i) {
            const uint32_t ch = dm->m_arArrival[size_t(i)];
            if (ch >= m_ReadPos.size() || ch >= dm->m_arHitBuf.size() || ch >= dm->m_arHitCount.size())
                continue;
            if (!m_Kernel.H_IsShowedChannel(int(ch)))
                continue;
            uint32_t& pos = m_ReadPos[ch];
            // An arrival beyond the hits held for its channel has no record to show.
            if (pos >= dm->m_arHitCount[ch] || !dm->m_arHitBuf[ch])
                continue;
            const TAG_EV_DATA_OUT& h = dm->m_arHitBuf[ch][pos];
            // All hits of shown channels enter the statistics, although the list gets just the
            // first one of each channel.
            if (statics)
                blockHits.push_back(h);
            if (i >= skip && (!statics || pos == 0)) {
                added.push_back(FormatHitRow(h, rowIndex++, -1));
                ++m_nNextKey;
            }
            // Moves on even when the hit is not listed; otherwise the channel's next arrival would
            // read the same record again.
            ++pos;
        }
        if (statics)
            m_Stat.AddHits(blockHits.data(), blockHits.size(),
                           [this](const TAG_EV_DATA_OUT& h) { return CSyncStat::KernelParams(m_Kernel, h); });
    } else {
        if (select)
            m_pList->clearSelection();
        for (int i = skip; i < count; ++i) {
            // Skipped hits get no key, so the key returned belongs to the first hit that really
            // got a row.
            if (added.empty())
                first = m_nNextKey;
            added.push_back(FormatHitRow(hits[i], rowIndex++, numbers ? numbers[i] : -1));
            ++m_nNextKey;
        }
    }
    // Taken before appending, as this is the index the first new row will have.
    const int firstNew = m_Rows.rowCount();
    const int addedCount = int(added.size());
    m_Rows.Append(std::move(added));
    if (!kernelBlock && select && addedCount > 0) {
        std::vector<int> rowsAdded;
        for (int r = firstNew; r < firstNew + addedCount; ++r)
            rowsAdded.push_back(r);
        SelectRows(rowsAdded);
    }
    if (statics) {
        // Sorted before the statistics rows are appended, so those stay at the bottom; without a
        // channel column the hits stay in arrival order.
        const int channel = m_Rows.FindCode(4);
        if (channel >= 0)
            m_Rows.Sort(channel, true);
        std::vector<CSyncRows::SRow> stats;
        for (const CSyncStat::SRow& s : m_Stat.Rows())
            stats.push_back(StatRow(s));
        m_Rows.Append(std::move(stats));
    }
    if (hide)
        m_pList->setUpdatesEnabled(true);
    m_pList->scrollToBottom();
    return first;
}

// Formats rows again from updated records, beginning at the row with the key and going on by
// position, so the rows must still lie together in the order they were added. Keys are left as
// they are, and the update ends at the last row of the list.
void CSyncView::AddEventHits(const TAG_EV_DATA_OUT* hits, int count, int key, const long* numbers)
{
    if (!hits || count <= 0)
        return;
    const int r = m_Rows.FindKey(key);
    // A row that has left the list, for instance through the page limit, is no longer found and
    // nothing is changed.
    if (r < 0)
        return;
    for (int i = 0; i < count && r + i < m_Rows.rowCount(); ++i) {
        CSyncRows::SRow& row = m_Rows.Row(r + i);
        const SHitCells c = Cells(hits[i], r + i, numbers ? numbers[i] : -1);
        for (int col = 0; col < int(m_Rows.Codes().size()); ++col)
            row.cells[col] = HitCell(m_Rows.Codes()[size_t(col)], c);
        m_Rows.RowChanged(r + i);
    }
}

// ---- selection, sorting, clipboard ------------------------------------------------------------------------

std::vector<int> CSyncView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_pList->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection model promises no order, while copying and the double click need the rows from
    // top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CSyncView::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int r : rows)
        if (r >= 0 && r < m_Rows.rowCount())
            selection.select(m_Rows.index(r, 0), m_Rows.index(r, std::max(0, m_Rows.columnCount() - 1)));
    // The rows are gathered into one selection and applied in a single step that replaces the
    // previous one.
    m_pList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CSyncView::OnColumnClick(int column)
{
    // A second click on the same column turns the direction round; another column starts
    // ascending.
    m_nSortDir = column == m_nSortColumn ? -m_nSortDir : 1;
    m_nSortColumn = column;
    // The selection follows its rows.
    std::vector<int> keys;
    // Sorting changes the row numbers, so the selection is remembered by key and looked up again
    // afterwards.
    for (int r : SelectedRows())
        keys.push_back(m_Rows.Row(r).nKey);
    m_Rows.Sort(column, m_nSortDir > 0);
    std::vector<int> rows;
    for (int r = 0; r < m_Rows.rowCount(); ++r)
        if (std::find(keys.begin(), keys.end(), m_Rows.Row(r).nKey) != keys.end())
            rows.push_back(r);
    SelectRows(rows);
    if (!rows.empty())
        m_pList->scrollTo(m_Rows.index(rows.front(), 0));
}

void CSyncView::CopyToClipboard(int csv)
{
    if (m_Rows.columnCount() == 0)
        return;
    // Only selected rows are copied, below the header line. The limit grows with the page: 100
    // rows allow 25600 characters.
    const QString text =
        m_Rows.Text(SelectedRows(), csv ? QLatin1Char(';') : QLatin1Char('\t'), qsizetype(m_nPageSize) * 256);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void CSyncView::OnDoubleClick()
{
    // Only an oscillogram file that is loaded has the numbered oscillograms to show.
    if (!m_fnOpenOsc || !m_Kernel.m_bFileConfig)
        return;
    const int flags = m_Rows.FindCode(19);
    if (flags < 0)
        return;
    // The first selected row from the topmost visible one.
    const int top = std::max(0, m_pList->rowAt(0));
    int row = -1;
    for (int r : SelectedRows())
        if (r >= top) {
            row = r;
            break;
        }
    if (row < 0)
        return;
    QString digits;
    for (QChar ch : m_Rows.Row(row).cells.value(flags))
        if (ch.isDigit())
            digits += ch;
    // The number is read back from the flags cell, "<++>A - 12" giving 12. A cell without digits
    // gives 0 and nothing is opened.
    const int n = digits.toInt();
    // Numbers in the list start at 1 and the callback counts from 0, so 12 is passed as 11. The
    // window gets out of the way only when the callback reports success.
    if (n != 0 && m_fnOpenOsc(n - 1))
        showMinimized();
}

void CSyncView::ShowContextMenu(const QPoint& global)
{
    QMenu menu(this);
    QAction* csv = menu.addAction(zk::LoadString(zk::ids::IDS_COPY_CSV));
    QAction* txt = menu.addAction(zk::LoadString(zk::ids::IDS_COPY_TXT));
    csv->setData(desk::ID_COPY_CSV);
    txt->setData(desk::ID_COPY_TXT);
    QAction* chosen = menu.exec(global);
    // A dismissed menu returns null, which matches neither action.
    if (chosen == csv)
        CopyToClipboard(1);
    else if (chosen == txt)
        CopyToClipboard(0);
}

void CSyncView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C copies in the tab-separated form; other keys go on to the dialog.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        CopyToClipboard(0);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- block 254 --------------------------------------------------------------------------------------------

int CSyncView::SaveState()
{
    TAGSyncViewPlace place{};
    // A maximised or minimised window stores its normal rectangle, so it can later return to that
    // size.
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    place.nLeft = r.left();
    place.nTop = r.top();
    // The stored edges are exclusive: left 10 and width 600 give 610, where QRect::right would say
    // 609.
    place.nRight = r.left() + r.width();
    place.nBottom = r.top() + r.height();
    // 3 is hidden, 2 maximised, 1 minimised and 0 normal; RestoreState reads the same values.
    place.nShow = !isVisible() ? 3 : (isMaximized() ? 2 : (isMinimized() ? 1 : 0));
    m_Kernel.UpdateConfigBlock(PLACE_BLOCK, &place, UINT(sizeof place));
    return 1;
}

int CSyncView::RestoreState()
{
    UINT length = 0;
    const void* block = m_Kernel.GetBlockPtr_T(PLACE_BLOCK, &length);
    // A block of any other size is not read as a placement; 0 tells the caller that nothing was
    // restored.
    if (!block || length != sizeof(TAGSyncViewPlace))
        return 0;
    TAGSyncViewPlace place{};
    std::memcpy(&place, block, sizeof place);
    // A window saved as hidden stays hidden, and its stored rectangle is not applied.
    if (place.nShow == 3) {
        hide();
        return 1;
    }
    // The stored edges come from a file: a rectangle no window can have is left unapplied, and one
    // beyond this screen is brought onto it.
    const QRect rc = PlacementRect(place.nLeft, place.nTop, place.nRight, place.nBottom);
    if (!rc.isEmpty())
        setGeometry(BoundToScreen(rc));
    // Comes after the geometry, so that a minimised or maximised window has the stored rectangle
    // as its normal one.
    if (place.nShow == 1)
        showMinimized();
    else if (place.nShow == 2)
        showMaximized();
    else
        showNormal();
    return 1;
}
