// ICalibrEnv: what the calibration's settings, dialogs and window use of the kernel. They never
// reach the kernel directly: the program gives them CCalibrKernelEnv (over its CKernel), tests a
// fake. Everything is called on the program's main thread, except the hit values and the channel
// facts, which the engine's workers read through the window as well.
#pragma once

#include "kernel/KernelRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CFileException;
struct TAGClbModInfo;

class ICalibrEnv
{
public:
    virtual ~ICalibrEnv() = default;

    // ---- channels and devices ----
    virtual uint32_t MaxChannel() = 0;
    // The channel's display name (H_GetChanString(channel, 0, 1, -1)).
    virtual QString ChanString(uint32_t channel) = 0;
    // The calibrator information of the channel's module; false when the channel has none.
    virtual bool CalibInfo(uint32_t channel, TAGClbModInfo* info) = 0;
    // Both channels are on one acquisition line.
    virtual bool IsBoardEqual(uint32_t a, uint32_t b) = 0;
    // The detection threshold of the channel in dB.
    virtual float ChannelDbThresh(uint32_t channel) = 0;
    // True while a measurement runs or is prepared (state not stopped, or a start allowed).
    virtual bool IsReady() = 0;
    virtual QStringList ProfileNames() = 0;
    virtual uint32_t ContrVersion() = 0;
    virtual uint32_t ContrCPIIDVersion() = 0;

    // ---- hit values ----
    virtual double ExactAmpDb(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double ExactEnerDb(const TAG_EV_DATA_OUT& hit) = 0;
    // Field code of a hit as the kernel decodes it (15 duration, 16 rise time, 17 counts).
    virtual double HitValue(const TAG_EV_DATA_OUT& hit, uint16_t code) = 0;

    // ---- reports ----
    virtual void ShowFileError(const QString& path, const CFileException& e) = 0;
    virtual void MemFailed(const QString& place, uint64_t bytes) = 0;
};
