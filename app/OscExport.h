// COscExport: the export of an oscillogram file (.osc) into text that a spreadsheet or another
// program reads, in one of two forms:
// - DoSDOExport: one UTF-16 text file holding five head lines, the list of frames (time, channel,
//   window, sampling rate, size, duration, pretrigger, synchronisation, threshold) and then every
//   sample of every frame with its frame, number, time and amplitude; the fixed-width text form,
//   or the semicolon form when the output's name ends in ".csv";
// - DoSDOExports: a folder (created when missing) holding the frame list "Hdr.txt" and one file
//   per frame ("#001.txt", ...) with the sample interval, the sample count and the samples.
// The exporters read the file themselves: common header, measurement record, oscillogram summary,
// the configuration image through the kernel (channel names), the frame heads and the samples.
// Samples carrying a gain code are decoded by it. A sampling rate of 0 gives times and an interval
// of 0 (nothing is divided by it).
#pragma once

#include "FileHeaders.h"

#include "kernel/SdoFrame.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKernel;
class COscFrameTable;
class CProgressDlg;
class QFile;
class QWidget;

class COscExport
{
public:
    explicit COscExport(CKernel& kernel);
    ~COscExport();
    COscExport(const COscExport&) = delete;
    COscExport& operator=(const COscExport&) = delete;

    // 1 when the file was written completely (also for a file without frames), 0 on any failure
    // (shown where it happens) or when the operator stopped it.
    int DoSDOExport(QString input, QString output, QString prefix);
    int DoSDOExports(QString input, QString folder, QString prefix);

    // ---- options ----
    QWidget* m_pParent = nullptr; // the progress window's owner (the main window when null)
    bool m_bShowProgress = true;
    // Called after every step the progress window shows. Unset in the program: its default is right,
    // the operator presses the window's own Cancel; tests press it here.
    std::function<void(CProgressDlg&)> m_fnProgressStep;

    // The oscillogram summary of the file read last (the frame keeps it).
    TAG_SDO_HEADER m_SdoHeader{};

    // The texts of a frame's start time: "dd.mm.yy hh:mm:ss.uuuuuu" with ".d" for a tenths digit.
    static QString FrameTime(const TAG_SDO_FRAME& frame);
    // The relative time of a frame in the frame list of the folder form.
    static QString RelativeTime(const TAG_SDO_FRAME& frame, uint32_t firstSecond);
    // The number of decimal digits of a frame count (at least 1).
    static int NumberDigits(uint32_t count);

private:
    // Opens the input and reads its heads, the channel tables and the frame heads; false on
    // failure (shown), with *empty set when the file holds no frames.
    bool ReadInput(QFile& in, const QString& input, bool* empty);
    bool ReadSamples(QFile& in, const QString& input, const TAG_SDO_FRAME& frame, std::vector<int16_t>& samples);
    QString ChannelText(uint32_t channel);
    void StartProgress(const QString& caption);
    // Shows the position; true when the operator asked to stop and confirmed it.
    bool Step(int position);
    void EndProgress();

    CKernel& m_Kernel;
    TAG_FILE_HEADER m_Header{};
    TAG_MEAS_HEADER m_Meas{};
    std::unique_ptr<COscFrameTable> m_pFrames;
    uint64_t m_nFirstFrame = 0;
    uint32_t m_nChannels = 0;
    std::vector<uint32_t> m_arDevChans, m_arDevNums, m_arDevLines;
    std::vector<uint16_t> m_arRadio;
    char m_szSep[8] = {};
    std::unique_ptr<CProgressDlg> m_pProgress;
    int m_nShown = -1;
};
