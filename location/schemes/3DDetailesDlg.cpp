/*
 * Edits a copy of a group's sensors and settings, held in the dialog's members between TakeGroup
 * and GiveGroup. TakeGroup has to run before the dialog opens, because the opening step builds the
 * scene, labels and channel list from those members. Typed values reach the members through
 * DoDataExchange, and sensor positions change in one shared point list that the preview draws
 * from. The timer and the scroll bars both turn the preview by changing the scene's angles and
 * passing it the difference in degrees.
 */
#include "3DDetailesDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/VesselHead.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/ConfirmCutoff.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/ReportImport.h"
#include "location/setup/RunSchemeDialog.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/SetupStrings.h"
#include "platform/Dialogs.h"
#include "windows/WndPrompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using namespace schemes;

namespace
{
constexpr double kPi = 3.14159265358979323846;
enum : int {
    IDC_FILTER = 1170, IDC_OPTIONS = 1171, IDC_COORD_BOX = 1028, IDC_CHANNELS_L = 28062, IDC_CHANNELS = 1232,
    IDC_X_L = 1278, IDC_Y_L = 1279, IDC_Z_L = 1014, IDC_X = 1233, IDC_Y = 1236, IDC_Z = 1237, IDC_IMPORT = 1238,
    IDC_APPLY = 1234, IDC_PREVIEW = 1235, IDC_PARAMS_BOX = 28006, IDC_VELOCITY_L = 1015, IDC_LIMIT_L = 1016,
    IDC_VELOCITY = 1220, IDC_LIMIT = 1221, IDC_IMAGE_L = 28065, IDC_IMAGE = 1222, IDC_HSCROLL = 1458,
    IDC_AUTO = 1459, IDC_VSCROLL = 1460,
};
// These texts go in first on opening. The axis, velocity and limit labels are then replaced from
// the STexts row of the scheme, and a picture also replaces the filter button's text, so a change
// to those entries here does not show.
const std::pair<int, uint32_t> kTexts[] = {
    {1, IDS_OK},
    {2, IDS_CANCEL},
    {IDC_FILTER, IDS_VOL_FILTER},
    {IDC_OPTIONS, IDS_VOL_OPTIONS},
    {IDC_COORD_BOX, IDS_VOL_COORD_BOX},
    {IDC_CHANNELS_L, IDS_VOL_CHANNELS},
    {IDC_APPLY, IDS_VOL_APPLY},
    {IDC_PARAMS_BOX, IDS_VOL_PARAMS_BOX},
    {IDC_IMAGE_L, IDS_VOL_IMAGE_SIZE},
    {IDC_IMPORT, IDS_VOL_IMPORT},
    {IDC_X_L, IDS_VOL_X},
    {IDC_Y_L, IDS_VOL_Y},
    {IDC_Z_L, IDS_VOL_Z},
    {IDC_VELOCITY_L, IDS_VOL_VELOCITY},
    {IDC_LIMIT_L, IDS_VOL_CUTOFF},
};
// Caption and the labels of 1278, 1279, 1014, 1015 and 1016 by scheme: volume, cylinder, sphere.
struct STexts {
    uint32_t caption, x, y, z, velocity, limit;
};
constexpr STexts kVolumeTexts{IDS_VOL_CAPTION,        IDS_VOL_X,           IDS_VOL_Y, IDS_VOL_Z,
                              IDS_VOL_VELOCITY_LABEL, IDS_VOL_CUTOFF_LABEL};
constexpr STexts kCylinderTexts{IDS_VOL_VESSEL_CAPTION, IDS_VOL_LONGITUDE,    IDS_VOL_LATITUDE,
                                IDS_VOL_ERROR_LABEL,    IDS_VOL_MIN_VELOCITY, IDS_VOL_MAX_VELOCITY};
constexpr STexts kSphereTexts{IDS_SPHERE_COMBINED_CAPTION, IDS_SPHERE_LONGITUDE, IDS_SPHERE_LATITUDE,
                              IDS_VOL_ERROR_LABEL,         IDS_VOL_MIN_VELOCITY, IDS_VOL_MAX_VELOCITY};

} // namespace

