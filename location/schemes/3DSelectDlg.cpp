/*
 * Connects a form of numbered controls with m_Sets, which holds the channels of the two heads and
 * the shell while the dialog is open. OnInitDialog splits m_arrPoints into these parts. The edit
 * and centre handlers store the controls with DoDataExchange(1), change m_Sets, refill the
 * affected lists and show the new counts with DoDataExchange(0). OnOK checks the parts and only
 * then merges them back into m_arrPoints.
 */
#include "3DSelectDlg.h"

#include "SchemeChannelLists.h"
#include "SchemeStrings.h"

#include "common/ModuleStrings.h"

#include <QCheckBox>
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
// The constructor registers each control under one of these numbers, and the rest of the code
// reaches it by the same number, so they must stay distinct.
enum : int {
    IDC_LEFT_BOX = 28242, IDC_LEFT_IN = 1332, IDC_LEFT_COUNT_L = 28022, IDC_LEFT_COUNT = 1322, IDC_LEFT_LIST_L = 28023,
    IDC_LEFT_LIST = 1105, IDC_LEFT_EDIT = 1320, IDC_LEFT_CENTRE_L = 28221, IDC_LEFT_CENTRE = 1319, IDC_LEFT_H_L = 1029,
    IDC_LEFT_H = 1221, IDC_SHELL_BOX = 28243, IDC_SHELL_COUNT_L = 28244, IDC_SHELL_COUNT = 1328,
    IDC_SHELL_LIST_L = 28245, IDC_SHELL_LIST = 1106, IDC_SHELL_EDIT = 1324, IDC_BELTS_L = 28246, IDC_BELTS = 1330,
    IDC_EDGES = 1331, IDC_RIGHT_BOX = 28247, IDC_RIGHT_IN = 1333, IDC_RIGHT_COUNT_L = 28248, IDC_RIGHT_COUNT = 1329,
    IDC_RIGHT_LIST_L = 28249, IDC_RIGHT_LIST = 1107, IDC_RIGHT_EDIT = 1327, IDC_RIGHT_CENTRE_L = 28250,
    IDC_RIGHT_CENTRE = 1321, IDC_RIGHT_H_L = 1030, IDC_RIGHT_H = 1223, IDC_ANT_BOX = 28222, IDC_POS_BOX = 28251,
};
// The index in the array is the value kept in m_nAntenna: choosing 1449 stores 1. Reordering the
// entries would change the meaning of stored values.
constexpr int kAntenna[3] = {1448, 1449, 1454};
// The index is the value of m_nPosition, in the same way.
constexpr int kPosition[2] = {1450, 1451};

struct SText {
    int id;
    uint32_t ids;
};
// Every control named here must have been created by the constructor, because OnInitDialog sets
// all these texts without checking.
const SText kTexts[] = {
    {IDC_LEFT_BOX, IDS_VSEL_LEFT_BOX},
    {IDC_LEFT_IN, IDS_VSEL_LEFT_IN},
    {IDC_LEFT_COUNT_L, IDS_VSEL_LEFT_COUNT},
    {IDC_LEFT_LIST_L, IDS_VSEL_LEFT_LIST},
    {IDC_LEFT_EDIT, IDS_VSEL_LEFT_EDIT},
    {IDC_LEFT_CENTRE_L, IDS_VSEL_LEFT_CENTRE},
    {IDC_LEFT_H_L, IDS_VSEL_LEFT_HEIGHT},
    {IDC_SHELL_BOX, IDS_VSEL_SHELL_BOX},
    {IDC_SHELL_COUNT_L, IDS_VSEL_SHELL_COUNT},
    {IDC_SHELL_LIST_L, IDS_VSEL_SHELL_LIST},
    {IDC_SHELL_EDIT, IDS_VSEL_SHELL_EDIT},
    {IDC_BELTS_L, IDS_VSEL_BELTS},
    {IDC_EDGES, IDS_VSEL_EDGES},
    {IDC_RIGHT_BOX, IDS_VSEL_RIGHT_BOX},
    {IDC_RIGHT_IN, IDS_VSEL_RIGHT_IN},
    {IDC_RIGHT_COUNT_L, IDS_VSEL_RIGHT_COUNT},
    {IDC_RIGHT_LIST_L, IDS_VSEL_RIGHT_LIST},
    {IDC_RIGHT_EDIT, IDS_VSEL_RIGHT_EDIT},
    {IDC_RIGHT_CENTRE_L, IDS_VSEL_RIGHT_CENTRE},
    {IDC_RIGHT_H_L, IDS_VSEL_RIGHT_HEIGHT},
    {IDC_ANT_BOX, IDS_VSEL_ANT_BOX},
    {1448, IDS_VSEL_ANT_TRIANGULAR},
    {1449, IDS_VSEL_ANT_QUADRANGULAR},
    {1454, IDS_VSEL_ANT_ARBITRARY},
    {IDC_POS_BOX, IDS_VSEL_POS_BOX},
    {1450, IDS_VSEL_HORIZONTAL},
    {1451, IDS_VSEL_VERTICAL},
};
} // namespace

