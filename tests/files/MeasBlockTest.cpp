// Block 25 of the desktop: the current record with its interval conversion, the old packed layout
// with its texts and default limits, and damaged old blocks that are taken as missing.
#include "files/MeasBlock.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

void Put32(QByteArray& b, uint32_t v)
{
    b.append(reinterpret_cast<const char*>(&v), 4);
}

// An old-layout block: the four texts (each with its length word, possibly lying), the fixed
// rows, and optionally the 32 bytes of limits.
QByteArray OldBlock(const char* object, const char* comment, bool limits, uint32_t lieAbout = 0,
                    const char* oper = "Operator")
{
    QByteArray b;
    const char* texts[4] = {object, oper, "", comment};
    for (int i = 0; i < 4; ++i) {
        const uint32_t n = uint32_t(std::strlen(texts[i]));
        Put32(b, i == 0 && lieAbout ? lieAbout : n);
        b.append(texts[i], int(n));
    }
    for (uint32_t v : {1u, 30u, 0u, 5u})
        Put32(b, v); // measurement 1:30, time scale 0:05
    Put32(b, 2);     // averaging interval, seconds
    for (uint32_t v : {0u, 1u, 0u, 1u})
        Put32(b, v);
    Put32(b, 77); // oscillograms to record
    Put32(b, 1);  // use the pre-filter
    b.append(QByteArray(672, '\x5A'));
    if (limits) {
        for (uint32_t v : {5u, 6u, 7u, 8u})
            Put32(b, v);
        const uint16_t sw[6] = {0, 1, 1, 0, 1, 1};
        b.append(reinterpret_cast<const char*>(sw), 12);
        Put32(b, 3);
    }
    return b;
}

TEST(MeasBlock, TheCurrentLayoutIsTakenWholeAndItsIntervalConvertedOnce)
{
    TAG_MEAS_HEADER stored{};
    stored.dwIntervalUnit = 0;
    stored.dwInterval = 1;
    std::strcpy(stored.szObject, "Vessel");
    TAG_MEAS_HEADER rec{};
    ASSERT_EQ(CMeasBlock::Restore(&stored, sizeof(stored), &rec), CMeasBlock::kTaken);
    EXPECT_EQ(rec.dwInterval, 1000000u);
    EXPECT_EQ(rec.dwIntervalUnit, 1u);
    EXPECT_STREQ(rec.szObject, "Vessel");
    // Read again, it is not multiplied a second time.
    TAG_MEAS_HEADER again{};
    ASSERT_EQ(CMeasBlock::Restore(&rec, sizeof(rec), &again), CMeasBlock::kTaken);
    EXPECT_EQ(again.dwInterval, 1000000u);
    EXPECT_EQ(CMeasBlock::Restore(&rec, 0, &again), CMeasBlock::kEmpty);
}

TEST(MeasBlock, TheOldLayoutWritesItsFieldsAndDefaultsTheMissingLimits)
{
    TAG_MEAS_HEADER rec{};
    rec.dwIntervalUnit = 1;
    rec.dwStartTime = 1234;
    std::memset(rec.szObject, 'x', sizeof(rec.szObject));
    const QByteArray withLimits = OldBlock("Резервуар", "Comment", true);
    ASSERT_EQ(CMeasBlock::Restore(withLimits.constData(), uint32_t(withLimits.size()), &rec),
              CMeasBlock::kTaken);
    EXPECT_EQ(std::string(rec.szObject), std::string("Резервуар"));
    EXPECT_EQ(std::string(rec.szComment), "Comment");
    EXPECT_EQ(rec.dwCommentFlag, 7u);
    EXPECT_EQ(rec.dwMeasMinutes, 30u);
    EXPECT_EQ(rec.dwScaleMinutes, 5u);
    EXPECT_EQ(rec.dwInterval, 2000000u);
    EXPECT_EQ(rec.dwNoParam, 1u);
    EXPECT_EQ(rec.nNumSdo, 77);
    EXPECT_EQ(rec.PreFilter[671], 0x5A);
    EXPECT_EQ(rec.dwLimits[3], 8u);
    EXPECT_EQ(rec.wLimitOn[1], 1u);
    EXPECT_EQ(rec.nRepeat, 1);
    EXPECT_EQ(rec.dwStopReason, 3u);
    // Fields the old layout does not carry keep their values.
    EXPECT_EQ(rec.dwStartTime, 1234u);
    EXPECT_EQ(rec.dwIntervalUnit, 1u);

    // Exactly the fixed part with empty texts: the default limits, only the time switch on.
    TAG_MEAS_HEADER bare{};
    const QByteArray noTexts = OldBlock("", "", false, 0, "");
    ASSERT_EQ(noTexts.size(), int(CMeasBlock::kOldFixedPart));
    ASSERT_EQ(CMeasBlock::Restore(noTexts.constData(), uint32_t(noTexts.size()), &bare), CMeasBlock::kTaken);
    EXPECT_EQ(bare.dwLimits[0], 50u);
    EXPECT_EQ(bare.dwLimits[1], 1000u);
    EXPECT_EQ(bare.dwLimits[2], 100u);
    EXPECT_EQ(bare.dwLimits[3], 10u);
    EXPECT_EQ(bare.wLimitOn[0], 1u);
    EXPECT_EQ(bare.wLimitOn[1] + bare.wLimitOn[2] + bare.wLimitOn[3] + bare.wLimitOn[4], 0);
    EXPECT_EQ(bare.nRepeat, 0);
    // Limits cut short count as absent.
    const QByteArray cut = OldBlock("", "", true, 0, "").left(int(CMeasBlock::kOldFixedPart) + 20);
    TAG_MEAS_HEADER partial{};
    ASSERT_EQ(CMeasBlock::Restore(cut.constData(), uint32_t(cut.size()), &partial), CMeasBlock::kTaken);
    EXPECT_EQ(partial.dwLimits[0], 50u);
    EXPECT_EQ(partial.dwStopReason, 0u);
}

TEST(MeasBlock, DamagedOldBlocksAreTakenAsMissing)
{
    struct Case {
        const char* name;
        QByteArray block;
    };
    const QByteArray good = OldBlock("Object", "", true);
    const Case cases[] = {
        {"TextLongerThanItsField", OldBlock(std::string(300, 'a').c_str(), "", true)},
        {"LengthPastTheEnd", OldBlock("Object", "", false, 0x7FFFFFFF)},
        {"LengthWrapsAround", OldBlock("Object", "", false, 0xFFFFFFF0u)},
        {"FixedPartCut", good.left(good.size() - 32 - 100)},
        {"OnlyALengthWord", good.left(3)},
    };
    for (const Case& c : cases) {
        TAG_MEAS_HEADER rec{};
        std::strcpy(rec.szObject, "Kept");
        rec.dwLimits[0] = 42;
        EXPECT_EQ(CMeasBlock::Restore(c.block.constData(), uint32_t(c.block.size()), &rec),
                  CMeasBlock::kInvalid)
            << c.name;
        EXPECT_STREQ(rec.szObject, "Kept") << c.name;
        EXPECT_EQ(rec.dwLimits[0], 42u) << c.name;
    }
}

} // namespace
