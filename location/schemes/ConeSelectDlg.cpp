/*
 * Lets the user pick the channels of a conical vessel and set the belt count, antenna type and
 * vessel position. The constructor builds the controls without texts; OnInitDialog supplies the
 * texts, derives the working selection m_arrSelected from m_arrPoints and shows the members.
 * DoDataExchange carries values between members and controls in both directions, and editing the
 * channels changes the working selection alone. Only OnOK writes m_arrPoints, after its checks
 * pass, so leaving the dialog another way keeps that list as it was.
 */
#include "ConeSelectDlg.h"

#include "SchemeStrings.h"

#include "SchemeChannelLists.h"
#include "VesselChannelSets.h"

#include "common/ModuleStrings.h"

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
enum : int { IDC_COUNT = 1111, IDC_LIST = 1112, IDC_EDIT = 1113, IDC_BELTS = 1330, IDC_ANT_BOX = 28222, IDC_POS_BOX = 28251 };
// The index of a button in this table is the value kept in m_nAntenna, so button 1454 at index 2
// stands for value 2; reordering the entries changes what stored values mean. kPosition works the
// same way for m_nPosition.
constexpr int kAntenna[3] = {1448, 1449, 1454};
constexpr int kPosition[2] = {1450, 1451};
const std::pair<int, uint32_t> kTexts[] = {
    {28022, IDS_CSEL_COUNT},           {28023, IDS_CSEL_LIST},          {IDC_EDIT, IDS_CSEL_EDIT},
    {28246, IDS_CSEL_BELTS},           {IDC_ANT_BOX, IDS_CSEL_ANT_BOX}, {1448, IDS_CSEL_ANT_TRIANGULAR},
    {1449, IDS_CSEL_ANT_QUADRANGULAR}, {1454, IDS_CSEL_ANT_ARBITRARY},  {IDC_POS_BOX, IDS_CSEL_POS_BOX},
    {1450, IDS_CSEL_HORIZONTAL},       {1451, IDS_CSEL_VERTICAL},
};
} // namespace

CConeSelectDlg::CConeSelectDlg(QWidget* parent) : CIdDialog(parent)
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
    edit->setAutoDefault(false);
    left->addWidget(edit, 3, 0, 1, 2);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* beltsRow = new QHBoxLayout;
    beltsRow->addWidget(Add(28246, new QLabel(this)));
    auto* belts = Add(IDC_BELTS, new QLineEdit(this));
    belts->setFixedWidth(50);
    beltsRow->addWidget(belts);
    right->addLayout(beltsRow);
    // The buttons are children of their own group box, and Qt makes radio buttons with one parent
    // exclusive, so the antenna and position choices do not clear each other.
    auto radios = [this, right](int box, const int* ids, int n) {
        auto* g = Add(box, new QGroupBox(this));
        auto* l = new QVBoxLayout(g);
        for (int i = 0; i < n; ++i)
            l->addWidget(Add(ids[i], new QRadioButton(g)));
        right->addWidget(g);
    };
    radios(IDC_ANT_BOX, kAntenna, 3);
    radios(IDC_POS_BOX, kPosition, 2);
    right->addStretch(1);
    right->addWidget(MakeOkCancel(false));
    top->addLayout(right);
    // The arbitrary antenna is not offered; a group that has it keeps it until another is chosen.
    Enable(1454, false);
    connect(edit, &QPushButton::clicked, this, &CConeSelectDlg::OnEditChannels);
}

void CConeSelectDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_CSEL_CAPTION));
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    m_arrSelected = CVesselChannelSets::ConeSelection(m_arrPoints);
    m_nSelected = uint32_t(m_arrSelected.size());
    CSchemeChannelLists::FillList(m_lbChannels, m_arrSelected);
    DoDataExchange(0);
}

bool CConeSelectDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_BELTS, m_nBelts);
        ShowInt(IDC_COUNT, m_nSelected);
        for (int i = 0; i < 3; ++i)
            SetCheck(kAntenna[i], m_nAntenna == i ? 1 : 0);
        for (int i = 0; i < 2; ++i)
            SetCheck(kPosition[i], m_nPosition == i ? 1 : 0);
        return true;
    }
    int64_t belts = 0;
    // A rejected belt entry leaves m_nBelts at its last accepted value, but the radio buttons are
    // still read; the result reports the belt field alone.
    const bool ok = SaveInt(IDC_BELTS, 0, 1000, &belts);
    if (ok)
        m_nBelts = int32_t(belts);
    for (int i = 0; i < 3; ++i)
        if (IsChecked(kAntenna[i]))
            m_nAntenna = i;
    for (int i = 0; i < 2; ++i)
        if (IsChecked(kPosition[i]))
            m_nPosition = i;
    return ok;
}

void CConeSelectDlg::OnEditChannels()
{
    // Takes over a belt count typed so far, since the refresh at the end writes m_nBelts back into
    // the field and would otherwise discard it.
    DoDataExchange(1);
    std::vector<CLocalPoint> points = m_arrSelected;
    if (!CSchemeChannelLists::EditList(points, CSchemeChannelLists::Unselected(m_arrSelected, m_nChannelCount)))
        return;
    m_arrSelected = points;
    m_nSelected = uint32_t(m_arrSelected.size());
    CSchemeChannelLists::FillList(m_lbChannels, m_arrSelected);
    DoDataExchange(0);
}

void CConeSelectDlg::OnOK()
{
    DoDataExchange(1);
    const CVesselChannelSets::SVerdict v = CVesselChannelSets::ConeCheck(m_nBelts, m_nSelected);
    if (!v) {
        platform::MessageBox(v.Text(), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    // The verdict above may rest on an older belt count if the typed one was rejected, so the read
    // must succeed here before the dialog can close.
    if (!DoDataExchange(1))
        return;
    m_arrPoints = m_arrSelected;
    CVesselChannelSets::SetCodes(m_arrPoints, -1, 0);
    accept();
}
