/*
 * Edits the GB/T criterion in three stages: SetParams unpacks the record into members, UpdateData
 * moves them to and from the controls, and GetParams packs them again. The first show fills the
 * controls; after that a click on a source button, the second-cycle box or OK reads the whole
 * dialog back, not just the control concerned. OK closes the dialog only if every field was
 * accepted. Members may already have changed when the user cancels, so GetParams belongs after an
 * accepted run.
 */
#include "CritGbtDlg.h"

#include "DlgExchange.h"
#include "IntervalTable.h"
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

namespace
{

// Lets the four times of a cycle be copied as a row of numbers: loading start, loading end, hold
// start, hold end. The edits use the same order, so the record's fields must not be rearranged.
int32_t* Times(TAGGbtCycle& c)
{
    return &c.nLoadStart;
}

const int32_t* Times(const TAGGbtCycle& c)
{
    return &c.nLoadStart;
}

} // namespace

CCritGbtDlg::CCritGbtDlg(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    m_chkShow = new QCheckBox(this);
    top->addWidget(m_chkShow);

    auto* row = new QHBoxLayout;
    auto* q = new QGroupBox(zk::LoadString(IDS_GBT_Q_GROUP), this);
    auto* ql = new QGridLayout(q);
    m_radEnergy = new QRadioButton(q);
    m_radAmp = new QRadioButton(q);
    m_grpQ = new QButtonGroup(this);
    // The ids are the values of nQSource: 0 energy, 1 location amplitude.
    m_grpQ->addButton(m_radEnergy, 0);
    m_grpQ->addButton(m_radAmp, 1);
    m_edA = new QLineEdit(q);
    m_edB = new QLineEdit(q);
    ql->addWidget(m_radEnergy, 0, 0, 1, 2);
    ql->addWidget(m_radAmp, 1, 0, 1, 2);
    ql->addWidget(new QLabel(QStringLiteral("a"), q), 2, 0); // template texts, not reloaded
    ql->addWidget(m_edA, 2, 1);
    ql->addWidget(new QLabel(QStringLiteral("b"), q), 3, 0);
    ql->addWidget(m_edB, 3, 1);
    row->addWidget(q);

    auto* n = new QGroupBox(zk::LoadString(IDS_GBT_N_GROUP), this);
    auto* nl = new QGridLayout(n);
    m_edLower = new QLineEdit(n);
    m_edUpper = new QLineEdit(n);
    nl->addWidget(new QLabel(zk::LoadString(IDS_GBT_N_LOWER), n), 0, 0);
    nl->addWidget(m_edLower, 0, 1);
    nl->addWidget(new QLabel(zk::LoadString(IDS_GBT_N_UPPER), n), 1, 0);
    nl->addWidget(m_edUpper, 1, 1);
    nl->setRowStretch(2, 1);
    row->addWidget(n);
    top->addLayout(row);

    auto* cycles = new QGroupBox(zk::LoadString(IDS_GBT_CYCLES), this);
    auto* cl = new QGridLayout(cycles);
    cl->addWidget(new QLabel(zk::LoadString(IDS_GBT_LOADING), cycles), 0, 1, 1, 2, Qt::AlignHCenter);
    cl->addWidget(new QLabel(zk::LoadString(IDS_GBT_HOLD), cycles), 0, 3, 1, 2, Qt::AlignHCenter);
    cl->addWidget(new QLabel(zk::LoadString(IDS_GBT_CYCLE1), cycles), 1, 0);
    m_chkCycle2 = new QCheckBox(zk::LoadString(IDS_GBT_CYCLE2), cycles);
    cl->addWidget(m_chkCycle2, 2, 0);
    // Time i goes to column i + 1, which puts 0 and 1 under the loading heading and 2 and 3 under
    // the hold heading.
    for (int i = 0; i < 4; ++i) {
        m_edTimes1[i] = new QLineEdit(cycles);
        m_edTimes2[i] = new QLineEdit(cycles);
        m_edTimes1[i]->setMaximumWidth(80);
        m_edTimes2[i]->setMaximumWidth(80);
        cl->addWidget(m_edTimes1[i], 1, i + 1);
        cl->addWidget(m_edTimes2[i], 2, i + 1);
    }
    top->addWidget(cycles);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &CCritGbtDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked, so filling the controls in
    // UpdateData does not start a read-back halfway.
    connect(m_radEnergy, &QRadioButton::clicked, this, &CCritGbtDlg::OnQSourceClicked);
    connect(m_radAmp, &QRadioButton::clicked, this, &CCritGbtDlg::OnQSourceClicked);
    connect(m_chkCycle2, &QCheckBox::clicked, this, &CCritGbtDlg::OnCycle2Clicked);
}

