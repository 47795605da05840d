// CCalibrGroup: the channel-calibration engine, a location group of type LOC_TYPE_CALIBR. It holds
// one calibration's settings and channel lists, the run buffers (point and emitter maps, the pack
// buffer; the hits of the current portion stay in the location base's per-channel stores),
// the noise levels and test flags of its points and the run state of the stage machine, and it:
// - cuts the hits of every finished block into pulse packs for the calibration window (on the
//   user-interface thread, inside the kernel's block notification), through the parametric gate
//   of its location settings, and hands the packs' hits on as located hits (the accumulation
//   window, the synchronised view and the location-filtered data file of the base);
// - runs the three stages (noise-level test, calibration test, main calibration) by start
//   operations and a one-second step, raising alarm keys and time markers and asking the operator
//   about suspicious channels (on the calibration worker, see CCalibrRunner);
// - sets the common gain, threshold and calibrator amplitude of its channels and puts the saved
//   ones back.
//
// Threads: the stage operations run one at a time on the calibration worker (CCalibrRunner); the
// set-up, the run preparation, the pack collection and the notifications run on the user-interface
// thread, and the runner keeps the worker idle while the set-up or the run preparation change the
// group's lists and buffers. The window and its storages are touched only on the user-interface
// thread (the worker goes through ICalibrSurface::Call); questions are asked there too. The
// run-active flag is the one value both threads read at any time.
#pragma once

#include "CalibrParams.h"
#include "ClbGrpStats.h"

#include "CalibrLocEnv.h"

#include "kernel/KernelRecords.h"
#include "location/LGroup.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class ICalibrEnv;
class ICalibrRunEnv;
class ICalibrSurface;

// The group's location environment, made before the location base that keeps a reference to it.
struct SCalibrLocEnvHolder {
    SCalibrLocEnvHolder(ICalibrEnv& env, ICalibrRunEnv& run, CLocEnv* frame) : m_LocEnv(env, run, frame) {}
    CCalibrLocEnv m_LocEnv;
};

class CCalibrGroup : private SCalibrLocEnvHolder, public CLGroup
{
public:
    // Result codes of the checks (a non-negative result is the excluded point or emitter).
    static constexpr int32_t R_PASSED = -1;
    static constexpr int32_t R_REPEAT = -2;
    static constexpr int32_t R_CANCEL = -3;
    static constexpr int32_t R_TOO_FEW = -4;
    static constexpr int32_t R_PASSED_FLAG = -5;
    // Stage codes.
    static constexpr uint32_t STAGE_NOISE = 1;
    static constexpr uint32_t STAGE_TEST = 16;
    static constexpr uint32_t STAGE_MAIN = 128;
    static constexpr uint32_t STAGE_FINISHING = 0x8000;
    // Test-flag bits of a point.
    static constexpr uint32_t TF_NOISE = 0x1;
    static constexpr uint32_t TF_ASL = 0x2;
    static constexpr uint32_t TF_STD = 0x4;
    static constexpr uint32_t TF_NOISE_MASK = 0x7;
    static constexpr uint32_t TF_USER = 0x40;
    static constexpr uint32_t TF_BELOW_MIN = 0x100;
    static constexpr uint32_t TF_ABOVE_MAX = 0x200;
    static constexpr uint32_t TF_SPREAD = 0x400;
    static constexpr uint32_t TF_QUALITY = 0x800;
    static constexpr uint32_t TF_THREE_SIGMA = 0x1000;
    static constexpr uint32_t TF_CHAUVENET = 0x2000;
    // Hit status byte (offset 34) during pack cutting.
    static constexpr uint8_t HIT_FREE = 0;
    static constexpr uint8_t HIT_IN_PACK = 1;
    static constexpr uint8_t HIT_KEPT = 0x10;
    // A pass without the final flag stops at hits this close to the latest stored one.
    static constexpr int32_t PORTION_TAIL_US = 500001;
    static constexpr uint32_t NONE = 0xFFFFFFFF;

