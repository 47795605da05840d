/*
 * Reads a file of measured hits a page at a time into rows of finished text and carries out the
 * commands on it, from paging and sorting to saving a copy. A full LoadData reads the heads, walks
 * the file once to note page starts and gain changes, then sets up scales, columns and
 * oscillograms; a page change reuses those positions. A row's item number is its hit's ordinal in
 * the file plus one, which ties sorted or thinned rows to their records. Deletions stay in memory,
 * flagged by m_bUnsaved, until SaveCopy writes a file without them.
 */
#include "FilterViewModel.h"
#include "FileIo.h"

#include "FileIdentity.h"
#include "FilterEnv.h"
#include "FilterStrings.h"
#include "StreamWalker.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "files/FilePrompt.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/RecordReader.h"
#include "kernel/RecordStream.h"
#include "platform/MsgBox.h"

#include "common/SaveFile.h"
#include "windows/HitTime.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

using namespace zk::hitcolumns;
using namespace zk::records;
namespace ids = zk::ids;
using zk::fileio::ReadAll;
using zk::fileio::WriteAll;

namespace
{

// Copies bytes [from, to) of in to the position of out.
bool CopyRange(QFileDevice& in, QFileDevice& out, uint64_t from, uint64_t to, bool* readFailed)
{
    *readFailed = false;
    // A range that is reversed or runs past the end counts as a read failure, so the caller
    // reports the source and not the output.
    if (to < from || to > uint64_t(in.size()) || !in.seek(qint64(from))) {
        *readFailed = true;
        return false;
    }
    QByteArray chunk;
    for (uint64_t pos = from; pos < to;) {
        // Copies at most 1 MiB at a time: a range of 2.5 MiB goes as 1, 1 and 0.5.
        const qint64 n = qint64(std::min<uint64_t>(to - pos, 1 << 20));
        chunk.resize(n);
        if (!ReadAll(in, chunk.data(), n)) {
            *readFailed = true;
            return false;
        }
        // Returns with *readFailed still false, which is how the caller knows that the output
        // failed.
        if (!WriteAll(out, chunk.constData(), n))
            return false;
        pos += uint64_t(n);
    }
    return true;
}

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

template <UINT Id, class... A>
QString Arg(const A&... args)
{
    return zk::FormatString<Id>(args...);
}

// A 52-byte hit from a hit record of either form.
TAG_EV_DATA_OUT HitOf(uint16_t kind, const uint8_t* payload)
{
    TAG_EV_DATA_OUT hit;
    // Cleared first, so that fields an old, shorter record does not carry hold 0.
    std::memset(&hit, 0, sizeof hit);
    if (kind == REC_OLD_HIT) {
        std::memcpy(&hit, payload, OLD_HIT_SIZE);
        // Marked as having no value, which leaves the cell empty; a 0 would be shown as a real
        // coordinate.
        hit.nResult[2] = HIT_NO_VALUE;
        hit.nGain = 0;
    } else {
        std::memcpy(&hit, payload, sizeof hit);
    }
    return hit;
}

// The rows of a list as the sort callback reads them, found by their item data at once.
class CRowsAccess : public IListSortAccess
{
public:
    // Maps item numbers to row indexes once, so that a comparison during the sort needs a lookup
    // and not a scan. The map holds only as long as the rows stay where they are.
    explicit CRowsAccess(const std::vector<SHitRow>& rows) : m_Rows(rows)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            m_Index.emplace(rows[i].nItem, int(i));
    }
    int FindItem(LPARAM lParam) const override
    {
        const auto it = m_Index.find(lParam);
        return it == m_Index.end() ? -1 : it->second;
    }
    QString GetItemText(int item, int column) const override
    {
        const QStringList& cells = m_Rows[size_t(item)].cells;
        return column >= 0 && column < cells.size() ? cells[column] : QString();
    }

private:
    const std::vector<SHitRow>& m_Rows;
    std::unordered_map<LPARAM, int> m_Index;
};

} // namespace

CFilterViewModel::CFilterViewModel(const QString& dataPath, int viewNumber, int readGeneral, int openOsc)
    : m_strDataPath(dataPath), m_nViewNum(viewNumber), m_bReadGeneral(readGeneral), m_bOpenOsc(openOsc),
      m_pEnv(IFilterEnv::Get())
{
    // Gives OnHeader and the filter dialog a defined header even when no file has been loaded.
    std::memset(&m_MeasHdr, 0, sizeof m_MeasHdr);
}

// Null when there is no environment, so callers need a fallback or an early return.
CKernel* CFilterViewModel::Kernel() const
{
    return m_pEnv ? m_pEnv->Kernel() : nullptr;
}

void CFilterViewModel::FileError(const QString& path, const QFileDevice& file, int osError) const
{
    // With a kernel the error goes to its own message routine; without one the path and Qt's text
    // for the error are shown.
    const CFileException e = CFileException::FromFile(file, osError);
    if (CKernel* k = Kernel())
        k->ShowFileError(path, &e);
    else
        CMsgMan::ErrMsg(path + QLatin1Char('\n') + file.errorString());
}

