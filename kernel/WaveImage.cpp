/*
 * Accepts a RIFF/WAVE sound only after its whole chunk list has been walked. Load clears the
 * object, checks the size, reads the file and hands the bytes to Assign, which gathers the format
 * and the data position in locals and stores them together at the very end. A failure on either
 * path therefore leaves an empty image.
 */
#include "WaveImage.h"

#include <QFile>

#include <cstring>

namespace
{

uint32_t U32(const char* p)
{
    // Copied bytewise because the field need not lie on a 4-byte boundary; the value comes out in
    // host byte order, which matches RIFF on a little-endian machine.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t U16(const char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

bool CWaveImage::Assign(const QByteArray& bytes)
{
    *this = CWaveImage{};
    const qint64 size = bytes.size();
    if (size < 12 || size > kMaxBytes)
        return false;
    const char* p = bytes.constData();
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF size may not claim more than the file holds.
    const qint64 end = std::min<qint64>(size, qint64(U32(p + 4)) + 8);
    SFormat format;
    bool haveFormat = false;
    qsizetype dataOffset = 0;
    qsizetype dataSize = 0;
    // Fewer than 8 bytes left at the end are ignored. Each turn advances by at least 8, so empty
    // chunks cannot stall the walk.
    for (qint64 at = 12; at + 8 <= end;) {
        const uint32_t length = U32(p + at + 4);
        const qint64 body = at + 8;
        if (qint64(length) > end - body)
            return false;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            if (length < 16 || U16(p + body) != 1) // PCM only
                return false;
            format.nChannels = U16(p + body + 2);
            format.nRate = U32(p + body + 4);
            format.nBits = U16(p + body + 14);
            if (format.nChannels < 1 || format.nChannels > 8 || format.nRate < 1 || format.nRate > 384000 ||
                (format.nBits != 8 && format.nBits != 16 && format.nBits != 24 && format.nBits != 32))
                return false;
            haveFormat = true;
        } else if (std::memcmp(p + at, "data", 4) == 0 && dataSize == 0) {
            // The first data chunk with content wins; an empty one leaves dataSize 0, so a later
            // one can still be taken.
            dataOffset = qsizetype(body);
            dataSize = qsizetype(length);
        }
        at = body + qint64(length) + (length & 1); // chunks are padded to even lengths
    }
    if (!haveFormat || dataSize == 0)
        return false;
    m_Bytes = bytes;
    m_Format = format;
    m_nDataOffset = dataOffset;
    m_nDataSize = dataSize;
    return true;
}

int CWaveImage::Load(const QString& path)
{
    *this = CWaveImage{};
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = f.size();
    // Tested before the read, so an oversized file is not brought into memory.
    if (size > kMaxBytes)
        return -2;
    const QByteArray bytes = f.read(size);
    if (bytes.size() != size)
        return -1;
    return Assign(bytes) ? 1 : -3;
}
