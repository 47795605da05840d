/*
 * Formats a hit's seconds and microseconds as local date and time text for display.
 */
#include "HitTime.h"
#include "WndStrings.h"

#include "common/ModuleStrings.h"

#include <ctime>

void FormatEventTime(const TAG_EV_DATA_OUT& hit, QString* date, QString* time)
{
    const time_t t = time_t(hit.Time.nSec);
    struct tm lt {
    };
    if (!localtime_r(&t, &lt)) {
        const QString bad = zk::LoadString(oscs::IDS_BAD_TIME);
        if (date)
            *date = bad;
        if (time)
            *time = bad;
        return;
    }
    int year = lt.tm_year;
    // tm_year counts from 1900, so 2024 arrives as 124 and becomes 24, while 1999 stays 99.
    if (year >= 100)
        year -= 100;
    if (date)
        *date = QString::asprintf("%02d.%02d.%02d", lt.tm_mday, lt.tm_mon + 1, year);
    if (time) {
        if (date)
            *time = QString::asprintf("%02d:%02d:%02d.%06d", lt.tm_hour, lt.tm_min, lt.tm_sec,
                                      int(hit.Time.nMicroSec));
        else
            *time = QString::asprintf("%02d.%06d", lt.tm_sec, int(hit.Time.nMicroSec));
        // Only the tens digit of bSubMicro is shown: 70 adds ".7", turning "12.000345" into
        // "12.000345.7".
        if (zk::records::ExtractTimeDigit(hit.wFlags) != 0)
            *time += QString::asprintf(".%01d", hit.bSubMicro / 10);
    }
}
