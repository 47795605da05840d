/*
 * Edits two lines of text in a small modal dialog. The constructor creates the controls without
 * captions and names each one by its decimal id, which is how Control finds it again. DoModal
 * calls OnInitDialog to load the captions and copy the two strings into the edits, then runs the
 * dialog. The strings change only when OK is pressed, so the caller sets them before DoModal and
 * reads them afterwards.
 */
#include "PageSetupDlg.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "views/ViewStrings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPageSetupDlg::CPageSetupDlg(QWidget* parent) : QDialog(parent)
{
    auto* group = new QGroupBox(this);
    // The numeric names here must match the ids OnInitDialog looks up, since it uses the found
    // widgets without a null check.
    group->setObjectName(QStringLiteral("28060"));
    m_pHeader = new QLineEdit(group);
    m_pHeader->setObjectName(QString::number(IDC_HEADER));
    m_pFooter = new QLineEdit(group);
    m_pFooter->setObjectName(QString::number(IDC_FOOTER));
    auto* headerLabel = new QLabel(group);
    headerLabel->setObjectName(QStringLiteral("28058"));
    auto* footerLabel = new QLabel(group);
    footerLabel->setObjectName(QStringLiteral("28059"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(headerLabel, 0, 0);
    grid->addWidget(m_pHeader, 0, 1);
    grid->addWidget(footerLabel, 1, 0);
    grid->addWidget(m_pFooter, 1, 1);

    auto* ok = new QPushButton(this);
    ok->setObjectName(QString::number(IDOK));
    // Enter in either edit presses OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QString::number(IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CPageSetupDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 150);
}

QWidget* CPageSetupDlg::Control(int id) const
{
    // Searches the children recursively, so controls inside the group box are found too; an
    // unknown id gives null.
    return findChild<QWidget*>(QString::number(id));
}

void CPageSetupDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(prn::IDS_PAGE_CAPTION));
    qobject_cast<QPushButton*>(Control(IDOK))->setText(zk::LoadString(viewstr::IDS_OK));
    qobject_cast<QPushButton*>(Control(IDCANCEL))->setText(zk::LoadString(viewstr::IDS_CANCEL));
    qobject_cast<QLabel*>(Control(28058))->setText(zk::LoadString(prn::IDS_PAGE_HEADER));
    qobject_cast<QLabel*>(Control(28059))->setText(zk::LoadString(prn::IDS_PAGE_FOOTER));
    qobject_cast<QGroupBox*>(Control(28060))->setTitle(zk::LoadString(prn::IDS_PAGE_GROUP));
    m_pHeader->setText(m_strHeader);
    m_pFooter->setText(m_strFooter);
}

int CPageSetupDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPageSetupDlg::OnOK()
{
    // Copied before accept, which ends exec in DoModal; Cancel goes straight to reject and leaves
    // both strings alone.
    m_strHeader = m_pHeader->text();
    m_strFooter = m_pFooter->text();
    accept();
}
