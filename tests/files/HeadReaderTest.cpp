// The check of the common file header: each rule's verdicts in the order of the checks (magic,
// kind, version, sub-version, size), the read of a header from a file (short, failed, whole) and
// the text each refusal shows.
#include "BoxRecorder.h"

#include "files/HeadReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The magic and version texts are left at their defaults, which the refusal table below expects to
// be 10000 and 10016.
constexpr SHeadRule kExact{.kind = FILE_KIND_LOCATION,
                           .version = {SVersionRule::equal, 33},
                           .subVersion = {SVersionRule::atMost, 9},
                           .maxFileSize = 1000,
                           .kindText = 10017,
                           .sizeText = 10017};
// Leaving out the version rules accepts any version, and leaving out the size accepts even 1 << 30
// bytes. A text number of 0 means the refusal shows no box.
constexpr SHeadRule kAnyVersion{.kind = FILE_KIND_PROJECT, .magicText = 0, .kindText = 0, .versionText = 0};

TAG_FILE_HEADER Head(uint32_t kind, uint32_t version, uint32_t sub)
{
    return CFileHeaders::MakeFileHeader(kind, version, sub);
}

TEST(HeadReader, VerdictsFollowTheOrderOfTheChecks)
{
    // This header also breaks the kind and sub-version rules, and its case adds an excessive size.
    // Only a check that looks at the magic first gives kWrongMagic.
    TAG_FILE_HEADER badMagic = Head(FILE_KIND_VELOCITY, 1, 99);
    badMagic.dwMagic = 0x13135AA5;
    const struct {
        const char* what;
        TAG_FILE_HEADER head;
        int64_t size;
        // Held by reference, which is fine for the file-level constants and for locals that
        // outlive the table.
        const SHeadRule& rule;
        CHeadReader::Verdict verdict;
    } cases[] = {
        {"exact version, sub-version below", Head(FILE_KIND_LOCATION, 33, 0), 96, kExact, CHeadReader::kOk},
        {"sub-version at the bound", Head(FILE_KIND_LOCATION, 33, 9), 1000, kExact, CHeadReader::kOk},
        {"magic before everything", badMagic, 5000, kExact, CHeadReader::kWrongMagic},
        {"kind before the version", Head(FILE_KIND_VELOCITY, 1, 99), 5000, kExact, CHeadReader::kWrongKind},
        {"older version", Head(FILE_KIND_LOCATION, 32, 0), 96, kExact, CHeadReader::kWrongVersion},
        {"newer sub-version", Head(FILE_KIND_LOCATION, 33, 10), 96, kExact, CHeadReader::kWrongVersion},
        {"version before the size", Head(FILE_KIND_LOCATION, 34, 0), 5000, kExact,
         CHeadReader::kWrongVersion},
        {"larger than the bound", Head(FILE_KIND_LOCATION, 33, 1), 1001, kExact, CHeadReader::kTooLarge},
        {"any version", Head(FILE_KIND_PROJECT, 77, 5), 1 << 30, kAnyVersion, CHeadReader::kOk},
        {"another kind, no text", Head(FILE_KIND_ZONES, 1, 0), 96, kAnyVersion, CHeadReader::kWrongKind},
    };
    // Both bounds are inclusive: sub-version 9 and size 1000 pass, 10 and 1001 are refused. Cases
    // with several faults pin the order, such as version 34 at 5000 bytes, which must report the
    // version.
    for (const auto& c : cases)
        EXPECT_EQ(CHeadReader::Check(c.head, c.size, c.rule), c.verdict) << c.what;
}

TEST(HeadReader, VersionRulesAcceptAnyExactOrUpTo)
{
    constexpr SVersionRule any{};
    constexpr SVersionRule equal{SVersionRule::equal, 4};
    constexpr SVersionRule atMost{SVersionRule::atMost, 4};
    // Checked at compile time, so Accepts has to stay constexpr and a wrong rule stops the build.
    // The two values are the ends of the 32-bit range.
    static_assert(any.Accepts(0) && any.Accepts(0xFFFFFFFF));
    static_assert(equal.Accepts(4) && !equal.Accepts(3) && !equal.Accepts(5));
    static_assert(atMost.Accepts(0) && atMost.Accepts(4) && !atMost.Accepts(5));
}

TEST(HeadReader, ReadsTheHeaderAtTheFilePositionAndReportsShortAndFailedReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.lfg"));
    const TAG_FILE_HEADER written = Head(FILE_KIND_LOCATION, 33, 2);
    {
        // The inner scope closes the file, which flushes it, before it is opened again for
        // reading.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(&written), sizeof written);
        f.write("body", 4);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TAG_FILE_HEADER head{};
    EXPECT_EQ(CHeadReader::Read(f, kExact, &head), CHeadReader::kOk);
    EXPECT_EQ(std::memcmp(&head, &written, sizeof head), 0);
    // Read takes just the 96-byte header and leaves the position behind it. Only the 4 bytes of
    // "body" remain, so the next call must report a short read.
    EXPECT_EQ(f.pos(), 96);
    // From the body on, the file ends before a whole header.
    EXPECT_EQ(CHeadReader::Read(f, kExact, &head), CHeadReader::kShort);
    f.close();

    // A device that cannot be read.
    QFile w(dir.filePath(QStringLiteral("b.lfg")));
    // Reading from a file opened only for writing is an error, not an early end, and must give a
    // different verdict from kShort.
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    // The error code depends on the system, so the test asks only that this start value was
    // replaced.
    int osError = -5;
    EXPECT_EQ(CHeadReader::Read(w, kExact, &head, &osError), CHeadReader::kReadFailed);
    EXPECT_NE(osError, -5);
}

TEST(HeadReader, EachRefusalShowsTheRulesTextOrNothing)
{
    BoxRecorder boxes;
    // A short file is refused silently by default; this rule gives it a text. The table uses both
    // kinds of rule to show the difference.
    constexpr SHeadRule withShort{.kind = FILE_KIND_FILTER, .shortText = 10000, .kindText = 214};
    const struct {
        CHeadReader::Verdict verdict;
        const SHeadRule& rule;
        uint32_t text;
    } cases[] = {
        {CHeadReader::kOk, kExact, 0},
        {CHeadReader::kReadFailed, kExact, 0},
        {CHeadReader::kShort, kExact, 0},
        {CHeadReader::kShort, withShort, 10000},
        {CHeadReader::kWrongMagic, kExact, 10000},
        {CHeadReader::kWrongKind, kExact, 10017},
        {CHeadReader::kWrongKind, withShort, 214},
        {CHeadReader::kWrongVersion, kExact, 10016},
        {CHeadReader::kTooLarge, kExact, 10017},
        {CHeadReader::kWrongMagic, kAnyVersion, 0},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        EXPECT_EQ(CHeadReader::Text(c.verdict, c.rule), c.text) << int(c.verdict);
        // Refuse returns 0 for every verdict here, even kOk. It shows one box when Text gives a
        // number and none when it gives 0, so the two must stay in step.
        EXPECT_EQ(CHeadReader::Refuse(c.verdict, c.rule), 0);
        EXPECT_EQ(boxes.texts.size(), c.text ? 1 : 0) << int(c.verdict);
    }
    // The file heads' own texts come from their table.
    boxes.Clear();
    // The table above maps this verdict to text 10016; here the wording behind that number is
    // checked.
    CHeadReader::Refuse(CHeadReader::kWrongVersion, kExact);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена."));
}

} // namespace
