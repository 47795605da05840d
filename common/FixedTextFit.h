// Whether a fixed text field keeps a text whole (the field's forms: TextField.h). A text that does
// not fit is stored cut, and a name cut names something else: the places where the operator gives
// such a name ask first.
#pragma once

#include "TextField.h"

#include <QByteArray>
#include <QString>

// True when the n-byte field gives the text (up to its first zero unit) back whole: as ANSI at most
// n-1 bytes, as raw UTF-16 at most (n-4)/2 code units.
inline bool FitsFixedText(const QString& text, int n)
{
    const qsizetype zero = text.indexOf(QChar(0));
    const QString whole = zero < 0 ? text : text.left(zero);
    if (n < 2)
        return whole.isEmpty();
    QByteArray field(n, '\0');
    CopyWideToAnsi(whole, field.data(), n);
    return CopyAnsiToWide(field.constData(), n) == whole;
}
