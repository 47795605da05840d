/*
 * Copies a stored-data file into a new one, dropping the hits and other records the filter
 * excludes, and does the same for the frames of its oscillogram file. FilterFile drives the work:
 * names are chosen and checked, PrepPass walks the stream once when a condition needs knowledge of
 * the whole file, the marks are set, and MainPass walks the stream again to judge and write. Both
 * walks follow the gain records through one CHitScales object, so the gains must be restored
 * between them. Results go through CSaveFile and take their final names only at the commits that
 * end MainPass.
 */
#include "FilterPass.h"
#include "FileIo.h"

#include "FileIdentity.h"
#include "FilterDlgModel.h"
#include "FilterEnv.h"
#include "FilterHistory.h"
#include "FilterResultName.h"
#include "FilterStrings.h"
#include "FilterViewModel.h"
#include "StreamWalker.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "files/FilePrompt.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "common/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

using namespace zk::records;
namespace ids = zk::ids;
using zk::fileio::ReadAll;
using zk::fileio::WriteAll;

namespace
{

// Copies bytes [from, to) of in to the position of out; *readFailed tells which side failed.
bool CopyRange(QFileDevice& in, QFileDevice& out, uint64_t from, uint64_t to, bool* readFailed)
{
    *readFailed = true;
    // An inverted range, or one that ends beyond the file, counts as a failure of the reading
    // side, so the caller names the source in its message.
    if (to < from || to > uint64_t(in.size()) || !in.seek(qint64(from)))
        return false;
    // At most 1 MiB is held at a time. An empty range gives an empty buffer, but then the loop is
    // not entered either.
    std::vector<char> chunk(size_t(std::min<uint64_t>(to - from, 1 << 20)));
    for (uint64_t pos = from; pos < to;) {
        const qint64 n = qint64(std::min<uint64_t>(to - pos, chunk.size()));
        *readFailed = true;
        // The flag is set before each read and cleared before each write, so whichever call fails
        // leaves the right side named.
        if (!ReadAll(in, chunk.data(), n))
            return false;
        *readFailed = false;
        if (!WriteAll(out, chunk.data(), n))
            return false;
        pos += uint64_t(n);
    }
    *readFailed = false;
    return true;
}

template <UINT Id, class... A>
QString Format(const A&... args)
{
    return zk::FormatString<Id>(args...);
}

// A 52-byte hit from a hit record of either form (the old form completed: no third result, gain 0).
inline void HitOf(const CStreamWalker::SRecord& r, TAG_EV_DATA_OUT* hit)
{
    // Both walks fetch hits through here, so the conditions and the writer see one layout. The
    // callers reuse the same hit variable, so the two fields the old form lacks must be set for
    // each record, or they would keep the values of the hit before.
    if (r.nKind == REC_OLD_HIT) {
        std::memcpy(hit, r.pPayload, OLD_HIT_SIZE);
        hit->nResult[2] = HIT_NO_VALUE;
        hit->nGain = 0;
    } else {
        std::memcpy(hit, r.pPayload, sizeof *hit);
    }
}

} // namespace

// The result's record stream: records gathered in a buffer of whole words and written out in
// blocks.
struct CFilterPass::SOutput {
    // The buffer gets its full size once and does not grow. PutRecord relies on its caller
    // flushing when told to: at most 4095 words then wait, which leaves 1025 for the next record,
    // a header and 1024 payload words.
    explicit SOutput(QFileDevice& file) : m_File(file) { m_Words.resize(kOutWords); }

    // Appends one record; true when the buffer now holds more than 4095 words and must be written.
    bool PutRecord(const void* payload, uint16_t kind, uint16_t bytes)
    {
        // A payload is stored in whole words, and the length in the header is rounded down to
        // match: 54 bytes would be stored as 52. A 52-byte hit takes 14 words, so a run of hits
        // asks for a flush at the 293rd, when 4102 words are waiting.
        const uint32_t words = 1u + bytes / 4u;
        m_Words[m_nCount] = MakeRecordHeader(kind, uint16_t(bytes / 4u * 4u));
        std::memcpy(&m_Words[m_nCount + 1], payload, size_t(words - 1) * 4);
        m_nCount += words;
        return m_nCount > kFlushWords;
    }
    // Writes the gathered words; false on a file error (the count is then kept).
    bool FlushRecords()
    {
        // Nothing waiting is a success, so MainPass can flush at the end of the stream without
        // asking whether the last record already caused a flush.
        if (m_nCount == 0)
            return true;
        if (!WriteAll(m_File, m_Words.data(), qint64(m_nCount) * 4))
            return false;
        // Only a complete write empties the buffer; the next record then starts again at word 0.
        m_nCount = 0;
        return true;
    }

