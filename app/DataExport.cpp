// The export of a measured-data file: the file's heads and configuration, the record loop with its
// output and progress, the common items and the hit lines.
#include "DataExport.h"
#include "common/Log10.h"

#include "ExportStrings.h"
#include "TextOutput.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "datafiles/FileIdentity.h"
#include "datafiles/OscFrameTable.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/RecordReader.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/HardBlocks.h"
#include "platform/MsgBox.h"
#include "datafiles/FilterStrings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

using namespace zk::records;

namespace
{

// Location words: the event was taken by another one, no value.
constexpr uint32_t kLocTaken = 0xC46535FE;
// LocationItems compares whole 32-bit words with these two marks, which differ in the lowest bit
// alone, so the comparison has to stay exact.
constexpr uint32_t kLocNone = 0xC46535FF;
// "Файл с измеренными данными содержит ошибку"

QString FileNameOf(const QString& path)
{
    // The later of the two separators wins. With neither present both searches give -1 and the
    // whole string is returned; for "/d/a.dat" the slash is at 2 and the name starts at 3.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace

// m_Line is tied to m_Format and m_strLine: the format chosen for a file governs the lines built
// afterwards, and the finished text is picked up from m_strLine after End().
CDataExport::CDataExport(CKernel& kernel) : m_Kernel(kernel), m_Line(m_Format, m_strLine) {}

CDataExport::~CDataExport() = default;

// Turns the gain g in decibels into a voltage ratio and divides the scale s by it: s = 1 and g =
// 40 give 1 / 100 = 0.01.
double CDataExport::MicrovoltFactor(double s, double g)
{
    const double power = std::pow(10.0, g / 20.0);
    // A strongly negative gain can underflow the power to 0; the factor is then 1 instead of a
    // division by zero.
    return power == 0 ? 1.0 : s / power;
}

// Exports one source file to one output file. TRUE means that the heads, the channels and the
// record loop all succeeded and the output was committed; a source cut inside its last record
// still counts as success.
BOOL CDataExport::DoDataExport(QString source, QString output, QString prefix)
{
    if (source.isEmpty() || output.isEmpty())
        return FALSE;
    // The output's name decides between CSV and plain text, so this must come before the first
    // line is built.
    m_Format = CExportFormat(CExportFormat::WantsCsv(output));
    if (!ReadExportPages())
        return FALSE;

    // Fresh running state for this file.
    for (QString& s : m_strLoc)
        s = QStringLiteral(" ");
    m_dLastAsl = m_dLastRms = 0;
    // A value no ordinary record time has, so that the first record makes CommonTime convert its
    // time instead of using the one kept from the previous file.
    m_nTimeSec = 0xFFFFFFFF;
    m_nShown = 0;

    if (m_bShowProgress) {
        m_pProgress = std::make_unique<CProgressDlg>();
        if (m_pProgress->Create(m_pParent)) {
            m_pProgress->setWindowTitle(prefix + xtexts::Text(xtexts::kDataProgress));
            m_pProgress->SetStatus(FileNameOf(source));
            m_pProgress->SetRange(0, 100);
            m_pProgress->SetPos(0);
            m_pProgress->m_bCancel = 0;
        } else {
            // A progress window that cannot be created does not stop the export: the null pointer
            // turns off progress display and cancelling in RecordLoop.
            m_pProgress.reset();
        }
    }

    BOOL done = FALSE;
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            const CFileException e = CFileException::FromFile(in, errno);
            m_Kernel.ShowFileError(source, &e);
        } else if (zk::fileid::SameFile(source, output)) {
            // Source and output are the same file: refused here, before the output is opened, so
            // the export does not write into what it reads.
            CMsgMan::ErrMsg(QString::fromUtf8(xtexts::kSameFile).replace(QLatin1String("%s"), source));
        } else {
            m_pOut = std::make_unique<CTextOutput>(m_Kernel);
            if (m_pOut->Open(output) && ReadHeads(in, source)) {
                WriteHeadLines();
                WriteTitles();
                // The order matters: ReadHeads filled m_Meas for the head and title lines, and
                // ReadChannels sets the stream start and channel table that RecordLoop needs. The
                // chain stops at the first failure, so an export that failed or was cancelled
                // never reaches Commit.
                done = ReadChannels(in) && RecordLoop(in, source) && m_pOut->Commit();
            }
        }
    }
    m_pOut.reset(); // an export that stopped keeps what it wrote
    if (m_pProgress) {
        m_pProgress->DestroyWindow();
        m_pProgress.reset();
    }
    return done;
}