// Only builds and connects the controls. Values and texts wait for OnInitDialog, since the opener
// fills the public members after construction.
C3DSelectDlg::C3DSelectDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    auto* parts = new QHBoxLayout;
    // One column per part: the head columns carry inclusion, centre and height.
    auto part = [this, parts](int box, int inc, int countL, int count, int listL, int list, int edit, int centreL,
                              int centre, int heightL, int height) {
        auto* g = Add(box, new QGroupBox(this));
        auto* l = new QGridLayout(g);
        // Counts the rows used so far. A head takes inclusion 0, count 1, caption 2, list 3,
        // button 4, centre 5 and height 6; the shell has no inclusion box, so its count starts at
        // row 0.
        int row = 0;
        if (inc)
            l->addWidget(Add(inc, new QCheckBox(g)), row++, 0, 1, 2);
        l->addWidget(Add(countL, new QLabel(g)), row, 0);
        auto* c = Add(count, new QLineEdit(g));
        // The count is derived from the size of the channel vector and is never read back from the
        // field.
        c->setReadOnly(true);
        c->setFixedWidth(50);
        l->addWidget(c, row++, 1);
        l->addWidget(Add(listL, new QLabel(g)), row++, 0, 1, 2);
        auto* lb = Add(list, new QListWidget(g));
        lb->setSortingEnabled(true);
        lb->setMinimumSize(140, 160);
        l->addWidget(lb, row++, 0, 1, 2);
        auto* b = Add(edit, new QPushButton(g));
        b->setAutoDefault(false);
        l->addWidget(b, row++, 0, 1, 2);
        // The shell passes 0 for the centre and gets neither a centre nor a height row.
        if (centre) {
            l->addWidget(Add(centreL, new QLabel(g)), row, 0);
            l->addWidget(Add(centre, new QComboBox(g)), row++, 1);
            l->addWidget(Add(heightL, new QLabel(g)), row, 0);
            auto* h = Add(height, new QLineEdit(g));
            h->setFixedWidth(70);
            l->addWidget(h, row++, 1);
        }
        parts->addWidget(g);
        return g;
    };
    part(IDC_LEFT_BOX, IDC_LEFT_IN, IDC_LEFT_COUNT_L, IDC_LEFT_COUNT, IDC_LEFT_LIST_L, IDC_LEFT_LIST, IDC_LEFT_EDIT,
         IDC_LEFT_CENTRE_L, IDC_LEFT_CENTRE, IDC_LEFT_H_L, IDC_LEFT_H);
    auto* shell = part(IDC_SHELL_BOX, 0, IDC_SHELL_COUNT_L, IDC_SHELL_COUNT, IDC_SHELL_LIST_L, IDC_SHELL_LIST,
                       IDC_SHELL_EDIT, 0, 0, 0, 0);
    // The cast holds because part() installs a QGridLayout on every box it makes.
    auto* sl = static_cast<QGridLayout*>(shell->layout());
    // The shell's own rows end with the button in row 3, so rows 5 and 6 are free for belts and
    // edges. A row added to part() must not run into them.
    sl->addWidget(Add(IDC_BELTS_L, new QLabel(shell)), 5, 0);
    auto* belts = Add(IDC_BELTS, new QLineEdit(shell));
    belts->setFixedWidth(50);
    sl->addWidget(belts, 5, 1);
    sl->addWidget(Add(IDC_EDGES, new QCheckBox(shell)), 6, 0, 1, 2);
    part(IDC_RIGHT_BOX, IDC_RIGHT_IN, IDC_RIGHT_COUNT_L, IDC_RIGHT_COUNT, IDC_RIGHT_LIST_L, IDC_RIGHT_LIST,
         IDC_RIGHT_EDIT, IDC_RIGHT_CENTRE_L, IDC_RIGHT_CENTRE, IDC_RIGHT_H_L, IDC_RIGHT_H);
    top->addLayout(parts);

    auto* bottom = new QHBoxLayout;
    auto radios = [this, bottom](int box, const int* ids, int n) {
        // Radio buttons exclude each other among siblings of one parent, so a box for each set
        // keeps antenna and position independent.
        auto* g = Add(box, new QGroupBox(this));
        auto* l = new QHBoxLayout(g);
        for (int i = 0; i < n; ++i)
            l->addWidget(Add(ids[i], new QRadioButton(g)));
        bottom->addWidget(g);
    };
    radios(IDC_ANT_BOX, kAntenna, 3);
    radios(IDC_POS_BOX, kPosition, 2);
    bottom->addWidget(MakeOkCancel(true));
    top->addLayout(bottom);

    m_lbLeft = Ctl<QListWidget>(IDC_LEFT_LIST);
    m_lbShell = Ctl<QListWidget>(IDC_SHELL_LIST);
    m_lbRight = Ctl<QListWidget>(IDC_RIGHT_LIST);
    m_cbLeftCentre = Ctl<QComboBox>(IDC_LEFT_CENTRE);
    m_cbRightCentre = Ctl<QComboBox>(IDC_RIGHT_CENTRE);
    connect(Ctl<QPushButton>(IDC_LEFT_EDIT), &QPushButton::clicked, this, &C3DSelectDlg::OnEditLeftHead);
    connect(Ctl<QPushButton>(IDC_SHELL_EDIT), &QPushButton::clicked, this, &C3DSelectDlg::OnEditShell);
    connect(Ctl<QPushButton>(IDC_RIGHT_EDIT), &QPushButton::clicked, this, &C3DSelectDlg::OnEditRightHead);
    // clicked reports only the user's action, so setting the box from DoDataExchange(0) does not
    // start the handler again.
    connect(Ctl<QCheckBox>(IDC_LEFT_IN), &QCheckBox::clicked, this, &C3DSelectDlg::OnIncludeLeftHead);
    connect(Ctl<QCheckBox>(IDC_RIGHT_IN), &QCheckBox::clicked, this, &C3DSelectDlg::OnIncludeRightHead);
    // activated likewise stays silent when code refills the combo, which the opposite head's
    // handler does.
    connect(m_cbLeftCentre, &QComboBox::activated, this, &C3DSelectDlg::OnLeftCentreCloseUp);
    connect(m_cbRightCentre, &QComboBox::activated, this, &C3DSelectDlg::OnRightCentreCloseUp);
}

