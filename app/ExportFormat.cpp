/*
 * Turns numbers and texts into the characters of an export line, in a padded text form or an
 * unpadded semicolon form chosen by one flag. Numbers are first written to a stack buffer, then
 * appended to the caller's string. CLine sits on top: Begin takes a page of switches, each item
 * call asks Take whether to write and moves on one position, and End closes the line. Items must
 * therefore be offered in column order, including those switched off.
 */
#include "ExportFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace
{

// Room for any real in the fixed form (the largest double has 309 integer digits).
constexpr int kNumberRoom = 400;

// std::to_chars writes no terminating zero, so callers must use the returned length; an int64_t
// needs at most 20 characters, sign included.
int FormatInt(char* buf, int64_t value)
{
    const auto r = std::to_chars(buf, buf + kNumberRoom, value);
    return int(r.ptr - buf);
}

int FormatReal(char* buf, double value, std::chars_format form, int decimals)
{
    // std::to_chars ignores the locale, so the decimal mark is a point whatever the system
    // language: 1.5 with 3 decimals in the fixed form gives 1.500.
    const auto r = std::to_chars(buf, buf + kNumberRoom, value, form, decimals);
    if (r.ec != std::errc())
        return std::snprintf(buf, kNumberRoom, "%.*f", decimals, value);
    return int(r.ptr - buf);
}

} // namespace

bool CExportFormat::WantsCsv(const QString& path)
{
    return path.size() >= 4 && path.right(4).compare(QLatin1String(".csv"), Qt::CaseInsensitive) == 0;
}

void CExportFormat::Padded(QString& out, const char* text, int length, int width) const
{
    // A long item is never cut: at width 20, 5 characters get 15 spaces and 23 characters get
    // none.
    if (!m_bCsv && length < width)
        out.append(QString(width - length, QLatin1Char(' ')));
    out.append(QLatin1String(text, length));
}

void CExportFormat::Text(QString& out, QStringView text) const
{
    if (m_bCsv) {
        AppendCsvField(out, text);
        return;
    }
    if (text.size() < 20)
        out.append(QString(20 - text.size(), QLatin1Char(' ')));
    out.append(text);
}

void CExportFormat::Int(QString& out, int64_t value) const
{
    char buf[kNumberRoom];
    Padded(out, buf, FormatInt(buf, value), 20);
}

void CExportFormat::Real(QString& out, double value, int decimals) const
{
    char buf[kNumberRoom];
    Padded(out, buf, FormatReal(buf, value, std::chars_format::fixed, decimals), 20);
}

void CExportFormat::Exp(QString& out, double value) const
{
    char buf[kNumberRoom];
    Padded(out, buf, FormatReal(buf, value, std::chars_format::scientific, 2), 20);
}

void CExportFormat::Triple(QString& out, int a, int b, int c, char separator) const
{
    // "%14d%c%02d%c%02d" or "%04d%c%02d%c%02d", without the C library's formatter.
    char buf[3 * 16 + 32];
    char* p = buf;
    auto number = [&](int v, int width, char fill) {
        char digits[kNumberRoom];
        const int n = FormatInt(digits, v);
        const bool negative = v < 0;
        // The sign goes before the zeros and counts towards the width, as in printf: -5 at width 4
        // has n = 2, so two zeros follow the sign and the result is -005.
        if (fill == '0' && negative)
            *p++ = '-';
        for (int i = n; i < width; ++i)
            *p++ = fill;
        const int skip = fill == '0' && negative ? 1 : 0;
        std::memcpy(p, digits + skip, size_t(n - skip));
        p += n - skip;
    };
    // The text form is again 20 wide (14 + 1 + 2 + 1 + 2); 24, 3, 7 with '.' gives 0024.03.07 in
    // the CSV form.
    number(a, m_bCsv ? 4 : 14, m_bCsv ? '0' : ' ');
    *p++ = separator;
    number(b, 2, '0');
    *p++ = separator;
    number(c, 2, '0');
    out.append(QLatin1String(buf, int(p - buf)));
}

