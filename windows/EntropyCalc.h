// The computation behind the statistical criterion's window. While a stored data file is replayed
// it copies the hits of every selected channel out of each finished block, cuts them into samples
// of N consecutive hits (consecutive samples sharing the overlap), and for every sample computes,
// for each of the criterion's twelve hit parameters, a histogram over the parameter's range with
// its normalised entropy, the count, extremes, mean, central moments of orders 2 to 4 and mode. Each
// sample gives one plot point in its channel's row (X the entropy of the X parameter, Y the
// maximum, mode or mean of the Y parameter) and, when asked, one line of the UTF-16 export file.
//
// The window feeds it: Start at the preparation of a measurement or file, CalcAxisRanges while a
// data file is opened, OnNewData for every finished block (final for the last). Points go to the
// point sink; messages to the message boxes.
#pragma once

#include "EntropySettings.h"

#include "kernel/KernelRecords.h"

#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zk
{
class CSaveFile;
}

// One hit parameter's statistics of one sample.
struct TAGEntropyStat {
    uint32_t nCount; // values inside the histogram range
    float fMin;      // smallest value in range
    float fMax;      // largest value in range
    double dMean;    // mean of the values in range
    double dMoment2; // central moments, each sum divided by count - 2
    double dMoment3;
    double dMoment4;
    float fMode;    // interpolated in the fullest bin
    float fEntropy; // -sum(p log10 p) / log10 H
};

// The value of one hit parameter of the criterion's list (the sample interval, key 64, excepted).
class IEntropyHitValues
{
public:
    virtual ~IEntropyHitValues() = default;
    virtual double Value(const TAG_EV_DATA_OUT& hit, int key) = 0;
};

// The hits one channel has in the finished block.
struct SEntropyChannelHits {
    const TAG_EV_DATA_OUT* pHits = nullptr;
    uint32_t nCount = 0;
    uint32_t nCapacity = 0; // the kernel's block buffer size of the channel
};

// What a start needs to know of the measurement and of the kernel.
struct SEntropyStartInfo {
    uint32_t nChannels = 0;         // the kernel's channel count
    uint32_t nStartTime = 0;        // measurement start, whole seconds
    uint32_t nStopTime = 0;         // measurement stop, whole seconds
    int32_t nHitTotal = -1;         // hit total of the measurement record, -1 when it has none
    int bFileLoaded = 0;            // a stored data file is loaded
    std::vector<uint32_t> fileHits; // per channel: hits of the loaded file
    QString strDataFile;            // the loaded data file, never written as the export
};

// The extremes of the hits of a scanned data file.
struct SEntropyExtremes {
    double dAmpMin = 0, dAmpMax = 0;       // amplitude, uV
    double dEnergyMin = 0, dEnergyMax = 0; // energy
    double dRmsMin = 0, dRmsMax = 0;       // RMS amplitude, uV
    double dRatioMin = 0, dRatioMax = 0;   // Amax / Arms
    double dDurRiseMin = 0, dDurRiseMax = 0;
    uint32_t nDurationMin = 0, nDurationMax = 0; // us
    uint32_t nRiseMin = 0, nRiseMax = 0;         // us
    uint32_t nCountsMin = 0, nCountsMax = 0;
    uint32_t nFreqMin = 0, nFreqMax = 0;
    uint32_t nIntervalMin = 0, nIntervalMax = 0; // between consecutive hits of a channel, us
};

class CEntropyCalc
{
public:
    using PointSink = std::function<void(int row, int x, int y)>;

    CEntropyCalc(IEntropyHitValues& values, PointSink sink);
    ~CEntropyCalc();
    CEntropyCalc(const CEntropyCalc&) = delete;
    CEntropyCalc& operator=(const CEntropyCalc&) = delete;

