/*
 * Runs the dialog in which sensors are placed on a round vessel bottom, drawn from above as two
 * concentric circles, and in which location zones are built from those sensors and edited. Typed
 * offsets, list choices and mouse drags all change one set of points in mm, from which the fields,
 * the picture and the zones are brought up to date. DoDataExchange carries values between members
 * and controls; many handlers read the controls first and show them again last, so a member
 * changed by code has to be shown before the next read. The zone editor switch decides whether the
 * mouse moves sensors or corners of the current zone. The picture's scale depends on the size in
 * mm and on the widget's size, so both have to be set before drawing or hit testing.
 */
#include "BottomDetailDlg.h"

#include "SchemeStrings.h"
#include "ZoneChoices.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "location/setup/ConfirmCutoff.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/NewZoneParamDlg.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SchemeCanvas.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/ZoneSelectDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace schemes;

using namespace vesselctl;

namespace
{

// Red sits in the lowest byte and blue in the third: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor Bgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Each "%s" in the resource string is replaced, not just the first one.
QString Fill(uint32_t id, const QString& value)
{
    return zk::LoadString(id).replace(QStringLiteral("%s"), value);
}
} // namespace

CBottomDetailDlg::CBottomDetailDlg(QWidget* parent) : CSchemeDlg(parent), m_FilterDlg(this)
{
    // A distance table that cannot be had is reported as every failed allocation is.
    m_fnMemFailed = [](uint64_t bytes) {
        SetupEnv().MemFailed(QStringLiteral("CBottomDetailDlg::CalcDistance"), bytes);
    };
    auto* top = new QVBoxLayout(this);
    AddVesselControls(top);
    m_cbChannels = Ctl<QComboBox>(IDC_CHANNELS);
    m_cbReference = Ctl<QComboBox>(IDC_REFERENCE);

    m_pPicture = Add(IDC_PICTURE, new CSchemeCanvas(this));
    m_pPicture->m_fnDraw = [this](QImage& image) { DrawScheme(image); };
    m_pPicture->m_fnPress = [this](QPoint m) { OnLButtonDown(m); };
    m_pPicture->m_fnMove = [this](QPoint m) { OnMouseMove(m); };
    m_pPicture->m_fnRelease = [this](QPoint m) { OnLButtonUp(m); };
    AddPicture(top, m_pPicture, QSize(400, 400));

    // Reads all the controls at once, so m_bAuto is current before the next Apply.
    connect(Ctl<QCheckBox>(IDC_AUTO), &QCheckBox::clicked, this, [this] { DoDataExchange(1); });
    connect(m_cbChannels, &QComboBox::activated, this, &CBottomDetailDlg::OnSelectSensor);
    connect(m_cbReference, &QComboBox::activated, this, &CBottomDetailDlg::OnSelectSensor);
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CBottomDetailDlg::OnApply);
    connect(Ctl<QPushButton>(IDC_DIRECTION), &QPushButton::clicked, this, &CBottomDetailDlg::OnChangeDirection);
    connect(Ctl<QPushButton>(IDC_EDITOR), &QPushButton::clicked, this, &CBottomDetailDlg::OnZoneEditor);
    connect(Ctl<QPushButton>(IDC_PREV), &QPushButton::clicked, this, &CBottomDetailDlg::OnPrevZone);
    connect(Ctl<QPushButton>(IDC_NEXT), &QPushButton::clicked, this, &CBottomDetailDlg::OnNextZone);
    connect(Ctl<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, &CBottomDetailDlg::OnDeleteZone);
    connect(Ctl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, &CBottomDetailDlg::OnChooseZones);
    connect(Ctl<QRadioButton>(IDC_QUADS), &QRadioButton::clicked, this, &CBottomDetailDlg::OnZoneShape);
    connect(Ctl<QRadioButton>(IDC_TRIADS), &QRadioButton::clicked, this, &CBottomDetailDlg::OnZoneShape);
    connect(Ctl<QPushButton>(IDC_NEW), &QPushButton::clicked, this, [this] { OnNewZones(); });
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, &CBottomDetailDlg::OnFilter);
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &CBottomDetailDlg::OnAdditional);
}

void CBottomDetailDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_VESSEL_CAPTION));
    SetVesselTexts();
    m_unitsCutoff.Update();
    m_unitsCutoff.m_arrEdits = {Ctl<QLineEdit>(IDC_CUTOFF)};
    // Values and edits are matched by position, here and in the coordinate lists below; a field
    // added to one list needs its partner at the same place in the other.
    m_unitsCutoff.m_arrValues = {&m_nCutoff};
    m_unitsCoord.Update();
    m_unitsCoord.m_arrEdits = {Ctl<QLineEdit>(IDC_OFFX), Ctl<QLineEdit>(IDC_OFFY), Ctl<QLineEdit>(IDC_X),
                               Ctl<QLineEdit>(IDC_Y), Ctl<QLineEdit>(IDC_PAE)};
    m_unitsCoord.m_arrValues = {&m_nOffsetX, &m_nOffsetY, &m_nCoordX, &m_nCoordY, &m_nSensorShift};
    m_unitsCoord.m_arrStatics = {Ctl<QLabel>(IDC_CUTOFF_L), Ctl<QLabel>(IDC_OFFX_L), Ctl<QLabel>(IDC_OFFY_L),
                                 Ctl<QLabel>(IDC_X_L),      Ctl<QLabel>(IDC_Y_L),    Ctl<QLabel>(IDC_PAE_L)};
    m_unitsCoord.RelabelStatics();
    // The labels follow the chosen sensor (the centre sensor by X and Y, the others by arc and
    // height): each keeps the room of its wider text.
    const auto reserve = [this](int id, uint32_t centre, uint32_t ring) {
        ReserveLabelWidth(id, {m_unitsCoord.RelabelText(zk::LoadString(centre)),
                               m_unitsCoord.RelabelText(zk::LoadString(ring))});
    };
    reserve(IDC_OFFX_L, IDS_HEAD_CENTRE_X, IDS_HEAD_ARC);
    reserve(IDC_OFFY_L, IDS_HEAD_CENTRE_Y, IDS_HEAD_HEIGHT);
    reserve(IDC_X_L, IDS_HEAD_X, IDS_HEAD_L);
    reserve(IDC_Y_L, IDS_HEAD_Y, IDS_HEAD_H);
    m_nZones = ZoneCount();
    DoDataExchange(0);
    setWindowTitle(zk::LoadString(IDS_HEAD_CAPTION));
    Enable(IDC_SHIFT, false);
    Enable(IDC_PAE_L, true);
    Enable(IDC_PAE, true);
    Enable(IDC_DIRECTION, true);

    // SetGeometry has to take m_nDiameter first, because the next line overwrites that member with
    // R().
    SetGeometry(m_nDiameter, m_nBandHeight);
    m_nDiameter = R();
    m_dRadius = R();
    // The side in mm of the square that holds the whole drawing. With R() of 400 and a band of 50
    // it is 900, and the centre lies at 450, so the model's point (0, 0) falls in the middle of
    // the picture.
    m_dSize = m_nBandHeight * 2.0 + R() * 2.0;
    m_dOuterRadius = m_dCentreX = m_dCentreY = m_dSize * 0.5;
    RecalcScale();

    m_bDragSensor = m_bDragZonePoint = m_bZoneEditor = 0;
    m_nCurZone = 0;
    EnableZoneEditor(false);
    m_bZoneEditorCheck = 0;
    SetCheck(IDC_EDITOR, 0);
    m_nZoneMethod = 0;
    // The starting proposal for the number of zones: with 3 sensors per zone, 12 sensors give 4.
    // OnNewZones limits it again before offering it.
    m_nZoneRequest = m_nSensors / uint32_t(PerZone());
    // The centre sensor has to be known before the lists are filled, since it is left out of the
    // references and its coordinates are shown differently.
    FindCentreSensor();
    // The absence of zones is what starts the regular layout, whatever positions the points came
    // with. The count and the cut-off are then taken from the result and shown.
    if (m_nZones == 0) {
        PlaceSensorsRegularly();
        m_nZones = ZoneCount();
        m_nCutoff = GetMinCutoff();
        DoDataExchange(0);
    }
    // The zones stand where the sensors do: those of the layout, or those the group came with.
    MarkZonesMade();
    // Comes last because it ends in OnSelectSensor, which reads the controls back into the
    // members; by now they show the final values.
    FillChannelLists();
}

// With store 0 the members go to the controls, otherwise the controls go to the members. The
// result is false when the sensor size (0 to 1000) or the velocity (0 to 10000) is refused. The
// lengths are then not read, but the check box and the zone shape are taken all the same, so a
// refused store can still change members.
bool CBottomDetailDlg::DoDataExchange(int store)
{
    if (!store) {
        SetText(IDC_CHAN, m_strChannel);
        ShowInt(IDC_IMAGE, m_nSensorSize);
        ShowInt(IDC_VELOCITY, m_nVelocity);
        SetText(IDC_ZONE, m_strZone);
        ShowInt(IDC_COUNT, m_nZones);
        SetCheck(IDC_AUTO, m_bAuto ? 1 : 0);
        SetCheck(IDC_QUADS, m_nZoneShape == 0 ? 1 : 0);
        SetCheck(IDC_TRIADS, m_nZoneShape != 0 ? 1 : 0);
        m_ShownCoords.Exchange(m_unitsCoord, 0);
        m_ShownCutoff.Exchange(m_unitsCutoff, 0, true);
        return true;
    }
    int64_t v = 0;
    bool ok = SaveInt(IDC_IMAGE, 0, 1000, &v);
    if (ok)
        m_nSensorSize = int32_t(v);
    // The assignment inside the condition carries a refusal on to the lengths and the result;
    // after a refused sensor size the velocity is not read at all.
    if (ok && (ok = SaveInt(IDC_VELOCITY, 0, 10000, &v)))
        m_nVelocity = uint32_t(v);
    m_bAuto = IsChecked(IDC_AUTO) ? 1 : 0;
    if (IsChecked(IDC_QUADS))
        m_nZoneShape = 0;
    else if (IsChecked(IDC_TRIADS))
        m_nZoneShape = 1;
    if (ok) {
        m_ShownCoords.Exchange(m_unitsCoord, 1);
        m_ShownCutoff.Exchange(m_unitsCutoff, 1, true);
    }
    return ok;
}

// ---- sensors ---------------------------------------------------------------------------------------------

