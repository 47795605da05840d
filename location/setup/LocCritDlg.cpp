/*
 * Builds the zone dialog in code, moves the inherited values to and from its controls, and checks
 * the input on OK. The caller fills the values first; OnInitDialog then writes captions and values
 * into the controls. A click on a level switch, display switch or arrow changes the value first,
 * and Exchange(false) with UpdateEnabled then redraws the controls from it. The numeric edits work
 * the other way: their text stays in the controls until OnOK parses it. Small parallel tables tie
 * control ids to values by position, so an entry moved in one table must move in its partners too.
 */
#include "LocCritDlg.h"

#include "SetupStrings.h"
#include "ShiftDlg.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
enum : int {
    IDC_NAME_BOX = 28265, IDC_NAME = 1320, IDC_SHOW_NAME = 1076, IDC_ABOVE = 1080, IDC_BELOW = 1081,
    IDC_IN_NAME = 1086, IDC_SHOW_ACCUM = 1078, IDC_SHOW_LEVEL = 1079, IDC_BOUNDS_BOX = 28266, IDC_SHIFT_BOX = 28267,
    IDC_BOUND_SHIFT = 1085, IDC_DISP_SHIFT = 1084, IDC_ACCUM_BOX = 28268, IDC_ACCUM_MORE = 28269,
    IDC_ACCUM_COLOR_LABEL = 28270, IDC_RATE_BOX = 28271, IDC_RATE_MORE = 28272, IDC_RATE_COLOR_LABEL = 28273,
    IDC_DISP_BOX = 28274, IDC_THICK_LABEL = 28275, IDC_GROUP_LABEL = 28276, IDC_THICK_UNIT = 1057,
    IDC_GROUP = 1062, IDC_AT_POINT3 = 1082, IDC_SHOW_RATE = 1083, IDC_THICKNESS = 1336,
};
// The six-entry level tables share one index: 0-2 are the accumulation levels, 3-5 the rate
// levels. Handlers given such an index subtract 3 to reach the rate arrays.
constexpr int kLevelChecks[6] = {1071, 1063, 1064, 1072, 1065, 1066};
constexpr int kSpins[6] = {1067, 1381, 1068, 1069, 1384, 1385};
constexpr int kLevelEdits[6] = {1070, 1313, 1314, 1315, 1316, 1317};
constexpr int kSwatches[6] = {1031, 1032, 1033, 1034, 1035, 1036};
constexpr int kColorButtons[6] = {1368, 1369, 1370, 1371, 1372, 1373};
// The position in this table is the value of m_nRatePeriod, so reordering it would change the
// meaning of stored periods.
constexpr int kPeriods[5] = {1198, 1165, 1199, 1200, 1201};
constexpr int kBoundLabels[6] = {1278, 1279, 1280, 1281, 1282, 1283};
// Ordered by coordinate, then by point: four X labels, four Y, four Z. The label of coordinate c
// at point p is therefore entry c * 4 + p.
constexpr int kPointLabels[12] = {1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056};
// Same order as the shows arrays in Exchange and OnShowToggle, which are indexed in step with it.
constexpr int kShowChecks[5] = {IDC_SHOW_NAME, IDC_SHOW_ACCUM, IDC_SHOW_LEVEL, IDC_AT_POINT3, IDC_SHOW_RATE};