    QFileDevice& m_File;
    std::vector<uint32_t> m_Words;
    // Words waiting in m_Words, headers included; also the index where the next header goes.
    uint32_t m_nCount = 0;
};

// Only a reference is kept, so the view must outlive the pass.
CFilterPass::CFilterPass(CFilterViewModel& view) : m_View(view) {}

// Gives null when the view has no environment or the environment has no kernel; callers test for
// it before they report through it.
CKernel* CFilterPass::Kernel() const
{
    return m_View.m_pEnv ? m_View.m_pEnv->Kernel() : nullptr;
}

// The system error comes in as an argument because errno may change on the way to the message.
// Without a kernel the text of the Qt file object is shown instead.
void CFilterPass::FileError(const QString& path, const QFileDevice& file, int osError) const
{
    const CFileException e = CFileException::FromFile(file, osError);
    if (CKernel* k = Kernel())
        k->ShowFileError(path, &e);
    else
        CMsgMan::ErrMsg(path + QLatin1Char('\n') + file.errorString());
}

void CFilterPass::ReportCut(const QString& path, uint64_t position) const
{
    CMsgMan::ErrMsg(Format<ids::IDS_SOURCE_CUT>(path, QString::number(position)));
}

// Measures progress from the first record, not from the start of the file, and rounds to the
// nearest percent: 335 of 1000 bytes gives (67000 + 1000) / 2000 = 34. An empty stream counts as
// 100. The bar moves only when the value grows, but the cancel question is put on each call.
bool CFilterPass::Progress(uint64_t position, int* last)
{
    const uint64_t first = m_View.m_nFirstRecord;
    const uint64_t length = m_View.m_nFileLength > first ? m_View.m_nFileLength - first : 0;
    const uint64_t done = position > first ? position - first : 0;
    const int percent = length ? int(std::min<uint64_t>(100, (done * 200 + length) / (2 * length))) : 100;
    if (percent > *last) {
        *last = percent;
        if (m_pStatus)
            m_pStatus->SetProgress(percent);
        if (m_View.m_pProgress)
            m_View.m_pProgress->SetPos(percent);
    }
    return !m_View.CancelConfirmed();
}

// The dialog's values are turned into a settings object first, so the pass itself does not depend
// on the dialog.
void CFilterPass::OnFilter(const CFilterDlgModel& dlg)
{
    FilterFile(SFilterSettings::FromDialog(dlg, m_View.m_pEnv));
}

// Refusing the data file prompt ends the pass, while refusing the oscillogram prompt only leaves
// that result out. An empty *sdo is the sign for this, and MainPass tests it. A batch run without
// an oscillogram name is not asked for one.
bool CFilterPass::ChooseResults(QString* data, QString* sdo)
{
    IFilterEnv* env = m_View.m_pEnv;
    const bool batch = !m_View.m_strFltFile.isEmpty();
    if (!m_View.m_strOutData.isEmpty()) {
        *data = m_View.m_strOutData;
    } else {
        const QString proposal = zk::filtername::MakeResultName(m_View.m_strDataPath, m_Filter);
        if (!env || !CFilePrompt::Ask(data, FALSE, zk::LoadString(ids::IDS_DATA_OPEN_FILTER),
                                      zk::LoadString(ids::IDS_DATA_EXT), proposal, QString()))
            return false;
    }
    sdo->clear();
    if (m_View.m_Osc.Count() > 0) {
        if (!m_View.m_strOutSdo.isEmpty()) {
            *sdo = m_View.m_strOutSdo;
        } else if (!batch && env) {
            // The data result's name is proposed; its extension is the oscillogram file's.
            const QFileInfo info(*data);
            // A bare name has the path ".", and joining the two would put a folder prefix into the
            // proposal. So "run.dat" proposes "run", while "data/run.dat" proposes "data/run".
            const QString proposal = info.path() == QStringLiteral(".") && !data->contains(QLatin1Char('/'))
                                         ? info.completeBaseName()
                                         : info.dir().filePath(info.completeBaseName());
            if (!CFilePrompt::Ask(sdo, FALSE, zk::LoadString(ids::IDS_SDO_FILTER),
                                  zk::LoadString(ids::IDS_SDO_EXT), proposal, QString()))
                sdo->clear();
        }
    }
    return true;
}

