/*
 * Plays one sound and blocks the caller until it is over. A local event loop runs until the sink
 * idles or stops, the abort flag is seen or a time limit passes. Nothing clears that flag, so
 * after Abort each later Play returns false.
 */
#include "QtAlarmSound.h"

#include "WaveImage.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

bool CQtAlarmSound::Play(const CWaveImage& sound)
{
    if (!sound.IsValid() || m_bAbort)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    const CWaveImage::SFormat& w = sound.Format();
    QAudioFormat format;
    format.setSampleRate(int(w.nRate));
    format.setChannelCount(w.nChannels);
    switch (w.nBits) {
    case 8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case 16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case 32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    default:
        return false;
    }
    if (!device.isFormatSupported(format))
        return false;

    // The buffer reads this array in place; declared before the sink, both outlive it.
    QByteArray samples = sound.Samples();
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&loop](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            loop.quit();
    });
    // The kernel's end stops a sound; a sound never takes longer than its samples and a margin.
    QTimer poll;
    // Abort only sets a flag, so the loop notices it at the next tick, about 50 ms later at most.
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (m_bAbort)
            loop.quit();
    });
    poll.start(50);
    const qint64 bytesPerSecond = qint64(w.nRate) * w.nChannels * (w.nBits / 8);
    // At 44100 Hz, 2 channels and 16 bits, 352800 bytes / 176400 per second give 2000 ms, so the
    // limit is 4000 ms.
    const qint64 ms = bytesPerSecond > 0 ? samples.size() * 1000 / bytesPerSecond : 0;
    QTimer::singleShot(int(std::min<qint64>(ms + 2000, 600000)), &loop, &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError)
        return false;
    loop.exec();
    sink.stop();
    return true;
}
