/*
 * Converts attenuation tables between point vectors and text files and sorts the points. Read and
 * Write both take the separator from the file name, so renaming a '|' file to ".csv" makes Read
 * stop at its first data line.
 */
#include "AttenTableFile.h"

#include "SetupStrings.h"

#include "common/Cp1251.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <QFile>
#include "common/SaveFile.h"

using namespace locsetup;

namespace
{

// The byte-order mark is tested first because marked text usually contains zero bytes too. Halving
// the byte count drops an odd last byte.
QString DecodeText(const QByteArray& bytes)
{
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // UTF-16 without the mark shows zero bytes in its Latin text.
    if (bytes.size() >= 2 && bytes.contains('\0'))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    return zk::Cp1251ToString(bytes.constData(), bytes.size());
}
} // namespace

void CAttenTableFile::Sort(std::vector<TAGAttenPoint>& points)
{
    const size_t n = points.size();
    // Written as pass + 1 < n because n - 1 would wrap round for an empty vector.
    for (size_t pass = 0; pass + 1 < n; ++pass) {
        bool swapped = false;
        // Each pass moves the largest remaining distance to the end, so later passes can stop
        // sooner: with four points, pass 1 compares pairs 0 and 1 only.
        for (size_t i = 0; i + 1 < n - pass; ++i) {
            if (points[i].fDist > points[i + 1].fDist) {
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

QChar CAttenTableFile::Separator(const QString& path)
{
    return path.right(4).compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0 ? QLatin1Char(';')
                                                                                    : QLatin1Char('|');
}

bool CAttenTableFile::Read(const QString& path, std::vector<TAGAttenPoint>* points)
{
    points->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = DecodeText(file.readAll());
    const QChar sep = Separator(path);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Starts at 1 to skip the title. The empty piece after the last line break has no separator
    // and ends the loop.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype at = line.indexOf(sep);
        if (at < 0)
            break;
        TAGAttenPoint p;
        p.fDist = float(zk::ParseDecimal(QStringView(line).left(at)));
        p.fAmp = float(zk::ParseDecimal(QStringView(line).mid(at + 1)));
        points->push_back(p);
    }
    return true;
}

QString CAttenTableFile::Format(const QString& title, const std::vector<TAGAttenPoint>& points, QChar separator)
{
    QString t = title;
    // Keeps the title's columns in line with the separator of the rows.
    if (separator == QLatin1Char(';'))
        t.replace(QLatin1Char('|'), QLatin1Char(';'));
    QString out = t + QStringLiteral("\r\n");
    for (const TAGAttenPoint& p : points)
        out += QString::asprintf("%.2f %c %.2f\r\n", double(p.fDist), char(separator.unicode()), double(p.fAmp));
    return out;
}

bool CAttenTableFile::Write(const QString& path, const std::vector<TAGAttenPoint>& points)
{
    const QString text = Format(zk::LoadString(IDS_ATT_FILE_TITLE), points, Separator(path));
    zk::CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const char bom[2] = {char(0xFF), char(0xFE)};
    file.write(bom, 2);
    // The size counts UTF-16 units of two bytes, hence the doubling.
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return file.commit();
}
