/*
 * Edits one amplitude-criterion record in a modal style: SetParams copies the record into members,
 * the first show fills the controls from them, and GetParams copies them back after acceptance.
 * UpdateData moves values between members and controls in either direction, and UpdateControls
 * enables, hides and relabels fields to suit the current choice and variant. The two material and
 * object selections travel apart from UpdateData: they are set on the first show and read in OnOK.
 */
#include "ClassAmpDlg.h"

#include "DlgExchange.h"
#include "WndStrings.h"

#include "common/ModuleStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace wnds;

CClassAmpDlg::CClassAmpDlg(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    m_chkShow = new QCheckBox(this);
    top->addWidget(m_chkShow);

    auto* variant = new QGroupBox(zk::LoadString(IDS_AMP_VARIANT_GROUP), this);
    auto* vl = new QVBoxLayout(variant);
    m_radLoc = new QRadioButton(variant);
    m_radEn = new QRadioButton(variant);
    vl->addWidget(m_radLoc);
    vl->addWidget(m_radEn);
    m_grpVariant = new QButtonGroup(this);
    // The button ids are the values stored in the record's variant, and the same holds for the
    // choice group below, so renumbering them would change the meaning of saved records.
    m_grpVariant->addButton(m_radLoc, 0);
    m_grpVariant->addButton(m_radEn, 1);
    top->addWidget(variant);

    auto* choice = new QGroupBox(zk::LoadString(IDS_AMP_CHOICE_GROUP), this);
    auto* cl = new QHBoxLayout(choice);
    m_radAuto = new QRadioButton(choice);
    m_radManual = new QRadioButton(choice);
    cl->addWidget(m_radAuto);
    cl->addWidget(m_radManual);
    m_grpChoice = new QButtonGroup(this);
    m_grpChoice->addButton(m_radAuto, 0);
    m_grpChoice->addButton(m_radManual, 1);
    top->addWidget(choice);

    auto* object = new QGroupBox(zk::LoadString(IDS_AMP_OBJECT_GROUP), this);
    auto* ol = new QGridLayout(object);
    m_cbMaterial = new QComboBox(object);
    m_cbObject = new QComboBox(object);
    ol->addWidget(new QLabel(zk::LoadString(IDS_AMP_MATERIAL), object), 0, 0);
    ol->addWidget(m_cbMaterial, 0, 1);
    ol->addWidget(new QLabel(zk::LoadString(IDS_AMP_OBJECT_TYPE), object), 1, 0);
    ol->addWidget(m_cbObject, 1, 1);
    ol->setColumnStretch(1, 1);
    top->addWidget(object);

    auto* limits = new QGridLayout;
    // The label and edit come in as references to pointers, so the helper fills the dialog's own
    // members. Labels get their texts later, on the first show.
    auto addEdit = [&](int row, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(this);
        edit = new QLineEdit(this);
        edit->setMaximumWidth(80);
        limits->addWidget(label, row, 0);
        limits->addWidget(edit, row, 1);
    };
    addEdit(0, m_lblA1, m_edA1);
    addEdit(1, m_lblA2, m_edA2);
    addEdit(2, m_lblN1, m_edN1);
    addEdit(3, m_lblN2, m_edN2);
    limits->setColumnStretch(2, 1);
    top->addLayout(limits);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    // OK goes to OnOK instead of straight to accept, so a limit that cannot be read keeps the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, &CClassAmpDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The clicked signal comes from the user's clicks and not from setChecked, so filling the
    // controls from the members does not run the handler.
    for (QRadioButton* r : {m_radAuto, m_radManual, m_radLoc, m_radEn})
        connect(r, &QRadioButton::clicked, this, &CClassAmpDlg::OnRadioClicked);
}

// Call this before the dialog is first shown. The controls are filled just once, so a later call
// changes the members but not what is on screen.
void CClassAmpDlg::SetParams(const TAGAmpCritData& rec)
{
    m_bShow = rec.nShow;
    m_nChoice = rec.nChoice;
    m_nVariant = rec.nVariant;
    m_nA1 = rec.nA1;
    m_nA2 = rec.nA2;
    m_nN1 = rec.nN1;
    m_nN2 = rec.nN2;
    m_nMaterialSel = rec.nMaterial;
    m_nObjectSel = rec.nObject;
}

// Use the result only after acceptance: a click on a radio button already copies control values
// into the members, and a cancel does not restore them.
void CClassAmpDlg::GetParams(TAGAmpCritData& rec) const
{
    rec.nShow = m_bShow;
    rec.nChoice = m_nChoice;
    rec.nVariant = m_nVariant;
    rec.nA1 = m_nA1;
    rec.nA2 = m_nA2;
    rec.nN1 = m_nN1;
    rec.nN2 = m_nN2;
    rec.nMaterial = m_nMaterialSel;
    rec.nObject = m_nObjectSel;
}