    // Prepares a new computation with the frame's record (kept for the run). Opens the export when
    // the record asks for it; with a loaded file sets the record's hits available and measurement
    // duration and estimates the number of samples per row. Returns false when the run is disabled
    // (too few hits, no memory); the caller still prepares its plot rows.
    bool Start(TAGEntropyParams* params, const SEntropyStartInfo& info);
    // The histogram ranges: from the file's extremes for positions set to automatic, else the
    // record's; and the bin widths.
    void CalcAxisRanges(const TAGEntropyParams& params, const SEntropyExtremes& extremes);
    // One finished block: per channel its hits. final is 1 for the last block.
    void OnNewData(const std::vector<SEntropyChannelHits>& block, int final, int fileLoaded);

    // The header line and one sample's line of the export (the statistics of the last sample).
    static QString ExportHeader();
    QString ExportLine(int channel, double time) const;

    // Results and state.
    const TAGEntropyStat& Stat(int position) const { return m_Stat[size_t(position)]; }
    const std::vector<uint32_t>& Histogram() const { return m_arrHist; }
    uint32_t EstimatedSamples() const { return m_nEstimated; }
    uint32_t Step() const { return m_nStep; }
    uint32_t Intervals() const { return m_nH; }
    bool IsDisabled() const { return m_bDisabled; }
    bool IsExportOpen() const { return m_pExport != nullptr; }
    double RangeMin(int position) const { return m_dRangeMin[position]; }
    double RangeMax(int position) const { return m_dRangeMax[position]; }
    double BinWidth(int position) const { return m_dBinWidth[position]; }
    uint32_t Passes() const { return m_nPasses; }

    // Computes one sample of n hits of a channel's buffer from index first (for tests: the
    // statistics of any run of hits).
    void ComputeSample(const TAG_EV_DATA_OUT* hits, uint32_t n, int channel);
    // A hit passed over everywhere: its location status byte is 2, 3 or 4.
    static bool IsMarked(const TAG_EV_DATA_OUT& hit) { return hit.bLocStatus >= 2 && hit.bLocStatus <= 4; }

private:
    struct SChannel {
        std::vector<TAG_EV_DATA_OUT> buffer; // capacity records
        uint32_t stored = 0;
        uint32_t capacity = 0;
        uint32_t processed = 0; // first hit of the next sample
        uint32_t readPos = 0;   // in the current block
        bool selected = false;
        bool newHits = false; // has hits in the current block
    };

    void FreeBuffers();
    bool Allocate(const std::vector<SEntropyChannelHits>& block);
    bool GiveBuffer(SChannel& ch, const SEntropyChannelHits& hits);
    bool CollectHits(const std::vector<SEntropyChannelHits>& block, int final, bool* full);
    void CloseExport();
    void WriteText(const QString& text);
    void Fail(const QString& text);

    IEntropyHitValues& m_Values;
    PointSink m_fnAddPoint;
    TAGEntropyParams* m_pParams = nullptr;

    uint32_t m_nChannels = 0;
    uint32_t m_nCalls = 0;
    uint32_t m_nPasses = 0;
    uint32_t m_nPulses = 64;
    uint32_t m_nStep = 1;
    uint32_t m_nEstimated = 0;
    bool m_bDisabled = false;
    int m_bFileLoaded = 0;
    uint32_t m_nH = 8;
    uint32_t m_nStartTime = 0;
    QString m_strDataFile;

    TAG_AETIME m_tEarliest{};
    TAGEntropyStat m_Stat[TAGEntropyParams::kParams] = {};
    std::vector<SChannel> m_arrChannels;
    std::vector<uint32_t> m_arrHist; // 64 counters per position
    std::vector<double> m_arrValues; // one sample's values, hit by hit
    bool m_bAllocated = false;
    double m_dRangeMin[TAGEntropyParams::kParams] = {};
    double m_dRangeMax[TAGEntropyParams::kParams] = {};
    double m_dBinWidth[TAGEntropyParams::kParams] = {};

    std::unique_ptr<zk::CSaveFile> m_pExport;
    QStringEncoder m_Encoder{QStringConverter::Utf16LE};
};
