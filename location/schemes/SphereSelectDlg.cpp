/*
 * Lets the user choose the channels of a spherical vessel, their arrangement, the antenna type and
 * the two poles. The members hold the state: DoDataExchange moves belts and radio buttons between
 * them and the controls, while PoleCloseUp keeps the poles. UpdateControlStates looks at the
 * members alone, so handlers store the controls before calling it. The caller fills the members
 * before OnInitDialog runs; OnOK checks the choice and writes it into the points as image codes.
 */
#include "SphereSelectDlg.h"

#include "SchemeStrings.h"

#include "SchemeChannelLists.h"
#include "VesselChannelSets.h"

#include "common/ModuleStrings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace schemes;

namespace
{
enum : int {
    IDC_COUNT = 1311, IDC_LIST = 1359, IDC_LAYOUT_BOX = 28024, IDC_EDIT = 1360, IDC_SECTOR_BOX = 1453,
    IDC_BELTS_L = 1163, IDC_BELTS = 1312, IDC_TOP_L = 1164, IDC_TOP = 1361, IDC_BOTTOM_L = 1356, IDC_BOTTOM = 1362,
    IDC_ANT_BOX = 1363,
};
// The position in these two arrays is the value of m_nAntenna and m_nArrangement, so reordering
// the ids changes what is stored.
constexpr int kAntenna[3] = {1448, 1449, 1454};
constexpr int kLayout[3] = {1450, 1451, 1452};
const std::pair<int, uint32_t> kTexts[] = {
    {28022, IDS_SSEL_COUNT},
    {28023, IDS_SSEL_LIST},
    {IDC_LAYOUT_BOX, IDS_SSEL_LAYOUT_BOX},
    {1450, IDS_SSEL_LAYOUT_SECTOR},
    {1451, IDS_SSEL_LAYOUT_CUBIC},
    {1452, IDS_SSEL_LAYOUT_ARBITRARY},
    {IDC_EDIT, IDS_SSEL_EDIT},
    {IDC_SECTOR_BOX, IDS_SSEL_SECTOR_BOX},
    {IDC_BELTS_L, IDS_SSEL_BELTS},
    {IDC_TOP_L, IDS_SSEL_TOP},
    {IDC_BOTTOM_L, IDS_SSEL_BOTTOM},
    {IDC_ANT_BOX, IDS_SSEL_ANT_BOX},
    {1448, IDS_SSEL_ANT_TRIANGULAR},
    {1449, IDS_SSEL_ANT_QUADRANGULAR},
    {1454, IDS_SSEL_ANT_ARBITRARY},
};
// OnOK writes these codes into the points and OnInitDialog finds the poles by them when the dialog
// opens again.
constexpr int32_t kTopCode = 6, kBottomCode = 7;
} // namespace

CSphereSelectDlg::CSphereSelectDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    auto* left = new QGridLayout;
    left->addWidget(Add(28022, new QLabel(this)), 0, 0);
    auto* count = Add(IDC_COUNT, new QLineEdit(this));
    count->setReadOnly(true);
    count->setFixedWidth(50);
    left->addWidget(count, 0, 1);
    left->addWidget(Add(28023, new QLabel(this)), 1, 0, 1, 2);
    m_lbChannels = Add(IDC_LIST, new QListWidget(this));
    m_lbChannels->setSortingEnabled(true);
    m_lbChannels->setMinimumSize(150, 220);
    left->addWidget(m_lbChannels, 2, 0, 1, 2);
    auto* edit = Add(IDC_EDIT, new QPushButton(this));
    // An auto-default button in a Qt dialog can take the Enter key, which is meant for OK.
    edit->setAutoDefault(false);
    left->addWidget(edit, 3, 0, 1, 2);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* layout = Add(IDC_LAYOUT_BOX, new QGroupBox(this));
    auto* ll = new QVBoxLayout(layout);
    // Radio buttons with the same parent exclude one another, so the arrangement and the antenna
    // need a group box each to stay independent.
    for (int id : kLayout) {
        auto* r = Add(id, new QRadioButton(layout));
        ll->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &CSphereSelectDlg::OnLayoutClicked);
    }
    right->addWidget(layout);
    auto* sector = Add(IDC_SECTOR_BOX, new QGroupBox(this));
    auto* sl = new QGridLayout(sector);
    sl->addWidget(Add(IDC_BELTS_L, new QLabel(sector)), 0, 0);
    auto* belts = Add(IDC_BELTS, new QLineEdit(sector));
    belts->setFixedWidth(50);
    sl->addWidget(belts, 0, 1);
    sl->addWidget(Add(IDC_TOP_L, new QLabel(sector)), 1, 0);
    m_cbTop = Add(IDC_TOP, new QComboBox(sector));
    sl->addWidget(m_cbTop, 1, 1);
    sl->addWidget(Add(IDC_BOTTOM_L, new QLabel(sector)), 2, 0);
    m_cbBottom = Add(IDC_BOTTOM, new QComboBox(sector));
    sl->addWidget(m_cbBottom, 2, 1);
    right->addWidget(sector);
    auto* ant = Add(IDC_ANT_BOX, new QGroupBox(this));
    auto* al = new QVBoxLayout(ant);
    for (int id : kAntenna)
        al->addWidget(Add(id, new QRadioButton(ant)));
    right->addWidget(ant);
    right->addStretch(1);
    right->addWidget(MakeOkCancel(false));
    top->addLayout(right);
    // Under both columns: what OK waits for, while it does.
    m_pReason = new QLabel(this);
    m_pReason->hide();
    outer->addWidget(m_pReason);
    connect(edit, &QPushButton::clicked, this, &CSphereSelectDlg::OnEditChannels);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so PoleCloseUp can
    // clear the other combo without setting off its handler.
    connect(m_cbTop, &QComboBox::activated, this, &CSphereSelectDlg::OnTopCloseUp);
    connect(m_cbBottom, &QComboBox::activated, this, &CSphereSelectDlg::OnBottomCloseUp);
}

void CSphereSelectDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_SSEL_CAPTION));
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    // The poles come from the image codes in the points, replacing whatever m_nTop and m_nBottom
    // held; the combos below need them for their selection.
    m_nTop = CVesselChannelSets::ChannelOfCode(m_arrPoints, kTopCode, true);
    m_nBottom = CVesselChannelSets::ChannelOfCode(m_arrPoints, kBottomCode, true);
    CSchemeChannelLists::FillCentreCombo(m_cbTop, m_arrPoints, m_nTop, QString());
    CSchemeChannelLists::FillCentreCombo(m_cbBottom, m_arrPoints, m_nBottom, QString());
    CSchemeChannelLists::FillList(m_lbChannels, m_arrPoints);
    DoDataExchange(0);
    UpdateControlStates();
}

// With store 0 the members are shown, otherwise the controls are read back. The result reports on
// the belts alone: outside 0 to 100, m_nBelts keeps its old value, yet the radio buttons are
// stored all the same. The channel count is shown but not read back.
bool CSphereSelectDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_BELTS, m_nBelts);
        ShowInt(IDC_COUNT, m_nSelected);
        for (int i = 0; i < 3; ++i) {
            SetCheck(kAntenna[i], m_nAntenna == i ? 1 : 0);
            SetCheck(kLayout[i], m_nArrangement == i ? 1 : 0);
        }
        return true;
    }
    int64_t belts = 0;
    const bool ok = SaveInt(IDC_BELTS, 0, 100, &belts);
    if (ok)
        m_nBelts = int32_t(belts);
    for (int i = 0; i < 3; ++i) {
        if (IsChecked(kAntenna[i]))
            m_nAntenna = i;
        if (IsChecked(kLayout[i]))
            m_nArrangement = i;
    }
    return ok;
}

void CSphereSelectDlg::UpdateControlStates()
{
    const bool sector = m_nArrangement == 0;
    for (int id : {int(IDC_SECTOR_BOX), int(IDC_BELTS_L), int(IDC_TOP_L), int(IDC_BOTTOM_L), int(IDC_BELTS),
                   int(IDC_TOP), int(IDC_BOTTOM)})
        Enable(id, sector);
    Enable(1448, true);
    // The sector arrangement leaves only the triangular antenna, the cubic one adds the
    // quadrangular, and the arbitrary one allows all three.
    Enable(1449, m_nArrangement == 1 || m_nArrangement == 2);
    Enable(1454, m_nArrangement == 2);
    // -1 stands for a pole not chosen. Only the sector arrangement needs both poles; the others
    // leave OK enabled without them.
    const bool poles = m_nTop != -1 && m_nBottom != -1;
    Enable(1, !sector || poles);
    // The operator learns what OK waits for.
    const char* reason = !sector || poles  ? nullptr
                         : m_nTop == -1 && m_nBottom == -1 ? kSectorNeedsBothPoles
                         : m_nTop == -1                    ? kSectorNeedsTopPole
                                                           : kSectorNeedsBottomPole;
    m_pReason->setText(reason ? QString::fromUtf8(reason) : QString());
    m_pReason->setVisible(reason != nullptr);
    if (QWidget* ok = Control(1))
        ok->setToolTip(m_pReason->text());
}

