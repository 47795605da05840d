// The text form of a hit's time stamp as the hit lists and windows show it.
#pragma once

#include "kernel/KernelRecords.h"

#include <QString>

// The local date ("dd.mm.yy") and time of a hit. With a date output the time is
// "hh:mm:ss.uuuuuu", without one "ss.uuuuuu"; a tenths digit ".d" follows when the hit's time
// quantum needs one. Either output may be null. A time that cannot be converted gives string 20211
// in both outputs.
void FormatEventTime(const TAG_EV_DATA_OUT& hit, QString* date, QString* time);
