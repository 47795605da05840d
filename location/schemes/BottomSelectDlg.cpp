/*
 * Picks the channels of a vessel head, one of them as its centre sensor, and the antenna type.
 * While the dialog is open the centre is held as a channel number, read from the points' image
 * codes on opening; OnOK turns it back into codes on the points. Each handler first reads the
 * controls into the members, and an edit of the channels refreshes both lists and the count from
 * the changed selection.
 */
#include "BottomSelectDlg.h"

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
enum : int { IDC_COUNT = 1311, IDC_LIST = 1359, IDC_EDIT = 1360, IDC_ANT_BOX = 28222, IDC_CENTRE = 1452 };
// The position in this table is the value kept in m_nAntenna: button 1448 stands for 0 and 1449
// for 1.
constexpr int kAntenna[2] = {1448, 1449};
const std::pair<int, uint32_t> kTexts[] = {
    {28022, IDS_HSEL_COUNT},         {28023, IDS_HSEL_LIST},          {IDC_EDIT, IDS_HSEL_EDIT},
    {IDC_ANT_BOX, IDS_HSEL_ANT_BOX}, {1448, IDS_HSEL_ANT_TRIANGULAR}, {1449, IDS_HSEL_ANT_QUADRANGULAR},
    {28221, IDS_HSEL_CENTRE},
};
// OnInitDialog looks the centre up by this code and OnOK writes it, so both must use the same
// value.
constexpr int32_t kCentreCode = 6;
} // namespace

CBottomSelectDlg::CBottomSelectDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    left->addWidget(Add(28022, new QLabel(this)), 0, 0);
    auto* count = Add(IDC_COUNT, new QLineEdit(this));
    count->setReadOnly(true);
    count->setFixedWidth(50);
    left->addWidget(count, 0, 1);
    left->addWidget(Add(28023, new QLabel(this)), 1, 0, 1, 2);
    m_lbChannels = Add(IDC_LIST, new QListWidget(this));
    m_lbChannels->setSortingEnabled(true);
    m_lbChannels->setMinimumSize(150, 200);
    left->addWidget(m_lbChannels, 2, 0, 1, 2);
    auto* edit = Add(IDC_EDIT, new QPushButton(this));
    // Push buttons in a Qt dialog are auto-default, so without this the Enter key could open the
    // channel editor.
    edit->setAutoDefault(false);
    left->addWidget(edit, 3, 0, 1, 2);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* g = Add(IDC_ANT_BOX, new QGroupBox(this));
    auto* gl = new QVBoxLayout(g);
    for (int id : kAntenna)
        gl->addWidget(Add(id, new QRadioButton(g)));
    right->addWidget(g);
    right->addWidget(Add(28221, new QLabel(this)));
    m_cbCentre = Add(IDC_CENTRE, new QComboBox(this));
    right->addWidget(m_cbCentre);
    right->addStretch(1);
    right->addWidget(MakeOkCancel(false));
    top->addLayout(right);
    connect(edit, &QPushButton::clicked, this, &CBottomSelectDlg::OnEditChannels);
    connect(m_cbCentre, &QComboBox::activated, this, &CBottomSelectDlg::OnCentreCloseUp);
}

void CBottomSelectDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_HSEL_CAPTION));
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    // The centre must be known before the combo is filled, because the combo is given it.
    m_nCentre = CVesselChannelSets::ChannelOfCode(m_arrPoints, kCentreCode, false);
    CSchemeChannelLists::FillCentreCombo(m_cbCentre, m_arrPoints, m_nCentre, zk::LoadString(IDS_HSEL_NONE));
    CSchemeChannelLists::FillList(m_lbChannels, m_arrPoints);
    DoDataExchange(0);
}

bool CBottomSelectDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_COUNT, m_nSelected);
        for (int i = 0; i < 2; ++i)
            SetCheck(kAntenna[i], m_nAntenna == i ? 1 : 0);
        return true;
    }
    // The count is display only and is not read back. If neither button is checked, the antenna
    // type stays as it was.
    for (int i = 0; i < 2; ++i)
        if (IsChecked(kAntenna[i]))
            m_nAntenna = i;
    return true;
}

void CBottomSelectDlg::OnEditChannels()
{
    // The editor works on a copy, so a cancelled edit leaves the selection and the shown lists
    // alone.
    std::vector<CLocalPoint> points = m_arrPoints;
    // Saves the antenna choice now; the refresh at the end would otherwise set the buttons back to
    // the old member value.
    DoDataExchange(1);
    if (!CSchemeChannelLists::EditList(points, CSchemeChannelLists::Unselected(m_arrPoints, m_nChannelCount)))
        return;
    m_arrPoints = points;
    m_nSelected = uint32_t(m_arrPoints.size());
    CSchemeChannelLists::FillList(m_lbChannels, m_arrPoints);
    CSchemeChannelLists::FillCentreCombo(m_cbCentre, m_arrPoints, m_nCentre, zk::LoadString(IDS_HSEL_NONE));
    DoDataExchange(0);
}

void CBottomSelectDlg::OnCentreCloseUp()
{
    DoDataExchange(1);
    const int d = CSchemeChannelLists::CurrentData(m_cbCentre);
    // The item data is a one-based index into the points: 3 means m_arrPoints[2]. Zero, a negative
    // value or an index past the list means no centre.
    m_nCentre = d > 0 && size_t(d - 1) < m_arrPoints.size() ? m_arrPoints[size_t(d - 1)].nChannel : -1;
}

void CBottomSelectDlg::OnOK()
{
    if (!DoDataExchange(1))
        return;
    // The selected count names the points the opener takes: those carry the codes.
    const size_t count = std::min<size_t>(m_arrPoints.size(), m_nSelected);
    // Every counted point is written, so a code left from an earlier centre is cleared. If the
    // centre's channel is no longer selected, all of them get 0.
    for (size_t i = 0; i < count; ++i)
        m_arrPoints[i].nImage = m_nCentre != -1 && m_arrPoints[i].nChannel == m_nCentre ? kCentreCode : 0;
    accept();
}
