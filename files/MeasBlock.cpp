/*
 * Fills the measurement record from a stored block, choosing the layout by length: exactly 3864
 * bytes are copied whole, any other non-zero length is parsed as the old layout. CBlockReader
 * walks the old one in stored order. The values go into locals first and rec is written only after
 * the last check that can fail, so kInvalid leaves it as it was.
 */
#include "MeasBlock.h"

#include <cstring>

namespace
{

// A reader over the block's bytes that refuses to run past its end.
class CBlockReader
{
public:
    CBlockReader(const uint8_t* data, uint32_t length) : m_pData(data), m_nLength(length) {}
    bool Take(void* out, uint32_t n)
    {
        // Compared with the bytes left because m_nPos + n could wrap: at position 90 of 100, a
        // length of 0xFFFFFFFF would add up to 89 and pass. m_nPos never exceeds m_nLength, so the
        // subtraction cannot wrap.
        if (n > m_nLength - m_nPos)
            return false;
        std::memcpy(out, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }
    bool Skip(uint32_t n)
    {
        if (n > m_nLength - m_nPos)
            return false;
        m_nPos += n;
        return true;
    }
    const uint8_t* At() const { return m_pData + m_nPos; }
    uint32_t Left() const { return m_nLength - m_nPos; }

private:
    const uint8_t* m_pData;
    uint32_t m_nLength;
    uint32_t m_nPos = 0;
};

} // namespace

CMeasBlock::Result CMeasBlock::Restore(const void* block, uint32_t length, TAG_MEAS_HEADER* rec)
{
    if (!rec)
        return kInvalid;
    if (!block || length == 0)
        return kEmpty;
    if (length == sizeof(TAG_MEAS_HEADER)) {
        std::memcpy(rec, block, sizeof(*rec));
        // An older record keeps its averaging interval in seconds.
        if (rec->dwIntervalUnit == 0)
            rec->dwInterval *= 1000000u;
        rec->dwIntervalUnit = 1;
        return kTaken;
    }

    // The old layout: every text must fit its field and stay inside the block before anything of
    // the block is taken.
    CBlockReader r(static_cast<const uint8_t*>(block), length);
    struct Text {
        char* field;
        uint32_t size;
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
    };
    Text texts[4] = {{rec->szObject, sizeof(rec->szObject)},
                     {rec->szOperator, sizeof(rec->szOperator)},
                     {rec->szReference, sizeof(rec->szReference)},
                     {rec->szComment, sizeof(rec->szComment)}};
    uint64_t textBytes = 0;
    for (Text& t : texts) {
        if (!r.Take(&t.length, 4) || t.length > t.size)
            return kInvalid;
        t.bytes = r.At();
        if (!r.Skip(t.length))
            return kInvalid;
        textBytes += t.length;
    }
    uint32_t times[4], interval, noFlags[4], numSdo, usePreFilter;
    uint8_t preFilter[sizeof(rec->PreFilter)];
    if (!r.Take(times, sizeof(times)) || !r.Take(&interval, 4) || !r.Take(noFlags, sizeof(noFlags)) ||
        !r.Take(&numSdo, 4) || !r.Take(&usePreFilter, 4) || !r.Take(preFilter, sizeof(preFilter)))
        return kInvalid;
    // These stand when the block has no limits part: only the time switch is on, and repeat is
    // off.
    uint32_t limits[4] = {50, 1000, 100, 10};
    uint16_t switches[6] = {1, 0, 0, 0, 0, 0};
    uint32_t stopReason = 0;
    // With 40 bytes of text a block without limits has 732 + 40 = 772 bytes, one with them 804. A
    // tail shorter than 32 bytes is ignored and the defaults stay.
    if (length > kOldFixedPart + textBytes && r.Left() >= kOldLimitsPart) {
        r.Take(limits, sizeof(limits));
        r.Take(switches, sizeof(switches));
        r.Take(&stopReason, 4);
    }

    for (const Text& t : texts) {
        // Clears the full field so that no end of a longer earlier text remains.
        std::memset(t.field, 0, t.size);
        std::memcpy(t.field, t.bytes, t.length);
    }
    rec->dwCommentFlag = texts[3].length;
    rec->dwMeasHours = times[0];
    rec->dwMeasMinutes = times[1];
    rec->dwScaleHours = times[2];
    rec->dwScaleMinutes = times[3];
    rec->dwInterval = interval * 1000000u;
    rec->dwNoData = noFlags[0];
    rec->dwNoParam = noFlags[1];
    rec->dwNoNoise = noFlags[2];
    rec->dwNoSdo = noFlags[3];
    rec->nNumSdo = int32_t(numSdo);
    rec->dwUsePreFilter = usePreFilter;
    std::memcpy(rec->PreFilter, preFilter, sizeof(preFilter));
    std::memcpy(rec->dwLimits, limits, sizeof(limits));
    // Copies five of the six switches; the last one is the repeat setting.
    std::memcpy(rec->wLimitOn, switches, sizeof(rec->wLimitOn));
    rec->nRepeat = int16_t(switches[5]);
    rec->dwStopReason = stopReason;
    return kTaken;
}
