// CWaveImage: a sound file in memory as the alarm sounds take it: a RIFF/WAVE file of PCM samples.
// Alarm sound files are made elsewhere, so a file is taken only when its head is sound: the RIFF
// and WAVE marks, a format chunk of PCM samples (1 to 8 channels, 8, 16, 24 or 32 bits, a rate of
// 1 Hz to 384 kHz) and a data chunk, every chunk inside the file, and the whole file at most
// kMaxBytes long.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class CWaveImage
{
public:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    struct SFormat {
        uint16_t nChannels = 0;
        uint32_t nRate = 0;
        uint16_t nBits = 0;
    };

    // Takes an image; false (and nothing kept) when it is not a sound RIFF/WAVE file.
    bool Assign(const QByteArray& bytes);
    // Reads a whole file (at most kMaxBytes) and takes it. 1 taken, 0 the file cannot be opened,
    // -1 it could not be read whole, -2 it is larger than the cap, -3 it is not a sound file.
    int Load(const QString& path);

    bool IsValid() const { return m_nDataSize > 0; }
    const QByteArray& Bytes() const { return m_Bytes; }
    const SFormat& Format() const { return m_Format; }
    // The samples.
    QByteArray Samples() const { return m_Bytes.mid(m_nDataOffset, m_nDataSize); }

private:
    QByteArray m_Bytes;
    SFormat m_Format;
    qsizetype m_nDataOffset = 0;
    qsizetype m_nDataSize = 0;
};
