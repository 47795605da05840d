/*
 * Runs the dialog that edits a sphere scheme: sensor coordinates, zones, filter and options,
 * beside a turning view of the sphere. The caller fills the public members first; OnInitDialog
 * then wires the view to them and builds zones if the current shape has none. Most handlers follow
 * one cycle: DoDataExchange(1) takes the typed values, the members change, DoDataExchange(0) shows
 * them, and BuildZoneTexture repaints the sphere. Zones refer to sensors by index into
 * m_arrPoints, and m_nCurZone is an index into whichever zone list m_nZoneShape selects, so both
 * must be kept in step with their lists.
 */
#include "SphereCombinedDetailDlg.h"

#include "CubeSphere.h"
#include "SchemeStrings.h"
#include "SphereImport.h"
#include "SphereView.h"
#include "ZoneChoices.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/ZoneSelectDlg.h"
#include "windows/WndPrompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>

using namespace schemes;

using namespace vesselctl;

namespace
{
// This dialog's own controls; the parameter and zone boxes are those of the vessel template.
enum : int {
    IDC_SENSORS_BOX = 1028,
    IDC_LON_L = 1278,
    IDC_LON = 1233,
    IDC_LAT_L = 1279,
    IDC_LAT = 1236,
    IDC_IMPORT = 1238,
    IDC_TILT = 1460,
    IDC_TURN = 1458,
    IDC_ROTATE = 1459,
};
// Pairs a control with its string resource; OnInitDialog applies the pairs in one loop. A control
// whose text is set in the constructor stays out of this table, or the loop would overwrite it.
const std::pair<int, uint32_t> kTexts[] = {
    {IDC_OPTIONS, IDS_VOL_OPTIONS},
    {IDC_FILTER, IDS_VOL_FILTER},
    {IDC_PARAMS_BOX, IDS_VOL_PARAMS_BOX},
    {IDC_IMAGE_L, IDS_VOL_IMAGE_SIZE},
    {IDC_EDITOR, IDS_VES_EDITOR},
    {IDC_COUNT_L, IDS_VES_ZONE_COUNT},
    {IDC_NEW, IDS_VES_NEW},
    {IDC_QUADS, IDS_VES_QUADS},
    {IDC_TRIADS, IDS_VES_TRIADS},
    {IDC_SENSORS_BOX, IDS_VOL_COORD_BOX},
    {IDC_CHANNEL_L, IDS_VOL_CHANNELS},
    {IDC_LON_L, IDS_SPHERE_LONGITUDE},
    {IDC_LAT_L, IDS_SPHERE_LATITUDE},
    {IDC_IMPORT, IDS_VOL_IMPORT},
    {IDC_APPLY, IDS_VOL_APPLY},
};
// The labels the volumetric dialog gives those two texts; this dialog has neither.
constexpr int IDC_VOLUME_VELOCITY_L = 1015, IDC_VOLUME_CUTOFF_L = 1016;
} // namespace