    // frame: the program's location environment (null: none; the gate stays open and the filtered
    // file carries no block records); showAccumulation: the accumulation window is on (the caller
    // makes it and hands the group its views).
    CCalibrGroup(ICalibrEnv& env, ICalibrRunEnv& run, ICalibrSurface& surface, CLocEnv* frame = nullptr,
                 bool showAccumulation = false);
    ~CCalibrGroup() override;
    CCalibrGroup(const CCalibrGroup&) = delete;
    CCalibrGroup& operator=(const CCalibrGroup&) = delete;

    // ---- set-up (user-interface thread) ----
    // Settings and lists as the settings dialog gives them (channels 0-based).
    void SetSettings(uint32_t channels, const TAGCalibrParams& params, const std::vector<uint32_t>& chans,
                     const std::vector<uint32_t>& emitters, const std::vector<uint32_t>& fixed);
    // The location options of the settings block to the base (gate, dead time, amplitude
    // criterion, peak time, burst options), and back.
    void LoadLocParams();
    void StoreLocParams();
    // The location-filtered data file: on or off, its name, and whether hits outside packs go in too.
    void SetFilterFile(bool on, const QString& path, bool keepUnlocated = false);
    // The window's storages for the kernel's channels, the pack window and the pack size.
    void CalculateAll() override;
    int UpdateMaxChan(uint32_t count) override;
    bool PrepareBuffers();
    void FreeBuffers();
    // Prepares a run (after set-up and at every new measurement or file read); false when the
    // buffers or the window's storages cannot be had.
    bool InitRun(bool reread);
    // A finished block (moreFollows) or the last one: the packs go to the window while it runs.
    void OnNewData(bool moreFollows);
    void ProcessNewData(uint32_t portion, bool final);
    int ProcessNewData(uint32_t block, int final, int fromOscillograms) override;
    int ComputeOSCData(uint32_t, TAG_EV_DATA_OUT*) override { return 0; }
    // A pack has the emitter's hit and MinReceivers more.
    int GetHitsPerEvent() const override { return int(m_nMinPack); }
    // ---- stage operations (the worker; one at a time) ----
    void StartNoiseStage();
    void StartPreCalibrStage();
    void StartCalibrStage();
    void StepStages();
    void StopRun(bool resetModes, bool finish);
    // The calibration bar's state (user-interface thread).
    void OnStageStartStop(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag);

    // ---- checks (the worker) ----
    void GetNoiseStatistics(uint16_t window, float* meanAsl, float* meanStd, float* aslNsigma,
                            float* stdNsigma);
    int32_t CheckNoise(bool asl);
    void ShowNoise(bool verdict);
    int32_t CheckQuality(float* const* results);
    int32_t AskNoPulses(uint32_t emitter, uint32_t code);
    int32_t NextEmitter(int32_t after);
    void SetFlagsAll(uint32_t mask, bool clear);
    bool CheckPackAmplitudes(const std::vector<uint32_t>& points, const std::vector<uint32_t>& hitIndices);

    // ---- common channel settings (the worker) ----
    void SetGain(int32_t gain);
    void SetThreshold(float dB);
    void SetCalibParams(int32_t amplitude);
    void StopAllCalibr();
    void RestoreGainThresh();

