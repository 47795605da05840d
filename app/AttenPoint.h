// One point of an attenuation table: distance in metres and amplitude in dB (8 bytes).
#pragma once

#pragma pack(push, 1)
struct TAGAttenPoint {
    float fDist;
    float fAmp;
};
#pragma pack(pop)
static_assert(sizeof(TAGAttenPoint) == 8);