C3DDetailesDlg::C3DDetailesDlg(QWidget* parent) : CIdDialog(parent), m_FilterDlg(this)
{
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetMinimumSize); // the controls never squeezed below their texts
    auto* row = new QHBoxLayout;
    auto edit = [this](int id, int width) {
        auto* e = Add(id, new QLineEdit(this));
        e->setFixedWidth(width);
        return e;
    };
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in an edit would
    // then press one of these buttons. Switching it off keeps Enter in a coordinate field from
    // opening a filter or import window.
    auto button = [this](int id) {
        auto* b = Add(id, new QPushButton(this));
        b->setAutoDefault(false);
        return b;
    };
    auto* coord = Add(IDC_COORD_BOX, new QGroupBox(this));
    auto* cl = new QGridLayout(coord);
    cl->addWidget(Add(IDC_CHANNELS_L, new QLabel(coord)), 0, 0);
    m_pChannels = Add(IDC_CHANNELS, new QComboBox(coord));
    cl->addWidget(m_pChannels, 0, 1, 1, 3);
    const int labels[3] = {IDC_X_L, IDC_Y_L, IDC_Z_L}, edits[3] = {IDC_X, IDC_Y, IDC_Z};
    // Label and edit pairs run along one grid row: k = 1 puts the Y label in column 2 and its edit
    // in column 3.
    for (int k = 0; k < 3; ++k) {
        cl->addWidget(Add(labels[k], new QLabel(coord)), 1, 2 * k);
        cl->addWidget(edit(edits[k], 70), 1, 2 * k + 1);
    }
    cl->addWidget(button(IDC_IMPORT), 2, 1);
    cl->addWidget(button(IDC_APPLY), 2, 3);
    row->addWidget(coord);

    auto* params = Add(IDC_PARAMS_BOX, new QGroupBox(this));
    auto* pl = new QGridLayout(params);
    pl->addWidget(Add(IDC_VELOCITY_L, new QLabel(params)), 0, 0);
    pl->addWidget(edit(IDC_VELOCITY, 70), 0, 1);
    pl->addWidget(Add(IDC_LIMIT_L, new QLabel(params)), 1, 0);
    pl->addWidget(edit(IDC_LIMIT, 70), 1, 1);
    pl->addWidget(Add(IDC_IMAGE_L, new QLabel(params)), 2, 0);
    pl->addWidget(edit(IDC_IMAGE, 70), 2, 1);
    row->addWidget(params);
    auto* doors = new QVBoxLayout;
    doors->addWidget(button(IDC_FILTER));
    doors->addWidget(button(IDC_OPTIONS));
    doors->addStretch();
    row->addLayout(doors);
    row->addWidget(MakeOkCancel(true));
    top->addLayout(row);

    auto* view = new QGridLayout;
    m_pPreview = Add(IDC_PREVIEW, new CVolumePreview(this));
    m_pPreview->setMinimumSize(420, 300);
    view->addWidget(m_pPreview, 0, 0);
    m_pVScroll = Add(IDC_VSCROLL, new QScrollBar(Qt::Vertical, this));
    m_pHScroll = Add(IDC_HSCROLL, new QScrollBar(Qt::Horizontal, this));
    view->addWidget(m_pVScroll, 0, 1);
    view->addWidget(m_pHScroll, 1, 0);
    auto* autoButton = button(IDC_AUTO);
    autoButton->setCheckable(true);
    autoButton->setText(QStringLiteral(">"));
    autoButton->setFixedWidth(m_pVScroll->sizeHint().width() + 6);
    view->addWidget(autoButton, 1, 1);
    view->setSpacing(0);
    top->addLayout(view, 1);
    for (QScrollBar* bar : {m_pVScroll, m_pHScroll}) {
        bar->setRange(0, 360);
        bar->setSingleStep(1);
        bar->setPageStep(10);
    }
    ConnectScroll(m_pVScroll, true);
    ConnectScroll(m_pHScroll, false);

    // Each tick turns the picture by one degree, so a full turn takes 360 ticks, at least 1.8
    // seconds.
    m_Timer.setInterval(5);
    connect(&m_Timer, &QTimer::timeout, this, &C3DDetailesDlg::OnTimer);
    // QComboBox::activated follows the operator's choice but not setCurrentIndex, so code that
    // sets the selection itself has to call OnSelChange.
    connect(m_pChannels, &QComboBox::activated, this, &C3DDetailesDlg::OnSelChange);
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &C3DDetailesDlg::OnApply);
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, &C3DDetailesDlg::OnFilter);
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &C3DDetailesDlg::OnMoreOptions);
    connect(Ctl<QPushButton>(IDC_IMPORT), &QPushButton::clicked, this, &C3DDetailesDlg::OnImport);
    connect(autoButton, &QPushButton::clicked, this, &C3DDetailesDlg::OnAutoRotation);
}

