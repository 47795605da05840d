#include "TextField.h"

#include "Cp1251.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

namespace
{

// Decodes an n-byte field with a caller buffer of m units in mind (n >= 2, m >= 2) into out,
// which has room for min(m - 1, n) units; returns the number of units (no terminator written).
bool IsRawField(const uint8_t* f, int n)
{
    return f[n - 2] == 0x01 && f[n - 1] == 0x01;
}

int DecodeField(const uint8_t* f, int n, int m, char16_t* out)
{
    if (IsRawField(f, n)) {
        // Raw UTF-16: never read into the mark.
        const int maxUnits = std::min(m / 2 - 1, (n - 2) / 2);
        int count = 0;
        for (; count < maxUnits; ++count) {
            const char16_t unit = char16_t(f[2 * count] | (f[2 * count + 1] << 8));
            if (unit == 0)
                break;
            out[count] = unit;
        }
        return count;
    }
    // ANSI: up to the first zero byte, or the whole field when it has none.
    const void* zero = std::memchr(f, 0, size_t(n));
    const int len = std::min(zero ? int(static_cast<const uint8_t*>(zero) - f) : n, m - 1);
    for (int i = 0; i < len; ++i)
        out[i] = zk::Cp1251ToUnicode(f[i]);
    return len;
}

void EncodeField(QStringView text, void* field, int n)
{
    auto* f = static_cast<uint8_t*>(field);
    std::memset(f, 0, size_t(n));
    bool lossless = false;
    const QByteArray ansi = zk::StringToCp1251(text, &lossless);
    if (lossless) {
        std::memcpy(f, ansi.constData(), size_t(std::min<qsizetype>(ansi.size(), n - 1)));
        return;
    }
    // Raw UTF-16; the zero unit after the text is left by the clearing above.
    const qsizetype units = std::min<qsizetype>(text.size(), std::max(0, (n - 4) / 2));
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = text[i].unicode();
        f[2 * i] = uint8_t(unit & 0xFF);
        f[2 * i + 1] = uint8_t(unit >> 8);
    }
    f[n - 2] = 0x01;
    f[n - 1] = 0x01;
}

// The text up to its first zero unit (the extent a zero-terminated text would have).
QStringView UpToZero(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? QStringView(text) : QStringView(text).left(zero);
}

