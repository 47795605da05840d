// Shows a read-only, multi-line text: the system information of a measured-data or oscillogram
// file, or the version a settings file was saved with.
#pragma once

#include "platform/Win.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class CHardInfoDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_TEXT = 1097;

    explicit CHardInfoDlg(QWidget* parent = nullptr);

    // IDCANCEL when closed (Escape or the close box); the dialog has no buttons.
    int DoModal();
    // Opening: caption, the text, the caret at its start with nothing selected.
    void OnInitDialog();

    QString m_strText;

private:
    QPlainTextEdit* m_pEdit = nullptr;
};
