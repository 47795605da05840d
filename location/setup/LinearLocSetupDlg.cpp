/*
 * Edits the location groups held in m_Data: their names, types, sizes, pages, sensors and scheme
 * parameters. Values pass from the controls to the edit fields (ControlsToData), on to the
 * selected record (UpdateGroupRecord) and into the list row; loading a record runs the other way.
 * m_nSel is the one selected row or -1, and m_bUpdating silences the handlers while code fills the
 * controls. Three flag arrays run parallel to m_pGroups, and OnOK refuses groups whose parameters
 * are not current. Edits reach m_Data as they are made, not at OK.
 */
#include "LinearLocSetupDlg.h"

#include "InfoTextDlg.h"
#include "SensorSelectDlg.h"
#include "SchemeBundles.h"
#include "SetupEnv.h"
#include "SetupStrings.h"
#include "ZonaryDetailesDlg.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/LocStrings.h"
#include "platform/Dialogs.h"
#include "windows/ClusterSetupDlg.h"
#include "windows/WndPrompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

using namespace locsetup;

namespace
{
// Numbers 1 and 2 belong to the OK and Cancel buttons of MakeOkCancel. Each control needs its own
// number, since adding a second widget under a number already in use replaces the first in the
// lookup.
enum : int {
    IDC_SAVE = 1230, IDC_LOAD = 1231, IDC_INFO = 1066, IDC_LEGEND_BOX = 28102, IDC_LEGEND_EDIT = 1367,
    IDC_SIZE_LABEL = 1042, IDC_SIZE = 1389, IDC_COUNT_LABEL = 1026, IDC_AMP_LABEL = 28103,
    IDC_CHANNELS_LABEL = 28062, IDC_CHANNELS = 1223, IDC_GROUPS_LABEL = 28104, IDC_GROUPS = 1225, IDC_LIST = 1053,
    IDC_ADD = 1132, IDC_COPY = 3, IDC_COPY_COMBO = 1293, IDC_REMOVE = 1134, IDC_NAME_LABEL = 28105, IDC_NAME = 1054,
    IDC_TYPE_LABEL = 28106, IDC_TYPE = 1055, IDC_GROUP_CH_LABEL = 28107, IDC_GROUP_CH = 1056, IDC_SELECT = 1057,
    IDC_LEN_LABEL = 1063, IDC_WID_LABEL = 1064, IDC_HEI_LABEL = 1065, IDC_LENGTH = 1058, IDC_WIDTH = 1059,
    IDC_HEIGHT = 1060, IDC_PAGE_LABEL = 28108, IDC_PAGE = 1062, IDC_PARAMS = 1061, IDC_GROUPS_BOX = 28109,
};
constexpr int kCountTexts[5] = {1390, 1391, 1392, 1393, 1394};
constexpr int kAmpTexts[5] = {1395, 1396, 1397, 1398, 1399};
constexpr int kSwatches[10] = {1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040};
// The column order is shared with cols in UpdateListRow. Columns 4 to 6 hold lengths, and
// OnInitDialog passes just these heads through RelabelText.
constexpr uint32_t kColumnHeads[8] = {IDS_GRP_COL_NUMBER,   IDS_GRP_COL_NAME, IDS_GRP_COL_TYPE,
                                      IDS_GRP_COL_CHANNELS, IDS_GRP_COL_L,    IDS_GRP_COL_W,
                                      IDS_GRP_COL_H,        IDS_GRP_COL_PAGE};
constexpr int kColumnWidths[8] = {28, 130, 100, 130, 85, 85, 85, 90}; // wide enough for the headers
constexpr double kPi = 3.14159265358979323846;

// A static inside the function is built at the first call, so an editor can be registered from
// another file's static initialiser whatever order those run in. The key is the group type.
std::map<int, CLinearLocSetupDlg::SchemeEditor>& Editors()
{
    static std::map<int, CLinearLocSetupDlg::SchemeEditor> editors;
    return editors;
}

std::map<int, CLinearLocSetupDlg::ChannelSelector>& Selectors()
{
    static std::map<int, CLinearLocSetupDlg::ChannelSelector> selectors;
    return selectors;
}

// The colour word holds red in its lowest byte, then green, then blue: 0x00FF8000 gives red 0,
// green 128, blue 255. The top byte is dropped.
QColor Bgr(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

template <uint32_t Id>
QString Format(int value)
{
    return zk::FormatString<Id>(value);
}
} // namespace

// Registers the function that edits groups of one type and returns the one it replaces, so a
// caller can put that back later. For a type not seen before, the lookup creates an empty entry
// and the returned function is empty, which is why EditByEditor tests the function as well as the
// entry.
CLinearLocSetupDlg::SchemeEditor CLinearLocSetupDlg::SetSchemeEditor(int type, SchemeEditor editor)
{
    SchemeEditor previous = Editors()[type];
    Editors()[type] = std::move(editor);
    return previous;
}

CLinearLocSetupDlg::ChannelSelector CLinearLocSetupDlg::SetChannelSelector(int type, ChannelSelector selector)
{
    ChannelSelector previous = Selectors()[type];
    Selectors()[type] = std::move(selector);
    return previous;
}

CLinearLocSetupDlg::CLinearLocSetupDlg(CLocSetupData& data, QWidget* parent) : CIdDialog(parent), m_Data(data)
{
    auto* top = new QGridLayout(this);
    // Legend.
    auto* legend = Add(IDC_LEGEND_BOX, new QGroupBox(this));
    auto* ll = new QGridLayout(legend);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(Add(IDC_SIZE_LABEL, new QLabel(legend)));
    sizeRow->addWidget(Add(IDC_SIZE, new QLabel(legend)), 1);
    ll->addLayout(sizeRow, 0, 0, 1, 5);
    auto* edit = Add(IDC_LEGEND_EDIT, new QPushButton(legend));
    edit->setAutoDefault(false);
    ll->addWidget(edit, 0, 5, 1, 5);
    ll->addWidget(Add(IDC_COUNT_LABEL, new QLabel(legend)), 1, 0, 1, 5);
    ll->addWidget(Add(IDC_AMP_LABEL, new QLabel(legend)), 1, 5, 1, 5);
    for (int i = 0; i < 5; ++i) {
        auto* sw = Add(kSwatches[i], new QLabel(legend));
        sw->setFixedSize(36, 14);
        ll->addWidget(sw, 2, i);
        ll->addWidget(Add(kCountTexts[i], new QLabel(legend)), 3, i);
        auto* sa = Add(kSwatches[5 + i], new QLabel(legend));
        sa->setFixedSize(36, 14);
        ll->addWidget(sa, 2, 5 + i);
        ll->addWidget(Add(kAmpTexts[i], new QLabel(legend)), 3, 5 + i);
    }
    top->addWidget(legend, 0, 0, 1, 2);
    // Counts and file buttons.
    auto* counts = new QGridLayout;
    counts->addWidget(Add(IDC_CHANNELS_LABEL, new QLabel(this)), 0, 0);
    auto* channels = Add(IDC_CHANNELS, new QLineEdit(this));
    channels->setReadOnly(true);
    channels->setFixedWidth(50);
    counts->addWidget(channels, 0, 1);
    counts->addWidget(Add(IDC_GROUPS_LABEL, new QLabel(this)), 1, 0);
    auto* groups = Add(IDC_GROUPS, new QLineEdit(this));
    groups->setReadOnly(true);
    groups->setFixedWidth(50);
    counts->addWidget(groups, 1, 1);
    auto button = [this](int id) {
        auto* b = Add(id, new QPushButton(this));
        b->setAutoDefault(false);
        return b;
    };
    auto* side = new QVBoxLayout;
    side->addWidget(MakeOkCancel(true));
    side->addSpacing(12);
    side->addWidget(button(IDC_SAVE));
    side->addWidget(button(IDC_LOAD));
    side->addWidget(button(IDC_INFO));
    side->addLayout(counts);
    side->addStretch(1);
    top->addLayout(side, 0, 2, 3, 1);
    // The groups.
    auto* box = Add(IDC_GROUPS_BOX, new QGroupBox(this));
    auto* bl = new QGridLayout(box);
    m_List = Add(IDC_LIST, new QTableWidget(0, 8, box));
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_List->verticalHeader()->hide();
    m_List->setMinimumSize(740, 180);
    m_List->setWordWrap(false);
    m_List->horizontalHeader()->setMinimumSectionSize(20);
    m_List->installEventFilter(this);
    bl->addWidget(m_List, 0, 0, 1, 6);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(button(IDC_ADD));
    rowButtons->addWidget(button(IDC_COPY));
    m_CopyCombo = Add(IDC_COPY_COMBO, new QComboBox(box));
    rowButtons->addWidget(m_CopyCombo);
    rowButtons->addWidget(button(IDC_REMOVE));
    rowButtons->addStretch(1);
    bl->addLayout(rowButtons, 1, 0, 1, 6);
    bl->addWidget(Add(IDC_NAME_LABEL, new QLabel(box)), 2, 0);
    auto* name = Add(IDC_NAME, new QLineEdit(box));
    name->setMaxLength(15);
    bl->addWidget(name, 2, 1);
    bl->addWidget(Add(IDC_TYPE_LABEL, new QLabel(box)), 2, 2);
    bl->addWidget(Add(IDC_TYPE, new QComboBox(box)), 2, 3);
    bl->addWidget(Add(IDC_GROUP_CH_LABEL, new QLabel(box)), 2, 4);
    auto* groupCh = Add(IDC_GROUP_CH, new QLineEdit(box));
    groupCh->setReadOnly(true);
    groupCh->setFixedWidth(50);
    auto* chRow = new QHBoxLayout;
    chRow->addWidget(groupCh);
    chRow->addWidget(button(IDC_SELECT));
    bl->addLayout(chRow, 2, 5);
    const int dims[3][2] = {{IDC_LEN_LABEL, IDC_LENGTH}, {IDC_WID_LABEL, IDC_WIDTH}, {IDC_HEI_LABEL, IDC_HEIGHT}};
    for (int i = 0; i < 3; ++i) {
        bl->addWidget(Add(dims[i][0], new QLabel(box)), 3, i * 2);
        bl->addWidget(Add(dims[i][1], new QLineEdit(box)), 3, i * 2 + 1);
    }
    bl->addWidget(Add(IDC_PAGE_LABEL, new QLabel(box)), 4, 0);
    bl->addWidget(Add(IDC_PAGE, new QComboBox(box)), 4, 1);
    bl->addWidget(button(IDC_PARAMS), 4, 5);
    top->addWidget(box, 1, 0, 2, 2);

    connect(Ctl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnAddGroup);
    connect(Ctl<QPushButton>(IDC_COPY), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnCopyLocation);
    connect(Ctl<QPushButton>(IDC_REMOVE), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnRemove);
    connect(Ctl<QPushButton>(IDC_SELECT), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnSelectChannels);
    connect(Ctl<QPushButton>(IDC_PARAMS), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnSchemeParams);
    connect(Ctl<QPushButton>(IDC_INFO), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnInformation);
    connect(Ctl<QPushButton>(IDC_SAVE), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnSaveFile);
    connect(Ctl<QPushButton>(IDC_LOAD), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnLoadFile);
    connect(Ctl<QPushButton>(IDC_LEGEND_EDIT), &QPushButton::clicked, this, &CLinearLocSetupDlg::OnClusterParams);
    // The activated and textEdited signals fire for the operator's input and not when code sets an
    // index or a text, so filling the controls does not run these handlers.
    connect(Ctl<QComboBox>(IDC_TYPE), &QComboBox::activated, this, &CLinearLocSetupDlg::OnTypeChange);
    connect(Ctl<QComboBox>(IDC_PAGE), &QComboBox::activated, this, &CLinearLocSetupDlg::OnEditChange);
    connect(name, &QLineEdit::textEdited, this, &CLinearLocSetupDlg::OnEditChange);
    for (int id : {IDC_LENGTH, IDC_WIDTH, IDC_HEIGHT})
        connect(Ctl<QLineEdit>(id), &QLineEdit::textEdited, this, &CLinearLocSetupDlg::OnDimensionChange);
    // The selection signal also fires when code changes the selection, so it is ignored while
    // m_bUpdating is set; SelectRows then calls the handler itself once.
    connect(m_List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_bUpdating)
            OnListItemChanged();
    });
    connect(m_List, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_nSel >= 0)
            OnSchemeParams();
    });
}