C3DDetailesDlg::~C3DDetailesDlg()
{
    m_Timer.stop();
}

// Listens to actionTriggered, which setValue does not emit, so the code can move a bar to match
// the scene without turning the picture again. At that moment Qt has already moved sliderPosition
// but not yet value, which is why the handler reads sliderPosition and may still correct it.
void C3DDetailesDlg::ConnectScroll(QScrollBar* bar, bool vertical)
{
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = CVolumeScene::SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = CVolumeScene::SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = CVolumeScene::SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = CVolumeScene::SB_PAGEDOWN; break;
        case QAbstractSlider::SliderMove: code = CVolumeScene::SB_THUMBTRACK; break;
        default: return;
        }
        OnScroll(vertical, code, bar->sliderPosition());
        // The bar shows the angle as the dialog keeps it (wrapping round at the ends).
        bar->setSliderPosition(vertical ? m_pPreview->m_Scene.m_nAngleV : m_pPreview->m_Scene.m_nAngleH);
        // A step or page click is complete at once and turns the picture here. While the slider is
        // being dragged the change goes on collecting, and sliderReleased ends it with a single
        // turn.
        if (!bar->isSliderDown())
            OnScroll(vertical, CVolumeScene::SB_ENDSCROLL, 0);
    });
    connect(bar, &QAbstractSlider::sliderReleased, this,
            [this, vertical] { OnScroll(vertical, CVolumeScene::SB_ENDSCROLL, 0); });
}

// ---- copy in and out ------------------------------------------------------------------------------------------

bool C3DDetailesDlg::Serves(const CGroup& g)
{
    switch (g.m_nType) {
    case LOC_TYPE_VOLUME: return true;
    case LOC_TYPE_PICTURE: return g.m_nAntenna != ANTENNA_TRIADS;
    case LOC_TYPE_CYLINDER: return g.m_nAntenna == ANTENNA_ARBITRARY;
    case LOC_TYPE_SPHERE: return g.m_nSchemeVariant == 2 && g.m_nAntenna == ANTENNA_ARBITRARY;
    default: return false;
    }
}