// The order matters: the parts must be split before the lists are filled, and the height fields
// must be registered with m_Units before the closing exchange can show them.
void C3DSelectDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_VSEL_CAPTION));
    for (const SText& t : kTexts)
        SetText(t.id, zk::LoadString(t.ids));
    EnableHeads();
    m_Sets.Split(m_arrPoints);
    // The belt count is needed in m_Sets from the start, because the channels offered for a head
    // depend on it.
    m_Sets.m_nBelts = m_nBelts;
    FillAll();
    m_Units.Update();
    // These arrays run in parallel: edit i shows and stores value i, so the left height must come
    // first in both.
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_LEFT_H), Ctl<QLineEdit>(IDC_RIGHT_H)};
    m_Units.m_arrValues = {&m_nLeftHeight, &m_nRightHeight};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_LEFT_H_L), Ctl<QLabel>(IDC_RIGHT_H_L)};
    m_Units.RelabelStatics();
    DoDataExchange(0);
}

// Showing always succeeds. Storing goes on after a refused belt count: m_nBelts keeps its former
// value, the other controls are still taken over and the result is false.
bool C3DSelectDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_BELTS, m_nBelts);
        SetCheck(IDC_EDGES, m_bEdges ? 1 : 0);
        SetCheck(IDC_LEFT_IN, m_bLeftIncluded ? 1 : 0);
        SetCheck(IDC_RIGHT_IN, m_bRightIncluded ? 1 : 0);
        ShowInt(IDC_SHELL_COUNT, int64_t(m_Sets.m_arrShell.size()));
        ShowInt(IDC_LEFT_COUNT, int64_t(m_Sets.m_arrLeft.size()));
        ShowInt(IDC_RIGHT_COUNT, int64_t(m_Sets.m_arrRight.size()));
        for (int i = 0; i < 3; ++i)
            SetCheck(kAntenna[i], m_nAntenna == i ? 1 : 0);
        for (int i = 0; i < 2; ++i)
            SetCheck(kPosition[i], m_nPosition == i ? 1 : 0);
        m_Units.ExchangeIntFields(0);
        return true;
    }
    int64_t belts = 0;
    const bool ok = SaveInt(IDC_BELTS, 0, 1000, &belts);
    if (ok)
        m_nBelts = int32_t(belts);
    m_bEdges = IsChecked(IDC_EDGES) ? 1 : 0;
    m_bLeftIncluded = IsChecked(IDC_LEFT_IN) ? 1 : 0;
    m_bRightIncluded = IsChecked(IDC_RIGHT_IN) ? 1 : 0;
    // If no button of the set is checked, the member keeps its value. An m_nAntenna of 3, for
    // example, checks none of the three and survives a store unchanged.
    for (int i = 0; i < 3; ++i)
        if (IsChecked(kAntenna[i]))
            m_nAntenna = i;
    for (int i = 0; i < 2; ++i)
        if (IsChecked(kPosition[i]))
            m_nPosition = i;
    m_Units.ExchangeIntFields(1);
    // Repeats the stored settings in m_Sets, so that the offers and Check() work with what the
    // controls now show.
    m_Sets.m_nBelts = m_nBelts;
    m_Sets.m_bEdges = m_bEdges;
    m_Sets.m_bLeftIncluded = m_bLeftIncluded;
    m_Sets.m_bRightIncluded = m_bRightIncluded;
    m_Sets.m_nAntenna = m_nAntenna;
    return ok;
}

