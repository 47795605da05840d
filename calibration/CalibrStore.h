// The calibration window's storages and state, without widgets: the channel tables of a run, the
// per-stage counts matrices, per-pair statistics and raw pulse buffers, the accumulation of pulse
// packs, the statistics recomputation, the quality scores and the per-channel summary the engine
// judges channels by, the noise-test results, and the display state (mode word, view, tab,
// statistic) that chooses what is shown and fed.
//
// Indices: a calibration index i is the i-th channel of the run in ascending channel order; e is
// the emitting and r the receiving channel's index. Stage 0 is the calibration test (fed and shown
// in mode 0 view 1), stage 1 the calibration (modes 1 and 3). Parameters k: 0 receptions, 1
// arrival-time difference (ms), 2 amplitude (dB), 3 energy (dB), 4 duration (us), 5 counts, 6 rise
// time (us).
#pragma once

#include "CalibrParams.h"

#include "kernel/KernelRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

class ICalibrEnv;

class CCalibrStore
{
public:
    static constexpr int PARAM_COUNT = 7;
    static constexpr int STAT_COUNT = 3; // mean, median, variation
    static constexpr int STAT_MEAN = 0;
    static constexpr int STAT_MEDIAN = 1;
    static constexpr int STAT_VARIATION = 2;
    static constexpr uint32_t MIN_PACKS = 3; // packs needed for a judgement
    static constexpr float ZERO_LEVEL = 0.001f;
    static constexpr uint32_t NO_INDEX = 0xFFFFFFFF;
    static constexpr uint32_t MODE_MASK = 0x3FFFFFFF;
    static constexpr uint32_t STAGE_RUNNING = 0x40000000; // set and cleared by the engine
    static constexpr int RESULT_ARRAYS = 9;
    // Planes of a statistics block.
    static constexpr int PLANE_MEAN = 0;
    static constexpr int PLANE_MEDIAN = 1;
    static constexpr int PLANE_STD = 2;
    static constexpr int PLANE_MEAN_SQ = 3;
    // Pack flags of one receiver in one pack.
    static constexpr uint32_t PACK_RECEIVED = 0x10;
    static constexpr uint32_t PACK_STATUS = 0x0F;
    static constexpr uint32_t HIT_OVER_100DB = 0x01; // status bit of a hit (bit 0 of its word at 30)
    // Participation of a channel.
    static constexpr int32_t PART_IN = 0;
    static constexpr int32_t PART_OUT = 1;
    static constexpr int32_t PART_FAILED = 2;

    explicit CCalibrStore(ICalibrEnv& env);

    // ---- run preparation ----
    // Rebuilds every storage: n channels, map[c] = calibration slot of channel c or -1 (any value
    // but -1 takes part), the run's parameters and the participating channels. False (everything
    // freed, m = 0) when memory cannot be had; reported through the environment.
    bool PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                         const std::vector<uint32_t>& participants);
    void FreeStorages();
    // The data part of a run reset: both stages cleared, the noise means and N-sigma values zeroed,
    // the accepted-pack count 0.
    void ResetData();
    // Zeroes the per-channel results and the stage's raw buffers, counts and statistics.
    void ClearStage(int stage);

    // ---- display state ----
    // Each value out of range is ignored. True when the table must be rebuilt.
    bool SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag);
    // Selects statistic s (outside 0-2: median); true when it changed.
    bool SelectStatistic(int s);
    // Makes tab t current; true when it lies within the mode's tabs.
    bool SelectTab(int t);
    // The tab texts of the current mode, in tab order.
    std::vector<QString> TabTexts() const;
    // The statistic can be chosen only in the matrices of parameters 1-6; elsewhere it becomes the
    // median. True when it can.
    bool StatisticSelectable() const;
    void EnforceStatistic();

    uint32_t Mode() const { return m_nModeWord & MODE_MASK; }
    uint32_t ModeWord() const { return m_nModeWord; }
    int32_t SubState() const { return m_nSubState; }
    int32_t View() const { return m_nView; }
    int32_t CurTab() const { return m_nCurTab; }
    int32_t Statistic() const { return m_nStat; }
    int32_t Flag() const { return m_nFlag; }
    // The stage shown and fed: 0 in mode 0 view 1, 1 in modes 1 and 3, -1 otherwise.
    int ShownStage() const;
    // The parameter of the current view: 0 in mode 0 view 1, tab - 1 in modes 1 and 3 on tabs 1-7,
    // -1 otherwise.
    int ViewParam() const;

    // ---- channel states ----
    void SetChannelExcluded(uint32_t channel, int32_t value); // beyond n: every channel
    void SetChannelFailed(uint32_t channel, bool on);         // beyond n: every channel
    // channel < n or -1 (every channel); flags -1 clears verdicts 0 and 1 and keeps the others.
    void SetNoiseVerdict(int32_t channel, int32_t flags, float aslQuality, float stdQuality);
    // code >= 0: that channel; -1 the means; -2 the N-sigma values; -3 both; -4 to -6 every
    // channel; -7 every channel, the means and N-sigma. A value of -1 leaves its target unchanged.
    void SetNoiseLevels(int32_t code, float asl, float std, uint32_t samples);

    // ---- accumulation and scores ----
    // Accumulates one pulse pack (the emitter's hit first) into the shown stage; the hits are
    // changed in place (peak-time shift, relative seconds, status bit 0). True when accumulated.
    bool AddPack(TAG_EV_DATA_OUT* hits, uint32_t count);
    // Recomputes the shown stage's pair statistics from the raw buffers (the recompute button).
    void RecomputeStatistics();
    // Quality of receiving index c for parameter k (-1: the view's) with statistic s (-1: the
    // current one) in the stage's tables: the mean of the scores against every other emitter. The
    // outputs are left untouched when there is nothing to score.
    void GetChannelQuality(uint32_t c, int stage, QString* text, float* value, int s = -1, int k = -1) const;
    // Per-channel qualities, parameter means and overall qualities of stage 1.
    void UpdateSummary();
    // (packs accepted from the channel in the shown stage << 8) | status of its last pack; 0 when
    // there is none.
    uint32_t GetLastPackInfo(uint32_t channel) const;

    // ---- tables ----
    uint32_t ChannelCount() const { return m_n; }
    uint32_t CalibrCount() const { return m_m; }
    uint32_t ChannelOf(uint32_t index) const { return m_ChanList[index]; }
    uint32_t IndexOf(uint32_t channel) const { return channel < m_n ? m_IndexMap[channel] : NO_INDEX; }
    const TAGCalibrParams& Params() const { return m_Params; }
    // Counts matrix of a stage (m x m, row emitter, column receiver); null when absent.
    const uint32_t* Counts(int stage) const;
    // Statistics block of parameter k = 1..6 of a stage (four m x m planes); null when absent.
    const float* Block(int stage, int k) const;
    uint32_t Count(int stage, uint32_t e, uint32_t r) const;
    float Stat(int stage, int k, int plane, uint32_t e, uint32_t r) const;
    // Raw value of parameter k (1-6) or the flags (k = 7) of pack p, emitter e, receiver r.
    float Raw(int stage, uint32_t e, uint32_t r, int k, uint32_t p) const;
    uint32_t PackFlags(int stage, uint32_t e, uint32_t r, uint32_t p) const;
    uint32_t RawPacks() const { return m_nK; }

    int32_t Participation(uint32_t channel) const { return m_Part[channel]; }
    int32_t Excluded(uint32_t channel) const { return m_Excluded[channel]; }
    float Quality(int k, uint32_t channel) const { return m_Quality[k][channel]; }
    float Total(uint32_t channel) const { return m_Total[channel]; }
    float ParamMean(int k) const { return m_Means[k]; }
    float Weight(int k) const { return m_Weights[k]; }
    // The nine per-channel result arrays: qualities of parameters 0-6, the overall quality (n
    // floats each), the seven parameter means.
    float* const* GetResultArrays() { return m_pResults; }

    // Noise-test results by calibration index.
    float NoiseAsl(uint32_t i) const { return m_NoiseAsl[i]; }
    float NoiseStd(uint32_t i) const { return m_NoiseStd[i]; }
    float NoiseAslQuality(uint32_t i) const { return m_NoiseAslQ[i]; }
    float NoiseStdQuality(uint32_t i) const { return m_NoiseStdQ[i]; }
    int32_t NoiseVerdict(uint32_t i) const { return m_NoiseVerdict[i]; }
    float MeanAsl() const { return m_fMeanAsl; }
    float MeanStd() const { return m_fMeanStd; }
    float NsigmaAsl() const { return m_fNsigAsl; }
    float NsigmaStd() const { return m_fNsigStd; }

    // Packs accepted since the last reset; the engine reads and resets it.
    int32_t m_nAcceptedPacks = 0;

