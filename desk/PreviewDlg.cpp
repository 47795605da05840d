/*
 * Shows a read-only text and asks whether to go on with printing. The caller puts the text into
 * m_strText and calls DoModal, which fills the controls through OnInitDialog and maps the answer
 * to IDOK or IDCANCEL. Nothing is printed here; the print button just accepts the dialog.
 */
#include "PreviewDlg.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPreviewDlg::CPreviewDlg(QWidget* parent) : QDialog(parent)
{
    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName(QString::number(IDC_TEXT));
    m_pText->setReadOnly(true);
    // Long lines fold at the edge of the edit, so no sideways scrolling is needed.
    m_pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* print = new QPushButton(this);
    print->setObjectName(QString::number(IDOK));
    print->setDefault(true);
    auto* close = new QPushButton(this);
    close->setObjectName(QString::number(IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 440);
}

QWidget* CPreviewDlg::Control(int id) const
{
    // Relies on the object names given in the constructor, which are the ids as decimal text.
    return findChild<QWidget*>(QString::number(id));
}

void CPreviewDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(prn::IDS_PREVIEW_CAPTION));
    qobject_cast<QPushButton*>(Control(IDOK))->setText(zk::LoadString(prn::IDS_PREVIEW_PRINT));
    qobject_cast<QPushButton*>(Control(IDCANCEL))->setText(zk::LoadString(prn::IDS_PREVIEW_CLOSE));
    // The text as it will be saved; the edit shows its CR LF line ends as line breaks.
    QString shown = m_strText;
    // Changes the local copy only; m_strText keeps its own line ends.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_pText->setPlainText(shown);
}

int CPreviewDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