// Works from the members, not the check boxes, so the members must be current. The channel list of
// an excluded head stays enabled and filled.
void C3DSelectDlg::EnableHeads()
{
    for (int id : {IDC_LEFT_CENTRE, IDC_LEFT_H, IDC_LEFT_EDIT})
        Enable(id, m_bLeftIncluded != 0);
    for (int id : {IDC_RIGHT_CENTRE, IDC_RIGHT_H, IDC_RIGHT_EDIT})
        Enable(id, m_bRightIncluded != 0);
}

void C3DSelectDlg::FillAll()
{
    const QString none = zk::LoadString(IDS_VSEL_NONE);
    CSchemeChannelLists::FillCentreCombo(m_cbLeftCentre, m_Sets.m_arrLeft, m_Sets.m_nLeftCentre, none);
    CSchemeChannelLists::FillCentreCombo(m_cbRightCentre, m_Sets.m_arrRight, m_Sets.m_nRightCentre, none);
    CSchemeChannelLists::FillList(m_lbLeft, m_Sets.m_arrLeft);
    CSchemeChannelLists::FillList(m_lbRight, m_Sets.m_arrRight);
    CSchemeChannelLists::FillList(m_lbShell, m_Sets.m_arrShell);
}

void C3DSelectDlg::OnEditShell()
{
    // The edit works on a copy, so a cancelled channel dialog leaves m_Sets as it was. Control
    // values stored on the way in are kept even then.
    std::vector<CLocalPoint> points = m_Sets.m_arrShell;
    const std::vector<CLocalPoint> offered = m_Sets.OfferForShell(m_nChannelCount);
    DoDataExchange(1);
    if (!CSchemeChannelLists::EditList(points, offered))
        return;
    m_Sets.SetShell(points);
    CSchemeChannelLists::FillList(m_lbShell, m_Sets.m_arrShell);
    DoDataExchange(0);
}