// Captions by control id. The constructor creates the controls without text, and OnInitDialog runs
// through this table to fill them.
const struct {
    int id;
    uint32_t text;
} kTexts[] = {
    {IDC_NAME_BOX, IDS_CRIT_NAME_BOX},
    {IDC_SHOW_NAME, IDS_CRIT_SHOW_NAME},
    {IDC_ABOVE, IDS_CRIT_ABOVE},
    {IDC_BELOW, IDS_CRIT_BELOW},
    {IDC_IN_NAME, IDS_CRIT_IN_NAME},
    {IDC_SHOW_ACCUM, IDS_CRIT_SHOW_ACCUM},
    {IDC_SHOW_LEVEL, IDS_CRIT_SHOW_LEVEL},
    {IDC_BOUNDS_BOX, IDS_CRIT_BOUNDS_BOX},
    {1278, IDS_CRIT_X_MIN},
    {1279, IDS_CRIT_X_MAX},
    {1280, IDS_CRIT_Y_MIN},
    {1281, IDS_CRIT_Y_MAX},
    {1282, IDS_CRIT_Z_MIN},
    {1283, IDS_CRIT_Z_MAX},
    {IDC_SHIFT_BOX, IDS_CRIT_SHIFT_BOX},
    {IDC_BOUND_SHIFT, IDS_CRIT_BOUND_SHIFT},
    {IDC_DISP_SHIFT, IDS_CRIT_DISP_SHIFT},
    {IDC_ACCUM_BOX, IDS_CRIT_ACCUM_BOX},
    {IDC_ACCUM_MORE, IDS_CRIT_ACCUM_MORE},
    {1071, IDS_CRIT_ACCUM_LEVEL1},
    {1063, IDS_CRIT_ACCUM_LEVEL2},
    {1064, IDS_CRIT_ACCUM_LEVEL3},
    {IDC_ACCUM_COLOR_LABEL, IDS_CRIT_COLOR},
    {1368, IDS_CRIT_ACCUM_COLOR1},
    {1369, IDS_CRIT_ACCUM_COLOR2},
    {1370, IDS_CRIT_ACCUM_COLOR3},
    {IDC_RATE_BOX, IDS_CRIT_RATE_BOX},
    {IDC_RATE_MORE, IDS_CRIT_RATE_MORE},
    {1072, IDS_CRIT_RATE_LEVEL1},
    {1065, IDS_CRIT_RATE_LEVEL2},
    {1066, IDS_CRIT_RATE_LEVEL3},
    {1198, IDS_CRIT_PER_SECOND},
    {1165, IDS_CRIT_PER_MINUTE},
    {1199, IDS_CRIT_PER_HOUR},
    {1200, IDS_CRIT_PER_DAY},
    {1201, IDS_CRIT_PER_WEEK},
    {IDC_RATE_COLOR_LABEL, IDS_CRIT_COLOR},
    {1371, IDS_CRIT_RATE_COLOR1},
    {1372, IDS_CRIT_RATE_COLOR2},
    {1373, IDS_CRIT_RATE_COLOR3},
    {IDC_DISP_BOX, IDS_CRIT_DISP_BOX},
    {1045, IDS_CRIT_P1_X},
    {1046, IDS_CRIT_P2_X},
    {1047, IDS_CRIT_P3_X},
    {1048, IDS_CRIT_P4_X},
    {1049, IDS_CRIT_P1_Y},
    {1050, IDS_CRIT_P2_Y},
    {1051, IDS_CRIT_P3_Y},
    {1052, IDS_CRIT_P4_Y},
    {1053, IDS_CRIT_P1_Z},
    {1054, IDS_CRIT_P2_Z},
    {1055, IDS_CRIT_P3_Z},
    {1056, IDS_CRIT_P4_Z},
    {IDC_THICK_LABEL, IDS_CRIT_THICKNESS},
    {IDC_GROUP_LABEL, IDS_CRIT_GROUP},
    {IDC_THICK_UNIT, IDS_CRIT_MM},
    {IDC_AT_POINT3, IDS_CRIT_AT_POINT3},
    {IDC_SHOW_RATE, IDS_CRIT_SHOW_RATE},
};

