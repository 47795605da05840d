/*
 * Builds the filter window from controls known by numeric ids, fills it from the members when it
 * opens and reads it back into them on OK. OnInitDialog prepares texts, lists and the limit edits
 * registered with m_Units before the first DoDataExchange(false), which needs them in place.
 * DoDataExchange moves the values both ways, except the gate channel, which OnInitDialog and OnOK
 * handle themselves. A click on a check box flips its member in OnCheck, and UpdateDependents
 * enables the edits from the members, so members and boxes must stay in step.
 */
#include "LocFilterDlg.h"

#include "SetupEnv.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "windows/WndPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>
#include <type_traits>

using namespace locsetup;

namespace
{
// The constructor adds each control under one of these ids, and the other methods find it again by
// that id.
enum : int {
    IDC_GATE_BOX = 28098, IDC_GATE = 1475, IDC_GATE_FROM = 1476, IDC_GATE_TO_LABEL = 28099, IDC_GATE_TO = 1477,
    IDC_INPUT_LABEL = 28100, IDC_INPUT = 1478, IDC_CHANNEL_LABEL = 28011, IDC_CHANNEL = 1479,
    IDC_MODE0 = 1198, IDC_MODE1 = 1165, IDC_MODE2 = 1199,
    IDC_KEPT_BOX = 28101, IDC_AMP_CRIT = 1311, IDC_AMP_TOL = 1321, IDC_DB1 = 28020, IDC_AMP_DIFF = 1312,
    IDC_AMP_DIFF_VAL = 1315, IDC_DB2 = 28318, IDC_TIME_DIFF = 1317, IDC_TIME_DIFF_VAL = 1318, IDC_US1 = 28021,
    IDC_DEAD = 1319, IDC_DEAD_VAL = 1320, IDC_US2 = 28097,
    IDC_COORD_BOX = 1031, IDC_ACTION_BOX = 28073, IDC_DELETE = 1309, IDC_KEEP = 1310, IDC_HEADS = 28094,
    IDC_X = 1300, IDC_XLO = 1302, IDC_XHI = 1303, IDC_Y = 1301, IDC_YLO = 1304, IDC_YHI = 1305,
    IDC_Z = 1313, IDC_ZLO = 1314, IDC_ZHI = 1316,
    IDC_SAVE_BOX = 28095, IDC_SAVE = 1306, IDC_BROWSE = 1119, IDC_FILE_LABEL = 28032, IDC_FILE = 1307,
    IDC_KEEP_UNLOCATED = 1308,
};

const struct {
    int id;
    uint32_t text;
} kTexts[] = {
    {IDC_GATE_BOX, IDS_FLT_GATE_BOX},
    {IDC_GATE, IDS_FLT_GATE},
    {IDC_GATE_TO_LABEL, IDS_EF_TO},
    {IDC_INPUT_LABEL, IDS_FLT_INPUT},
    {IDC_CHANNEL_LABEL, IDS_FLT_CHANNEL},
    {IDC_MODE0, IDS_FLT_MODE_ALWAYS},
    {IDC_MODE1, IDS_FLT_MODE_RISE},
    {IDC_MODE2, IDS_FLT_MODE_FALL},
    {IDC_KEPT_BOX, IDS_FLT_KEPT_BOX},
    {IDC_AMP_CRIT, IDS_FLT_AMP_CRIT},
    {IDC_DB1, IDS_FLT_DB},
    {IDC_AMP_DIFF, IDS_FLT_AMP_DIFF},
    {IDC_DB2, IDS_FLT_DB},
    {IDC_TIME_DIFF, IDS_FLT_TIME_DIFF},
    {IDC_US1, IDS_FLT_US1},
    {IDC_DEAD, IDS_FLT_DEAD_TIME},
    {IDC_US2, IDS_FLT_US2},
    {IDC_COORD_BOX, IDS_FLT_COORD_BOX},
    {IDC_ACTION_BOX, IDS_FLT_ACTION_BOX},
    {IDC_DELETE, IDS_FLT_DELETE},
    {IDC_KEEP, IDS_FLT_KEEP},
    {IDC_HEADS, IDS_FLT_LIMITS_HEAD},
    {IDC_X, IDS_FLT_X},
    {IDC_Y, IDS_FLT_Y},
    {IDC_Z, IDS_FLT_Z},
    {IDC_SAVE_BOX, IDS_FLT_SAVE_BOX},
    {IDC_SAVE, IDS_FLT_SAVE},
    {IDC_BROWSE, IDS_FLT_BROWSE},
    {IDC_FILE_LABEL, IDS_FLT_FILE_NAME},
    {IDC_KEEP_UNLOCATED, IDS_FLT_KEEP_UNLOCATED},
};
constexpr int kMaxPath = 260;

// Check box -> the controls it enables.
const struct {
    int check;
    // Shorter lists are filled with zeros, which UpdateDependents skips. The rows must keep the
    // order of the flags array there, and each check box also needs a case in OnCheck.
    int deps[4];
} kDeps[] = {
    {IDC_X, {IDC_XLO, IDC_XHI}},
    {IDC_Y, {IDC_YLO, IDC_YHI}},
    {IDC_Z, {IDC_ZLO, IDC_ZHI}},
    {IDC_SAVE, {IDC_FILE, IDC_BROWSE, IDC_KEEP_UNLOCATED}},
    {IDC_AMP_CRIT, {IDC_AMP_TOL}},
    {IDC_AMP_DIFF, {IDC_AMP_DIFF_VAL}},
    {IDC_TIME_DIFF, {IDC_TIME_DIFF_VAL}},
    {IDC_DEAD, {IDC_DEAD_VAL}},
    {IDC_GATE, {IDC_GATE_FROM, IDC_GATE_TO, IDC_INPUT, IDC_CHANNEL}},
};
} // namespace