// Serves both heads. It changes the chosen head in m_Sets only after the channel dialog was
// accepted, then refreshes that head's list and centre combo.
void C3DSelectDlg::EditHead(CVesselChannelSets::Side side)
{
    DoDataExchange(1); // the number of belts decides what is offered
    const bool left = side == CVesselChannelSets::LEFT;
    std::vector<CLocalPoint> points = left ? m_Sets.m_arrLeft : m_Sets.m_arrRight;
    if (!CSchemeChannelLists::EditList(points, m_Sets.OfferForHead(side, m_nChannelCount)))
        return;
    m_Sets.SetHead(side, points);
    const QString none = zk::LoadString(IDS_VSEL_NONE);
    if (left) {
        CSchemeChannelLists::FillList(m_lbLeft, m_Sets.m_arrLeft);
        CSchemeChannelLists::FillCentreCombo(m_cbLeftCentre, m_Sets.m_arrLeft, m_Sets.m_nLeftCentre, none);
    } else {
        CSchemeChannelLists::FillList(m_lbRight, m_Sets.m_arrRight);
        CSchemeChannelLists::FillCentreCombo(m_cbRightCentre, m_Sets.m_arrRight, m_Sets.m_nRightCentre, none);
    }
    // The shell list is refilled as well, so that it matches m_Sets after SetHead; the opposite
    // head is left alone.
    CSchemeChannelLists::FillList(m_lbShell, m_Sets.m_arrShell);
    DoDataExchange(0);
}

void C3DSelectDlg::OnEditLeftHead()
{
    EditHead(CVesselChannelSets::LEFT);
}

void C3DSelectDlg::OnEditRightHead()
{
    EditHead(CVesselChannelSets::RIGHT);
}

void C3DSelectDlg::OnIncludeLeftHead()
{
    // The click has changed only the check box so far. EnableHeads reads the member, so the store
    // must come first.
    DoDataExchange(1);
    EnableHeads();
}

void C3DSelectDlg::OnIncludeRightHead()
{
    DoDataExchange(1);
    EnableHeads();
}

void C3DSelectDlg::OnLeftCentreCloseUp()
{
    DoDataExchange(1);
    const int d = CSchemeChannelLists::CurrentData(m_cbLeftCentre);
    // The combo data is one higher than the value ChooseCentre takes: 5 becomes 4, while 0 or a
    // negative value becomes -1, for no centre.
    m_Sets.ChooseCentre(CVesselChannelSets::LEFT, d > 0 ? d - 1 : -1);
    // Refreshes the shell, the opposite head and that head's centre combo from m_Sets; the left
    // head's own list is not rebuilt.
    CSchemeChannelLists::FillList(m_lbShell, m_Sets.m_arrShell);
    CSchemeChannelLists::FillList(m_lbRight, m_Sets.m_arrRight);
    CSchemeChannelLists::FillCentreCombo(m_cbRightCentre, m_Sets.m_arrRight, m_Sets.m_nRightCentre,
                                         zk::LoadString(IDS_VSEL_NONE));
    DoDataExchange(0);
}

// Mirrors OnLeftCentreCloseUp, with the left head as the opposite one that is refreshed.
void C3DSelectDlg::OnRightCentreCloseUp()
{
    DoDataExchange(1);
    const int d = CSchemeChannelLists::CurrentData(m_cbRightCentre);
    m_Sets.ChooseCentre(CVesselChannelSets::RIGHT, d > 0 ? d - 1 : -1);
    CSchemeChannelLists::FillList(m_lbShell, m_Sets.m_arrShell);
    CSchemeChannelLists::FillList(m_lbLeft, m_Sets.m_arrLeft);
    CSchemeChannelLists::FillCentreCombo(m_cbLeftCentre, m_Sets.m_arrLeft, m_Sets.m_nLeftCentre,
                                         zk::LoadString(IDS_VSEL_NONE));
    DoDataExchange(0);
}

void C3DSelectDlg::OnOK()
{
    // A refused value has been reported; the checks run on the members as they stand and the
    // closing exchange keeps the dialog open.
    DoDataExchange(1);
    const CVesselChannelSets::SVerdict v = m_Sets.Check();
    // A verdict that converts to false carries the text to show. Returning here keeps the dialog
    // open with all parts as they are.
    if (!v) {
        platform::MessageBox(v.Text(), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    if (!DoDataExchange(1))
        return;
    // Reached only when every check has passed, so m_arrPoints is untouched after Cancel. The
    // other public members may already have been changed by earlier exchanges; the opener should
    // use them only after OK.
    m_arrPoints = m_Sets.Merge();
    accept();
}