// Saving returns false at the first limit that fails, and the limits after it are not read. The
// choice and variant are taken before the limits, so they are current even then.
bool CClassAmpDlg::UpdateData(bool save)
{
    if (!save) {
        m_chkShow->setChecked(m_bShow != 0);
        CDlgExchange::SetRadio(m_grpChoice, m_nChoice);
        CDlgExchange::SetRadio(m_grpVariant, m_nVariant);
        m_edA1->setText(QString::number(m_nA1));
        m_edA2->setText(QString::number(m_nA2));
        m_edN1->setText(QString::number(m_nN1));
        m_edN2->setText(QString::number(m_nN2));
        return true;
    }
    m_bShow = m_chkShow->isChecked() ? 1 : 0;
    m_nChoice = CDlgExchange::GetRadio(m_grpChoice);
    m_nVariant = CDlgExchange::GetRadio(m_grpVariant);
    // A1 is read in both variants, even while it is hidden, so it needs a value from 1 to 255
    // there too.
    return CDlgExchange::ReadUInt(m_edA1, 1, 255, &m_nA1) && CDlgExchange::ReadUInt(m_edA2, 1, 255, &m_nA2) &&
           CDlgExchange::ReadUInt(m_edN1, 1, 1000, &m_nN1) && CDlgExchange::ReadUInt(m_edN2, 1, 1000, &m_nN2);
}

// Both choice buttons stay disabled, so the choice comes from the record. Choice 0 opens the two
// lists; any other choice opens the limits instead. With choice 1 and variant 0, for example, A1
// is hidden, A2 is labelled as the boundary, and A2, N1 and N2 can be edited.
void CClassAmpDlg::UpdateControls()
{
    m_radAuto->setEnabled(false);
    m_radManual->setEnabled(false);
    m_cbMaterial->setEnabled(m_nChoice == 0);
    m_cbObject->setEnabled(m_nChoice == 0);
    m_edA1->setEnabled(m_nChoice != 0 && m_nVariant != 0);
    m_edA2->setEnabled(m_nChoice != 0);
    m_edN1->setEnabled(m_nChoice != 0);
    m_edN2->setEnabled(m_nChoice != 0);
    // With no valid variant selected, the labels and the visibility of A1 stay as they were.
    if (m_nVariant == 0 || m_nVariant == 1) {
        const bool bEn = m_nVariant == 1;
        m_lblA1->setVisible(bEn);
        m_edA1->setVisible(bEn);
        m_lblA2->setText(zk::LoadString(bEn ? IDS_AMP_A2 : IDS_AMP_BOUNDARY));
        m_lblN1->setText(zk::LoadString(IDS_AMP_N1));
        m_lblN2->setText(zk::LoadString(IDS_AMP_N2));
    }
}

void CClassAmpDlg::OnInitDialog()
{
    UpdateData(false);
    setWindowTitle(zk::LoadString(IDS_AMP_CAPTION));
    m_chkShow->setText(zk::LoadString(IDS_AMP_SHOW));
    m_radLoc->setText(zk::LoadString(IDS_AMP_VARIANT_LOC));
    m_radEn->setText(zk::LoadString(IDS_AMP_VARIANT_EN));
    m_radAuto->setText(zk::LoadString(IDS_AMP_AUTOMATIC));
    m_radManual->setText(zk::LoadString(IDS_AMP_MANUAL));
    m_lblA1->setText(zk::LoadString(IDS_AMP_A1));
    m_lblN1->setText(zk::LoadString(IDS_AMP_N1));
    m_lblN2->setText(zk::LoadString(IDS_AMP_N2));
    m_cbMaterial->setCurrentIndex(m_nMaterialSel);
    m_cbObject->setCurrentIndex(m_nObjectSel);
    // This comes last because the label of A2 depends on the variant and is set only there.
    UpdateControls();
}

void CClassAmpDlg::showEvent(QShowEvent* event)
{
    // Filling waits for the first show so that SetParams can run after construction. It happens
    // before the base handler, and showing the dialog again keeps the user's entries.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CClassAmpDlg::OnRadioClicked()
{
    // The result is ignored on purpose: a half-typed limit must not stop the fields from following
    // the new variant.
    UpdateData(true);
    UpdateControls();
}

void CClassAmpDlg::OnOK()
{
    // The list selections are stored only once all limits have passed.
    if (!UpdateData(true))
        return;
    m_nMaterialSel = m_cbMaterial->currentIndex();
    m_nObjectSel = m_cbObject->currentIndex();
    accept();
}
