// Dialog data exchange of the criterion dialogs: numbers read from edit controls with the class
// library's parse and range checks and messages, and the text forms numbers are shown in. A failed
// check shows its message, selects the edit's text and gives it the focus.
#pragma once

#include <QString>

#include <cstdint>

class QButtonGroup;
class QLineEdit;

class CDlgExchange
{
public:
    // Whole numbers: leading and trailing blanks allowed, an optional sign, decimal digits.
    static bool ReadUInt(QLineEdit* edit, uint32_t min, uint32_t max, uint32_t* value);
    static bool ReadInt(QLineEdit* edit, int32_t* value); // no range check
    // Reals as the C library reads them ('.' as the decimal point, an exponent allowed), the whole
    // text being the number (blanks around it allowed).
    static bool ReadDouble(QLineEdit* edit, double min, double max, double* value);
    static bool ReadFloat(QLineEdit* edit, float min, float max, float* value);

    // A radio group's selection by button id: -1 checks none.
    static void SetRadio(QButtonGroup* group, int id);
    // The id of the checked button, -1 when none is checked.
    static int GetRadio(const QButtonGroup* group);

    // Texts of numbers as the edits show them: reals with up to 15 (double) or 6 (float)
    // significant digits.
    static QString FormatDouble(double value);
    static QString FormatFloat(float value);

    // The class library's messages.
    static QString IntRangeText(int64_t min, int64_t max);
    static QString RealRangeText(double min, double max, int digits);
    static QString IntParseText();
    static QString RealParseText();

    // A whole number at the start of text as the C library's atoi reads it (leading blanks, a
    // sign, digits; the rest ignored; 0 without digits), kept within 32 bits.
    static int LeadingInt(const QString& text);
    // Parses text as a whole number; false when it is none or beyond 64 bits.
    static bool ParseInt64(const QString& text, int64_t* value);
    // Parses text as a real; false when it is none.
    static bool ParseReal(const QString& text, double* value);

private:
    static bool Fail(QLineEdit* edit, const QString& message);
};
