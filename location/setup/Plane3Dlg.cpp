/*
 * Runs the dialog that edits a group's planar, tank-wall or picture scheme on its own copies of
 * the data. TakeGroup copies the group in, OnInitDialog fills the controls, the handlers change
 * the model and GiveGroup writes the result back. DoDataExchange moves values between controls and
 * members in both directions, so typed values have to be stored before the members are shown
 * again. m_bZoneEdit switches the mouse between moving sensors and moving zone corners. Sensors
 * and zones are painted through ToScreen, which depends on the scale that LayoutArea sets.
 */
#include "Plane3Dlg.h"

#include "AmpLocWndDlg.h"
#include "ConfirmCutoff.h"
#include "LinearLocSetupDlg.h"
#include "ReportImport.h"
#include "RunSchemeDialog.h"
#include "SchemeBundles.h"
#include "SetupEnv.h"
#include "SetupStrings.h"
#include "ShiftDlg.h"
#include "ZoneProgress.h"
#include "ZoneSelectDlg.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "platform/Dialogs.h"
#include "windows/WndPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace locsetup;

namespace
{
enum : int {
    IDC_OPTIONS = 1171, IDC_FILTER = 1170, IDC_PARAMS_BOX = 28006, IDC_VELOCITY_L = 28005, IDC_VELOCITY = 1220,
    IDC_CUTOFF_L = 1042, IDC_CUTOFF = 1221, IDC_IMAGE_L = 28065, IDC_IMAGE = 1222, IDC_AREA = 1235,
    IDC_COORD_BOX = 28061, IDC_CHANNELS_L = 28062, IDC_CHANNELS = 1232, IDC_OFFX_L = 28063, IDC_OFFX = 1233,
    IDC_REF_L = 28064, IDC_REFERENCE = 1448, IDC_OFFY_L = 1041, IDC_OFFY = 1236, IDC_AUTO = 1447,
    IDC_STEP_ALL_L = 1108, IDC_STEP_ALL = 1242, IDC_IMPORT = 1237, IDC_LOWER_L = 1109, IDC_LOWER = 1240,
    IDC_UPPER_L = 1110, IDC_UPPER = 1241, IDC_APPLY = 1234, IDC_POS_BOX = 28066, IDC_SHIFT = 1418,
    IDC_CHAN_L = 28011, IDC_CHAN = 1238, IDC_X_L = 1043, IDC_X = 1278, IDC_Y_L = 1044, IDC_Y = 1279,
    IDC_ZONES_BOX = 28067, IDC_EDITOR = 1291, IDC_COUNT_L = 28068, IDC_COUNT = 1239, IDC_PREV = 1293,
    IDC_NEXT = 1294, IDC_ADD = 1297, IDC_DELETE = 1296, IDC_ZONE = 1295, IDC_NEW = 1481, IDC_QUADS = 1449,
    IDC_TRIADS = 1012,
};
// The buttons for previous, next, add and delete are absent because the constructor gives them
// fixed symbols.
const std::pair<int, uint32_t> kTexts[] = {
    {1, IDS_OK},
    {2, IDS_CANCEL},
    {IDC_OPTIONS, IDS_PLANE_OPTIONS},
    {IDC_FILTER, IDS_PLANE_FILTER},
    {IDC_PARAMS_BOX, IDS_PLANE_PARAMS_BOX},
    {IDC_VELOCITY_L, IDS_PLANE_VELOCITY},
    {IDC_CUTOFF_L, IDS_PLANE_CUTOFF},
    {IDC_IMAGE_L, IDS_PLANE_IMAGE_SIZE},
    {IDC_COORD_BOX, IDS_PLANE_COORD_BOX},
    {IDC_CHANNELS_L, IDS_PLANE_CHANNELS},
    {IDC_OFFX_L, IDS_PLANE_OFFSET_X},
    {IDC_REF_L, IDS_PLANE_RELATIVE},
    {IDC_OFFY_L, IDS_PLANE_OFFSET_Y},
    {IDC_AUTO, IDS_PLANE_AUTO},
    {IDC_STEP_ALL_L, IDS_PLANE_STEP_ALL},
    {IDC_IMPORT, IDS_PLANE_IMPORT},
    {IDC_LOWER_L, IDS_PLANE_STEP_LOWER},
    {IDC_UPPER_L, IDS_PLANE_STEP_UPPER},
    {IDC_APPLY, IDS_PLANE_APPLY},
    {IDC_POS_BOX, IDS_PLANE_POS_BOX},
    {IDC_SHIFT, IDS_PLANE_SHIFT},
    {IDC_CHAN_L, IDS_PLANE_CHANNEL},
    {IDC_X_L, IDS_PLANE_X},
    {IDC_Y_L, IDS_PLANE_Y},
    {IDC_ZONES_BOX, IDS_PLANE_ZONES_BOX},
    {IDC_EDITOR, IDS_PLANE_EDITOR},
    {IDC_COUNT_L, IDS_PLANE_ZONE_COUNT},
    {IDC_NEW, IDS_PLANE_NEW},
    {IDC_QUADS, IDS_PLANE_QUADS},
    {IDC_TRIADS, IDS_PLANE_TRIADS},
};

// Red sits in the lowest byte: 0x0000FF gives red and 0xFF0000 blue.
QColor Bgr(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

// ---- drawing area ---------------------------------------------------------------------------------------------

// ---- the dialog ----------------------------------------------------------------------------------------------------

CPlane3Dlg::CPlane3Dlg(QWidget* parent) : CIdDialog(parent), m_LocFilter(this)
{
    // Creates and connects the controls; most of their texts and their values follow in
    // OnInitDialog.
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetMinimumSize); // the controls never squeezed below their texts
    // The boxes go side by side, then into as many rows as the screen asks for.
    auto* rows = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    auto edit = [this](int id, int width, bool readOnly = false) {
        auto* e = Add(id, new QLineEdit(this));
        e->setFixedWidth(width);
        e->setReadOnly(readOnly);
        return e;
    };
    auto button = [this](int id) {
        auto* b = Add(id, new QPushButton(this));
        // Buttons in a QDialog are auto-default, so without this Enter in an edit field could
        // press one of them instead of OK.
        b->setAutoDefault(false);
        return b;
    };

    auto* params = Add(IDC_PARAMS_BOX, new QGroupBox(this));
    auto* pl = new QGridLayout(params);
    pl->addWidget(Add(IDC_VELOCITY_L, new QLabel(params)), 0, 0);
    pl->addWidget(edit(IDC_VELOCITY, 70), 0, 1);
    pl->addWidget(Add(IDC_CUTOFF_L, new QLabel(params)), 1, 0);
    pl->addWidget(edit(IDC_CUTOFF, 70), 1, 1);
    pl->addWidget(Add(IDC_IMAGE_L, new QLabel(params)), 2, 0);
    pl->addWidget(edit(IDC_IMAGE, 70), 2, 1);
    auto* doors = new QHBoxLayout;
    doors->addWidget(button(IDC_FILTER));
    doors->addWidget(button(IDC_OPTIONS));
    pl->addLayout(doors, 3, 0, 1, 2);
    row->addWidget(params);

    auto* coord = Add(IDC_COORD_BOX, new QGroupBox(this));
    auto* cl = new QGridLayout(coord);
    cl->addWidget(Add(IDC_CHANNELS_L, new QLabel(coord)), 0, 0);
    m_pChannelCombo = Add(IDC_CHANNELS, new QComboBox(coord));
    cl->addWidget(m_pChannelCombo, 0, 1);
    cl->addWidget(Add(IDC_REF_L, new QLabel(coord)), 0, 2);
    m_pRefCombo = Add(IDC_REFERENCE, new QComboBox(coord));
    cl->addWidget(m_pRefCombo, 0, 3);
    cl->addWidget(Add(IDC_OFFX_L, new QLabel(coord)), 1, 0);
    cl->addWidget(edit(IDC_OFFX, 70), 1, 1);
    cl->addWidget(Add(IDC_STEP_ALL_L, new QLabel(coord)), 1, 2);
    cl->addWidget(edit(IDC_STEP_ALL, 70), 1, 3);
    cl->addWidget(Add(IDC_OFFY_L, new QLabel(coord)), 2, 0);
    cl->addWidget(edit(IDC_OFFY, 70), 2, 1);
    cl->addWidget(Add(IDC_LOWER_L, new QLabel(coord)), 2, 2);
    cl->addWidget(edit(IDC_LOWER, 70), 2, 3);
    cl->addWidget(Add(IDC_AUTO, new QCheckBox(coord)), 3, 0);
    cl->addWidget(button(IDC_APPLY), 3, 1);
    cl->addWidget(Add(IDC_UPPER_L, new QLabel(coord)), 3, 2);
    cl->addWidget(edit(IDC_UPPER, 70), 3, 3);
    cl->addWidget(button(IDC_IMPORT), 4, 1);
    // Row steps belong to the tank wall; OnInitDialog enables them again for that type.
    for (int id : {IDC_STEP_ALL_L, IDC_STEP_ALL, IDC_LOWER_L, IDC_LOWER, IDC_UPPER_L, IDC_UPPER})
        Enable(id, false);
    row->addWidget(coord);

    auto* pos = Add(IDC_POS_BOX, new QGroupBox(this));
    auto* ol = new QGridLayout(pos);
    ol->addWidget(Add(IDC_CHAN_L, new QLabel(pos)), 0, 0);
    ol->addWidget(edit(IDC_CHAN, 70, true), 0, 1);
    ol->addWidget(Add(IDC_X_L, new QLabel(pos)), 1, 0);
    ol->addWidget(edit(IDC_X, 70, true), 1, 1);
    ol->addWidget(Add(IDC_Y_L, new QLabel(pos)), 2, 0);
    ol->addWidget(edit(IDC_Y, 70, true), 2, 1);
    ol->addWidget(button(IDC_SHIFT), 3, 0, 1, 2);
    row->addWidget(pos);

    auto* zones = Add(IDC_ZONES_BOX, new QGroupBox(this));
    auto* zl = new QGridLayout(zones);
    auto* editor = button(IDC_EDITOR);
    editor->setCheckable(true);
    zl->addWidget(editor, 0, 0, 1, 2);
    zl->addWidget(Add(IDC_COUNT_L, new QLabel(zones)), 0, 2);
    zl->addWidget(edit(IDC_COUNT, 50, true), 0, 3);
    zl->addWidget(button(IDC_PREV), 1, 0);
    zl->addWidget(button(IDC_NEXT), 1, 1);
    zl->addWidget(button(IDC_ADD), 1, 2);
    zl->addWidget(button(IDC_DELETE), 1, 3);
    zl->addWidget(edit(IDC_ZONE, 200, true), 2, 0, 1, 4);
    zl->addWidget(button(IDC_NEW), 3, 0);
    zl->addWidget(Add(IDC_QUADS, new QRadioButton(zones)), 3, 1, 1, 2);
    zl->addWidget(Add(IDC_TRIADS, new QRadioButton(zones)), 3, 3);
    row->addWidget(zones);
    row->addWidget(MakeOkCancel(true));
    top->addLayout(rows);
    m_TopRows.Take(rows);

    // The drawing area keeps the scheme's proportions inside the room the layout gives it.
    auto* room = new CCanvasRoom(this, [this] { LayoutArea(); });
    room->setMinimumSize(500, 300);
    // The canvas sits in room without a layout, so LayoutArea sets its size and can make it
    // smaller than the room.
    m_pDrawArea = Add(IDC_AREA, new CSchemeCanvas(room));
    m_pDrawArea->Follow(*this);
    m_pDrawArea->move(0, 0);
    top->addWidget(room, 1);
    SetText(IDC_PREV, QStringLiteral("<--"));
    SetText(IDC_NEXT, QStringLiteral("-->"));
    SetText(IDC_ADD, QStringLiteral("+"));
    SetText(IDC_DELETE, QStringLiteral("--"));

    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CPlane3Dlg::OnApply);
    // activated is emitted for the user's choice, not for setCurrentIndex; code that changes a
    // selection therefore calls OnSelChange itself.
    connect(m_pChannelCombo, &QComboBox::activated, this, &CPlane3Dlg::OnSelChange);
    connect(m_pRefCombo, &QComboBox::activated, this, &CPlane3Dlg::OnSelChange);
    connect(Ctl<QCheckBox>(IDC_AUTO), &QCheckBox::clicked, this, [this] { DoDataExchange(1); });
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, &CPlane3Dlg::OnFilter);
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &CPlane3Dlg::OnMoreOptions);
    connect(Ctl<QPushButton>(IDC_SHIFT), &QPushButton::clicked, this, &CPlane3Dlg::OnShift);
    connect(Ctl<QPushButton>(IDC_IMPORT), &QPushButton::clicked, this, &CPlane3Dlg::OnImport);
    connect(editor, &QPushButton::clicked, this, &CPlane3Dlg::OnZoneEditor);
    connect(Ctl<QPushButton>(IDC_PREV), &QPushButton::clicked, this, &CPlane3Dlg::OnPrevZone);
    connect(Ctl<QPushButton>(IDC_NEXT), &QPushButton::clicked, this, &CPlane3Dlg::OnNextZone);
    connect(Ctl<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, &CPlane3Dlg::OnDeleteZone);
    connect(Ctl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, &CPlane3Dlg::AddZones);
    connect(Ctl<QPushButton>(IDC_NEW), &QPushButton::clicked, this, &CPlane3Dlg::OnNewZones);
    // clicked is not emitted by setChecked, so marking the current shape from code does not start
    // a rebuild of the zones.
    connect(Ctl<QRadioButton>(IDC_QUADS), &QRadioButton::clicked, this, &CPlane3Dlg::OnZoneShape);
    connect(Ctl<QRadioButton>(IDC_TRIADS), &QRadioButton::clicked, this, &CPlane3Dlg::OnZoneShape);
}