CSphereCombinedDetailDlg::CSphereCombinedDetailDlg(QWidget* parent) : CSchemeDlg(parent), m_FilterDlg(this)
{
    auto* top = new QGridLayout(this);
    auto* side = new QVBoxLayout;
    AddParamsBox(side, IDC_IMAGE_L);
    SetText(IDC_VELOCITY_L, QStringLiteral("Скорость [м/с]"));
    SetText(IDC_CUTOFF_L, QStringLiteral("Зона отсечки [мм]"));

    auto* coord = Add(IDC_SENSORS_BOX, new QGroupBox(this));
    auto* cl = new QGridLayout(coord);
    cl->addWidget(Add(IDC_CHANNEL_L, new QLabel(coord)), 0, 0);
    m_cbChannels = Add(IDC_CHANNELS, new QComboBox(coord));
    cl->addWidget(m_cbChannels, 0, 1);
    cl->addWidget(Add(IDC_LON_L, new QLabel(coord)), 1, 0);
    cl->addWidget(AddEdit(IDC_LON, 80), 1, 1);
    cl->addWidget(Add(IDC_LAT_L, new QLabel(coord)), 2, 0);
    cl->addWidget(AddEdit(IDC_LAT, 80), 2, 1);
    cl->addWidget(AddButton(IDC_IMPORT), 3, 0);
    cl->addWidget(AddButton(IDC_APPLY), 3, 1);
    side->addWidget(coord);

    AddZonesBox(side);
    SetText(IDC_ZONES_BOX, QStringLiteral("Зоны локации"));
    side->addWidget(MakeOkCancel(false));
    side->addStretch(1);
    top->addLayout(side, 0, 0, 2, 1);

    m_pView = Add(IDC_PICTURE, new CSphereView(this));
    m_pView->setMinimumSize(400, 400);
    top->addWidget(m_pView, 0, 1);
    m_pVertical = Add(IDC_TILT, new QScrollBar(Qt::Vertical, this));
    m_pHorizontal = Add(IDC_TURN, new QScrollBar(Qt::Horizontal, this));
    top->addWidget(m_pVertical, 0, 2);
    top->addWidget(m_pHorizontal, 1, 1);
    // The button fills the corner where the two bars meet, so its size comes from the width of one
    // and the height of the other.
    auto* autoRotate = AddButton(IDC_ROTATE);
    autoRotate->setCheckable(true);
    autoRotate->setText(QStringLiteral(">"));
    autoRotate->setFixedSize(m_pVertical->sizeHint().width() + 4, m_pHorizontal->sizeHint().height() + 4);
    top->addWidget(autoRotate, 1, 2);
    top->setColumnStretch(1, 1);
    top->setRowStretch(0, 1);
    for (QScrollBar* bar : {m_pVertical, m_pHorizontal})
        bar->setRange(0, 360);

    // The view turns by the distance a bar moved: at once for a click, when the thumb is let go
    // for a drag. A step past either end comes round to the other.
    auto turn = [this](QScrollBar* bar, int* pending, bool horizontal) {
        // Qt emits actionTriggered after it has moved the slider position but before the value
        // follows, so a position set here replaces Qt's own step, which would stop at the ends.
        connect(bar, &QAbstractSlider::actionTriggered, bar, [bar](int action) {
            if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
                bar->setSliderPosition(ScrollPosition(bar->value(), action)); // value: still the old one
        });
        connect(bar, &QScrollBar::valueChanged, this, [this, bar, pending, horizontal](int value) {
            // valueChanged brings only the new value, so the previous one is kept in a property of
            // the bar. Before the first change the property is unset and reads as 0, which is also
            // the bar's starting value.
            const int old = bar->property("zkOld").toInt();
            bar->setProperty("zkOld", value);
            *pending += value - old;
            // While the thumb is held the distances only add up: a drag from 10 to 40 and back to
            // 30 gathers 30 - 10 = 20, and the release turns the view once by 20.
            if (!bar->isSliderDown()) {
                m_pView->Render(horizontal ? 0.f : float(*pending), 0, horizontal ? float(*pending) : 0.f);
                *pending = 0;
            }
        });
        // Spends what the drag has gathered and clears it, so that the next step does not turn the
        // view by the same distance again.
        connect(bar, &QScrollBar::sliderReleased, this, [this, pending, horizontal] {
            m_pView->Render(horizontal ? 0.f : float(*pending), 0, horizontal ? float(*pending) : 0.f);
            *pending = 0;
        });
    };
    // The pending sums are members because the connected lambdas keep their addresses long after
    // the constructor has returned. Each bar has its own sum, so the two directions do not mix.
    turn(m_pHorizontal, &m_nPendingZ, true);
    turn(m_pVertical, &m_nPendingX, false);
    // Lets the horizontal bar follow the automatic rotation. Its signals are blocked, or the move
    // would turn the view a second time; the handler therefore does not run and zkOld must be
    // written by hand, or the next click would count the ticks as distance. The bar runs 358, 359,
    // 0.
    m_pView->m_fnTick = [this] {
        const QSignalBlocker block(m_pHorizontal);
        const int v = m_pHorizontal->value() >= 359 ? 0 : m_pHorizontal->value() + 1;
        m_pHorizontal->setValue(v);
        m_pHorizontal->setProperty("zkOld", v);
    };

    // activated comes only from a choice by the user, not from setCurrentIndex, so code that fills
    // the list has to call ShowCurrentSensor itself.
    connect(m_cbChannels, &QComboBox::activated, this, [this] { ShowCurrentSensor(); });
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnApply);
    connect(Ctl<QPushButton>(IDC_IMPORT), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnImport);
    connect(Ctl<QPushButton>(IDC_EDITOR), &QPushButton::clicked, this,
            &CSphereCombinedDetailDlg::OnZoneEditor);
    connect(Ctl<QPushButton>(IDC_PREV), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnPrevZone);
    connect(Ctl<QPushButton>(IDC_NEXT), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnNextZone);
    connect(Ctl<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnDeleteZone);
    connect(Ctl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnChooseZones);
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnFilter);
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnAdditional);
    connect(autoRotate, &QPushButton::clicked, this, &CSphereCombinedDetailDlg::OnAutoRotation);
}

