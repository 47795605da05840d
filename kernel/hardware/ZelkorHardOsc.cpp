// Board oscillogram reception of the hardware manager: the oldest oscillogram the driver holds,
// fetched into the manager's oscillogram buffer and handed to the data manager as the channel,
// the oscillograph, the raw time and the format word with the channel's samples.
#include "ZelkorHard.h"

#include "driver/ZKD_Drv_M.h"

#include <algorithm>
#include <cstring>

BOOL CZelkorHard::GetOsc(void* samples, uint32_t* channel, uint32_t* oscIndex, uint8_t* time8,
                         uint16_t* format)
{
    using zkdrv::DrvOscBlockHead;
    if (!samples || m_OscBuf.size() < sizeof(DrvOscBlockHead))
        return FALSE;
    uint32_t count = 0;
    if (ZKD_Drv_M_GetOsc(0, m_OscBuf.data(), uint32_t(m_OscBuf.size()), &count) != 0 || count == 0)
        return FALSE;
    // The driver's byte count is trusted only as far as the buffer reaches.
    count = std::min<uint32_t>(count, uint32_t(m_OscBuf.size()));
    if (count < sizeof(DrvOscBlockHead))
        return FALSE;
    DrvOscBlockHead head;
    std::memcpy(&head, m_OscBuf.data(), sizeof(head));
    uint32_t index = 0;
    const CChannel* ch = FindChannel(0, head.dwAddress, &index);
    if (!ch || head.wOscNumber < 1 || head.wOscNumber > 2)
        return FALSE;
    const uint32_t osc = head.wOscNumber - 1u;
    const TAGOscSettings& settings = ch->Rec().Osc[osc];

    // The channel's number of points, as far as the block carries them; the rest is silence. The
    // caller's buffer holds the oscillogram size in bytes.
    const size_t room = (m_OscBuf.size() - sizeof(DrvOscBlockHead)) / 2;
    const size_t wanted = std::min<size_t>(settings.nPoints, room);
    const size_t delivered = std::min<size_t>(wanted, (count - sizeof(DrvOscBlockHead)) / 2);
    std::memcpy(samples, m_OscBuf.data() + sizeof(DrvOscBlockHead), delivered * 2);
    if (delivered < wanted)
        std::memset(static_cast<uint8_t*>(samples) + delivered * 2, 0, (wanted - delivered) * 2);

    if (m_bSdoRecording && settings.bOn)
        ZKD_Drv_M_OStartEx(0, head.dwAddress, head.wOscNumber, 0);
    if (channel)
        *channel = index;
    if (oscIndex)
        *oscIndex = osc;
    if (time8)
        std::memcpy(time8, m_OscBuf.data() + 8, 8);
    if (format)
        *format = head.wFormat;
    return TRUE;
}