QString CLinearLocSetupDlg::TypeName(int type) const
{
    return type >= 0 && type <= 9 ? zk::LoadString(zk::locstr::TYPE_NAMES[type]) : QString();
}

void CLinearLocSetupDlg::OnInitDialog()
{
    const struct {
        int id;
        uint32_t text;
    } texts[] = {{IDC_SAVE, IDS_GRP_SAVE_LFG},
                 {IDC_LOAD, IDS_GRP_LOAD_LFG},
                 {IDC_INFO, IDS_GRP_DETAILS},
                 {IDC_LEGEND_BOX, IDS_GRP_LEGEND_BOX},
                 {IDC_LEGEND_EDIT, IDS_GRP_LEGEND_EDIT},
                 {IDC_SIZE_LABEL, IDS_GRP_SIZE},
                 {IDC_COUNT_LABEL, IDS_GRP_COUNT_EVENTS},
                 {IDC_AMP_LABEL, IDS_GRP_LOC_AMPLITUDE},
                 {IDC_CHANNELS_LABEL, IDS_GRP_CHANNELS},
                 {IDC_GROUPS_LABEL, IDS_GRP_GROUPS},
                 {IDC_ADD, IDS_GRP_ADD},
                 {IDC_REMOVE, IDS_GRP_REMOVE},
                 {IDC_NAME_LABEL, IDS_GRP_NAME},
                 {IDC_TYPE_LABEL, IDS_GRP_TYPE},
                 {IDC_GROUP_CH_LABEL, IDS_GRP_GROUP_CHANNELS},
                 {IDC_SELECT, IDS_GRP_SELECT},
                 {IDC_PAGE_LABEL, IDS_GRP_PAGE},
                 {IDC_PARAMS, IDS_GRP_PARAMS},
                 {IDC_GROUPS_BOX, IDS_GRP_GROUPS_BOX}};
    for (const auto& t : texts)
        SetText(t.id, zk::LoadString(t.text));
    SetText(IDC_COPY, QStringLiteral("<<"));
    auto* type = Ctl<QComboBox>(IDC_TYPE);
    type->clear();
    for (int i = 0; i < 10; ++i)
        type->addItem(TypeName(i));
    m_Units.Update();
    QStringList heads;
    for (int c = 0; c < 8; ++c)
        heads << (c >= 4 && c <= 6 ? m_Units.RelabelText(zk::LoadString(kColumnHeads[c]))
                                   : zk::LoadString(kColumnHeads[c]));
    m_List->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < 8; ++c)
        m_List->setColumnWidth(c, kColumnWidths[c]);
    auto* page = Ctl<QComboBox>(IDC_PAGE);
    page->clear();
    for (int i = 0; i < m_Data.m_nPageCount; ++i)
        page->addItem(i < m_Data.m_aPageNames.size() ? m_Data.m_aPageNames[i] : QString::number(i + 1));
    SetText(IDC_LEN_LABEL, m_Units.RelabelText(zk::LoadString(IDS_LENGTH)));
    SetText(IDC_WID_LABEL, m_Units.RelabelText(zk::LoadString(IDS_WIDTH)));
    SetText(IDC_HEI_LABEL, m_Units.RelabelText(zk::LoadString(IDS_HEIGHT)));
    Enable(IDC_INFO, m_Data.m_nFileVersion != 0);
    // Edits and values pair up by position, and the value list holds pointers to this dialog's own
    // fields, so an exchange reads or writes those fields directly. Both lists must be set before
    // the first DataToControls, which depends on them.
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_LENGTH), Ctl<QLineEdit>(IDC_WIDTH), Ctl<QLineEdit>(IDC_HEIGHT)};
    m_Units.m_arrValues = {&m_nEditLength, &m_nEditWidth, &m_nEditHeight};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_SIZE_LABEL)};
    m_Units.RelabelStatics();
    DataToControls();
    RefreshAll();
}