void CExportFormat::MicroTenth(QString& out, int64_t micro, int tenth) const
{
    char buf[kNumberRoom];
    // Only the whole part is padded, so 1234 and 5 give 16 spaces and 1234.5, 22 characters in
    // all; the digits are copied out before buf is used again.
    Padded(out, buf, FormatInt(buf, micro), 20);
    out.append(QLatin1Char('.'));
    // "%01d": one digit at least; the value is a byte divided by 10, so at most 25.
    const int n = FormatInt(buf, tenth);
    out.append(QLatin1String(buf, n));
}

void CExportFormat::AppendCsvField(QString& out, QStringView text)
{
    bool quote = false;
    for (QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    if (!quote) {
        out.append(text);
        return;
    }
    out.append(QLatin1Char('"'));
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            out.append(QLatin1Char('"'));
        out.append(c);
    }
    out.append(QLatin1Char('"'));
}

QString CExportFormat::JoinEnabledFields(const QStringList& fields, int count, const int32_t* switches,
                                         QChar separator)
{
    // The array must hold count + 1 words; a page that is on with no item selected still gives a
    // bare CR LF.
    if (!switches || switches[0] == 0)
        return QString();
    QString line;
    for (int i = 0; i < count && i < fields.size(); ++i)
        if (switches[i + 1] != 0) {
            line.append(fields[i]);
            line.append(separator);
        }
    line.append(QLatin1String("\r\n"));
    return line;
}

QString CExportFormat::JoinFields(const QStringList& fields, int count, QChar separator)
{
    QString line;
    for (int i = 0; i < count && i < fields.size(); ++i) {
        line.append(fields[i]);
        line.append(separator);
    }
    line.append(QLatin1String("\r\n"));
    return line;
}

bool CExportFormat::GetLocalTm(int64_t seconds, std::tm* out)
{
    const std::time_t t = std::time_t(seconds);
    // Converted into a local copy first, so a failure leaves the caller's value alone; 2024
    // arrives as 124 and leaves as 24, while 1999 stays 99.
    std::tm local{};
    if (!out || !localtime_r(&t, &local))
        return false;
    if (local.tm_year >= 100)
        local.tm_year -= 100;
    *out = local;
    return true;
}

// ---- CLine ------------------------------------------------------------------------------------

void CExportFormat::CLine::Begin(const int32_t* words)
{
    m_Line.resize(0); // keeps its room for the next line
    // Only the pointer is kept, so the page must stay alive, with its 64 words, until the last
    // item is offered.
    m_pWords = words;
    m_bOn = words && words[0] != 0;
    m_nItem = 0;
}

bool CExportFormat::CLine::Take()
{
    // Read before the count moves. A switched-off item still uses up its position, or later items
    // would test the wrong word.
    const bool on = NextOn();
    ++m_nItem;
    return on;
}

void CExportFormat::CLine::Text(QStringView text)
{
    if (Take()) {
        m_Format.Text(m_Line, text);
        Separator();
    }
}

void CExportFormat::CLine::Int(int64_t value)
{
    if (Take()) {
        m_Format.Int(m_Line, value);
        Separator();
    }
}

void CExportFormat::CLine::Real(double value, int decimals)
{
    if (Take()) {
        m_Format.Real(m_Line, value, decimals);
        Separator();
    }
}

void CExportFormat::CLine::Exp(double value)
{
    if (Take()) {
        m_Format.Exp(m_Line, value);
        Separator();
    }
}

void CExportFormat::CLine::Triple(int a, int b, int c, char separator)
{
    if (Take()) {
        m_Format.Triple(m_Line, a, b, c, separator);
        Separator();
    }
}

void CExportFormat::CLine::MicroTenth(int64_t micro, int tenth)
{
    if (Take()) {
        m_Format.MicroTenth(m_Line, micro, tenth);
        Separator();
    }
}

void CExportFormat::CLine::End()
{
    if (m_bOn)
        m_Line.append(QLatin1String("\r\n"));
}