void CBottomDetailDlg::FillChannelLists()
{
    // The two fixed references carry the numbers just past the last sensor index, so one integer
    // tells them from a sensor: with 8 sensors, 0 to 7 mean sensors and 8 and 9 the fixed
    // references.
    m_cbReference->clear();
    m_cbReference->addItem(zk::LoadString(IDS_HEAD_REF_12), int(m_nSensors));
    m_cbReference->addItem(zk::LoadString(IDS_HEAD_REF_3), int(m_nSensors) + 1);
    m_cbChannels->clear();
    std::vector<std::pair<QString, int>> items;
    // Each entry carries its index in m_arrPoints, because sorting by text separates row from
    // index: "10" comes before "2". Code that needs the sensor must use the item data, never the
    // row.
    for (uint32_t j = 0; j < m_nSensors && j < m_arrPoints.size(); ++j)
        items.emplace_back(Fill(IDS_ITEM, SetupEnv().ChanName(uint32_t(m_arrPoints[j].nChannel))), int(j));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, data] : items)
        m_cbChannels->addItem(text, data);
    // The centre sensor is no reference for the others. Copying from the sorted list keeps both
    // lists in the same order.
    for (int i = 0; i < m_cbChannels->count(); ++i)
        if (m_cbChannels->itemData(i).toInt() != m_nCentreSensor)
            m_cbReference->addItem(Fill(IDS_HEAD_REF_CHANNEL, m_cbChannels->itemText(i)),
                                   m_cbChannels->itemData(i));
    m_cbChannels->setCurrentIndex(0);
    m_cbReference->setCurrentIndex(0);
    // Setting the index from code does not emit activated, so the handler has to be called by
    // hand.
    OnSelectSensor();
}

// Shows the chosen sensor's coordinates and its offsets from the chosen reference. The controls
// are read first so that typed values in the other fields survive the final show; coordinates and
// offsets are then replaced from the model, which discards unapplied typing in them.
void CBottomDetailDlg::OnSelectSensor()
{
    DoDataExchange(1);
    const int32_t ref = m_cbReference->currentData().toInt();
    // An empty list yields 0 here, not a negative number, so it is the size check below that stops
    // an empty point array.
    const int32_t s = m_cbChannels->currentData().toInt();
    if (s < 0 || size_t(s) >= m_arrPoints.size())
        return;
    const CLocalPoint& p = m_arrPoints[size_t(s)];
    m_nCoordX = m_nOffsetX = p.nX;
    m_nCoordY = m_nOffsetY = p.nY;
    const bool centre = s == m_nCentreSensor;
    // The centre sensor keeps plain X and Y in both pairs of fields. The others show arc and
    // height on the unrolled surface, and their offsets depend on the reference.
    if (!centre) {
        const QPoint u = PointToUnrolled(p.nX, p.nY, s);
        m_nCoordX = u.x();
        m_nCoordY = u.y();
        const QPoint o = OffsetsOf(s, ref);
        m_nOffsetX = o.x();
        m_nOffsetY = o.y();
    }
    RelabelCoordinates(centre);
    m_strChannel = SetupEnv().ChanName(uint32_t(p.nChannel));
    DoDataExchange(0);
}

void CBottomDetailDlg::RelabelCoordinates(bool centre)
{
    // The same condition as in EnableZoneEditor: the reference is usable only for a sensor off the
    // centre and outside the zone editor. The two have to be changed together.
    Enable(IDC_REFERENCE, !centre && !m_bZoneEditor);
    Enable(IDC_REF_L, !centre);
    SetText(IDC_OFFX_L, m_unitsCoord.RelabelText(zk::LoadString(centre ? IDS_HEAD_CENTRE_X : IDS_HEAD_ARC)));
    SetText(IDC_OFFY_L,
            m_unitsCoord.RelabelText(zk::LoadString(centre ? IDS_HEAD_CENTRE_Y : IDS_HEAD_HEIGHT)));
    SetText(IDC_X_L, m_unitsCoord.RelabelText(zk::LoadString(centre ? IDS_HEAD_X : IDS_HEAD_L)));
    SetText(IDC_Y_L, m_unitsCoord.RelabelText(zk::LoadString(centre ? IDS_HEAD_Y : IDS_HEAD_H)));
}

void CBottomDetailDlg::OnApply()
{
    if (!DoDataExchange(1))
        return;
    // Sensor and reference are read before anything moves, because the automatic step below
    // changes both selections.
    const int32_t ref = m_cbReference->currentData().toInt();
    const int32_t s = m_cbChannels->currentData().toInt();
    if (s < 0 || size_t(s) >= m_arrPoints.size())
        return;
    PlaceAtOffsets(s, ref, m_nOffsetX, m_nOffsetY); // the centre sensor is moved by dragging only
    // The shift turns the ring once for this Apply and is then spent.
    ApplySensorShift(m_nSensorShift);
    m_nSensorShift = 0;
    // OnSelectSensor starts by reading the controls, so the spent shift has to be shown as zero
    // before it runs.
    DoDataExchange(0);
    if (m_bAuto && m_cbChannels->count() > 0) {
        // The next entry of the channel list, referred to the sensor just applied.
        const int cur = m_cbChannels->currentIndex();
        // After the last entry the walk starts again at the first: with 4 entries, row 3 is
        // followed by row 0.
        const int p = cur + 1 >= m_cbChannels->count() ? 0 : cur + 1;
        m_cbChannels->setCurrentIndex(p);
        const int32_t t = m_cbChannels->itemData(p).toInt();
        int refPos = 0;
        // The sensor just applied becomes the reference of the next one, which lets a ring be
        // entered step by step. After a wrap, or when either sensor is the centre one, the first
        // fixed reference is used; it also serves when the lookup finds nothing and returns -1.
        if (p != 0 && t != m_nCentreSensor && s != m_nCentreSensor)
            refPos = std::max(m_cbReference->findData(s), 0);
        m_cbReference->setCurrentIndex(refPos);
    }
    OnSelectSensor();
    DoDataExchange(0);
    Redraw();
}

