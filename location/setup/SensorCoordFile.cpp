/*
 * Reads a coordinate file into lines and works out which sensor a line's first field means. The
 * number parsers tolerate white space and a sign and report failure instead of a wrong value, and
 * FindSensor builds on LeadingInt to tell channel numbers from full names.
 */
#include "SensorCoordFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

// The lines are left untouched when the file cannot be opened. A file ending in a line break
// yields an empty last line, which the caller has to expect.
bool CSensorCoordFile::ReadLines(const QString& path, QStringList* lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decoder(bytes.mid(2));
    } else {
        auto utf8 = QStringDecoder(QStringDecoder::Utf8);
        text = utf8(bytes);
        // Bytes that are not valid UTF-8 mark the text as ANSI, so it is decoded again with the
        // local code page.
        if (utf8.hasError())
            text = QString::fromLocal8Bit(bytes);
    }
    *lines = text.split(QLatin1Char('\n'));
    for (QString& line : *lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return true;
}

QChar CSensorCoordFile::Separator(const QString& path)
{
    return path.right(4).compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0 ? QLatin1Char(';')
                                                                                  : QLatin1Char('|');
}

int64_t CSensorCoordFile::LeadingInt(const QString& s, bool* ok)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = re.match(s);
    // A number too long for 64 bits is no number (never a 0 in its place).
    bool fits = false;
    const int64_t value = m.hasMatch() ? m.captured(1).toLongLong(&fits) : 0;
    if (ok)
        *ok = m.hasMatch() && fits;
    return fits ? value : 0;
}

// At most 10 digits are accepted, which always fits 64 bits but not always 32: 9999999999 passes.
// The value is not written on failure.
bool CSensorCoordFile::WholeInt(const QString& s, int64_t* value)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d{1,10})\\s*$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    *value = m.captured(1).toLongLong();
    return true;
}

// The number of parts with a non-zero leading integer decides the reading: one means a channel
// with an optional image, two a full name, anything else no match. Thus "5(2)" is one part, while
// "1.4" is two and is compared with the full names.
int CSensorCoordFile::FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                                 const std::function<QString(int32_t, int32_t)>& fullName)
{
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return -1;
    static const QString separators = QStringLiteral("/\\_/r.:,*~^");
    QStringList parts;
    QString current;
    for (QChar c : field) {
        if (separators.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    const int nonZero =
        int(std::count_if(parts.begin(), parts.end(), [](const QString& p) { return LeadingInt(p) != 0; }));
    if (nonZero == 1) {
        // Designations count channels from 1, points from 0, so "5" looks for nChannel 4.
        const int32_t channel = int32_t(LeadingInt(field) - 1);
        int cut = 0;
        while (cut < field.size() && !separators.contains(field[cut]))
            ++cut;
        int32_t image = 0;
        int seen = 0;
        // Splitting "5(2)" at the bracket gives "5" and "2)", and the second non-zero number, 2,
        // is the image. For plain "5" the image stays 0.
        for (const QString& piece : field.left(cut).split(QLatin1Char('('))) {
            const int64_t v = LeadingInt(piece);
            if (v != 0 && ++seen == 2) {
                image = int32_t(v);
                break;
            }
        }
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].nChannel == channel && points[i].nImage == image)
                return int(i);
        return -1;
    }
    if (nonZero == 2 && fullName) {
        for (size_t i = 0; i < points.size(); ++i)
            if (fullName(points[i].nChannel, points[i].nImage) == trimmed)
                return int(i);
    }
    return -1;
}
