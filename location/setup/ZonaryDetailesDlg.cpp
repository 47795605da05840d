/*
 * Edits the parameters of a zonal group through one two-way exchange. DoDataExchange moves data
 * between the members and the controls, and the handlers work on the members: they save first,
 * change or read a member, then show or enable. The cut-off zone alone goes through m_Units, which
 * takes part only once OnInitDialog has filled its lists. EnableAccum follows m_bAccumWindow, not
 * the check box itself.
 */
#include "ZonaryDetailesDlg.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
// Control ids, followed by the table that gives captions to the labels, boxes and buttons. The
// three edits and the arrow holder are left out of the table: the edits show values and the holder
// has no text.
enum : int { IDC_FILTER = 1170, IDC_PARAMS_BOX = 28006, IDC_VEL_LABEL = 28005, IDC_VELOCITY = 1220,
             IDC_CUTOFF_LABEL = 1031, IDC_CUTOFF = 1221, IDC_BURST_LABEL = 28007, IDC_BURST = 1223,
             IDC_BURST_ARROWS = 1446, IDC_TIME_BOX = 28008, IDC_TIME_START = 1399, IDC_TIME_PEAK = 1400,
             IDC_ACCUM = 1364, IDC_ACCUM_BOX = 1398, IDC_ACCUM_ALL = 1404, IDC_ACCUM_FIRST = 1405 };
const struct {
    int id;
    uint32_t text;
} kTexts[] = {{IDC_FILTER, IDS_ZONAL_FILTER},         {IDC_PARAMS_BOX, IDS_ZONAL_PARAMS_BOX},
              {IDC_VEL_LABEL, IDS_ZONAL_VELOCITY},    {IDC_CUTOFF_LABEL, IDS_ZONAL_CUTOFF},
              {IDC_BURST_LABEL, IDS_ZONAL_MIN_BURST}, {IDC_TIME_BOX, IDS_ZONAL_TIME_BOX},
              {IDC_TIME_START, IDS_ZONAL_TIME_START}, {IDC_TIME_PEAK, IDS_ZONAL_TIME_PEAK},
              {IDC_ACCUM, IDS_ZONAL_ACCUM},           {IDC_ACCUM_BOX, IDS_OPT_ACCUM_BOX},
              {IDC_ACCUM_ALL, IDS_ZONAL_ACCUM_ALL},   {IDC_ACCUM_FIRST, IDS_ZONAL_ACCUM_FIRST}};
} // namespace

CZonaryDetailesDlg::CZonaryDetailesDlg(QWidget* parent) : CIdDialog(parent), m_FilterDlg(this)
{
    auto* top = new QGridLayout(this);
    auto* params = Add(IDC_PARAMS_BOX, new QGroupBox(this));
    auto* pl = new QGridLayout(params);
    pl->addWidget(Add(IDC_VEL_LABEL, new QLabel(params)), 0, 0);
    pl->addWidget(Add(IDC_VELOCITY, new QLineEdit(params)), 0, 1);
    pl->addWidget(Add(IDC_CUTOFF_LABEL, new QLabel(params)), 1, 0);
    pl->addWidget(Add(IDC_CUTOFF, new QLineEdit(params)), 1, 1);
    pl->addWidget(Add(IDC_BURST_LABEL, new QLabel(params)), 2, 0);
    auto* burst = Add(IDC_BURST, new QLineEdit(params));
    burst->setReadOnly(true);
    auto* row = new QHBoxLayout;
    row->addWidget(burst);
    auto* arrows = Add(IDC_BURST_ARROWS, new QWidget(params));
    auto* al = new QVBoxLayout(arrows);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(0);
    // The upper arrow is made first because the layout stacks downwards. The step d is captured by
    // value, as the loop variable is gone by the time a button is clicked.
    for (int d : {1, -1}) {
        auto* b = new QToolButton(arrows);
        b->setArrowType(d > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        al->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, d] { OnDeltaPos(d); });
    }
    row->addWidget(arrows);
    pl->addLayout(row, 2, 1);
    top->addWidget(params, 0, 0);
    auto* time = Add(IDC_TIME_BOX, new QGroupBox(this));
    auto* tl = new QVBoxLayout(time);
    tl->addWidget(Add(IDC_TIME_START, new QRadioButton(time)));
    tl->addWidget(Add(IDC_TIME_PEAK, new QRadioButton(time)));
    top->addWidget(time, 1, 0);
    top->addWidget(Add(IDC_ACCUM, new QCheckBox(this)), 2, 0);
    auto* accum = Add(IDC_ACCUM_BOX, new QGroupBox(this));
    auto* acl = new QVBoxLayout(accum);
    acl->addWidget(Add(IDC_ACCUM_ALL, new QRadioButton(accum)));
    acl->addWidget(Add(IDC_ACCUM_FIRST, new QRadioButton(accum)));
    top->addWidget(accum, 3, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(MakeOkCancel(true));
    auto* filter = Add(IDC_FILTER, new QPushButton(this));
    // A push button in a Qt dialog is an auto-default one unless told otherwise, and Enter could
    // then open the filter instead of accepting the dialog.
    filter->setAutoDefault(false);
    right->addWidget(filter);
    right->addStretch(1);
    top->addLayout(right, 0, 1, 4, 1);
    connect(filter, &QPushButton::clicked, this, &CZonaryDetailesDlg::OnFilter);
    // Qt emits clicked for the user's action but not for setChecked, so the handler answers the
    // operator and not a programmatic change of the box.
    connect(Ctl<QCheckBox>(IDC_ACCUM), &QCheckBox::clicked, this, &CZonaryDetailesDlg::OnAccumWindow);
}