// Colour values hold red in the lowest byte, then green, then blue, the reverse of the usual
// RRGGBB reading. So 0x00FFFF has red 255 and green 255 and comes out yellow.
QColor Bgr(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

// Entry f belongs to entry f of NumericFields(): X bounds and the X of the four points, then the
// same for Y and Z, and the thickness last. OnInitDialog and OnOK rely on this pairing.
const int CLocCritDlg::kFieldIds[19] = {1444, 1445, 1449, 1452, 1455, 1458, 1446, 1447, 1450, 1453,
                                        1456, 1459, 1462, 1463, 1451, 1454, 1457, 1460, 1336};

CLocCritDlg::CLocCritDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QGridLayout(this);
    // The event filter lets eventFilter see focus and mouse events of the edit, which is how a
    // field left empty in a multi-zone run becomes editable.
    auto edit = [this](int id, QWidget* p) {
        auto* e = Add(id, new QLineEdit(p));
        e->setFixedWidth(70);
        e->installEventFilter(this);
        return e;
    };
    // The third state shows the value 2, where the selected zones differ. Qt steps a clicked
    // tristate box through all three states, but the click handlers set it again from the value,
    // so a click ends at 0 or 1.
    auto tri = [this](int id, QWidget* p) {
        auto* c = Add(id, new QCheckBox(p));
        c->setTristate(true);
        return c;
    };
    // Name.
    auto* nameBox = Add(IDC_NAME_BOX, new QGroupBox(this));
    auto* nl = new QGridLayout(nameBox);
    auto* name = Add(IDC_NAME, new QPlainTextEdit(nameBox));
    name->setFixedHeight(48);
    name->installEventFilter(this);
    nl->addWidget(name, 0, 0, 1, 3);
    nl->addWidget(tri(IDC_SHOW_NAME, nameBox), 1, 0);
    nl->addWidget(Add(IDC_ABOVE, new QRadioButton(nameBox)), 1, 1);
    nl->addWidget(Add(IDC_BELOW, new QRadioButton(nameBox)), 1, 2);
    nl->addWidget(Add(IDC_IN_NAME, new QLabel(nameBox)), 2, 0);
    nl->addWidget(tri(IDC_SHOW_ACCUM, nameBox), 2, 1);
    nl->addWidget(tri(IDC_SHOW_LEVEL, nameBox), 2, 2);
    top->addWidget(nameBox, 0, 0);
    // Bounds and shifts.
    auto* bounds = Add(IDC_BOUNDS_BOX, new QGroupBox(this));
    auto* bl = new QGridLayout(bounds);
    // Minimum and maximum share a row, one row per axis. For i = 3 the label goes to row 1, column
    // 2 and its edit to column 3, which is the Y maximum.
    const int boundEdits[6] = {1444, 1445, 1446, 1447, 1462, 1463};
    for (int i = 0; i < 6; ++i) {
        bl->addWidget(Add(kBoundLabels[i], new QLabel(bounds)), i / 2, (i % 2) * 2);
        bl->addWidget(edit(boundEdits[i], bounds), i / 2, (i % 2) * 2 + 1);
    }
    top->addWidget(bounds, 1, 0);
    auto* shift = Add(IDC_SHIFT_BOX, new QGroupBox(this));
    auto* sl = new QHBoxLayout(shift);
    sl->addWidget(Add(IDC_BOUND_SHIFT, new QPushButton(shift)));
    sl->addWidget(Add(IDC_DISP_SHIFT, new QPushButton(shift)));
    top->addWidget(shift, 2, 0);
    // Levels.
    auto levels = [&](int boxId, int moreId, int colorLabelId, int base) {
        auto* box = Add(boxId, new QGroupBox(this));
        auto* l = new QGridLayout(box);
        l->addWidget(Add(moreId, new QLabel(box)), 0, 1);
        l->addWidget(Add(colorLabelId, new QLabel(box)), 0, 3);
        for (int k = 0; k < 3; ++k) {
            const int i = base + k;
            l->addWidget(tri(kLevelChecks[i], box), k + 1, 0);
            auto* e = Add(kLevelEdits[i], new QLineEdit(box));
            // Thresholds change through the arrows alone, so typing cannot break the ascending
            // order that Step keeps.
            e->setReadOnly(true);
            e->setFixedWidth(60);
            l->addWidget(e, k + 1, 1);
            // Both arrows sit in one plain widget that carries the id. Disabling that widget
            // disables the two buttons with it, so UpdateEnabled needs a single id per level.
            auto* spin = Add(kSpins[i], new QWidget(box));
            auto* al = new QVBoxLayout(spin);
            al->setContentsMargins(0, 0, 0, 0);
            al->setSpacing(0);
            // Step subtracts the delta, so the upper arrow with -1 raises the threshold: 10 - (-1)
            // = 11.
            for (int d : {-1, 1}) {
                auto* b = new QToolButton(spin);
                b->setArrowType(d < 0 ? Qt::UpArrow : Qt::DownArrow);
                b->setFixedSize(16, 11);
                al->addWidget(b);
                connect(b, &QToolButton::clicked, this, [this, i, d] { OnStep(i, d); });
            }
            l->addWidget(spin, k + 1, 2);
            auto* swatch = Add(kSwatches[i], new QLabel(box));
            swatch->setFixedSize(40, 18);
            l->addWidget(swatch, k + 1, 3);
            auto* pick = Add(kColorButtons[i], new QPushButton(box));
            // Without this the button would become the dialog's default when focused, and Enter
            // would open the colour choice.
            pick->setAutoDefault(false);
            l->addWidget(pick, k + 1, 4);
            connect(pick, &QPushButton::clicked, this, [this, i] { OnColor(i); });
            // Looks the check box up by id, so it has to be added before this line. The clicked
            // signal comes from user action, not from setting the state in code, so the redraw in
            // the handler does not start it again.
            connect(Ctl<QCheckBox>(kLevelChecks[i]), &QCheckBox::clicked, this, [this, i] { OnLevelToggle(i); });
        }
        return std::pair{box, l};
    };
    top->addWidget(levels(IDC_ACCUM_BOX, IDC_ACCUM_MORE, IDC_ACCUM_COLOR_LABEL, 0).first, 0, 1);
    // The rate group needs its layout back as well, since the period buttons go into row 4 under
    // its three levels.
    auto [rateBox, rl] = levels(IDC_RATE_BOX, IDC_RATE_MORE, IDC_RATE_COLOR_LABEL, 3);
    auto* periods = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other. With rateBox as parent the periods
    // form a set apart from the above/below pair in the name box.
    for (int id : kPeriods)
        periods->addWidget(Add(id, new QRadioButton(rateBox)));
    rl->addLayout(periods, 4, 0, 1, 5);
    top->addWidget(rateBox, 1, 1);
    // Display.
    auto* disp = Add(IDC_DISP_BOX, new QGroupBox(this));
    auto* dl = new QGridLayout(disp);
    const int pointEdits[4][3] = {{1449, 1450, 1451}, {1452, 1453, 1454}, {1455, 1456, 1457}, {1458, 1459, 1460}};
    // For p = 1 and c = 2 the label is entry 9 (1054), in row 1, column 4, and the edit 1454
    // stands beside it in column 5.
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            dl->addWidget(Add(kPointLabels[c * 4 + p], new QLabel(disp)), p, c * 2);
            dl->addWidget(edit(pointEdits[p][c], disp), p, c * 2 + 1);
        }
    }
    dl->addWidget(Add(IDC_THICK_LABEL, new QLabel(disp)), 4, 0, 1, 2);
    dl->addWidget(edit(IDC_THICKNESS, disp), 4, 2);
    dl->addWidget(Add(IDC_THICK_UNIT, new QLabel(disp)), 4, 3);
    dl->addWidget(Add(IDC_GROUP_LABEL, new QLabel(disp)), 5, 0, 1, 2);
    dl->addWidget(Add(IDC_GROUP, new QComboBox(disp)), 5, 2, 1, 2);
    dl->addWidget(tri(IDC_AT_POINT3, disp), 6, 0, 1, 6);
    dl->addWidget(tri(IDC_SHOW_RATE, disp), 7, 0, 1, 6);
    top->addWidget(disp, 2, 1, 2, 1);
    top->addWidget(MakeOkCancel(), 4, 0, 1, 2);

    for (int i = 0; i < 5; ++i)
        connect(Ctl<QCheckBox>(kShowChecks[i]), &QCheckBox::clicked, this, [this, i] { OnShowToggle(i); });
    connect(Ctl<QPushButton>(IDC_BOUND_SHIFT), &QPushButton::clicked, this, &CLocCritDlg::OnBoundShift);
    connect(Ctl<QPushButton>(IDC_DISP_SHIFT), &QPushButton::clicked, this, &CLocCritDlg::OnDisplayShift);
}