// Works from the old value and wraps instead of stopping. A page step up from 355 gives 5, and the
// difference of -350 is the same turn as +10 on a circle of 360; a page step down from 5 gives
// 355. Both 0 and 360 are valid positions, so a page down from 10 lands on 360.
int CSphereCombinedDetailDlg::ScrollPosition(int position, int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return position < 1 ? 360 : position - 1;
    case QAbstractSlider::SliderSingleStepAdd:
        return position > 359 ? 0 : position + 1;
    case QAbstractSlider::SliderPageStepSub:
        return position < 11 ? position + 350 : position - 10;
    case QAbstractSlider::SliderPageStepAdd:
        return position > 349 ? position - 350 : position + 10;
    case QAbstractSlider::SliderToMinimum:
        return 0;
    case QAbstractSlider::SliderToMaximum:
        return 360;
    default: // the thumb moves where it is put
        return position;
    }
}

// Expects the input members to be filled already. The order matters throughout: texts before the
// unit relabelling, the edits before anything that reads them back, and the zones last.
void CSphereCombinedDetailDlg::OnInitDialog()
{
    // The texts shared with the volumetric dialog come first: its caption, replaced at once by
    // the sphere's, and its two labels, which this dialog does not have (its own keep their texts).
    setWindowTitle(zk::LoadString(IDS_VOL_CAPTION));
    SetText(IDC_VOLUME_VELOCITY_L, zk::LoadString(IDS_VOL_VELOCITY));
    SetText(IDC_VOLUME_CUTOFF_L, zk::LoadString(IDS_VOL_CUTOFF));
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    setWindowTitle(zk::LoadString(IDS_SPHERE_COMBINED_CAPTION));
    m_pView->m_nRadius = m_nRadius;
    // The view keeps a pointer to the dialog's own vector, so coordinates changed later through
    // Apply or an import are seen without handing them over again.
    m_pView->m_pPoints = &m_arrPoints;
    m_pView->m_fnName = [](int32_t ch) { return SetupEnv().ChanName(uint32_t(ch)); };
    // The marker radius is a fraction derived from the sensor size: a size of 50 gives 0.2.
    m_pView->m_dMarkerRadius = m_nSensorSize / 250.0;
    m_pView->m_Texture.SetRadius(m_nRadius);
    m_cbChannels->clear();
    std::vector<std::pair<QString, int>> items;
    for (uint32_t j = 0; j < m_nSensors && j < m_arrPoints.size(); ++j)
        items.emplace_back(zk::LoadString(IDS_ITEM).replace(QStringLiteral("%s"),
                                                            SetupEnv().ChanName(uint32_t(m_arrPoints[j].nChannel),
                                                                                uint32_t(m_arrPoints[j].nImage))),
                           int(j));
    // Sorting separates the row in the list from the index of the point. The index travels as item
    // data, and selections must be read from currentData, not from the row number.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, data] : items)
        m_cbChannels->addItem(text, data);
    m_cbChannels->setCurrentIndex(0);
    // OnAutoRotation reads the state of the button, so the check has to be set before the call.
    SetCheck(IDC_ROTATE, 1);
    OnAutoRotation();
    m_bZoneEditor = m_bZoneEditorCheck = 0;
    m_nCurZone = 0;
    m_unitsCoord.Update();
    // The edits and the values are matched by position: longitude first, latitude second in both
    // lists. The values are addresses of members, so an exchange writes straight into them.
    m_unitsCoord.m_arrEdits = {Ctl<QLineEdit>(IDC_LON), Ctl<QLineEdit>(IDC_LAT)};
    m_unitsCoord.m_arrValues = {&m_nLongitude, &m_nLatitude};
    m_unitsCoord.m_arrStatics = {Ctl<QLabel>(IDC_SENSORS_BOX)};
    // The box caption is reworked from its present text, so this must come after the loop that
    // loads the captions.
    SetText(IDC_SENSORS_BOX, m_unitsCoord.RelabelText(Text(IDC_SENSORS_BOX)));
    // The edits must be filled here, because ShowCurrentSensor begins by reading them back and
    // would otherwise store blank fields.
    DoDataExchange(0);
    EnableZoneEditor(false);
    // Zones handed in by the caller are kept. New ones are made only when the list of the current
    // shape is empty, even if the other list holds some.
    if (ZoneCount() == 0)
        PlaceSensors();
    ShowCurrentSensor();
}