void CCritGbtDlg::SetParams(const TAGGbtCritData& rec)
{
    m_bShow = rec.nShow;
    m_nQSource = rec.nQSource;
    m_dA = rec.Intensity.dBounds[0];
    m_dB = rec.Intensity.dBounds[1];
    // Cut toward zero; a stored value beyond the unsigned range is taken as its nearest end.
    auto toUInt = [](double v) -> uint32_t {
        // The negated test also turns NaN into 0. Converting a double outside the target range is
        // undefined, hence both limits: 5.9 gives 5, -3 gives 0 and 5e9 gives 4294967295.
        if (!(v > 0))
            return 0;
        return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
    };
    m_nLower = toUInt(rec.Activity.dBounds[0]);
    m_nUpper = toUInt(rec.Activity.dBounds[1]);
    std::copy_n(Times(rec.Cycle1), 4, m_nTimes1);
    m_bCycle2 = rec.nCycle2;
    std::copy_n(Times(rec.Cycle2), 4, m_nTimes2);
}

void CCritGbtDlg::GetParams(TAGGbtCritData& rec) const
{
    rec.nShow = m_bShow;
    rec.nQSource = m_nQSource;
    CIntervalTable intensity;
    intensity.Add(m_dA);
    intensity.Add(m_dB);
    CIntervalTable activity;
    activity.Add(double(m_nLower));
    activity.Add(double(m_nUpper));
    intensity.GetBounds(&rec.Intensity);
    activity.GetBounds(&rec.Activity);
    std::copy_n(m_nTimes1, 4, Times(rec.Cycle1));
    rec.nCycle2 = m_bCycle2;
    std::copy_n(m_nTimes2, 4, Times(rec.Cycle2));
}

bool CCritGbtDlg::UpdateData(bool save)
{
    if (!save) {
        m_chkShow->setChecked(m_bShow != 0);
        CDlgExchange::SetRadio(m_grpQ, m_nQSource);
        m_edA->setText(CDlgExchange::FormatDouble(m_dA));
        m_edB->setText(CDlgExchange::FormatDouble(m_dB));
        m_edLower->setText(QString::number(m_nLower));
        m_edUpper->setText(QString::number(m_nUpper));
        m_chkCycle2->setChecked(m_bCycle2 != 0);
        for (int i = 0; i < 4; ++i) {
            m_edTimes1[i]->setText(QString::number(m_nTimes1[i]));
            m_edTimes2[i]->setText(QString::number(m_nTimes2[i]));
        }
        return true;
    }
    // Fields are stored one after another and a refused one ends the read, so those before it are
    // already new and those after it still old. These two have no check and are stored in either
    // case.
    m_bShow = m_chkShow->isChecked() ? 1 : 0;
    m_nQSource = CDlgExchange::GetRadio(m_grpQ);
    if (!CDlgExchange::ReadDouble(m_edA, 0, 1000, &m_dA) ||
        !CDlgExchange::ReadDouble(m_edB, 0, 1000, &m_dB) ||
        !CDlgExchange::ReadUInt(m_edLower, 1, 1000000, &m_nLower) ||
        !CDlgExchange::ReadUInt(m_edUpper, 1, 1000000, &m_nUpper))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!CDlgExchange::ReadInt(m_edTimes1[i], &m_nTimes1[i]))
            return false;
    m_bCycle2 = m_chkCycle2->isChecked() ? 1 : 0;
    // Read even while the second cycle is off, because its times stay in the record; a refused
    // entry here therefore keeps OK from closing too.
    for (int i = 0; i < 4; ++i)
        if (!CDlgExchange::ReadInt(m_edTimes2[i], &m_nTimes2[i]))
            return false;
    return true;
}

void CCritGbtDlg::OnInitDialog()
{
    // Must come before OnCycle2Clicked, which reads all the controls back into the members.
    UpdateData(false);
    setWindowTitle(zk::LoadString(IDS_GBT_CAPTION));
    m_chkShow->setText(zk::LoadString(IDS_SHOW_CLASSES));
    m_radEnergy->setText(zk::LoadString(IDS_GBT_ENERGY));
    m_radAmp->setText(zk::LoadString(IDS_GBT_LOC_AMP));
    OnCycle2Clicked();
}

void CCritGbtDlg::showEvent(QShowEvent* event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CCritGbtDlg::OnQSourceClicked()
{
    // The source is stored before any edit is checked, so the choice survives a refused value.
    UpdateData(true);
}

void CCritGbtDlg::OnCycle2Clicked()
{
    UpdateData(true);
    // Taken from the box and not from m_bCycle2, which keeps its old value when an earlier field
    // is refused.
    const bool bOn = m_chkCycle2->isChecked();
    for (QLineEdit* e : m_edTimes2)
        e->setEnabled(bOn);
}

void CCritGbtDlg::OnOK()
{
    if (UpdateData(true))
        accept();
}