// Copies from controls to values when save is true, the other way when false. Numeric fields, the
// name and the colours are handled elsewhere, and the threshold texts go only to the controls.
void CLocCritDlg::Exchange(bool save)
{
    int32_t* on[6] = {&m_abAccumOn[0], &m_abAccumOn[1], &m_abAccumOn[2],
                      &m_abRateOn[0],  &m_abRateOn[1],  &m_abRateOn[2]};
    int32_t* shows[5] = {&m_bShowName, &m_bShowAccum, &m_bShowLevel, &m_bShowAtPoint3, &m_bShowRate};
    QString* texts[6] = {&m_strAccumLevel[0], &m_strAccumLevel[1], &m_strAccumLevel[2],
                         &m_strRateLevel[0],  &m_strRateLevel[1],  &m_strRateLevel[2]};
    auto* group = Ctl<QComboBox>(IDC_GROUP);
    if (save) {
        for (int i = 0; i < 6; ++i)
            *on[i] = CheckState(kLevelChecks[i]);
        for (int i = 0; i < 5; ++i)
            *shows[i] = CheckState(kShowChecks[i]);
        // Stays -1 when no period button is checked, which keeps the mark for zones that differ.
        // The name position below follows the same rule.
        m_nRatePeriod = -1;
        for (int i = 0; i < 5; ++i)
            if (IsChecked(kPeriods[i]))
                m_nRatePeriod = i;
        m_nNamePos = IsChecked(IDC_ABOVE) ? 0 : IsChecked(IDC_BELOW) ? 1 : -1;
        m_nGroupSel = group->currentIndex();
        return;
    }
    for (int i = 0; i < 6; ++i) {
        SetCheck(kLevelChecks[i], *on[i]);
        SetText(kLevelEdits[i], *texts[i]);
    }
    for (int i = 0; i < 5; ++i)
        SetCheck(kShowChecks[i], *shows[i]);
    for (int i = 0; i < 5; ++i)
        SetCheck(kPeriods[i], m_nRatePeriod == i ? 1 : 0);
    SetCheck(IDC_ABOVE, m_nNamePos == 0 ? 1 : 0);
    SetCheck(IDC_BELOW, m_nNamePos == 1 ? 1 : 0);
    group->setCurrentIndex(m_nGroupSel);
}