void CFilterPass::ShowEcho(const QString& result)
{
    // Starting from a fresh model clears the counts and texts of an earlier pass.
    m_Stat = CFltStatDlgModel();
    m_Stat.m_pKernel = Kernel();
    m_Stat.m_arrChan1 = m_View.m_arrChan1;
    m_Stat.m_arrChan2 = m_View.m_arrChan2;
    m_Stat.m_arrChan3 = m_View.m_arrChan3;
    std::memcpy(m_Stat.m_szSep, m_View.m_szSep, sizeof m_Stat.m_szSep);
    m_Stat.m_arRadioNum = m_View.m_Scales.m_arRadioNum;
    // The units are brought up to date first because Fill is given them for the echo.
    m_View.m_LengthUnits.Update();
    m_Stat.Fill(m_Filter, m_View.m_strDataPath, result, m_View.m_LengthUnits);
    if (m_pStatus)
        m_pStatus->Show(m_Stat);
}

// Called for each command record in stream order, so a new gain holds for the hits behind it and
// not for those before. The channel is checked first because it indexes the gain array. Codes
// other than 14, 3 and 18 change nothing here.
void CFilterPass::ApplyCommand(const TAG_CH_INFO_OUT& cmd, CHitScales& scales)
{
    if (cmd.wChannel >= m_View.m_nChannels)
        return;
    if (cmd.wCode == 14) {
        scales.m_arGain[cmd.wChannel] = cmd.wData[0];
        scales.UpdateGainScales();
    } else if (cmd.wCode == 3 || cmd.wCode == 18) {
        m_Conditions.OnCommand(cmd);
    }
}

