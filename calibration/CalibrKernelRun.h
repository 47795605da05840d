// The calibration run's acquisition over the program's CKernel; what belongs to the frame (time
// markers, its calibration modes and start command, the hardware-profile switch, whether a stored
// file is shown, the channel marks) goes to hooks the frame sets. The stages' status bits are bits
// of the kernel's option word (all ones again at every new measurement the frame prepares).
#pragma once

#include "CalibrRunEnv.h"

#include <functional>

class CKernel;

class CCalibrKernelRun : public ICalibrRunEnv
{
public:
    explicit CCalibrKernelRun(CKernel& kernel) : m_Kernel(kernel) {}

    uint32_t SystemState() override;
    uint32_t SystemType() override;
    bool IsShowingFile() override { return m_IsShowingFile ? m_IsShowingFile() : false; }
    uint32_t ChannelGain(uint32_t channel) override;
    void SetChannelGain(uint32_t channel, uint32_t gain) override;
    void SetUpAllGain() override;
    float ChannelDbThresh(uint32_t channel) override;
    void SetChannelThresh(float dB, uint32_t channel) override;
    void UpdateSystemThres() override;
    void SetCalibParams(uint32_t channel, uint32_t amplitude) override;
    void SwitchCalibr(uint32_t channel) override;
    void StopCalibr(uint32_t channel) override;
    void SetAutoThreshold(int on) override;
    void GetAThParams(int32_t params[5]) override;
    void SetAThParams(const int32_t params[5]) override;
    bool NoiseStatistics(uint32_t channel, uint16_t window, float* meanDb, float* stdDb) override;
    uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits) override;
    void AlarmKey(uint32_t key) override;
    void InsertMarker(const QString& text) override
    {
        if (m_InsertMarker)
            m_InsertMarker(text);
    }
    uint32_t CalibrStatus() override;
    void ChangeCalibrStatus(uint32_t mask, uint32_t bits) override;
    void UpdateViewBar() override;
    void StopLoc() override
    {
        if (m_StopLoc)
            m_StopLoc();
    }
    void ProfileBack() override
    {
        if (m_ProfileBack)
            m_ProfileBack();
    }
    void SetFrameCalibrModes(int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        if (m_SetModes)
            m_SetModes(a, b, c, d);
    }
    void FrameStart() override
    {
        if (m_FrameStart)
            m_FrameStart();
    }
    void ChannelMarkChanged(uint32_t channel) override
    {
        if (m_ChannelMark)
            m_ChannelMark(channel);
    }
    int Ask(const QString& text, UINT type) override;

    // Whether a stored file is shown. Unset (false): the default is right, as a file is shown only
    // while the system is stopped (a measurement's start clears its flag), and the stage step ends
    // the run on a stopped system before it asks.
    std::function<bool()> m_IsShowingFile;
    std::function<void(const QString&)> m_InsertMarker;
    std::function<void()> m_StopLoc;
    std::function<void()> m_ProfileBack;
    std::function<void(int32_t, int32_t, int32_t, int32_t)> m_SetModes;
    std::function<void()> m_FrameStart;
    std::function<void(uint32_t)> m_ChannelMark;

private:
    CKernel& m_Kernel;
};