void CLinearLocSetupDlg::ControlsToData()
{
    m_Units.ExchangeSignedFields(1);
    m_strEditName = Text(IDC_NAME);
    m_nEditType = Ctl<QComboBox>(IDC_TYPE)->currentIndex();
    m_nEditPage = Ctl<QComboBox>(IDC_PAGE)->currentIndex();
}

void CLinearLocSetupDlg::DataToControls()
{
    // The flag is a plain switch and not a counter: calling this method inside another muted
    // stretch would end that stretch early. FillGroupList and SelectRows do not call it while they
    // hold the flag.
    m_bUpdating = true;
    m_Units.ExchangeSignedFields(0);
    SetText(IDC_NAME, m_strEditName);
    Ctl<QComboBox>(IDC_TYPE)->setCurrentIndex(m_nEditType);
    Ctl<QComboBox>(IDC_PAGE)->setCurrentIndex(m_nEditPage);
    ShowInt(IDC_GROUP_CH, m_nEditChannels);
    ShowInt(IDC_CHANNELS, m_Data.m_nSystemChannels);
    ShowInt(IDC_GROUPS, m_Data.GroupCount());
    m_bUpdating = false;
}

void CLinearLocSetupDlg::RefreshAll()
{
    setWindowTitle(zk::LoadString(zk::locstr::SETUP_DIALOG) + m_Data.m_strFileName);
    SetText(IDC_COUNT_LABEL,
            zk::LoadString(m_Data.m_Legend.nCountMode ? wnds::IDS_CLU_COUNT_TOTAL : IDS_GRP_COUNT_EVENTS));
    // The names are kept by position as they stand now; OnOK compares against them to mark renamed
    // groups.
    m_aGroupNames.clear();
    for (const CGroup& g : m_Data.m_pGroups)
        m_aGroupNames << g.m_strName;
    FillGroupList();
    UpdateLegendTexts();
    if (m_Data.GroupCount() > 0)
        SelectRows({0});
    else
        OnListItemChanged();
    DataToControls();
}

// Rebuilds the list rows and the box of copy sources from m_Data. The selection is cleared with
// the handlers muted, so m_nSel keeps its old value; a caller must follow with SelectRows or
// OnListItemChanged.
void CLinearLocSetupDlg::FillGroupList()
{
    m_bUpdating = true;
    const int remembered = m_CopyCombo->currentIndex();
    m_CopyCombo->clear();
    m_List->clearSelection();
    const int n = int(m_Data.GroupCount());
    m_List->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 8; ++c)
            if (!m_List->item(i, c))
                m_List->setItem(i, c, new QTableWidgetItem);
        m_List->item(i, 0)->setText(QString::asprintf("%d", i + 1));
        m_CopyCombo->addItem(QString::asprintf("%d", i + 1));
        UpdateListRow(i);
    }
    // The chosen copy source is kept if it still exists: index 4 with three groups left falls back
    // to 0.
    if (n > 0)
        m_CopyCombo->setCurrentIndex(remembered >= 1 && remembered < n ? remembered : 0);
    Enable(IDC_COPY, n > 0);
    m_bUpdating = false;
}