private:
    struct SStage {
        std::vector<uint32_t> counts;           // m x m
        std::vector<float> blocks[PARAM_COUNT]; // k = 1..6: four m x m planes
        std::vector<std::vector<float>> raw;    // per emitter: m blocks of 7 rows x K packs
    };

    size_t Cell(uint32_t e, uint32_t r) const { return size_t(e) * m_m + r; }
    size_t PlaneCell(int plane, uint32_t e, uint32_t r) const
    {
        return size_t(plane) * m_m * m_m + Cell(e, r);
    }
    size_t RawCell(uint32_t r, int row, uint32_t p) const { return (size_t(r) * 7 + size_t(row)) * m_nK + p; }
    static uint32_t FlagsOf(float cell) { return uint32_t(int32_t(cell)); }
    static float FlagsCell(uint32_t flags) { return float(flags & 0x7FFFFF); }
    // Sorts the first count values of the sort buffer and gives their median.
    float SortedMedian(uint32_t count);
    // Remembered-tab slot of a mode (and view in mode 0); -1 for mode 2.
    int TabSlot(uint32_t mode, int32_t view) const;

    ICalibrEnv& m_Env;
    TAGCalibrParams m_Params;

    uint32_t m_nModeWord = 0;
    int32_t m_nSubState = 0;
    int32_t m_nView = 0;
    int32_t m_nCurTab = 0;
    int32_t m_nTabs[4] = {}; // mode 0 view 0, mode 0 view 1, mode 1, mode 3
    int32_t m_nStat = STAT_MEDIAN;
    int32_t m_nFlag = 0;

    uint32_t m_n = 0;
    uint32_t m_m = 0;
    uint32_t m_nK = 0; // raw packs per emitter (EmitCount)
    std::vector<uint32_t> m_ChanList;
    std::vector<uint32_t> m_IndexMap;
    SStage m_Stage[2];
    std::vector<float> m_Sort;

    std::vector<float> m_Quality[PARAM_COUNT];
    std::vector<float> m_Total;
    std::vector<float> m_Means;
    std::vector<float> m_Weights;
    float* m_pResults[RESULT_ARRAYS] = {};
    std::vector<int32_t> m_Part;
    std::vector<int32_t> m_Excluded;

    std::vector<float> m_NoiseAsl;
    std::vector<float> m_NoiseStd;
    std::vector<float> m_NoiseAslQ;
    std::vector<float> m_NoiseStdQ;
    std::vector<int32_t> m_NoiseVerdict;
    float m_fMeanAsl = 0;
    float m_fMeanStd = 0;
    float m_fNsigAsl = 0;
    float m_fNsigStd = 0;
};