    // ---- state, for the frame and tests ----
    uint32_t PointCount() const { return uint32_t(m_Points.size()); }
    uint32_t PointChannel(uint32_t i) const { return m_Points[i]; }
    uint32_t TestFlags(uint32_t i) const { return m_TestFlags[i]; }
    float Asl(uint32_t i) const { return m_Asl[i]; }
    float Std(uint32_t i) const { return m_Std[i]; }
    const std::vector<uint32_t>& Emitters() const { return m_Emitters; }
    uint32_t PackWindow() const { return m_nPackWindow; }
    uint32_t StageCode() const { return m_nStageCode; }
    int32_t CurrentEmitter() const { return m_nCurEmitter; }
    uint32_t StepCounter() const { return m_nStepCounter; }
    bool RunActive() const { return m_bRunActive.load(); }
    bool BuffersAbsent() const { return m_bBuffersAbsent != 0; }
    const TAGCalibrParams& Params() const { return m_Params; }
    float AveragedThreshold() const { return m_fAvgThresh; }
    float CommonThreshold() const { return m_fCommonThresh; }
    uint32_t AveragedGain() const { return m_nAvgGain; }
    const QString& StageText() const { return m_strStage; }
    ICalibrSurface& Surface() { return m_Surface; }
    // The hits kept for the next portion (per kernel channel), for tests.
    uint32_t StoredHits(uint32_t channel) const { return channel < m_Store.size() ? m_Store[channel].count : 0; }
    // The common dead time after an accepted pack (microseconds; 0 none).
    void SetDeadTime(uint32_t us)
    {
        m_bDeadTime = us != 0;
        m_nDeadTime = int32_t(us & 0x7FFFFFFFu);
    }
    uint32_t DeadTimeUs() const { return m_bDeadTime ? uint32_t(m_nDeadTime) : 0; }
    // The accumulation window is on (the located hits are counted for it).
    bool IsAccumOn() const { return m_bAccumWindow != 0; }
    // Told (on the worker) when an operation's question to the operator begins (true) and ends:
    // the worker waits for the window thread's answer meanwhile.
    void SetAskWatch(std::function<void(bool)> watch) { m_AskWatch = std::move(watch); }

private:
    void Ui(const std::function<void()>& fn);
    // Title of the window with the stage text and an optional tail.
    void ShowTitle(const QString& tail = QString());
    void Marker(uint32_t stringId, bool on);
    void SetStatus(uint32_t bits);
    void ClearStatus(uint32_t mask);
    bool HardwareAllowed();
    bool PulseSystem();
    void StartCalibr();
    void StoppingActions();
    void FinishTitle();
    void Cleanup();
    void NoiseStep();
    void PulseStep();
    int32_t AskOperator(const QString& text, bool twoLeft);
    // A question or a message to the operator, under the ask watch.
    int Ask(const QString& text, UINT type);
    std::function<void(bool)> m_AskWatch;
    uint32_t ModeWord();
    int32_t SubState();
    int32_t View();
    uint32_t Page() { return ModeWord() & 0x3FFFFFFF; }
    // Time of a hit for pack cutting (peak time with ByPeakTime).
    TAG_AETIME PackTime(const TAG_EV_DATA_OUT& hit);
    TAG_EV_DATA_OUT& StoredHit(uint32_t point, uint32_t index) { return m_Store[m_Points[point]].hits[index]; }
    void ClosePack(uint32_t s, bool gate, bool final, std::vector<uint32_t>& packPoint,
                   std::vector<uint32_t>& packHit, std::vector<int32_t>& inPack, bool* accepted);

    ICalibrEnv& m_ClbEnv;
    ICalibrRunEnv& m_Run;
    ICalibrSurface& m_Surface;

    float m_fAvgThresh = 0;
    float m_fCommonThresh = 0;
    uint32_t m_nAvgGain = 0;
    uint32_t m_nCommonGain = 0;
    uint32_t m_nSetChannels = 0;
    TAGCalibrParams m_Params;
    std::vector<uint32_t> m_GivenChans, m_GivenEmitters, m_FixedList;
    std::vector<uint32_t> m_Points;   // group channels
    std::vector<uint32_t> m_Emitters; // given emitters that exist
    std::vector<uint32_t> m_PointMap, m_EmitterMap;
    std::vector<TAG_EV_DATA_OUT> m_PackBuf;
    std::vector<float> m_Asl, m_Std;
    std::vector<uint32_t> m_TestFlags;
    CClbGrpStats m_Stats[8];
    int32_t m_SavedATh[5] = {};
    bool m_bATSaved = false;
    uint32_t m_nKernelChannels = 0;
    int32_t m_bBuffersAbsent = 1;
    uint32_t m_nPackWindow = 0;
    uint32_t m_nPackSize = 0;
    uint32_t m_nMinPack = 2;

    // Run state (the worker; the flag is read by the user-interface thread).
    std::atomic<bool> m_bRunActive{false};
    int32_t m_nCurEmitter = -1;
    uint32_t m_nStepCounter = 0;
    uint32_t m_nStageCode = 0;
    uint32_t m_nCountdown = 0;
    uint32_t m_nSettle = 0;
    uint32_t m_nPhase = 0;
    uint32_t m_nPrevSubState = 0;
    QString m_strTitle, m_strProgress, m_strStage;
};
