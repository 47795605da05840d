// The two forms of the program's text exports and the helpers every export line is built with.
//
// The text form pads every item on the left to a fixed width (20 characters for most items) so the
// columns line up; the semicolon (CSV) form writes the same items without padding. Either way each
// item is followed by ";" and a line ends in CR LF. In the CSV form a text item that holds the
// separator, a double quote or a line break is written as a quoted field (quotes doubled), so that
// a standard CSV reader reads the table back as written.
//
// A line is built item by item against a page of the export parameter record: the page's switch
// (word 0) turns the whole line on or off, and item i (counted from 0) is written only when word
// i + 1 of the page is non-zero. A line of a page that is off is empty.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <ctime>

class CExportFormat
{
public:
    explicit CExportFormat(bool csv = false) : m_bCsv(csv) {}

    bool IsCsv() const { return m_bCsv; }

    // The form an output file gets: the semicolon form when the last four characters of its name
    // are ".csv" (ASCII letters in any case).
    static bool WantsCsv(const QString& path);

    // ---- items (each appends its text, without the separator) ----
    // A title or text item: "%20s" / "%s" (longer texts are written whole).
    void Text(QString& out, QStringView text) const;
    // An integer: "%20ld" / "%ld".
    void Int(QString& out, int64_t value) const;
    // A real with a number of decimals: "%20.Nf" / "%.Nf".
    void Real(QString& out, double value, int decimals) const;
    // The exponent form: "%20.2e" / "%.2e".
    void Exp(QString& out, double value) const;
    // A date or a time of day: "%14d.%02d.%02d" / "%04d.%02d.%02d", with ':' for the time.
    void Triple(QString& out, int a, int b, int c, char separator) const;
    // Microseconds with their tenth: "%20ld.%01d" / "%ld.%01d".
    void MicroTenth(QString& out, int64_t micro, int tenth) const;

    // A text item as a CSV field: quoted when it holds ';', '"', CR or LF.
    static void AppendCsvField(QString& out, QStringView text);

    // ---- helpers of the frame ----
    // Empty when switches[0] is 0; otherwise field i followed by the separator for every i below
    // count whose switches[i + 1] is non-zero, then CR LF.
    static QString JoinEnabledFields(const QStringList& fields, int count, const int32_t* switches, QChar separator);
    // Every field followed by the separator, then CR LF.
    static QString JoinFields(const QStringList& fields, int count, QChar separator);
    // The local time of a count of seconds since 1970 with the year field (years since 1900)
    // lowered by 100 when it is 100 or more, so that 2000-2099 print as two digits. False when the
    // time cannot be converted (out is then left as it was).
    static bool GetLocalTm(int64_t seconds, std::tm* out);

    // One export line under construction: items are offered in column order and only those the page
    // selects are written, each followed by ";"; End adds CR LF. Nothing is written while the page is
    // off (or absent).
    class CLine
    {
    public:
        CLine(const CExportFormat& format, QString& line) : m_Format(format), m_Line(line) {}

        // Starts a line of a page: words[0] the page switch, words[1..63] the item switches; null for
        // no page. The line text is emptied.
        void Begin(const int32_t* words);
        bool IsOn() const { return m_bOn; }
        // Whether the next item will be written (so that an expensive value may be skipped).
        bool NextOn() const { return m_bOn && m_nItem < 63 && m_pWords[m_nItem + 1] != 0; }

        void Text(QStringView text);
        void Int(int64_t value);
        void Real(double value, int decimals);
        void Exp(double value);
        void Triple(int a, int b, int c, char separator);
        void MicroTenth(int64_t micro, int tenth);
        // Ends the line with CR LF (when the page is on).
        void End();

    private:
        // Whether the current item is written; advances to the next item either way.
        bool Take();
        void Separator() { m_Line.append(QLatin1Char(';')); }

        const CExportFormat& m_Format;
        QString& m_Line;
        const int32_t* m_pWords = nullptr;
        bool m_bOn = false;
        int m_nItem = 0;
    };

private:
    // Appends ASCII text padded on the left to width (no padding in the CSV form).
    void Padded(QString& out, const char* text, int length, int width) const;

    bool m_bCsv;
};
