// The text tables the plot area exports (its graph and its time markers): a CSV file (cells
// separated by ";") when the file's name ends in ".csv" in any case, otherwise a text file of
// cells right-aligned in 20 characters separated by tabs; UTF-16 little-endian with the byte-order
// mark, written whole so that a failed write leaves no half file.
#pragma once

#include <QString>

#include <cstdint>

class CTableExport
{
public:
    static constexpr int kWidth = 20;

    // CSV when the last four characters of the path are ".csv", ignoring case.
    static bool IsCsvPath(const QString& path);

    explicit CTableExport(bool csv) : m_bCsv(csv) {}
    bool IsCsv() const { return m_bCsv; }
    QString Sep() const { return m_bCsv ? QStringLiteral(";") : QStringLiteral("\t"); }
    // The mode's cell forms: "%s" / "%20s", "%ld" / "%20ld", "%lu" / "%20lu", "%.3f" / "%20.3f".
    QString Text(const QString& s) const { return m_bCsv ? s : Padded(s); }
    QString Int(int64_t v) const { return Text(QString::number(v)); }
    QString Count(uint64_t v) const { return Text(QString::number(v)); }
    QString Real3(double v) const { return Text(QString::asprintf("%.3f", v)); }
    // The text-mode form, used in both modes where the table says so.
    static QString Padded(const QString& s) { return s.rightJustified(kWidth, QLatin1Char(' ')); }

    // Writes the byte-order mark and the text's UTF-16 code units unchanged; false when the file
    // cannot be written (an existing file then stays as it was).
    static bool WriteFile(const QString& path, const QString& text);

private:
    bool m_bCsv;
};