// ---- copy in and out ------------------------------------------------------------------------------------------

void CPlane3Dlg::TakeGroup(const CGroup& g, uint32_t systemChannels)
{
    m_nLocType = g.m_nType;
    m_nChannels = uint32_t(std::max(g.m_nChannels, 0));
    // The stated count and the list may disagree, and the smaller wins: a count of 8 with 6 points
    // gives 6, and m_nChannels then follows the list.
    m_aPoints.assign(g.m_aPoints.begin(), g.m_aPoints.begin() + long(std::min<size_t>(m_nChannels, g.m_aPoints.size())));
    m_nChannels = uint32_t(m_aPoints.size());
    m_nAntenna = g.m_nAntenna == ANTENNA_QUADS ? ANTENNA_QUADS : ANTENNA_TRIADS;
    const size_t zones = size_t(std::max(g.m_nZones, 0));
    if (m_nAntenna == ANTENNA_QUADS)
        m_aQuads.assign(g.m_aQuads.begin(), g.m_aQuads.begin() + long(std::min(zones, g.m_aQuads.size())));
    else
        m_aTriads.assign(g.m_aTriads.begin(), g.m_aTriads.begin() + long(std::min(zones, g.m_aTriads.size())));
    // Zones whose points are not all in the list are dropped rather than drawn from nowhere.
    auto valid = [this](const int32_t* p, int n) {
        for (int k = 0; k < n; ++k)
            if (p[k] < 0 || size_t(p[k]) >= m_aPoints.size())
                return false;
        return true;
    };
    std::erase_if(m_aTriads, [&](const CTriad& t) { return !valid(t.nPoint, 3); });
    std::erase_if(m_aQuads, [&](const CQuad& q) { return !valid(q.nPoint, 4); });
    m_nZones = ZoneCount();
    m_nSchemeWidth = g.m_nLength;
    m_nSchemeHeight = g.m_nWidth;
    // The factor is 1 + 1 / (channels - 2): ten channels on 8000 mm give 1.125 * 8000 = 9000.
    // TankWallLayout divides by the same factor, so the two formulas have to change together.
    if (g.m_nType == LOC_TYPE_TANK_WALL) {
        // The unrolled wall widened for the repeated first sensors.
        m_nSchemeWidth = RoundToInt((1.0 + 1.0 / double(uint32_t(g.m_nChannels - 2))) * g.m_nLength);
        m_nSchemeHeight = g.m_nHeight;
    }
    m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    m_nCutoffZone = uint32_t(g.m_nCutoffZone);
    m_nSensorSize = g.m_nSensorSize;
    m_ptOrigin = {g.m_aSchemeOffset[0], g.m_aSchemeOffset[1]};
    // The whole group is kept, so GiveGroup can hand back the fields this dialog does not edit.
    m_Options = g;
    // For a picture the cutoff field carries the background colour. Clearing m_nSchemeOpt1 lets
    // the drawing area fill the room instead of keeping the scheme's proportions.
    if (g.m_nType == LOC_TYPE_PICTURE) {
        m_crBackground = uint32_t(g.m_nCutoffZone);
        m_Options.m_nSchemeOpt1 = 0;
    }
    CSchemeBundles::FillFilter(m_LocFilter, g, 2, systemChannels);
    m_bLocFilter = 0;
    // Comes last, since it records the points and zones as they now stand for the check in OnOK.
    MarkZonesMade();
}