// Writes one record into its list row. An index outside the groups or the rows is ignored, so
// callers may pass m_nSel when it is -1.
void CLinearLocSetupDlg::UpdateListRow(int index)
{
    if (index < 0 || index >= int(m_Data.GroupCount()) || index >= m_List->rowCount())
        return;
    const CGroup& g = m_Data.m_pGroups[size_t(index)];
    QString cols[8];
    cols[0] = QString::asprintf("%d", index + 1);
    cols[1] = g.m_strName;
    cols[2] = TypeName(g.m_nType);
    cols[3] = QString::asprintf("%d", g.m_nChannels);
    cols[4] = m_Units.FormatLength(g.m_nLength, 0);
    cols[5] = m_Units.FormatLength(g.m_nWidth, 0);
    cols[6] = m_Units.FormatLength(g.m_nHeight, 0);
    cols[7] = g.m_nPage < m_Data.m_aPageNames.size() ? m_Data.m_aPageNames[g.m_nPage] : QString();
    const QString none = QStringLiteral("---");
    // Sizes a type does not use are shown as dashes: type 0 has length alone, type 3 width alone,
    // type 6 none, and type 7 has a height only with antenna 0. UpdateEditFields enables the edits
    // by the same table, so change both together.
    switch (g.m_nType) {
    case 0: cols[5] = cols[6] = none; break;
    case 1:
    case 2: cols[6] = none; break;
    case 3: cols[4] = cols[6] = none; break;
    case 4: cols[4] = none; break;
    case 6: cols[4] = cols[5] = cols[6] = none; break;
    case 7:
        if (g.m_nAntenna != 0)
            cols[6] = none;
        break;
    case 9: cols[5] = none; break;
    default: break;
    }
    for (int c = 0; c < 8; ++c)
        if (QTableWidgetItem* item = m_List->item(index, c))
            item->setText(cols[c]);
}

void CLinearLocSetupDlg::UpdateEditFields()
{
    const bool selected = m_nSel >= 0;
    if (!selected) {
        m_nEditLength = m_nEditWidth = m_nEditHeight = 0;
        m_strEditName.clear();
        m_nEditChannels = 0;
        m_nEditType = m_nEditPage = -1;
        DataToControls();
    }
    bool on[3] = {false, false, false};
    switch (m_nEditType) {
    case 0: on[0] = true; break;
    case 1:
    case 2: on[0] = on[1] = true; break;
    case 3: on[1] = true; break;
    case 4: on[1] = on[2] = true; break;
    case 5:
    case 8: on[0] = on[1] = on[2] = true; break;
    case 7:
        on[0] = on[1] = true;
        on[2] = selected && m_Data.m_pGroups[size_t(m_nSel)].m_nAntenna == 0;
        break;
    case 9: on[0] = on[2] = true; break;
    default: break;
    }
    // The same three sizes carry other names for some types: type 9 calls the length a perimeter,
    // types 2, 3, 4 and 8 call the width a diameter, and type 8 calls the height a diameter too.
    SetText(IDC_LEN_LABEL, m_Units.RelabelText(zk::LoadString(m_nEditType == 9 ? IDS_PERIMETER : IDS_LENGTH)));
    const bool diameter = m_nEditType == 2 || m_nEditType == 3 || m_nEditType == 4 || m_nEditType == 8;
    SetText(IDC_WID_LABEL, m_Units.RelabelText(zk::LoadString(diameter ? IDS_DIAMETER : IDS_WIDTH)));
    SetText(IDC_HEI_LABEL, m_Units.RelabelText(zk::LoadString(m_nEditType == 8 ? IDS_DIAMETER : IDS_HEIGHT)));
    // Removal works on several rows at once, so it depends on the list's selection and not on
    // m_nSel, which is -1 for several rows.
    Enable(IDC_REMOVE, !m_List->selectionModel()->selectedRows().isEmpty());
    for (int id : {IDC_NAME, IDC_TYPE, IDC_GROUP_CH, IDC_SELECT, IDC_PARAMS, IDC_PAGE})
        Enable(id, selected);
    const int dims[3] = {IDC_LENGTH, IDC_WIDTH, IDC_HEIGHT};
    for (int i = 0; i < 3; ++i)
        Enable(dims[i], selected && on[i]);
}

// Moves the edit fields into the selected record (store 1) or the record into the fields (0).
// After anything else changes the record, the fields must be reloaded with 0; otherwise the next
// store would write the old type, sizes or channel count back over it.
void CLinearLocSetupDlg::UpdateGroupRecord(int store)
{
    if (m_nSel < 0 || m_nSel >= int(m_Data.GroupCount()))
        return;
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    if (store) {
        // The change flag is raised on a real difference alone, since callers also store untouched
        // values. The cast makes a page of -1 from an empty combo box equal to a stored 65535, so
        // a group without a valid page does not count as edited.
        if (g.m_nType != m_nEditType || g.m_nLength != m_nEditLength || g.m_nWidth != m_nEditWidth ||
            g.m_nHeight != m_nEditHeight || g.m_strName != m_strEditName || g.m_nPage != uint16_t(m_nEditPage) ||
            g.m_nChannels != m_nEditChannels)
            m_Data.m_bChanged = 1;
        g.m_nType = m_nEditType;
        g.m_nLength = m_nEditLength;
        g.m_nWidth = m_nEditWidth;
        g.m_nHeight = m_nEditHeight;
        g.m_strName = m_strEditName;
        g.m_nPage = uint16_t(m_nEditPage);
        g.m_nChannels = m_nEditChannels;
    } else {
        m_nEditType = g.m_nType;
        m_nEditLength = g.m_nLength;
        m_nEditWidth = g.m_nWidth;
        m_nEditHeight = g.m_nHeight;
        m_strEditName = g.m_strName;
        m_nEditPage = g.m_nPage;
        m_nEditChannels = g.m_nChannels;
    }
}

