/*
 * The m_ members are a buffer between the record and the controls: SetParams fills them,
 * UpdateData moves them to the controls or back, and GetParams copies them out. The controls take
 * their values at the first show, so SetParams has to come before it. A click on a mode button
 * stores and rescales the members while the dialog is open, so after a cancel they may differ from
 * the record they came from.
 */
#include "CritJbtDlg.h"

#include "DlgExchange.h"
#include "WndStrings.h"

#include "common/ModuleStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace wnds;

CCritJbtDlg::CCritJbtDlg(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    m_chkShow = new QCheckBox(this);
    top->addWidget(m_chkShow);

    auto* row = new QHBoxLayout;
    auto* mode = new QGroupBox(zk::LoadString(IDS_JBT_MODE_GROUP), this);
    auto* ml = new QVBoxLayout(mode);
    m_radE = new QRadioButton(mode);
    m_radH = new QRadioButton(mode);
    ml->addWidget(m_radE);
    ml->addWidget(m_radH);
    ml->addStretch(1);
    // The button ids are the values of m_nMode, 0 for m_radE and 1 for m_radH, so SetRadio and
    // GetRadio need no translation.
    m_grpMode = new QButtonGroup(this);
    m_grpMode->addButton(m_radE, 0);
    m_grpMode->addButton(m_radH, 1);
    row->addWidget(mode);

    auto* bounds = new QGridLayout;
    auto addEdit = [&](int r, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(this);
        edit = new QLineEdit(this);
        edit->setMaximumWidth(90);
        bounds->addWidget(label, r, 0);
        bounds->addWidget(edit, r, 1);
    };
    addEdit(0, m_lblA, m_edA);
    addEdit(1, m_lblB, m_edB);
    addEdit(2, m_lblC, m_edC);
    // The empty fourth row takes the spare height and keeps the three edits together at the top.
    bounds->setRowStretch(3, 1);
    row->addLayout(bounds);
    top->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    // OK runs OnOK and not accept directly, so a refused bound keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, &CCritJbtDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setChecked does not emit clicked, so the refresh in UpdateData(false) cannot start another
    // scaling.
    connect(m_radE, &QRadioButton::clicked, this, &CCritJbtDlg::OnModeClicked);
    connect(m_radH, &QRadioButton::clicked, this, &CCritJbtDlg::OnModeClicked);
}

void CCritJbtDlg::SetParams(const TAGJbtCritData& rec)
{
    m_bShow = rec.nShow;
    m_nMode = rec.nMode;
    m_fA = rec.fA;
    m_fB = rec.fB;
    m_fC = rec.fC;
}

void CCritJbtDlg::GetParams(TAGJbtCritData& rec) const
{
    rec.nShow = m_bShow;
    rec.nMode = m_nMode;
    rec.fA = m_fA;
    rec.fB = m_fB;
    rec.fC = m_fC;
}

bool CCritJbtDlg::UpdateData(bool save)
{
    if (!save) {
        m_chkShow->setChecked(m_bShow != 0);
        CDlgExchange::SetRadio(m_grpMode, m_nMode);
        m_edA->setText(CDlgExchange::FormatFloat(m_fA));
        m_edB->setText(CDlgExchange::FormatFloat(m_fB));
        m_edC->setText(CDlgExchange::FormatFloat(m_fC));
        return true;
    }
    m_bShow = m_chkShow->isChecked() ? 1 : 0;
    m_nMode = CDlgExchange::GetRadio(m_grpMode);
    // Reading stops at the first refused field, and what came before it is already stored: with a
    // of 5 and b of 20000, m_fA becomes 5, m_fB and m_fC keep their values and the result is
    // false.
    return CDlgExchange::ReadFloat(m_edA, 0, 1000, &m_fA) &&
           CDlgExchange::ReadFloat(m_edB, 0, 10000, &m_fB) &&
           CDlgExchange::ReadFloat(m_edC, 0, 100000, &m_fC);
}

void CCritJbtDlg::SetLabels()
{
    // Follows the stored m_nMode and not the buttons, so after a click UpdateData(true) has to run
    // first.
    const bool bZonal = m_nMode != 0;
    m_lblA->setText(bZonal ? QStringLiteral("d") : QStringLiteral("a"));
    m_lblB->setText(bZonal ? QStringLiteral("e") : QStringLiteral("b"));
    m_lblC->setText(bZonal ? QStringLiteral("f") : QStringLiteral("c"));
}

void CCritJbtDlg::OnInitDialog()
{
    UpdateData(false);
    setWindowTitle(zk::LoadString(IDS_JBT_CAPTION));
    m_chkShow->setText(zk::LoadString(IDS_SHOW_CLASSES));
    m_radE->setText(zk::LoadString(IDS_JBT_MODE_E));
    m_radH->setText(zk::LoadString(IDS_JBT_MODE_H));
    SetLabels();
}

void CCritJbtDlg::showEvent(QShowEvent* event)
{
    // A show event comes again when a hidden dialog returns; without the flag the stored values
    // would then overwrite text already typed.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CCritJbtDlg::OnModeClicked()
{
    const int nOld = m_nMode;
    // The values read back may be refused; the scaling then works on the last accepted ones.
    UpdateData(true);
    SetLabels();
    // A click on the mode already chosen ends here, so its bounds are not scaled again.
    if (m_nMode == nOld)
        return;
    if (nOld != 0) {
        m_fA /= 10.0f;
        m_fB /= 10.0f;
        m_fC /= 10.0f;
    } else {
        // An a of 5 in mode 0 becomes 50 in mode 1, and the branch above brings it back to 5.
        m_fA *= 10.0f;
        m_fB *= 10.0f;
        m_fC *= 10.0f;
    }
    UpdateData(false);
}

void CCritJbtDlg::OnOK()
{
    if (UpdateData(true))
        accept();
}
