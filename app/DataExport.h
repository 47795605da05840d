// CDataExport: the export of one measured-data file (.zkd) into a UTF-16 text file with one line
// per stored record of the exported kinds, in the fixed-width text form or the semicolon (CSV)
// form, with the columns the operator selected in the export parameters (configuration block 38).
//
// The file opens with the byte-order mark, four lines of the measurement record's texts and the
// title lines of the sections that are on; then every hit (kinds 0 and 5), parametric record (3,
// 34), noise and averages record (4, 33), command (1), module timer (9) and radio status (11) gives
// its line in file order. Per-channel values (ADC step, gain, sampling frequency, parametric
// scales, board and radio numbers, channel names) come from the configuration image stored in the
// file; gain commands in the stream change the gain of the records after them.
//
// The form follows the output's name (".csv": semicolon form). The record stream is walked with
// the kernel's record reader: a cut last record ends the export normally, a damaged stream stops it
// with the file's damage reported. The output is written to a temporary file that replaces the
// named one only when the export has run to its end: a failed or cancelled export leaves what stood
// under that name before (nothing, or an earlier export) and never a part of an export.
#pragma once

#include "ExportFormat.h"
#include "FileHeaders.h"

#include "kernel/KernelRecords.h"
#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

class CKernel;
class COscFrameTable;
class CProgressDlg;
class CTextOutput;
class QFile;
class QWidget;

class CDataExport
{
public:
    explicit CDataExport(CKernel& kernel);
    ~CDataExport();
    CDataExport(const CDataExport&) = delete;
    CDataExport& operator=(const CDataExport&) = delete;

    // Exports source into output; prefix goes in front of the progress window's caption. TRUE when
    // the whole file was written and the output closed; FALSE on every failure (shown where it
    // happens), on cancel and when nothing was done (an empty path, no export parameters).
    BOOL DoDataExport(QString source, QString output, QString prefix);

    // ---- options ----
    QWidget* m_pParent = nullptr; // the progress window's owner (the main window when null)
    bool m_bShowProgress = true;  // false: no progress window and no cancel
    // The frames of the oscillogram file the frame shows (null: none); a hit's flags item then
    // names its frame.
    const COscFrameTable* m_pOscFrames = nullptr;
    // Called after every step the progress window shows. Unset in the program: its default is right,
    // the operator presses the window's own Cancel; tests press it here.
    std::function<void(CProgressDlg&)> m_fnProgressStep;

    // The export parameter pages 0-4 (page switch and 63 item switches each) as the export read
    // them; all zero before the first export.
    int32_t m_Pages[5][64] = {};

private:
    // The per-channel values of the file's configuration.
    struct SChan {
        double S = 1.0;   // ADC step, uV per count
        double G = 0.0;   // gain, dB
        double U = 1.0;   // microvolt factor S / 10^(G/20)
        double F = 1000;  // base sampling frequency, kHz
        double K1[4] = {1, 1, 1, 1};
        double K2[4] = {0, 0, 0, 0};
        uint16_t P = 0;   // board number of a device's first channel
        uint16_t W = 0;   // radio number
    };

    // ---- steps (DataExport.cpp) ----
    bool ReadExportPages();
    bool ReadHeads(QFile& in, const QString& source);
    void WriteHeadLines();
    void WriteTitles();
    bool ReadChannels(QFile& in);
    bool RecordLoop(QFile& in, const QString& source);
    bool CancelConfirmed();

    // ---- lines (DataExport.cpp: common items and hits; DataExportLines.cpp: the others) ----
    SChan& Chan(uint16_t channel);
    static double MicrovoltFactor(double s, double g);
    // Items 1-4 of every line: date, time, microseconds (tenth for hits with extension words),
    // seconds since the start.
    void CommonTime(const TAG_AETIME& t, bool tenth, int subMicro);
    // The channel text of kinds 0, 1, 4, 5 and 11 (name and radio suffix) and the name alone.
    const QString& ChannelText(uint16_t channel);
    const QString& ChannelName(uint16_t channel);
    void MakeChannelTexts(uint16_t channel);
    void HitLine(const TAG_EV_DATA_OUT& hit, bool old);
    QString FlagsText(const TAG_EV_DATA_OUT& hit, bool old);
    void LocationItems(const TAG_EV_DATA_OUT& hit, bool old);
    void ParamLine(const TAG_EV_PARAM_OUT& rec);
    void UniParamLine(const TAG_UNI_PARAM_OUT& rec);
    void NoiseLine(const TAG_EV_AVG_OUT& rec);
    void UniNoiseLine(const TAG_UNI_AVG_OUT& rec);
    void CommandLine(const TAG_CH_INFO_OUT& rec);
    void TimerLine(const uint8_t* payload);
    void RadioLine(const uint8_t* payload);

    CKernel& m_Kernel;
    CExportFormat m_Format;
    QString m_strLine;
    CExportFormat::CLine m_Line;

    // The file.
    TAG_FILE_HEADER m_Header{};
    TAG_MEAS_HEADER m_Meas{};
    int m_bGainFlag = 0; // the hits and noise records carry their own gain
    uint64_t m_nFileLength = 0;
    uint64_t m_nStreamStart = 0;

    // Per-channel values and names.
    uint32_t m_nChannels = 0; // N
    double m_dRefVoltage = 1000; // V, nV
    std::vector<SChan> m_arChan;
    SChan m_Spare; // the values of a channel beyond N
    std::vector<uint32_t> m_arDevChans, m_arDevNums, m_arDevLines;
    char m_szSep[8] = {};
    std::vector<uint16_t> m_arRadio; // W, as the radio-suffix helper reads it
    std::vector<QString> m_arChanName;
    std::vector<QString> m_arChanText;
    std::vector<uint8_t> m_arChanTextMade;
    QString m_strSpareChan;

    // Running state of the lines.
    QString m_strLoc[5];
    double m_dLastAsl = 0;
    double m_dLastRms = 0;
    uint32_t m_nTimeSec = 0xFFFFFFFF; // the seconds whose local time is cached
    std::tm m_tmTime{};
    bool m_bTimeOk = false;

    // Output and progress.
    std::unique_ptr<CTextOutput> m_pOut;
    std::unique_ptr<CProgressDlg> m_pProgress;
    int m_nShown = 0;
};