// Returns FALSE for a filter without rows, refused names, a cancel or a failure. The order of the
// steps matters: marking needs the complete event table from PrepPass, and MainPass needs the
// finished marks.
BOOL CFilterPass::FilterFile(const SFilterSettings& filter)
{
    // What the last pass left behind is cleared before the first return, so an early end does not
    // show old names or counts.
    m_strResult.clear();
    m_strResultSdo.clear();
    m_nRead = m_nSaved = 0;
    m_nFramesKept = 0;
    m_bCancelled = false;
    if (filter.nRows == 0)
        return FALSE;
    m_Filter = filter;
    // More than four rows are cut to four, so the history record, the echo and the conditions are
    // all made from the same limited filter.
    m_Filter.nRows = std::min<uint32_t>(m_Filter.nRows, 4);

    QString result, resultSdo;
    // Names are checked before the history is touched or a file is opened, so a refused name has
    // no side effects.
    if (!ChooseResults(&result, &resultSdo) || !m_View.CheckResults(result, resultSdo))
        return FALSE;
    IFilterEnv* env = m_View.m_pEnv;
    // The filter is recorded before the walks start, so it stays in the history even when the pass
    // is cancelled or fails.
    if (env)
        env->FilterHistory().Add(m_Filter.Record());

    // The results dialog and the progress window live as long as the pass.
    ShowEcho(result);
    IFilterProgress* progress = m_View.m_pProgress;
    if (progress && progress->Open(ids::IDS_FLT_PROGRESS))
        progress->SetPos(0);
    // The destructor closes both windows on every return below, including the failing ones. On
    // success they stay open until the load question has been answered and any loading is done.
    struct SClose {
        CFilterPass* pass;
        ~SClose()
        {
            if (pass->m_View.m_pProgress)
                pass->m_View.m_pProgress->Close();
            if (pass->m_pStatus)
                pass->m_pStatus->Close();
        }
    } close{this};

    // The pass's own channel scales: the gains as the configuration gives them, changed by the
    // gain records of the stream as they come.
    CHitScales scales = m_View.m_Scales;
    scales.RestoreGains();
    scales.UpdateGainScales();

    const bool cluster = m_Filter.UsesClusterCount();
    const bool marks = m_Filter.bCommonMode || m_Filter.bPack;
    m_Marks.m_nMaxTableBytes = m_Conditions.m_nMaxTableBytes = m_nMaxTableBytes;
    // The tables are members and outlive a pass; those this filter does not use are released here
    // instead of being carried along.
    if (!marks)
        m_Marks.Free();
    if (!cluster)
        m_Grid.Free();
    // The grid and the marks are handed over by address before they are filled: PrepPass and the
    // marking calls below do that, ahead of the first Evaluate. A null pointer stands for one the
    // filter does not use.
    m_Conditions.Prepare(m_Filter, m_View.m_nChannels, m_View.m_nStartTime, &scales, Kernel(), &m_View.m_Osc,
                         cluster ? &m_Grid : nullptr, marks ? &m_Marks : nullptr);
    if ((cluster || marks) && !PrepPass(scales))
        return FALSE;
    // Marks that could not be made whole would drop their condition out of the filter: the pass
    // ends instead.
    const auto marksFailed = [&] {
        if (CKernel* k = Kernel())
            k->MemFailed(QStringLiteral("CFilterView::FilterFile"), UINT(std::min<size_t>(m_Marks.WalkBytes(), UINT_MAX)));
        return FALSE;
    };
    if (m_Filter.bCommonMode && !m_Marks.MarkCommonMode(m_Filter.nCommonModeWindow))
        return marksFailed();
    if (m_Filter.bPack) {
        CKernel* kernel = Kernel();
        auto* l1 = &m_View.m_arrChan1;
        auto* l2 = &m_View.m_arrChan2;
        auto* l3 = &m_View.m_arrChan3;
        // The first channel list decides for all: when it is empty, null is passed for the three
        // lists and for the separators.
        const bool lists = !l1->empty();
        char* sep = m_View.m_szSep;
        const bool marked = m_Marks.MarkBursts(m_Filter.Pack, [&](const QString& text) -> uint32_t {
            if (!kernel)
                return 0;
            // The lookup takes a pointer to a modifiable string, so it gets a copy and the
            // filter's text stays as it is.
            QString t = text;
            return kernel->H_GetChanFromString(&t, lists ? l1 : nullptr, lists ? l2 : nullptr, lists ? l3 : nullptr,
                                               lists ? sep : nullptr);
        });
        if (!marked)
            return marksFailed();
    }

    // The main pass starts from the configuration's gains again.
    scales.RestoreGains();
    // PrepPass leaves the last gains of the stream in place. Without the reset, hits ahead of the
    // first gain record would be scaled with a gain set later in the file. The scales are derived
    // from the gains, so they are updated after these are restored.
    scales.UpdateGainScales();
    if (!MainPass(scales, result, resultSdo)) {
        if (m_bCancelled)
            CMsgMan::InfoMsg(ids::IDS_FLT_CANCELLED);
        return FALSE;
    }
    m_strResult = result;
    m_strResultSdo = resultSdo;

    // The dialog takes signed 32-bit counts, so larger ones are capped: 3000000000 shows as
    // 2147483647. m_nRead and m_nSaved keep the full values.
    const auto count = [](uint64_t n) { return int32_t(std::min<uint64_t>(n, INT32_MAX)); };
    m_Stat.m_nRead = count(m_nRead);
    m_Stat.m_nSaved = count(m_nSaved);
    if (m_pStatus)
        m_pStatus->SetCounts(m_Stat.m_nRead, m_Stat.m_nSaved);
    if (env)
        env->AddProjectFile(result, m_View.m_strDataPath);
    // A batch run is not asked. MainPass reads m_bUnsaved as a sign of rows deleted from the page
    // on display; those belong to the old file, so the flag and the page number are reset before
    // the new one is loaded.
    if (m_View.m_strFltFile.isEmpty() && CMsgMan::YesNoMsg(ids::IDS_LOAD_RESULT)) {
        m_View.m_bUnsaved = 0;
        m_View.m_strDataPath = result;
        m_View.m_nCurPage = 0;
        m_View.LoadData(TRUE);
    }
    return TRUE;
}