// Copies the five pages of item switches, so the whole file is exported with one set of choices.
// Without export settings it returns false, and the export ends before any file is opened.
bool CDataExport::ReadExportPages()
{
    const auto* e = static_cast<const TAGExportData*>(m_Kernel.H_GetExportInfo());
    if (!e)
        return false;
    // The copies below are raw memory, so the build must fail if the page layouts differ in size
    // or the kernel holds fewer than five pages.
    static_assert(EXPORT_PAGES >= 5 && sizeof(TAGExportPage) == sizeof(m_Pages[0]));
    for (int p = 0; p < 5; ++p)
        std::memcpy(m_Pages[p], &e->Page[p], sizeof m_Pages[p]);
    return true;
}

// Reads the file header and then the measurement header, and keeps the file length for the
// progress calculation in RecordLoop.
bool CDataExport::ReadHeads(QFile& in, const QString& source)
{
    m_nFileLength = uint64_t(in.size());
    // Two lengths are checked with different messages: a file too short for the file header is of
    // a wrong type, one that ends before the configuration is damaged.
    if (m_nFileLength < sizeof(TAG_FILE_HEADER)) {
        CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
        return false;
    }
    int gain = 0;
    if (!CFileHeaders::ReadFileHeader(&in, &m_Header, 1, &gain, nullptr, &m_Kernel))
        return false;
    // Decides in HitLine whether a hit's own gain replaces the gain from the channel
    // configuration.
    m_bGainFlag = gain;
    if (m_nFileLength < uint64_t(DATA_CONFIG_OFFSET)) {
        CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
        return false;
    }
    if (!CFileHeaders::ReadMeasHeader(&in, &m_Meas, &m_Kernel))
        return false;
    Q_UNUSED(source);
    return true;
}

// Writes object, operator, reference and comment, one line each. In CSV the label, the tab and the
// value together form a single field, and the line end is added outside it.
void CDataExport::WriteHeadLines()
{
    const struct {
        const char* field;
        int size;
    } fields[4] = {{m_Meas.szObject, 255}, {m_Meas.szOperator, 255}, {m_Meas.szReference, 255}, {m_Meas.szComment, 1000}};
    for (int i = 0; i < 4; ++i) {
        const QString text =
            xtexts::Text(xtexts::kHeadLabels[i]) + QLatin1Char('\t') + CopyAnsiToWide(fields[i].field, fields[i].size, 1000);
        m_strLine.clear();
        if (m_Format.IsCsv())
            CExportFormat::AppendCsvField(m_strLine, text);
        else
            m_strLine = text;
        m_strLine.append(QLatin1String("\r\n"));
        m_pOut->Put(m_strLine);
    }
}

