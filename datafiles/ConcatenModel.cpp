/*
 * Holds the rows of a file merge and the rules for adding, pairing, replacing and merging them. A
 * chosen file passes through m_Fields: ReadPart reads its header, FillTimes derives the texts and
 * sort key, CheckNeighbours compares it with the nearest rows, and PutRow copies it into m_arRows
 * at the place FindInsertPos gave. These steps share m_Fields and must run in that order after
 * ClearFields. UpdateControls recounts the rows and works out which controls are enabled, so
 * handlers call it after changing the state. OnOK gives the rows to the merger in list order.
 */
#include "ConcatenModel.h"

#include "FileIdentity.h"
#include "FilterEnv.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "files/FilePrompt.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

namespace ids = zk::ids;

namespace
{

// Initial and first remembered widths of the columns.
constexpr int kInitialWidth[CConcatenModel::COLUMNS] = {0, 335, 115, 115, 0, 60, 0, 0, 0, 0, 0, 0};
// The oscillogram columns start hidden with width 0 but have widths here, so ShowColumns has
// something to restore when they are first switched on.
constexpr int kRememberedWidth[CConcatenModel::COLUMNS] = {0, 335, 115, 115, 0, 60, 335, 115, 115, 0, 0, 30};

// An empty caption is replaced by the module's application name. The result is the button pressed,
// which the question boxes below compare with IDNO and IDCANCEL.
int Box(const QString& text, UINT type = MB_OK | MB_ICONERROR, const QString& caption = QString())
{
    return platform::MessageBox(text, caption.isEmpty() ? zk::ModuleAppName() : caption, type);
}

QString Listed(const QString& path)
{
    return zk::LoadString(ids::IDS_MRG_FILE) + path + zk::LoadString(ids::IDS_MRG_LISTED);
}

// The folder of a path (without its last separator) and the name after it.
qsizetype LastSeparator(const QString& path)
{
    // Both kinds of slash count, and the later one wins; -1 means the path has no folder part.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

CConcatenModel::CConcatenModel() : m_pEnv(IFilterEnv::Get())
{
    std::copy(std::begin(kInitialWidth), std::end(kInitialWidth), m_nWidth);
    std::copy(std::begin(kRememberedWidth), std::end(kRememberedWidth), m_nRemembered);
}

CKernel* CConcatenModel::Kernel() const
{
    // Null when there is no environment; callers pass the result on as it is.
    return m_pEnv ? m_pEnv->Kernel() : nullptr;
}

// A control whose state was never set counts as enabled.
bool CConcatenModel::IsEnabled(int id) const
{
    const auto it = m_Enabled.find(id);
    return it == m_Enabled.end() || it->second;
}

void CConcatenModel::OnInitDialog()
{
    SetFilter();
    UpdateControls();
}

int CConcatenModel::SelectedCount() const
{
    int n = 0;
    for (const SRow& r : m_arRows)
        n += r.bSelected ? 1 : 0;
    return n;
}

// A row number outside the list, such as -1, clears the whole selection.
void CConcatenModel::SelectOnly(int row)
{
    for (size_t i = 0; i < m_arRows.size(); ++i)
        m_arRows[i].bSelected = int(i) == row;
}

void CConcatenModel::DeleteRow(int row)
{
    if (row >= 0 && row < int(m_arRows.size()))
        m_arRows.erase(m_arRows.begin() + row);
}

// Formats a time in seconds as local date and time with a two-digit year; the text is empty when
// the conversion fails.
QString CConcatenModel::TimeText(uint32_t t)
{
    const time_t value = time_t(t);
    struct tm local;
    if (!localtime_r(&value, &local))
        return QString();
    // tm_year counts from 1900: 2024 is stored as 124 and shown as 24, while 1999 is stored as 99
    // and stays 99.
    int year = local.tm_year;
    if (year > 99)
        year -= 100;
    return QString::asprintf("%02d.%02d.%02d  -  %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, year,
                             local.tm_hour, local.tm_min, local.tm_sec);
}

// Chooses the prompt's filter and extension by the current kind; KIND_BOTH uses those of data
// files, since the oscillogram file is then found through the data file.
void CConcatenModel::SetFilter()
{
    const bool sdo = m_nKind == KIND_SDO;
    m_strFilter = zk::LoadString(sdo ? ids::IDS_SDO_FILTER : ids::IDS_DATA_OPEN_FILTER);
    m_strExt = zk::LoadString(sdo ? ids::IDS_SDO_EXT : ids::IDS_DATA_EXT);
}

// Empties the texts of one or both parts. The headers read earlier stay in m_Fields, so an empty
// path cell is the sign that a part is absent; FillTimes relies on it. The sort key is reset only
// when both parts are cleared.
void CConcatenModel::ClearFields(int part)
{
    const auto clear = [this](int from, int to) {
        for (int c = from; c <= to; ++c)
            m_Fields.cells[c].clear();
    };
    if (part == PART_DATA || part == PART_BOTH) {
        clear(COL_DATA, COL_DATA_STREAM);
        m_Fields.strDataDesc.clear();
    }
    if (part == PART_SDO || part == PART_BOTH) {
        clear(COL_SDO, COL_SDO_FRAMES);
        m_Fields.strSdoDesc.clear();
    }
    if (part == PART_BOTH)
        m_Fields.nKey = 0;
}

// Reads a file's header into its half of m_Fields and fills the path and length cells. On false
// the cells are untouched, though the header may no longer be the former one. Times are left to
// FillTimes, which needs to know whether both parts are present.
bool CConcatenModel::ReadPart(const QString& path, int part)
{
    SMergeHead& head = part == PART_SDO ? m_Fields.sdoHead : m_Fields.dataHead;
    if (!CFileMerger::ReadFileHdr(path, &head, Kernel(), part == PART_SDO ? 0 : 1))
        return false;
    QString* c = m_Fields.cells;
    if (part == PART_SDO) {
        c[COL_SDO] = path;
        c[COL_SDO_LENGTH] = QString::number(head.nLength);
        c[COL_SDO_FRAMES_LENGTH] = QString::number(head.nLength - head.nFirst);
        // A file with nothing after its header has 0 frames; one that has data but a stored frame
        // count of 0 shows question marks.
        c[COL_SDO_FRAMES] = head.nLength == head.nFirst
                                ? QStringLiteral("0")
                                : (head.Sdo.dwFrames ? QString::number(head.Sdo.dwFrames) : QStringLiteral("???"));
    } else {
        c[COL_DATA] = path;
        c[COL_DATA_LENGTH] = QString::number(head.nLength);
        c[COL_DATA_STREAM] = QString::number(head.nLength - head.nFirst);
    }
    return true;
}

void CConcatenModel::FillTimes()
{
    QString* c = m_Fields.cells;
    const auto stopText = [](uint32_t start, uint32_t stop) {
        // A stop time of 0 or one before the start is shown as dashes.
        return stop == 0 || stop < start ? QStringLiteral("            ----- ") : TimeText(stop);
    };
    if (!c[COL_DATA].isEmpty()) {
        const TAG_MEAS_HEADER& r = m_Fields.dataHead.Rec;
        c[COL_DATA_START] = TimeText(r.dwStartTime);
        c[COL_DATA_STOP] = stopText(r.dwStartTime, r.dwStopTime);
        // The data file's start time is the row's sort key; the oscillogram file's start is used
        // only in a row without a data file.
        m_Fields.nKey = r.dwStartTime;
        // Path, start and stop joined by tabs, the same form RowDesc gives for listed rows, so
        // both files look alike in a refusal message.
        m_Fields.strDataDesc = c[COL_DATA] + QLatin1Char('\t') + c[COL_DATA_START] + QLatin1Char('\t') + c[COL_DATA_STOP];
    }
    if (!c[COL_SDO].isEmpty()) {
        const TAG_MEAS_HEADER& r = m_Fields.sdoHead.Rec;
        c[COL_SDO_START] = TimeText(r.dwStartTime);
        c[COL_SDO_STOP] = stopText(r.dwStartTime, r.dwStopTime);
        if (c[COL_DATA].isEmpty())
            m_Fields.nKey = r.dwStartTime;
        m_Fields.strSdoDesc = c[COL_SDO] + QLatin1Char('\t') + c[COL_SDO_START] + QLatin1Char('\t') + c[COL_SDO_STOP];
    }
}

// Finds the place that keeps the rows ordered by key, searching from the end for the last smaller
// key. With keys 10, 20, 30 a key of 25 gives 2, 5 gives 0 and 40 gives 3. An equal key gives the
// first equal row: 20 gives 1. AddFiles uses this to find the data row with an oscillogram file's
// start time.
int CConcatenModel::FindInsertPos(uint32_t key) const
{
    for (int i = int(m_arRows.size()) - 1; i >= 0; --i)
        if (m_arRows[size_t(i)].nKey < key)
            return i + 1;
    return 0;
}

// Returns the row that already lists the file in the column of the given kind, or -1. Empty cells
// are skipped, since a row may hold just one of the two kinds.
int CConcatenModel::FindRow(const QString& path, bool oscillograms) const
{
    const int column = oscillograms ? COL_SDO : COL_DATA;
    for (int i = int(m_arRows.size()) - 1; i >= 0; --i) {
        const QString& cell = m_arRows[size_t(i)].cells[size_t(column)];
        // Two spellings of one file are one file.
        if (!cell.isEmpty() && (cell == path || zk::fileid::SameFile(cell, path)))
            return i;
    }
    return -1;
}

QString CConcatenModel::RowDesc(int row, bool oscillograms) const
{
    const auto& c = m_arRows[size_t(row)].cells;
    // Relies on the start and stop columns directly following the path column in both halves of
    // the table.
    const int base = oscillograms ? COL_SDO : COL_DATA;
    return c[size_t(base)] + QLatin1Char('\t') + c[size_t(base + 1)] + QLatin1Char('\t') + c[size_t(base + 2)];
}

// Decides whether two files may follow each other in a merge and tells the operator when they may
// not. They need equal channel counts, a later start for the second file, a limited distance
// between the starts and practically no overlap.
bool CConcatenModel::CheckPair(const TAG_MEAS_HEADER& earlier, const TAG_MEAS_HEADER& later, const QString& earlierDesc,
                               const QString& laterDesc, uint32_t earlierChannels, uint32_t laterChannels)
{
    const auto refuse = [&](const QString& reason) {
        Box(zk::FormatString<ids::IDS_MRG_UNFIT>(earlierDesc, laterDesc, reason));
        return false;
    };
    if (earlierChannels != laterChannels)
        return refuse(zk::LoadString(ids::IDS_MRG_CHANNELS));
    const int32_t start0 = int32_t(earlier.dwStartTime), start1 = int32_t(later.dwStartTime);
    const int32_t stop0 = int32_t(earlier.dwStopTime);
    // Computed in 64 bits, as the difference of two 32-bit times may not fit in 32 bits.
    const int64_t gap = int64_t(start1) - start0;
    // Equal starts are refused too. The limit of 1728000 seconds is 20 days between the two
    // starts, not between a stop and the next start.
    if (gap > 1728000 || gap <= 0)
        return refuse(QString());
    // One second of overlap is tolerated: after a stop at 2000, a start at 1999 passes and one at
    // 1998 is refused. A stop of 0, or one not after its own start, is not used for this test.
    if (stop0 != 0 && stop0 > start0 && int64_t(start1) < int64_t(stop0) - 1)
        return refuse(QString());
    return true;
}

// Checks the file in m_Fields against its future neighbours of the same kind. Their headers are
// read from disk again, because rows keep just texts and a key; a neighbour that can no longer be
// read refuses the new file.
bool CConcatenModel::CheckNeighbours(int position, bool replacing, bool oscillograms)
{
    const int column = oscillograms ? COL_SDO : COL_DATA;
    const SMergeHead& mine = oscillograms ? m_Fields.sdoHead : m_Fields.dataHead;
    const QString& myDesc = oscillograms ? m_Fields.strSdoDesc : m_Fields.strDataDesc;
    // Channel counts are not compared for oscillogram files: 0 is passed for both sides.
    const uint32_t myChannels = oscillograms ? 0 : mine.nChannels;
    // The nearest rows before and after that hold a file of this kind (the replaced row skipped).
    int before = position - 1;
    while (before >= 0 && m_arRows[size_t(before)].cells[size_t(column)].isEmpty())
        --before;
    // For an insertion, the row now at this position will follow the new one; for a replacement
    // that row goes away, so the search starts behind it.
    int after = replacing ? position + 1 : position;
    while (after < int(m_arRows.size()) && m_arRows[size_t(after)].cells[size_t(column)].isEmpty())
        ++after;
    SMergeHead other;
    if (before >= 0) {
        if (!CFileMerger::ReadFileHdr(m_arRows[size_t(before)].cells[size_t(column)], &other, Kernel(), oscillograms ? 0 : 1) ||
            !CheckPair(other.Rec, mine.Rec, RowDesc(before, oscillograms), myDesc, oscillograms ? 0 : other.nChannels,
                       myChannels))
            return false;
    }
    if (after < int(m_arRows.size())) {
        if (!CFileMerger::ReadFileHdr(m_arRows[size_t(after)].cells[size_t(column)], &other, Kernel(), oscillograms ? 0 : 1) ||
            !CheckPair(mine.Rec, other.Rec, myDesc, RowDesc(after, oscillograms), myChannels,
                       oscillograms ? 0 : other.nChannels))
            return false;
    }
    return true;
}

// Copies the chosen parts of m_Fields into a new or an existing row. A new row takes the key from
// m_Fields and has its position clamped to the list; an existing row keeps its key and the cells
// of the part not chosen.
void CConcatenModel::PutRow(int row, int part, bool insert, bool select)
{
    if (insert) {
        SRow r;
        r.nKey = m_Fields.nKey;
        row = std::clamp(row, 0, int(m_arRows.size()));
        m_arRows.insert(m_arRows.begin() + row, r);
    }
    if (row < 0 || row >= int(m_arRows.size()))
        return;
    SRow& r = m_arRows[size_t(row)];
    if (part == PART_DATA || part == PART_BOTH)
        for (int c = COL_DATA; c <= COL_DATA_STREAM; ++c)
            r.cells[size_t(c)] = m_Fields.cells[c];
    if (part == PART_SDO || part == PART_BOTH)
        for (int c = COL_SDO; c <= COL_SDO_FRAMES; ++c)
            r.cells[size_t(c)] = m_Fields.cells[c];
    if (select)
        SelectOnly(row);
}

// Asks for files and takes them into the list, or prepares one replacement. When adding, accepted
// files are inserted here, refused ones are skipped, and the result is true even after a cancelled
// prompt. When replacing, nothing is inserted: true means that m_Fields holds an accepted file for
// the row in position, and the caller must store it.
bool CConcatenModel::AddFiles(int* position, bool replacing)
{
    SetFilter();
    QStringList paths;
    if (replacing) {
        QString path;
        if (!m_pEnv || !CFilePrompt::Ask(&path, TRUE, m_strFilter, m_strExt, QString(), QString()))
            return false;
        paths << path;
    } else if (!m_pEnv || !CFilePrompt::AskMany(&paths, m_strFilter, m_strExt)) {
        return true;
    }
    const bool sdoKind = m_nKind == KIND_SDO;
    for (const QString& path : paths) {
        const int listed = FindRow(path, sdoKind);
        // A file may replace itself, for example to read its header again; listed in another row
        // it is refused.
        if (listed >= 0 && !(replacing && listed == *position)) {
            Box(Listed(path));
            if (replacing)
                return false;
            continue;
        }
        ClearFields(PART_BOTH);
        bool accepted = false;
        int pos = replacing ? *position : 0;
        if (sdoKind) {
            if (!ReadPart(path, PART_SDO)) {
                ClearFields(PART_SDO);
            } else {
                FillTimes();
                // The count of data rows decides the next branch, so it is brought up to date
                // first.
                CountFiles();
                if (m_nDataRows > 0) {
                    // The oscillogram file joins the row of the data file of its start time.
                    pos = FindInsertPos(m_Fields.nKey);
                    SMergeHead data;
                    // When the oscillogram file starts later than every listed row, the position
                    // is one past the end; there is no row to join and the file is refused.
                    const bool row = pos < int(m_arRows.size());
                    const QString dataPath = row ? m_arRows[size_t(pos)].cells[COL_DATA] : QString();
                    accepted = row && CFileMerger::ReadFileHdr(dataPath, &data, Kernel(), 1) &&
                               data.Rec.dwStartTime == m_Fields.sdoHead.Rec.dwStartTime;
                    if (!accepted) {
                        Box(zk::FormatString<ids::IDS_MRG_OTHER_TIME>(path, dataPath));
                    }
                } else {
                    if (!replacing)
                        pos = FindInsertPos(m_Fields.nKey);
                    accepted = CheckNeighbours(pos, replacing, true);
                }
            }
        } else if (ReadPart(path, PART_DATA)) {
            // Its oscillogram file beside it under its stored name, or at the stored place.
            const QString dataName = CopyAnsiToWide(m_Fields.dataHead.Rec.szDataFile, 255);
            const QString sdoName = CopyAnsiToWide(m_Fields.dataHead.Rec.szSdoFile, 255);
            QString candidate;
            CFilterViewModel::FindLinkedFile(path, dataName, sdoName, &candidate);
            // An oscillogram file that is missing or unreadable does not refuse the data file; the
            // row is then made without it.
            if (m_nKind == KIND_BOTH && !candidate.isEmpty() && QFileInfo::exists(candidate) &&
                !ReadPart(candidate, PART_SDO))
                ClearFields(PART_SDO);
            FillTimes();
            if (!replacing)
                pos = FindInsertPos(m_Fields.nKey);
            accepted = CheckNeighbours(pos, replacing, false);
        }
        if (replacing) {
            *position = pos;
            return accepted;
        }
        if (accepted)
            PutRow(pos, PART_BOTH, true, true);
    }
    return true;
}

void CConcatenModel::OnAdd()
{
    int position = 0;
    AddFiles(&position, false);
    UpdateControls();
    ClearFields(PART_BOTH);
}

// Replaces the first selected row. For oscillograms only that half of the row found by AddFiles is
// overwritten, so its data file stays. Otherwise a fresh row is inserted before the old one, which
// moves to row + 1 and is deleted there; the new row thus gets its own key and no oscillogram
// cells left from the old file.
void CConcatenModel::OnReplace()
{
    int row = 0;
    for (size_t i = 0; i < m_arRows.size(); ++i)
        if (m_arRows[i].bSelected) {
            row = int(i);
            break;
        }
    // With an empty list there is no row to replace, so no prompt is shown.
    if (m_arRows.empty())
        return;
    int position = row;
    if (AddFiles(&position, true)) {
        if (m_nKind == KIND_SDO) {
            PutRow(position, PART_SDO, false, true);
        } else {
            PutRow(row, PART_BOTH, true, true);
            DeleteRow(row + 1);
        }
    }
    UpdateControls();
    ClearFields(PART_BOTH);
}

// Removes the current kind of file from the selected rows. With KIND_DATA, a row that also has an
// oscillogram file loses just its data cells and stays in the list; a row without one is deleted.
// KIND_SDO mirrors this, and KIND_BOTH deletes the row.
void CConcatenModel::OnDelete()
{
    // Going from the end keeps the indices of the rows still to be visited valid after an erase.
    for (int i = int(m_arRows.size()) - 1; i >= 0; --i) {
        SRow& r = m_arRows[size_t(i)];
        if (!r.bSelected)
            continue;
        if (m_nKind == KIND_DATA && !r.cells[COL_SDO].isEmpty()) {
            for (int c = COL_DATA; c <= COL_DATA_STREAM; ++c)
                r.cells[size_t(c)].clear();
        } else if (m_nKind == KIND_SDO && !r.cells[COL_DATA].isEmpty()) {
            for (int c = COL_SDO; c <= COL_SDO_FRAMES; ++c)
                r.cells[size_t(c)].clear();
        } else {
            DeleteRow(i);
        }
    }
    UpdateControls();
}

void CConcatenModel::OnKeyDown(Key key, bool ctrl)
{
    switch (key) {
    case KEY_INSERT:
    case KEY_PLUS:
        OnAdd();
        break;
    case KEY_DELETE:
    case KEY_MINUS:
        // The question has No as its default button. It is asked for the keys alone; the Delete
        // button calls OnDelete directly.
        if (Box(zk::LoadString(ids::IDS_MRG_DEL_QUESTION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                zk::LoadString(ids::IDS_MRG_DEL_CAPTION)) != IDNO)
            OnDelete();
        break;
    case KEY_A:
        if (ctrl) {
            for (SRow& r : m_arRows)
                r.bSelected = true;
            UpdateControls();
        }
        break;
    default:
        break;
    }
}

// Adds the files of the template folder that match the mask, under the same checks as AddFiles. A
// file that is already listed, unreadable or refused is passed over and the scan goes on.
void CConcatenModel::OnToList()
{
    if (m_strFolder.isEmpty())
        return;
    const bool confirm = m_bConfirm != 0;
    const bool sdo = m_nKind == KIND_SDO && !m_bDataResult;
    const QString mask = m_strMask.isEmpty() ? QStringLiteral("*") : m_strMask;
    const QString ext = zk::LoadString(sdo ? ids::IDS_SDO_EXT : ids::IDS_DATA_EXT);
    const bool wasEmpty = m_arRows.empty();
    // The mask holds no extension, so it is added here: the mask run* with the extension zkd looks
    // for run*.zkd. The listing order does not matter, since FindInsertPos places each file by its
    // start time.
    const QStringList names = QDir(m_strFolder).entryList(QStringList{mask + QLatin1Char('.') + ext},
                                                         QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString& name : names) {
        const QString path = QDir(m_strFolder).filePath(name);
        if (FindRow(path, sdo) >= 0) {
            Box(Listed(path));
            continue;
        }
        if (confirm) {
            const int answer = Box(path, MB_YESNOCANCEL | MB_ICONQUESTION, zk::LoadString(ids::IDS_MRG_ADD_CAPTION));
            // Cancel ends the scan but keeps the files added so far; No skips just this file.
            if (answer == IDCANCEL)
                break;
            if (answer == IDNO)
                continue;
        }
        ClearFields(PART_BOTH);
        if (sdo) {
            if (!ReadPart(path, PART_SDO))
                continue;
            FillTimes();
            const int pos = FindInsertPos(m_Fields.nKey);
            if (CheckNeighbours(pos, false, true)) {
                PutRow(pos, PART_BOTH, true, true);
                if (wasEmpty && m_nKind == KIND_SDO) {
                    m_bDataResult = 0;
                    Enable(IDC_DATA_RESULT, false);
                    ShowColumns(false);
                }
            }
        } else {
            if (!ReadPart(path, PART_DATA))
                continue;
            const QString dataName = CopyAnsiToWide(m_Fields.dataHead.Rec.szDataFile, 255);
            const QString sdoName = CopyAnsiToWide(m_Fields.dataHead.Rec.szSdoFile, 255);
            QString candidate;
            CFilterViewModel::FindLinkedFile(path, dataName, sdoName, &candidate);
            if (m_nKind == KIND_BOTH && !candidate.isEmpty() && QFileInfo::exists(candidate) &&
                !ReadPart(candidate, PART_SDO))
                ClearFields(PART_SDO);
            FillTimes();
            const int pos = FindInsertPos(m_Fields.nKey);
            if (CheckNeighbours(pos, false, false))
                PutRow(pos, PART_BOTH, true, true);
        }
        ClearFields(PART_BOTH);
    }
    UpdateControls();
}

// Derives the folder and the mask from one sample file. The extension is dropped, the name is cut
// after its last # or, without one, after its last ~, and a * is added. So run#12.zkd gives run#*
// and run~3.zkd gives run~*, while run12.zkd has neither sign and gives run12*.
void CConcatenModel::OnSetTemplate()
{
    SetFilter();
    QString path;
    if (!m_pEnv || !CFilePrompt::Ask(&path, TRUE, m_strFilter, m_strExt, QString(), QString()))
        return;
    const qsizetype slash = LastSeparator(path);
    m_strFolder = slash >= 0 ? path.left(slash) : QString();
    QString mask = path.mid(slash + 1);
    const qsizetype dot = mask.lastIndexOf(QLatin1Char('.'));
    mask = dot >= 0 ? mask.left(dot) : QString();
    const qsizetype hash = mask.lastIndexOf(QLatin1Char('#'));
    const qsizetype tilde = mask.lastIndexOf(QLatin1Char('~'));
    if (hash >= 0)
        mask.truncate(hash + 1);
    else if (tilde >= 0)
        mask.truncate(tilde + 1);
    m_strMask = mask + QLatin1Char('*');
    UpdateControls();
}

// Builds an unused result path without its extension, which the caller appends. The folder is that
// of the present result path, or the template folder when there is none.
void CConcatenModel::MakeResultName(QString* path, bool data) const
{
    if (path->isEmpty() && m_strFolder.isEmpty())
        return;
    const QString mask = m_strMask.isEmpty() ? QStringLiteral("*") : m_strMask;
    const qsizetype slash = LastSeparator(*path);
    QString name = (path->isEmpty() || slash < 0 ? m_strFolder : path->left(slash)) + QLatin1Char('/');
    const qsizetype wild = [&] {
        const qsizetype star = mask.indexOf(QLatin1Char('*')), query = mask.indexOf(QLatin1Char('?'));
        // The name is the mask up to its first wildcard, whichever of the two comes first: ab?c*
        // gives ab.
        return star < 0 ? query : (query < 0 ? star : std::min(star, query));
    }();
    name += wild >= 0 ? mask.left(wild) : mask;
    const QString ext = QLatin1Char('.') + zk::LoadString(data ? ids::IDS_DATA_EXT : ids::IDS_SDO_EXT);
    QString candidate = name;
    // If run.zkd exists, run$1 is tried, then run$2 and so on. The test of n ends the loop should
    // the counter wrap to 0.
    for (uint32_t n = 1; QFileInfo::exists(candidate + ext) && n != 0; ++n)
        candidate = name + QString::asprintf("$%u", n);
    *path = candidate;
}

void CConcatenModel::OnToResult()
{
    if (m_nKind == KIND_DATA || m_nKind == KIND_BOTH) {
        MakeResultName(&m_strDataResult, true);
        m_strDataResult += QLatin1Char('.') + zk::LoadString(ids::IDS_DATA_EXT);
    }
    if (m_nKind == KIND_SDO || m_nKind == KIND_BOTH) {
        MakeResultName(&m_strSdoResult, false);
        m_strSdoResult += QLatin1Char('.') + zk::LoadString(ids::IDS_SDO_EXT);
    }
    // The new paths may complete what OK needs.
    UpdateControls();
}

void CConcatenModel::OnBrowseData()
{
    QString path;
    const QString name = m_strDataResult.isEmpty() ? QStringLiteral("*.zkd") : QFileInfo(m_strDataResult).fileName();
    if (m_pEnv && CFilePrompt::Ask(&path, FALSE, zk::LoadString(ids::IDS_DATA_OPEN_FILTER),
                                   zk::LoadString(ids::IDS_DATA_EXT), name, QString()))
        m_strDataResult = path;
    UpdateControls();
}

void CConcatenModel::OnBrowseSdo()
{
    QString path;
    const QString name = m_strSdoResult.isEmpty() ? QStringLiteral("*.osc") : QFileInfo(m_strSdoResult).fileName();
    if (m_pEnv && CFilePrompt::Ask(&path, FALSE, zk::LoadString(ids::IDS_SDO_FILTER),
                                   zk::LoadString(ids::IDS_SDO_EXT), name, QString()))
        m_strSdoResult = path;
    UpdateControls();
}

void CConcatenModel::OnDataResult()
{
    // The order matters: CountFiles, called from here, may switch the data result off again when
    // just oscillogram files are listed, and ShowColumns must see the final flag.
    UpdateControls();
    ShowColumns(false);
}

void CConcatenModel::OnOscResult()
{
    UpdateControls();
    ShowColumns(true);
}

// Counts the rows holding each kind of file. It also changes state: with oscillogram files alone
// in the list, the data result is switched off, its check box locked and its columns hidden. The
// box is unlocked once the list is empty.
void CConcatenModel::CountFiles()
{
    m_nDataRows = m_nSdoRows = 0;
    for (const SRow& r : m_arRows) {
        m_nDataRows += r.cells[COL_DATA].isEmpty() ? 0 : 1;
        m_nSdoRows += r.cells[COL_SDO].isEmpty() ? 0 : 1;
    }
    if (m_bDataResult && m_nDataRows == 0 && m_nSdoRows > 0) {
        m_bDataResult = 0;
        Enable(IDC_DATA_RESULT, false);
        ShowColumns(false);
    }
    if (m_nDataRows == 0 && m_nSdoRows == 0)
        Enable(IDC_DATA_RESULT, true);
}

// Shows or hides the columns of one kind according to its result flag, by setting widths in the
// model.
void CConcatenModel::ShowColumns(bool oscillograms)
{
    const int part = oscillograms ? 1 : 0;
    const int from = oscillograms ? COL_SDO : COL_DATA, to = oscillograms ? COL_SDO_FRAMES : COL_DATA_STREAM;
    const bool on = (oscillograms ? m_bSdoResult : m_bDataResult) != 0;
    // The widths the operator left are remembered while the columns are hidden.
    if (!on && m_bShown[part])
        for (int c = from; c <= to; ++c)
            m_nRemembered[c] = m_nWidth[c];
    // Widths are saved above only on the change from shown to hidden. Hiding twice would otherwise
    // save the zeros: a column of 335 would come back with width 0.
    for (int c = from; c <= to; ++c)
        m_nWidth[c] = on ? m_nRemembered[c] : 0;
    m_bShown[part] = on;
}

// Derives the enabled state of the controls from the result flags, the rows, the selection and the
// paths, and corrects the kind when its result is off. The recount must come first, because it may
// clear m_bDataResult.
void CConcatenModel::UpdateControls()
{
    CountFiles();
    const int n = SelectedCount(), rows = int(m_arRows.size());
    const bool folder = !m_strFolder.isEmpty();
    Enable(IDC_CONFIRM, folder);
    Enable(IDC_TO_RESULT, folder && n > 1);
    const bool data = m_bDataResult != 0, sdo = m_bSdoResult != 0;
    for (int id : {IDC_DATA_PATH, IDC_BROWSE_DATA, IDC_KIND_DATA})
        Enable(id, data);
    for (int id : {IDC_SDO_PATH, IDC_BROWSE_SDO, IDC_KIND_SDO})
        Enable(id, sdo);
    Enable(IDC_KIND_BOTH, data && sdo);
    // The kind must belong to a result that is on. With the data result off it becomes KIND_SDO;
    // if the oscillogram result is off too, the second test moves it on to KIND_DATA.
    if (m_nKind != KIND_SDO && !data)
        m_nKind = KIND_SDO;
    if (m_nKind != KIND_DATA && !sdo)
        m_nKind = KIND_DATA;

    bool add = false, del = false, replace = false;
    if (data && !sdo) {
        add = del = replace = m_nKind == KIND_DATA;
    } else if (!data && sdo) {
        add = m_nKind == KIND_SDO && m_nDataRows == 0;
        del = replace = m_nKind == KIND_SDO;
    } else if (data && sdo) {
        // With both results on, a row starts from its data file, so adding is closed to KIND_SDO.
        // Deleting with KIND_DATA is open only when the whole list is selected.
        add = m_nKind == KIND_DATA || m_nKind == KIND_BOTH;
        del = m_nKind == KIND_SDO || m_nKind == KIND_BOTH || (rows > 0 && n == rows);
        replace = true;
    }
    Enable(IDC_ADD, add);
    Enable(IDC_TO_LIST, add && folder);
    Enable(IDC_DELETE, del && n > 0);
    // Replacing needs exactly one selected row, deleting at least one.
    Enable(IDC_REPLACE, replace && n == 1);

    const bool dataPath = !m_strDataResult.isEmpty(), sdoPath = !m_strSdoResult.isEmpty();
    // A single result needs its path and two files of its kind. With both results on, two data
    // files and one oscillogram file are enough, so some rows may lack an oscillogram.
    Enable(IDC_OK, (data && dataPath && m_nDataRows >= 2 && !sdo) || (sdo && sdoPath && m_nSdoRows >= 2 && !data) ||
                       (data && sdo && dataPath && sdoPath && m_nDataRows >= 2 && m_nSdoRows >= 1));
}

void CConcatenModel::OnClose()
{
    m_arRows.clear();
}

// Builds the message for a merge the operator ended early, with a line for each result that was
// being written and was cut. The line names the time of the last record and the source it came
// from, or uses a different text when no record was copied.
QString CConcatenModel::PartialText() const
{
    QString text = zk::LoadString(ids::IDS_MRG_PARTIAL);
    const auto line = [&](bool written, const QString& path, const CFileMerger::SEnd& end) {
        if (!written || !end.bCut)
            return;
        text += QLatin1Char('\n');
        if (end.bRecord)
            text += zk::FormatString<ids::IDS_MRG_PARTIAL_END>(path, TimeText(end.tLast.nSec),
                                                               QFileInfo(end.strSource).fileName());
        else
            text += zk::FormatString<ids::IDS_MRG_PARTIAL_EMPTY>(path);
    };
    line(m_Merger.m_bDataStage, m_strDataResult, m_Merger.m_DataEnd);
    line(m_Merger.m_bSdoStage, m_strSdoResult, m_Merger.m_SdoEnd);
    return text;
}

// Runs the merge and returns true when the dialog may close, which includes a merge ended early.
// Fewer than two rows, or another outcome of the merge, returns false and leaves the list as it
// is.
bool CConcatenModel::OnOK()
{
    if (m_arRows.size() < 2)
        return false;
    std::vector<CFileMerger::SSource> sources;
    // A row without one of the files passes an empty path for it; the list order becomes the order
    // of the sources.
    for (const SRow& r : m_arRows)
        sources.push_back({r.cells[COL_DATA], r.cells[COL_SDO]});
    m_Merger.m_pKernel = Kernel();
    switch (m_Merger.Merge(sources, m_bDataResult != 0, m_strDataResult, m_bSdoResult != 0, m_strSdoResult)) {
    case CFileMerger::Done:
        Box(zk::LoadString(ids::IDS_MRG_DONE), MB_OK | MB_ICONINFORMATION);
        return true;
    case CFileMerger::Partial:
        // Ended by the operator: the results stand as far as they were copied, and the box says
        // where each of them ends.
        Box(PartialText(), MB_OK | MB_ICONWARNING);
        return true;
    default:
        return false;
    }
}
