/*
 * Runs a small modal dialog for one text. The caller sets m_nTime and m_strText before DoModal,
 * which loads them into the controls on each run; OnOk alone writes the text back, so after a
 * cancel m_strText still holds what the caller put there.
 */
#include "MarkerTextDlg.h"

#include "DeskStrings.h"
#include "FieldEdit.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"
#include "views/ViewStrings.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CMarkerTextDlg::CMarkerTextDlg(QWidget* parent) : QDialog(parent)
{
    m_pEdit = new CFieldEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_TEXT));
    m_pEdit->SetFieldLimit(TEXT_FIELD, MAX_TEXT);

    auto* ok = new QPushButton(zk::LoadString(viewstr::IDS_OK), this);
    ok->setObjectName(QString::number(IDOK));
    // Buttons in a QDialog are auto-default, so a focused OK would otherwise take Enter from the
    // hidden default button.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CMarkerTextDlg::OnOk);
    // The default button carries no command, so that Enter never ends the dialog by itself.
    auto* hidden = new QPushButton(this);
    hidden->setObjectName(QString::number(IDC_HIDDEN_DEFAULT));
    hidden->setDefault(true);
    hidden->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit);
    layout->addLayout(buttons);
}

int CMarkerTextDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMarkerTextDlg::OnInitDialog()
{
    QString caption = zk::LoadString(desk::IDS_MARKER_TEXT_TITLE);
    // The title string carries a "%d" for the time in seconds.
    setWindowTitle(caption.replace(QLatin1String("%d"), QString::number(m_nTime)));
    // Wide enough for the whole caption, drawn in the frame's bold font beside its buttons.
    setMinimumWidth(platform::CaptionRoom(windowTitle()));
    m_pEdit->SetText(m_strText);
    m_pEdit->setFocus();
}

void CMarkerTextDlg::OnOk()
{
    // The text is stored before accept ends the modal loop.
    m_strText = m_pEdit->Text();
    accept();
}