// Builds one title line per page. Titles must follow the order in which the record lines add their
// items, because the page's switches apply by position. On page 0 the 19 titles match HitLine:
// four time items, channel, type, twelve values and the flags.
void CDataExport::WriteTitles()
{
    auto titles = [&](int page, const char* const* list, int count) {
        for (int i = 0; i < count; ++i)
            m_Line.Text(xtexts::Text(list[i]));
        (void)page;
    };
    QString all;
    for (int page = 0; page < 5; ++page) {
        m_Line.Begin(m_Pages[page]);
        switch (page) {
        case 0:
            titles(page, xtexts::kHitTitles, 19);
            if (m_Meas.dwLocMask != 0) {
                // Location type 6 has a single title; the other types have five, the third of
                // which depends on whether the type is 5.
                if (m_Meas.dwLocType == 6) {
                    m_Line.Text(xtexts::Text(xtexts::kBurstTitle));
                } else {
                    m_Line.Text(xtexts::Text(xtexts::kLocXTitle));
                    m_Line.Text(xtexts::Text(xtexts::kLocYTitle));
                    m_Line.Text(xtexts::Text(m_Meas.dwLocType == 5 ? xtexts::kLocZTitle : xtexts::kLocVTitle));
                    m_Line.Text(xtexts::Text(xtexts::kLocAmpTitle));
                    m_Line.Text(xtexts::Text(xtexts::kLocDtTitle));
                }
            }
            break;
        case 1:
            titles(page, xtexts::kParTitles, 10);
            break;
        case 2:
            titles(page, xtexts::kNoiseTitles, 22);
            break;
        case 3:
            titles(page, xtexts::kCmdTitles, 15);
            break;
        default:
            titles(page, xtexts::kSrvTitles, 18);
            break;
        }
        m_Line.End();
        // The five lines are gathered and handed to the output in one piece.
        all += m_strLine;
    }
    m_strLine.clear();
    m_pOut->Put(all);
}

// Works in two passes: the first finds how many channels and devices the configuration holds, the
// second fills arrays sized by those counts.
bool CDataExport::ReadChannels(QFile& in)
{
    UINT channels = 0, devices = 0;
    double reference = 0;
    if (!m_Kernel.DoOpenGetMaxChannel(&in, &channels, &reference, nullptr, 1, &devices)) {
        // A damaged image is reported by its reader (which closes the file); an image without
        // channel records is reported here.
        if (in.isOpen())
            CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
        return false;
    }
    // The file now stands behind the configuration, where the records begin; RecordLoop seeks back
    // to this position.
    m_nStreamStart = uint64_t(in.pos());
    m_nChannels = channels;
    // HitLine divides by the reference voltage, so a missing or negative one is replaced by 1000.
    m_dRefVoltage = reference > 0 ? reference : 1000.0;

    const size_t n = channels;
    std::vector<double> s, g, k1, k2;
    std::vector<UINT> f;
    std::vector<uint16_t> boards, radio;
    try {
        s.assign(n, 0.0);
        g.assign(n, 0.0);
        f.assign(n, 0);
        // Four coefficients per channel lie in a row: channel c has its own at 4 * c to 4 * c + 3,
        // so coefficient 3 of channel 2 is element 11. They start at 1 for K1 and 0 for K2.
        k1.assign(4 * n, 1.0);
        k2.assign(4 * n, 0.0);
        boards.assign(n, 0);
        radio.assign(n, 0);
        m_arDevChans.assign(devices, 0);
        m_arDevNums.assign(devices, 0);
        m_arDevLines.assign(devices, 0);
        m_arChan.assign(n, SChan());
        m_arChanText.assign(n, QString());
        m_arChanName.assign(n, QString());
        m_arChanTextMade.assign(n, 0);
        m_arRadio.assign(n, 0);
    } catch (const std::bad_alloc&) {
        // The size reported is an estimate of 120 bytes per channel, limited to what the 32-bit
        // argument can hold.
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::DoDataExport"), UINT(std::min<size_t>(n * 120, 0xFFFFFFFF)));
        return false;
    }
    std::memset(m_szSep, 0, sizeof m_szSep);
    if (n > 0 &&
        !m_Kernel.DoOpenConfigDataFilter(s.data(), f.data(), g.data(), nullptr, &m_arDevChans, &m_arDevNums,
                                         &m_arDevLines, k1.data(), k2.data(), boards.data(), radio.data(), m_szSep,
                                         1)) {
        CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
        return false;
    }
    // The separator text is used as a string later, so its last byte is forced to zero whatever
    // the configuration contained.
    m_szSep[sizeof m_szSep - 1] = 0;
    for (size_t c = 0; c < n; ++c) {
        SChan& ch = m_arChan[c];
        ch.S = s[c];
        ch.G = g[c];
        // F is a divisor in the energy formula of HitLine, so a zero from the configuration
        // becomes 1000.
        ch.F = f[c] ? double(f[c]) : 1000.0;
        for (int j = 0; j < 4; ++j) {
            ch.K1[j] = k1[4 * c + size_t(j)];
            ch.K2[j] = k2[4 * c + size_t(j)];
        }
        ch.P = boards[c];
        ch.W = radio[c];
        // The factor for the configured gain; HitLine replaces it hit by hit when the file carries
        // gains with its hits.
        ch.U = MicrovoltFactor(ch.S, ch.G);
        m_arRadio[c] = radio[c];
    }
    return true;
}

