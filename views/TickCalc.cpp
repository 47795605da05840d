/*
 * Turns an axis range into positioned, labelled ticks in two passes: candidate raw values are
 * collected first, linear or logarithmic, then those inside the range get a position and a label.
 * The decimals are settled between the passes because they depend on the candidates as a whole.
 * The divisions used on a linear axis go back through the axis record. A separate step thins out
 * labels that would collide once their extents are known.
 */
#include "TickCalc.h"

#include "ScaleData.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Whole seconds of a raw time value (truncated).
int Seconds(double value, double timeFactor)
{
    const double s = std::trunc(value * timeFactor);
    // Only NaN differs from itself; the clamp precedes the cast because converting an out-of-range
    // double to int is undefined.
    if (!(s == s))
        return 0;
    return int(std::clamp(s, -2147483647.0, 2147483647.0));
}

// The axis's upper end picks the form, so labels of one axis look alike: in minutes, 125 s reads
// 2'05" if the axis ends below 3600 s, otherwise 2'.
QString TimeLabel(int units, double value, double upper, double timeFactor)
{
    const int s = Seconds(value, timeFactor);
    if (units == SCALE_UNITS_MIN) {
        if (upper * timeFactor < 3600)
            return QString::asprintf("%01d'%02d\"", s / 60, s % 60);
        return QString::asprintf("%01d'", s / 60);
    }
    if (upper * timeFactor > 60)
        return QString::asprintf("%01d:%02d", s / 3600, s % 3600 / 60);
    return QString::asprintf("%01d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
}

} // namespace

// Counts the trailing zeros of each raw integer and keeps the largest need: with 3 decimals, 500
// needs 1 and 1000 needs 0, so the axis shows 1.
int CTickCalc::ShownDecimals(const std::vector<double>& candidates, int decimals)
{
    if (decimals <= 0)
        return 0;
    int shown = 0;
    for (double e : candidates) {
        int64_t v = std::llround(e);
        if (v == 0)
            continue;
        int zeros = 0;
        while (zeros < decimals && v % 10 == 0) {
            v /= 10;
            ++zeros;
        }
        shown = std::max(shown, decimals - zeros);
    }
    return shown;
}

