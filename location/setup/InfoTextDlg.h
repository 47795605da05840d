// A read-only text in a small dialog (the caption of the program's information dialog).
#pragma once

#include "IdDialog.h"

class CInfoTextDlg : public CIdDialog
{
    Q_OBJECT
public:
    explicit CInfoTextDlg(QWidget* parent = nullptr);
    void OnInitDialog() override;
    QString m_strText;
};