// Expects the inherited values to be complete, since everything shown is derived from them. The
// name, group list and shift buttons also follow the read-only flag here.
void CLocCritDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_CRIT_CAPTION));
    for (const auto& t : kTexts)
        SetText(t.id, zk::LoadString(t.text));
    auto* group = Ctl<QComboBox>(IDC_GROUP);
    group->clear();
    // Stops at the shorter of the two lists. The shown number is the id plus one, so id 0 with the
    // name "A" becomes "1.A". The selection is stored as a position in this list, not as an id.
    if (m_pGroupNames && m_pGroupIds)
        for (qsizetype i = 0; i < m_pGroupNames->size() && size_t(i) < m_pGroupIds->size(); ++i)
            group->addItem(QString::asprintf("%d.", int((*m_pGroupIds)[size_t(i)]) + 1) + m_pGroupNames->at(i));
    // Must follow the caption loop, which would otherwise overwrite the relabelled texts. The list
    // of labels is emptied first so that a second initialisation does not enter them twice.
    m_Units.Update();
    m_Units.m_arrStatics.clear();
    for (int id : kBoundLabels)
        m_Units.m_arrStatics.push_back(Ctl<QLabel>(id));
    for (int id : kPointLabels)
        m_Units.m_arrStatics.push_back(Ctl<QLabel>(id));
    m_Units.m_arrStatics.push_back(Ctl<QLabel>(IDC_THICK_UNIT));
    m_Units.RelabelStatics();
    // Comes after the group list is filled, because a combo box without items cannot take a
    // current index.
    Exchange(false);
    std::vector<int32_t*> values = NumericFields();
    for (int f = 0; f < 19; ++f) {
        auto* e = Ctl<QLineEdit>(kFieldIds[f]);
        const int32_t v = *values[size_t(f)];
        // Values are whole numbers in the base unit and are divided by the factor for display:
        // with a factor of 1000, 2500 is formatted as 2.5. In a multi-zone run -1 gives an empty
        // field, while for a single zone it is an ordinary coordinate.
        e->setText(m_bMulti && v == -1 ? QString() : m_Units.FormatValue(double(v) / m_Units.m_nFactor));
        // A field left empty because the zones differ starts read-only; OnFieldFocus opens it when
        // the user enters it.
        e->setReadOnly(m_bReadOnly || (m_bMulti && e->text().isEmpty()));
    }
    auto* name = Ctl<QPlainTextEdit>(IDC_NAME);
    name->setPlainText(m_strName);
    name->setReadOnly(m_bReadOnly || (m_bMulti && m_strName.isEmpty()));
    if (m_bReadOnly)
        for (int id : {IDC_GROUP, IDC_BOUND_SHIFT, IDC_DISP_SHIFT, IDC_SHOW_NAME})
            Enable(id, false);
    UpdateEnabled();
    UpdateSwatches();
}