CLocFilterDlg::CLocFilterDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    auto edit = [this](int id, QWidget* p) {
        auto* e = Add(id, new QLineEdit(p));
        e->setFixedWidth(80);
        return e;
    };
    // The gate.
    auto* gate = Add(IDC_GATE_BOX, new QGroupBox(this));
    auto* gl = new QGridLayout(gate);
    gl->addWidget(Add(IDC_GATE, new QCheckBox(gate)), 0, 0);
    gl->addWidget(edit(IDC_GATE_FROM, gate), 0, 1);
    gl->addWidget(Add(IDC_GATE_TO_LABEL, new QLabel(gate)), 0, 2);
    gl->addWidget(edit(IDC_GATE_TO, gate), 0, 3);
    gl->addWidget(Add(IDC_INPUT_LABEL, new QLabel(gate)), 1, 0);
    gl->addWidget(Add(IDC_INPUT, new QComboBox(gate)), 1, 1);
    gl->addWidget(Add(IDC_CHANNEL_LABEL, new QLabel(gate)), 1, 2);
    gl->addWidget(Add(IDC_CHANNEL, new QComboBox(gate)), 1, 3);
    auto* modes = new QHBoxLayout;
    // Qt makes radio buttons exclusive among those with the same parent. These belong to the gate
    // box, while the delete and keep buttons have a box of their own, so the two choices do not
    // disturb each other.
    for (int id : {IDC_MODE0, IDC_MODE1, IDC_MODE2})
        modes->addWidget(Add(id, new QRadioButton(gate)));
    gl->addLayout(modes, 2, 0, 1, 4);
    top->addWidget(gate);
    // Conditions of kept events.
    auto* kept = Add(IDC_KEPT_BOX, new QGroupBox(this));
    auto* kl = new QGridLayout(kept);
    const int rows[4][3] = {{IDC_AMP_CRIT, IDC_AMP_TOL, IDC_DB1},
                            {IDC_AMP_DIFF, IDC_AMP_DIFF_VAL, IDC_DB2},
                            {IDC_TIME_DIFF, IDC_TIME_DIFF_VAL, IDC_US1},
                            {IDC_DEAD, IDC_DEAD_VAL, IDC_US2}};
    for (int r = 0; r < 4; ++r) {
        kl->addWidget(Add(rows[r][0], new QCheckBox(kept)), r, 0);
        kl->addWidget(edit(rows[r][1], kept), r, 1);
        kl->addWidget(Add(rows[r][2], new QLabel(kept)), r, 2);
    }
    top->addWidget(kept);
    // Coordinate intervals and saving.
    auto* bottom = new QHBoxLayout;
    auto* coord = Add(IDC_COORD_BOX, new QGroupBox(this));
    auto* cl = new QGridLayout(coord);
    auto* action = Add(IDC_ACTION_BOX, new QGroupBox(coord));
    auto* al = new QVBoxLayout(action);
    al->addWidget(Add(IDC_DELETE, new QRadioButton(action)));
    al->addWidget(Add(IDC_KEEP, new QRadioButton(action)));
    cl->addWidget(action, 0, 0, 1, 3);
    cl->addWidget(Add(IDC_HEADS, new QLabel(coord)), 1, 0, 1, 3);
    // Grid rows 0 and 1 hold the action box and the heading, so the axes start at row 2: X in 2, Y
    // in 3, Z in 4.
    const int axes[3][3] = {{IDC_X, IDC_XLO, IDC_XHI}, {IDC_Y, IDC_YLO, IDC_YHI}, {IDC_Z, IDC_ZLO, IDC_ZHI}};
    for (int r = 0; r < 3; ++r) {
        cl->addWidget(Add(axes[r][0], new QCheckBox(coord)), r + 2, 0);
        cl->addWidget(edit(axes[r][1], coord), r + 2, 1);
        cl->addWidget(edit(axes[r][2], coord), r + 2, 2);
    }
    bottom->addWidget(coord);
    auto* right = new QVBoxLayout;
    auto* save = Add(IDC_SAVE_BOX, new QGroupBox(this));
    auto* sl = new QGridLayout(save);
    sl->addWidget(Add(IDC_SAVE, new QCheckBox(save)), 0, 0);
    sl->addWidget(Add(IDC_BROWSE, new QPushButton(save)), 0, 1);
    sl->addWidget(Add(IDC_FILE_LABEL, new QLabel(save)), 1, 0, 1, 2);
    auto* file = Add(IDC_FILE, new QLineEdit(save));
    file->setMaxLength(kMaxPath);
    file->setMinimumWidth(220);
    sl->addWidget(file, 2, 0, 1, 2);
    sl->addWidget(Add(IDC_KEEP_UNLOCATED, new QCheckBox(save)), 3, 0, 1, 2);
    right->addWidget(save);
    right->addStretch(1);
    right->addWidget(MakeOkCancel());
    bottom->addLayout(right);
    top->addLayout(bottom);

    // Qt sends clicked for the operator's action but not for setChecked, so filling the boxes from
    // the members does not run OnCheck and flip the values just shown.
    for (const auto& d : kDeps)
        connect(Ctl<QCheckBox>(d.check), &QCheckBox::clicked, this, [this, id = d.check] { OnCheck(id); });
    connect(Ctl<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, &CLocFilterDlg::OnBrowse);
}