std::vector<TAGTick> CTickCalc::Calc(TAGScaleData& rec, const SParams& p)
{
    std::vector<TAGTick> ticks;
    if (rec.nDivisions == 0)
        return ticks;

    // The candidate values in order, and the upper end the time labels compare with.
    std::vector<double> candidates;
    double upper = rec.nTo;
    bool narrow = false;
    const int64_t from = rec.nFrom, to = rec.nTo;
    if (!rec.bLog) {
        // Asked-for divisions beyond what the axis can draw would make the step 1 over a huge range.
        const int64_t asked = std::clamp<int64_t>(p.nDivisions, 1, CScaleData::kMaxDivisions);
        const int64_t width = to - from;
        // Integer division can give more divisions than asked for: width 10 with 4 asked makes
        // step 2 and 5 divisions.
        int64_t step = width / asked;
        if (step <= 0)
            step = 1;
        const int64_t divisions = std::max<int64_t>(width / step, 0);
        rec.nDivisions = int32_t(divisions);
        int64_t first = from;
        // A symmetric range puts 0 on a tick.
        if (from == -to && divisions % 2 == 0)
            first = -(step * divisions / 2);
        candidates.reserve(size_t(divisions) + 1);
        for (int64_t i = 0; i <= divisions; ++i)
            candidates.push_back(double(first + i * step));
    } else {
        const double lo = std::max<double>(double(from), 1.0);
        const double hi = std::max<double>(double(to), 1.0);
        const int64_t first = std::max<int64_t>(std::llround(std::pow(10.0, std::floor(std::log10(lo)))), 1);
        const int64_t last = std::llround(std::pow(10.0, std::ceil(std::log10(hi))));
        upper = double(last);
        narrow = to / std::max<int64_t>(from, 1) < 10;
        // Nine candidates fill a decade; the extra one per decade supplies the closing power of
        // ten, such as 10 for 1..10, and any surplus beyond the range is dropped in the second
        // pass.
        const int64_t n = 10 * std::llround(std::log10(double(std::max<int64_t>(last / first, 1))));
        double decade = double(first);
        for (int64_t i = 0; i < n; ++i) {
            const int mult = int(i % 9) + 1;
            if (i > 0 && mult == 1)
                decade *= 10;
            candidates.push_back(mult * decade);
        }
    }

    const int d = ShownDecimals(candidates, p.nDecimals);
    const QString plainFormat = QStringLiteral("%.") + QString::number(d) + QStringLiteral("f");
    QString lastDistinct;
    try {
        ticks.reserve(candidates.size());
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        const double e = candidates[i];
        const int64_t f = std::llround(e);
        if (f < from || f > to)
            continue;
        TAGTick tick{};
        int raw = int(f);
        if (rec.bLog)
            raw = RoundToInt(std::log10(e) * p.dLogA + p.dLogB);
        tick.nPos = p.toLogical ? p.toLogical(raw) : raw;

        const double v = e * p.dLabelFactor;
        QString text;
        bool plain = false;
        if (std::fabs(v) < 1000000 || p.bXAxis) {
            if (rec.nUnits == SCALE_UNITS_MIN || rec.nUnits == SCALE_UNITS_HOUR) {
                text = TimeLabel(rec.nUnits, e, upper, p.dTimeFactor);
            } else if (p.bChannelLabels) {
                text = p.channelName ? p.channelName(RoundToInt(v) - 1) : QString();
            } else {
                text = QString::asprintf(plainFormat.toLatin1().constData(), v);
                plain = true;
            }
        }
        // A Y label of 12345.67 has eight characters and so becomes 12.3E3.
        if (!p.bXAxis && (std::fabs(v) >= 1000000 || (plain && text.size() >= 8)))
            text = FormatExponent(e, p.dLabelFactor);

        // Equal neighbouring labels (minutes of a long range) are shown once.
        if (!ticks.empty() && text == lastDistinct)
            CopyWideToAnsi(QStringLiteral(" "), tick.szLabel, int(sizeof(tick.szLabel)));
        else {
            // Updated only by a differing text, so a run of equal labels shows just its first;
            // repeats hold a space, since a leading 0 byte would mark a minor tick.
            lastDistinct = text;
            CopyWideToAnsi(text, tick.szLabel, int(sizeof(tick.szLabel)));
        }
        // Only the decade starts of a wide logarithmic axis carry labels.
        if (rec.bLog && !narrow && i % 9 != 0)
            tick.szLabel[0] = 0;
        ticks.push_back(tick);
    }
    return ticks;
}

QString CTickCalc::FormatExponent(double value, double factor)
{
    const double scaled = std::fabs(value * factor);
    // The exponent is a multiple of 3 truncated towards zero; a zero value skips log10 and gets
    // exponent 0.
    const int n = scaled > 0 ? 3 * int(std::trunc(std::log10(scaled) / 3)) : 0;
    const double m = value / std::pow(10.0, n) * factor;
    QString text = QString::asprintf("%.0fE%d", m, n);
    int k = 5 - int(text.size());
    // Decimals are added until six characters are reached: 123456789 starts as 123E6, one decimal
    // gives the seven characters of 123.5E6, so 123E6 is returned.
    while (text.size() < 6) {
        text = QString::asprintf("%.*fE%d", std::max(k, 0), m, n);
        if (text.size() > 6)
            return QString::asprintf("%.0fE%d", m, n);
        k += 6 - int(text.size());
    }
    return text;
}

QString CTickCalc::Label(const TAGTick& tick)
{
    return CopyAnsiToWide(tick.szLabel, int(sizeof(tick.szLabel)));
}

// With gap 3, extents 0..10, 12..20 and 25..30 show the first and third: the hidden second never
// enters drawn, so it cannot block the third.
std::vector<bool> CTickCalc::LabelsShown(const std::vector<SExtent>& extents, double gap)
{
    std::vector<bool> shown(extents.size(), false);
    std::vector<SExtent> drawn;
    for (size_t i = 0; i < extents.size(); ++i) {
        const SExtent& e = extents[i];
        const bool clear = std::none_of(drawn.begin(), drawn.end(), [&](const SExtent& d) {
            return e.from < d.to + gap && d.from < e.to + gap;
        });
        if (clear) {
            shown[i] = true;
            drawn.push_back(e);
        }
    }
    return shown;
}
