/*
 * Holds the rules for one location zone as functions on its record, with no state of their own.
 * TakesPlanePoint or TakesSpacePoint must be asked before CountEvent, which counts without looking
 * at a position. The levels, the threshold shown and the label are not stored but worked out from
 * the count and the level switches at each call. ComputeSlab alone deals with the drawn shape and
 * needs the display points and the thickness set first.
 */
#include "LocCritData.h"

#include "common/TextField.h"

#include <cmath>
#include <cstring>

namespace zk::zones
{

namespace
{

// Both bounds belong to the zone: 0 to 100 takes 0 and 100. Bounds in reverse order, other than 0
// and 0, take nothing.
bool AxisTakes(int32_t lower, int32_t upper, int32_t v)
{
    return (lower == 0 && upper == 0) || (lower <= v && v <= upper);
}

} // namespace

void InitDefaults(TAGLocCritData& z, int32_t group)
{
    // Zeroing leaves all bounds at 0, so a new zone is unlimited in X and Y and takes plane points
    // only, and all levels are off.
    std::memset(&z, 0, sizeof z);
    z.nThickness = 10;
    static const uint32_t kLevels[3] = {1, 10, 100};
    static const uint32_t kColors[3] = {0x00FF00, 0x00FFFF, 0x0000FF};
    for (int k = 0; k < 3; ++k) {
        z.anAccumLevel[k] = z.anRateLevel[k] = kLevels[k];
        z.acrAccumColor[k] = z.acrRateColor[k] = kColors[k];
    }
    // The lowest three bits are set, so the label of a new, unnamed zone reads "( 0 / 1 )".
    z.byShow = 7;
    z.byShow2 = 0x11;
    z.byNamePos = ZONE_NAME_ABOVE;
    z.nGroup = group;
}

// With the count back at 0, CountEvent can report the passing of the alarm level again.
void Restart(TAGLocCritData& z)
{
    z.nAccumCount = 0;
    z.nRateValue = 0;
    z.byLit = 0;
}

bool TakesPlanePoint(const TAGLocCritData& z, int32_t x, int32_t y, bool linear)
{
    if (z.nZMin != 0 || z.nZMax != 0)
        return false;
    // A linear group has no Y to compare, so a zone with a Y bound is refused outright.
    if (linear && (z.nYMin != 0 || z.nYMax != 0))
        return false;
    return AxisTakes(z.nXMin, z.nXMax, x) && AxisTakes(z.nYMin, z.nYMax, y);
}

bool TakesSpacePoint(const TAGLocCritData& z, int32_t x, int32_t y, int32_t zc)
{
    if (z.nZMin == 0 && z.nZMax == 0)
        return false;
    return AxisTakes(z.nXMin, z.nXMax, x) && AxisTakes(z.nYMin, z.nYMax, y) &&
           AxisTakes(z.nZMin, z.nZMax, zc);
}

// The test is for equality so that the alarm comes once: with a threshold of 10 the 11th event
// gives true, the 12th false. If level 1 is switched on after that point, nothing is reported
// until Restart.
bool CountEvent(TAGLocCritData& z)
{
    ++z.nAccumCount;
    z.byLit = 255;
    return z.abAccumOn[0] && z.nAccumCount == z.anAccumLevel[0] + 1;
}

int CurrentLevel(const TAGLocCritData& z)
{
    // Searched from the top so that the highest level wins. With thresholds 1, 10 and 100 all on,
    // a count of 10 gives 0 and a count of 11 gives 1.
    for (int k = 2; k >= 0; --k)
        if (z.abAccumOn[k] && z.nAccumCount > z.anAccumLevel[k])
            return k;
    return -1;
}

int DisplayLevel(const TAGLocCritData& z)
{
    const int k = CurrentLevel(z);
    // The -1 must not get through, as DisplayThreshold uses the result as an array index.
    return k < 0 ? 0 : k;
}

uint32_t DisplayThreshold(const TAGLocCritData& z)
{
    return z.anAccumLevel[DisplayLevel(z)];
}

int HighestOnLevel(const TAGLocCritData& z)
{
    for (int k = 2; k >= 0; --k)
        if (z.abAccumOn[k])
            return k;
    return -1;
}

// Stricter than having a current level: with levels 1 and 3 on at 1 and 100, a count of 50 reaches
// level 1 but the zone is not defective.
bool IsDefective(const TAGLocCritData& z)
{
    const int k = HighestOnLevel(z);
    return k >= 0 && z.nAccumCount > z.anAccumLevel[k];
}

QString Name(const TAGLocCritData& z)
{
    return CopyAnsiToWide(z.szName, int(sizeof z.szName));
}

QString ListName(const TAGLocCritData& z)
{
    QString s = Name(z);
    // The pair goes first, otherwise it would leave two blanks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString FormatName(const QString& format, const uint32_t* values, int n)
{
    QString out;
    int used = 0;
    const qsizetype len = format.size();
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < len && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Flags, width and an optional l, then the conversion letter.
        qsizetype j = i + 1;
        bool leftAlign = false, zeroPad = false;
        // The flags '+', blank and '#' are accepted but change nothing.
        while (j < len && QStringLiteral("-+ 0#").contains(format[j])) {
            leftAlign |= format[j] == QLatin1Char('-');
            zeroPad |= format[j] == QLatin1Char('0');
            ++j;
        }
        int width = 0;
        // The limit keeps the width at 9999 or less; a digit left over is then no conversion
        // letter, so the text stays literal.
        while (j < len && format[j].isDigit() && width < 1000)
            width = width * 10 + format[j++].digitValue();
        while (j < len && format[j] == QLatin1Char('l'))
            ++j;
        const bool integer = j < len && (format[j] == QLatin1Char('u') || format[j] == QLatin1Char('d') ||
                                         format[j] == QLatin1Char('i'));
        // Only the percent sign is written here. Since i has not moved, the following characters
        // are copied by the next passes, and no value is used up.
        if (!integer || used >= n || !values) {
            out += c; // kept as written
            continue;
        }
        const uint32_t v = values[used++];
        const QString number =
            format[j] == QLatin1Char('u') ? QString::number(v) : QString::number(int32_t(v));
        // Left alignment overrules zero padding: 42 becomes "00042" with %05u, but "42" and three
        // blanks with %-05u.
        if (leftAlign)
            out += number.leftJustified(width, QLatin1Char(' '));
        else
            out += number.rightJustified(width, zeroPad ? QLatin1Char('0') : QLatin1Char(' '));
        // Stops on the conversion letter, which the loop's own step then passes.
        i = j;
    }
    return out;
}

QString Label(const TAGLocCritData& z)
{
    if (!(z.byShow & 1))
        return QString();
    const QString name = Name(z);
    const uint32_t values[2] = {z.nAccumCount, DisplayThreshold(z)};
    // A name with a percent sign places the numbers itself, so the count and threshold bits are
    // ignored. At a count of 11 and a threshold of 10, "Z %u/%u" gives "Z 11/10".
    if (name.contains(QLatin1Char('%')))
        return FormatName(name, values, 2);
    const bool count = z.byShow & 2, threshold = z.byShow & 4;
    if (count && threshold)
        return name + QStringLiteral("( %1 / %2 )").arg(values[0]).arg(values[1]);
    if (count)
        return name + QStringLiteral(" %1").arg(values[0]);
    if (threshold)
        return name + QStringLiteral("[ %1 ]").arg(values[1]);
    return name;
}

void ComputeSlab(TAGLocCritData& z)
{
    // A zero length gives a zero vector instead of a division by zero. If point 1 coincides with
    // point 2 or 3, the normal is therefore zero and both faces lie on the display points.
    auto unit = [](double x, double y, double zz, double out[3]) {
        const double l = std::sqrt(x * x + y * y + zz * zz);
        out[0] = l > 0 ? x / l : 0;
        out[1] = l > 0 ? y / l : 0;
        out[2] = l > 0 ? zz / l : 0;
    };
    double a[3], b[3];
    // One operand is made double before subtracting, so distant points cannot overflow 32 bits.
    unit(double(z.anDispX[1]) - z.anDispX[0], double(z.anDispY[1]) - z.anDispY[0],
         double(z.anDispZ[1]) - z.anDispZ[0], a);
    unit(double(z.anDispX[2]) - z.anDispX[0], double(z.anDispY[2]) - z.anDispY[0],
         double(z.anDispZ[2]) - z.anDispZ[0], b);
    double n[3];
    // The cross product of two unit vectors is shorter than 1 unless they are at right angles,
    // hence the second scaling. Exchanging points 2 and 3 swaps top and bottom.
    unit(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], n);
    const double h = z.nThickness / 2.0;
    // Point 4 moves along the same normal, though it has no part in finding it. For points
    // (0,0,0), (100,0,0) and (0,100,0) with thickness 10 the normal is (0,0,1), which puts the top
    // at Z 5 and the bottom at -5.
    for (int i = 0; i < 4; ++i) {
        z.anTopX[i] = RoundToInt(z.anDispX[i] + n[0] * h);
        z.anTopY[i] = RoundToInt(z.anDispY[i] + n[1] * h);
        z.anTopZ[i] = RoundToInt(z.anDispZ[i] + n[2] * h);
        z.anBottomX[i] = RoundToInt(z.anDispX[i] - n[0] * h);
        z.anBottomY[i] = RoundToInt(z.anDispY[i] - n[1] * h);
        z.anBottomZ[i] = RoundToInt(z.anDispZ[i] - n[2] * h);
    }
}

} // namespace zk::zones
