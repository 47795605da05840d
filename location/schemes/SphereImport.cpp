/*
 * Moves sensors to the places listed in a text table, editing the caller's points in place.
 * ReadFile gathers the lines and picks the separator from the file name, Apply splits each line,
 * FindSensor turns the first field into an index, and IntValue reads the numbers. A line that
 * can't be used is skipped and the rest still count, so an import may be partial. Only nX and nY
 * change.
 */
#include "SphereImport.h"

#include "common/TextField.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

QChar CSphereImport::SeparatorFor(const QString& fileName)
{
    return fileName.right(4).compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0 ? QLatin1Char(';')
                                                                                        : QLatin1Char('|');
}

int CSphereImport::IntValue(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int64_t v = 0;
    // The bound stops the reading before v can overflow 64 bits; longer numbers end up clamped to
    // INT32_MAX, or its negative.
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && v < (int64_t(1) << 32))
        v = v * 10 + (text[i++].unicode() - '0');
    v = std::min<int64_t>(v, INT32_MAX);
    return int(negative ? -v : v);
}

int CSphereImport::FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                              const std::function<QString(int32_t, int32_t)>& displayName)
{
    const QString name = field.trimmed();
    if (name.isEmpty())
        return -1;
    static const QRegularExpression splitters(QStringLiteral("[/\\\\_r.:,*~^]"));
    // Counts the pieces that start with a nonzero number: "5(6)" is one piece and gives 1, "2.14"
    // gives 2.
    int numbers = 0;
    for (const QString& part : field.split(splitters))
        numbers += IntValue(part) != 0;
    if (numbers == 1) {
        const int c = IntValue(field);
        int k = 0, found = 0;
        // The second nonzero number between the brackets is the copy: "5(6)" looks for nChannel 4
        // with nImage 6, plain "5" for nImage 0.
        for (const QString& part : field.split(QLatin1Char('(')))
            if (IntValue(part) != 0 && ++found == 2) {
                k = IntValue(part);
                break;
            }
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].nChannel + 1 == c && points[i].nImage == k)
                return int(i);
        return -1;
    }
    if (numbers == 2 && displayName) {
        for (size_t i = 0; i < points.size(); ++i)
            if (displayName(points[i].nChannel, points[i].nImage) == name)
                return int(i);
    }
    return -1;
}

int CSphereImport::Apply(const QStringList& lines, QChar separator, double radius, std::vector<CLocalPoint>& points,
                         const std::function<QString(int32_t, int32_t)>& displayName)
{
    int moved = 0;
    // With radius 1000 the limits are about 6283.2 and 1570.8, so longitude 6283 is taken and 6284
    // is not.
    const double lonMax = radius * 6.283185307179586, latMax = radius * 1.5707963267948966;
    for (const QString& line : lines) {
        QString text = line;
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const QStringList fields = text.split(separator);
        const int s = FindSensor(fields.value(0), points, displayName);
        if (s < 0 || fields.size() < 3)
            continue;
        // A field without leading digits reads as 0, which is a valid place. If a sensor is listed
        // twice, the later line wins.
        const int lon = IntValue(fields[1]), lat = IntValue(fields[2]);
        // A place off the sphere would be drawn and located nowhere: the line is passed over.
        if (lon < 0 || lon > lonMax || std::abs(double(lat)) > latMax)
            continue;
        points[size_t(s)].nX = lon;
        points[size_t(s)].nY = lat;
        ++moved;
    }
    return moved;
}

int CSphereImport::ReadFile(const QString& path, double radius, std::vector<CLocalPoint>& points,
                            const std::function<QString(int32_t, int32_t)>& displayName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QStringList lines;
    char16_t buffer[256];
    bool first = true;
    while (ReadTextLine(&file, buffer, 255)) {
        const QString line = QString::fromUtf16(buffer);
        if (!first)
            lines << line;
        // The first line is dropped whatever it holds.
        first = false;
    }
    return Apply(lines, SeparatorFor(path), radius, points, displayName);
}
