/*
 * A multi-line edit that never keeps text its fixed field cannot hold. CFieldText judges each
 * change, m_strLast holds the last accepted text, and OnTextChanged compares the new text with it
 * to find what was inserted, then trims or undoes it. Text set by code goes through SetText and
 * Replace instead, without a beep.
 */
#include "FieldEdit.h"

#include "FieldText.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

CFieldEdit::CFieldEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &CFieldEdit::OnTextChanged);
}

void CFieldEdit::SetFieldLimit(int fieldBytes, int maxChars)
{
    m_nFieldBytes = fieldBytes;
    m_nMaxChars = maxChars;
    SetText(toPlainText());
}

void CFieldEdit::SetText(const QString& text)
{
    const QString fitted = m_nFieldBytes ? CFieldText::Fit(text, m_nFieldBytes, m_nMaxChars) : text;
    Replace(fitted, int(fitted.size()));
}

void CFieldEdit::Replace(const QString& text, int cursor)
{
    {
        // Without the blocker setPlainText would re-enter OnTextChanged, so m_strLast is brought
        // up to date by hand below.
        const QSignalBlocker block(this);
        setPlainText(text);
        QTextCursor c = textCursor();
        c.setPosition(cursor);
        setTextCursor(c);
    }
    m_strLast = text;
}

void CFieldEdit::OnTextChanged()
{
    const QString text = toPlainText();
    if (!m_nFieldBytes || CFieldText::Fits(text, m_nFieldBytes, m_nMaxChars)) {
        m_strLast = text;
        return;
    }
    // An insertion just before the cursor keeps as much of the inserted text as fits; any other
    // change that does not fit is undone.
    const int end = textCursor().position();
    const int added = int(text.size() - m_strLast.size());
    const int start = end - added;
    // Taking the insertion out must give back m_strLast; replacing a selection fails this test.
    if (added <= 0 || start < 0 || text.left(start) + text.mid(end) != m_strLast) {
        Replace(m_strLast, int(std::min<qsizetype>(start < 0 ? 0 : start, m_strLast.size())));
        QApplication::beep();
        return;
    }
    // With a limit of 5 characters, "XYZ" pasted into "abcd" after "ab" gives start 2, lo 1 and
    // "abXcd".
    const QString head = text.left(start), inserted = text.mid(start, added), tail = text.mid(end);
    int lo = 0, hi = added; // the longest part of the insertion that fits
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (CFieldText::Fits(head + inserted.left(mid) + tail, m_nFieldBytes, m_nMaxChars))
            lo = mid;
        else
            hi = mid - 1;
    }
    // Half a surrogate pair is no character, so the cut moves before it.
    if (lo > 0 && inserted[lo - 1].isHighSurrogate())
        --lo;
    Replace(head + inserted.left(lo) + tail, start + lo);
    QApplication::beep();
}