void CPlane3Dlg::GiveGroup(CGroup& g) const
{
    // A picture group takes back points, colour and sensor size; its other fields stay as they
    // were.
    if (m_nLocType == LOC_TYPE_PICTURE) {
        g.m_aPoints = m_aPoints;
        g.m_nCutoffZone = int32_t(m_crBackground);
        g.m_nSensorSize = m_nSensorSize;
        return;
    }
    CGroup out = m_Options;
    out.m_aPoints = m_aPoints;
    out.m_nAntenna = m_nAntenna;
    out.m_aTriads = m_nAntenna != ANTENNA_QUADS ? m_aTriads : std::vector<CTriad>{};
    out.m_aQuads = m_nAntenna == ANTENNA_QUADS ? m_aQuads : std::vector<CQuad>{};
    out.m_nZones = int32_t(ZoneCount());
    out.m_nVelocity = int32_t(m_nVelocity);
    out.m_nCutoffZone = int32_t(m_nCutoffZone);
    out.m_nSensorSize = m_nSensorSize;
    out.m_aSchemeOffset = {m_ptOrigin.x, m_ptOrigin.y};
    // Without a confirmed run of the filter dialog, the filter settings copied into m_Options at
    // the start stay in force.
    if (m_bLocFilter)
        CSchemeBundles::TakeFilter(m_LocFilter, out);
    // The dimensions and the channel count come from the group, not from the model: a tank wall's
    // m_nSchemeWidth is the widened one, and storing it would lengthen the wall at each edit.
    out.m_nLength = g.m_nLength;
    out.m_nWidth = g.m_nWidth;
    out.m_nHeight = g.m_nHeight;
    out.m_nChannels = g.m_nChannels;
    g = std::move(out);
}

int CPlane3Dlg::Edit(CLinearLocSetupDlg& setup, CGroup& g)
{
    return RunSchemeDialog<CPlane3Dlg>(setup, g);
}

int CPlane3Dlg::EditPicture(CLinearLocSetupDlg& setup, CGroup& g)
{
    return RunSchemeDialog<CPlane3Dlg>(setup, g, false);
}

// ---- opening ---------------------------------------------------------------------------------------------------