// Copies the group into the members and reduces its shape to the lengths the scene, the filter and
// the bounds use. The whole group is also kept in m_Options, which GiveGroup later uses as the
// base of its result.
void C3DDetailesDlg::TakeGroup(const CGroup& g, uint32_t systemChannels)
{
    // The smaller of the channel count and the stored points is taken: 8 channels with 6 points
    // give 6 sensors, and a negative count gives none.
    const size_t n = std::min<size_t>(size_t(std::max(g.m_nChannels, 0)), g.m_aPoints3D.size());
    m_aPoints.assign(g.m_aPoints3D.begin(), g.m_aPoints3D.begin() + long(n));
    m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    m_nSensorSize = g.m_nSensorSize;
    m_nSecondLimit = uint32_t(std::max(g.m_nCutoffZone, 0));
    m_Options = g;
    m_Options.m_PackFilter.nDeadTime = 1; // burst filtering is always on in these schemes
    int axes = 2;
    switch (g.m_nType) {
    case LOC_TYPE_CYLINDER: {
        m_nLocType = LOC_TYPE_CYLINDER;
        m_nScheme = SCHEME_CYLINDER;
        m_nVariant = g.m_nSchemeVariant;
        m_bVertical = g.m_nSchemeVariant != 0 ? 1 : 0;
        const int32_t r = RoundToInt(g.m_nWidth * 0.5);
        // The arc is worked out for the ratio of depth to radius and scaled back by the radius. A
        // missing head or a zero radius gives 0, which also keeps the division from running on
        // zero.
        auto arc = [r](int32_t depth, int32_t on) {
            return on && r > 0 ? RoundToInt(CalcQuarterEllipseArc(double(depth) / r, 1000000) * r) : 0;
        };
        m_nArcLeft = arc(g.m_nHead1Depth, g.m_bHead1);
        m_nArcRight = arc(g.m_nHead2Depth, g.m_bHead2);
        m_nDepthLeft = g.m_bHead1 ? g.m_nHead1Depth : 0;
        m_nDepthRight = g.m_bHead2 ? g.m_nHead2Depth : 0;
        // Each head's arc is counted twice. A body of 2000 with arcs of 300 and 200 gives 2000 + 2
        // * 500 = 3000; OnFilter and OnMoreOptions subtract arcs from this total, so all three
        // must change together.
        m_nLength = g.m_nLength + 2 * (m_nArcLeft + m_nArcRight);
        m_nWidth = 0;
        m_nHeight = r;
        m_nRadius = r;
        m_nBelts = g.m_nRowSensors;
        m_bEdgeBelts = g.m_nHeadOption;
        break;
    }
    case LOC_TYPE_SPHERE:
        m_nLocType = LOC_TYPE_SPHERE;
        m_nScheme = SCHEME_SPHERE;
        m_nVariant = 0;
        m_nRadius = m_nLength = m_nWidth = m_nHeight = RoundToInt(g.m_nWidth * 0.5);
        break;
    default:
        m_nLocType = LOC_TYPE_VOLUME;
        m_nScheme = SCHEME_VOLUME;
        m_nVariant = g.m_nType == LOC_TYPE_PICTURE ? LOC_TYPE_PICTURE : 0;
        m_nLength = g.m_nLength;
        m_nWidth = g.m_nWidth;
        m_nHeight = g.m_nHeight;
        axes = g.m_nType == LOC_TYPE_PICTURE ? 7 : 3;
        // A picture keeps its background colour in the group's cut-off field. The colour is moved
        // to its own member and the limit cleared, so it is not taken for a length; GiveGroup puts
        // it back in the same field.
        if (g.m_nType == LOC_TYPE_PICTURE) {
            m_crBackground = uint32_t(g.m_nCutoffZone);
            m_nSecondLimit = 0;
        }
        break;
    }
    m_nMaxVelocity = m_nSecondLimit;
    CSchemeBundles::FillFilter(m_FilterDlg, g, axes, systemChannels);
    // Until the filter dialog is confirmed, GiveGroup leaves the filter as it was in the group.
    m_bFilterConfirmed = 0;
}

// Builds the result from m_Options, lays the edited values over it, then restores from g the
// fields the set-up owns. g is read up to the last line, so it is replaced only there.
void C3DDetailesDlg::GiveGroup(CGroup& g) const
{
    CGroup out = m_Options;
    // The sensors replaced one for one (the count never changes).
    out.m_aPoints3D = g.m_aPoints3D;
    for (size_t i = 0; i < m_aPoints.size() && i < out.m_aPoints3D.size(); ++i)
        out.m_aPoints3D[i] = m_aPoints[i];
    out.m_nVelocity = int32_t(m_nVelocity);
    out.m_nSensorSize = m_nSensorSize;
    out.m_nCutoffZone = PictureVariant() ? int32_t(m_crBackground) : int32_t(m_nSecondLimit);
    out.m_nSchemeWord = 1;
    if (m_bFilterConfirmed)
        CSchemeBundles::TakeFilter(m_FilterDlg, out);
    // What the set-up and the channel selection own never comes back from here.
    out.m_nLength = g.m_nLength;
    out.m_nWidth = g.m_nWidth;
    out.m_nHeight = g.m_nHeight;
    out.m_nChannels = g.m_nChannels;
    out.m_aPoints = g.m_aPoints;
    out.m_aTriads = g.m_aTriads;
    out.m_aQuads = g.m_aQuads;
    out.m_nZones = g.m_nZones;
    out.m_nAntenna = g.m_nAntenna;
    out.m_aSchemeOffset = g.m_aSchemeOffset;
    out.m_nSchemeOpt1 = g.m_nSchemeOpt1;
    out.m_nSchemeOpt2 = g.m_nSchemeOpt2;
    g = std::move(out);
}

int C3DDetailesDlg::Edit(CLinearLocSetupDlg& setup, CGroup& g)
{
    return RunSchemeDialog<C3DDetailesDlg>(setup, g);
}