// Sets the enabled state from the values, not from the boxes, so it has to run after each change
// of a switch.
void CLocCritDlg::UpdateEnabled()
{
    const bool rw = !m_bReadOnly;
    Enable(1071, rw);
    // Row k lists what depends on level k: its arrows, threshold, colour button and the switch of
    // the next level; 0 means there is no next level. With switches {1, 0, 0} row 0 enables level
    // 1's controls and the switch of level 2, while row 1 keeps the switch of level 3 disabled.
    const int accum[3][4] = {{1067, 1070, 1368, 1063}, {1381, 1313, 1369, 1064}, {1068, 1314, 1370, 0}};
    const int rate[3][4] = {{1069, 1315, 1371, 1065}, {1384, 1316, 1372, 1066}, {1385, 1317, 1373, 0}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j) {
            // Needs exactly 1: where the zones differ (2), the controls of the level stay
            // disabled.
            if (accum[k][j])
                Enable(accum[k][j], rw && m_abAccumOn[k] == 1);
            if (rate[k][j])
                Enable(rate[k][j], rw && m_abRateOn[k] == 1);
        }
    // Here 2 counts as on, so the period can still be chosen when only some of the zones use the
    // rate level.
    for (int id : kPeriods)
        Enable(id, rw && m_abRateOn[0] != 0);
    for (int id : {IDC_SHOW_ACCUM, IDC_SHOW_LEVEL, IDC_ABOVE, IDC_BELOW, IDC_IN_NAME})
        Enable(id, rw && m_bShowName != 0);
    Enable(IDC_AT_POINT3, rw);
    // Disabled whatever the values are; the box just displays m_bShowRate.
    Enable(IDC_SHOW_RATE, false);
    Enable(1072, false); // created disabled: rate level 1 is never switched here
    if (m_bReadOnly)
        for (int id : {IDC_GROUP, IDC_BOUND_SHIFT, IDC_DISP_SHIFT, IDC_SHOW_NAME})
            Enable(id, false);
}

