// A location zone (a section of the tested object) with its hazard levels: the fixed 560-byte
// record kept by the location set-up records, the location groups, the zone dialogs and the zone
// and location files, and the rules by which the location engine counts, colours and reports it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TAGLocCritData {
    char szName[100];          // 0: name, fixed 8-bit text field; may hold "\r\n"
    int32_t nThickness;        // 100: layer thickness for 3-D display, mm
    int32_t nXMax;             // 104: bounds, mm (both 0 on an axis: unbounded on it)
    int32_t nXMin;             // 108
    int32_t nYMax;             // 112
    int32_t nYMin;             // 116
    int32_t nZMax;             // 120
    int32_t nZMin;             // 124
    int32_t anDispX[4];        // 128: display points 1-4
    int32_t anDispY[4];        // 144
    int32_t anDispZ[4];        // 160
    int32_t anTopX[4];         // 176: upper corners of the display slab
    int32_t anTopY[4];         // 192
    int32_t anTopZ[4];         // 208
    int32_t anBottomX[4];      // 224: lower corners of the display slab
    int32_t anBottomY[4];      // 240
    int32_t anBottomZ[4];      // 256
    int32_t nGroup;            // 272: position of the picture group that shows the zone
    int32_t abAccumOn[3];      // 276: accumulation levels 1-3 on (level 1 is the alarm switch)
    uint32_t anAccumLevel[3];  // 288: a level is reached when more events than this were counted
    uint32_t nAccumCount;      // 300: events counted since the start (run time)
    uint32_t acrAccumColor[3]; // 304
    int32_t abRateOn[3];       // 316
    uint32_t anRateLevel[3];   // 328
    uint32_t nRateValue;       // 340: current rate (run time)
    uint32_t acrRateColor[3];  // 344
    int32_t nRatePeriod;       // 356: 0 second, 1 minute, 2 hour, 3 day, 4 week
    uint8_t byShow;            // 360: bit 0 name, bit 1 append the count, bit 2 append the threshold
    uint8_t byShow2;           // 361: bit 0 count below point 3, bit 4 rate
    uint8_t byNamePos;         // 362: 9 above the zone, 0x81 below
    uint8_t byLit;             // 363: 0 off, 255 lit (16 and above count as lit)
    uint8_t abyReserved[196];  // 364
};
#pragma pack(pop)
static_assert(sizeof(TAGLocCritData) == 560);
static_assert(offsetof(TAGLocCritData, nGroup) == 272);
static_assert(offsetof(TAGLocCritData, nAccumCount) == 300);
static_assert(offsetof(TAGLocCritData, nRateValue) == 340);
static_assert(offsetof(TAGLocCritData, byShow) == 360);

// The same record under the name the location groups use for it.
using TAGZoneData = TAGLocCritData;

inline constexpr uint8_t ZONE_NAME_ABOVE = 9;
inline constexpr uint8_t ZONE_NAME_BELOW = 0x81;

namespace zk::zones
{

// A new zone of the zone list: the defaults of a zone made by the operator, shown in group.
void InitDefaults(TAGLocCritData& z, int32_t group);

// Clears the run-time values (count, rate, light) at the start of a measurement.
void Restart(TAGLocCritData& z);

// Whether a located event counts in the zone: a group that locates in the plane (linear when
// linear is set) counts only in zones without Z bounds; a group that locates in space only in zones
// with a Z bound. On each axis both bounds 0 mean unbounded, else lower <= value <= upper.
bool TakesPlanePoint(const TAGLocCritData& z, int32_t x, int32_t y, bool linear);
bool TakesSpacePoint(const TAGLocCritData& z, int32_t x, int32_t y, int32_t zc);

// Counts one event: the count grows and the zone is lit. True when level 1 (the alarm level) is
// on and the count has just passed its threshold for the first time: the zone is then lit in the
// windows of its display group.
bool CountEvent(TAGLocCritData& z);

// The highest switched-on level whose threshold the count exceeds (0-2), or -1.
int CurrentLevel(const TAGLocCritData& z);
// The level the 2-D location window colours the zone with: the current level, level 0 when none.
int DisplayLevel(const TAGLocCritData& z);
// The threshold of the display level.
uint32_t DisplayThreshold(const TAGLocCritData& z);
// The highest switched-on level (0-2), or -1 when none is on.
int HighestOnLevel(const TAGLocCritData& z);
// The zone's count exceeds the threshold of its highest switched-on level (the protocol lists it).
bool IsDefective(const TAGLocCritData& z);

// The name as text, and as lists show it (each "\r\n", "\r" or "\n" replaced by a blank).
QString Name(const TAGLocCritData& z);
QString ListName(const TAGLocCritData& z);

// A name used as a format: each integer conversion (%u, %d, %i, optionally with flags, width and
// an l) takes the next of the n values, "%%" gives "%", and everything else stays as written. A
// conversion beyond the values, or of any other kind, is kept literally, so an operator's name can
// never read what it was not given.
QString FormatName(const QString& format, const uint32_t* values, int n);

// The text written beside the zone in the 2-D location window (empty when the name is not shown).
QString Label(const TAGLocCritData& z);

// The upper and lower corners of the display slab: the display points moved by plus and minus half
// the thickness along the unit normal of the plane through display points 1, 2 and 3 (the
// direction of the cross product of the unit vectors from point 1 to points 2 and 3).
void ComputeSlab(TAGLocCritData& z);

} // namespace zk::zones
