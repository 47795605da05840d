/*
 * Exports an oscillogram file as text, either into one table (DoSDOExport) or into a folder with a
 * frame list and one file per frame (DoSDOExports). Both first call ReadInput, which checks the
 * headers, loads the channel configuration and the frame heads into members, and remembers where
 * the first frame begins. The frame list is then written from those heads, and a second pass
 * through the file reads the samples frame by frame. Progress and cancelling go through
 * StartProgress, Step and EndProgress. The exports return 1 on success and 0 on an error or a
 * cancel.
 */
#include "OscExport.h"

#include "ExportFormat.h"
#include "ExportStrings.h"
#include "TextOutput.h"

#include "datafiles/FileIdentity.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "datafiles/OscFrameTable.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "datafiles/FilterStrings.h"
#include "windows/WndStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace
{

// "Файл измерений SDO содержит ошибку"

QString FileNameOf(const QString& path)
{
    // Either kind of slash may separate the folders. Without one the position is -1, so the text
    // from 0, the whole path, is returned.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// Reads n bytes; false on a read error or a short read.
bool ReadExactly(QFile& f, void* to, qint64 n)
{
    // A single read may deliver less than asked, so reading goes on until n bytes have arrived.
    // End of file before that counts as a failure.
    qint64 got = 0;
    while (got < n) {
        const qint64 r = f.read(static_cast<char*>(to) + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// Takes the system error from errno, so it must be called directly after the failed file
// operation, before another call can change errno.
void ShowReadError(CKernel& kernel, const QString& path, QFile& f)
{
    const CFileException e = CFileException::FromFile(f, errno);
    kernel.ShowFileError(path, &e);
}

} // namespace

COscExport::COscExport(CKernel& kernel) : m_Kernel(kernel), m_pFrames(std::make_unique<COscFrameTable>()) {}

COscExport::~COscExport() = default;

int COscExport::NumberDigits(uint32_t count)
{
    // Each division by ten that is still possible adds a digit: 9 gives 1, 10 gives 2 and 250
    // gives 3. A count of 0 also gives 1.
    int digits = 1;
    for (uint32_t n = count; n >= 10; n /= 10)
        ++digits;
    return digits;
}

QString COscExport::FrameTime(const TAG_SDO_FRAME& frame)
{
    std::tm t{};
    // A time that cannot be converted is replaced by a zeroed one, so the row is still written,
    // with 00.01.00 as its date.
    if (!CExportFormat::GetLocalTm(int64_t(frame.Time.nSec), &t))
        t = std::tm{};
    // Frames with a non-zero format carry a finer time part, of which one digit is added after
    // another dot: a wSubMicro of 37 is written as 3.
    if (frame.wFormat != 0)
        return QString::asprintf("%02d.%02d.%02d %02d:%02d:%02d.%06d.%01d", t.tm_mday, t.tm_mon + 1, t.tm_year,
                                 t.tm_hour, t.tm_min, t.tm_sec, int(frame.Time.nMicroSec), int(frame.wSubMicro / 10));
    return QString::asprintf("%02d.%02d.%02d %02d:%02d:%02d.%06d", t.tm_mday, t.tm_mon + 1, t.tm_year, t.tm_hour,
                             t.tm_min, t.tm_sec, int(frame.Time.nMicroSec));
}

QString COscExport::RelativeTime(const TAG_SDO_FRAME& frame, uint32_t firstSecond)
{
    // Seconds are counted from 1, not 0: with a first second of 100, a frame at second 102 and
    // 500000 microseconds gives 3.500000. The signed 64-bit difference lets a frame earlier than
    // the first go below 1 without wrapping round.
    const double t = double(int64_t(frame.Time.nSec) - int64_t(firstSecond) + 1) + frame.Time.nMicroSec * 0.000001;
    if (frame.wFormat != 0)
        return QString::asprintf("%16.6f.%01d", t, int(frame.wSubMicro / 10));
    return QString::asprintf("%16.6f", t);
}

QString COscExport::ChannelText(uint32_t channel)
{
    // The kernel's lookup uses arrays sized by the file's configuration, so a channel outside it
    // gets its plain number, counted from 1. ReadInput must have filled these arrays before.
    if (channel >= m_nChannels)
        return QString::number(channel + 1);
    return m_Kernel.H_GetFilterChanString(channel, &m_arDevChans, &m_arDevNums, &m_arDevLines, m_szSep) +
           m_Kernel.AddRadioNum(channel, m_arRadio.data());
}

void COscExport::StartProgress(const QString& caption)
{
    // No real position equals -1, so the first Step shows its position even when that is 0.
    m_nShown = -1;
    if (!m_bShowProgress)
        return;
    m_pProgress = std::make_unique<CProgressDlg>();
    // Without a dialog the export still runs: Step then returns false each time, so it cannot be
    // cancelled.
    if (!m_pProgress->Create(m_pParent)) {
        m_pProgress.reset();
        return;
    }
    m_pProgress->setWindowTitle(caption);
    m_pProgress->SetRange(0, 100);
    m_pProgress->SetStep(1);
    m_pProgress->m_bCancel = 0;
}

// Shows the position and returns true when the operator has confirmed that the export should end.
bool COscExport::Step(int position)
{
    if (!m_pProgress)
        return false;
    // Positions are whole percents, so with many frames several calls in a row carry the same one;
    // the dialog is updated only on a change. The cancel flag below is checked on every call.
    if (position != m_nShown) {
        m_nShown = position;
        m_pProgress->SetPos(position);
        if (m_fnProgressStep)
            m_fnProgressStep(*m_pProgress);
    }
    if (!m_pProgress->m_bCancel)
        return false;
    if (platform::MessageBox(zk::LoadString(zk::ids::IDS_END_OPERATION), zk::ModuleAppName(),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return true;
    // The answer was to go on, so the request is cleared; otherwise the question would come back
    // at the next step.
    m_pProgress->m_bCancel = 0;
    return false;
}

void COscExport::EndProgress()
{
    if (m_pProgress) {
        m_pProgress->DestroyWindow();
        m_pProgress.reset();
    }
}

// Checks the input and fills the members that both exports work from. The steps follow the order
// of the file, and the stream position left by one is used by the next. An intact file without
// frames returns true with *empty set.
bool COscExport::ReadInput(QFile& in, const QString& input, bool* empty)
{
    *empty = false;
    if (!in.open(QIODevice::ReadOnly)) {
        ShowReadError(m_Kernel, input, in);
        return false;
    }
    // A file shorter than its header cannot be of this type; one that ends before the
    // configuration block, tested further down, is reported as damaged instead.
    if (in.size() < qint64(sizeof(TAG_FILE_HEADER))) {
        CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
        return false;
    }
    int32_t version = 0;
    if (!CFileHeaders::ReadFileHeader(&in, &m_Header, 0, nullptr, &version, &m_Kernel))
        return false;
    // The version is stored in the kernel before the remaining headers and the configuration are
    // read through it.
    m_Kernel.m_nSdoVersion = version;
    if (in.size() < SDO_CONFIG_OFFSET) {
        CMsgMan::ErrMsg(ids::IDS_SDO_DAMAGED);
        return false;
    }
    if (!CFileHeaders::ReadMeasHeader(&in, &m_Meas, &m_Kernel) ||
        !CFileHeaders::ReadSdoHeader(&in, &m_SdoHeader, nullptr, &m_Kernel))
        return false;

    // The channel names of the file's configuration; the file is then at its first frame.
    UINT channels = 0, devices = 0;
    if (!m_Kernel.DoOpenGetMaxChannel(&in, &channels, nullptr, nullptr, 1, &devices)) {
        // The message is shown only while the file is still open after the failed call; a closed
        // one ends the export without a message from here.
        if (in.isOpen())
            CMsgMan::ErrMsg(ids::IDS_SDO_DAMAGED);
        return false;
    }
    // The position must be taken now: reading the frame heads moves the file on, and the sample
    // pass has to come back to this place.
    m_nFirstFrame = uint64_t(in.pos());
    m_nChannels = channels;
    // The arrays get their sizes from the counts just read, and start at zero so that nothing from
    // an earlier input is left in them.
    m_arDevChans.assign(devices, 0);
    m_arDevNums.assign(devices, 0);
    m_arDevLines.assign(devices, 0);
    m_arRadio.assign(channels, 0);
    std::memset(m_szSep, 0, sizeof m_szSep);
    if (channels > 0 &&
        !m_Kernel.DoOpenConfigDataFilter(nullptr, nullptr, nullptr, nullptr, &m_arDevChans, &m_arDevNums,
                                         &m_arDevLines, nullptr, nullptr, nullptr, m_arRadio.data(), m_szSep, 1)) {
        CMsgMan::ErrMsg(ids::IDS_SDO_DAMAGED);
        return false;
    }
    // Forces an end on the separator text, whatever the configuration call wrote into it.
    m_szSep[sizeof m_szSep - 1] = 0;

    // The frame heads: as many as the summary gives, or all the file holds when it gives none.
    if (!in.seek(qint64(m_nFirstFrame)) || !m_pFrames->Read(in, m_SdoHeader.dwFrames)) {
        ShowReadError(m_Kernel, input, in);
        return false;
    }
    *empty = m_pFrames->Count() == 0;
    return true;
}

// Expects the file at the head of the given frame and leaves it behind the frame's last sample,
// which is where the next head begins. Frames must therefore be read in file order, without
// skipping any. A frame of 1000 points skips the head and reads 2000 bytes.
bool COscExport::ReadSamples(QFile& in, const QString& input, const TAG_SDO_FRAME& frame,
                             std::vector<int16_t>& samples)
{
    samples.resize(frame.nPoints);
    // An empty frame has a head only; it still has to be stepped over to reach the next one.
    if (frame.nPoints == 0)
        return in.seek(in.pos() + qint64(sizeof(TAG_SDO_FRAME)));
    if (!in.seek(in.pos() + qint64(sizeof(TAG_SDO_FRAME))) ||
        !ReadExactly(in, samples.data(), qint64(frame.nPoints) * 2)) {
        ShowReadError(m_Kernel, input, in);
        return false;
    }
    return true;
}

int COscExport::DoSDOExport(QString input, QString output, QString prefix)
{
    if (input.isEmpty() || output.isEmpty())
        return 0;
    // The name of the output decides between CSV fields and padded columns.
    const CExportFormat format(CExportFormat::WantsCsv(output));
    const bool csv = format.IsCsv();
    StartProgress(prefix + zk::LoadString(xids::IDS_OSC_PROGRESS));
    if (m_pProgress)
        m_pProgress->SetStatus(FileNameOf(input));

    int result = 0;
    QFile in(input);
    CTextOutput out(m_Kernel);
    bool empty = false;
    // The work is done in a lambda so that each early return still reaches the closing of the
    // output and of the progress dialog below.
    auto run = [&]() -> int {
        // Tested before the output is opened, because writing over the input would destroy the
        // frames still to be read.
        if (zk::fileid::SameFile(input, output)) {
            CMsgMan::ErrMsg(QString::fromUtf8(xtexts::kSameFile).replace(QLatin1String("%s"), input));
            return 0;
        }
        // The output is opened only after the input has been read successfully, so a bad input
        // does not touch an existing output file.
        if (!ReadInput(in, input, &empty) || !out.Open(output))
            return 0;
        const uint32_t count = m_pFrames->Count();
        // The head lines: the texts of the record, the frames asked for and those the file holds.
        QString head;
        head += zk::LoadString(xids::IDS_OSC_OBJECT) + CopyAnsiToWide(m_Meas.szObject, 255) + QLatin1String("\r\n");
        head += zk::LoadString(xids::IDS_OSC_OPERATOR) + CopyAnsiToWide(m_Meas.szOperator, 255) +
                QLatin1String("\r\n");
        head += zk::LoadString(xids::IDS_OSC_REFERENCE) + CopyAnsiToWide(m_Meas.szReference, 255) +
                QLatin1String("\r\n\r\n");
        head += zk::LoadString(xids::IDS_OSC_ASKED) + QString::number(m_Meas.nNumSdo) + QLatin1String("\r\n");
        head += zk::LoadString(xids::IDS_OSC_GOT) + QString::number(count) + QLatin1String("\r\n\r\n");
        // The frame-list heading.
        QString line;
        // The eleven titles match the fields of a row below: number, time, channel, five values,
        // synchronisation and two thresholds. The time column is 28 wide and the others 20, as the
        // date and time need more room.
        for (uint32_t i = 0; i < 11; ++i) {
            const QString title = zk::LoadString(xids::IDS_OSC_COL_FIRST + i);
            if (csv)
                CExportFormat::AppendCsvField(line, title);
            else
                line += title.rightJustified(i == 1 ? 28 : 20, QLatin1Char(' '));
            line += QLatin1Char(';');
        }
        head += line + QLatin1String("\r\n");
        if (!out.Put(head))
            return 0;
        // A file without frames gives the head lines and the list heading only, and counts as a
        // success.
        if (empty)
            return out.Commit() ? 1 : 0;

        // One row per frame.
        QString sync;
        for (uint32_t j = 0; j < count; ++j) {
            const TAG_SDO_FRAME& f = m_pFrames->Frame(j);
            line.resize(0);
            format.Int(line, int64_t(j) + 1);
            line += QLatin1Char(';');
            const QString time = FrameTime(f);
            if (csv)
                CExportFormat::AppendCsvField(line, time);
            else
                line += time.rightJustified(28, QLatin1Char(' '));
            line += QLatin1Char(';');
            format.Text(line, ChannelText(f.nChannel));
            line += QLatin1Char(';');
            // The pretrigger is written as 0 when it is switched off, whatever length the frame
            // still holds.
            for (int64_t v : {int64_t(f.nWindow), int64_t(f.nRate), int64_t(f.nPoints), int64_t(f.nDuration),
                              int64_t(f.bPretrigOff ? 0 : f.nPretrigger)}) {
                format.Int(line, v);
                line += QLatin1Char(';');
            }
            if (f.nSyncMode <= 3)
                sync = zk::LoadString(oscs::IDS_SYNC_FIRST + f.nSyncMode);
            format.Text(line, sync);
            line += QLatin1Char(';');
            format.Int(line, f.nThreshADC);
            line += QLatin1Char(';');
            format.Real(line, double(f.fThreshdB), 5);
            line += QLatin1String(";\r\n");
            if (!out.Put(line))
                return 0;
        }
        // The sample heading.
        line = QStringLiteral("\r\n");
        for (uint32_t i = 0; i < 4; ++i) {
            format.Text(line, zk::LoadString(xids::IDS_OSC_SAMPLE_COL_FIRST + i));
            line += QLatin1Char(';');
        }
        line += QLatin1String("\r\n");
        if (!out.Put(line))
            return 0;

        // The samples of every frame.
        std::vector<int16_t> samples;
        // The second pass starts again at the first frame, and ReadSamples moves from one frame to
        // the next.
        if (!in.seek(qint64(m_nFirstFrame))) {
            ShowReadError(m_Kernel, input, in);
            return 0;
        }
        for (uint32_t j = 0; j < count; ++j) {
            const TAG_SDO_FRAME& f = m_pFrames->Frame(j);
            if (m_pProgress)
                m_pProgress->SetStatus(zk::LoadString(xids::IDS_OSC_FRAME_STATUS) +
                                       QString::asprintf("%u: ", j + 1) + FileNameOf(input));
            if (!ReadSamples(in, input, f, samples))
                return 0;
            const bool gainCode = (f.wFormat & SDO_FORMAT_GAIN_CODE) != 0;
            for (uint32_t i = 0; i < f.nPoints; ++i) {
                line.resize(0);
                format.Int(line, int64_t(j) + 1);
                line += QLatin1Char(';');
                format.Int(line, int64_t(i) + 1);
                line += QLatin1Char(';');
                // With a rate of 2000, sample 3 gets 3 * 1000 / 2000 = 1.5. A zero rate gives 0
                // for each sample instead of a division by zero.
                const float t = f.nRate ? float(i) * 1000.0f / float(f.nRate) : 0.0f;
                format.Real(line, double(t), 3);
                line += QLatin1Char(';');
                format.Int(line, zk::records::DecodeSdoSample(samples[i], gainCode));
                line += QLatin1String(";\r\n");
                if (!out.Put(line))
                    return 0;
            }
            // The rows of the frame are flushed before Step may ask about cancelling. The 64-bit
            // product keeps j * 100 from overflowing above about 42.9 million frames. With 200
            // frames the last position is 199 * 100 / 200 = 99.
            if (!out.Flush() || Step(int(uint64_t(j) * 100 / count)))
                return 0;
        }
        return out.Commit() ? 1 : 0;
    };
    result = run();
    if (!result)
        out.Close(); // what was written stays
    EndProgress();
    return result;
}

int COscExport::DoSDOExports(QString input, QString folder, QString prefix)
{
    if (input.isEmpty() || folder.isEmpty())
        return 0;
    StartProgress(prefix + zk::LoadString(xids::IDS_OSC_PROGRESS));
    if (m_pProgress)
        m_pProgress->SetStatus(FileNameOf(input));

    QFile in(input);
    bool empty = false;
    auto run = [&]() -> int {
        if (!ReadInput(in, input, &empty))
            return 0;
        // Nothing to export is a success here, and the folder is not created.
        if (empty)
            return 1;
        // A folder that cannot be made is an error: nothing would be written.
        if (!QDir().mkpath(folder)) {
            const CFileException e(CFileException::badPath, errno, folder);
            m_Kernel.ShowFileError(folder, &e);
            return 0;
        }
        const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        const uint32_t count = m_pFrames->Count();
        const int digits = NumberDigits(count);
        // Numbers start at 1 and are padded to the width of the largest: with 250 frames, j = 6
        // gives "007", so the files sort by name in frame order.
        auto number = [&](uint32_t j) { return QStringLiteral("%1").arg(j + 1, digits, 10, QLatin1Char('0')); };

        // The frame list; its lines end in LF alone.
        // The outputs are written in place: none of them may be the input itself.
        const auto sameAsInput = [&](const QString& output) {
            if (!zk::fileid::SameFile(input, output))
                return false;
            CMsgMan::ErrMsg(QString::fromUtf8(xtexts::kSameFile).replace(QLatin1String("%s"), input));
            return true;
        };
        CTextOutput hdr(m_Kernel);
        if (sameAsInput(dir + QStringLiteral("Hdr.txt")) || !hdr.Open(dir + QStringLiteral("Hdr.txt")))
            return 0;
        // Frame 0 exists, since an empty input has already returned. Its second is the origin for
        // the relative times in the list.
        const uint32_t first = m_pFrames->Frame(0).Time.nSec;
        for (uint32_t j = 0; j < count; ++j) {
            const TAG_SDO_FRAME& f = m_pFrames->Frame(j);
            const QString line = number(j) + QLatin1Char('\t') + RelativeTime(f, first) + QLatin1Char('\t') +
                                 QString::asprintf("%d\t%d\t%d\t%d\t%d\n", int(f.nChannel) + 1, int(f.nRate),
                                                   int(f.nPoints), int(f.nDuration),
                                                   int(f.bPretrigOff ? 0 : f.nPretrigger));
            if (!hdr.Put(line))
                return 0;
        }
        // The list is completed before the first sample file is begun, so it covers all frames
        // even if the export is cancelled later.
        if (!hdr.Commit())
            return 0;

        // One file per frame: the sample interval in seconds, the count, the samples.
        std::vector<int16_t> samples;
        if (!in.seek(qint64(m_nFirstFrame))) {
            ShowReadError(m_Kernel, input, in);
            return 0;
        }
        for (uint32_t j = 0; j < count; ++j) {
            const TAG_SDO_FRAME& f = m_pFrames->Frame(j);
            if (m_pProgress)
                m_pProgress->SetStatus(QString::asprintf("%u: ", j + 1) + FileNameOf(input));
            if (!ReadSamples(in, input, f, samples))
                return 0;
            CTextOutput out(m_Kernel);
            const QString name = dir + QLatin1Char('#') + number(j) + QStringLiteral(".txt");
            if (sameAsInput(name) || !out.Open(name))
                return 0;
            // The factor 0.001 turns the rate into an interval in seconds: 2000 gives 5e-07. A
            // zero rate is written as 0.
            QString text = QString::asprintf("%g\r\n%d\r\n", f.nRate ? 0.001 / f.nRate : 0.0, int(f.nPoints));
            const bool gainCode = (f.wFormat & SDO_FORMAT_GAIN_CODE) != 0;
            for (uint32_t i = 0; i < f.nPoints; ++i) {
                text += QString::number(zk::records::DecodeSdoSample(samples[i], gainCode));
                text += QLatin1String("\r\n");
            }
            // The whole frame is gathered in memory and written at once. Each file is committed on
            // its own, so those finished before an error or a cancel remain in the folder.
            if (!out.Put(text) || !out.Commit())
                return 0;
            if (Step(int(uint64_t(j) * 100 / count)))
                return 0;
        }
        return 1;
    };
    // As in the single-file export, the early returns end up here and the progress dialog is
    // closed on each path.
    const int result = run();
    EndProgress();
    return result;
}
