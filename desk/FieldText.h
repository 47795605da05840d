// Whether an operator's text fits a fixed 8-bit text field of a record (common/TextField.h): the
// field keeps the text whole only when it comes back unchanged from the field's codec. A text the
// code page can carry fits in n-1 characters; any other is stored as raw UTF-16 and fits in
// (n-4)/2 code units.
#pragma once

#include <QString>

class CFieldText
{
public:
    // True when text has at most maxChars code units (no limit when maxChars < 0) and is kept
    // whole by a field of fieldBytes bytes.
    static bool Fits(const QString& text, int fieldBytes, int maxChars = -1);
    // The longest beginning of text that fits.
    static QString Fit(const QString& text, int fieldBytes, int maxChars = -1);
};