int CompareUnits(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Whether the file starts with the UTF-16 byte-order mark; the position is kept at p.
bool StartsWithMark(QFile* file, qint64 p)
{
    char mark[2] = {};
    const bool marked =
        file->seek(0) && file->read(mark, 2) == 2 && uint8_t(mark[0]) == 0xFF && uint8_t(mark[1]) == 0xFE;
    file->seek(p);
    return marked;
}

// One line as ReadTextLineEx reads it; *textStart receives the file position the returned text
// starts at (after a skipped byte-order mark).
int ReadLine(QFile* file, char16_t* buffer, int m, int* kindOut, qint64* textStart)
{
    if (!file || !buffer)
        return 0;
    if (m < 2) {
        if (m == 1)
            buffer[0] = 0;
        return 0;
    }
    const qint64 p = file->pos();
    const bool marked = p == 0 ? SkipUnicodeBOM(file) != 0 : StartsWithMark(file, p);
    const qint64 wideStart = file->pos();

    // As UTF-16 units, up to and including the line feed.
    int count = 0;
    bool loneByte = false;
    while (count < m - 1) {
        char lo = 0, hi = 0;
        if (!file->getChar(&lo))
            break;
        if (!file->getChar(&hi)) {
            // The file ends inside a unit: leave the byte for the ANSI reading.
            file->ungetChar(lo);
            loneByte = true;
            break;
        }
        const char16_t unit = char16_t(uint8_t(lo) | (uint8_t(hi) << 8));
        buffer[count++] = unit;
        if (unit == u'\n')
            break;
    }
    buffer[count] = 0;
    if (count == 0 && !loneByte)
        return 0;

    // A file that starts with the byte-order mark is UTF-16 throughout: a line of Cyrillic
    // letters alone has no zero byte and would otherwise pass for ANSI.
    const int kind = count == 0 ? 1 : (marked ? 2 : GetTextKind(buffer));
    if (kindOut)
        *kindOut = kind;
    if (kind == 2) {
        if (textStart)
            *textStart = wideStart;
        return 1;
    }

    // ANSI: read the same line again as bytes, up to and including the line feed.
    if (!file->seek(wideStart))
        return 0;
    int n = 0;
    while (n < m - 1) {
        char c = 0;
        if (!file->getChar(&c))
            break;
        buffer[n++] = zk::Cp1251ToUnicode(uint8_t(c));
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    if (textStart)
        *textStart = wideStart;
    return n > 0 ? 1 : 0;
}

} // namespace

// ---- Fixed text fields --------------------------------------------------------------------

void CopyWideToAnsi(const char16_t* text, void* field, int n)
{
    if (!text || !field || n < 2)
        return;
    EncodeField(QStringView(text, qsizetype(std::char_traits<char16_t>::length(text))), field, n);
}

void CopyWideToAnsi(const QString& text, void* field, int n)
{
    if (!field || n < 2)
        return;
    EncodeField(UpToZero(text), field, n);
}

void CopyAnsiToWide(const void* field, char16_t* text, int n, int m)
{
    if (!field || !text || n < 2 || m < 2)
        return;
    const int count = DecodeField(static_cast<const uint8_t*>(field), n, m, text);
    text[count] = 0;
}

void TerminateFixedText(void* field, int n)
{
    if (!field || n < 2)
        return;
    auto* f = static_cast<uint8_t*>(field);
    if (!IsRawField(f, n))
        f[n - 1] = 0;
}

QString CopyAnsiToWide(const void* field, int n, int m)
{
    QString text;
    if (!field || n < 2 || m < 2)
        return text;
    text.resize(std::min(m - 1, n));
    const int count =
        DecodeField(static_cast<const uint8_t*>(field), n, m, reinterpret_cast<char16_t*>(text.data()));
    text.resize(count);
    return text;
}

namespace
{
int CompareDecoded(const void* field, QStringView text, int n)
{
    char16_t buffer[260] = {};
    CopyAnsiToWide(field, buffer, n, 260);
    return CompareUnits(QStringView(buffer, qsizetype(std::char_traits<char16_t>::length(buffer))), text);
}
} // namespace

int CompareFixedText(const void* field, const char16_t* text, int n)
{
    return CompareDecoded(
        field, text ? QStringView(text, qsizetype(std::char_traits<char16_t>::length(text))) : QStringView(),
        n);
}

int CompareFixedText(const void* field, const QString& text, int n)
{
    return CompareDecoded(field, UpToZero(text), n);
}

// ---- Text files -----------------------------------------------------------------------------

int WriteUnicodeBOM(QFile* file)
{
    // Only at the start of an empty file: a mark written over existing text would destroy it.
    if (!file || file->pos() != 0 || file->size() != 0)
        return 0;
    return file->write("\xFF\xFE", 2) == 2 ? 1 : 0;
}

int SkipUnicodeBOM(QFile* file)
{
    if (!file || file->pos() != 0)
        return 0;
    char mark[2] = {};
    if (file->read(mark, 2) == 2 && uint8_t(mark[0]) == 0xFF && uint8_t(mark[1]) == 0xFE)
        return 1;
    file->seek(0);
    return 0;
}

int GetTextKind(const char16_t* buffer)
{
    if (!buffer)
        return 0;
    // Byte length up to the first zero byte (little-endian order) against the unit length.
    size_t units = 0, bytes = 0;
    bool zeroByteSeen = false;
    for (; buffer[units] != 0; ++units) {
        if (zeroByteSeen)
            continue;
        const char16_t unit = buffer[units];
        if ((unit & 0xFF) == 0) {
            zeroByteSeen = true;
            continue;
        }
        ++bytes;
        if ((unit >> 8) == 0)
            zeroByteSeen = true;
        else
            ++bytes;
    }
    return bytes == 2 * units ? 1 : 2;
}

int ReadTextLineEx(QFile* file, char16_t* buffer, int m, int* kind)
{
    return ReadLine(file, buffer, m, kind, nullptr);
}

int ReadTextLine(QFile* file, char16_t* buffer, int m)
{
    return ReadLine(file, buffer, m, nullptr, nullptr);
}

int ReadTextField(QFile* file, char16_t* buffer, int m, char16_t separator)
{
    int kind = 0;
    qint64 textStart = 0;
    const int result = ReadLine(file, buffer, m, &kind, &textStart);
    if (!result)
        return result;
    for (int i = 0; buffer[i] != 0; ++i) {
        if (buffer[i] == separator) {
            buffer[i] = 0;
            // One byte per character in ANSI text (a single-byte code page), two in UTF-16.
            file->seek(textStart + qint64(i + 1) * kind);
            break;
        }
    }
    return result;
}

// ---- Numbers --------------------------------------------------------------------------------

namespace zk
{

double ParseDecimal(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    std::string ascii;
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        ascii.push_back(char(text[i].unicode()));
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-'))
            return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace zk

// ---- Hit-list sorting -----------------------------------------------------------------------

int CompareListItems(LPARAM lParam1, LPARAM lParam2, const TAGListSort* pSort)
{
    if (!pSort || !pSort->pList)
        return 0;
    const int item1 = pSort->pList->FindItem(lParam1);
    const int item2 = pSort->pList->FindItem(lParam2);
    if (item1 < 0 || item2 < 0)
        return 0;
    const QString text1 = pSort->pList->GetItemText(item1, pSort->nColumn);
    const QString text2 = pSort->pList->GetItemText(item2, pSort->nColumn);

    auto byNumber = [](double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); };
    int result = 0;
    switch (pSort->nParam) {
    case 0: // record number: the item data
        result = lParam1 < lParam2 ? -1 : (lParam1 > lParam2 ? 1 : 0);
        break;
    case 1:
    case 2:
    case 4:
    case 19:
        result = CompareUnits(UpToZero(text1), UpToZero(text2));
        break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        if (text1.isEmpty() || text2.isEmpty() || text1.contains(u'*') || text2.contains(u'*'))
            result = CompareUnits(UpToZero(text1), UpToZero(text2));
        else
            result = byNumber(zk::ParseDecimal(text1), zk::ParseDecimal(text2));
        break;
    default:
        result = byNumber(zk::ParseDecimal(text1), zk::ParseDecimal(text2));
        break;
    }
    return pSort->bAscending ? result : -result;
}

// ---- Integer geometry -----------------------------------------------------------------------

namespace
{
int32_t Negate(int32_t v)
{
    return int32_t(0u - uint32_t(v));
}
} // namespace

ZPOINT RotateQuarter(ZPOINT point, int clockwise)
{
    if (clockwise)
        return ZPOINT{point.y, Negate(point.x)};
    return ZPOINT{Negate(point.y), point.x};
}

double PointDistance2(const ZPOINT& p, const ZPOINT& q)
{
    const double dy = double(p.y) - double(q.y);
    const double dx = double(p.x) - double(q.x);
    return dy * dy + dx * dx;
}

void OrderQuadCorners(ZPOINT* p)
{
    if (!p)
        return;
    // A corner lying on the segment between two others decides the order by itself.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) {
                if (i == j || i == k || j == k)
                    continue;
                if (OrientationSign(p[i], p[j], p[k]) != 0 || !PointOnSegment(p[i], p[j], p[k]))
                    continue;
                const bool keep =
                    ((i == 0 || i == 2) && j == 1 && k == 3) || ((i == 1 || i == 3) && j == 0 && k == 2);
                if (keep)
                    return;
                if (((i == 0 || i == 1) && j == 2) || ((i == 2 || i == 3) && k == 1))
                    std::swap(p[1], p[2]);
                else
                    std::swap(p[2], p[3]);
                return;
            }
        }
    }
    auto crossing = [p] {
        return SegmentsIntersect(p[0], p[3], p[1], p[2]) || SegmentsIntersect(p[0], p[1], p[3], p[2]);
    };
    if (!crossing())
        return;
    std::swap(p[2], p[3]);
    if (crossing())
        std::swap(p[1], p[2]);
}