// ---- opening ---------------------------------------------------------------------------------------------------

void C3DDetailesDlg::OnInitDialog()
{
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    // The scene, and an unplaced cylinder or sphere laid out.
    CVolumePreview& v = *m_pPreview;
    if (m_nLocType == LOC_TYPE_CYLINDER) {
        v.m_Scene.Setup(CVolumeScene::SCENE_CYLINDER, m_nVariant != 0, m_nLength, 0, m_nRadius, m_nArcLeft,
                        m_nArcRight, m_nDepthLeft, m_nDepthRight, m_nSensorSize);
        PlaceCylinderSensors();
    } else if (m_nLocType == LOC_TYPE_SPHERE) {
        v.m_Scene.Setup(CVolumeScene::SCENE_SPHERE, false, m_nRadius, m_nRadius, m_nRadius, 0, 0, 0, 0, m_nSensorSize);
        // The sphere's placement works with m_nMaxVelocity, so the limit is handed over first and
        // read back when the placement reports success.
        m_nMaxVelocity = m_nSecondLimit;
        if (PlaceSphereSensors())
            m_nSecondLimit = m_nMaxVelocity;
    } else {
        v.m_Scene.Setup(CVolumeScene::SCENE_VOLUME, false, m_nLength, m_nWidth, m_nHeight, 0, 0, 0, 0, m_nSensorSize);
    }
    m_pVScroll->setValue(v.m_Scene.m_nAngleV);
    m_pHScroll->setValue(v.m_Scene.m_nAngleH);
    const STexts& t = m_nLocType == LOC_TYPE_CYLINDER ? kCylinderTexts
                    : m_nLocType == LOC_TYPE_SPHERE   ? kSphereTexts
                                                      : kVolumeTexts;
    setWindowTitle(zk::LoadString(t.caption));
    SetText(IDC_X_L, zk::LoadString(t.x));
    SetText(IDC_Y_L, zk::LoadString(t.y));
    SetText(IDC_Z_L, zk::LoadString(t.z));
    SetText(IDC_VELOCITY_L, zk::LoadString(t.velocity));
    SetText(IDC_LIMIT_L, zk::LoadString(t.limit));
    // A picture has no velocity, cut-off zone or additional options, and its filter button chooses
    // the background colour instead.
    if (PictureVariant()) {
        for (int id : {IDC_OPTIONS, IDC_VELOCITY, IDC_LIMIT})
            Enable(id, false);
        SetText(IDC_FILTER, zk::LoadString(IDS_VOL_BACKGROUND));
    }
    // The preview holds a pointer to the dialog's own list, so a changed coordinate needs no
    // copying, just a repaint. The list has to outlive the preview's use of it.
    v.m_pPoints = &m_aPoints;
    v.m_crBackground = m_crBackground;
    const bool picture = PictureVariant();
    v.m_fnName = [](int32_t channel) { return SetupEnv().ChanName(uint32_t(channel), 0); };
    v.m_fnLength = [this](double mm) { return m_Units.FormatLength(mm, 0); };
    m_Units.Update();
    // Edits and values are paired by position, so both lists must keep the same order. The limit
    // label and the box title need their texts before they are relabelled with the unit.
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_X), Ctl<QLineEdit>(IDC_Y), Ctl<QLineEdit>(IDC_Z)};
    m_Units.m_arrValues = {&m_nEditX, &m_nEditY, &m_nEditZ};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_LIMIT_L)};
    m_Units.RelabelStatics();
    auto* box = qobject_cast<QGroupBox*>(Control(IDC_COORD_BOX));
    box->setTitle(m_Units.RelabelText(box->title()));
    m_CutUnits.Update();
    m_CutUnits.m_arrEdits = {Ctl<QLineEdit>(IDC_LIMIT)};
    m_CutUnits.m_arrValues = {&m_nSecondLimit};
    // The channel list, sorted by name, each item keeping its sensor's position.
    m_pChannels->clear();
    // Each item carries its index in m_aPoints, because sorting separates list order from sensor
    // order. Names compare as text: sensors named 2 and 10 appear as 10, 2, with indices 1 and 0.
    // Equal names keep their sensor order.
    std::vector<std::pair<QString, int>> items;
    for (size_t i = 0; i < m_aPoints.size(); ++i)
        items.emplace_back(SetupEnv().ChanName(uint32_t(m_aPoints[i].nChannel),
                                               picture ? uint32_t(std::max(m_aPoints[i].nImage, 0)) : 0),
                           int(i));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, data] : items)
        m_pChannels->addItem(text, data);
    m_pChannels->setCurrentIndex(0);
    // The controls must be filled before OnSelChange, which begins by reading them back into the
    // members and would otherwise read empty fields.
    DoDataExchange(0);
    OnSelChange();
    // Checking the button from code emits no clicked signal, so OnAutoRotation is called directly
    // to start the timer.
    SetCheck(IDC_AUTO, 1);
    m_bAutoRotation = 0;
    OnAutoRotation();
    DoDataExchange(0);
}