void CBottomDetailDlg::OnChangeDirection()
{
    ChangeDirection();
    OnSelectSensor();
    Redraw();
}

void CBottomDetailDlg::OnFilter()
{
    const int32_t ro = Ro();
    // While an axis filter is off, a bound of zero counts as not set and is proposed as the outer
    // radius: with Ro() of 500 the range becomes -500 to 500. Once the filter is on, zero is a
    // bound like any other and stays.
    if (!m_FilterDlg.m_bFilterX) {
        if (m_FilterDlg.m_nXHigh == 0)
            m_FilterDlg.m_nXHigh = ro;
        if (m_FilterDlg.m_nXLow == 0)
            m_FilterDlg.m_nXLow = -ro;
    }
    if (!m_FilterDlg.m_bFilterY) {
        if (m_FilterDlg.m_nYHigh == 0)
            m_FilterDlg.m_nYHigh = ro;
        if (m_FilterDlg.m_nYLow == 0)
            m_FilterDlg.m_nYLow = -ro;
    }
    // Cancelling also clears a confirmation given earlier.
    m_bFilterConfirmed = m_FilterDlg.DoModal() == IDOK ? 1 : 0;
    m_FilterDlg.ClearUnitLists();
}

void CBottomDetailDlg::OnAdditional()
{
    CAmpLocWndDlg dlg(this);
    CSchemeBundles::FillOptions(dlg, m_Options);
    dlg.m_bOfferModelWindow = 1;
    dlg.m_bOfferKeepShape = 1;
    dlg.m_bOfferKeepOutside = 0;
    dlg.m_bOfferQuad = m_nZoneShape == 0 ? 1 : 0;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    // The side of the whole drawing serves as the largest distance, and it replaces a duration of
    // zero below.
    dlg.m_nMaxDistance = RoundToInt(m_dSize);
    if (dlg.m_PackFilter.nDuration == 0)
        dlg.m_PackFilter.nDuration = uint32_t(dlg.m_nMaxDistance);
    if (dlg.DoModal() != IDOK)
        return;
    CSchemeBundles::TakeOptions(dlg, m_Options);
    // The options decide whether the picture is kept square, so it is laid out anew after they
    // change.
    LayoutPicture();
}

void CBottomDetailDlg::OnOK()
{
    // The result is not checked here because the store before accept repeats the check; this one
    // only brings the typed cut-off and the other values into the members for the questions below.
    DoDataExchange(1);
    // Sensors moved since the zones were made leave them behind: the operator decides whether the
    // zones are made anew ("Новые") for the sensors as they stand now. The regular layout would
    // place the sensors anew, so the walk of neighbours is offered in its place.
    const auto remake = [this] {
        const int32_t last = m_nZoneMethod;
        if (m_nZoneMethod == 0)
            m_nZoneMethod = 1;
        if (OnNewZones())
            return true;
        // A cancelled remake gives back the earlier method, so the next zone dialog does not open
        // with the substitute.
        m_nZoneMethod = last;
        return false;
    };
    if (!CZoneBasis::ConfirmNewZones(ZonesLeftBehind(), remake))
        return;
    const uint32_t m = GetMinCutoff();
    // The callback shows the members again. That matters because the store below reads the
    // controls once more, so a value changed only in the members has to reach the fields first.
    if (!ConfirmCutoff(m_nCutoff, m, m_unitsCoord, [this] { DoDataExchange(0); }))
        return;
    if (!DoDataExchange(1))
        return;
    m_nZones = ZoneCount();
    accept();
}

// ---- zone editor -----------------------------------------------------------------------------------------

void CBottomDetailDlg::EnableZoneEditor(bool on)
{
    // Placing sensors and editing zones exclude each other: one group of controls goes off as the
    // other comes on.
    for (int id : {int(IDC_OFFX), int(IDC_OFFY), int(IDC_CHANNELS), int(IDC_AUTO), int(IDC_APPLY)})
        Enable(id, !on);
    Enable(IDC_REFERENCE, !on && m_cbChannels->currentData().toInt() != m_nCentreSensor);
    for (int id : {int(IDC_NEW), int(IDC_PREV), int(IDC_NEXT), int(IDC_ADD), int(IDC_TRIADS), int(IDC_QUADS)})
        Enable(id, on);
    // Depends on the present number of zones, so code that adds or removes zones calls this method
    // again afterwards.
    Enable(IDC_DELETE, on && ZoneCount() != 0);
}

void CBottomDetailDlg::ShowCurrentZone()
{
    m_nZones = ZoneCount();
    // With no zones it leaves before showing or redrawing anything. Callers that may have removed
    // the last zone have to show the fields and redraw themselves.
    if (m_nZones == 0)
        return;
    DoDataExchange(1);
    QStringList names;
    // ZonePoints gives positions in m_arrPoints, which are turned into channel names here;
    // m_nCurZone must already be below the zone count.
    for (int32_t p : ZonePoints(m_nCurZone))
        names << SetupEnv().ChanName(uint32_t(m_arrPoints[size_t(p)].nChannel));
    m_strZone = names.join(QLatin1Char('|'));
    DoDataExchange(0);
    Redraw();
}