// Looks for the dot only in the last path component, so a dot in a folder name does not count.
// With the extension "dat", "a.b/run" becomes "a.b/run.dat" and "run." becomes "run.dat", while
// "run.txt" stays as it is.
QString CLocFilterDlg::CompleteFileName(const QString& name, const QString& extension)
{
    const QFileInfo info(name);
    const QString file = info.fileName();
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot < file.size() - 1)
        return name; // an extension of its own
    QString base = name;
    if (dot >= 0)
        base.chop(1); // a bare dot
    return base + QLatin1Char('.') + extension;
}

// OnInitDialog appends to these lists, so opening the same object again without clearing them
// would register each limit twice.
void CLocFilterDlg::ClearUnitLists()
{
    m_Units.m_arrEdits.clear();
    m_Units.m_arrValues.clear();
    m_Units.m_arrStatics.clear();
    m_Units.m_arrCombos.clear();
}

void CLocFilterDlg::OnInitDialog()
{
    ClearUnitLists(); // every opening registers the edits afresh
    QString caption = zk::LoadString(IDS_FLT_CAPTION);
    if (!m_strGroupName.isEmpty())
        caption += QStringLiteral(" [") + m_strGroupName + QLatin1Char(']');
    setWindowTitle(caption);
    for (const auto& t : kTexts)
        SetText(t.id, zk::LoadString(t.text));
    // What the scheme cannot use.
    for (int id : {IDC_DELETE, IDC_KEEP, IDC_AMP_DIFF, IDC_AMP_DIFF_VAL, IDC_X, IDC_Y, IDC_Z})
        Enable(id, true);
    // Everything was enabled just above because the object may be opened again with more axes than
    // before. With 0 axes the action, the amplitude difference and all three intervals are off; 1
    // leaves X, 2 leaves X and Y, and 3 matches no branch and keeps them all.
    if (m_nAxes == 0) {
        for (int id : {IDC_DELETE, IDC_KEEP, IDC_AMP_DIFF, IDC_AMP_DIFF_VAL, IDC_X, IDC_Y, IDC_Z})
            Enable(id, false);
    } else if (m_nAxes == 1) {
        Enable(IDC_Y, false);
        Enable(IDC_Z, false);
    } else if (m_nAxes == 2) {
        Enable(IDC_Z, false);
    }
    // Parametric inputs and the channels that have them.
    const CSetupEnv& env = SetupEnv();
    auto* inputs = Ctl<QComboBox>(IDC_INPUT);
    inputs->clear();
    const int type = env.SystemType();
    const int nInputs = (type < 2 || type == 6) ? 4 : 2;
    for (int i = 1; i <= nInputs; ++i)
        inputs->addItem(QString::asprintf("%02d", i));
    // The member counts from 0 while the list starts at "01", so 1 selects "02". A value outside
    // the list selects nothing.
    inputs->setCurrentIndex(m_nGateInput >= 0 && m_nGateInput < nInputs ? m_nGateInput : -1);
    auto* channels = Ctl<QComboBox>(IDC_CHANNEL);
    channels->clear();
    const QString format = zk::LoadString(locsetup::IDS_ITEM);
    // Channels without a parametric input are left out, so a row is not a channel number; the
    // number is kept as the item's data. If only channels 1 and 3 qualify, row 1 carries 3.
    for (uint32_t j = 0; j < m_nChannels; ++j) {
        if (!env.IsParametChan(j))
            continue;
        QString name = env.ChanName(j, 0);
        if (format.contains(QStringLiteral("%s")))
            name = QString(format).replace(QStringLiteral("%s"), name);
        channels->addItem(name, int(j));
        if (int32_t(j) == m_nGateChannel)
            channels->setCurrentIndex(channels->count() - 1);
    }
    // Qt selects the first item added to an empty combo box by itself. If the stored channel is
    // not listed, that selection is cleared, or OK would store a channel nobody picked.
    if (channels->findData(m_nGateChannel) < 0)
        channels->setCurrentIndex(-1);
    // Coordinate limits in the length unit.
    m_Units.Update();
    // The two arrays are matched by position: three low limits, then three high ones. m_Units
    // receives the addresses of the members, so a changed order in one array would tie an edit to
    // the wrong limit.
    int32_t* limits[6] = {&m_nXLow, &m_nYLow, &m_nZLow, &m_nXHigh, &m_nYHigh, &m_nZHigh};
    const int edits[6] = {IDC_XLO, IDC_YLO, IDC_ZLO, IDC_XHI, IDC_YHI, IDC_ZHI};
    for (int i = 0; i < 6; ++i) {
        m_Units.m_arrEdits.push_back(Ctl<QLineEdit>(edits[i]));
        m_Units.m_arrValues.push_back(limits[i]);
    }
    m_Units.RelabelStatics();
    // The title was loaded afresh above, so relabelling starts from the original text at each
    // opening and not from an already changed one.
    auto* box = Ctl<QGroupBox>(IDC_COORD_BOX);
    box->setTitle(m_Units.RelabelText(box->title()));
    DoDataExchange(false);
    UpdateDependents();
}