// Reading goes field by field and stops at the first refused value. Fields read before it have
// already changed their members, so false does not mean that nothing was stored.
bool C3DDetailesDlg::DoDataExchange(int store)
{
    const bool volume = m_nLocType == LOC_TYPE_VOLUME;
    if (!store) {
        ShowInt(IDC_IMAGE, m_nSensorSize);
        ShowInt(IDC_VELOCITY, m_nVelocity);
        m_ShownCoords.Exchange(m_Units, 0);
        if (volume)
            m_ShownCutoff.Exchange(m_CutUnits, 0, true);
        else
            ShowInt(IDC_LIMIT, m_nSecondLimit);
        return true;
    }
    int64_t v = 0;
    bool ok = SaveInt(IDC_IMAGE, 0, 1000, &v);
    if (ok)
        m_nSensorSize = int32_t(v);
    // The assignment inside the condition carries a refusal into ok. For a picture the velocity is
    // skipped and ok stays true.
    if (ok && !PictureVariant() && (ok = SaveInt(IDC_VELOCITY, 0, 10000, &v)))
        m_nVelocity = uint32_t(v);
    if (ok) {
        m_ShownCoords.Exchange(m_Units, 1);
        // In a volume the limit is a length shown in the chosen units, while in a cylinder or
        // sphere it is a plain whole number. A picture's disabled limit is not read.
        if (volume) {
            if (!PictureVariant())
                m_ShownCutoff.Exchange(m_CutUnits, 1, true);
        } else if ((ok = SaveInt(IDC_LIMIT, 0, UINT32_MAX, &v))) {
            m_nSecondLimit = uint32_t(v);
        }
    }
    return ok;
}

// Gives an index into m_aPoints taken from the item's data, not the row in the list, and -1 when
// the list is empty or the index does not fit.
int C3DDetailesDlg::SelectedSensor() const
{
    const QVariant d = m_pChannels->currentData();
    if (!d.isValid())
        return -1;
    const int i = d.toInt();
    return i >= 0 && size_t(i) < m_aPoints.size() ? i : -1;
}

void C3DDetailesDlg::OnSelChange()
{
    const int i = SelectedSensor();
    if (i < 0)
        return;
    // Keeps the velocity, limit and image size typed so far. The coordinates read here are
    // replaced at once by the chosen sensor's, so values typed without applying are dropped.
    DoDataExchange(1);
    m_nEditX = m_aPoints[size_t(i)].nX;
    m_nEditY = m_aPoints[size_t(i)].nY;
    m_nEditZ = m_aPoints[size_t(i)].nZ;
    DoDataExchange(0);
    m_pPreview->update();
}

void C3DDetailesDlg::OnApply()
{
    const int i = SelectedSensor();
    if (i < 0)
        return;
    DoDataExchange(1);
    CLocalPoint3D& p = m_aPoints[size_t(i)];
    if (IsPointInside(m_nEditX, m_nEditY, m_nEditZ)) {
        p.nX = m_nEditX;
        p.nY = m_nEditY;
        p.nZ = m_nEditZ;
        DoDataExchange(0);
        m_pPreview->update();
        return;
    }
    // A point outside the body leaves the sensor as it was, and the edits go back to its stored
    // coordinates before the message appears.
    m_nEditX = p.nX;
    m_nEditY = p.nY;
    m_nEditZ = p.nZ;
    DoDataExchange(0);
    platform::MessageBox(zk::LoadString(schemes::IDS_INPUT_ERROR), zk::LoadString(schemes::IDS_INPUT_ERROR),
                         MB_OK | MB_ICONWARNING);
}