void CBottomDetailDlg::OnZoneEditor()
{
    m_bZoneEditorCheck = !m_bZoneEditorCheck;
    SetCheck(IDC_EDITOR, m_bZoneEditorCheck);
    // The mode is set before the redraw, since DrawScheme reads it to decide whether zones are
    // drawn.
    m_bZoneEditor = m_bZoneEditorCheck;
    if (m_bZoneEditor)
        ShowCurrentZone();
    else
        Redraw();
    EnableZoneEditor(m_bZoneEditor != 0);
}

void CBottomDetailDlg::OnPrevZone()
{
    const uint32_t count = ZoneCount();
    if (count == 0)
        return;
    // Steps back with wrap-around and also repairs an index past the end: of 5 zones, 0 and 7 both
    // lead to 4. Testing for 0 first keeps the unsigned subtraction from wrapping.
    m_nCurZone = m_nCurZone == 0 || m_nCurZone >= count ? count - 1 : m_nCurZone - 1;
    ShowCurrentZone();
}

void CBottomDetailDlg::OnNextZone()
{
    const uint32_t count = ZoneCount();
    if (count == 0)
        return;
    m_nCurZone = m_nCurZone + 1 < count ? m_nCurZone + 1 : 0;
    ShowCurrentZone();
}

void CBottomDetailDlg::OnDeleteZone()
{
    DoDataExchange(1);
    DeleteCurrentZone();
    m_nZones = ZoneCount();
    // The old text is cleared and shown here because ShowCurrentZone does not touch the field when
    // no zone is left.
    m_strZone.clear();
    DoDataExchange(0);
    if (m_nZones)
        ShowCurrentZone();
    else
        Redraw();
    EnableZoneEditor(m_bZoneEditor != 0);
}

void CBottomDetailDlg::OnChooseZones()
{
    CZoneSelectDlg dlg(this);
    CZoneChoices::Offer(dlg, 4, m_nZoneShape, m_arrPoints, m_nSensors, m_nSensors, m_arrTriads, m_arrQuads);
    if (dlg.DoModal() != IDOK)
        return;
    DoDataExchange(1);
    TakeChosenZones(dlg.m_aTriads, dlg.m_aQuads);
    m_nZones = ZoneCount();
    m_strZone.clear();
    DoDataExchange(0);
    if (m_nZones) {
        // The chosen set may be shorter than the old one: with 4 zones left, a current index of 6
        // becomes 3. The branch guarantees at least one zone, so the subtraction cannot wrap.
        if (m_nCurZone > m_nZones - 1)
            m_nCurZone = m_nZones - 1;
        ShowCurrentZone();
    } else {
        Redraw();
    }
    EnableZoneEditor(m_bZoneEditor != 0);
}

void CBottomDetailDlg::OnZoneShape()
{
    // Kept before the store, which overwrites the shape from the radio buttons. A click on the
    // button already chosen then ends without building anything.
    const int32_t before = m_nZoneShape;
    DoDataExchange(1);
    if (m_nZoneShape == before)
        return;
    if (OnNewZones())
        return;
    // No new zones: the previous shape comes back with its zones, so that the count and the
    // drawing never refer to the other array.
    m_nZoneShape = before;
    m_nZones = ZoneCount();
    DoDataExchange(0);
    Redraw();
}

bool CBottomDetailDlg::OnNewZones()
{
    // Returns false without touching the zones when the distances cannot be had or the dialog is
    // cancelled. OnZoneShape relies on this to go back to the old shape with its zones intact, so
    // the arrays may be cleared only after OK.
    if (!CalcDistance())
        return false;
    CNewZoneParamDlg dlg(this);
    const uint32_t n = m_nSensors;
    dlg.m_nZoneKind = m_nZoneMethod;
    dlg.m_nMinCount = int32_t(n / uint32_t(PerZone()));
    // The number of different triples of n sensors: 8 sensors give 8 * 7 * 6 / 6 = 56, fewer than
    // 3 give 0. The 64-bit product is needed because for 2000 sensors it is 7988004000 before the
    // division.
    dlg.m_nMaxCount = int32_t(uint64_t(n) * (n - 1) * (n - 2) / 6);
    // The upper limit is applied last and therefore wins if the two limits ever cross. With 8
    // sensors and 3 per zone, a request of 0 becomes 2 and one of 100 becomes 56.
    dlg.m_nZoneCount = std::min(std::max(int32_t(m_nZoneRequest), dlg.m_nMinCount), dlg.m_nMaxCount);
    if (dlg.DoModal() != IDOK)
        return false;
    m_nZoneMethod = dlg.m_nZoneKind;
    m_nZoneRequest = uint32_t(std::max(dlg.m_nZoneCount, 0));
    m_arrTriads.clear();
    m_arrQuads.clear();
    m_nZones = 0;
    m_strZone.clear();
    DoDataExchange(0);
    m_nCurZone = 0;
    std::unique_ptr<CProgressDlg> progress;
    // Only method 2 gets a progress window. If it cannot be created, the build runs without one.
    if (m_nZoneMethod == 2) {
        progress = std::make_unique<CProgressDlg>(0);
        if (progress->Create(this)) {
            progress->setWindowTitle(zk::LoadString(IDS_ZONES_CANDIDATES) +
                                     QStringLiteral(" (%1) ...").arg(n));
            progress->SetRange(0, 100);
            progress->SetPos(0);
        } else {
            progress.reset();
        }
    }
    m_fnProgress = [&progress](int percent) {
        if (progress)
            progress->SetPos(percent);
    };
    BuildZones(m_nZoneMethod, m_nZoneRequest);
    // The callback holds a reference to the local progress pointer, so it has to be dropped before
    // this method returns.
    m_fnProgress = nullptr;
    if (progress) {
        progress->setWindowTitle(zk::LoadString(IDS_ZONES_CHECKING));
        progress->DestroyWindow();
    }
    m_nZones = ZoneCount();
    m_nCutoff = GetMinCutoff();
    // ShowCurrentZone begins by reading the controls, so the new count and cut-off have to be in
    // the fields before it is called.
    DoDataExchange(0);
    ShowCurrentZone();
    // Needed when the build gave no zones: ShowCurrentZone then leaves early and the old zones
    // would stay in the picture.
    Redraw();
    EnableZoneEditor(m_bZoneEditor != 0);
    return true;
}

