// The page set-up dialog: the header and footer lines of the printed sheets on their own.
#pragma once

#include "platform/MsgBox.h"
#include "platform/Win.h"

#include <QDialog>
#include <QString>

class QLineEdit;

class CPageSetupDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_HEADER = 1146;
    static constexpr int IDC_FOOTER = 1147;

    explicit CPageSetupDlg(QWidget* parent = nullptr);

    // Opening: the texts, the two lines into the edits.
    void OnInitDialog();
    // IDOK (the lines are read back) or IDCANCEL.
    int DoModal();
    QWidget* Control(int id) const;

    QString m_strHeader;
    QString m_strFooter;

private:
    void OnOK();

    QLineEdit* m_pHeader = nullptr;
    QLineEdit* m_pFooter = nullptr;
};