void CPlane3Dlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_PLANE_CAPTION));
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    m_CutOffUnits.Update();
    m_CutOffUnits.m_arrEdits = {Ctl<QLineEdit>(IDC_CUTOFF)};
    m_CutOffUnits.m_arrValues = {&m_nCutoffZone};
    m_Units.Update();
    // Edits and values are paired by position, so a field added to one list needs its variable at
    // the same place in the other.
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_STEP_ALL), Ctl<QLineEdit>(IDC_LOWER), Ctl<QLineEdit>(IDC_UPPER),
                          Ctl<QLineEdit>(IDC_OFFX),     Ctl<QLineEdit>(IDC_OFFY),  Ctl<QLineEdit>(IDC_X),
                          Ctl<QLineEdit>(IDC_Y)};
    m_Units.m_arrValues = {&m_nStepAll, &m_nLowerRow, &m_nUpperRow, &m_nShiftX, &m_nShiftY, &m_nSelX, &m_nSelY};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_OFFY_L), Ctl<QLabel>(IDC_CUTOFF_L), Ctl<QLabel>(IDC_X_L),
                            Ctl<QLabel>(IDC_Y_L), Ctl<QLabel>(IDC_OFFX_L)};
    m_Units.RelabelStatics();
    // Fills the controls before FillSensorLists runs: that ends in OnSelChange, which reads them
    // back and would otherwise take empty fields and unset buttons for input.
    DoDataExchange(0);
    RecalcScale(m_pDrawArea->width(), m_pDrawArea->height());
    // Comes before FillSensorLists so that the coordinates shown are those of the new layout. When
    // the wall already has zones, the points keep their positions.
    if (m_nLocType == LOC_TYPE_TANK_WALL && ZoneCount() == 0)
        TankWallLayout();
    FillSensorLists();
    m_bDragSensor = m_bDragCorner = m_bCursorSet = m_bZoneEdit = m_bZoneEditBtn = 0;
    m_nSelZone = 0;
    m_strZone.clear();
    SetCheck(IDC_EDITOR, 0);
    EnableZoneControls(false);
    m_nZoneCorners = m_nAntenna == ANTENNA_QUADS ? 4 : 3;
    // The filter button picks the background colour here, so its text replaces the one set from
    // kTexts above.
    if (PictureMode()) {
        for (int id : {IDC_OPTIONS, IDC_EDITOR, IDC_SHIFT, IDC_VELOCITY, IDC_CUTOFF})
            Enable(id, false);
        SetText(IDC_FILTER, zk::LoadString(IDS_PLANE_BACKGROUND));
    } else if (m_nLocType == LOC_TYPE_TANK_WALL) {
        for (int id : {IDC_STEP_ALL_L, IDC_STEP_ALL, IDC_LOWER_L, IDC_LOWER, IDC_UPPER_L, IDC_UPPER})
            Enable(id, true);
    }
    DoDataExchange(0);
}

bool CPlane3Dlg::DoDataExchange(int store)
{
    // Zero copies members to controls, any other value controls to members. When storing, the
    // result tells whether the whole-number fields were accepted.
    if (!store) {
        ShowInt(IDC_IMAGE, m_nSensorSize);
        ShowInt(IDC_VELOCITY, m_nVelocity);
        SetText(IDC_ZONE, m_strZone);
        ShowInt(IDC_COUNT, m_nZones);
        SetText(IDC_CHAN, m_strChannel);
        SetCheck(IDC_AUTO, m_bAuto ? 1 : 0);
        SetCheck(IDC_QUADS, m_nAntenna == ANTENNA_QUADS ? 1 : 0);
        SetCheck(IDC_TRIADS, m_nAntenna != ANTENNA_QUADS ? 1 : 0);
        m_ShownCoords.Exchange(m_Units, 0);
        if (!PictureMode())
            m_ShownCutoff.Exchange(m_CutOffUnits, 0, true);
        return true;
    }
    int64_t v = 0;
    bool ok = SaveInt(IDC_IMAGE, 0, 1000, &v);
    if (ok)
        m_nSensorSize = int32_t(v);
    // Picture mode leaves velocity and cutoff alone; there the group's cutoff field is a colour,
    // not a length.
    if (ok && !PictureMode() && (ok = SaveInt(IDC_VELOCITY, 0, 10000, &v)))
        m_nVelocity = uint32_t(v);
    // The check box and the shape are taken over even when a number was refused, whereas the
    // lengths wait for ok. OnZoneShape relies on the shape getting through.
    m_bAuto = IsChecked(IDC_AUTO) ? 1 : 0;
    if (IsChecked(IDC_QUADS))
        m_nAntenna = ANTENNA_QUADS;
    else if (IsChecked(IDC_TRIADS))
        m_nAntenna = ANTENNA_TRIADS;
    if (ok) {
        m_ShownCoords.Exchange(m_Units, 1);
        if (!PictureMode())
            m_ShownCutoff.Exchange(m_CutOffUnits, 1, true);
    }
    return ok;
}

QString CPlane3Dlg::SensorName(int32_t channel, int32_t image) const
{
    // A negative image number is named as image 0 instead of wrapping to a huge unsigned value.
    return SetupEnv().ChanName(uint32_t(channel), uint32_t(std::max(image, 0)));
}

void CPlane3Dlg::FillSensorLists()
{
    m_pRefCombo->clear();
    m_pChannelCombo->clear();
    // Builds the order ReferencePoint counts on: the origin, then the corners, with the sensors
    // inserted between them below. Two sensors give origin, sensor, sensor, lower left, upper
    // left, upper right, lower right.
    m_pRefCombo->addItem(zk::LoadString(IDS_PLANE_ORIGIN));
    for (uint32_t corner :
         {IDS_PLANE_LOWER_LEFT, IDS_PLANE_UPPER_LEFT, IDS_PLANE_UPPER_RIGHT, IDS_PLANE_LOWER_RIGHT})
        m_pRefCombo->addItem(zk::LoadString(corner));
    std::vector<std::pair<QString, int>> items;
    for (size_t i = 0; i < m_aPoints.size(); ++i)
        items.emplace_back(SensorName(m_aPoints[i].nChannel, m_aPoints[i].nImage), int(i));
    // Sorted by text, so a list position is not a point index. The index travels as item data, and
    // that is what SelectedSensor and ChannelOrder return.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, data] : items)
        m_pChannelCombo->addItem(text, data);
    const QString format = zk::LoadString(IDS_PLANE_SENSOR_REF);
    for (int i = 0; i < m_pChannelCombo->count(); ++i)
        m_pRefCombo->insertItem(i + 1, QString(format).replace(QStringLiteral("%s"), m_pChannelCombo->itemText(i)));
    m_pChannelCombo->setCurrentIndex(0);
    m_pRefCombo->setCurrentIndex(0);
    OnSelChange();
}

std::vector<int> CPlane3Dlg::ChannelOrder() const
{
    std::vector<int> order;
    for (int i = 0; i < m_pChannelCombo->count(); ++i)
        order.push_back(m_pChannelCombo->itemData(i).toInt());
    return order;
}

int CPlane3Dlg::SelectedSensor() const
{
    const QVariant d = m_pChannelCombo->currentData();
    if (!d.isValid())
        return -1;
    const int i = d.toInt();
    return i >= 0 && size_t(i) < m_aPoints.size() ? i : -1;
}

void CPlane3Dlg::OnSelChange()
{
    // Stores what has been typed elsewhere in the dialog, because the closing DoDataExchange(0)
    // overwrites the controls.
    DoDataExchange(1);
    const int i = SelectedSensor();
    if (i < 0)
        return;
    const ZPOINT r = ReferencePoint(m_pRefCombo->currentIndex(), ChannelOrder());
    const CLocalPoint& p = m_aPoints[size_t(i)];
    // Offsets count from the chosen reference, the read-only position from the scheme's origin: a
    // sensor at (500, 300) with reference (200, 100) and origin (100, 100) shows offsets 300 and
    // 200, position 400 and 200.
    m_nShiftX = p.nX - r.x;
    m_nShiftY = p.nY - r.y;
    m_nSelX = p.nX - m_ptOrigin.x;
    m_nSelY = p.nY - m_ptOrigin.y;
    m_strChannel = SensorName(p.nChannel, p.nImage);
    DoDataExchange(0);
}