// Walks the records from the stream start and turns each into at most one line. It returns true at
// the end of the file or at a cut last record, and false on a read error, a damaged record, a
// failed write or a confirmed cancel.
bool CDataExport::RecordLoop(QFile& in, const QString& source)
{
    CRecordReader reader;
    if (!reader.Allocate()) {
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::DoDataExport"), CRecordReader::kBufferBytes);
        return false;
    }
    if (!in.seek(qint64(m_nStreamStart))) {
        const CFileException e = CFileException::FromFile(in, errno);
        m_Kernel.ShowFileError(source, &e);
        return false;
    }
    // The lengths are unsigned: without the test a start behind the end of the file would wrap
    // round to a huge length.
    const uint64_t streamLength = m_nFileLength > m_nStreamStart ? m_nFileLength - m_nStreamStart : 0;
    reader.Begin(&in);
    CRecordReader::SRecord r{};
    for (;;) {
        const CRecordReader::Result result = reader.Next(&r);
        if (result == CRecordReader::ReadError) {
            const CFileException e = CFileException::FromFile(in, errno);
            m_Kernel.ShowFileError(source, &e);
            return false;
        }
        if (result == CRecordReader::Damaged || result == CRecordReader::Cut) {
            // Where reading stopped is said; the output keeps the lines before it. A file cut
            // inside its last record is exported whole up to the cut; the records behind a damaged
            // head cannot be told apart (the file has to be restored first): the export fails.
            CMsgMan::ErrMsg(zk::FormatString<zk::ids::IDS_SOURCE_CUT>(source, QString::number(reader.UnwalkedPosition())));
            return result == CRecordReader::Cut;
        }
        if (result != CRecordReader::Record)
            break; // the end
        // Emptied for each record: a kind that gives no line leaves it empty, and the write below
        // is then skipped.
        m_strLine.resize(0);
        switch (r.nKind) {
        case REC_OLD_HIT:
        case REC_HIT: {
            TAG_EV_DATA_OUT hit;
            // Zeroed first because a payload may be shorter than the structure; the fields it does
            // not reach then read as 0.
            std::memset(&hit, 0, sizeof hit);
            std::memcpy(&hit, r.pPayload, r.nLength);
            if (r.nKind == REC_OLD_HIT)
                CompleteOldHit(hit);
            HitLine(hit, r.nKind == REC_OLD_HIT);
            break;
        }
        case REC_CH_INFO: {
            TAG_CH_INFO_OUT rec;
            // The payload is copied out of the byte buffer, so the fields are read from a properly
            // aligned structure. The other fixed records below are handled in the same way.
            std::memcpy(&rec, r.pPayload, sizeof rec);
            CommandLine(rec);
            break;
        }
        case REC_PARAM: {
            TAG_EV_PARAM_OUT rec;
            std::memcpy(&rec, r.pPayload, sizeof rec);
            ParamLine(rec);
            break;
        }
        case REC_AVG: {
            TAG_EV_AVG_OUT rec;
            std::memcpy(&rec, r.pPayload, sizeof rec);
            NoiseLine(rec);
            break;
        }
        case REC_TIMER:
            TimerLine(r.pPayload);
            break;
        case REC_RADIO:
            RadioLine(r.pPayload);
            break;
        case REC_UNI_AVG: {
            TAG_UNI_AVG_OUT rec;
            std::memcpy(&rec, r.pPayload, sizeof rec);
            UniNoiseLine(rec);
            break;
        }
        case REC_UNI_PARAM: {
            TAG_UNI_PARAM_OUT rec;
            std::memcpy(&rec, r.pPayload, sizeof rec);
            UniParamLine(rec);
            break;
        }
        default:
            break; // markers and other kinds give no line
        }
        if (!m_strLine.isEmpty() && !m_pOut->Put(m_strLine))
            return false;
        if (m_pProgress) {
            // The end of this record, counted from the stream start. With a start of 1000, a
            // position of 1096 and a payload of 100 bytes it is 200, which is 20 percent of a
            // 1000-byte stream.
            const uint64_t walked = r.nPosition + 4 + r.nLength - m_nStreamStart;
            const int percent = streamLength ? int(walked * 100 / streamLength) : 100;
            // The window is touched only when the whole percentage grows, at most about a hundred
            // times per file however many records there are.
            if (percent > m_nShown) {
                m_nShown = percent;
                m_pProgress->SetPos(percent);
                if (m_fnProgressStep)
                    m_fnProgressStep(*m_pProgress);
            }
            // Cancelling is looked at between records, after the current line was written, so the
            // output never ends inside a line because of it.
            if (m_pProgress->m_bCancel && CancelConfirmed())
                return false;
        }
    }
    return true;
}

