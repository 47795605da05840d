// The attenuation table of a location: points of (distance in m, amplitude in dB), ascending in
// distance, and the two readings taken from it: the amplitude at a distance (linear between the
// neighbouring points, the end values beyond the ends) and the attenuation in dB per metre that
// the table implies at a distance.
#pragma once

#pragma pack(push, 1)
// One point of an attenuation table (8 bytes, as stored in location files and set-up records).
struct TAGAttenPoint {
    float fDist;
    float fAmp;
};
#pragma pack(pop)
static_assert(sizeof(TAGAttenPoint) == 8);

// The table's amplitude at distance x; 0 for an empty table.
float AttenAmpAt(const TAGAttenPoint* table, int count, float x);
// (first amplitude - amplitude at x) / x: the attenuation in dB/m; 0 for an empty table and x = 0.
float AttenCoefAt(const TAGAttenPoint* table, int count, float x);
