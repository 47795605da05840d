/*
 * A modal viewer for one block of text. The caller fills m_strText before DoModal, which has
 * OnInitDialog copy it into the edit and then blocks in exec until the dialog closes. The text is
 * not read back.
 */
#include "HardInfoDlg.h"

#include "common/ModuleStrings.h"
#include "location/setup/SetupStrings.h"
#include "platform/MsgBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

CHardInfoDlg::CHardInfoDlg(QWidget* parent) : QDialog(parent)
{
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_TEXT));
    m_pEdit->setReadOnly(true);
    // Read-only, but with a caret that moves through the text.
    m_pEdit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Long lines stay whole and are reached by the horizontal scroll bar.
    m_pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit);
    resize(480, 320);
}

int CHardInfoDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CHardInfoDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(locsetup::IDS_INFO_CAPTION));
    m_pEdit->setPlainText(m_strText);
    QTextCursor c = m_pEdit->textCursor();
    // Moving without KeepAnchor also drops the selection.
    c.movePosition(QTextCursor::Start);
    m_pEdit->setTextCursor(c);
    m_pEdit->setFocus();
}
