// CQtAlarmSound: alarm sounds through Qt Multimedia, on the default audio output. Without an
// audio output, or for a sample format the output cannot take, nothing is played and Play returns
// at once, so that the sound queue still drains.
#pragma once

#include "AlarmSoundSink.h"

#include <atomic>

class CQtAlarmSound : public CAlarmSoundSink
{
public:
    bool Play(const CWaveImage& sound) override;
    void Abort() override { m_bAbort = true; }

private:
    std::atomic<bool> m_bAbort{false};
};