void CLocFilterDlg::UpdateDependents()
{
    // Same order as kDeps. The gate row is recognised by its id and uses m_bParamGate, so the null
    // entry is not dereferenced.
    const int32_t* flags[] = {&m_bFilterX,   &m_bFilterY,      &m_bFilterZ, &m_bSaveFiltered, &m_bAmpCriterion,
                              &m_bAmpDifference, &m_bTimeDifference, &m_bDeadTime, nullptr};
    for (size_t i = 0; i < std::size(kDeps); ++i) {
        const bool on = kDeps[i].check == IDC_GATE ? m_bParamGate != 0 : *flags[i] != 0;
        for (int id : kDeps[i].deps)
            if (id)
                Enable(id, on);
    }
    // Comes after the loop, which enables this edit whenever m_bAmpDifference is set, even if the
    // scheme has no axes.
    if (m_nAxes == 0)
        Enable(IDC_AMP_DIFF_VAL, false);
}

void CLocFilterDlg::OnCheck(int id)
{
    int32_t* member = nullptr;
    switch (id) {
    case IDC_X: member = &m_bFilterX; break;
    case IDC_Y: member = &m_bFilterY; break;
    case IDC_Z: member = &m_bFilterZ; break;
    case IDC_SAVE: member = &m_bSaveFiltered; break;
    case IDC_AMP_CRIT: member = &m_bAmpCriterion; break;
    case IDC_AMP_DIFF: member = &m_bAmpDifference; break;
    case IDC_TIME_DIFF: member = &m_bTimeDifference; break;
    case IDC_DEAD: member = &m_bDeadTime; break;
    case IDC_GATE: member = &m_bParamGate; break;
    default: return;
    }
    *member = *member ? 0 : 1; // the member flips; the control is not read
    UpdateDependents();
}

