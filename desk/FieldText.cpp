#include "FieldText.h"

#include "common/TextField.h"

#include <QByteArray>

bool CFieldText::Fits(const QString& text, int fieldBytes, int maxChars)
{
    if (maxChars >= 0 && text.size() > maxChars)
        return false;
    if (fieldBytes < 2 || text.contains(QChar(0)))
        return false; // no room at all, or a text the field would end early
    QByteArray field(fieldBytes, '\0');
    CopyWideToAnsi(text, field.data(), fieldBytes);
    return CopyAnsiToWide(field.constData(), fieldBytes) == text;
}

QString CFieldText::Fit(const QString& text, int fieldBytes, int maxChars)
{
    if (Fits(text, fieldBytes, maxChars))
        return text;
    // Fitting shrinks monotonically with the length (a shorter beginning never needs more room),
    // so the longest fitting beginning is found by bisection.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (Fits(text.left(mid), fieldBytes, maxChars))
            lo = mid;
        else
            hi = mid - 1;
    }
    QString result = text.left(lo);
    // Never end inside a surrogate pair.
    if (!result.isEmpty() && result.back().isHighSurrogate())
        result.chop(1);
    return result;
}
