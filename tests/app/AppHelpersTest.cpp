// Time stamps of hits, local-time texts, the program version and the averaged-parameter codes.
#include "AppHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TAG_AETIME T(uint32_t s, int32_t us)
{
    return TAG_AETIME{s, us};
}

TAG_EV_DATA_OUT Hit(uint32_t s, int32_t us, uint16_t riseTime = 0, uint16_t flags = 0, uint8_t subMicro = 0)
{
    TAG_EV_DATA_OUT hit;
    std::memset(&hit, 0, sizeof hit);
    hit.Time = T(s, us);
    hit.wDuration = 1;
    hit.wRiseTime = riseTime;
    hit.wFlags = flags;
    hit.bSubMicro = subMicro;
    return hit;
}

} // namespace

TEST(TimeStamps, IsEventLaterComparesSecondsMicrosecondsThenKeys)
{
    struct Case {
        TAG_AETIME a, b;
        uint8_t keyA, keyB;
        int expected;
    };
    const Case cases[] = {
        {T(10, 5), T(10, 5), 3, 3, 0},
        {T(10, 5), T(10, 5), 4, 3, 1},
        {T(10, 5), T(10, 5), 3, 4, 0},
        {T(11, 0), T(10, 999999), 0, 9, 1},
        {T(10, 999999), T(11, 0), 9, 0, 0},
        {T(10, 6), T(10, 5), 0, 9, 1},
        {T(10, 5), T(10, 6), 9, 0, 0},
        // Seconds compare signed: a stamp past 2^31 s is earlier than one before it.
        {T(0x80000000u, 0), T(5, 0), 0, 0, 0},
        // Microseconds compare unsigned.
        {T(10, -1), T(10, 5), 0, 0, 1},
        {T(10, 5), T(10, 5), 255, 254, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEventLater(c.a, c.b, c.keyA, c.keyB), c.expected)
            << c.a.nSec << "." << c.a.nMicroSec << " vs " << c.b.nSec << "." << c.b.nMicroSec;
}

TEST(TimeStamps, AbsTimeDiffSaturatesBeyond4293Seconds)
{
    EXPECT_EQ(AbsTimeDiff(T(100, 0), T(0, 999999)), 99000001);
    EXPECT_EQ(AbsTimeDiff(T(0, 999999), T(100, 0)), 99000001);
    EXPECT_EQ(AbsTimeDiff(T(5000, 0), T(0, 0)), 0x7FFFFFFE);
    EXPECT_EQ(AbsTimeDiff(T(0, 0), T(4294, 0)), 0x7FFFFFFE);
    EXPECT_EQ(AbsTimeDiff(T(7, 250), T(7, 250)), 0);
}

TEST(TimeStamps, TimeDiffExceedsUsesTheWholeDifference)
{
    EXPECT_EQ(TimeDiffExceeds(T(10, 100), T(10, 400), 300), 0);
    EXPECT_EQ(TimeDiffExceeds(T(10, 100), T(10, 400), 299), 1);
    EXPECT_EQ(TimeDiffExceeds(T(11, 0), T(10, 0), 999999), 1);
    // 4295 s would wrap to 32704 us in 32 bits and look close.
    EXPECT_EQ(TimeDiffExceeds(T(4295, 0), T(0, 0), 100000), 1);
}

TEST(TimeStamps, TimeDiffWithinReportsOnlyTheSignForFarStamps)
{
    int diff = 12345;
    EXPECT_EQ(TimeDiffWithin(Hit(13, 0), Hit(10, 0), 0, 500, &diff), 0);
    EXPECT_EQ(diff, 1);
    EXPECT_EQ(TimeDiffWithin(Hit(10, 0), Hit(13, 0), 1, 500, &diff), 0);
    EXPECT_EQ(diff, -1);
    // Within window / 1000000 + 1 seconds the difference is computed.
    EXPECT_EQ(TimeDiffWithin(Hit(11, 100), Hit(10, 999900), 0, 500, &diff), 1);
    EXPECT_EQ(diff, 200);
}

TEST(TimeStamps, TimeDiffWithinIsStrictAndAddsRiseTimesWhenAsked)
{
    int diff = 0;
    EXPECT_EQ(TimeDiffWithin(Hit(10, 100, 50), Hit(10, 400, 10), 0, 500, &diff), 1);
    EXPECT_EQ(diff, -300);
    EXPECT_EQ(TimeDiffWithin(Hit(10, 100, 50), Hit(10, 400, 10), 0, 300, &diff), 0);
    EXPECT_EQ(diff, -300);
    // Rise times in microseconds (time quantum 1 us) are added to each hit's own time.
    EXPECT_EQ(TimeDiffWithin(Hit(10, 100, 50), Hit(10, 400, 10), 1, 300, &diff), 1);
    EXPECT_EQ(diff, -260);
    // A 2 us quantum (code 2 at bits 10-12) doubles the rise time.
    EXPECT_EQ(TimeDiffWithin(Hit(10, 100, 50, 2 << 10), Hit(10, 400, 10), 1, 300, &diff), 1);
    EXPECT_EQ(diff, -210);
}

TEST(TimeStamps, FormatEventTimeInLocalTime)
{
    QString date, time;
    FormatEventTime(Hit(1700000000, 123456), &date, &time);
    EXPECT_EQ(date, QStringLiteral("14.11.23"));
    EXPECT_EQ(time, QStringLiteral("22:13:20.123456"));
    FormatEventTime(Hit(1700000000, 123456), nullptr, &time);
    EXPECT_EQ(time, QStringLiteral("20.123456"));
    FormatEventTime(Hit(1700000000, 5), &date, nullptr);
    EXPECT_EQ(date, QStringLiteral("14.11.23"));
    // A quarter-microsecond quantum (code 6) needs a tenths digit: the sub-microsecond byte / 10.
    FormatEventTime(Hit(1700000000, 42, 0, 6 << 10, 70), &date, &time);
    EXPECT_EQ(time, QStringLiteral("22:13:20.000042.7"));
    // Years before 2000 keep two digits too.
    FormatEventTime(Hit(915148800, 0), &date, &time);
    EXPECT_EQ(date, QStringLiteral("01.01.99"));
    EXPECT_EQ(time, QStringLiteral("00:00:00.000000"));
}

TEST(TimeStamps, FormatTimeUsesTheCLibraryFormat)
{
    QString out = QStringLiteral("old");
    FormatTime(1700000000, &out, QStringLiteral("aem%d_%m_%y"));
    EXPECT_EQ(out, QStringLiteral("aem14_11_23"));
    FormatTime(1700000000, &out, QStringLiteral("%H:%M Датчик"));
    EXPECT_EQ(out, QStringLiteral("22:13 Датчик"));
    FormatTime(1700000000, &out, QString());
    EXPECT_TRUE(out.isEmpty());
    // A text longer than 127 characters does not fit.
    FormatTime(1700000000, &out, QString(130, QLatin1Char('x')));
    EXPECT_TRUE(out.isEmpty());
}

TEST(ProgramVersion, PackedFromTheVersionText)
{
    EXPECT_EQ(GetProgramVersion(QStringLiteral("Bерсия 6.10d")), 0x640A0600u);
    EXPECT_EQ(GetProgramVersion(), 0x640A0600u);
    // Only four characters after the blank: no letter.
    EXPECT_EQ(GetProgramVersion(QStringLiteral("Bерсия 7.05")), 0x00050700u);
    EXPECT_EQ(GetProgramVersion(QStringLiteral("Bерсия 2.3")), 0x00030200u);
    EXPECT_EQ(GetProgramVersion(QString()), 0u);
}

TEST(AvDataParam, OnlyTheAveragedCodes)
{
    for (uint32_t code = 0; code < 100; ++code) {
        const bool averaged = code == 27 || code == 28 || code == 29 || code == 30 || code == 32;
        EXPECT_EQ(IsAvDataParam(code), averaged ? 1 : 0) << code;
    }
    EXPECT_EQ(IsAvDataParam(1000), 0);
}
