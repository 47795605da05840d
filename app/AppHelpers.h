// Small free helpers every part of the program uses: arithmetic and text forms of the time stamps
// of hits, local-time formatting, the program version number and the test of hit-parameter codes
// whose values come from averaged records.
#pragma once

#include "kernel/KernelRecords.h"
#include "windows/HitTime.h" // FormatEventTime

#include <QString>

#include <cstdint>
#include <ctime>

// 1 when |a - b| in microseconds exceeds limit, else 0. The difference is taken in 64 bits, so
// stamps more than 2147 s apart are never mistaken for close ones.
int TimeDiffExceeds(const TAG_AETIME& a, const TAG_AETIME& b, uint32_t limit);

// 1 when a is later than b (seconds compared signed, then microseconds unsigned); for equal stamps
// 1 when keyA > keyB; else 0.
int IsEventLater(const TAG_AETIME& a, const TAG_AETIME& b, uint8_t keyA, uint8_t keyB);

// Whether two hits lie within window microseconds of each other. When their seconds differ by
// more than window / 1000000 + 1, *diff gets only the sign (1 or -1) and the result is 0.
// Otherwise *diff = a - b in microseconds (with correct set, each hit's rise time is added to its
// own microseconds first) and the result is 1 when |*diff| < window.
int TimeDiffWithin(const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b, int correct, int window, int* diff);

// |a - b| in microseconds; 0x7FFFFFFE when the seconds differ by more than 4293 or the magnitude
// does not fit a signed 32-bit value.
int AbsTimeDiff(const TAG_AETIME& a, const TAG_AETIME& b);

// out = t as local time formatted by the C library with format (at most 127 characters); empty
// when the formatting fails or the format is empty.
void FormatTime(time_t t, QString* out, const QString& format);

// The program version packed as letter << 24 | minor << 16 | major << 8, read from a version
// text such as "Bерсия 6.10d" (the part after the first blank: major digit, '.', two minor
// digits, optional letter).
uint32_t GetProgramVersion(const QString& versionText);
// The same for the program's own version text (string 23001).
uint32_t GetProgramVersion();

// 1 for the hit-parameter codes whose values come from averaged records (27, 28, 29, 30, 32).
int IsAvDataParam(uint32_t code);