void CZonaryDetailesDlg::OnInitDialog()
{
    DoDataExchange(false);
    setWindowTitle(zk::LoadString(IDS_ZONAL_CAPTION));
    for (const auto& t : kTexts)
        SetText(t.id, zk::LoadString(t.text));
    m_Units.Update();
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_CUTOFF)};
    m_Units.m_arrValues = {&m_nCutoffZone};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_CUTOFF_LABEL)};
    m_Units.RelabelStatics();
    // The second exchange is the one that shows the cut-off zone: on the first opening m_arrEdits
    // was still empty during the earlier call, which therefore filled the plain controls only.
    DoDataExchange(false);
    EnableAccum();
}

// With save true the velocity is checked first, and a value that SaveInt refuses for 0 to 10000
// returns false before a single member is written. The other fields cannot fail the exchange: a
// burst text that is no number keeps the old m_nBurstHits, and a radio pair with neither button
// set gives -1.
bool CZonaryDetailesDlg::DoDataExchange(bool save)
{
    if (save) {
        int64_t v = 0;
        if (!SaveInt(IDC_VELOCITY, 0, 10000, &v))
            return false;
        m_nVelocity = uint32_t(v);
        bool ok = false;
        const int burst = Text(IDC_BURST).toInt(&ok);
        if (ok)
            m_nBurstHits = burst;
        m_nLocTimeRef = IsChecked(IDC_TIME_PEAK) ? 1 : IsChecked(IDC_TIME_START) ? 0 : -1;
        m_bAccumWindow = IsChecked(IDC_ACCUM) ? 1 : 0;
        m_nAccumMode = IsChecked(IDC_ACCUM_FIRST) ? 1 : IsChecked(IDC_ACCUM_ALL) ? 0 : -1;
    } else {
        ShowInt(IDC_VELOCITY, m_nVelocity);
        ShowInt(IDC_BURST, m_nBurstHits);
        SetCheck(IDC_TIME_START, m_nLocTimeRef == 0);
        SetCheck(IDC_TIME_PEAK, m_nLocTimeRef == 1);
        SetCheck(IDC_ACCUM, m_bAccumWindow);
        SetCheck(IDC_ACCUM_ALL, m_nAccumMode == 0);
        SetCheck(IDC_ACCUM_FIRST, m_nAccumMode == 1);
    }
    if (!m_Units.m_arrEdits.empty()) {
        m_Units.ExchangeSignedFields(save ? 1 : 0);
        if (save)
            m_Shown.Restore(m_Units);
        else
            m_Shown.Remember(m_Units);
    }
    return true;
}

void CZonaryDetailesDlg::EnableAccum()
{
    for (int id : {IDC_ACCUM_ALL, IDC_ACCUM_FIRST, IDC_ACCUM_BOX})
        Enable(id, m_bAccumWindow != 0);
}

// Saves before stepping so that showing the members again keeps what was typed elsewhere. A step
// outside 2 to m_nBurstHitsMax is dropped: with a maximum of 4, 3 goes up to 4, but the next click
// gives 5 and the value stays 4.
void CZonaryDetailesDlg::OnDeltaPos(int delta)
{
    DoDataExchange(true);
    const int32_t v = m_nBurstHits + delta;
    if (v >= 2 && v <= m_nBurstHitsMax)
        m_nBurstHits = v;
    DoDataExchange(false);
}

void CZonaryDetailesDlg::OnAccumWindow()
{
    DoDataExchange(true);
    EnableAccum();
}

void CZonaryDetailesDlg::OnFilter()
{
    m_bFilterChanged = m_FilterDlg.DoModal() == IDOK ? 1 : 0;
    m_FilterDlg.ClearUnitLists();
}

void CZonaryDetailesDlg::OnOK()
{
    // A refused velocity keeps the dialog open with the members as they were.
    if (DoDataExchange(true))
        accept();
}
