// The records the whole location engine shares: the location type codes, the sensor points and
// antennas of a scheme, the location fields of a hit, the location parameters block of a group and
// the record of one located point. The sensor points and antennas are stored byte for byte in
// location settings files, so their layouts are fixed.
#pragma once

#include "datafiles/FilterRecords.h"
#include "kernel/KernelRecords.h"

#include <QString>

#include <cstdint>

// ---- Location type codes (one per group; they select the group class and its set-up) -----------
inline constexpr int32_t LOC_TYPE_LINEAR = 0;
inline constexpr int32_t LOC_TYPE_PLANAR = 1;
inline constexpr int32_t LOC_TYPE_CYLINDER = 2;
inline constexpr int32_t LOC_TYPE_SPHERE = 3;
inline constexpr int32_t LOC_TYPE_BOTTOM = 4;
inline constexpr int32_t LOC_TYPE_VOLUME = 5;
inline constexpr int32_t LOC_TYPE_ZONAL = 6;
inline constexpr int32_t LOC_TYPE_PICTURE = 7;
inline constexpr int32_t LOC_TYPE_CONE = 8;
inline constexpr int32_t LOC_TYPE_TANK_WALL = 9;
inline constexpr int32_t LOC_TYPE_CALIBR = 10;

// ---- Antenna kinds -------------------------------------------------------------------------------
inline constexpr int32_t ANTENNA_QUADS = 0;
inline constexpr int32_t ANTENNA_TRIADS = 1;
inline constexpr int32_t ANTENNA_ARBITRARY = 2;

// ---- Location status of a hit (byte 34 of TAG_EV_DATA_OUT) ---------------------------------------
inline constexpr uint8_t LOC_STATUS_FREE = 0;
inline constexpr uint8_t LOC_STATUS_LOCATED = 1;
inline constexpr uint8_t LOC_STATUS_EXCLUDED = 5; // the least arrival-time difference rule
inline constexpr uint8_t LOC_STATUS_KEPT = 0x10;  // kept for the next portion

#pragma pack(push, 1)

// A sensor point of a plane scheme: channel (0-based), image number (0 for the sensor itself,
// further numbers for images the scheme draws again), X and Y in mm, display colour (0x00BBGGRR).
struct CLocalPoint {
    int32_t nChannel;
    int32_t nImage;
    int32_t nX;
    int32_t nY;
    int32_t nColor;
};
static_assert(sizeof(CLocalPoint) == 20);

// A sensor point of a 3-D or vessel scheme: channel, image number, three coordinates, colour.
struct CLocalPoint3D {
    int32_t nChannel;
    int32_t nImage;
    int32_t nX;
    int32_t nY;
    int32_t nZ;
    int32_t nColor;
};
static_assert(sizeof(CLocalPoint3D) == 24);

// A triangular antenna (location zone): three point indices, then their channels, kept sorted by
// channel.
struct CTriad {
    int32_t nPoint[3];
    int32_t nChannel[3];

    // Sorts the entries by channel, each point index moving with its channel.
    static void SortByChannel(CTriad& t);
    // The two antennas hold the same set of channels.
    static bool HasSameChannels(const CTriad& a, const CTriad& b);
    // The two antennas hold the same three point indices in any order.
    static bool HasSamePoints(const CTriad& a, const CTriad& b);
    // Exactly three pairs of equal channels (for antennas of distinct channels: the same set).
    static bool MatchesChannels(const CTriad& a, const CTriad& b);
    // Channels c1 and c2 exchanged, then sorted again.
    static void SwapChannels(CTriad& t, int32_t c1, int32_t c2);
};
static_assert(sizeof(CTriad) == 24);

// A quadrilateral antenna: four point indices, their channels (kept sorted by channel), then the
// point index of the corner that lies inside the triangle of the other three, or -1.
struct CQuad {
    int32_t nPoint[4];
    int32_t nChannel[4];
    int32_t nInner;

    // Sorts the entries by channel, each point index moving with its channel; nInner stays.
    static void SortByChannel(CQuad& q);
    static bool HasSameChannels(const CQuad& a, const CQuad& b);
    static bool HasSamePoints(const CQuad& a, const CQuad& b);
    static bool MatchesChannels(const CQuad& a, const CQuad& b);
    static void SwapChannels(CQuad& q, int32_t c1, int32_t c2);
};
static_assert(sizeof(CQuad) == 36);

#pragma pack(pop)

// One located point of the current portion (in memory only). Entries beyond the event's hits are 0.
struct TAG_LocalPointInfo {
    int32_t nChannel[4]; // channel of each hit
    int32_t nHit[4];     // position of each hit in its channel's hit store
    int32_t nTime[4];    // arrival-time offset in us, the earliest 0
    int16_t nAtten[4];   // attenuation used, tenths of dB/m
    uint16_t nLocAmp[4]; // location amplitude, dB
    int32_t nX;          // source X in mm minus the group's X shift
    int32_t nY;          // source Y likewise; HIT_NO_VALUE for linear points
    int32_t nThird;      // quads: fitted velocity in m/s or residual in mm; 0 for linear points
    int32_t bValid;      // 1 for a recorded point
};

// ---- Location fields of a hit ----------------------------------------------------------------
namespace zk::loc
{

// The location amplitude in dB (high 12 bits of the word at 30; its low 4 bits are the kernel's).
inline uint16_t LocAmp(const TAG_EV_DATA_OUT& h)
{
    return uint16_t(h.wFlagsB >> 4);
}
inline void SetLocAmp(TAG_EV_DATA_OUT& h, int dB)
{
    const uint16_t v = uint16_t(dB < 0 ? 0 : (dB > 4095 ? 4095 : dB));
    h.wFlagsB = uint16_t((h.wFlagsB & 0xF) | (v << 4));
}
// Clears what a location wrote: status 0 and X, Y, Z not located.
inline void ClearLocation(TAG_EV_DATA_OUT& h)
{
    h.bLocStatus = LOC_STATUS_FREE;
    h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
}

// The location groups read the burst-filter block (TAGPackFilterData) of their set-up as their
// location parameters: the least amplitude of an event's first hit (dB), the first-hit channel
// list switch and text (such as "1,3:5"), the repeated-hit rule (0 every hit, 1 the first per
// channel, 2 the largest per channel, other values none), the event distance in mm (it gives the
// event window), and in the block's last word the switch of burst filtering: events formed over
// all the group's channels (on) or antenna by antenna (off).
inline int MinFirstAmp(const TAGPackFilterData& p)
{
    return int(p.nStartAmp);
}
inline bool FirstHitListOn(const TAGPackFilterData& p)
{
    return p.nStartMode != 0;
}
QString FirstHitList(const TAGPackFilterData& p);
void SetFirstHitList(TAGPackFilterData& p, const QString& text);
inline int RepeatRule(const TAGPackFilterData& p)
{
    return p.nMemberMode;
}
inline int32_t EventDistance(const TAGPackFilterData& p)
{
    return int32_t(p.nDuration);
}
inline bool FreeForming(const TAGPackFilterData& p)
{
    return p.nDeadTime != 0;
}

} // namespace zk::loc