// ---- picture ---------------------------------------------------------------------------------------------

void CBottomDetailDlg::RecalcScale()
{
    // The 55 pixels are the margins around the plot: 10 left and 45 right, 25 above and 30 below,
    // as DrawScheme uses them. A picture of 655 by 455 over 1000 mm gives 0.6 and 0.4 pixels per
    // mm; the axes scale separately, so the circles may appear as ellipses.
    const QSize s = m_pPicture ? m_pPicture->size() : QSize(655, 455);
    if (m_dSize > 0) {
        m_dScaleX = (s.width() - 55) / m_dSize;
        m_dScaleY = (s.height() - 55) / m_dSize;
    }
}

// Turns mm with Y upwards into pixels with Y downwards, without the left and top margins, which
// callers add. With a centre of 500 and scales of 0.6 and 0.4, point (100, 200) gives (360, 120),
// and its marker is centred at (370, 145).
QPoint CBottomDetailDlg::ToPixel(int32_t X, int32_t Y) const
{
    return {RoundToInt((X + m_dCentreX) * m_dScaleX), RoundToInt((m_dCentreY - Y) * m_dScaleY)};
}

bool CBottomDetailDlg::HitTestSensor(int32_t i, QPoint mouse) const
{
    if (i < 0 || size_t(i) >= m_arrPoints.size())
        return false;
    const QPoint p = ToPixel(m_arrPoints[size_t(i)].nX, m_arrPoints[size_t(i)].nY);
    // The same 10 by 10 square that DrawScheme fills for the marker, so the two offsets have to
    // change together.
    return mouse.x() >= p.x() + 5 && mouse.x() < p.x() + 15 && mouse.y() >= p.y() + 20 && mouse.y() < p.y() + 30;
}

void CBottomDetailDlg::Redraw()
{
    if (m_pPicture)
        m_pPicture->update();
}

void CBottomDetailDlg::DrawScheme(QImage& image)
{
    QPainter dc(&image);
    dc.fillRect(image.rect(), QColor(0xBE, 0xBE, 0xBE));
    const int a = 10, b = image.width() - 45, c = 25, d = image.height() - 30;
    const double sx = m_dScaleX, sy = m_dScaleY, D = m_dSize, cx = m_dCentreX, cy = m_dCentreY, R = m_dRadius;
    dc.setPen(QPen(Qt::black, 2));
    dc.setBrush(QColor(0xC8, 0xC8, 0xC8));
    dc.drawEllipse(QRect(QPoint(10, 25), QPoint(RoundToInt(D * sx) + 10, RoundToInt(D * sy) + 25)));
    dc.drawEllipse(QRect(QPoint(RoundToInt((cx - R) * sx) + 10, RoundToInt((cy - R) * sy) + 25),
                         QPoint(RoundToInt((cx + R) * sx) + 10, RoundToInt((cy + R) * sy) + 25)));
    dc.setBrush(Qt::NoBrush);
    const QColor grid(0x46, 0x46, 0x46);
    dc.setPen(QPen(grid, 1));
    dc.drawLine(a, d, b, d);
    dc.drawLine(a, c, a, d);
    const QFontMetrics fm(dc.font());
    // Seven lines make six steps. With a side of 900 the height labels run 450, 300, 150 and so on
    // down to -300; the lowest is left out because the horizontal labels begin at that corner.
    for (int i = 0; i <= 6; ++i) {
        const int y = c + RoundToInt((d - c) / 6.0 * i);
        dc.drawLine(a, y, b, y);
        if (i < 6)
            dc.drawText(a + 10, y + 5 + fm.ascent(), m_unitsCoord.FormatLength(cy - D / 6 * i, 0));
        const int x = a + RoundToInt((b - a) / 6.0 * i);
        dc.drawLine(x, d, x, c);
        dc.drawText(x, d + 10 + fm.ascent(), m_unitsCoord.FormatLength(D / 6 * i - cx, 0));
    }
    // Zones are filled before the markers so that sensors and their names stay visible; the
    // current zone's outline is drawn last, on top of everything.
    if (m_bZoneEditor)
        for (uint32_t z = 0; z < ZoneCount(); ++z)
            FillZone(dc, z);
    for (const CLocalPoint& p : m_arrPoints) {
        const QPoint q = ToPixel(p.nX, p.nY);
        dc.setPen(Qt::NoPen);
        dc.setBrush(Bgr(p.nColor));
        dc.drawEllipse(QRect(q.x() + 5, q.y() + 20, 10, 10));
        dc.setPen(grid);
        dc.setBrush(Qt::NoBrush);
        dc.drawText(q.x() + 5, q.y() + 2 + fm.ascent(), SetupEnv().ChanName(uint32_t(p.nChannel)));
    }
    if (m_bZoneEditor && ZoneCount() != 0)
        DrawZoneOutline(dc, m_nCurZone);
}