void CPlane3Dlg::OnApply()
{
    if (!DoDataExchange(1))
        return;
    const int i = SelectedSensor();
    if (i < 0)
        return;
    const ZPOINT r = ReferencePoint(m_pRefCombo->currentIndex(), ChannelOrder());
    // Added in 64 bits and tested before narrowing, since a large typed offset could overflow
    // int32; a sum that does not fit is treated like a position off the scheme.
    const int64_t x = int64_t(r.x) + m_nShiftX, y = int64_t(r.y) + m_nShiftY;
    const bool fits = x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
    const EApply result = fits ? ApplyPosition(size_t(i), int32_t(x), int32_t(y)) : APPLY_OUTSIDE;
    if (result == APPLY_OUTSIDE) {
        m_nShiftX = m_aPoints[size_t(i)].nX - r.x;
        m_nShiftY = m_aPoints[size_t(i)].nY - r.y;
        DoDataExchange(0);
        platform::MessageBox(zk::LoadString(locsetup::IDS_INPUT_ERROR), zk::LoadString(locsetup::IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    // The sensor itself did move in this case, so the code warns and then carries on as after a
    // success.
    if (result == APPLY_STEPS_OUTSIDE)
        platform::MessageBox(zk::LoadString(locsetup::IDS_INPUT_ERROR), zk::LoadString(locsetup::IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
    if (m_bAuto) {
        // Reference item 0 is the origin, so c + 1 is the sensor just placed. With three sensors,
        // placing item 1 makes it the reference and selects item 2; after the last one the
        // selection returns to item 0. A chain of sensors can thus be entered as distances from
        // one to the next.
        const int c = m_pChannelCombo->currentIndex();
        m_pRefCombo->setCurrentIndex(c + 1);
        m_pChannelCombo->setCurrentIndex(c + 1 < m_pChannelCombo->count() ? c + 1 : 0);
    }
    OnSelChange();
    DoDataExchange(0);
    m_pDrawArea->update();
}

void CPlane3Dlg::OnFilter()
{
    if (PictureMode()) {
        uint32_t colour = m_crBackground;
        if (platform::ChooseColour(&colour, this)) {
            m_crBackground = colour;
            m_pDrawArea->update();
        }
        return;
    }
    CLocFilterDlg& f = m_LocFilter;
    // An unused limit of zero is offered as the full scheme size.
    if (!f.m_bFilterX && f.m_nXHigh == 0)
        f.m_nXHigh = m_nSchemeWidth;
    if (!f.m_bFilterY && f.m_nYHigh == 0)
        f.m_nYHigh = m_nSchemeHeight;
    // A filter confirmed once stays confirmed when a later run is cancelled: the dialog still holds
    // the confirmed settings.
    if (f.DoModal() == IDOK)
        m_bLocFilter = 1;
    f.ClearUnitLists();
}

void CPlane3Dlg::OnMoreOptions()
{
    if (PictureMode()) {
        OnApply();
        return;
    }
    CAmpLocWndDlg dlg(this);
    CSchemeBundles::FillOptions(dlg, m_Options);
    dlg.m_bOfferKeepShape = 1;
    dlg.m_bOfferKeepOutside = 1;
    dlg.m_bOfferQuad = m_nAntenna == ANTENNA_QUADS ? 1 : 0;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    // The diagonal is the longest distance within the scheme: 3000 by 4000 mm gives 5000. Squaring
    // in double avoids int32 overflow.
    dlg.m_nMaxDistance = RoundToInt(std::sqrt(double(m_nSchemeWidth) * m_nSchemeWidth +
                                              double(m_nSchemeHeight) * m_nSchemeHeight));
    if (dlg.DoModal() != IDOK)
        return;
    CSchemeBundles::TakeOptions(dlg, m_Options);
    // The options may have changed m_nSchemeOpt1, which decides whether the area keeps the
    // scheme's proportions.
    LayoutArea();
}

void CPlane3Dlg::OnShift()
{
    CShiftDlg dlg(this);
    dlg.m_nMode = 0;
    dlg.m_nShiftX = m_ptOrigin.x;
    dlg.m_nShiftY = m_ptOrigin.y;
    dlg.m_bEnableZ = 0;
    if (dlg.DoModal() != IDOK)
        return;
    const int32_t ox = m_ptOrigin.x, oy = m_ptOrigin.y, nx = dlg.m_nShiftX, ny = dlg.m_nShiftY;
    m_ptOrigin = {nx, ny};
    CLocFilterDlg& f = m_LocFilter;
    // Filter limits count from the origin, so they shift the opposite way to stay at the same
    // place: moving the origin from 0 to 100 turns a low limit of 200 into 100. An upper limit of
    // 0 means not set and becomes the scheme's edge, 1000 - 100 = 900 for a width of 1000. The
    // sensors keep their stored coordinates.
    f.m_nXLow = f.m_nXLow + ox - nx;
    f.m_nXHigh = f.m_nXHigh != 0 ? f.m_nXHigh + ox - nx : m_nSchemeWidth - nx;
    f.m_nYLow = f.m_nYLow + oy - ny;
    f.m_nYHigh = f.m_nYHigh != 0 ? f.m_nYHigh + oy - ny : m_nSchemeHeight - ny;
    OnSelChange();
    update();
    m_pDrawArea->update();
}

void CPlane3Dlg::OnImport()
{
    QString path;
    if (!CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                     zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString()))
        return;
    ImportFile(path);
}

void CPlane3Dlg::ImportFile(const QString& path)
{
    // Zones stay as they were after an import; if their corners moved, OnOK asks about them.
    const SImport r = Import(path, [this](int32_t channel, int32_t image) { return SensorName(channel, image); });
    ReportImport(r.opened, r.skipped, path, IDS_PLANE_OPEN_FAILED, IDS_PLANE_IMPORT_SKIPPED);
    // Refreshes the offset and position fields, which may belong to a sensor that the file has
    // moved.
    OnSelChange();
    m_pDrawArea->update();
}

void CPlane3Dlg::OnOK()
{
    if (PictureMode()) {
        if (DoDataExchange(1))
            accept();
        return;
    }
    if (ZoneCount() == 0) {
        // Sorting renumbers the points, so it is done while there are no zones to refer to them.
        SortSensorsShown();
        AutoSelectZonesShown();
    }
    // Sensors moved since the zones were made leave them behind: the operator decides whether the
    // zones are made anew for the sensors as they stand now.
    if (!CZoneBasis::ConfirmNewZones(ZonesLeftBehind(), [this] {
            RebuildZonesShown();
            return true;
        }))
        return;
    // Dropped before the last checks; if one of those keeps the dialog open, AddZones generates
    // the candidates again.
    m_Candidates.clear();
    if (!DoDataExchange(1))
        return;
    // Measured on the final zones, after a possible rebuild. The callback lets the cutoff be shown
    // again from its member.
    const uint32_t m = GetMaxZoneSize();
    if (!ConfirmCutoff(m_nCutoffZone, m, m_CutOffUnits, [this] { DoDataExchange(0); }))
        return;
    accept();
}

// ---- zones ---------------------------------------------------------------------------------------------------------

void CPlane3Dlg::AutoSelectZonesShown()
{
    CZoneProgress progress(this);
    // The reporter belongs to the local progress window, so m_Progress is emptied before that
    // window goes out of scope.
    m_Progress = progress.Reporter();
    AutoSelectZones();
    MarkZonesMade();
    m_Progress = nullptr;
    progress.Close();
    DoDataExchange(0);
}

void CPlane3Dlg::RebuildZonesShown()
{
    // ShowSelectedZone changes m_bZoneEdit by itself, so the mode on entry is remembered and put
    // back at the end. It is 0 while zones are selected, so that a repaint meanwhile draws no
    // selected zone.
    const int32_t editing = m_bZoneEdit;
    m_aTriads.clear();
    m_aQuads.clear();
    m_nZones = 0;
    m_strZone.clear();
    DoDataExchange(0);
    m_bZoneEdit = 0;
    AutoSelectZonesShown();
    // The rebuilt list may be shorter: selection 9 with 6 zones becomes 5, and an empty list gives
    // 0.
    m_nSelZone = m_nZones == 0 ? 0 : std::min(m_nSelZone, m_nZones - 1);
    ShowSelectedZone();
    m_bZoneEdit = editing;
    EnableZoneControls(editing != 0);
    m_pDrawArea->update();
}

void CPlane3Dlg::SortSensorsShown()
{
    DoDataExchange(1);
    SortSensorsByDistance();
    // The combo items carry point indices, which the sort has just changed.
    FillSensorLists();
}

void CPlane3Dlg::EnableZoneControls(bool on)
{
    // Typed positions and zone editing exclude each other: the first group is enabled when the
    // second is not.
    for (int id : {IDC_CHANNELS, IDC_REFERENCE, IDC_OFFX, IDC_OFFY, IDC_AUTO, IDC_APPLY})
        Enable(id, !on);
    for (int id : {IDC_PREV, IDC_NEXT, IDC_ADD, IDC_NEW, IDC_TRIADS, IDC_QUADS})
        Enable(id, on);
    Enable(IDC_DELETE, on && ZoneCount() != 0);
}

void CPlane3Dlg::ShowSelectedZone()
{
    // Switches editing on first and takes it back when there is no zone, so callers need not
    // check.
    m_bZoneEdit = 1;
    EnableZoneControls(true);
    if (ZoneCount() == 0) {
        m_bZoneEdit = 0;
        EnableZoneControls(false);
        return;
    }
    DoDataExchange(1);
    m_strZone = SelectedZoneText([this](int32_t channel, int32_t image) { return SensorName(channel, image); });
    DoDataExchange(0);
    m_pDrawArea->update();
}

void CPlane3Dlg::OnZoneEditor()
{
    // Toggles on its own flag instead of the button's state, because OnDeleteZone and AddZones
    // also call this, without a click on the button, to leave the editor when no zone remains.
    m_bZoneEditBtn = m_bZoneEditBtn ? 0 : 1;
    SetCheck(IDC_EDITOR, m_bZoneEditBtn);
    if (m_bZoneEditBtn) {
        if (ZoneCount() == 0) {
            SortSensorsShown();
            AutoSelectZonesShown();
        }
        ShowSelectedZone();
    } else {
        m_bZoneEdit = 0;
        EnableZoneControls(false);
        m_pDrawArea->update();
    }
}

void CPlane3Dlg::OnPrevZone()
{
    PrevZone();
    ShowSelectedZone();
}

void CPlane3Dlg::OnNextZone()
{
    NextZone();
    ShowSelectedZone();
}

void CPlane3Dlg::OnDeleteZone()
{
    DoDataExchange(1);
    DeleteSelectedZone();
    m_strZone.clear();
    DoDataExchange(0);
    if (ZoneCount() == 0)
        OnZoneEditor();
    else
        ShowSelectedZone();
}

void CPlane3Dlg::OnNewZones()
{
    RebuildZonesShown();
}

void CPlane3Dlg::OnZoneShape()
{
    const int32_t before = m_nAntenna;
    DoDataExchange(1);
    // A click on the shape already chosen ends here, so it does not throw away zones edited by
    // hand.
    if (m_nAntenna == before)
        return;
    m_nSelZone = 0;
    m_nZoneCorners = m_nAntenna == ANTENNA_QUADS ? 4 : 3;
    m_Candidates.clear(); // the candidates of the other shape serve no longer
    RebuildZonesShown();
}

void CPlane3Dlg::AddZones()
{
    CZoneSelectDlg dlg(this);
    dlg.m_aPoints = m_aPoints;
    dlg.m_bTriads = m_nAntenna != ANTENNA_QUADS ? 1 : 0;
    dlg.m_nSchemeKind = 1;
    // SplitCandidates would generate them too, but without a progress window.
    if (m_Candidates.empty()) {
        CZoneProgress progress(this);
        m_Progress = progress.Reporter();
        GenerateCandidates();
        m_Progress = nullptr;
    }
    // "Добавление локационных зон (N)...": while the candidates are sorted into those in use and the
    // others, and again while the chosen ones are taken into the list.
    auto adding = [this] {
        // A window that cannot be created yields a null pointer, and the work is then done without
        // it.
        auto window = std::make_unique<CProgressDlg>(0);
        if (!window->Create(this))
            return std::unique_ptr<CProgressDlg>();
        window->setWindowTitle(zk::LoadString(IDS_ZONES_ADDING) +
                               QStringLiteral(" (%1)...").arg(m_Candidates.size()));
        window->SetRange(0, 100);
        window->SetPos(0);
        return window;
    };
    if (auto window = adding()) {
        // The dialog's m_aTriads and m_aQuads start with the zones in use and come back as the
        // choice; the allowed lists hold the remaining candidates.
        SplitCandidates(&dlg.m_aTriads, &dlg.m_aAllowedTriads, &dlg.m_aQuads, &dlg.m_aAllowedQuads);
        window->DestroyWindow();
    } else {
        SplitCandidates(&dlg.m_aTriads, &dlg.m_aAllowedTriads, &dlg.m_aQuads, &dlg.m_aAllowedQuads);
    }
    dlg.m_nZones = int32_t(dlg.m_bTriads ? dlg.m_aTriads.size() : dlg.m_aQuads.size());
    dlg.m_nAllowed = int32_t(dlg.m_bTriads ? dlg.m_aAllowedTriads.size() : dlg.m_aAllowedQuads.size());
    if (dlg.DoModal() != IDOK)
        return;
    DoDataExchange(1);
    const bool chosen = !(dlg.m_bTriads ? dlg.m_aTriads.empty() : dlg.m_aQuads.empty());
    std::unique_ptr<CProgressDlg> taking = chosen ? adding() : nullptr;
    // Runs for an empty choice as well, which empties the zone list; the editor is then closed
    // below.
    TakeChosenZones(dlg.m_aTriads, dlg.m_aQuads);
    if (taking)
        taking->DestroyWindow();
    m_strZone.clear();
    DoDataExchange(0);
    if (ZoneCount() == 0) {
        OnZoneEditor();
        return;
    }
    ShowSelectedZone();
    EnableZoneControls(m_bZoneEdit != 0);
}

// ---- picture ---------------------------------------------------------------------------------------------------

void CPlane3Dlg::Redraw()
{
    const QSize size = m_pDrawArea->size();
    // LayoutArea sets m_Bitmap to a null image, whose size differs, so a fresh one is made here
    // after each layout. Its pixels start uninitialised, which is why Draw begins by filling the
    // whole image.
    if (m_Bitmap.size() != size)
        m_Bitmap = QImage(size, QImage::Format_RGB32);
    QPainter dc(&m_Bitmap);
    Draw(dc);
}

void CPlane3Dlg::DrawGrid(QPainter& dc, int w, int h)
{
    // Same margins as in RecalcScale and ToScreen; changing one means changing the others, or the
    // sensors would no longer sit on the grid.
    const int left = 10, right = w - 45, top = 25, bottom = h - 30;
    const QColor grey(70, 70, 70);
    dc.save();
    dc.setPen(QPen(grey, 1));
    dc.drawLine(left, bottom, right, bottom);
    dc.drawLine(left, top, left, bottom);
    for (int k = 0; k <= 4; ++k) {
        const int x = left + RoundToInt((right - left) * 0.25 * k);
        const int y = top + RoundToInt((bottom - top) * 0.25 * k);
        dc.drawLine(x, bottom, x, top);
        dc.drawLine(left, y, right, y);
    }
    // drawText takes the baseline; adding the ascent lets the positions be given from the top of
    // the text.
    const int ascent = QFontMetrics(dc.font()).ascent();
    // Five lines, but four labels per axis: those for the right and bottom ends are left out.
    // Values count from the origin, so a width of 1000 mm with the origin at 100 stands for -100,
    // 150, 400, 650. The y labels run down from the full height.
    for (int k = 0; k <= 3; ++k) {
        const QString xs = m_Units.FormatLength(m_nSchemeWidth * 0.25 * k - m_ptOrigin.x, 0);
        const QString ys = m_Units.FormatLength(m_nSchemeHeight - m_nSchemeHeight * 0.25 * k - m_ptOrigin.y, 0);
        dc.drawText(left + RoundToInt((right - left) * 0.25 * k), bottom + 10 + ascent, xs);
        dc.drawText(left + 10, top + RoundToInt((bottom - top) * 0.25 * k) + 5 + ascent, ys);
    }
    dc.restore();
}

void CPlane3Dlg::DrawZone(QPainter& dc, const std::vector<int32_t>& pts, int32_t inner)
{
    if (pts.empty() || size_t(pts[0]) >= m_aPoints.size())
        return;
    ZPOINT c[4];
    int n = 0;
    for (int32_t p : pts) {
        if (p < 0 || size_t(p) >= m_aPoints.size())
            return;
        // An inner point lies inside the triangle of the other three, so the zone is filled as
        // that triangle.
        if (pts.size() == 4 && p == inner)
            continue;
        c[n++] = {m_aPoints[size_t(p)].nX, m_aPoints[size_t(p)].nY};
    }
    // Zone points are stored by channel, not round the figure; without ordering, the polygon could
    // cross itself.
    if (n == 4)
        OrderQuadCorners(c);
    QPolygon poly;
    for (int k = 0; k < n; ++k)
        poly << ToScreen(c[k].x, c[k].y);
    dc.save();
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(Bgr(uint32_t(m_aPoints[size_t(pts[0])].nColor)));
    dc.drawPolygon(poly);
    dc.restore();
}

void CPlane3Dlg::DrawSelectedZone(QPainter& dc)
{
    const std::vector<int32_t> pts = ZonePoints(m_nSelZone);
    if (pts.empty())
        return;
    std::vector<QPoint> at;
    for (int32_t p : pts) {
        if (p < 0 || size_t(p) >= m_aPoints.size())
            return;
        const CLocalPoint& q = m_aPoints[size_t(p)];
        // During a drag the corner is drawn under the pointer, while the stored zone stays
        // unchanged until the button is released.
        if (m_bDragCorner && q.nChannel == m_nDragSensor && q.nImage == m_nDragMirror)
            at.push_back(ToScreen(m_ptDrag.x, m_ptDrag.y));
        else
            at.push_back(ToScreen(q.nX, q.nY));
    }
    dc.save();
    dc.setPen(QPen(Qt::white, 3));
    for (size_t k = 0; k < at.size(); ++k)
        dc.drawLine(at[k], at[(k + 1) % at.size()]);
    // With the two diagonals all six links between four corners are drawn, so the stored order of
    // the corners makes no difference to the picture.
    if (at.size() == 4) {
        dc.drawLine(at[0], at[2]);
        dc.drawLine(at[1], at[3]);
    }
    dc.restore();
}

void CPlane3Dlg::Draw(QPainter& dc)
{
    const int w = m_Bitmap.width(), h = m_Bitmap.height();
    dc.fillRect(QRect(0, 0, w, h), Bgr(m_crBackground));
    DrawGrid(dc, w, h);
    for (uint32_t z = 0; z < ZoneCount(); ++z)
        DrawZone(dc, ZonePoints(z), m_nAntenna == ANTENNA_QUADS ? m_aQuads[z].nInner : -1);
    const int ascent = QFontMetrics(dc.font()).ascent();
    // Last to first, so the first of overlapping sensors is painted on top, the one SensorAt
    // finds.
    for (size_t k = m_aPoints.size(); k-- > 0;) {
        const CLocalPoint& p = m_aPoints[k];
        const QPoint s = ToScreen(p.nX, p.nY);
        dc.setPen(QPen(Qt::black, 1));
        dc.setBrush(Bgr(uint32_t(p.nColor)));
        dc.drawEllipse(QRect(s.x() - 5, s.y() - 5, 10, 10));
        dc.drawText(s.x() - 5, s.y() - 23 + ascent, SensorName(p.nChannel, p.nImage));
    }
    if (m_bZoneEdit)
        DrawSelectedZone(dc);
}

void CPlane3Dlg::LayoutArea()
{
    const QWidget* room = m_pDrawArea->parentWidget();
    int w = std::max(room->width(), 120);
    int h = std::max(room->height(), 120);
    // For a scheme of 2000 by 1000, r is 2: a 600 by 400 room gives 600 by 300, a 900 by 400 room
    // 800 by 400. The floor of 60 stays above the 55 pixels of margin, so the scale remains
    // positive.
    if (m_Options.m_nSchemeOpt1 && m_nSchemeWidth > 0 && m_nSchemeHeight > 0) {
        const double r = double(m_nSchemeWidth) / m_nSchemeHeight;
        if (h * r >= w)
            h = std::max(RoundToInt(w / r), 60);
        else
            w = std::max(RoundToInt(h * r), 60);
    }
    m_pDrawArea->setFixedSize(w, h);
    RecalcScale(w, h);
    m_Bitmap = QImage();
    m_pDrawArea->update();
}

void CPlane3Dlg::setVisible(bool visible)
{
    m_TopRows.OnSetVisible(*this, visible);
    CIdDialog::setVisible(visible);
}

bool CPlane3Dlg::event(QEvent* event)
{
    // m_TopRows sees the event after the base class has handled it; the base's answer is what is
    // returned.
    const bool done = CIdDialog::event(event);
    m_TopRows.OnEvent(*this, *event);
    return done;
}

void CPlane3Dlg::showEvent(QShowEvent* event)
{
    CIdDialog::showEvent(event);
    LayoutArea();
}

// ---- mouse ---------------------------------------------------------------------------------------------------------

void CPlane3Dlg::OnLButtonDown(QPoint mouse)
{
    if (m_bZoneEdit) {
        if (ZoneCount() == 0)
            return;
        // Tests the points one by one instead of using SensorAt, whose first hit could be a sensor
        // that is no corner of the selected zone but covers one that is.
        for (size_t i = 0; i < m_aPoints.size(); ++i) {
            if (!HitsSensor(i, mouse) || FindZoneCorner(int32_t(i)) == 0)
                continue;
            m_bDragCorner = 1;
            m_ptDrag = FromScreen(mouse.x(), mouse.y());
            m_nDragPoint = int32_t(i);
            m_nDragSensor = m_aPoints[i].nChannel;
            m_nDragMirror = m_aPoints[i].nImage;
            ShowSelectedZone();
            m_pDrawArea->setCursor(Qt::PointingHandCursor);
            return;
        }
        return;
    }
    const int i = SensorAt(mouse);
    if (i < 0)
        return;
    DoDataExchange(1);
    m_bDragSensor = 1;
    m_pDrawArea->setCursor(Qt::PointingHandCursor);
    const int item = m_pChannelCombo->findData(i);
    if (item >= 0)
        m_pChannelCombo->setCurrentIndex(item);
    // Selecting the sensor also sets m_nSelX and m_nSelY to its present position, which
    // OnLButtonUp writes back; a click without movement thus leaves it in place.
    OnSelChange();
    m_nDragIndex = i;
    DoDataExchange(0);
}

void CPlane3Dlg::OnMouseMove(QPoint mouse)
{
    if (m_bDragCorner) {
        const QPoint c = ClampToScheme(mouse, m_pDrawArea->width(), m_pDrawArea->height());
        m_ptDrag = FromScreen(c.x(), c.y());
        m_pDrawArea->setCursor(Qt::PointingHandCursor);
        m_pDrawArea->update();
        return;
    }
    if (m_bDragSensor && m_nDragIndex >= 0 && size_t(m_nDragIndex) < m_aPoints.size()) {
        // Clamping the pixel keeps the point on the scheme: in an area 555 wide with scale 0.5,
        // the rightmost pixel 510 gives (510 - 10) / 0.5 = 1000 mm.
        const QPoint c = ClampToScheme(mouse, m_pDrawArea->width(), m_pDrawArea->height());
        const ZPOINT p = FromScreen(c.x(), c.y());
        // The point moves during the drag, not at its end, so zones using it are painted along
        // with it; OnOK later checks whether they have been left behind.
        m_aPoints[size_t(m_nDragIndex)].nX = p.x;
        m_aPoints[size_t(m_nDragIndex)].nY = p.y;
        const int ref = m_pRefCombo->currentIndex();
        const std::vector<int> order = ChannelOrder();
        if (ref >= 1 && ref <= int(order.size()) && order[size_t(ref - 1)] == m_nDragIndex) {
            m_nShiftX = m_nShiftY = 0;
        } else {
            const ZPOINT r = ReferencePoint(ref, order);
            m_nShiftX = p.x - r.x;
            m_nShiftY = p.y - r.y;
        }
        m_nSelX = p.x - m_ptOrigin.x;
        m_nSelY = p.y - m_ptOrigin.y;
        m_pDrawArea->setCursor(Qt::PointingHandCursor);
        DoDataExchange(0);
        m_pDrawArea->update();
        return;
    }
    bool hand = false;
    if (m_bZoneEdit) {
        for (size_t i = 0; i < m_aPoints.size() && !hand; ++i)
            hand = HitsSensor(i, mouse) && FindZoneCorner(int32_t(i)) != 0;
    } else {
        hand = SensorAt(mouse) >= 0;
    }
    // m_bCursorSet remembers the shape, so the cursor is changed when the pointer enters or leaves
    // a target and not on each move.
    if (hand && !m_bCursorSet) {
        m_pDrawArea->setCursor(Qt::PointingHandCursor);
        m_bCursorSet = 1;
    } else if (!hand && m_bCursorSet) {
        m_pDrawArea->unsetCursor();
        m_bCursorSet = 0;
    }
}

void CPlane3Dlg::OnLButtonUp(QPoint mouse)
{
    if (m_bDragCorner) {
        m_bDragCorner = 0;
        m_pDrawArea->unsetCursor();
        m_bCursorSet = 0;
        // The release point is tested unclamped. With no sensor there, or one that MoveCorner
        // refuses, the zone keeps its corner.
        const int j = SensorAt(mouse);
        if (j >= 0)
            MoveCorner(m_nDragPoint, j);
        m_pDrawArea->update();
        ShowSelectedZone();
        return;
    }
    if (m_bDragSensor) {
        m_bDragSensor = 0;
        m_pDrawArea->unsetCursor();
        m_bCursorSet = 0;
        if (m_nDragIndex >= 0 && size_t(m_nDragIndex) < m_aPoints.size()) {
            // Adds the origin back, as m_nSelX and m_nSelY count from it.
            m_aPoints[size_t(m_nDragIndex)].nX = m_nSelX + m_ptOrigin.x;
            m_aPoints[size_t(m_nDragIndex)].nY = m_nSelY + m_ptOrigin.y;
        }
        DoDataExchange(0);
        m_pDrawArea->update();
    }
}
