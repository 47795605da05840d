// The test protocol shown before it is saved and printed: the text, read only, with the buttons
// "Печать" (IDOK) and "Закрыть" (IDCANCEL).
#pragma once

#include "platform/MsgBox.h"
#include "platform/Win.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class CPreviewDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_TEXT = 1135;

    explicit CPreviewDlg(QWidget* parent = nullptr);

    // Opening: the texts and the protocol as the caller set it.
    void OnInitDialog();
    // IDOK (print) or IDCANCEL.
    int DoModal();
    QWidget* Control(int id) const;

    QString m_strText;

private:
    QPlainTextEdit* m_pText = nullptr;
};