// With store 0 it shows the members, otherwise it reads the edits into them. Reading stops at the
// first field that fails and returns false; fields before that one are already stored, later ones
// keep their old values.
bool CSphereCombinedDetailDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_IMAGE, m_nSensorSize);
        ShowInt(IDC_VELOCITY, m_nVelocity);
        SetCheck(IDC_QUADS, m_nZoneShape == 0 ? 1 : 0);
        SetCheck(IDC_TRIADS, m_nZoneShape != 0 ? 1 : 0);
        m_ShownCoords.Exchange(m_unitsCoord, 0);
        ShowInt(IDC_CUTOFF, m_nCutoff);
        SetText(IDC_ZONE, m_strZone);
        ShowInt(IDC_COUNT, ZoneCount());
        // The state of the delete button depends on the zone count, so it is refreshed with every
        // display.
        Enable(IDC_DELETE, m_bZoneEditor && ZoneCount() != 0);
        return true;
    }
    // The 64-bit variable is needed for the cut-off zone, whose upper limit UINT32_MAX does not
    // fit into a signed 32-bit number.
    int64_t v = 0;
    bool ok = SaveInt(IDC_IMAGE, 0, 1000, &v);
    if (ok)
        m_nSensorSize = int32_t(v);
    if (ok && (ok = SaveInt(IDC_VELOCITY, 0, 10000, &v)))
        m_nVelocity = uint32_t(v);
    if (ok)
        m_ShownCoords.Exchange(m_unitsCoord, 1);
    if (ok && (ok = SaveInt(IDC_CUTOFF, 0, UINT32_MAX, &v)))
        m_nCutoff = uint32_t(v);
    return ok;
}