bool CFilterViewModel::CancelConfirmed()
{
    if (!m_pProgress || !m_pProgress->IsCancelled())
        return false;
    if (platform::MessageBox(zk::LoadString(ids::IDS_END_OPERATION), zk::ModuleAppName(),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return true;
    // Without this the request to cancel would still stand, and the next record would bring up the
    // same question.
    m_pProgress->ClearCancel();
    return false;
}

BOOL CFilterViewModel::ConfirmDiscard()
{
    if (!m_bUnsaved)
        return TRUE;
    if (platform::MessageBox(zk::LoadString(ids::IDS_UNSAVED_CONTINUE), zk::ModuleAppName(),
                             MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return FALSE;
    // Lowered here so that the same deletions are not asked about twice.
    m_bUnsaved = 0;
    return TRUE;
}

int CFilterViewModel::FindLinkedFile(const QString& current, const QString& /*dataName*/, const QString& sdoName,
                                     QString* out)
{
    const QString stored = sdoName;
    // The stored name may point to another folder, so its file name is also tried beside the data
    // file: for D:/a/run.dat and a stored E:/b/run.sdo that is D:/a/run.sdo.
    const QString local =
        stored.isEmpty() ? QString() : QFileInfo(current).dir().filePath(QFileInfo(stored).fileName());
    const bool localExists = !local.isEmpty() && QFileInfo::exists(local);
    const bool storedExists = !stored.isEmpty() && QFileInfo::exists(stored);
    // The file beside the data wins over the stored path. If neither exists the stored name is
    // still handed out, so that a later question can name it.
    if (out)
        *out = localExists ? local : (storedExists ? stored : (stored.isEmpty() ? local : stored));
    // 2 means that both places hold a file and the two differ; 1 means one usable file, 0 none.
    if (localExists && storedExists && QFileInfo(local) != QFileInfo(stored))
        return 2;
    return localExists || storedExists ? 1 : 0;
}

// ---- Loading -------------------------------------------------------------------------------------

BOOL CFilterViewModel::FailLoad()
{
    if (m_pProgress)
        m_pProgress->Close();
    // Ends the loading state after a failure too, so that the window accepts keys and clicks again
    // and shows what rows there are.
    m_bListReady = 1;
    if (m_fnLoaded)
        m_fnLoaded();
    return FALSE;
}

bool CFilterViewModel::ReadHeads(QFile& file)
{
    CKernel* kernel = Kernel();
    if (m_pProgress)
        m_pProgress->SetStatus(zk::LoadString(ids::IDS_LOADING_HEADER));
    m_nFileLength = uint64_t(file.size());
    if (m_nFileLength < sizeof(TAG_FILE_HEADER)) {
        CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
        return false;
    }
    TAG_FILE_HEADER header;
    int gain = 0;
    if (!CFileHeaders::ReadFileHeader(&file, &header, 1, &gain, nullptr, kernel))
        return false;
    m_Scales.m_bRecordGain = gain;
    if (m_nFileLength < uint64_t(DATA_CONFIG_OFFSET)) {
        CMsgMan::ErrMsg(ids::IDS_DATA_DAMAGED);
        return false;
    }
    if (!CFileHeaders::ReadMeasHeader(&file, &m_MeasHdr, kernel))
        return false;
    m_nStartTime = m_MeasHdr.dwStartTime;

    const QString dataName = CopyAnsiToWide(m_MeasHdr.szDataFile, 255);
    const QString sdoName = CopyAnsiToWide(m_MeasHdr.szSdoFile, 255);
    FindLinkedFile(m_strDataPath, dataName, sdoName, &m_Osc.m_strPath);
    // Frames of the file shown before must not be matched with the hits of this one.
    // PairOscillograms fills the list again if it finds a fitting file.
    m_Osc.Clear();

    // The configuration image: the channel count, the amplitude reference and the page size.
    UINT channels = 0, pageSize = 0, modules = 0;
    double reference = 0;
    if (!kernel || !kernel->DoOpenGetMaxChannel(&file, &channels, &reference, &pageSize, m_bReadGeneral, &modules) ||
        channels == 0) {
        // A damaged image closes the file after its own message; a readable image without
        // channels has none.
        if (file.isOpen())
            CMsgMan::ErrMsg(ids::IDS_DATA_DAMAGED);
        return false;
    }
    m_nChannels = channels;
    // A missing amplitude reference or page size is replaced by 1000. The page size must not be 0,
    // because ScanPages divides by it.
    m_Scales.m_dAmpRef = reference > 0 ? reference : 1000.0;
    m_nPageSize = pageSize ? pageSize : 1000;

    m_strSysInfo.clear();
    UINT length = 0;
    if (const void* block = kernel->GetBlockPtr_T(27, &length); block && length > 0)
        m_strSysInfo = CopyAnsiToWide(block, int(std::min<UINT>(length, 0x7FFFFFFF)));
    // The kernel has read through the configuration images, so the position it leaves is where the
    // records begin.
    m_nFirstRecord = uint64_t(file.pos());
    return true;
}

bool CFilterViewModel::ScanPages(QFile& file)
{
    // Page 0 begins at the first record, even in a file without hits.
    m_arPages.assign(1, m_nFirstRecord);
    m_arGainPos.clear();
    m_bDamaged = false;
    CRecordReader rd;
    if (!rd.Allocate() || !file.seek(qint64(m_nFirstRecord))) {
        FileError(m_strDataPath, file, errno);
        return false;
    }
    rd.Begin(&file);
    uint64_t hits = 0;
    uint32_t inPage = 0;
    if (m_pProgress)
        m_pProgress->SetPos(0);
    CRecordReader::SRecord r{};
    for (;;) {
        if (CancelConfirmed())
            return false;
        const CRecordReader::Result result = rd.Next(&r);
        if (result == CRecordReader::ReadError) {
            FileError(m_strDataPath, file, errno);
            return false;
        }
        if (result != CRecordReader::Record) {
            // Damage ends the walk but not the load: the records before it stay usable, and
            // LoadData gives the message once the page has been read.
            m_bDamaged = result == CRecordReader::Damaged;
            break;
        }
        if (m_pProgress && m_nFileLength && rd.TakeChunkMark())
            m_pProgress->SetPos(int(rd.ReadPosition() * 100 / m_nFileLength));
        if (r.nKind == REC_HIT || r.nKind == REC_OLD_HIT) {
            ++hits;
            // The next page begins right behind the page's last hit: its position, 4 bytes of
            // record head and the payload. With 1000 hits to a page, 2500 hits give three starts.
            // Exactly 2000 also give three, the last with no hits behind it, while the page count
            // below is 2.
            if (++inPage == m_nPageSize) {
                inPage = 0;
                m_arPages.push_back(r.nPosition + 4 + r.nLength);
            }
        } else if (r.nKind == REC_CH_INFO) {
            TAG_CH_INFO_OUT cmd;
            std::memcpy(&cmd, r.pPayload, sizeof cmd);
            // Code 14 changes a channel's gain. Only the place of the payload is kept, 4 bytes
            // past the record's start, for LoadData to read again.
            if (cmd.wChannel < m_nChannels && cmd.wCode == 14)
                m_arGainPos.push_back(r.nPosition + 4);
        }
    }
    m_nPages = uint32_t(std::min<uint64_t>(hits / m_nPageSize + (hits % m_nPageSize ? 1 : 0), 0xFFFFFFFF));
    // The count just made replaces the total from the file's header, with a marker standing for no
    // hits.
    m_MeasHdr.dwHitTotal = hits ? uint32_t(std::min<uint64_t>(hits, 0xFFFFFFFE)) : MEAS_NO_HIT_TOTAL;
    return true;
}

bool CFilterViewModel::ReadChannelData()
{
    CKernel* kernel = Kernel();
    // The arrays are sized before the kernel call below, which fills them through plain pointers
    // and needs an entry per channel.
    m_Scales.Resize(m_nChannels);
    m_Scales.m_pKernel = kernel;
    m_arrChan1.clear();
    m_arrChan2.clear();
    m_arrChan3.clear();
    char sep[4] = {};
    if (!kernel || !kernel->DoOpenConfigDataFilter(m_Scales.m_arBaseScale.data(), m_Scales.m_arEnergyDiv.data(),
                                                   m_Scales.m_arGain.data(), m_Scales.m_arColor.data(), &m_arrChan1,
                                                   &m_arrChan2, &m_arrChan3, nullptr, nullptr, nullptr,
                                                   m_Scales.m_arRadioNum.data(), sep, m_bReadGeneral)) {
        CMsgMan::ErrMsg(ids::IDS_DATA_DAMAGED);
        return false;
    }
    std::memcpy(m_szSep, sep, sizeof m_szSep);
    m_szSep[3] = 0;
    // Keeps the gains as configured, because the hits' own gain changes overwrite m_arGain page by
    // page.
    m_Scales.m_arGainSnapshot = m_Scales.m_arGain;
    for (uint32_t c = 0; c < m_nChannels; ++c)
        m_Scales.m_arThreshold[c] = double(kernel->H_GetChannelThresh(c));
    m_Scales.UpdateGainScales();
    BuildColumns();
    return true;
}

void CFilterViewModel::PairOscillograms()
{
    // Pairing is optional. Whichever way this method ends, the load goes on, and m_Osc is empty
    // unless frames were read.
    if (m_MeasHdr.dwNoSdo != 0 || !m_bOpenOsc)
        return;
    CKernel* kernel = Kernel();
    QString path = m_Osc.m_strPath;
    // Goes round with the name the user gives until a file fits, the user declines, or a file's
    // heads cannot be read.
    for (;;) {
        QString question;
        QFile osc(path);
        if (path.isEmpty() || !osc.open(QIODevice::ReadOnly)) {
            question = Arg<ids::IDS_OSC_NOT_FOUND>(path);
        } else {
            TAG_FILE_HEADER h;
            TAG_MEAS_HEADER mh;
            TAG_SDO_HEADER sh;
            int frames = 0;
            UINT channels = 0;
            if (!CFileHeaders::ReadFileHeader(&osc, &h, 0, nullptr, nullptr, kernel) ||
                !CFileHeaders::ReadMeasHeader(&osc, &mh, kernel) ||
                !CFileHeaders::ReadSdoHeader(&osc, &sh, &frames, kernel) || !kernel ||
                !kernel->DoOpenGetMaxChannel(&osc, &channels, nullptr, nullptr, 0, nullptr))
                return;
            // The channel counts must agree and the oscillograms must have been measured within
            // the data's time. For data from 100 to 200, a file from 120 to 200 fits and one from
            // 90 to 150 does not.
            const bool compatible = channels == m_nChannels && mh.dwStartTime >= m_MeasHdr.dwStartTime &&
                                    mh.dwStopTime <= m_MeasHdr.dwStopTime;
            if (compatible) {
                m_Osc.m_strPath = path;
                if (!m_Osc.Read(osc, uint32_t(frames))) {
                    FileError(path, osc, errno);
                    m_Osc.Clear();
                }
                return;
            }
            question = Arg<ids::IDS_OSC_INCOMPATIBLE>(m_strDataPath, path);
        }
        // Command-line filtering goes on without the oscillograms, asking nothing.
        if (!m_strFltFile.isEmpty())
            return;
        if (platform::MessageBox(question, zk::ModuleAppName(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        if (m_pEnv)
            CFilePrompt::Ask(&path, TRUE, zk::LoadString(ids::IDS_SDO_FILTER),
                             zk::LoadString(ids::IDS_SDO_EXT), path, QString());
    }
}

void CFilterViewModel::BuildColumns()
{
    CKernel* kernel = Kernel();
    uint32_t words[kColumnCodes];
    ReadColumnWords(kernel ? kernel->H_GetExportInfo() : nullptr, words);
    // Cells are stored by column position, so rows made for the earlier columns cannot stay.
    m_arRows.clear();
    // The qualified name calls the free function; unqualified it would be this method again.
    m_arColumns = zk::hitcolumns::BuildColumns(words, m_MeasHdr, kernel ? kernel->GetSystemType() : 0);
}

void CFilterViewModel::ApplyCommand(const TAG_CH_INFO_OUT& cmd)
{
    if (cmd.wChannel >= m_nChannels)
        return;
    // Codes 3 and 18 set a threshold, 14 a gain, and others have no effect on the rows. ReadPage
    // calls this in file order, so a hit is converted with the settings in force at its place.
    if (cmd.wCode == 3 || cmd.wCode == 18) {
        m_Scales.m_arThreshold[cmd.wChannel] = cmd.wData[0];
    } else if (cmd.wCode == 14) {
        m_Scales.m_arGain[cmd.wChannel] = cmd.wData[0];
        m_Scales.UpdateGainScales();
    }
}

// Returns false only when the user cancels. A read error keeps the rows read so far and still
// counts as a page.
bool CFilterViewModel::ReadPage(QFile& file)
{
    if (m_pProgress) {
        m_pProgress->SetStatus(zk::LoadString(ids::IDS_LOADING_HITS));
        m_pProgress->SetPos(0);
    }
    // Stays 0 while rows are added, so that painting, sorting and keys leave the list alone;
    // LoadData or FailLoad sets it back.
    m_bListReady = 0;
    m_arRows.clear();
    m_bNextEnabled = false;
    if (m_nCurPage >= m_arPages.size())
        return true; // past the last hit: an empty page
    CRecordReader rd;
    if (!rd.Allocate() || !file.seek(qint64(m_arPages[m_nCurPage]))) {
        FileError(m_strDataPath, file, errno);
        return true; // an empty page
    }
    rd.Begin(&file);
    m_LengthUnits.Update();
    uint32_t row = 0;
    // No percentage equals -1, so the first hit always moves the bar.
    m_nLastProgress = -1;
    CRecordReader::SRecord r{};
    while (row < m_nPageSize) {
        const CRecordReader::Result result = rd.Next(&r);
        if (result == CRecordReader::ReadError) {
            FileError(m_strDataPath, file, errno);
            break;
        }
        if (result != CRecordReader::Record)
            break;
        switch (r.nKind) {
        case REC_OLD_HIT:
        case REC_HIT: {
            if (CancelConfirmed())
                return false;
            const TAG_EV_DATA_OUT hit = HitOf(r.nKind, r.pPayload);
            if (m_pProgress) {
                // Row 250 of 1000 gives 25. The bar is moved when this number changes, at most 100
                // times a page and not once per hit.
                const int percent = int(uint64_t(row) * 100 / m_nPageSize);
                if (percent != m_nLastProgress)
                    m_pProgress->SetPos(m_nLastProgress = percent);
            }
            InsertRecord(hit, int(row));
            // Counted even when InsertRecord drops the hit for its channel, because page bounds
            // and item numbers count the hits in the file, not the rows.
            ++row;
            break;
        }
        case REC_CH_INFO: {
            TAG_CH_INFO_OUT cmd;
            std::memcpy(&cmd, r.pPayload, sizeof cmd);
            ApplyCommand(cmd);
            break;
        }
        default:
            break;
        }
    }
    m_bNextEnabled = row == m_nPageSize;
    return true;
}

void CFilterViewModel::MakeTitle()
{
    // View 0 with a.dat gets "1. a.dat". Loading b.dat gives "1. a.dat -> b.dat", and the next
    // page change gives "1. b.dat", since both paths are then the same.
    m_strTitle = QString::asprintf("%d. ", m_nViewNum + 1);
    m_strPrevPath = m_strCurPath;
    m_strCurPath = m_strDataPath;
    if (m_strPrevPath.isEmpty()) {
        m_strTitle += FileNameOf(m_strCurPath);
    } else {
        m_strTitle += FileNameOf(m_strPrevPath);
        if (FileNameOf(m_strPrevPath) != FileNameOf(m_strCurPath))
            m_strTitle += QStringLiteral(" -> ") + FileNameOf(m_strCurPath);
    }
}

// With full the file is read from its heads on. Without it, page starts, gain positions, scales
// and columns from the last full load are used again, and only page m_nCurPage is read.
BOOL CFilterViewModel::LoadData(BOOL full)
{
    if (m_pProgress && m_pProgress->Open(ids::IDS_LOADING_DATA))
        m_pProgress->SetStatus(zk::LoadString(ids::IDS_OPENING_FILE));
    m_arRows.clear();
    if (m_strDataPath.isEmpty())
        return FailLoad();
    QFile file(m_strDataPath);
    // Cleared so that a failed open does not report an error number left by an earlier call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        FileError(m_strDataPath, file, errno);
        return FailLoad();
    }
    if (full) {
        // The order matters: ScanPages needs the channel count, page size and first record from
        // ReadHeads, and ReadChannelData asks the kernel for this file's configuration before
        // PairOscillograms hands it another file.
        if (!ReadHeads(file) || !ScanPages(file) || !ReadChannelData())
            return FailLoad();
        PairOscillograms();
    }
    // The gains as the configuration gives them, then every gain change before the page.
    m_Scales.RestoreGains();
    // For a page past the last start the file's end is used, so all gain changes count as earlier.
    const uint64_t pageStart = m_nCurPage < m_arPages.size() ? m_arPages[m_nCurPage] : m_nFileLength;
    for (uint64_t pos : m_arGainPos) {
        // The positions ascend, so the first one beyond the page start ends the loop. A change
        // that is itself the page's first record has pos = pageStart + 4 and is left to ReadPage.
        if (pos > pageStart)
            break;
        TAG_CH_INFO_OUT cmd;
        if (!file.seek(qint64(pos)) || !ReadAll(file, &cmd, sizeof cmd)) {
            FileError(m_strDataPath, file, errno);
            break;
        }
        if (cmd.wChannel < m_nChannels && cmd.wCode == 14)
            m_Scales.m_arGain[cmd.wChannel] = cmd.wData[0];
    }
    // One update after the loop covers all the changes, and it has to come before ReadPage turns
    // hits into text.
    m_Scales.UpdateGainScales();
    if (!ReadPage(file))
        return FailLoad();
    if (m_pProgress)
        m_pProgress->Close();
    file.close();
    m_bListReady = 1;
    MakeTitle();
    if (m_pEnv)
        m_pEnv->FilterViewClosed(m_nViewNum, 0);
    // The chosen sort is kept across pages and reloads. It orders the rows of this page, not the
    // whole file.
    if (m_nSortColumn >= 0 && m_nSortColumn < ColumnCount())
        SortRows();
    // Said once after a full load and not repeated at every page change.
    if (full && m_bDamaged)
        CMsgMan::ErrMsg(ids::IDS_DATA_DAMAGED);
    if (m_fnLoaded)
        m_fnLoaded();
    return TRUE;
}

BOOL CFilterViewModel::ReloadData()
{
    // Rows hold text and not hits, so a change of columns means reading the page again to format
    // it anew.
    BuildColumns();
    return LoadData(FALSE);
}

// ---- Rows ----------------------------------------------------------------------------------------

QString CFilterViewModel::ChannelText(uint32_t channel) const
{
    CKernel* kernel = Kernel();
    // Channels are counted from 0 in the file and shown from 1.
    if (!kernel)
        return QString::number(channel + 1);
    char sep[4];
    // The kernel takes a writable pointer, so it gets a copy of the separator and not the member.
    std::memcpy(sep, m_szSep, sizeof sep);
    // The file's radio table has an entry per channel of the file; without one the system's own.
    const std::vector<uint16_t>& radio = m_Scales.m_arRadioNum;
    QString text = kernel->H_GetFilterChanString(channel, const_cast<std::vector<UINT>*>(&m_arrChan1),
                                                 const_cast<std::vector<UINT>*>(&m_arrChan2),
                                                 const_cast<std::vector<UINT>*>(&m_arrChan3), sep);
    // A channel beyond the end of the file's radio table gets no radio number, so the table is
    // never read past its end.
    if (radio.empty())
        text += kernel->AddRadioNum(channel, nullptr);
    else if (channel < radio.size())
        text += kernel->AddRadioNum(channel, const_cast<uint16_t*>(radio.data()));
    return text;
}

QString CFilterViewModel::FlagsText(const TAG_EV_DATA_OUT& hit) const
{
    // The frame is shown counted from 1, or as a dash when none is found. OnDblClk collects the
    // digits of this cell to find the frame again, so the other marks must stay free of digits.
    // For example, nonzero wFlags with wFlagsA 1, wFlagsB 1 and frame 11 give "<+->A - 12".
    uint32_t frame = 0;
    const QString reference = m_Osc.FindOscFrame(hit, m_Scales.Duration(hit), &frame, nullptr)
                                  ? QString::number(frame + 1)
                                  : QStringLiteral(" - ");
    QString text;
    if (hit.wFlags != 0)
        text = QString::fromLatin1(hit.wFlagsB & 8 ? "<-" : "<+") + QString::fromLatin1(hit.wFlagsA & 1 ? "->" : "+>");
    text += QString::fromLatin1(hit.wFlagsB & 1 ? "A" : " - ");
    text += QString::fromLatin1(hit.wFlagsB & 4 ? "D" : " - ");
    return text + reference;
}

QString CFilterViewModel::CellText(int code, const TAG_EV_DATA_OUT& hit, LPARAM number, const QString& date,
                                   const QString& time) const
{
    CKernel* kernel = Kernel();
    // Asks the kernel first; without one the free function of the same name takes over.
    auto extract = [&](uint16_t c) {
        return kernel ? kernel->ExtractData(const_cast<TAG_EV_DATA_OUT*>(&hit), c) : ExtractData(hit, c);
    };
    auto timeDigits = [&](double value) {
        const int n = kernel ? kernel->ExtractTimeDigit(hit.wFlags) : ExtractTimeDigit(hit.wFlags);
        // The format is built in two steps: for n = 1 the inner call yields "%.1f", which then
        // formats the value.
        return QString::asprintf(QString::asprintf("%%.%uf", unsigned(n)).toLatin1().constData(), value);
    };
    auto coordinate = [&](int32_t v) {
        // The two special values are sorted out before formatting: stars for HIT_TAKEN, an empty
        // cell for HIT_NO_VALUE.
        if (v == HIT_TAKEN)
            return QStringLiteral("*****");
        if (v == HIT_NO_VALUE)
            return QString();
        return m_LengthUnits.FormatLength(double(v), 0);
    };
    switch (code) {
    case COL_NUMBER:
        return QString::asprintf("%d", int(number));
    case COL_DATE:
        return date;
    case COL_TIME:
        return time;
    case COL_TIME_S:
        return QString::asprintf("%d", int(hit.Time.nSec - m_nStartTime));
    case COL_CHANNEL:
        return ChannelText(hit.wChannel);
    case COL_AMP_ADC:
        return QString::asprintf("%d", RoundToInt(m_Scales.Amplitude(hit)));
    case COL_AMP_UV:
        return QString::asprintf("%.1f", m_Scales.CalcAmpUV(hit));
    case COL_THRESHOLD_DB:
        return QString::asprintf("%.1f", m_Scales.CalcThresholdDB(hit));
    case COL_AMP_DB:
        return QString::asprintf("%.1f", m_Scales.CalcAmpDB(hit));
    case COL_AMP_RMS:
        return QString::asprintf("%.1f", m_Scales.CalcAmpRmsUV(hit));
    case COL_AMAX_ARMS:
        return QString::asprintf("%.1f", m_Scales.CalcAmpUV(hit) / m_Scales.CalcAmpRmsUV(hit));
    case COL_AMP_PER_CNT:
        return QString::asprintf("%.3f", extract(10));
    case COL_LN_AMP_CNT:
        return QString::asprintf("%.5f", extract(25));
    case COL_ENERGY_ADC:
        return QString::asprintf("%.2e", m_Scales.Energy(hit));
    case COL_ENERGY_UV:
        return QString::asprintf("%.2e", m_Scales.CalcEnergyUV2us(hit));
    case COL_ENERGY_DB:
        return QString::asprintf("%.1f", m_Scales.CalcEnergyDB(hit));
    case COL_MARSE:
        return QString::asprintf("%.1f", m_Scales.CalcAmpUV(hit) * 0.14);
    case COL_DURATION:
        return timeDigits(m_Scales.Duration(hit));
    case COL_RISE:
        return timeDigits(extract(16));
    case COL_COUNTS:
        return QString::asprintf("%u", unsigned(RoundToInt(extract(17))));
    case COL_FREQUENCY:
        return QString::asprintf("%u", unsigned(RoundToInt(extract(18))));
    case COL_FLAGS:
        return FlagsText(hit);
    case COL_KIND:
        return zk::LoadString(ids::IDS_HIT_KIND);
    case COL_X:
    case COL_Y:
    case COL_Z:
        // Relies on COL_X, COL_Y and COL_Z being consecutive, so that the difference is 0, 1 or 2.
        return coordinate(hit.nResult[code - COL_X]);
    case COL_LOC_AMP: {
        // The first coordinate stands for the whole location result: if it holds no value of its
        // own, this cell and COL_DT follow it.
        if (hit.nResult[0] == HIT_TAKEN)
            return QStringLiteral("***");
        if (hit.nResult[0] == HIT_NO_VALUE)
            return QString();
        // The number is in the bits above the lower four, and wLocAtten counts tenths: wFlagsB
        // 0x35 with wLocAtten 25 gives "3(2.5)".
        const int n = hit.wFlagsB >> 4;
        if (n == 0)
            return QString();
        if (hit.wLocAtten != 0)
            return QString::asprintf("%d(%.1f)", n, double(hit.wLocAtten) / 10.0);
        return QString::asprintf("%d", n);
    }
    case COL_DT:
        if (hit.nResult[0] == HIT_TAKEN)
            return QStringLiteral("*****");
        if (hit.nResult[0] == HIT_NO_VALUE)
            return QString();
        return QString::asprintf("%u", unsigned(hit.wLocTime));
    default:
        // An unknown code still yields a cell, so that the cells keep their places under the
        // columns.
        return QString();
    }
}

BOOL CFilterViewModel::InsertRecord(const TAG_EV_DATA_OUT& hit, int row)
{
    if (hit.wChannel >= m_nChannels)
        return TRUE;
    QString date, time;
    FormatEventTime(hit, &date, &time);
    SHitRow r;
    // With 1000 hits to a page, the first hit of page 2, counted from 0, gets 2001. Sorting and
    // deleting do not change the number, and SaveCopy relies on that.
    r.nItem = LPARAM(uint64_t(m_nPageSize) * m_nCurPage + uint64_t(row) + 1);
    r.wChannel = hit.wChannel;
    r.cells.reserve(qsizetype(m_arColumns.size()));
    for (const SColumn& c : m_arColumns)
        r.cells << CellText(c.nCode, hit, r.nItem, date, time);
    m_arRows.push_back(std::move(r));
    return TRUE;
}

int CFilterViewModel::FindItem(LPARAM lParam) const
{
    for (size_t i = 0; i < m_arRows.size(); ++i)
        if (m_arRows[i].nItem == lParam)
            return int(i);
    return -1;
}

int CFilterViewModel::FindHitItem(uint32_t ordinal) const
{
    // Ordinals count from 0 and item numbers from 1. The answer is -1 when the hit is on another
    // page or has been deleted.
    return FindItem(LPARAM(uint64_t(ordinal) + 1));
}

QString CFilterViewModel::GetItemText(int item, int column) const
{
    if (item < 0 || item >= RowCount())
        return QString();
    const QStringList& cells = m_arRows[size_t(item)].cells;
    return column >= 0 && column < cells.size() ? cells[column] : QString();
}

void CFilterViewModel::OnColumnClick(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // A new column starts ascending; a click on the same column reverses the order.
    m_bAscending = column != m_nSortColumn ? 1 : !m_bAscending;
    m_nSortColumn = column;
    SortRows();
}

void CFilterViewModel::SortRows()
{
    if (m_nSortColumn < 0 || m_nSortColumn >= ColumnCount())
        return;
    CRowsAccess access(m_arRows);
    TAGListSort sort;
    sort.nColumn = m_nSortColumn;
    sort.nParam = m_arColumns[size_t(m_nSortColumn)].nCode;
    sort.pList = &access;
    sort.bAscending = m_bAscending;
    std::vector<int> order(m_arRows.size());
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted and not the rows, because the comparison reads m_arRows through access by
    // the original positions. The sort is stable, so rows with equal cells keep the order of the
    // sort before.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareListItems(m_arRows[size_t(a)].nItem, m_arRows[size_t(b)].nItem, &sort) < 0;
    });
    std::vector<SHitRow> sorted;
    sorted.reserve(m_arRows.size());
    // The rows may be moved only now; from here on access no longer matches them.
    for (int i : order)
        sorted.push_back(std::move(m_arRows[size_t(i)]));
    m_arRows = std::move(sorted);
}

uint32_t CFilterViewModel::RowChannel(int row) const
{
    return row >= 0 && row < RowCount() ? m_arRows[size_t(row)].wChannel : 0;
}

void CFilterViewModel::OnColumnWidth(int column, int width)
{
    CKernel* kernel = Kernel();
    if (!kernel || column < 0 || column >= ColumnCount())
        return;
    m_arColumns[size_t(column)].nWidth = width;
    // Stored under the column's code and not its position, in the same export information from
    // which BuildColumns takes its words.
    WriteColumnWidth(kernel->H_GetExportInfo(), m_arColumns[size_t(column)].nCode, width);
}

// ---- Commands ------------------------------------------------------------------------------------

BOOL CFilterViewModel::OnPageSelChange(int page)
{
    // A negative index or the page already shown starts no load and asks no question.
    if (page < 0 || uint32_t(page) == m_nCurPage)
        return FALSE;
    return GoToPage(uint32_t(page));
}

BOOL CFilterViewModel::GoToPage(uint32_t page)
{
    // Deletions belong to the page shown and would be lost by reading another one, so the question
    // comes first.
    if (!ConfirmDiscard())
        return FALSE;
    m_nCurPage = page;
    return LoadData(FALSE);
}

int CFilterViewModel::DeleteRows(std::vector<int> rows)
{
    const int before = RowCount();
    if (before == 0)
        return -1;
    // The highest row goes first, so that erasing does not shift the rows still to go. A repeated
    // index is dropped, as it would take the neighbour as well.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int lowest = -1;
    for (int r : rows) {
        if (r < 0 || r >= RowCount())
            continue;
        m_arRows.erase(m_arRows.begin() + r);
        m_bUnsaved = 1;
        lowest = r;
    }
    if (before <= 1 || lowest < 0 || RowCount() == 0)
        return -1;
    // lowest is the last row erased. Of 10 rows, deleting 3 and 7 gives 3; deleting 8 and 9 leaves
    // 8 rows and gives 7, the new last one.
    return std::min(lowest, RowCount() - 1);
}

bool CFilterViewModel::CheckResults(const QString& data, const QString& sdo) const
{
    using zk::fileid::SameFile;
    for (const QString& result : {data, sdo}) {
        // An empty name means that no output of that kind is wanted.
        if (result.isEmpty())
            continue;
        if (SameFile(result, m_strDataPath) || SameFile(result, m_Osc.m_strPath)) {
            CMsgMan::ErrMsg(zk::FormatString<ids::IDS_RESULT_IS_SOURCE>(result));
            return false;
        }
    }
    if (!sdo.isEmpty() && SameFile(data, sdo)) {
        CMsgMan::ErrMsg(zk::FormatString<ids::IDS_RESULTS_EQUAL>(data));
        return false;
    }
    return true;
}

BOOL CFilterViewModel::SaveCopy(const QString& outData, const QString& outSdo)
{
    // Neither output may take the place of a source, nor the two outputs one file.
    if (!CheckResults(outData, m_Osc.Count() > 0 ? outSdo : QString()))
        return FALSE;
    if (m_pProgress && m_pProgress->Open(ids::IDS_SAVING_DATA))
        m_pProgress->SetPos(0);
    // Closes the progress window on every way out of this method, so the returns below need not do
    // it.
    struct Close {
        IFilterProgress* p;
        ~Close()
        {
            if (p)
                p->Close();
        }
    } closeProgress{m_pProgress};

    // Oscillograms are copied only when there is a name for them and frames were read for this
    // file.
    const bool withOsc = !outSdo.isEmpty() && m_Osc.Count() > 0;
    QFile src(m_strDataPath);
    errno = 0;
    if (!src.open(QIODevice::ReadOnly)) {
        FileError(m_strDataPath, src, errno);
        return FALSE;
    }
    zk::CSaveFile out(outData);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly)) {
        FileError(outData, out, errno);
        return FALSE;
    }
    QFile oscIn(m_Osc.m_strPath);
    zk::CSaveFile oscOut(outSdo);
    if (withOsc) {
        errno = 0;
        if (!oscIn.open(QIODevice::ReadOnly)) {
            FileError(m_Osc.m_strPath, oscIn, errno);
            return FALSE;
        }
        errno = 0;
        if (!oscOut.open(QIODevice::WriteOnly)) {
            FileError(outSdo, oscOut, errno);
            return FALSE;
        }
    }
    // Reads errno at the moment of the call, so nothing that might change it should come between
    // the failure and this.
    auto failRead = [&](QFileDevice& f, const QString& path) {
        FileError(path, f, errno);
        return FALSE;
    };

    // The heads.
    TAG_FILE_HEADER header;
    TAG_MEAS_HEADER hdr;
    TAG_SDO_HEADER sdo;
    if (!ReadAll(src, &header, sizeof header) || !ReadAll(src, &hdr, sizeof hdr))
        return failRead(src, outData);
    if (!WriteAll(out, &header, sizeof header))
        return failRead(out, outData);
    if (withOsc) {
        TAG_FILE_HEADER oscHeader;
        TAG_MEAS_HEADER oscHdr;
        if (!ReadAll(oscIn, &oscHeader, sizeof oscHeader) || !ReadAll(oscIn, &oscHdr, sizeof oscHdr) ||
            !ReadAll(oscIn, &sdo, sizeof sdo))
            return failRead(oscIn, m_Osc.m_strPath);
        if (!WriteAll(oscOut, &oscHeader, sizeof oscHeader) || !WriteAll(oscOut, &oscHdr, sizeof oscHdr) ||
            !WriteAll(oscOut, &sdo, sizeof sdo))
            return failRead(oscOut, outSdo);
    }
    hdr.wDataFileKind = 1;
    // The number of hits is not known yet. The header is written a second time once all records
    // have been copied.
    hdr.dwHitTotal = 0;
    // The copy names its own oscillogram file, without a folder; FindLinkedFile looks for that
    // name beside the data file.
    if (withOsc)
        CopyWideToAnsi(FileNameOf(outSdo), hdr.szSdoFile, 255);
    if (!WriteAll(out, &hdr, sizeof hdr))
        return failRead(out, outData);

    // The configuration images, unchanged.
    bool readFailed = false;
    // CopyRange seeks in the source and not in the output, so the heads written so far have to end
    // exactly at DATA_CONFIG_OFFSET.
    if (!CopyRange(src, out, uint64_t(DATA_CONFIG_OFFSET), m_nFirstRecord, &readFailed))
        return readFailed ? failRead(src, m_strDataPath) : failRead(out, outData);
    if (withOsc && !CopyRange(oscIn, oscOut, uint64_t(SDO_CONFIG_OFFSET), m_Osc.m_nFirstFrame, &readFailed))
        return readFailed ? failRead(oscIn, m_Osc.m_strPath) : failRead(oscOut, outSdo);

    // The records: hits of the page shown that are no longer in the list are left out.
    if (m_pProgress)
        m_pProgress->SetStatus(zk::LoadString(ids::IDS_WRITING_HITS));
    std::unordered_set<LPARAM> listed;
    for (const SHitRow& r : m_arRows)
        listed.insert(r.nItem);
    std::vector<uint32_t> cursors(m_nChannels, 0);
    // Only the shown page can have deletions, and listed says nothing about the others. For page 2
    // of 1000 hits the range is 2000 to 2999.
    const uint64_t pageFirst = uint64_t(m_nPageSize) * m_nCurPage;
    const uint64_t pageEnd = pageFirst + m_nPageSize;
    // Walked as the filter pass walks its source.
    CStreamWalker rd;
    if (!rd.Allocate() || !rd.Begin(&src, m_nFirstRecord))
        return failRead(src, m_strDataPath);
    QByteArray buffer;
    buffer.reserve(20480);
    auto flush = [&] {
        if (buffer.isEmpty())
            return true;
        if (!WriteAll(out, buffer.constData(), buffer.size()))
            return false;
        buffer.clear();
        return true;
    };
    // Records gather in the buffer and are written once it holds 16384 bytes or more. The last
    // part is left for the flush after the loop.
    auto put = [&](uint16_t kind, const void* payload, uint16_t length) {
        const uint32_t head = MakeRecordHeader(kind, length);
        buffer.append(reinterpret_cast<const char*>(&head), 4);
        buffer.append(static_cast<const char*>(payload), length);
        return buffer.size() < 4096 * 4 || flush();
    };
    uint64_t ordinal = 0;
    uint32_t written = 0;
    m_nLastProgress = -1;
    // At least 1, so that the percentage below never divides by zero.
    const uint64_t span = m_nFileLength > m_nFirstRecord ? m_nFileLength - m_nFirstRecord : 1;
    CStreamWalker::SRecord rec{};
    for (;;) {
        const CStreamWalker::Result result = rd.Next(&rec);
        if (result == CRecordReader::ReadError) {
            FileError(m_strDataPath, src, errno);
            return FALSE;
        }
        if (result == CRecordReader::Cut || result == CRecordReader::Damaged) {
            // Where reading stopped is said. A file cut inside its last record gives every record
            // before it; a damaged head hides the records behind it: no copy is made then.
            CMsgMan::ErrMsg(zk::FormatString<ids::IDS_SOURCE_CUT>(m_strDataPath,
                                                                  QString::number(rd.StopPosition())));
            if (result == CRecordReader::Damaged) {
                // The marks live in m_Osc beyond this call. Frames dropped in this attempt are
                // kept again, so that the next save does not start with them missing.
                m_Osc.SetAllKeep(true);
                return FALSE;
            }
        }
        // The plain end and a file cut in its last record both leave the loop here, and what was
        // read is written out.
        if (result != CRecordReader::Record)
            break;
        if (m_pProgress && rd.TakeChunkMark()) {
            const uint64_t done = rd.ReadPosition() > m_nFirstRecord ? rd.ReadPosition() - m_nFirstRecord : 0;
            const int percent = int(std::min<uint64_t>(100, done * 100 / span));
            if (percent != m_nLastProgress)
                m_pProgress->SetPos(m_nLastProgress = percent);
        }
        bool ok = true;
        switch (rec.nKind) {
        case REC_OLD_HIT:
        case REC_HIT: {
            const TAG_EV_DATA_OUT hit = HitOf(rec.nKind, rec.pPayload);
            const bool deleted = ordinal >= pageFirst && ordinal < pageEnd && !listed.count(LPARAM(ordinal + 1));
            if (deleted) {
                uint32_t frame = 0;
                // A deleted hit takes its oscillogram with it: the frame is unmarked and
                // CopyKeptOscFrames passes it over.
                if (withOsc && m_Osc.FindOscFrame(hit, m_Scales.Duration(hit), &frame, &cursors))
                    m_Osc.SetKeep(frame, false);
            } else {
                // Old hits are written in the full form too, so the copy holds its hits as REC_HIT
                // records alone.
                ok = put(REC_HIT, &hit, sizeof hit);
                ++written;
            }
            // Counts deleted hits as well, to stay in step with the item numbers given by
            // InsertRecord.
            ++ordinal;
            break;
        }
        case REC_CH_INFO:
        case REC_PARAM:
        case REC_AVG:
        case REC_MARKER:
        case REC_MARKER_TEXT:
        case REC_TIMER:
        case REC_RADIO:
        case REC_UNI_AVG:
        case REC_UNI_PARAM:
            ok = put(rec.nKind, rec.pPayload, rec.nLength);
            break;
        // A record of a kind not named above is left out of the copy.
        default:
            break;
        }
        if (!ok) {
            FileError(QStringLiteral("Event data"), out, errno);
            m_Osc.SetAllKeep(true);
            return FALSE;
        }
    }
    if (!flush()) {
        FileError(QStringLiteral("Event data"), out, errno);
        m_Osc.SetAllKeep(true);
        return FALSE;
    }
    hdr.dwHitTotal = written ? written : MEAS_NO_HIT_TOTAL;
    // Goes back over the header written at the start, now with the number of hits really copied.
    if (!out.seek(MEAS_HEADER_OFFSET) || !WriteAll(out, &hdr, sizeof hdr))
        return failRead(out, outData);

    if (withOsc) {
        int failed = 0, osError = 0;
        if (!oscIn.seek(qint64(m_Osc.m_nFirstFrame)) ||
            !m_Osc.CopyKeptOscFrames(oscIn, oscOut, &sdo, &hdr, &failed, &osError)) {
            // failRead takes its error number from errno, so the one reported is put there. failed
            // tells the sides apart: 0 for the source, otherwise the output.
            errno = osError;
            return failed == 0 ? failRead(oscIn, m_Osc.m_strPath) : failRead(oscOut, outSdo);
        }
    }
    errno = 0;
    // The commits wait until both files have been written in full, so a failure before this point
    // leaves neither of them committed.
    if (!out.commit())
        return failRead(out, outData);
    if (withOsc && !oscOut.commit())
        return failRead(oscOut, outSdo);
    m_bUnsaved = 0;
    if (m_pEnv)
        m_pEnv->AddProjectFile(outData, m_strDataPath);
    return TRUE;
}

void CFilterViewModel::OnSave()
{
    if (!m_pEnv)
        return;
    QString outData;
    if (!CFilePrompt::Ask(&outData, FALSE, zk::LoadString(ids::IDS_DATA_SAVE_FILTER),
                          zk::LoadString(ids::IDS_DATA_EXT), QString(), QString()))
        return;
    QString outSdo;
    // Declining this name does not stop the save: the data is then written without oscillograms.
    if (m_Osc.Count() > 0 && !CFilePrompt::Ask(&outSdo, FALSE, zk::LoadString(ids::IDS_SDO_FILTER),
                                               zk::LoadString(ids::IDS_SDO_EXT), QString(), QString()))
        outSdo.clear();
    if (!SaveCopy(outData, outSdo))
        return;
    // During a close the view is about to go, so loading the copy is not offered.
    if (m_bClosing)
        return;
    if (CMsgMan::YesNoMsg(ids::IDS_LOAD_RESULT)) {
        m_strDataPath = outData;
        m_nCurPage = 0;
        LoadData(TRUE);
    }
}

void CFilterViewModel::OnLoad()
{
    if (!m_pEnv || !ConfirmDiscard())
        return;
    QString path;
    if (!CFilePrompt::Ask(&path, TRUE, zk::LoadString(ids::IDS_DATA_OPEN_FILTER),
                          zk::LoadString(ids::IDS_DATA_EXT), QString(), QString()))
        return;
    CKernel* kernel = Kernel();
    // The chosen file is first read into locals. The view's path and load options change only
    // after the header dialog has been accepted.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        FileError(path, file, errno);
        return;
    }
    TAG_FILE_HEADER header;
    TAG_MEAS_HEADER hdr;
    if (file.size() < qint64(sizeof header)) {
        CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
        return;
    }
    if (!CFileHeaders::ReadFileHeader(&file, &header, 1, nullptr, nullptr, kernel))
        return;
    if (!CFileHeaders::ReadMeasHeader(&file, &hdr, kernel)) {
        if (file.size() < DATA_CONFIG_OFFSET)
            CMsgMan::ErrMsg(ids::IDS_DATA_DAMAGED);
        return;
    }
    SHeaderRequest request;
    request.pMeasHdr = &hdr;
    request.strPath = path;
    request.nFileLength = uint64_t(file.size());
    // With 1, the two options below are taken back from the request after OK. OnHeader passes 0
    // and ignores them.
    request.bLoadOptions = 1;
    request.bReadGeneral = m_bReadGeneral;
    request.bOpenOsc = m_bOpenOsc;
    if (!kernel || !kernel->ReadCfgFileData(&file))
        return;
    UINT length = 0;
    if (const void* block = kernel->GetBlockPtr_T(27, &length); block && length > 0)
        request.strSysInfo = CopyAnsiToWide(block, int(std::min<UINT>(length, 0x7FFFFFFF)));
    file.close();
    if (m_pEnv->ShowHeader(request) != IDOK)
        return;
    m_bUnsaved = 0;
    m_bReadGeneral = request.bReadGeneral;
    m_bOpenOsc = request.bOpenOsc;
    m_strDataPath = path;
    m_nCurPage = 0;
    LoadData(TRUE);
}

void CFilterViewModel::OnHeader()
{
    if (!m_pEnv)
        return;
    SHeaderRequest request;
    request.pMeasHdr = &m_MeasHdr;
    request.strPath = m_strDataPath;
    request.nFileLength = m_nFileLength;
    request.strSysInfo = m_strSysInfo;
    request.bLoadOptions = 0;
    request.bReadGeneral = m_bReadGeneral;
    request.bOpenOsc = m_bOpenOsc;
    m_pEnv->ShowHeader(request);
}

void CFilterViewModel::OnOpen()
{
    if (m_pEnv)
        m_pEnv->DataFileOpen(m_strDataPath);
}

BOOL CFilterViewModel::OnDblClk(int row)
{
    if (!m_pEnv || row < 0 || row >= RowCount())
        return FALSE;
    int column = -1;
    // The column is found by its code because its position depends on the column table; without it
    // there is no frame number to read.
    for (int c = 0; c < ColumnCount(); ++c)
        if (m_arColumns[size_t(c)].nCode == COL_FLAGS)
            column = c;
    if (column < 0)
        return FALSE;
    QString digits;
    // Takes the frame number back out of the text made by FlagsText: "<+->A - 12" gives 12. A cell
    // without a frame has no digits, the conversion fails and nothing is opened.
    for (QChar ch : GetItemText(row, column))
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    bool ok = false;
    // 18 digits fit into 64 bits, and the limit below then keeps the number within an int.
    const uint64_t number = digits.left(18).toULongLong(&ok);
    if (!ok || number == 0 || number > 0x7FFFFFFF)
        return FALSE;
    return m_pEnv->LoadNumOSC(m_Osc.m_strPath, int(number - 1)) ? TRUE : FALSE;
}

QString CFilterViewModel::CopyText(const std::vector<int>& rows, bool csv) const
{
    if (m_arColumns.empty())
        return QString();
    const QChar sep = csv ? QLatin1Char(';') : QLatin1Char('\t');
    QString text;
    // Each line ends with a separator before its line break, the header line included: two columns
    // A and B give "A;B;" in CSV.
    for (const SColumn& c : m_arColumns)
        text += c.strHeader + sep;
    text += QStringLiteral("\r\n");
    for (int r : rows) {
        if (r < 0 || r >= RowCount())
            continue;
        for (const QString& cell : m_arRows[size_t(r)].cells)
            text += cell + sep;
        text += QStringLiteral("\r\n");
    }
    return text;
}

BOOL CFilterViewModel::OnClose()
{
    if (m_bUnsaved) {
        const int answer = platform::MessageBox(zk::LoadString(ids::IDS_UNSAVED_SAVE), zk::ModuleAppName(),
                                                MB_YESNOCANCEL | MB_ICONQUESTION);
        // FALSE makes closeEvent ignore the event, so the window stays open with its rows.
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES) {
            m_bClosing = 1;
            OnSave();
        }
    }
    CloseView(TRUE);
    return TRUE;
}

void CFilterViewModel::CloseView(BOOL final)
{
    if (final) {
        m_arRows.clear();
        // Without page starts a page change would find nothing to read; after this a full load is
        // needed to show rows again.
        m_arPages.clear();
        m_arGainPos.clear();
        m_Osc.Clear();
        m_Scales.Resize(0);
    }
    if (m_pEnv)
        m_pEnv->FilterViewClosed(m_nViewNum, final ? 1 : 0);
}
