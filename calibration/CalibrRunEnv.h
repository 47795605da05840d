// ICalibrRunEnv: what a running channel calibration does to the acquisition and the frame: gains,
// thresholds, calibrators and the automatic threshold of the channels, the noise statistics and the
// finished block's hits of the kernel, alarm keys, time markers, the calibration status word, the
// frame's calibration modes and start command, and the operator's questions. The program gives it
// CCalibrKernelRun; tests a fake that records what was done.
//
// The stage operations call it on a worker thread: an implementation brings whatever touches
// windows to the user-interface thread (questions included) and returns their answer.
#pragma once

#include "kernel/KernelRecords.h"
#include "platform/Win.h"

#include <QString>

#include <cstdint>

class ICalibrRunEnv
{
public:
    virtual ~ICalibrRunEnv() = default;

    // ---- acquisition ----
    virtual uint32_t SystemState() = 0; // 0 stopped, 1 running, 3 paused (SYS_* values)
    virtual uint32_t SystemType() = 0;
    // The program shows or replays a stored data file.
    virtual bool IsShowingFile() = 0;
    virtual uint32_t ChannelGain(uint32_t channel) = 0;
    virtual void SetChannelGain(uint32_t channel, uint32_t gain) = 0;
    virtual void SetUpAllGain() = 0;
    virtual float ChannelDbThresh(uint32_t channel) = 0;
    virtual void SetChannelThresh(float dB, uint32_t channel) = 0;
    virtual void UpdateSystemThres() = 0;
    virtual void SetCalibParams(uint32_t channel, uint32_t amplitude) = 0;
    // Toggles the channel's calibrator (pulser).
    virtual void SwitchCalibr(uint32_t channel) = 0;
    virtual void StopCalibr(uint32_t channel) = 0;
    virtual void SetAutoThreshold(int on) = 0;
    virtual void GetAThParams(int32_t params[5]) = 0;
    virtual void SetAThParams(const int32_t params[5]) = 0;
    // Mean and standard deviation (dB) of the channel's last window noise samples; false when the
    // kernel has none.
    virtual bool NoiseStatistics(uint32_t channel, uint16_t window, float* meanDb, float* stdDb) = 0;
    // The finished block's hits of a channel (valid only inside the block notification).
    virtual uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits) = 0;

    // ---- frame and kernel reactions ----
    virtual void AlarmKey(uint32_t key) = 0;
    virtual void InsertMarker(const QString& text) = 0;
    // The stages' status bits (0x7 noise test, 0x30 calibration test, 0x80 main calibration) are
    // bits of a word others change too: the masked bits are replaced in one step.
    virtual uint32_t CalibrStatus() = 0;
    virtual void ChangeCalibrStatus(uint32_t mask, uint32_t bits) = 0;
    virtual void UpdateViewBar() = 0;
    // Ends the location's share of the acquisition (the last block), as the kernel's N_StopLoc (0).
    virtual void StopLoc() = 0;
    // Switches back from the calibration's hardware profile.
    virtual void ProfileBack() = 0;
    // The frame's four calibration state values (-1 leaves a value as it is).
    virtual void SetFrameCalibrModes(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    // The frame's start command of the calibration bar.
    virtual void FrameStart() = 0;
    // The channel's colour mark in the frame changed (it was excluded).
    virtual void ChannelMarkChanged(uint32_t channel) = 0;

    // ---- the operator ----
    // A message box (platform MB_* type) answered on the user-interface thread; the button.
    virtual int Ask(const QString& text, UINT type) = 0;
};