// Lets the cubic arrangement work on a copy of the first m_nSensors points, then writes them back,
// so points beyond that number stay as they were. The number it returns goes to the zone builder.
// Both lists are emptied but only that of the current shape is filled again.
void CSphereCombinedDetailDlg::PlaceSensors()
{
    CCubeSphere cube(m_nRadius);
    std::vector<CLocalPoint> sensors(m_arrPoints.begin(), m_arrPoints.begin() + std::min<size_t>(m_nSensors, m_arrPoints.size()));
    const uint32_t t = cube.PlaceSensors(sensors);
    std::copy(sensors.begin(), sensors.end(), m_arrPoints.begin());
    m_arrTriads.clear();
    m_arrQuads.clear();
    if (m_nZoneShape == 0)
        CCubeSphere::BuildQuadZones(t, m_arrPoints, m_nSensors, false, m_arrQuads);
    else
        CCubeSphere::BuildTriadZones(t, m_arrPoints, m_nSensors, false, m_arrTriads);
    DoDataExchange(0);
    ShowCurrentSensor();
}

void CSphereCombinedDetailDlg::ShowCurrentSensor()
{
    // An empty list has no current data and toInt then gives 0, which looks like the first sensor.
    // The check of currentIndex below tells the two apart.
    const int s = m_cbChannels->currentData().toInt();
    if (s >= 0 && size_t(s) < m_arrPoints.size() && m_cbChannels->currentIndex() >= 0) {
        // Typed velocity, size and cut-off are taken first, or the display below would put the old
        // ones back. The coordinates are overwritten afterwards, so a longitude typed but not
        // applied is dropped.
        DoDataExchange(1);
        m_nLongitude = m_arrPoints[size_t(s)].nX;
        m_nLatitude = m_arrPoints[size_t(s)].nY;
        DoDataExchange(0);
    }
    BuildZoneTexture();
}

// Moves the selected sensor to the typed place. Zones hold indexes, so their corners follow the
// sensor and the lists need no change.
void CSphereCombinedDetailDlg::OnApply()
{
    const int s = m_cbChannels->currentData().toInt();
    if (m_cbChannels->currentIndex() < 0 || s < 0 || size_t(s) >= m_arrPoints.size() || !DoDataExchange(1))
        return;
    CLocalPoint& p = m_arrPoints[size_t(s)];
    const double R = m_nRadius;
    // Longitude is an arc from 0 to the full circumference, latitude an arc of a quarter
    // circumference to either side of the equator. With a radius of 1000 whole numbers from 0 to
    // 6283 and from -1570 to 1570 pass.
    if (m_nLongitude >= 0 && m_nLongitude <= R * 6.283185307179586 && std::abs(double(m_nLatitude)) <= R * 1.5707963267948966) {
        p.nX = m_nLongitude;
        p.nY = m_nLatitude;
        DoDataExchange(0);
        BuildZoneTexture();
        return;
    }
    // A place off the sphere leaves the point untouched; its stored coordinates return to the
    // edits before the message appears.
    m_nLongitude = p.nX;
    m_nLatitude = p.nY;
    DoDataExchange(0);
    platform::MessageBox(zk::LoadString(schemes::IDS_INPUT_ERROR), zk::LoadString(schemes::IDS_INPUT_ERROR),
                         MB_OK | MB_ICONWARNING);
}

void CSphereCombinedDetailDlg::OnImport()
{
    QString path;
    if (CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                    zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString()))
        ImportFile(path);
    ShowCurrentSensor();
}

// Reads into a copy of the sensors and writes that back, leaving the zones alone since they refer
// to points by index. The callback gives the reader channel names to match against; a negative
// image number is raised to 0 there because as an unsigned number it would become huge.
void CSphereCombinedDetailDlg::ImportFile(const QString& path)
{
    std::vector<CLocalPoint> sensors(m_arrPoints.begin(), m_arrPoints.begin() + std::min<size_t>(m_nSensors, m_arrPoints.size()));
    CSphereImport::ReadFile(path, m_nRadius, sensors, [](int32_t ch, int32_t image) {
        return SetupEnv().BoardChanName(uint32_t(ch), uint32_t(std::max(image, 0)));
    });
    std::copy(sensors.begin(), sensors.end(), m_arrPoints.begin());
    ShowCurrentSensor();
}

