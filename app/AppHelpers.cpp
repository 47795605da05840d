/*
 * Compares time stamps, formats local time, packs the version text into a number and tests
 * parameter codes. The functions keep no state between calls. Some comparisons are forwarded to
 * zk::records, while TimeDiffExceeds does its own 64-bit arithmetic through DiffMicros. Both forms
 * of GetProgramVersion end in the same parser, which uses LeadingInt for the digits.
 */
#include "AppHelpers.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "ProgramIds.h"
#include "windows/WndStrings.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace
{

// a - b in microseconds, with the seconds difference taken as the system's 32-bit signed value.
int64_t DiffMicros(const TAG_AETIME& a, const TAG_AETIME& b)
{
    // For a = 10 s 200 us and b = 8 s 900 us this gives 2, and the result is 2000000 + 200 - 900 =
    // 1999300.
    const int32_t sec = int32_t(a.nSec - b.nSec);
    return int64_t(sec) * 1000000 + int64_t(a.nMicroSec) - int64_t(b.nMicroSec);
}

// The integer at the start of text as the C library's atoi reads it (blanks, sign, digits).
int LeadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Clamping after each digit keeps value far below the 64-bit limit however long the digit
        // run is. The sign is applied last, so the results range from -INT_MAX to INT_MAX.
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return int(negative ? -value : value);
}

} // namespace

int TimeDiffExceeds(const TAG_AETIME& a, const TAG_AETIME& b, uint32_t limit)
{
    const int64_t d = DiffMicros(a, b);
    // The seconds are 32-bit, so d stays far from the 64-bit minimum and negating it can't
    // overflow.
    const uint64_t magnitude = uint64_t(d < 0 ? -d : d);
    // The test is strict: a difference equal to limit gives 0.
    return magnitude > limit ? 1 : 0;
}

int IsEventLater(const TAG_AETIME& a, const TAG_AETIME& b, uint8_t keyA, uint8_t keyB)
{
    // The qualifier selects the function in zk::records; a plain call would find this function
    // itself.
    return zk::records::IsEventLater(a, b, keyA, keyB);
}

int TimeDiffWithin(const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b, int correct, int window, int* diff)
{
    return zk::records::TimeDiffWithin(a, b, correct, window, diff);
}

int AbsTimeDiff(const TAG_AETIME& a, const TAG_AETIME& b)
{
    return int(zk::records::AeTimeAbsDiff(a, b));
}

void FormatTime(time_t t, QString* out, const QString& format)
{
    if (!out)
        return;
    // Clearing first means that each early return below leaves an empty string and not the
    // caller's old text.
    out->clear();
    if (format.isEmpty())
        return;
    struct tm lt {
    };
    if (!localtime_r(&t, &lt))
        return;
    const std::wstring fmt = format.toStdWString();
    wchar_t buffer[128];
    // Returns 0 when the text and its terminator don't fit in 128 characters, and also when the
    // formatted text is empty.
    const size_t n = wcsftime(buffer, 128, fmt.c_str(), &lt);
    if (n == 0)
        return;
    *out = QString::fromWCharArray(buffer, qsizetype(n));
}

uint32_t GetProgramVersion(const QString& versionText)
{
    // For "Bерсия 6.10d" the blank is at index 6 and number becomes "6.10d". Without a blank the
    // whole text is taken as the number.
    const qsizetype space = versionText.indexOf(u' ');
    const QString number = space < 0 ? versionText : versionText.mid(space + 1);
    const uint32_t major = uint32_t(LeadingInt(QStringView(number).left(1)));
    const uint32_t minor = uint32_t(LeadingInt(QStringView(number).mid(2, 2)));
    // The fields sit at fixed places: the major digit at 0, the minor digits at 2 and 3, the
    // letter at 4. A text of four characters such as "6.10" has no letter and gets 0.
    const uint32_t letter = number.size() >= 5 ? uint32_t(number[4].unicode() & 0xFF) : 0u;
    // "6.10d" gives letter 0x64, minor 0x0A and major 0x06, packed as 0x640A0600. The lowest byte
    // stays 0.
    return (letter << 24) | ((minor & 0xFF) << 16) | ((major & 0xFF) << 8);
}

uint32_t GetProgramVersion()
{
    return GetProgramVersion(zk::LoadString(ids::IDS_VERSION));
}

int IsAvDataParam(uint32_t code)
{
    // The codes are not one run: 31 lies between accepted values and still gives 0.
    switch (code) {
    case 27:
    case 28:
    case 29:
    case 30:
    case 32:
        return 1;
    default:
        return 0;
    }
}
