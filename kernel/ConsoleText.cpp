#include "ConsoleText.h"

#include <algorithm>

namespace
{

// Splits a text at its line breaks (CR LF, LF or CR).
QStringList SplitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

CConsoleText::CConsoleText(int limit) : m_lines{QString()}, m_nLimit(limit) {}

QString CConsoleText::GetText() const
{
    return m_lines.join(QStringLiteral("\r\n"));
}

bool CConsoleText::WriteLine(const QString& text, bool mark, Change* change)
{
    if (change)
        *change = Change();

    // The line as pieces between line breaks; it always ends with a break (an empty last piece).
    QStringList pieces = SplitLines(text);
    pieces.append(QString());
    int lineLength = 0;
    for (const QString& p : pieces)
        lineLength += int(p.size());
    lineLength += 2 * int(pieces.size() - 1);

    int n = GetLineCount();
    if (mark)
        m_nMarkedLine = n;

    // Trim between the marked line and the middle of the text when the line would not fit.
    if (qint64(lineLength) + m_nLength + 2 > m_nLimit && m_nMarkedLine >= 1 && m_nMarkedLine <= n - 1) {
        const int first = std::min(m_nMarkedLine, n / 2);
        const int end = std::max(m_nMarkedLine, n / 2);
        // An empty range would only insert another empty line and free nothing.
        if (first < end) {
            int removed = 0;
            for (int i = first; i < end; ++i)
                removed += int(m_lines.at(i).size()) + 2;
            m_lines.erase(m_lines.begin() + first, m_lines.begin() + end);
            m_lines.insert(first, QString());
            m_nLength += 2 - removed;
            if (change) {
                change->nRemoveFirst = first;
                change->nRemoveEnd = end;
            }
        }
    }

    // Append what fits under the limit.
    int room = m_nLimit - m_nLength;
    bool whole = true;
    QString appended;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            if (room < 2) {
                whole = false;
                break;
            }
            room -= 2;
            m_nLength += 2;
            m_lines.append(QString());
            appended += QLatin1Char('\n');
        }
        const QString& piece = pieces.at(i);
        const int take = std::clamp(room, 0, int(piece.size()));
        m_lines.last() += piece.left(take);
        appended += piece.left(take);
        m_nLength += take;
        room -= take;
        if (take < piece.size()) {
            whole = false;
            break;
        }
    }
    if (change)
        change->strAppended = appended;
    return whole;
}
