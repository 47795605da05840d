/*
 * Reads a text file line by line into points whose values share one decimal scale. Read splits
 * each line with Tokens, raises the common scale when a value has more decimals than those before
 * it, and finally sorts the points and takes their range. CImpLine::VisiblePart depends on that
 * order, since it stops at the first point past its span.
 */
#include "ImportLineFile.h"

#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// The tokens of a line, consecutive separators counting as one.
QStringList Tokens(const QString& line, const QString& separators)
{
    QStringList out;
    QString cur;
    for (QChar c : line) {
        if (separators.contains(c)) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// The leading integer of a token (0 when it has none), as the C library reads it.
int64_t LeadingInt(const QString& t)
{
    // Parsing stops at the first character that is not part of the integer, so "12.7" gives 12 and
    // "abc" gives 0.
    const QByteArray b = t.trimmed().toLatin1();
    return std::strtoll(b.constData(), nullptr, 10);
}

// The leading real number of a token (0 when it has none).
double LeadingReal(const QString& t)
{
    // Infinity and NaN become 0 as well, so they cannot reach the scaling.
    const double v = zk::ParseDecimal(t);
    return std::isfinite(v) ? v : 0.0;
}

int32_t Saturate(double v)
{
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

int CImportLineFile::CountDecimals(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    return int(text.size() - dot - 1);
}

void CImportLineFile::SortPoints(std::vector<TAGImpPoint>& points, int32_t* min, int32_t* max)
{
    // Starting lo and hi at 0 means values from 5 to 9 give the range 0 to 9.
    std::stable_sort(points.begin(), points.end(), [](const TAGImpPoint& a, const TAGImpPoint& b) { return a.x < b.x; });
    int32_t lo = 0, hi = 0;
    for (const TAGImpPoint& p : points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

bool CImportLineFile::Read(const QString& path, SResult* out)
{
    QFile file(path);
    // On failure *out is left untouched; it is reset only once the file is open.
    if (!out || !file.open(QIODevice::ReadOnly))
        return false;
    *out = SResult{};
    QString separators = QStringLiteral("\t ,\n");
    // Only the tab is replaced, so a comma still separates fields in a .csv file and "10;1,5"
    // reads as time 10, value 1.
    if (path.right(4).compare(QLatin1String(".csv"), Qt::CaseInsensitive) == 0)
        separators[0] = QLatin1Char(';');
    int decimals = 0;
    char16_t buffer[260];
    while (ReadTextLine(&file, buffer, 260)) {
        const QString line = QString::fromUtf16(buffer);
        if (line.startsWith(QLatin1Char('!'))) {
            QString name = line.mid(1);
            while (name.endsWith(QLatin1Char('\n')) || name.endsWith(QLatin1Char('\r')))
                name.chop(1);
            out->name = name;
            continue;
        }
        const QStringList tokens = Tokens(line, separators);
        const int64_t time = tokens.isEmpty() ? 0 : LeadingInt(tokens.at(0));
        const QString valueText = tokens.size() > 1 ? tokens.at(1) : QString();
        const double v = valueText.isEmpty() ? 0.0 : LeadingReal(valueText);
        // A zero never raises the scale, however many decimals it is written with.
        if (v != 0) {
            const int n = std::min(CountDecimals(valueText), kMaxDecimals);
            // Earlier points are rescaled to the new scale: 1.5 is stored as 15, and when 2.25
            // follows, 15 becomes 150 and the new value 225.
            if (n > decimals) {
                const double k = std::pow(10.0, n - decimals);
                for (TAGImpPoint& p : out->points)
                    p.y = Saturate(p.y * k);
                decimals = n;
            }
        }
        // The text has at most D decimals, so the scaled value is a whole number: rounded, not
        // truncated (0.29 x 100 is 28.999...).
        const int32_t stored = RoundToInt(v * std::pow(10.0, decimals));
        const int32_t t32 = int32_t(std::clamp<int64_t>(time, INT32_MIN, INT32_MAX));
        // A written point at time 0 with value 0 looks the same as a line without numbers and is
        // skipped too.
        if (t32 == 0 && stored == 0) {
            ++out->nSkipped;
            continue;
        }
        out->points.push_back({t32, stored});
    }
    out->dDecimals = decimals;
    // The range must be taken after the loop, because a later line can still rescale every point.
    SortPoints(out->points, &out->nMin, &out->nMax);
    return true;
}

QString CImportLineFile::Summary(const SResult& r)
{
    const double s = std::pow(10.0, r.dDecimals);
    return zk::FormatString<viewstr::IDS_LINE_READ>(r.name, r.points.size(), r.nMin / s, r.nMax / s);
}