// Coordinates still waiting in the edits are not written to the sensor here; that takes OnApply.
// The cut-off check applies to a true volume, since the other schemes hold a velocity limit or
// nothing in that member.
void C3DDetailesDlg::OnOK()
{
    if (m_nLocType != LOC_TYPE_VOLUME || PictureVariant()) {
        if (DoDataExchange(1))
            accept();
        return;
    }
    if (!DoDataExchange(1))
        return;
    // The cut-off zone is judged against the greatest distance between sensors, and a refusal
    // keeps the dialog open.
    const uint32_t dmax = GetMaxSensorDistance();
    if (!ConfirmCutoff(m_nSecondLimit, dmax, m_CutUnits, [this] { DoDataExchange(0); }))
        return;
    accept();
}

// ---- doors ---------------------------------------------------------------------------------------------------------

void C3DDetailesDlg::OnFilter()
{
    if (PictureVariant()) {
        uint32_t colour = m_crBackground;
        if (platform::ChooseColour(&colour, this)) {
            m_crBackground = colour;
            m_pPreview->m_crBackground = colour;
            m_pPreview->update();
        }
        return;
    }
    CLocFilterDlg& f = m_FilterDlg;
    const double R = m_nRadius;
    const int32_t mL = m_nArcLeft, mR = m_nArcRight, U = m_nLength;
    // Limits are suggested just for an axis whose filter is off and whose limit is still 0, so
    // values already entered survive.
    if (!f.m_bFilterX) {
        // The cylinder's range starts at the left end of the body and takes in both heads. With a
        // total of 3000 and arcs of 300 and 200 it runs from -300 to 3000 - 600 - 200 = 2200.
        if (f.m_nXHigh == 0)
            f.m_nXHigh = m_nScheme == SCHEME_CYLINDER ? U - 2 * mL - mR
                       : m_nScheme == SCHEME_SPHERE   ? RoundToInt(2 * kPi * R)
                                                      : m_nLength;
        if (m_nScheme == SCHEME_CYLINDER && f.m_nXLow == 0)
            f.m_nXLow = -mL;
    }
    // Across the cylinder the range is half the circumference to each side, and on the sphere a
    // quarter: a radius of 500 gives ±1571 and ±785. A volume starts at 0.
    if (!f.m_bFilterY) {
        if (f.m_nYHigh == 0)
            f.m_nYHigh = m_nScheme == SCHEME_CYLINDER ? RoundToInt(kPi * R)
                       : m_nScheme == SCHEME_SPHERE   ? RoundToInt(kPi / 2 * R)
                                                      : m_nWidth;
        if (f.m_nYLow == 0 && m_nScheme != SCHEME_VOLUME)
            f.m_nYLow = m_nScheme == SCHEME_CYLINDER ? -RoundToInt(kPi * R) : -RoundToInt(kPi / 2 * R);
    }
    if (!f.m_bFilterZ && f.m_nZHigh == 0)
        f.m_nZHigh = m_nHeight;
    // A filter confirmed once stays confirmed when a later run is cancelled: the dialog still holds
    // the confirmed settings.
    if (f.DoModal() == IDOK)
        m_bFilterConfirmed = 1;
    f.ClearUnitLists();
}

void C3DDetailesDlg::OnMoreOptions()
{
    if (PictureVariant()) {
        OnApply();
        return;
    }
    CAmpLocWndDlg dlg(this);
    // The settings below override what FillOptions loads, so they must follow it. Burst filtering
    // is set on and not offered as a choice, as these schemes require it.
    CSchemeBundles::FillOptions(dlg, m_Options);
    dlg.m_bModelWindow = 1;
    dlg.m_bOfferModelWindow = 1;
    dlg.m_bPackFilter = 1;
    dlg.m_bOfferPackFilter = 0;
    dlg.m_bOfferArbitrary = m_nScheme != SCHEME_VOLUME ? 1 : 0;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    // For a volume the distance below is the cut-off zone, so a value just typed has to be stored
    // first.
    DoDataExchange(1);
    // The longest path: for the cylinder the body with each arc once, 3000 - 300 - 200 = 2500 in
    // the example above, and for the sphere half its circumference. It also serves as the burst
    // duration when none is set.
    const int32_t L = m_nScheme == SCHEME_CYLINDER ? m_nLength - m_nArcLeft - m_nArcRight
                    : m_nScheme == SCHEME_SPHERE   ? RoundToInt(kPi * m_nRadius)
                                                   : int32_t(m_nSecondLimit);
    dlg.m_nMaxDistance = L;
    if (dlg.m_PackFilter.nDuration == 0)
        dlg.m_PackFilter.nDuration = uint32_t(std::max(L, 0));
    if (dlg.DoModal() != IDOK)
        return;
    CSchemeBundles::TakeOptions(dlg, m_Options);
    // Set again because the options just taken over may have replaced it.
    m_Options.m_PackFilter.nDeadTime = 1;
}