// Walks the stream without writing. Hits are counted in the grid, added to the time-event table
// with their amplitude in dB, or both. The amplitude depends on the gain in force, so gain records
// are followed here too.
bool CFilterPass::PrepPass(CHitScales& scales)
{
    const QString& path = m_View.m_strDataPath;
    QFile file(path);
    // Cleared so that a failure that sets no system error does not show a stale one.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        FileError(path, file, errno);
        return false;
    }
    const bool cluster = m_Filter.UsesClusterCount();
    const bool marks = m_Filter.bCommonMode || m_Filter.bPack;
    m_Marks.m_nMaxTableBytes = m_Conditions.m_nMaxTableBytes = m_nMaxTableBytes;
    // Counters are allocated only when Build accepts the measurement header; otherwise the walk
    // goes on without that step.
    if (cluster && m_Grid.Build(m_View.m_MeasHdr)) {
        uint64_t bytes = 0;
        if (!m_Grid.Allocate(&bytes)) {
            if (CKernel* k = Kernel())
                k->MemFailed(QStringLiteral("Failed allocate claster buffer"), UINT(std::min<uint64_t>(bytes, UINT_MAX)));
            return false;
        }
    }
    // The table grows with the hits found; the view's count is only a first guess of its size.
    const uint64_t expected = m_View.m_MeasHdr.dwHitTotal != MEAS_NO_HIT_TOTAL ? m_View.m_MeasHdr.dwHitTotal : 0;
    // Reports the size that was asked for, in bytes, and frees the table, so that no half-filled
    // one is left behind.
    const auto tableFailed = [&](uint64_t entries) {
        if (CKernel* k = Kernel())
            k->MemFailed(QStringLiteral("Failed allocate time events buffer"),
                         UINT(std::min<uint64_t>(entries * sizeof(TAGTimeEvent), UINT_MAX)));
        m_Marks.Free();
        return false;
    };
    if (marks && !m_Marks.Reset(m_View.m_nChannels, expected))
        return tableFailed(expected);

    if (m_pStatus)
        m_pStatus->SetProgress(0);
    if (m_View.m_pProgress) {
        m_View.m_pProgress->SetStatus(zk::LoadString(ids::IDS_FLT_COUNTING));
        m_View.m_pProgress->SetPos(0);
    }
    m_nLastProgress = 0;
    CStreamWalker walker;
    if (!walker.Allocate()) {
        if (CKernel* k = Kernel())
            k->MemFailed(QStringLiteral("CFilterView::FilterFile"), CRecordReader::kBufferBytes);
        return false;
    }
    if (!walker.Begin(&file, m_View.m_nFirstRecord)) {
        FileError(path, file, errno);
        return false;
    }
    CStreamWalker::SRecord r{};
    TAG_EV_DATA_OUT hit;
    for (;;) {
        const CStreamWalker::Result result = walker.Next(&r);
        if (result == CRecordReader::ReadError) {
            FileError(path, file, errno);
            return false;
        }
        if (result != CRecordReader::Record)
            break; // a cut end is reported once, by the main pass
        // Progress, and with it the cancel question, is reached only when the walker has set a
        // chunk mark, not for each record.
        if (walker.TakeChunkMark() && !Progress(walker.ReadPosition(), &m_nLastProgress)) {
            m_bCancelled = true;
            return false;
        }
        if (r.nKind == REC_HIT || r.nKind == REC_OLD_HIT) {
            HitOf(r, &hit);
            if (cluster)
                m_Grid.Count(hit);
            // Each hit is added without exception, so the table follows the same order as the
            // ordinals MainPass passes to Evaluate.
            if (marks && !m_Marks.Add(hit.Time, hit.wChannel, scales.CalcAmpDBRounded(hit)))
                return tableFailed(m_Marks.Count() + 1);
        } else if (r.nKind == REC_CH_INFO) {
            TAG_CH_INFO_OUT cmd;
            std::memcpy(&cmd, r.pPayload, sizeof cmd);
            // Only gain commands matter to the amplitude; codes 3 and 18 reach the conditions in
            // the main pass, through ApplyCommand.
            if (cmd.wChannel < m_View.m_nChannels && cmd.wCode == 14) {
                scales.m_arGain[cmd.wChannel] = cmd.wData[0];
                scales.UpdateGainScales();
            }
        }
    }
    if (cluster)
        m_Grid.Divide();
    return true;
}

