// A multi-line edit whose text always fits a fixed text field of a record (and, optionally, a
// number of characters): typing or pasting beyond the room left keeps what fits and beeps, as an
// edit with a text limit does.
#pragma once

#include <QPlainTextEdit>

class CFieldEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CFieldEdit(QWidget* parent = nullptr);
    // The field's size in bytes and the most characters (-1: no character limit). A text
    // already in the edit is cut to fit.
    void SetFieldLimit(int fieldBytes, int maxChars = -1);
    QString Text() const { return toPlainText(); }
    // Shows text, cut to what fits.
    void SetText(const QString& text);

private:
    void OnTextChanged();
    void Replace(const QString& text, int cursor);

    int m_nFieldBytes = 0; // 0: no limit
    int m_nMaxChars = -1;
    QString m_strLast; // the last text that fitted
};