void C3DDetailesDlg::OnImport()
{
    QString path;
    if (CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                    zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString()))
        ImportFile(path);
    OnSelChange();
}

void C3DDetailesDlg::ImportFile(const QString& path)
{
    const SImport r = Import(path, [](int32_t channel, int32_t image) {
        return SetupEnv().ChanName(uint32_t(channel), uint32_t(std::max(image, 0)));
    });
    ReportImport(r.opened, r.skipped, path, IDS_VOL_OPEN_FAILED, IDS_VOL_IMPORT_SKIPPED);
    // The import may have moved the selected sensor, so its coordinates are loaded into the edits
    // again.
    OnSelChange();
}

// ---- turning the preview ----------------------------------------------------------------------------------------

void C3DDetailesDlg::OnAutoRotation()
{
    m_bAutoRotation = IsChecked(IDC_AUTO) ? 1 : 0;
    if (m_bAutoRotation) {
        m_Timer.start();
        return;
    }
    // The timer changes the angle without moving a bar, so on stopping, the bar of the turned axis
    // is brought to the current angle. Otherwise the next step would start from a stale position.
    m_Timer.stop();
    const CVolumeScene& s = m_pPreview->m_Scene;
    if (VerticalCylinder())
        m_pVScroll->setValue(s.m_nAngleV);
    else
        m_pHScroll->setValue(s.m_nAngleH);
}

void C3DDetailesDlg::OnTimer()
{
    CVolumeScene& s = m_pPreview->m_Scene;
    // The angle stays within 0 to 359, and the step from 359 to 0 is still a turn of one degree.
    // The bar chosen here and the axis turned below have to agree with OnScroll: X for a standing
    // cylinder, Y for a lying one, Z otherwise.
    int& angle = VerticalCylinder() ? s.m_nAngleV : s.m_nAngleH;
    angle = angle >= 359 ? 0 : angle + 1;
    if (VerticalCylinder())
        m_pPreview->RenderScene(1, 0, 0);
    else if (m_nLocType == LOC_TYPE_CYLINDER)
        m_pPreview->RenderScene(0, 1, 0);
    else
        m_pPreview->RenderScene(0, 0, 1);
}

void C3DDetailesDlg::OnScroll(bool vertical, int code, int thumb)
{
    CVolumeScene& s = m_pPreview->m_Scene;
    int& angle = vertical ? s.m_nAngleV : s.m_nAngleH;
    int& change = vertical ? m_nChangeV : m_nChangeH;
    if (code != CVolumeScene::SB_ENDSCROLL) {
        const int next = CVolumeScene::ScrollAngle(code, angle, thumb);
        // Steps from 10 to 13 and on to 18 collect 8 degrees. A wrap from 359 to 0 adds -359,
        // which leaves the picture in the same place as +1.
        change += next - angle;
        angle = next;
        return;
    }
    // The end code also comes when a slider is released without having moved, and then there is
    // nothing to draw.
    if (change == 0)
        return;
    // The horizontal bar turns about Y on a lying cylinder and about Z otherwise; the vertical bar
    // about Z on a lying cylinder and about X otherwise.
    const bool lying = m_nLocType == LOC_TYPE_CYLINDER && m_nVariant == 0;
    if (!vertical)
        lying ? m_pPreview->RenderScene(0, change, 0) : m_pPreview->RenderScene(0, 0, change);
    else
        lying ? m_pPreview->RenderScene(0, 0, change) : m_pPreview->RenderScene(change, 0, 0);
    // Cleared so that the next end code does not repeat this turn.
    change = 0;
}