// Creating a new zone and switching the shape stay disabled here whatever the editor state.
// Deleting also needs a zone to delete.
void CSphereCombinedDetailDlg::EnableZoneEditor(bool on)
{
    Enable(IDC_NEW, false);
    for (int id : {int(IDC_PREV), int(IDC_NEXT), int(IDC_ADD)})
        Enable(id, on);
    Enable(IDC_DELETE, on && ZoneCount() != 0);
    Enable(IDC_TRIADS, false);
    Enable(IDC_QUADS, false);
}

void CSphereCombinedDetailDlg::OnZoneEditor()
{
    m_bZoneEditorCheck = !m_bZoneEditorCheck;
    SetCheck(IDC_EDITOR, m_bZoneEditorCheck);
    m_bZoneEditor = m_bZoneEditorCheck;
    // ShowZone returns at once when there are no zones, so the display and the texture are renewed
    // below for that case and for leaving the editor.
    if (m_bZoneEditor)
        ShowZone();
    EnableZoneEditor(m_bZoneEditor != 0);
    DoDataExchange(0);
    BuildZoneTexture();
}

// Needs m_nCurZone below ZoneCount(), which the callers see to. It stores the typed values before
// it shows the names, and skips corners whose index is outside the point list.
void CSphereCombinedDetailDlg::ShowZone()
{
    if (ZoneCount() == 0)
        return;
    DoDataExchange(1);
    QStringList names;
    const int32_t* idx = m_nZoneShape == 0 ? m_arrQuads[m_nCurZone].nPoint : m_arrTriads[m_nCurZone].nPoint;
    for (int k = 0; k < (m_nZoneShape == 0 ? 4 : 3); ++k)
        if (idx[k] >= 0 && size_t(idx[k]) < m_arrPoints.size())
            names << SetupEnv().ChanName(uint32_t(m_arrPoints[size_t(idx[k])].nChannel));
    m_strZone = names.join(QLatin1Char('|'));
    DoDataExchange(0);
    BuildZoneTexture();
}

void CSphereCombinedDetailDlg::OnPrevZone()
{
    const uint32_t count = ZoneCount();
    if (count == 0)
        return;
    // Indexes are unsigned, so 0 must be caught before the subtraction. An index left beyond the
    // end also goes to the last zone.
    m_nCurZone = m_nCurZone == 0 || m_nCurZone >= count ? count - 1 : m_nCurZone - 1;
    ShowZone();
}

void CSphereCombinedDetailDlg::OnNextZone()
{
    const uint32_t count = ZoneCount();
    if (count == 0)
        return;
    m_nCurZone = m_nCurZone + 1 < count ? m_nCurZone + 1 : 0;
    ShowZone();
}

// Removes the current zone and moves to the one before it. Of five zones, deleting index 2 leads
// to 1; deleting index 0 leads to the new last one, 3.
void CSphereCombinedDetailDlg::OnDeleteZone()
{
    DoDataExchange(1);
    const uint32_t count = ZoneCount();
    if (m_nCurZone < count) {
        if (m_nZoneShape == 0)
            m_arrQuads.erase(m_arrQuads.begin() + m_nCurZone);
        else
            m_arrTriads.erase(m_arrTriads.begin() + m_nCurZone);
    }
    // The name is cleared and shown first, because ShowZone fills it again only if a zone is left.
    m_strZone.clear();
    DoDataExchange(0);
    if (ZoneCount()) {
        m_nCurZone = m_nCurZone == 0 ? ZoneCount() - 1 : std::min(m_nCurZone - 1, ZoneCount() - 1);
        ShowZone();
    } else {
        m_nCurZone = 0;
    }
    EnableZoneEditor(m_bZoneEditor != 0);
    DoDataExchange(0);
    BuildZoneTexture();
}