void CBottomDetailDlg::FillZone(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pts = ZonePoints(z);
    if (pts.empty())
        return;
    // The inner sensor of a four-cornered zone takes no part in the filled shape. At most four
    // points may remain, as c has room for no more.
    const int32_t inner = m_nZoneShape == 0 ? m_arrQuads[z].nInner : -1;
    ZPOINT c[4];
    int k = 0;
    for (int32_t p : pts)
        if (p != inner)
            c[k++] = {m_arrPoints[size_t(p)].nX, m_arrPoints[size_t(p)].nY};
    // The corners are put in order first, because a polygon drawn in stored order could cross
    // itself.
    if (k == 4)
        OrderQuadCorners(c);
    QPolygon poly;
    for (int i = 0; i < k; ++i) {
        const QPoint q = ToPixel(c[i].x, c[i].y);
        // Plot margin of 10 and 25, which leads to the middle of the sensor marker.
        poly << QPoint(q.x() + 10, q.y() + 25);
    }
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(Bgr(m_arrPoints[size_t(pts[0])].nColor));
    dc.drawPolygon(poly);
    dc.setBrush(Qt::NoBrush);
}

void CBottomDetailDlg::DrawZoneOutline(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pts = ZonePoints(z);
    if (pts.empty())
        return;
    std::vector<QPoint> c;
    bool replaced = false;
    for (int32_t p : pts) {
        const CLocalPoint& pt = m_arrPoints[size_t(p)];
        QPoint q = ToPixel(pt.nX, pt.nY);
        // During a corner drag m_nDragSensor holds a channel number, not an index, hence the
        // comparison with nChannel. The grabbed corner follows the mouse in the drawing only, and
        // the model keeps its point until release.
        if (m_bDragZonePoint && !replaced && pt.nChannel == m_nDragSensor) {
            q = ToPixel(m_ptDragMm.x(), m_ptDragMm.y());
            replaced = true;
        }
        c.emplace_back(q.x() + 10, q.y() + 25);
    }
    dc.setPen(QPen(Qt::white, 3));
    // The remainder closes the outline: with 3 points the lines are 0-1, 1-2 and 2-0.
    for (size_t i = 0; i < c.size(); ++i)
        dc.drawLine(c[i], c[(i + 1) % c.size()]);
    // With the diagonals all six pairs of the four points are joined, so the picture is the same
    // in whatever order they are stored.
    if (c.size() == 4) {
        dc.drawLine(c[0], c[2]);
        dc.drawLine(c[1], c[3]);
    }
}

void CBottomDetailDlg::OnLButtonDown(QPoint mouse)
{
    if (!m_bZoneEditor) {
        for (size_t i = 0; i < m_arrPoints.size(); ++i) {
            if (!HitTestSensor(int32_t(i), mouse))
                continue;
            DoDataExchange(1);
            m_bDragSensor = 1;
            m_pPicture->setCursor(Qt::PointingHandCursor);
            // The list is sorted by name, so the row is looked up by the point index kept as item
            // data.
            const int at = m_cbChannels->findData(int(i));
            if (at >= 0)
                m_cbChannels->setCurrentIndex(at);
            OnSelectSensor();
            // In a sensor drag this is an index into m_arrPoints, which OnMouseMove uses directly;
            // the corner drag below stores a channel number in the same member.
            m_nDragSensor = int32_t(i);
            DoDataExchange(0);
            return;
        }
        return;
    }
    if (ZoneCount() == 0)
        return;
    for (size_t i = 0; i < m_arrPoints.size(); ++i) {
        // Only corners of the current zone can be grabbed; a position of 0 means the sensor does
        // not belong to it.
        if (!HitTestSensor(int32_t(i), mouse) || GetPositionInCurrentZone(int32_t(i)) == 0)
            continue;
        m_bDragZonePoint = 1;
        m_pPicture->setCursor(Qt::PointingHandCursor);
        // The reverse of ToPixel with the margins taken off first: at scales of 0.6 and 0.4 and a
        // centre of 500, pixel (370, 145) gives (100, 200).
        m_ptDragMm = QPoint(RoundToInt((mouse.x() - 10) / m_dScaleX - m_dCentreX),
                            RoundToInt(m_dCentreY - (mouse.y() - 25) / m_dScaleY));
        m_nGrabbedPoint = int32_t(i);
        m_nDragSensor = m_arrPoints[i].nChannel;
        return;
    }
}