void CLinearLocSetupDlg::SelectRows(const std::vector<int>& rows)
{
    // Clearing and selecting would each raise the selection signal, so both are muted and the
    // handler runs once at the end. The Rows flag extends the selection across the row, which
    // selectedRows() needs to report it.
    m_bUpdating = true;
    m_List->clearSelection();
    for (int r : rows)
        m_List->selectionModel()->select(m_List->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_bUpdating = false;
    OnListItemChanged();
}

// Follows the list: exactly one selected row becomes m_nSel and is loaded into the edits, while
// none or several give -1 and blank edits. The row being left needs no saving here, because the
// edit handlers store each change as it is typed.
void CLinearLocSetupDlg::OnListItemChanged()
{
    m_nSel = -1;
    const QModelIndexList rows = m_List->selectionModel()->selectedRows();
    if (rows.size() == 1) {
        m_nSel = rows.front().row();
        m_CopyCombo->setCurrentIndex(m_nSel);
        UpdateGroupRecord(0);
    }
    UpdateEditFields();
    DataToControls();
}

// Stores a changed name or page. The per-group flags stay as they are; a new name is flagged later
// by the comparison in OnOK.
void CLinearLocSetupDlg::OnEditChange()
{
    if (m_bUpdating)
        return;
    ControlsToData();
    UpdateGroupRecord(1);
    UpdateListRow(m_nSel);
}

// Sets the group's flags after an edit. The two change flags are raised here and not lowered,
// while paramsCurrent is written either way: false makes OnOK refuse the group until its scheme
// parameters have been accepted again.
void CLinearLocSetupDlg::MarkChanged(int index, bool geometry, bool paramsCurrent)
{
    if (index < 0 || size_t(index) >= m_Data.m_pGroups.size())
        return;
    m_Data.m_aGroupChanged[size_t(index)] = 1;
    if (geometry)
        m_Data.m_aGeometryChanged[size_t(index)] = 1;
    m_Data.m_aParamsCurrent[size_t(index)] = paramsCurrent ? 1 : 0;
}

void CLinearLocSetupDlg::OnDimensionChange()
{
    if (m_bUpdating || m_nSel < 0)
        return;
    ControlsToData();
    UpdateGroupRecord(1);
    UpdateListRow(m_nSel);
    MarkChanged(m_nSel, true, false);
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    // Zones, triads and quads are dropped on each size change, and MarkChanged above has already
    // made the parameters out of date, so the scheme parameters must be accepted again before OK.
    g.m_nZones = 0;
    g.m_aTriads.clear();
    g.m_aQuads.clear();
    for (int i = 0; i < g.m_nChannels; ++i) {
        // Each index is checked against each point list, as either may be shorter than the channel
        // count. Points beyond a new size are pulled to its edge: with the length cut from 5000 to
        // 3000, x = 4200 becomes 3000 and x = 1000 stays. The height limits nZ for types 5 and 7
        // alone.
        if (size_t(i) < g.m_aPoints3D.size()) {
            CLocalPoint3D& p = g.m_aPoints3D[size_t(i)];
            p.nX = std::min(p.nX, g.m_nLength);
            p.nY = std::min(p.nY, g.m_nWidth);
            if (g.m_nType == 5 || g.m_nType == 7)
                p.nZ = std::min(p.nZ, g.m_nHeight);
        }
        if (size_t(i) < g.m_aPoints.size()) {
            CLocalPoint& p = g.m_aPoints[size_t(i)];
            p.nX = std::min(p.nX, g.m_nLength);
            p.nY = std::min(p.nY, g.m_nWidth);
        }
    }
}

void CLinearLocSetupDlg::OnTypeChange()
{
    if (m_bUpdating || m_nSel < 0)
        return;
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    // These flags are raised even if the same type is picked again, as activated fires for that
    // too. Making the parameters out of date waits for a real change of type, judged against
    // oldType, which has to be read before UpdateGroupRecord overwrites it.
    m_Data.m_aGroupChanged[size_t(m_nSel)] = 1;
    m_Data.m_aGeometryChanged[size_t(m_nSel)] = 1;
    const int32_t oldType = g.m_nType;
    ControlsToData();
    UpdateGroupRecord(1);
    g.ApplyTypeValue();
    if (g.m_nType != oldType) {
        g.ResetForTypeChange();
        m_Data.m_aParamsCurrent[size_t(m_nSel)] = 0;
    }
    // Labels and enabled edits are chosen by the new type; the record is then read back, so that
    // values the reset changed in it reach the fields and controls.
    UpdateEditFields();
    UpdateListRow(m_nSel);
    UpdateGroupRecord(0);
    DataToControls();
}

void CLinearLocSetupDlg::OnAddGroup()
{
    m_Data.AddGroups(1);
    FillGroupList();
    DataToControls();
    SelectRows({int(m_Data.GroupCount()) - 1});
    m_Data.m_bChanged = 1;
}

void CLinearLocSetupDlg::OnCopyLocation()
{
    const int source = m_CopyCombo->currentIndex();
    if (source < 0 || source >= int(m_Data.GroupCount()))
        return;
    const CGroup copy = m_Data.m_pGroups[size_t(source)];
    m_Data.m_pGroups.push_back(copy);
    // One entry goes into each flag array, keeping all three as long as m_pGroups; the handlers
    // index them by group without a further check.
    m_Data.m_aGroupChanged.push_back(0);
    m_Data.m_aGeometryChanged.push_back(0);
    m_Data.m_aParamsCurrent.push_back(1);
    FillGroupList();
    DataToControls();
    SelectRows({int(m_Data.GroupCount()) - 1});
    m_Data.m_bChanged = 1;
}

void CLinearLocSetupDlg::OnRemove()
{
    const QModelIndexList rows = m_List->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    if (platform::MessageBox(Format<wnds::IDS_LINES_ASK_DELETE_ROWS>(int(rows.size())), zk::ModuleAppName(),
                             MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The rows are marked first and the survivors moved into new arrays, so indexes do not shift
    // during the work. Records and flags go through the same filter and stay paired: removing rows
    // 0 and 2 of four leaves the old 1 and 3 as 0 and 1.
    std::vector<bool> gone(m_Data.GroupCount(), false);
    for (const QModelIndex& i : rows)
        gone[size_t(i.row())] = true;
    CLocSetupData& d = m_Data;
    std::vector<CGroup> groups;
    std::vector<uint8_t> changed, geometry, current;
    for (size_t i = 0; i < gone.size(); ++i) {
        if (gone[i])
            continue;
        groups.push_back(std::move(d.m_pGroups[i]));
        changed.push_back(d.m_aGroupChanged[i]);
        geometry.push_back(d.m_aGeometryChanged[i]);
        current.push_back(d.m_aParamsCurrent[i]);
    }
    d.m_pGroups = std::move(groups);
    d.m_aGroupChanged = std::move(changed);
    d.m_aGeometryChanged = std::move(geometry);
    d.m_aParamsCurrent = std::move(current);
    m_nSel = -1;
    FillGroupList();
    OnListItemChanged();
    DataToControls();
    d.m_bChanged = 1;
}

void CLinearLocSetupDlg::UpdateLegendTexts()
{
    const TAGClusterLegend& l = m_Data.m_Legend;
    SetText(IDC_SIZE, QStringLiteral("%1 x %2 x %3")
                          .arg(m_Units.FormatLength(l.nLengthX, 0), m_Units.FormatLength(l.nWidthY, 0),
                               m_Units.FormatLength(l.nHeightZ, 0)));
    // Four bounds make five classes, each starting one above the bound before it: 5, 10, 20, 50
    // give 1-5, 6-10, 11-20, 21-50 and >50.
    SetText(kCountTexts[0], QString::asprintf("1-%u", uint32_t(l.nCountBounds[0])));
    SetText(kAmpTexts[0], QString::asprintf("<=%u", uint32_t(l.nAmpBounds[0])));
    for (int i = 1; i < 4; ++i) {
        SetText(kCountTexts[i], QString::asprintf("%u-%u", uint32_t(l.nCountBounds[i - 1]) + 1,
                                                  uint32_t(l.nCountBounds[i])));
        SetText(kAmpTexts[i], QString::asprintf("%u-%u", uint32_t(l.nAmpBounds[i - 1]) + 1, uint32_t(l.nAmpBounds[i])));
    }
    SetText(kCountTexts[4], QString::asprintf(">%u", uint32_t(l.nCountBounds[3])));
    SetText(kAmpTexts[4], QString::asprintf(">%u", uint32_t(l.nAmpBounds[3])));
    UpdateSwatches();
}

void CLinearLocSetupDlg::UpdateSwatches()
{
    const TAGClusterLegend& l = m_Data.m_Legend;
    for (int i = 0; i < 10; ++i) {
        const uint32_t c = uint32_t(i < 5 ? l.nCountColors[i] : l.nAmpColors[i - 5]);
        Ctl<QLabel>(kSwatches[i])->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid black;").arg(Bgr(c).name()));
    }
}

void CLinearLocSetupDlg::OnClusterParams()
{
    CClusterSetupDlg dlg(this);
    dlg.SetParams(m_Data.m_Legend);
    dlg.OnInitDialog();
    if (platform::RunModal(dlg) != IDOK)
        return;
    dlg.GetParams(m_Data.m_Legend);
    SetText(IDC_COUNT_LABEL,
            zk::LoadString(m_Data.m_Legend.nCountMode ? wnds::IDS_CLU_COUNT_TOTAL : IDS_GRP_COUNT_EVENTS));
    m_Data.m_bChanged = 1;
    UpdateLegendTexts();
}

void CLinearLocSetupDlg::OnSaveFile()
{
    ControlsToData();
    QString path = m_Data.m_strFileName;
    if (!CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(zk::locstr::LFG_FILTER),
                                     zk::LoadString(zk::locstr::LFG_EXT), m_Data.m_strFileName, QString()))
        return;
    // The program's version is put into the data before saving. It becomes the file version, and
    // path the file name, once SaveFile has succeeded, so a failed save leaves the title and the
    // information text at the former file.
    m_Data.m_nProgramVersion = SetupEnv().ProgramVersion();
    if (!m_Data.SaveFile(path))
        return;
    m_Data.m_nFileVersion = m_Data.m_nProgramVersion;
    m_Data.m_strFileName = path;
    setWindowTitle(zk::LoadString(zk::locstr::SETUP_DIALOG) + m_Data.m_strFileName);
    Enable(IDC_INFO, m_Data.m_nFileVersion != 0);
}

void CLinearLocSetupDlg::OnLoadFile()
{
    m_Data.m_nSystemChannels = SetupEnv().MaxChannel();
    QString path;
    if (!CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(zk::locstr::LFG_FILTER),
                                     zk::LoadString(zk::locstr::LFG_EXT), QString(), QString()))
        return;
    // The records are read aside and replace the present ones only when the file was accepted.
    if (m_Data.LoadFile(path)) {
        Enable(IDC_INFO, m_Data.m_nFileVersion != 0);
        RefreshAll();
    }
}

// Each failed check warns and returns, which leaves the dialog open. The edits are stored first,
// so the checks see what the controls show.
void CLinearLocSetupDlg::OnOK()
{
    ControlsToData();
    UpdateGroupRecord(1);
    const QString caption = zk::LoadString(IDS_INPUT_ERROR);
    auto warn = [&caption](const QString& text) { platform::MessageBox(text, caption, MB_OK | MB_ICONWARNING); };
    CLocSetupData& d = m_Data;
    const uint32_t n = d.GroupCount();
    if (n == 0) {
        warn(zk::LoadString(IDS_NO_GROUP));
        return;
    }
    for (uint32_t j = 0; j < n; ++j) {
        if (!d.CheckDimensions(j)) {
            warn(zk::LoadString(IDS_BAD_PARAMS).replace(QStringLiteral("%s"), d.m_pGroups[j].m_strName));
            return;
        }
    }
    for (uint32_t k = 0; k < n; ++k) {
        const CGroup& gk = d.m_pGroups[k];
        for (uint32_t i = 0; i < n; ++i) {
            const CGroup& gi = d.m_pGroups[i];
            // Two groups clash when both save filtered data under one file name; a group that does
            // not save may share it.
            if (i != k && gk.m_bSaveFiltered && gi.m_bSaveFiltered && gk.m_strFilteredFile == gi.m_strFilteredFile) {
                warn(zk::LoadString(IDS_SAME_FILTER_FILE));
                return;
            }
        }
        // The names come from the last RefreshAll, so groups added beyond that list are not
        // compared.
        if (k < uint32_t(m_aGroupNames.size()) && gk.m_strName != m_aGroupNames[int(k)])
            d.m_aGroupChanged[k] = 1;
    }
    for (uint32_t k = 0; k < n; ++k) {
        if (!d.m_aParamsCurrent[k]) {
            warn(Format<IDS_PARAMS_STALE>(int(k + 1)));
            return;
        }
    }
    ProgramClusterLegend() = d.m_Legend;
    // The smallest extent of the groups on each axis. The start value stands for an axis no group
    // narrows, where cluster sizes up to 400000 still pass (5 x 400000 = 2000000). Z is narrowed
    // by type 5 alone.
    uint32_t minX = 2000000, minY = 2000000, minZ = 2000000;
    for (const CGroup& g : d.m_pGroups) {
        const int t = g.m_nType;
        if (t == 0 || t == 6 || t == 7 || t > 9)
            continue;
        uint32_t x = 0, y = 0;
        // Curved shapes are measured unrolled. Type 2 with length 3000, width 1000 and one head
        // flag at 1 gives x = 4000 and y = 3141; type 3 with width 1000 gives 3141 by 1570. Type 8
        // takes the larger of its two diameters and rounds instead of cutting the fraction.
        switch (t) {
        case 2:
            x = uint32_t(g.m_nLength + g.m_nWidth * (g.m_bHead1 + g.m_bHead2));
            y = uint32_t(int64_t(g.m_nWidth * kPi));
            break;
        case 3:
            x = uint32_t(int64_t(g.m_nWidth * kPi));
            y = uint32_t(int64_t(g.m_nWidth * kPi * 0.5));
            break;
        case 4: x = y = uint32_t(g.m_nWidth + 2 * g.m_nHeight); break;
        case 8:
            x = uint32_t(g.m_nLength);
            y = uint32_t(RoundToInt(kPi * std::max(g.m_nWidth, g.m_nHeight)));
            break;
        case 9:
            x = uint32_t(g.m_nLength);
            y = uint32_t(g.m_nHeight);
            break;
        default: // 1, 5
            x = uint32_t(g.m_nLength);
            y = uint32_t(g.m_nWidth);
            break;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        if (t == 5)
            minZ = std::min(minZ, uint32_t(g.m_nHeight));
    }
    const TAGClusterLegend& l = d.m_Legend;
    // A cluster may be at most a fifth of the smallest extent before the question appears: size
    // 500 with an extent of 2400 asks, since 2400 < 2500. Any answer but Yes opens the cluster
    // settings and keeps this dialog open.
    if (minX < 5 * uint32_t(l.nLengthX) || minY < 5 * uint32_t(l.nWidthY) || minZ < 5 * uint32_t(l.nHeightZ)) {
        if (platform::MessageBox(zk::LoadString(IDS_CLUSTER_TOO_BIG), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            OnClusterParams();
            return;
        }
    }
    accept();
}

// ---- scheme parameters ------------------------------------------------------------------------

int CLinearLocSetupDlg::LeastChannels(const CGroup& g)
{
    // The channels a group must have before its scheme editor opens. Types 1 and 9 fall through to
    // type 4's rule: 4 channels with antenna 0, otherwise 3. OnSchemeParams sends type 6 to
    // EditZonalScheme, which tests for 2 itself, so a new limit for that type has to be set there
    // too.
    switch (g.m_nType) {
    case 0: return 2;
    case 1:
    case 9:
    case 4: return g.m_nAntenna == 0 ? 4 : 3;
    case 2: return g.m_nAntenna == 2 ? 3 : 1;
    case 3:
        if (g.m_nSchemeVariant == 2)
            return g.m_nAntenna == 2 ? 3 : 4;
        return 1;
    case 5: return 4;
    case 6: return 2;
    case 8: return 1;
    default: return 0; // picture
    }
}

// Shows a bar count in the chosen unit: 50 bars with 5 channels and length 3000 give 50, 2 (100 /
// 50), 8 (2 x (5 - 1)) or 60 (3000 / 50) for units 0 to 3. The count must not be 0 for units 1 to
// 3.
float CLinearLocSetupDlg::BarsShown(int32_t bars, int unit, int32_t channels, int32_t length)
{
    const float n = float(bars);
    switch (unit) {
    case 0: return n;
    case 1: return 100.0f / n;
    case 2: return 100.0f / n * float(channels - 1);
    case 3: return float(length) / n;
    default: return n;
    }
}

// The reverse of BarsShown: 8 in unit 2 with 5 channels gives 100 / 8 x 4 = 50. The result is
// rounded to whole bars, so a value may come back slightly changed: 3 in unit 1 becomes 33 bars,
// shown as 3.03. An unknown unit keeps old; v must not be 0 in units 1 to 3.
int32_t CLinearLocSetupDlg::BarsFromShown(float v, int unit, int32_t channels, int32_t length, int32_t old)
{
    switch (unit) {
    case 0: return RoundToInt(v);
    case 1: return RoundToInt(100.0f / v);
    case 2: return RoundToInt(100.0f / v * float(channels - 1));
    case 3: return RoundToInt(float(length) / v);
    default: return old;
    }
}

// The version word is split by bytes: 0x41020300 gives 3, 2 and the letter A. The lowest byte is
// left out.
QString CLinearLocSetupDlg::FileInfoText(const QString& path, uint32_t v)
{
    return zk::FormatString<IDS_FILE_INFO>(path, int((v >> 8) & 0xFF), int((v >> 16) & 0xFF),
                                           char((v >> 24) & 0xFF));
}

// Lists the groups of type 7. The two lists run in step, and an id is the group's index in
// m_pGroups, so it holds until groups are removed or replaced by a load.
void CLinearLocSetupDlg::PictureGroups(QStringList* names, std::vector<uint32_t>* ids) const
{
    names->clear();
    ids->clear();
    for (size_t i = 0; i < m_Data.m_pGroups.size(); ++i) {
        if (m_Data.m_pGroups[i].m_nType != 7)
            continue;
        *names << m_Data.m_pGroups[i].m_strName;
        ids->push_back(uint32_t(i));
    }
}

void CLinearLocSetupDlg::OnSchemeParams()
{
    if (m_nSel < 0 || m_nSel >= int(m_Data.GroupCount()))
        return;
    ControlsToData();
    UpdateGroupRecord(1);
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    if (!g.CheckDimensions()) {
        platform::MessageBox(zk::LoadString(IDS_WRONG_SIZES), zk::LoadString(IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    const QString ext = zk::LoadString(IDS_DATA_EXT);
    // A filter file still carrying the name generated from the group's number follows the group's
    // own name; a file name set otherwise is kept.
    const QString byDefault = Format<zk::locstr::GROUP_NAME>(m_nSel + 1) + QLatin1Char('.') + ext;
    if (g.m_strFilteredFile == byDefault)
        g.m_strFilteredFile = m_strEditName + QLatin1Char('.') + ext;
    if (g.m_nType == 6)
        EditZonalScheme();
    else if (g.m_nType >= 0 && g.m_nType <= 9)
        EditByEditor(g.m_nType, LeastChannels(g));
    // The editor may have replaced the record, channel count and sizes included, so the fields are
    // reloaded before a later store could write old values over it.
    UpdateGroupRecord(0);
    DataToControls();
}

// Runs the editor registered for key on a copy of the selected group; the caller makes sure m_nSel
// is valid. The copy replaces the record when the editor returns IDOK, and the parameters then
// count as current, which lets the group pass that check in OnOK.
void CLinearLocSetupDlg::EditByEditor(int key, int leastChannels)
{
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    if (g.m_nChannels < leastChannels) {
        platform::MessageBox(zk::LoadString(IDS_TOO_FEW_CHANNELS), zk::LoadString(IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    auto it = Editors().find(key);
    if (it == Editors().end() || !it->second) {
        platform::MessageBox(zk::LoadString(IDS_SCHEME_ABSENT).replace(QStringLiteral("%s"), TypeName(g.m_nType)),
                             zk::ModuleAppName(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CSetupEnv& env = SetupEnv();
    CGroup work = g;
    for (CLocalPoint& p : work.m_aPoints)
        p.nColor = int32_t(env.ChanColor(uint32_t(p.nChannel)));
    for (CLocalPoint3D& p : work.m_aPoints3D)
        p.nColor = int32_t(env.ChanColor(uint32_t(p.nChannel)));
    // The attenuation table travels through the environment: the group's own table is put there
    // first and, after OK, the table found there is read into the copy before the copy becomes the
    // record.
    env.SetAtten(g.m_pAttenTable);
    if (it->second(*this, work) != IDOK) {
        env.SetAtten(g.m_pAttenTable); // a cancelled edit leaves the group's table the current one
        return;
    }
    work.m_pAttenTable = env.GetAtten();
    g = std::move(work);
    MarkChanged(m_nSel, false, true);
    m_Data.m_bChanged = 1;
}

void CLinearLocSetupDlg::EditZonalScheme()
{
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    if (g.m_nChannels < 2) {
        platform::MessageBox(zk::LoadString(IDS_TOO_FEW_CHANNELS), zk::LoadString(IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    CZonaryDetailesDlg dlg(this);
    dlg.m_nVelocity = uint32_t(g.m_nVelocity);
    dlg.m_nCutoffZone = g.m_nCutoffZone;
    // For zonal groups m_nSensorSize holds the number of burst hits. It is limited to the group's
    // channels: 8 stored for a group that now has 5 channels opens as 5.
    dlg.m_nBurstHits = std::min(g.m_nSensorSize, g.m_nChannels);
    dlg.m_nBurstHitsMax = g.m_nChannels;
    dlg.m_nLocTimeRef = g.m_nLocTimeRef;
    dlg.m_bAccumWindow = g.m_bAccumWindow;
    dlg.m_nAccumMode = g.m_nAccumMode;
    dlg.m_bFilterChanged = 0;
    CSchemeBundles::FillZonalFilter(dlg.m_FilterDlg, g);
    if (dlg.DoModal() != IDOK)
        return;
    MarkChanged(m_nSel, false, true);
    m_Data.m_bChanged = 1;
    g.m_nVelocity = int32_t(dlg.m_nVelocity);
    g.m_nCutoffZone = dlg.m_nCutoffZone;
    g.m_nSensorSize = dlg.m_nBurstHits;
    g.m_nLocTimeRef = dlg.m_nLocTimeRef;
    g.m_bAccumWindow = dlg.m_bAccumWindow;
    g.m_nAccumMode = dlg.m_nAccumMode;
    if (dlg.m_bFilterChanged)
        CSchemeBundles::TakeZonalFilter(dlg.m_FilterDlg, g);
}

void CLinearLocSetupDlg::OnInformation()
{
    CInfoTextDlg dlg(this);
    dlg.m_strText = FileInfoText(m_Data.m_strFileName, m_Data.m_nFileVersion);
    dlg.DoModal();
}

// ---- channels ---------------------------------------------------------------------------------

void CLinearLocSetupDlg::OnSelectChannels()
{
    if (m_nSel < 0 || m_nSel >= int(m_Data.GroupCount()))
        return;
    ControlsToData();
    UpdateGroupRecord(1);
    CGroup& g = m_Data.m_pGroups[size_t(m_nSel)];
    const int t = g.m_nType;
    bool accepted = false;
    // Types 0, 1, 7 and 9 use the built-in sensor dialog. The other types from 2 to 8 look for a
    // registered selector, which gets a copy of the group that replaces the record on IDOK alone.
    if (t == 0 || t == 1 || t == 7 || t == 9) {
        CSensorSelectDlg dlg(this);
        dlg.m_nChannels = m_Data.m_nSystemChannels;
        dlg.m_nPoints = uint32_t(std::max(g.m_nChannels, 0));
        dlg.m_nType = t;
        // The dialog's choice is the reverse of m_nAntenna: 0 opens as choice 1, any other value
        // as 0, and the result is turned back the same way.
        dlg.m_nAntennaChoice = g.m_nAntenna == 0 ? 1 : 0;
        if (t == 7 && g.m_nAntenna == 0)
            dlg.m_aPoints3D = g.m_aPoints3D;
        else
            dlg.m_aPoints = g.m_aPoints;
        if (dlg.DoModal() == IDOK) {
            accepted = true;
            g.m_nChannels = int32_t(dlg.m_nPoints);
            // Both point lists are emptied and the one the dialog used is filled, so points of the
            // other form cannot remain. Zones, triads and quads are dropped with them.
            g.m_aPoints.clear();
            g.m_aPoints3D.clear();
            g.m_nZones = 0;
            g.m_aTriads.clear();
            g.m_aQuads.clear();
            g.m_nAntenna = dlg.m_nAntennaChoice == 0 ? 1 : 0;
            if (dlg.Uses3D())
                g.m_aPoints3D = dlg.m_aPoints3D;
            else
                g.m_aPoints = dlg.m_aPoints;
        }
    } else if (t >= 2 && t <= 8) {
        const auto it = Selectors().find(t);
        if (it != Selectors().end() && it->second) {
            CGroup work = g;
            if (it->second(*this, work) == IDOK) {
                accepted = true;
                g = std::move(work);
            }
        } else {
            platform::MessageBox(
                zk::LoadString(IDS_DIALOG_ABSENT)
                    .arg(zk::LoadString(IDS_SENS_CAPTION) + QStringLiteral(": ") + TypeName(t)),
                zk::ModuleAppName(), MB_OK | MB_ICONINFORMATION);
        }
    }
    if (accepted) {
        m_Data.m_aGroupChanged[size_t(m_nSel)] = 1;
        // New sensors make the scheme parameters out of date. The record is read back into the
        // fields at once, because m_nEditChannels still holds the old count and the next store
        // would restore it.
        m_Data.m_aParamsCurrent[size_t(m_nSel)] = 0;
        UpdateGroupRecord(0);
        DataToControls();
        m_Data.m_bChanged = 1;
    }
    UpdateEditFields();
    UpdateListRow(m_nSel);
}

bool CLinearLocSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Delete acts on the list alone, so pressing it in the name or size edits still deletes text.
    // Returning true keeps the key from the table itself.
    if (watched == m_List && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnRemove();
        return true;
    }
    return CIdDialog::eventFilter(watched, event);
}