// Asks before the export is given up; the No button is the default, so a stray Enter continues.
bool CDataExport::CancelConfirmed()
{
    if (platform::MessageBox(zk::LoadString(zk::ids::IDS_END_OPERATION), zk::ModuleAppName(),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return true;
    // The request is withdrawn, otherwise the next record would bring up the same question again.
    m_pProgress->m_bCancel = 0;
    return false;
}

// ---- common items --------------------------------------------------------------------------------

CDataExport::SChan& CDataExport::Chan(uint16_t channel)
{
    if (channel < m_arChan.size())
        return m_arChan[channel];
    // A channel outside the table gets a fresh default entry. HitLine may write a factor into it,
    // so it is reset at every such call, and the reference holds its values only until the next
    // one.
    m_Spare = SChan();
    return m_Spare;
}

// Adds the four items that open a line: date, time of day, the part of the second, and the seconds
// since the measurement began.
void CDataExport::CommonTime(const TAG_AETIME& t, bool tenth, int subMicro)
{
    // Many records share a second, so the local time is converted only when the second changes.
    if (t.nSec != m_nTimeSec) {
        m_nTimeSec = t.nSec;
        if (!CExportFormat::GetLocalTm(int64_t(t.nSec), &m_tmTime))
            m_tmTime = std::tm{};
    }
    m_Line.Triple(m_tmTime.tm_mday, m_tmTime.tm_mon + 1, m_tmTime.tm_year, '.');
    m_Line.Triple(m_tmTime.tm_hour, m_tmTime.tm_min, m_tmTime.tm_sec, ':');
    // With tenths wanted, the sub-microsecond part is cut to a digit by whole division: 37 gives
    // 3.
    if (tenth)
        m_Line.MicroTenth(t.nMicroSec, subMicro / 10);
    else
        m_Line.Int(t.nMicroSec);
    // The cast makes a time before the start negative: 98 with a start of 100 gives -2 and not a
    // huge unsigned number.
    m_Line.Int(int32_t(t.nSec - m_Meas.dwStartTime));
}

const QString& CDataExport::ChannelName(uint16_t channel)
{
    MakeChannelTexts(channel);
    // For a channel outside the configuration the reference is to the shared spare text, which the
    // next such channel overwrites.
    return channel < m_nChannels ? m_arChanName[channel] : m_strSpareChan;
}

const QString& CDataExport::ChannelText(uint16_t channel)
{
    MakeChannelTexts(channel);
    return channel < m_nChannels ? m_arChanText[channel] : m_strSpareChan;
}

// Makes the name and the text with the radio number at a channel's first use and keeps them for
// the rest of the file. The arrays were sized by m_nChannels in ReadChannels, hence the range
// check first.
void CDataExport::MakeChannelTexts(uint16_t channel)
{
    if (channel >= m_nChannels) {
        // A channel the file's configuration does not hold (a damaged file): its number.
        m_strSpareChan = QString::number(int(channel) + 1);
        return;
    }
    if (m_arChanTextMade[channel])
        return;
    m_arChanName[channel] = m_Kernel.H_GetFilterChanString(channel, &m_arDevChans, &m_arDevNums, &m_arDevLines, m_szSep);
    m_arChanText[channel] = m_arChanName[channel] + m_Kernel.AddRadioNum(channel, m_arRadio.data());
    m_arChanTextMade[channel] = 1;
}

// ---- hits --------------------------------------------------------------------------------------

void CDataExport::HitLine(const TAG_EV_DATA_OUT& hit, bool old)
{
    auto* h = const_cast<TAG_EV_DATA_OUT*>(&hit);
    // A reference on purpose: the factor computed below for the hit's own gain stays in the
    // channel table until it is replaced.
    SChan& c = Chan(hit.wChannel);
    double gh = c.G;
    if (m_bGainFlag) {
        gh = old ? 0.0 : double(hit.nGain);
        c.U = MicrovoltFactor(c.S, gh);
    }
    m_Line.Begin(m_Pages[0]);
    CommonTime(hit.Time, !old && hit.wFlags != 0, hit.bSubMicro);
    m_Line.Text(ChannelText(hit.wChannel));
    m_Line.Text(xtexts::Text(xtexts::kTypeHit));

    // Old hits carry plain numbers in their fields; for the newer ones the kernel works the value
    // out from the record by a numeric code.
    const double a = old ? double(hit.wAmp) : double(RoundToInt(m_Kernel.ExtractData(h, 5)));
    const double counts = old ? double(hit.wCounts) : double(RoundToInt(m_Kernel.ExtractData(h, 17)));
    const double v = m_dRefVoltage;
    const double au = a * c.U;
    m_Line.Int(int64_t(a));
    // The amplitude in decibels with the gain taken off: a = 100, S = 1, v = 1000 and a gain of 40
    // give 20 * log10(100) - 40 = 0.0. A zero amplitude has no logarithm and is written as 0.
    m_Line.Real(a != 0 ? 20.0 * zk::Log10(a * 1000.0 * c.S / v) - gh : 0.0, 1);
    m_Line.Real(a != 0 ? au : 0.0, 1);
    m_Line.Real(a != 0 && counts != 0 ? au / counts : 0.0, 1);
    double lnRatio = 0;
    // The logarithm is worked out only if the coming item is switched on; the item itself is added
    // in either case, so the following ones keep their positions.
    if (a != 0 && counts != 0 && m_Line.NextOn()) {
        if (old) {
            const UINT threshold = m_Kernel.H_GetChannelThresh(hit.wChannel);
            lnRatio = threshold ? std::log(a / double(threshold)) / counts : 0.0;
        } else {
            lnRatio = m_Kernel.ExtractData(h, 25);
        }
    }
    m_Line.Real(lnRatio, 5);
    const double raw = m_Kernel.ConvertEnergy(h);
    const double e = c.U * c.U * raw * 1000.0 / c.F;
    // The energy and its logarithm need a positive value. The other branch adds the same three
    // items as zeros, which keeps the columns in place.
    if (raw > 0 && e > 0) {
        m_Line.Exp(e);
        m_Line.Real(10.0 * zk::Log10(e), 1);
        m_Line.Real(au * 0.14, 1);
    } else {
        m_Line.Exp(0);
        m_Line.Real(0, 1);
        m_Line.Real(0, 1);
    }
    if (old) {
        m_Line.Int(hit.wDuration);
        m_Line.Int(hit.wRiseTime);
    } else {
        // The flags tell how many decimals the duration and the rise time have: one or two are
        // written as such, any other answer gives a rounded whole number.
        const int digit = m_Kernel.ExtractTimeDigit(hit.wFlags);
        for (WORD code : {WORD(15), WORD(16)}) {
            const double t = m_Kernel.ExtractData(h, code);
            if (digit == 1 || digit == 2)
                m_Line.Real(t, digit);
            else
                m_Line.Int(RoundToInt(t));
        }
    }
    m_Line.Int(int64_t(counts));
    // The average frequency of an old hit comes from counts and duration: 50 counts in 200 give
    // 250, and a zero duration gives 0.
    if (old)
        m_Line.Int(hit.wDuration ? int64_t(hit.wCounts) * 1000 / hit.wDuration : 0);
    else
        m_Line.Int(RoundToInt(m_Kernel.ExtractData(h, 18)));
    m_Line.Text(FlagsText(hit, old));
    LocationItems(hit, old);
    m_Line.End();
}

QString CDataExport::FlagsText(const TAG_EV_DATA_OUT& hit, bool old)
{
    QString s;
    // The arrow marks appear only when the hit has flags, so the text is four characters longer
    // then.
    if (hit.wFlags != 0) {
        s += (hit.wFlagsB & 8) ? QLatin1String("<-") : QLatin1String("<+");
        s += (hit.wFlagsA & 1) ? QLatin1String("->") : QLatin1String("+>");
    }
    s += (hit.wFlagsB & 1) ? QLatin1Char('A') : QLatin1Char('-');
    s += (hit.wFlagsB & 4) ? QLatin1Char('D') : QLatin1Char('-');
    // The last part is the number of the hit's oscillogram frame, counted from 1, when a frame
    // table is at hand and the hit is a new one. Otherwise it is one letter: bits 1 and 4 set with
    // bit 2 clear end the text in "AD-".
    if (!old && m_pOscFrames) {
        uint32_t frame = 0;
        const double duration = m_Kernel.ExtractData(const_cast<TAG_EV_DATA_OUT*>(&hit), 15);
        if (m_pOscFrames->FindOscFrame(hit, duration, &frame, nullptr))
            s += QString::number(frame + 1);
        else
            s += QLatin1Char('-');
    } else {
        s += (hit.wFlagsB & 2) ? QLatin1Char('O') : QLatin1Char('-');
    }
    return s;
}

void CDataExport::LocationItems(const TAG_EV_DATA_OUT& hit, bool old)
{
    // The first result word also speaks for the location amplitude and the time difference: if it
    // is one of the two marks, they show stars or a blank as well.
    const uint32_t x = uint32_t(hit.nResult[0]);
    auto word = [](uint32_t w, const char* format, int value, const char* taken) {
        if (w == kLocTaken)
            return QString::fromLatin1(taken);
        if (w == kLocNone)
            return QStringLiteral(" ");
        return QString::asprintf(format, value);
    };
    // Without a location mask the texts keep the blanks DoDataExport gave them.
    if (m_Meas.dwLocMask != 0) {
        m_strLoc[0] = word(x, "%6d", hit.nResult[0], "*****");
        m_strLoc[1] = word(uint32_t(hit.nResult[1]), "%6d", hit.nResult[1], "*****");
        m_strLoc[2] = old ? QStringLiteral(" ") : word(uint32_t(hit.nResult[2]), "%6d", hit.nResult[2], "*****");
        m_strLoc[4] = word(x, "%5u", int(hit.wLocTime), "*****");
    }
    // The amplitude is present only with this mask bit and sits above the low four bits of
    // wFlagsB: 0x58 gives 5. Without the bit its text stays blank.
    if (m_Meas.dwLocMask & 4)
        m_strLoc[3] = word(x, "%3d", int(hit.wFlagsB >> 4), "***");
    // X, Y, Z, the location amplitude and the time difference.
    for (int i : {0, 1, 2, 3, 4})
        m_Line.Text(m_strLoc[i]);
}