void CBottomDetailDlg::OnMouseMove(QPoint mouse)
{
    if (m_bDragSensor && m_nDragSensor >= 0 && size_t(m_nDragSensor) < m_arrPoints.size()) {
        const int32_t k = m_nDragSensor;
        const bool centre = k == m_nCentreSensor;
        double mx = mouse.x(), my = mouse.y();
        const double dx = (mx - 10) / m_dScaleX - m_dCentreX, dy = (my - 25) / m_dScaleY - m_dCentreY;
        const double q = dx * dx + dy * dy;
        const double ro = Ro(), r = R();
        double rho = 0;
        // The centre sensor is kept within the inner circle, the others in the ring between the
        // two circles. A rho of 0 means the mouse is already in the permitted area.
        if (!centre && q > ro * ro)
            rho = ro;
        else if ((centre && q > r * r) || (!centre && q < r * r))
            rho = r;
        // At the exact centre there is no direction to push along and f would be zero, so the
        // position is left as it is.
        if (rho > 0 && q > 0) {
            // The ratio of the actual distance to the permitted one; dividing by it moves the
            // point along its ray onto the circle. With radii 400 and 500, a ring sensor dragged
            // to (600, 800) has f = 2 and lands on (300, 400).
            const double f = std::sqrt(q / (rho * rho));
            mx = (mx - 10 - m_dCentreX * m_dScaleX) / f + m_dCentreX * m_dScaleX + 10;
            my = (my - 25 - m_dCentreY * m_dScaleY) / f + m_dCentreY * m_dScaleY + 25;
        }
        const int32_t X = RoundToInt((mx - 10) / m_dScaleX - m_dCentreX);
        const int32_t Y = RoundToInt(m_dCentreY - (my - 25) / m_dScaleY);
        // The model follows every mouse move, so the release has no position left to store.
        m_arrPoints[size_t(k)].nX = X;
        m_arrPoints[size_t(k)].nY = Y;
        m_nCoordX = m_nOffsetX = X;
        m_nCoordY = m_nOffsetY = Y;
        if (!centre) {
            const QPoint u = PointToUnrolled(X, Y, k);
            m_nCoordX = u.x();
            m_nCoordY = u.y();
            const QPoint o = OffsetsOf(k, m_cbReference->currentData().toInt());
            m_nOffsetX = o.x();
            m_nOffsetY = o.y();
        }
        DoDataExchange(0);
        Redraw();
        return;
    }
    if (m_bDragZonePoint) {
        const int w = m_pPicture->width(), h = m_pPicture->height();
        // The dragged corner is held inside the plot area, whose edges are the margins used in
        // DrawScheme.
        const int mx = std::min(std::max(mouse.x(), 10), w - 45);
        const int my = std::min(std::max(mouse.y(), 25), h - 30);
        m_ptDragMm = QPoint(RoundToInt((mx - 10) / m_dScaleX - m_dCentreX), RoundToInt(m_dCentreY - (my - 25) / m_dScaleY));
        Redraw();
        return;
    }
    bool over = false;
    // The hand appears only where a press would grab something: on any sensor normally, in the
    // zone editor only on corners of the current zone.
    for (size_t i = 0; i < m_arrPoints.size() && !over; ++i)
        over = HitTestSensor(int32_t(i), mouse) &&
               (!m_bZoneEditor || (ZoneCount() != 0 && GetPositionInCurrentZone(int32_t(i)) != 0));
    if (over)
        m_pPicture->setCursor(Qt::PointingHandCursor);
    else
        m_pPicture->unsetCursor();
}

void CBottomDetailDlg::OnLButtonUp(QPoint mouse)
{
    if (m_bDragSensor) {
        m_pPicture->unsetCursor();
        m_bDragSensor = 0;
        Enable(IDC_OFFX, true);
        Enable(IDC_OFFY, true);
        Enable(IDC_APPLY, true);
        DoDataExchange(0);
        return;
    }
    if (!m_bDragZonePoint)
        return;
    m_pPicture->unsetCursor();
    // Cleared before the redraw, so the outline returns to the stored points.
    m_bDragZonePoint = 0;
    for (size_t j = 0; j < m_arrPoints.size(); ++j) {
        if (!HitTestSensor(int32_t(j), mouse))
            continue;
        // Dropping the corner on a sensor puts that sensor in the grabbed one's place in the zone.
        // A release over no sensor changes nothing, and the first hit wins when markers overlap.
        MoveCurrentCorner(GetPositionInCurrentZone(m_nGrabbedPoint), int32_t(j));
        break;
    }
    Redraw();
    ShowCurrentZone();
}

void CBottomDetailDlg::LayoutPicture()
{
    if (!m_pPicture)
        return;
    const QPoint origin = m_pPicture->mapTo(this, QPoint(0, 0));
    int w = std::max(width() - 10 - origin.x(), 120);
    int h = std::max(height() - 10 - origin.y(), 120);
    const QSize room = PictureRoom(m_pPicture); // never past the room the dialog leaves it
    // Applied after the minimum of 120, so in a small dialog the picture may become smaller than
    // that.
    w = std::min(w, room.width());
    h = std::min(h, room.height());
    // Keeps the picture square by the shorter side: 600 by 400 becomes 400 by 400, and both axes
    // get the same scale.
    if (m_Options.m_nSchemeOpt1) {
        if (h > w)
            h = w;
        else
            w = h;
    }
    m_pPicture->setFixedSize(w, h);
    // Has to follow the new size, which RecalcScale reads from the widget; with an old scale
    // drawing and hit tests would not fit the picture.
    RecalcScale();
    Redraw();
}

void CBottomDetailDlg::resizeEvent(QResizeEvent* event)
{
    CIdDialog::resizeEvent(event);
    LayoutPicture();
}

void CBottomDetailDlg::showEvent(QShowEvent* event)
{
    CIdDialog::showEvent(event);
    LayoutPicture();
}
