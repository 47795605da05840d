// CAlarmSoundSink: where the alarm sounds go. The data manager's sound thread plays the queued
// alarm sounds one after the other through it; Play returns when the sound has ended (false when it
// could not be played, which the queue takes like a played sound). The kernel plays through Qt
// Multimedia (CQtAlarmSound); tests install a sink that records what would have played.
#pragma once

class CWaveImage;

class CAlarmSoundSink
{
public:
    virtual ~CAlarmSoundSink() = default;
    virtual bool Play(const CWaveImage& sound) = 0;
    // The kernel is ending: a sound being played stops soon.
    virtual void Abort() {}
};