// The new state is computed from the stored value, not from what Qt made of the box. Switching
// level 1 off turns {1, 1, 1} into {0, 0, 0}, so all boxes are redrawn, not just the clicked one.
void CLocCritDlg::OnLevelToggle(int which)
{
    if (which < 3)
        ToggleAccum(which);
    else
        ToggleRate(which - 3);
    Exchange(false);
    UpdateEnabled();
}

// An indeterminate 2 becomes 0, as with the levels. Switching the name off disables the switches
// that depend on it but keeps their values, so they return when it is switched on again.
void CLocCritDlg::OnShowToggle(int which)
{
    int32_t* shows[5] = {&m_bShowName, &m_bShowAccum, &m_bShowLevel, &m_bShowAtPoint3, &m_bShowRate};
    *shows[which] = *shows[which] ? 0 : 1;
    Exchange(false);
    UpdateEnabled();
}

// One step can push neighbouring thresholds along, so all the texts are rewritten. The switches do
// not change, hence no call of UpdateEnabled.
void CLocCritDlg::OnStep(int which, int delta)
{
    if (which < 3)
        StepAccum(which, delta);
    else
        StepRate(which - 3, delta);
    Exchange(false);
}

// The choice works on a copy, so a cancelled colour dialog leaves the stored colour as it was,
// including the mark for differing zones.
void CLocCritDlg::OnColor(int which)
{
    uint32_t* colour = which < 3 ? &m_acrAccumColor[which] : &m_acrRateColor[which - 3];
    uint32_t c = *colour;
    if (platform::ChooseColour(&c, this)) {
        *colour = c;
        UpdateSwatches();
    }
}

// The shift is kept in its own values and is not added to the bounds shown in the edits. All three
// components are taken over together on OK, or none on cancel.
void CLocCritDlg::OnBoundShift()
{
    CShiftDlg dlg(this);
    dlg.SetMode(1);
    dlg.m_bEnableZ = 1;
    dlg.m_nShiftX = m_anBoundShift[0];
    dlg.m_nShiftY = m_anBoundShift[1];
    dlg.m_nShiftZ = m_anBoundShift[2];
    if (dlg.DoModal() == IDOK) {
        m_anBoundShift[0] = dlg.m_nShiftX;
        m_anBoundShift[1] = dlg.m_nShiftY;
        m_anBoundShift[2] = dlg.m_nShiftZ;
    }
}

// Same exchange as OnBoundShift, with the display shift and the other mode of the shift dialog.
void CLocCritDlg::OnDisplayShift()
{
    CShiftDlg dlg(this);
    dlg.SetMode(2);
    dlg.m_bEnableZ = 1;
    dlg.m_nShiftX = m_anDispShift[0];
    dlg.m_nShiftY = m_anDispShift[1];
    dlg.m_nShiftZ = m_anDispShift[2];
    if (dlg.DoModal() == IDOK) {
        m_anDispShift[0] = dlg.m_nShiftX;
        m_anDispShift[1] = dlg.m_nShiftY;
        m_anDispShift[2] = dlg.m_nShiftZ;
    }
}

// Entering a field makes it editable unless the whole run is read-only. Leaving it empty in a
// multi-zone run locks it again, which marks it as a field that is to stay different between the
// zones.
void CLocCritDlg::OnFieldFocus(int id, bool in)
{
    if (id == IDC_NAME) {
        auto* name = Ctl<QPlainTextEdit>(IDC_NAME);
        if (in) {
            name->setReadOnly(m_bReadOnly != 0);
            return;
        }
        // The name is stored as soon as its field loses focus, while the numeric fields wait for
        // OnOK, where they can be checked.
        if (!m_bReadOnly)
            m_strName = name->toPlainText();
        if (m_bMulti && name->toPlainText().isEmpty())
            name->setReadOnly(true);
        return;
    }
    auto* e = Ctl<QLineEdit>(id);
    if (!e)
        return;
    if (in)
        e->setReadOnly(m_bReadOnly != 0);
    else if (m_bMulti && e->text().isEmpty())
        e->setReadOnly(true);
}

