/*
 * Shows m_strText in a read-only box; the text is copied in when the dialog opens, so the caller
 * sets it before DoModal, and Cancel stays hidden.
 */
#include "InfoTextDlg.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CInfoTextDlg::CInfoTextDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    auto* text = Add(1097, new QPlainTextEdit(this));
    text->setReadOnly(true);
    text->setMinimumSize(420, 120);
    top->addWidget(text);
    top->addWidget(MakeOkCancel());
    Control(2)->hide();
}

void CInfoTextDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(locsetup::IDS_INFO_CAPTION));
    SetText(1097, m_strText);
}