void CSphereSelectDlg::OnLayoutClicked()
{
    // Brings m_nArrangement up to date with the button just clicked, since the lines below decide
    // by it.
    DoDataExchange(1);
    // Resets the antenna to one the new arrangement allows, so that no disabled button stays
    // checked: going from arbitrary to sector moves the mark from 1454 to 1448. m_nAntenna follows
    // at the next store.
    SetCheck(1448, m_nArrangement != 2 ? 1 : 0);
    SetCheck(1449, 0);
    SetCheck(1454, m_nArrangement == 2 ? 1 : 0);
    UpdateControlStates();
}

// Takes over the pole just picked in one combo and keeps the two poles distinct. The references
// make the same code serve either end, writing straight to m_nTop and m_nBottom.
void CSphereSelectDlg::PoleCloseUp(bool top)
{
    DoDataExchange(1);
    QComboBox* combo = top ? m_cbTop : m_cbBottom;
    QComboBox* other = top ? m_cbBottom : m_cbTop;
    int32_t& pole = top ? m_nTop : m_nBottom;
    int32_t& otherPole = top ? m_nBottom : m_nTop;
    const int d = CSchemeChannelLists::CurrentData(combo);
    // The combo's data is a 1-based position in m_arrPoints: 3 gives the channel of
    // m_arrPoints[2]. Zero, a negative value or one past the end means no pole.
    pole = d > 0 && size_t(d - 1) < m_arrPoints.size() ? m_arrPoints[size_t(d - 1)].nChannel : -1;
    // One sensor can't be both poles. The latest pick wins and the other pole is cleared, in the
    // member and in its combo, which disables OK in the sector arrangement until another is
    // chosen.
    if (pole != -1 && pole == otherPole) {
        otherPole = -1;
        other->setCurrentIndex(-1);
    }
    UpdateControlStates();
}

void CSphereSelectDlg::OnTopCloseUp()
{
    PoleCloseUp(true);
}

void CSphereSelectDlg::OnBottomCloseUp()
{
    PoleCloseUp(false);
}

void CSphereSelectDlg::OnEditChannels()
{
    // The list is edited on a copy, so giving up leaves m_arrPoints as it was.
    std::vector<CLocalPoint> points = m_arrPoints;
    // Stores what has been typed and clicked so far; otherwise the exchange at the end would show
    // the older member values over it.
    DoDataExchange(1);
    if (!CSchemeChannelLists::EditList(points, CSchemeChannelLists::Unselected(m_arrPoints, m_nChannelCount)))
        return;
    m_arrPoints = points;
    // Must follow the new list, as the count box shows this member and OnOK uses it.
    m_nSelected = uint32_t(m_arrPoints.size());
    CSchemeChannelLists::FillList(m_lbChannels, m_arrPoints);
    CSchemeChannelLists::FillCentreCombo(m_cbTop, m_arrPoints, m_nTop, QString());
    CSchemeChannelLists::FillCentreCombo(m_cbBottom, m_arrPoints, m_nBottom, QString());
    DoDataExchange(0);
}

void CSphereSelectDlg::OnOK()
{
    // Stores the controls once more, which also picks up the antenna that OnLayoutClicked set only
    // in the buttons. A bad belt number keeps the dialog open.
    if (!DoDataExchange(1))
        return;
    const bool topChosen = m_cbTop->currentIndex() >= 0, bottomChosen = m_cbBottom->currentIndex() >= 0;
    const CVesselChannelSets::SVerdict v = CVesselChannelSets::SphereCheck(m_nArrangement, m_nSelected, m_nBelts,
                                                                           topChosen, bottomChosen, m_nTop, m_nBottom);
    // A verdict that converts to false is a refusal; its text is shown and the points stay
    // untouched.
    if (!v) {
        platform::MessageBox(v.Text(), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    // Taking the smaller number keeps the loop inside the array even if m_nSelected is larger.
    const size_t count = std::min<size_t>(m_arrPoints.size(), m_nSelected);
    // Rewrites the code of each counted point, not just the poles. With top channel 4 and bottom
    // channel 9, those get 6 and 7 and the others 0; in the cubic and arbitrary arrangements all
    // get 0, which wipes poles left from an earlier sector choice.
    for (size_t i = 0; i < count; ++i) {
        CLocalPoint& p = m_arrPoints[i];
        if (m_nArrangement == 0 && p.nChannel == m_nTop)
            p.nImage = kTopCode;
        else if (m_nArrangement == 0 && p.nChannel == m_nBottom)
            p.nImage = kBottomCode;
        else
            p.nImage = 0;
    }
    accept();
}
