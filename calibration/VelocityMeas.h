// CVelocityMeas: measures the wave velocity between two sensors of known distance (or the distance
// for a known velocity). Every hit of the near sensor is paired with a later hit of the far sensor
// within the pairing window; each accepted pair counts its value (velocity in m/s or distance in
// mm) into the main histogram and, optionally, the attenuation (thousandths of a dB per metre)
// into a second one. It also works out a velocity from the arrival times of the two sensors'
// latest oscillograms for the oscillogram windows. Everything runs on the user-interface thread;
// the block's hits are read only inside the kernel's block notification.
#pragma once

#include "VelocitySettings.h"

#include "kernel/KernelRecords.h"

#include <cstdint>
#include <vector>

class ICalibrEnv;

// A histogram window of the measurement as the measurement feeds it.
class IVelocityHist
{
public:
    virtual ~IVelocityHist() = default;
    // Bins from low to high (values in thousandths with attenuation); the contents are cleared.
    virtual bool SetupHistogram(int32_t high, int32_t low, int32_t bins, bool attenuation) = 0;
    // One value; refs: the data-file positions of the near and far hit, or null.
    virtual void AddValue(int32_t value, const uint64_t* refs) = 0;
    // The entries added since the last call are marked and drawn.
    virtual void MarkNewEvents() = 0;
};

// What the measurement reads of the kernel besides the hit values.
class IVelocityEnv
{
public:
    virtual ~IVelocityEnv() = default;
    virtual uint32_t SystemState() = 0;
    // The finished block's hits of a channel and, while a file is read, their file positions.
    virtual uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits,
                               const uint64_t** positions) = 0;
    virtual void SetVelChannels(uint16_t nearChan, uint16_t farChan) = 0;
    // Arrival times of the two channels' latest oscillograms (zero when there is none).
    virtual void VelTimes(TAG_AETIME* nearTime, TAG_AETIME* farTime) = 0;
    // The velocity the oscillogram windows show for the two channels (0: none).
    virtual void SetOscVelocityMark(uint32_t velocity) = 0;
};

class CVelocityMeas
{
public:
    // mode 0 velocity, otherwise distance; main and (optional) attenuation histogram.
    CVelocityMeas(ICalibrEnv& env, IVelocityEnv& venv, IVelocityHist* mainWnd, IVelocityHist* attenWnd,
                  int32_t mode);

    // Takes the settings (already validated) into the members.
    void Configure(const CVelocitySettings& s);
    // Prepares both histograms and the pairing window for a new run; false when a histogram
    // cannot be set up.
    bool Start(bool resetAxes);
    void OnNewData();
    void ShowOscVelocity();
    void UpdateMaxChan();
    void ClearDeadTimes();
    void PairHits(const TAG_EV_DATA_OUT* outer, const TAG_EV_DATA_OUT* inner, uint32_t outerCount,
                  uint32_t innerCount, int32_t order, const uint64_t* outerPos, const uint64_t* innerPos);
    void UpdateDeadTimes(const TAG_EV_DATA_OUT& nearHit, const TAG_EV_DATA_OUT& farHit);
    // Detaches the windows (they are going); the oscillogram windows' velocity returns to 0.
    void CloseWindows();

    int32_t m_nMode = 0;
    int32_t m_nNearChan = -1;
    int32_t m_nFarChan = -1;
    uint32_t m_nKnown = 0;
    int32_t m_nLowLimit = 0;
    int32_t m_nHighLimit = 0;
    int32_t m_nDivisions = 0;
    int32_t m_bAttenWnd = 0;
    int32_t m_bByPeak = 0;
    int32_t m_bAmpCrit = 0;
    int32_t m_nAmpResidual = 0;
    int32_t m_bDeadTime = 0;
    uint32_t m_nDeadTime = 0;
    IVelocityHist* m_pMainWnd = nullptr;
    IVelocityHist* m_pAttenWnd = nullptr;
    int32_t m_nWindow = 0;
    int32_t m_nChannels = 0;
    std::vector<TAG_AETIME> m_DeadEnd;
    // Pairs counted since the last start (for the frame's status and tests).
    uint32_t m_nPairs = 0;

private:
    TAG_AETIME Arrival(const TAG_EV_DATA_OUT& hit);
    bool PassesDeadTime(const TAG_EV_DATA_OUT& hit);

    ICalibrEnv& m_Env;
    IVelocityEnv& m_VEnv;
};