// Returns true only after the commits; any earlier return leaves the temporary results without
// their final names. The keep flags lie in the view's own frame table, so each failing return sets
// them all back to true.
bool CFilterPass::MainPass(CHitScales& scales, const QString& result, const QString& resultSdo)
{
    const QString& source = m_View.m_strDataPath;
    COscFrameTable& osc = m_View.m_Osc;
    // An oscillogram result needs both a name and frames in the table; without either, its two
    // file objects stay unopened.
    const bool withOsc = !resultSdo.isEmpty() && osc.Count() > 0;
    const auto fail = [&](const QString& path, const QFileDevice& f) {
        FileError(path, f, errno);
        osc.SetAllKeep(true);
        return false;
    };

    QFile src(source);
    errno = 0;
    if (!src.open(QIODevice::ReadOnly))
        return fail(source, src);
    zk::CSaveFile out(result);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return fail(result, out);
    QFile oscIn(osc.m_strPath);
    zk::CSaveFile oscOut(resultSdo);
    if (withOsc) {
        errno = 0;
        if (!oscIn.open(QIODevice::ReadOnly))
            return fail(osc.m_strPath, oscIn);
        errno = 0;
        if (!oscOut.open(QIODevice::WriteOnly))
            return fail(resultSdo, oscOut);
    }

    // The heads: the common header unchanged, the settings record of a filtered file.
    TAG_FILE_HEADER header;
    TAG_MEAS_HEADER hdr;
    TAG_SDO_HEADER sdo;
    std::memset(&sdo, 0, sizeof sdo);
    // The two heads lie one behind the other, so reading them in turn needs no seek.
    if (!ReadAll(src, &header, sizeof header) || !ReadAll(src, &hdr, sizeof hdr))
        return fail(source, src);
    if (!WriteAll(out, &header, sizeof header))
        return fail(result, out);
    if (withOsc) {
        TAG_FILE_HEADER oscHeader;
        TAG_MEAS_HEADER oscHdr;
        if (!ReadAll(oscIn, &oscHeader, sizeof oscHeader) || !ReadAll(oscIn, &oscHdr, sizeof oscHdr) ||
            !ReadAll(oscIn, &sdo, sizeof sdo))
            return fail(osc.m_strPath, oscIn);
        // The oscillogram heads go out as they were read. sdo is kept in memory because
        // CopyKeptOscFrames takes it when the frames are written.
        if (!WriteAll(oscOut, &oscHeader, sizeof oscHeader) || !WriteAll(oscOut, &oscHdr, sizeof oscHdr) ||
            !WriteAll(oscOut, &sdo, sizeof sdo))
            return fail(resultSdo, oscOut);
    }
    hdr.wDataFileKind = 1;
    // A provisional total: the real one is known only after the walk, when this record is written
    // a second time.
    hdr.dwHitTotal = 0;
    if (withOsc)
        CopyWideToAnsi(QFileInfo(resultSdo).fileName(), hdr.szSdoFile, 255);
    // The marks are only set, never cleared: a source that already lost such records keeps its
    // mark even if this filter removes none.
    if (m_Filter.bDelNoise)
        hdr.dwNoNoise = uint32_t(m_Filter.bDelNoise);
    if (m_Filter.bDelParam)
        hdr.dwNoParam = uint32_t(m_Filter.bDelParam);
    if (!WriteAll(out, &hdr, sizeof hdr))
        return fail(result, out);

    // The configuration images, unchanged.
    bool readFailed = false;
    if (!CopyRange(src, out, uint64_t(DATA_CONFIG_OFFSET), m_View.m_nFirstRecord, &readFailed))
        return readFailed ? fail(source, src) : fail(result, out);
    std::vector<uint32_t> cursors;
    if (withOsc) {
        if (!CopyRange(oscIn, oscOut, uint64_t(SDO_CONFIG_OFFSET), osc.m_nFirstFrame, &readFailed))
            return readFailed ? fail(osc.m_strPath, oscIn) : fail(resultSdo, oscOut);
        // One cursor per channel, all at zero; the same set goes into each FindOscFrame call of
        // the walk.
        cursors.assign(m_View.m_nChannels, 0);
        // Deleting: a frame stays unless its hit goes; keeping: a frame goes unless its hit stays.
        osc.SetAllKeep(m_Filter.nDelete != 0);
    }

    if (m_pStatus) {
        m_Stat.m_nRead = m_Stat.m_nSaved = 0;
        m_Stat.m_nProgress = 0;
        m_pStatus->Refresh();
        m_pStatus->SetProgress(0);
    }
    if (m_View.m_pProgress) {
        m_View.m_pProgress->SetStatus(zk::LoadString(ids::IDS_WRITING_HITS));
        m_View.m_pProgress->SetPos(0);
    }
    m_nLastProgress = 0;
    // Without its tables the over-long-duration condition would drop out of the filter unseen:
    // the pass ends instead.
    if (m_Filter.bLongDur && !m_Conditions.AllocateLongDur()) {
        if (CKernel* k = Kernel())
            k->MemFailed(QStringLiteral("CFilterView::FilterFile"),
                         UINT(std::min<size_t>(m_Conditions.LongDurBytes(), UINT_MAX)));
        osc.SetAllKeep(true);
        return false;
    }

    // Rows the operator deleted from the page on display never reach the result.
    std::unordered_set<LPARAM> listed;
    const bool deletions = m_View.m_bUnsaved != 0;
    if (deletions)
        for (const SHitRow& row : m_View.m_arRows)
            listed.insert(row.nItem);
    // Ordinals count from 0 and row items from 1. With 1000 rows to a page, page 2 covers ordinals
    // 2000 to 2999, and ordinal 2005 is the row with item 2006. Hits outside this window are not
    // looked up in the list, since it holds only the page on display.
    const uint64_t pageFirst = uint64_t(m_View.m_nPageSize) * m_View.m_nCurPage;
    const uint64_t pageEnd = pageFirst + m_View.m_nPageSize;

    SOutput output(out);
    CStreamWalker walker;
    if (!walker.Allocate()) {
        if (CKernel* k = Kernel())
            k->MemFailed(QStringLiteral("CFilterView::FilterFile"), CRecordReader::kBufferBytes);
        osc.SetAllKeep(true);
        return false;
    }
    if (!walker.Begin(&src, m_View.m_nFirstRecord))
        return fail(source, src);
    const uint32_t channels = m_View.m_nChannels;
    bool noise = false; // the decision of the last command record
    uint64_t ordinal = 0, saved = 0;
    CStreamWalker::SRecord r{};
    TAG_EV_DATA_OUT hit;
    CStreamWalker::Result end = CRecordReader::End;
    for (;;) {
        end = walker.Next(&r);
        if (end == CRecordReader::ReadError)
            return fail(source, src);
        if (end != CRecordReader::Record)
            break;
        if (walker.TakeChunkMark() && !Progress(walker.ReadPosition(), &m_nLastProgress)) {
            m_bCancelled = true;
            osc.SetAllKeep(true);
            return false;
        }
        bool full = false;
        switch (r.nKind) {
        case REC_OLD_HIT:
        case REC_HIT: {
            HitOf(r, &hit);
            bool write = false;
            if (deletions && ordinal >= pageFirst && ordinal < pageEnd && !listed.count(LPARAM(ordinal + 1))) {
                write = false; // deleted from the list: not evaluated
            } else {
                const bool match = m_Conditions.Evaluate(hit, ordinal);
                // A hit that matches is written when the filter keeps (nDelete 0) and dropped when
                // it deletes; one that does not match is treated the other way round.
                write = match ? m_Filter.nDelete == 0 : m_Filter.nDelete != 0;
            }
            if (withOsc) {
                uint32_t frame = 0;
                // The search runs for dropped hits too, because in a deleting filter it is the
                // dropped hit that must clear its frame's flag.
                if (osc.FindOscFrame(hit, scales.Duration(hit), &frame, &cursors))
                    osc.SetKeep(frame, write);
            }
            if (write) {
                // Old-form hits leave as REC_HIT as well, since HitOf has completed them to the
                // full layout.
                full = output.PutRecord(&hit, REC_HIT, sizeof hit);
                ++saved;
            }
            // Counts deleted rows too. PrepPass added all hits, so skipping one here would shift
            // the ordinals of those behind it against the marks.
            ++ordinal;
            break;
        }
        case REC_CH_INFO: {
            TAG_CH_INFO_OUT cmd;
            std::memcpy(&cmd, r.pPayload, sizeof cmd);
            if (cmd.wChannel < channels) {
                // Gain commands and codes 3 and 18 are never noise: the hits kept in the result
                // still depend on them. A command for a channel beyond the count does not change
                // the flag, so it shares the fate of the command before it.
                noise = !(cmd.wCode == 3 || cmd.wCode == 18 || cmd.wCode == 14);
                ApplyCommand(cmd, scales);
            }
            if (!(m_Filter.bDelNoise && noise))
                full = output.PutRecord(r.pPayload, r.nKind, r.nLength);
            break;
        }
        case REC_PARAM:
        case REC_UNI_PARAM:
            if (!m_Filter.bDelParam)
                full = output.PutRecord(r.pPayload, r.nKind, r.nLength);
            break;
        case REC_AVG:
        case REC_TIMER:
        case REC_RADIO:
        case REC_UNI_AVG:
            if (!m_Filter.bDelNoise)
                full = output.PutRecord(r.pPayload, r.nKind, r.nLength);
            break;
        case REC_MARKER:
        case REC_MARKER_TEXT:
            full = output.PutRecord(r.pPayload, r.nKind, r.nLength);
            break;
        default:
            break; // records of other kinds do not reach the result
        }
        // Tested once for all record kinds, before the next PutRecord, which needs the space.
        if (full && !output.FlushRecords())
            return fail(QStringLiteral("Event data"), out);
    }
    if (!output.FlushRecords())
        return fail(QStringLiteral("Event data"), out);
    m_nRead = ordinal;
    m_nSaved = saved;
    // With no hits saved the marker is written instead of 0, and a huge count stops one below the
    // marker so that it cannot be mistaken for it.
    hdr.dwHitTotal = saved ? uint32_t(std::min<uint64_t>(saved, MEAS_NO_HIT_TOTAL - 1)) : MEAS_NO_HIT_TOTAL;
    if (!out.seek(MEAS_HEADER_OFFSET) || !WriteAll(out, &hdr, sizeof hdr))
        return fail(result, out);

    if (withOsc) {
        if (m_View.m_pProgress)
            m_View.m_pProgress->SetStatus(zk::LoadString(ids::IDS_FLT_WRITING_SDO));
        int failed = 0, osError = 0;
        if (!oscIn.seek(qint64(osc.m_nFirstFrame)) ||
            !osc.CopyKeptOscFrames(oscIn, oscOut, &sdo, &hdr, &failed, &osError)) {
            // fail reads errno, so the error from the copy is put there first. A failed value of 0
            // names the source, any other the result.
            errno = osError;
            return failed == 0 ? fail(osc.m_strPath, oscIn) : fail(resultSdo, oscOut);
        }
        // CopyKeptOscFrames was given hdr by pointer; its frame count is taken from there, and the
        // data head is then written once more.
        m_nFramesKept = uint32_t(hdr.nNumSdo);
        // The data result names the frames its oscillogram file holds.
        if (!out.seek(MEAS_HEADER_OFFSET) || !WriteAll(out, &hdr, sizeof hdr))
            return fail(result, out);
    }

    // A stream that ends inside its last record: what was readable is the result. A damaged head
    // hides every record behind it: no result is made of the part before.
    if (end == CRecordReader::Cut || end == CRecordReader::Damaged)
        ReportCut(source, walker.StopPosition());
    // A stream that is merely cut goes on to the commits after its message; a damaged one returns
    // ahead of them.
    if (end == CRecordReader::Damaged) {
        osc.SetAllKeep(true);
        return false;
    }

    errno = 0;
    if (!out.commit())
        return fail(result, out);
    // The data file is already in place at this point. If its partner cannot follow, it is removed
    // again, and errno is saved around the removal because that call may overwrite the cause to be
    // shown.
    if (withOsc && !oscOut.commit()) {
        const int error = errno;
        QFile::remove(result); // no data result that names a missing oscillogram file
        errno = error;
        return fail(resultSdo, oscOut);
    }
    return true;
}