// Saving is not undone when a number is refused: the file name, check boxes, action and earlier
// numbers are already in the members, while the refused number, the later ones, the gate input,
// the mode and the limits keep their old values.
bool CLocFilterDlg::DoDataExchange(bool save)
{
    auto checkbox = [this, save](int id, int32_t& flag) {
        if (save)
            flag = IsChecked(id) ? 1 : 0;
        else
            SetCheck(id, flag ? 1 : 0);
    };
    // The value is a position in the id list: m_nGateMode 2 checks IDC_MODE2, the third. Saving
    // with no button checked gives -1, and showing -1 checks none.
    auto radios = [this, save](std::initializer_list<int> ids, int32_t& value) {
        int i = 0;
        if (save) {
            value = -1;
            for (int id : ids) {
                if (IsChecked(id))
                    value = i;
                ++i;
            }
        } else {
            for (int id : ids)
                SetCheck(id, value == i++ ? 1 : 0);
        }
    };
    // Serves signed and unsigned members alike. The range passed for each fits its type, with 0 as
    // the lower limit for the unsigned ones, and the cast below relies on that.
    auto number = [this, save](int id, auto& member, int64_t lo, int64_t hi) {
        using T = std::remove_reference_t<decltype(member)>;
        if (!save) {
            ShowInt(id, int64_t(member));
            return true;
        }
        int64_t v = 0;
        if (!SaveInt(id, lo, hi, &v))
            return false;
        member = T(v);
        return true;
    };
    // 1. The file name.
    if (save) {
        m_strFilteredFile = Text(IDC_FILE); // the edit takes at most kMaxPath characters
    } else {
        SetText(IDC_FILE, m_strFilteredFile);
    }
    // 2. Check boxes, 3. the action.
    checkbox(IDC_X, m_bFilterX);
    checkbox(IDC_Y, m_bFilterY);
    checkbox(IDC_Z, m_bFilterZ);
    checkbox(IDC_SAVE, m_bSaveFiltered);
    checkbox(IDC_KEEP_UNLOCATED, m_bKeepUnlocated);
    checkbox(IDC_AMP_CRIT, m_bAmpCriterion);
    checkbox(IDC_AMP_DIFF, m_bAmpDifference);
    checkbox(IDC_TIME_DIFF, m_bTimeDifference);
    checkbox(IDC_DEAD, m_bDeadTime);
    checkbox(IDC_GATE, m_bParamGate);
    radios({IDC_DELETE, IDC_KEEP}, m_nCoordAction);
    // 4.-6. Numbers.
    if (!number(IDC_AMP_TOL, m_nAmpCriterionTol, -1000000, 1000000) ||
        !number(IDC_AMP_DIFF_VAL, m_nAmpDifference, 0, 10000) ||
        !number(IDC_TIME_DIFF_VAL, m_nTimeDifference, 0, 1000000) ||
        !number(IDC_DEAD_VAL, m_nDeadTime, 0, 1000000000) || !number(IDC_GATE_FROM, m_nGateFrom, -1000000, 1000000) ||
        !number(IDC_GATE_TO, m_nGateTo, -1000000, 1000000))
        return false;
    // 7. The input, 8. the gate mode.
    if (save)
        m_nGateInput = Ctl<QComboBox>(IDC_INPUT)->currentIndex();
    else
        Ctl<QComboBox>(IDC_INPUT)->setCurrentIndex(m_nGateInput);
    radios({IDC_MODE0, IDC_MODE1, IDC_MODE2}, m_nGateMode);
    // 9. The limits, never refused; a limit left as shown keeps its millimetres.
    m_Units.ExchangeSignedFields(save ? 1 : 0);
    if (save)
        m_Shown.Restore(m_Units);
    else
        m_Shown.Remember(m_Units);
    return true;
}

// The controls are saved first because the refill at the end shows the members and would otherwise
// replace what was just typed with older values. A cancelled prompt leaves the file name
// unchanged.
void CLocFilterDlg::OnBrowse()
{
    DoDataExchange(true);
    QString path;
    if (CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(zk::ids::IDS_DATA_SAVE_FILTER),
                                    zk::LoadString(locsetup::IDS_DATA_EXT), QString(), QString())) {
        m_strFilteredFile = path;
    }
    DoDataExchange(false);
}

void CLocFilterDlg::OnOK()
{
    if (!DoDataExchange(true))
        return;
    const QString completed = CompleteFileName(m_strFilteredFile, zk::LoadString(locsetup::IDS_DATA_EXT));
    if (completed != m_strFilteredFile) {
        m_strFilteredFile = completed;
        // The completed name must be in the edit before the second exchange, which reads the edit
        // back into m_strFilteredFile and would otherwise lose the added extension.
        SetText(IDC_FILE, m_strFilteredFile);
    }
    auto* channels = Ctl<QComboBox>(IDC_CHANNEL);
    // Uses the item's data because rows skip channels; with nothing selected the channel becomes
    // -1.
    m_nGateChannel = channels->currentIndex() >= 0 ? channels->currentData().toInt() : -1;
    if (!DoDataExchange(true))
        return;
    accept();
}