void CSphereCombinedDetailDlg::OnChooseZones()
{
    CZoneSelectDlg dlg(this);
    // The sensors only: every point of this scheme is one.
    const std::vector<CLocalPoint> sensors(
        m_arrPoints.begin(), m_arrPoints.begin() + std::min<size_t>(m_nSensors, m_arrPoints.size()));
    // The choice is made on the dialog's own lists; nothing here changes until Take, so a cancel
    // keeps the present zones.
    CZoneChoices::Offer(dlg, 3, m_nZoneShape, sensors, m_nSensors, sensors.size(), m_arrTriads, m_arrQuads);
    if (dlg.DoModal() != IDOK)
        return;
    DoDataExchange(1);
    CZoneChoices::Take(m_nZoneShape, dlg.m_aTriads, dlg.m_aQuads, m_arrTriads, m_arrQuads);
    m_strZone.clear();
    DoDataExchange(0);
    if (ZoneCount()) {
        // The chosen list may be shorter than the old one, so the index is pulled back to its last
        // zone before ShowZone uses it.
        m_nCurZone = std::min(m_nCurZone, ZoneCount() - 1);
        ShowZone();
    } else {
        BuildZoneTexture();
    }
}

// Offers the whole sphere as the starting range: a limit is filled in only while its filter is off
// and it still reads 0. With a radius of 1000 the longitude ends at 6283 and the latitude runs
// from -1571 to 1571. Cancelling the dialog also clears an earlier confirmation.
void CSphereCombinedDetailDlg::OnFilter()
{
    const int32_t lon = RoundToInt(m_nRadius * 6.283185307179586), lat = RoundToInt(m_nRadius * 1.5707963267948966);
    if (!m_FilterDlg.m_bFilterX && m_FilterDlg.m_nXHigh == 0)
        m_FilterDlg.m_nXHigh = lon;
    if (!m_FilterDlg.m_bFilterY) {
        if (m_FilterDlg.m_nYHigh == 0)
            m_FilterDlg.m_nYHigh = lat;
        if (m_FilterDlg.m_nYLow == 0)
            m_FilterDlg.m_nYLow = -lat;
    }
    if (!m_FilterDlg.m_bFilterZ && m_FilterDlg.m_nZHigh == 0)
        m_FilterDlg.m_nZHigh = m_nRadius;
    m_bFilterConfirmed = m_FilterDlg.DoModal() == IDOK ? 1 : 0;
    m_FilterDlg.ClearUnitLists();
}

// The options are edited in the dialog's own copy and reach m_Options only on OK. The longest
// distance offered is a quarter of the circumference, about 1571 for a radius of 1000, and also
// serves as the duration when that is still 0.
void CSphereCombinedDetailDlg::OnAdditional()
{
    CAmpLocWndDlg dlg(this);
    CSchemeBundles::FillOptions(dlg, m_Options);
    dlg.m_bOfferModelWindow = 1;
    dlg.m_bOfferKeepShape = 1;
    dlg.m_bOfferKeepOutside = 1;
    dlg.m_bOfferQuad = m_nZoneShape == 0 ? 1 : 0;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    dlg.m_nMaxDistance = RoundToInt(M_PI * m_nRadius / 2);
    if (dlg.m_PackFilter.nDuration == 0)
        dlg.m_PackFilter.nDuration = uint32_t(dlg.m_nMaxDistance);
    if (dlg.DoModal() == IDOK)
        CSchemeBundles::TakeOptions(dlg, m_Options);
}

void CSphereCombinedDetailDlg::OnAutoRotation()
{
    // The button is checkable and has already changed its state when clicked arrives, so it is
    // read here and not toggled.
    const bool on = IsChecked(IDC_ROTATE);
    m_pView->SetAutoRotation(on);
}

// Has to follow any change of the points, the zones, the current zone or the editor state, since
// the texture is a picture made from them. The view is told afterwards, once the new texture is
// complete.
void CSphereCombinedDetailDlg::BuildZoneTexture()
{
    m_pView->m_Texture.Build(m_arrPoints, m_arrTriads, m_arrQuads, m_nZoneShape, ZoneCount(), m_bZoneEditor != 0,
                             m_nCurZone);
    m_pView->TextureChanged();
}