// The filter runs before the field handles the event, so an empty field is already editable when
// it receives the mouse press. The event is then passed on, and the field reacts to it as usual.
bool CLocCritDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
        (event->type() == QEvent::MouseButtonPress && m_bMulti)) {
        // Anything but FocusOut counts as entering, including a mouse press in a multi-zone run.
        for (auto it = std::begin(kFieldIds); it != std::end(kFieldIds); ++it)
            if (watched == Control(*it))
                OnFieldFocus(*it, event->type() != QEvent::FocusOut);
        if (watched == Control(IDC_NAME))
            OnFieldFocus(IDC_NAME, event->type() != QEvent::FocusOut);
    }
    return CIdDialog::eventFilter(watched, event);
}

// Checks and stores the numeric fields in table order and stops at the first bad one with the
// dialog still open. Fields before it are stored by then, but the switches are read only after all
// have passed.
void CLocCritDlg::OnOK()
{
    std::vector<int32_t*> values = NumericFields();
    for (int f = 0; f < 19; ++f) {
        auto* e = Ctl<QLineEdit>(kFieldIds[f]);
        const QString text = e->text().trimmed();
        bool error = false;
        // Empty is allowed only in a multi-zone run, where it leaves the value unchanged. For a
        // single zone it is an error.
        if (text.isEmpty()) {
            if (m_bMulti)
                continue;
            error = true;
        }
        int32_t v = 0;
        if (!error) {
            // The text is turned into the base unit, then formatted and parsed again, so the
            // rounding of FormatValue is applied before the value becomes a whole number. With a
            // factor of 1000, "2.5" gives 2500.
            const double mm = zk::ParseDecimal(text) * m_Units.m_nFactor;
            v = RoundToInt(zk::ParseDecimal(m_Units.FormatValue(mm)));
            bool digits = false;
            for (QChar c : text)
                digits = digits || c.isDigit();
            // A result of 0 is ambiguous, so the text decides: "0" contains a digit and is
            // accepted, while "-" coming out as 0 is an error.
            error = v == 0 && !digits;
        }
        if (error) {
            const QString msg = zk::LoadString(locsetup::IDS_INPUT_ERROR);
            platform::MessageBox(msg, msg, 0x130);
            e->setReadOnly(false);
            // Selecting the whole text lets the next keystroke replace the wrong entry.
            e->selectAll();
            e->setFocus();
            return;
        }
        *values[size_t(f)] = v;
        // Shows the number as it was stored, after rounding, in the format used when the dialog
        // opened.
        e->setText(m_Units.FormatValue(double(v) / m_Units.m_nFactor));
    }
    // Read again here so that the result does not depend on the name field having lost focus.
    m_strName = Ctl<QPlainTextEdit>(IDC_NAME)->toPlainText();
    Exchange(true);
    accept();
}

void CLocCritDlg::UpdateSwatches()
{
    const uint32_t colours[6] = {m_acrAccumColor[0], m_acrAccumColor[1], m_acrAccumColor[2],
                                 m_acrRateColor[0],  m_acrRateColor[1],  m_acrRateColor[2]};
    for (int i = 0; i < 6; ++i) {
        auto* swatch = Ctl<QLabel>(kSwatches[i]);
        // Has to be tested before the conversion: Bgr would mask 0xFFFFFFFF to 255, 255, 255 and
        // paint the swatch white. An empty style sheet also removes a colour set earlier.
        if (colours[i] == kDiffer) {
            swatch->setStyleSheet(QString());
            continue;
        }
        const QColor c = Bgr(colours[i]);
        // The name of a QColor has the form #rrggbb, so the stored 0x0000FF becomes #ff0000.
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
    }
}
