// The text of the kernel console as lines, with the console's size limit and its trimming rule.
// Sizes count characters as the console counts them: every line break takes two (CR LF).
//
// Writing a line appends it with a line break. Once the text would outgrow the limit, the part
// between the marked line and the middle of the text is replaced by one empty line, so that the
// start-up lines before the mark stay and the latest lines keep coming; without a mark nothing
// is removed, and whatever does not fit under the limit is cut off.
#pragma once

#include <QString>
#include <QStringList>

class CConsoleText
{
public:
    static constexpr int kDefaultLimit = 1000000;

    // What one write changed, for a view that mirrors the text: the lines
    // [nRemoveFirst, nRemoveEnd) were replaced by one empty line (nRemoveFirst < 0: nothing
    // removed), then strAppended was appended to the last line ('\n' starts a new line).
    struct Change {
        int nRemoveFirst = -1;
        int nRemoveEnd = -1;
        QString strAppended;
    };

    explicit CConsoleText(int limit = kDefaultLimit);

    // Appends text and a line break; with mark set, the line the text starts on becomes the
    // marked line. Line breaks inside text (CR LF, LF or CR) start new lines. True when the
    // whole line was taken, false when the limit cut it.
    bool WriteLine(const QString& text, bool mark, Change* change = nullptr);

    int GetLimit() const { return m_nLimit; }
    void SetLimit(int limit) { m_nLimit = limit; }
    // Number of lines; the last one is the open line new text goes to (empty after a write).
    int GetLineCount() const { return int(m_lines.size()); }
    const QString& GetLine(int index) const { return m_lines.at(index); }
    // Characters of the whole text, line breaks counting two.
    int GetLength() const { return m_nLength; }
    // Index the marked line was given (the line count when the marked text was written), 0 for
    // none.
    int GetMarkedLine() const { return m_nMarkedLine; }
    // The whole text with CR LF line breaks.
    QString GetText() const;

private:
    QStringList m_lines;
    int m_nLength = 0;
    int m_nLimit;
    int m_nMarkedLine = 0;
};
