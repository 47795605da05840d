/*
 * Holds what the vessel dialogs of different shapes share: placing sensors and belts by fields or
 * mouse, and editing the location zones between them. TakeVesselGroup copies a group into the
 * members and GiveVesselGroup builds the result. In between, m_arrPoints, the zone arrays and
 * m_arrBeltPos are the working state, and DoDataExchange moves values between members and
 * controls. Handlers usually store the controls first, change the state, then show and repaint.
 * Channel list data below m_nSensors is a sensor position; from m_nSensors on it is a belt.
 */
#include "3DVolumeDetailDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/setup/ConfirmCutoff.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/ShiftDlg.h"
#include "location/setup/ZoneSelectDlg.h"
#include "platform/MsgBox.h"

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

#include <algorithm>
#include <cstdlib>

using namespace schemes;

using namespace vesselctl;

namespace
{

// The lowest byte is red and the third is blue: 0x804020 gives red 0x20, green 0x40 and blue 0x80.
// The highest byte is ignored.
QColor Bgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// ---- picture ------------------------------------------------------------------------------------------

// ---- frame ----------------------------------------------------------------------------------------------

C3DVolumeDetailDlg::C3DVolumeDetailDlg(QWidget* parent) : CSchemeDlg(parent), m_FilterDlg(this)
{
    auto* top = new QVBoxLayout(this);
    QGridLayout* pos = AddVesselControls(top);
    m_cbChannels = Ctl<QComboBox>(IDC_CHANNELS);
    m_cbReference = Ctl<QComboBox>(IDC_REFERENCE);
    Enable(IDC_PAE_L, false);
    Enable(IDC_PAE, false);
    Enable(IDC_DIRECTION, false);
    m_cbExchange = Add(IDC_EXCHANGE, new QComboBox(Control(IDC_POS_BOX)));
    // As wide as a channel name whatever it holds: it is filled after the dialog opened.
    m_cbExchange->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbExchange->setMinimumContentsLength(6);
    // ShowVesselCoords brings it up when a belt is chosen and hides it again for a sensor.
    m_cbExchange->hide();
    pos->addWidget(m_cbExchange, 1, 2);
    // A belt shows the exchange list and only its axial coordinate: every box keeps its size.
    KeepRoomWhenHidden({IDC_EXCHANGE, IDC_OFFX, IDC_OFFY, IDC_X, IDC_Y, IDC_OFFX_L, IDC_OFFY_L, IDC_X_L, IDC_Y_L});

    m_pPicture = Add(IDC_PICTURE, new CSchemeCanvas(this));
    m_pPicture->Follow(*this);
    AddPicture(top, m_pPicture, QSize(600, 300));

    connect(Ctl<QCheckBox>(IDC_AUTO), &QCheckBox::clicked, this, [this] { DoDataExchange(1); });
    connect(m_cbChannels, &QComboBox::activated, this, [this] { ShowSensorCoords(); });
    connect(m_cbReference, &QComboBox::activated, this, [this] { ShowSensorCoords(); });
    connect(m_cbExchange, &QComboBox::activated, this, &C3DVolumeDetailDlg::OnChannelExchange);
    connect(Ctl<QPushButton>(IDC_EDITOR), &QPushButton::clicked, this,
            &C3DVolumeDetailDlg::OnToggleZoneEditor);
    connect(Ctl<QPushButton>(IDC_PREV), &QPushButton::clicked, this, &C3DVolumeDetailDlg::OnPrevZone);
    connect(Ctl<QPushButton>(IDC_NEXT), &QPushButton::clicked, this, &C3DVolumeDetailDlg::OnNextZone);
    connect(Ctl<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, &C3DVolumeDetailDlg::OnDeleteZone);
    connect(Ctl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, &C3DVolumeDetailDlg::OnAddZones);
    connect(Ctl<QRadioButton>(IDC_QUADS), &QRadioButton::clicked, this, &C3DVolumeDetailDlg::OnZoneShape);
    connect(Ctl<QRadioButton>(IDC_TRIADS), &QRadioButton::clicked, this, &C3DVolumeDetailDlg::OnZoneShape);
    connect(Ctl<QPushButton>(IDC_NEW), &QPushButton::clicked, this, [this] { CreateZones(); });
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, [this] { RunLocationFilter(); });
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &C3DVolumeDetailDlg::OnOptions);
    connect(Ctl<QPushButton>(IDC_SHIFT), &QPushButton::clicked, this, &C3DVolumeDetailDlg::OnShift);
}

// ---- copy in and out ------------------------------------------------------------------------------------------

void C3DVolumeDetailDlg::TakeVesselGroup(const CGroup& g, uint32_t systemChannels)
{
    TakeGroup(g);
    m_nLength = g.m_nLength;
    m_nWidth = g.m_nWidth;
    m_nBeltCount = g.m_nRowSensors;
    m_nShiftX = g.m_aSchemeOffset[0];
    m_nShiftY = g.m_aSchemeOffset[1];
    // A negative value is raised to 0 before the cast; -1 would otherwise become 4294967295.
    m_nCutoff = uint32_t(std::max(g.m_nCutoffZone, 0));
    m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    m_nSensorSize = g.m_nSensorSize;
    // Keeps a copy of the whole group, which the options dialog edits and from which
    // GiveVesselGroup starts.
    m_Options = g;
    CSchemeBundles::FillFilter(m_FilterDlg, g, 2, systemChannels);
    m_bFilterConfirmed = 0;
}

// Builds the result in layers, each overwriting the one before: the edited options, the scheme's
// results, the fields of this dialog, the filter, and last the geometry of g. Moving the geometry
// up would let an earlier layer's values through.
CGroup C3DVolumeDetailDlg::GiveVesselGroup(const CGroup& g) const
{
    // The options as the additional-options dialog left them, then the scheme's results.
    CGroup out = m_Options;
    GiveGroup(out);
    out.m_nVelocity = int32_t(m_nVelocity);
    out.m_nSensorSize = m_nSensorSize;
    out.m_nCutoffZone = int32_t(m_nCutoff);
    out.m_aSchemeOffset = {m_nShiftX, m_nShiftY};
    // Without confirmation the filter values already in m_Options stand.
    if (m_bFilterConfirmed)
        CSchemeBundles::TakeFilter(m_FilterDlg, out);
    // The geometry is the channel selection's and the set-up's; what the dialog changes of it for
    // its own drawing never goes back.
    out.m_nLength = g.m_nLength;
    out.m_nWidth = g.m_nWidth;
    out.m_nRowSensors = g.m_nRowSensors;
    out.m_nSchemeVariant = g.m_nSchemeVariant;
    out.m_nChannels = g.m_nChannels;
    return out;
}

// ---- what the shapes share -------------------------------------------------------------------------------------

QPoint C3DVolumeDetailDlg::SurfacePoint(int32_t pos) const
{
    // A position outside the array yields (0, 0), which is also a valid point, so a caller that
    // must tell them apart checks the range itself.
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return {};
    return {m_arrPoints[size_t(pos)].nX, m_arrPoints[size_t(pos)].nY};
}

// Entry 0 of the reference list is the origin, which lies at the shift. Any other entry gives that
// sensor's surface point, and an unusable position falls back to the origin.
QPoint C3DVolumeDetailDlg::ReferencePoint() const
{
    const int r = m_cbReference->currentIndex();
    if (r > 0) {
        const int pos = m_cbReference->itemData(r).toInt();
        if (pos >= 0 && size_t(pos) < m_arrPoints.size())
            return SurfacePoint(pos);
    }
    return {m_nShiftX, m_nShiftY};
}

// Fills the coordinate fields for the chosen channel entry, which may be a sensor or a belt. With
// no valid entry, X and Y stay 0 and the fields show that point against the reference and the
// shift.
void C3DVolumeDetailDlg::ShowVesselCoords(int64_t beltTolerance)
{
    // Takes over what the user has typed elsewhere; the closing DoDataExchange(0) would otherwise
    // overwrite it.
    DoDataExchange(1);
    const QPoint ref = ReferencePoint();
    const int s = m_cbChannels->currentData().isValid() ? m_cbChannels->currentData().toInt() : -1;
    const bool vertical = m_bVertical != 0;
    int32_t X = 0, Y = 0;
    if (s >= 0 && uint32_t(s) < m_nSensors && size_t(s) < m_arrPoints.size()) {
        const QPoint p = SurfacePoint(s);
        X = p.x();
        Y = p.y();
        m_strChannelText = ChannelName(m_arrPoints[size_t(s)].nChannel, 0);
        // Shows all the fields again, as a belt chosen earlier may have hidden one axis.
        for (int id : {IDC_OFFX, IDC_OFFY, IDC_X, IDC_Y, IDC_OFFX_L, IDC_OFFY_L, IDC_X_L, IDC_Y_L})
            Control(id)->setVisible(true);
        SetText(IDC_CHAN_L, zk::LoadString(schemes::IDS_CYL_CHANNEL));
        m_cbExchange->hide();
    } else if (s >= 0 && size_t(s - int(m_nSensors)) < m_arrBeltPos.size()) {
        // With 12 sensors, data 14 is belt index 2 and is labelled with number 3.
        const size_t b = size_t(s) - m_nSensors;
        const int32_t axial = int32_t(m_arrBeltPos[b]);
        (vertical ? Y : X) = axial;
        // The direction round the vessel has no meaning for a whole belt.
        for (int id : {IDC_OFFX, IDC_X, IDC_OFFX_L, IDC_X_L})
            Control(id)->setVisible(!vertical);
        // The axis of a vertical vessel runs along Y, so only the Y fields remain; for a
        // horizontal one only the X fields do.
        for (int id : {IDC_OFFY, IDC_Y, IDC_OFFY_L, IDC_Y_L})
            Control(id)->setVisible(vertical);
        m_strChannelText = m_strBeltPrefix + QString::number(b + 1);
        SetText(IDC_CHAN_L, zk::LoadString(schemes::IDS_CYL_BELT_FIRST));
        m_cbExchange->show();
        m_cbExchange->clear();
        auto axialOf = [&](size_t i) {
            const QPoint p = SurfacePoint(int32_t(i));
            return int64_t(vertical ? p.y() : p.x());
        };
        // The current channel: that of the seam copy nearest to the belt.
        int64_t best = -1;
        // Looks only at points after the sensors. The strict comparison keeps the first of two
        // equally near ones, and with no such points m_nCurChannel keeps its value.
        for (size_t i = m_nSensors; i < m_arrPoints.size(); ++i) {
            const int64_t d = std::llabs(axialOf(i) - axial);
            if (best < 0 || d < best) {
                best = d;
                m_nCurChannel = m_arrPoints[i].nChannel;
            }
        }
        // Offers the sensors lying on this belt, limits included: with the belt at 500 and a
        // tolerance of 10, axial positions 490 to 510 qualify.
        for (uint32_t i = 0; i < m_nSensors && i < m_arrPoints.size(); ++i) {
            if (std::llabs(axialOf(i) - axial) > beltTolerance)
                continue;
            const CLocalPoint& p = m_arrPoints[i];
            m_cbExchange->addItem(ChannelName(p.nChannel, 0), p.nChannel);
            if (p.nChannel == m_nCurChannel)
                m_cbExchange->setCurrentIndex(m_cbExchange->count() - 1);
        }
    }
    // Offsets count from the reference point, coordinates from the shift. With shift 100, a
    // reference at 300 and a sensor at 350, the offset is 50 and the coordinate 250.
    m_nOffsetX = X - ref.x();
    m_nOffsetY = Y - ref.y();
    m_nSensorX = X - m_nShiftX;
    m_nSensorY = Y - m_nShiftY;
    DoDataExchange(0);
}

void C3DVolumeDetailDlg::RefuseApply()
{
    // Puts the stored position back into the fields before the message appears, so the refused
    // input is gone when it closes.
    ShowSensorCoords();
    platform::MessageBox(zk::LoadString(schemes::IDS_INPUT_ERROR), zk::LoadString(schemes::IDS_INPUT_ERROR),
                         MB_OK | MB_ICONWARNING);
}

void C3DVolumeDetailDlg::AfterApply()
{
    if (m_bAuto) {
        const int e = m_cbChannels->currentIndex();
        // The reference list has the origin in front, so channel entry e is reference entry e + 1.
        // The sensor just placed becomes the reference for the next one.
        if (e + 1 < m_cbReference->count())
            m_cbReference->setCurrentIndex(e + 1);
        // Steps through the sensors only. With 4 sensors, entry 2 goes on to 3, while entry 3 and
        // any belt go back to 0.
        m_cbChannels->setCurrentIndex(uint32_t(e) + 2 <= m_nSensors ? e + 1 : 0);
    }
    OnSensorsMoved();
    RefreshBeltItems();
    ShowSensorCoords();
    if (m_pPicture)
        m_pPicture->update();
}

// Called once a new set of zones exists. The cut-off is replaced by the one these zones require.
void C3DVolumeDetailDlg::AfterZonesCreated()
{
    m_strZoneText.clear();
    m_nCutoff = GetRequiredCutoff();
    // Must come before ShowCurrentZone, which stores the controls first and would read the old
    // cut-off back from its field.
    DoDataExchange(0);
    ShowCurrentZone();
    EnableZoneEditor(m_bZoneEditor != 0);
    if (m_pPicture)
        m_pPicture->update();
}

void C3DVolumeDetailDlg::ShowDraggedSensor(int32_t X, int32_t Y)
{
    const QPoint ref = ReferencePoint();
    // A channel entry that is its own reference has offset 0 by definition, wherever the mouse has
    // taken it.
    if (m_cbReference->currentIndex() != m_cbChannels->currentIndex() + 1) {
        m_nOffsetX = X - ref.x();
        m_nOffsetY = Y - ref.y();
    } else {
        m_nOffsetX = m_nOffsetY = 0;
    }
    m_nSensorX = X - m_nShiftX;
    m_nSensorY = Y - m_nShiftY;
    DoDataExchange(0);
    m_pPicture->setCursor(Qt::PointingHandCursor);
    m_pPicture->update();
}

void C3DVolumeDetailDlg::ShowDraggedCorner(QPoint p)
{
    m_nDragX = p.x();
    m_nDragY = p.y();
    m_pPicture->setCursor(Qt::PointingHandCursor);
    m_pPicture->update();
}

// Returns true when the mouse is over a sensor, the first hit winning. Copies beyond m_nSensors
// are not tested.
bool C3DVolumeDetailDlg::HoverSensors(QPoint mouse)
{
    for (uint32_t i = 0; i < m_nSensors && i < m_arrPoints.size(); ++i)
        if (HitTestSensor(int32_t(i), mouse)) {
            m_bHover = 1;
            // A sensor takes precedence over a belt. With the belt index left set, a press would
            // start a belt drag as well.
            m_nHoverBelt = -1;
            m_pPicture->setCursor(Qt::PointingHandCursor);
            return true;
        }
    // The cursor is released only when leaving a hovered point, so moves over empty space leave
    // other cursors alone.
    if (m_bHover) {
        m_pPicture->unsetCursor();
        m_bHover = 0;
    }
    return false;
}

void C3DVolumeDetailDlg::HoverBelts(QPoint mouse, const std::function<bool(int32_t)>& nearBelt)
{
    const bool inside = m_pPicture->rect().contains(mouse);
    for (size_t i = 0; i < m_arrBeltPos.size(); ++i) {
        if (nearBelt(int32_t(m_arrBeltPos[i])) && inside) {
            // The first belt found stays the hovered one until the mouse is near no belt or
            // reaches a sensor. OnLButtonDown and OnLButtonUp use this index to know which belt is
            // dragged.
            if (m_nHoverBelt < 0)
                m_nHoverBelt = int32_t(i);
            m_pPicture->setCursor(m_bVertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
            return;
        }
    }
    if (m_nHoverBelt >= 0) {
        m_pPicture->unsetCursor();
        m_nHoverBelt = -1;
    }
}

void C3DVolumeDetailDlg::HoverZoneCorners(const std::function<bool(int32_t)>& hits)
{
    if (m_nZoneCount == 0)
        return;
    // Covers all points, not just the sensors, since a zone corner may be a point beyond
    // m_nSensors. A corner code of 0 means the point is not part of the current zone.
    for (uint32_t i = 0; i < m_nPointCount && i < m_arrPoints.size(); ++i)
        if (hits(int32_t(i)) && CornerOfCurrentZone(int32_t(i)) != 0) {
            m_bHover = 1;
            m_pPicture->setCursor(Qt::PointingHandCursor);
            return;
        }
    if (m_bHover) {
        m_pPicture->unsetCursor();
        m_bHover = 0;
    }
}

void C3DVolumeDetailDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_VESSEL_CAPTION));
    SetVesselTexts();
    m_Units.Update();
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_OFFX), Ctl<QLineEdit>(IDC_OFFY), Ctl<QLineEdit>(IDC_X),
                          Ctl<QLineEdit>(IDC_Y)};
    // Edits and values are matched by index, so both lists must keep the same order.
    m_Units.m_arrValues = {&m_nOffsetX, &m_nOffsetY, &m_nSensorX, &m_nSensorY};
    // The cut-off label is relabelled here, although its field belongs to m_CutUnits, which has no
    // labels of its own.
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_CUTOFF_L), Ctl<QLabel>(IDC_OFFX_L), Ctl<QLabel>(IDC_OFFY_L),
                            Ctl<QLabel>(IDC_X_L),      Ctl<QLabel>(IDC_Y_L),    Ctl<QLabel>(IDC_PAE_L)};
    m_Units.RelabelStatics();
    m_CutUnits.Update();
    m_CutUnits.m_arrEdits = {Ctl<QLineEdit>(IDC_CUTOFF)};
    m_CutUnits.m_arrValues = {&m_nCutoff};
    ReserveLabelWidth(IDC_CHAN_L, {zk::LoadString(IDS_CYL_CHANNEL), zk::LoadString(IDS_CYL_BELT_FIRST)});
    DoDataExchange(0);
    // Must be loaded before the channel lists are filled, because every belt name starts with it.
    m_strBeltPrefix = zk::LoadString(IDS_VOLD_BELT);
    m_bSensorDrag = m_bCornerDrag = m_bZoneEditor = m_bHover = m_bBeltDrag = 0;
    // -1 stands for no belt; 0 would be the first one.
    m_nHoverBelt = -1;
    m_nCurZone = 0;
    EnableZoneEditor(false);
    SetCheck(IDC_EDITOR, 0);
    m_nPointsPerZone = m_nZoneShape == 0 ? 4 : 3;
}

// Showing always succeeds. Storing returns false when the image size or velocity is refused; the
// check box and zone shape are taken over even then.
bool C3DVolumeDetailDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_IMAGE, m_nSensorSize);
        ShowInt(IDC_VELOCITY, m_nVelocity);
        SetText(IDC_ZONE, m_strZoneText);
        SetText(IDC_CHAN, m_strChannelText);
        ShowInt(IDC_COUNT, m_nZoneCount);
        SetCheck(IDC_AUTO, m_bAuto ? 1 : 0);
        SetCheck(IDC_QUADS, m_nZoneShape == 0 ? 1 : 0);
        SetCheck(IDC_TRIADS, m_nZoneShape == 1 ? 1 : 0);
        m_ShownCoords.Exchange(m_Units, 0);
        m_ShownCutoff.Exchange(m_CutUnits, 0, true);
        return true;
    }
    int64_t v = 0;
    bool ok = SaveInt(IDC_IMAGE, 0, 1000, &v);
    if (ok)
        m_nSensorSize = int32_t(v);
    // Read only if the image size was accepted, so a single pass refuses at most one of the two.
    if (ok && (ok = SaveInt(IDC_VELOCITY, 0, 10000, &v)))
        m_nVelocity = uint32_t(v);
    m_bAuto = IsChecked(IDC_AUTO) ? 1 : 0;
    if (IsChecked(IDC_QUADS))
        m_nZoneShape = 0;
    else if (IsChecked(IDC_TRIADS))
        m_nZoneShape = 1;
    // After a refusal the length members keep their values and stay out of step with the fields
    // until a later store succeeds.
    if (ok) {
        m_ShownCoords.Exchange(m_Units, 1);
        m_ShownCutoff.Exchange(m_CutUnits, 1, true);
    }
    return ok;
}

QString C3DVolumeDetailDlg::ChannelName(int32_t channel, int32_t suffix) const
{
    return SetupEnv().ChanName(uint32_t(channel), uint32_t(std::max(suffix, 0)));
}

// Builds both lists so that their entries stay in step: sensors sorted by name, then belts. For
// sensors A and B the reference list reads origin, A, B.
void C3DVolumeDetailDlg::FillChannelLists()
{
    m_cbReference->clear();
    m_cbReference->addItem(zk::LoadString(IDS_VOLD_ORIGIN), -1);
    m_cbChannels->clear();
    std::vector<std::pair<QString, int>> items;
    for (uint32_t i = 0; i < m_nSensors && i < m_arrPoints.size(); ++i)
        items.emplace_back(ChannelName(m_arrPoints[i].nChannel, 0), int(i));
    // Sorting is by name, so a row is not a sensor position; the item data carries the position.
    // Equal names keep their position order.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, data] : items)
        m_cbChannels->addItem(text, data);
    for (size_t b = 0; b < m_arrBeltPos.size(); ++b)
        m_cbChannels->addItem(m_strBeltPrefix + QString::number(b + 1), int(m_nSensors + b));
    const QString ref = zk::LoadString(IDS_VOLD_CHANNEL_REF);
    // Stops at the sensor count, so belts are never offered as a reference. AfterApply relies on
    // the shift by one entry.
    for (int j = 0; j < int(m_nSensors) && j < m_cbChannels->count(); ++j)
        m_cbReference->insertItem(j + 1, QString(ref).replace(QStringLiteral("%s"), m_cbChannels->itemText(j)),
                                  m_cbChannels->itemData(j));
    m_cbChannels->setCurrentIndex(0);
    m_cbReference->setCurrentIndex(0);
    ShowSensorCoords();
}

// Rebuilds only the belt entries and keeps the choice by its data, not its row. With 12 sensors, a
// chosen third belt has data 14; if just two belts remain, the first entry is chosen instead.
void C3DVolumeDetailDlg::RefreshBeltItems()
{
    const QVariant remembered = m_cbChannels->currentData();
    // Runs backwards because removing an entry moves the later ones down.
    for (int i = m_cbChannels->count() - 1; i >= 0; --i)
        if (m_cbChannels->itemData(i).toInt() >= int(m_nSensors))
            m_cbChannels->removeItem(i);
    for (size_t b = 0; b < m_arrBeltPos.size(); ++b)
        m_cbChannels->addItem(m_strBeltPrefix + QString::number(b + 1), int(m_nSensors + b));
    m_cbChannels->setCurrentIndex(0);
    const int found = m_cbChannels->findData(remembered);
    if (found >= 0)
        m_cbChannels->setCurrentIndex(found);
    ShowSensorCoords();
}

void C3DVolumeDetailDlg::DrawSensor(QPainter& dc, const CLocalPoint& point, int32_t suffix)
{
    const QPoint p = ToPixel(point.nX, point.nY);
    dc.save();
    dc.setBrush(Bgr(point.nColor));
    dc.drawEllipse(QRect(p.x() + 5, p.y() + 20, 10, 10));
    dc.setBrush(Qt::NoBrush);
    const QFontMetrics fm(dc.font());
    // drawText places the baseline, so adding the ascent puts the top of the text 2 pixels below
    // the point.
    dc.drawText(p.x() + 5, p.y() + 2 + fm.ascent(), ChannelName(point.nChannel, suffix));
    dc.restore();
}

void C3DVolumeDetailDlg::Redraw()
{
    if (!m_pPicture)
        return;
    const QSize size = m_pPicture->size();
    // The image is reallocated only when the size differs; LayoutPicture empties it, which forces
    // a new one at the next drawing.
    if (m_Bitmap.size() != size)
        m_Bitmap = QImage(size, QImage::Format_RGB32);
    m_Bitmap.fill(Qt::white);
    QPainter dc(&m_Bitmap);
    DrawScheme(dc);
}

// Fits the picture into the space right of and below its corner, less a 10 pixel margin. The
// minimum of 50 gives way if PictureRoom reports less.
void C3DVolumeDetailDlg::LayoutPicture()
{
    if (!m_pPicture)
        return;
    const QRect client = rect();
    const QPoint origin = m_pPicture->mapTo(this, QPoint(0, 0));
    int w = std::max(client.right() - 10 - origin.x(), 50);
    int h = std::max(client.bottom() - 10 - origin.y(), 50);
    const QSize room = PictureRoom(m_pPicture); // never past the room the dialog leaves it
    w = std::min(w, room.width());
    h = std::min(h, room.height());
    // Keeps the proportions of the surface when the option is on; the width test also avoids a
    // division by zero. For 4000 by 1000 the ratio is 4: a space of 800 by 300 becomes 800 by 200,
    // and 800 by 100 becomes 400 by 100.
    if (m_Options.m_nSchemeOpt1 && m_nWidth > 0) {
        const double a = double(m_nLength) / m_nWidth;
        if (h * a >= w)
            h = RoundToInt(w / a);
        else
            w = RoundToInt(h * a);
    }
    m_pPicture->setFixedSize(w, h);
    RecalcScale();
    m_Bitmap = QImage();
    m_pPicture->update();
}

void C3DVolumeDetailDlg::resizeEvent(QResizeEvent* event)
{
    CIdDialog::resizeEvent(event);
    LayoutPicture();
}

void C3DVolumeDetailDlg::showEvent(QShowEvent* event)
{
    CIdDialog::showEvent(event);
    LayoutPicture();
}

// ---- zone editor ---------------------------------------------------------------------------------------------

void C3DVolumeDetailDlg::EnableZoneEditor(bool on)
{
    // Placing sensors and editing zones exclude each other, so the two sets of controls are
    // switched in opposite directions.
    for (int id : {int(IDC_OFFX), int(IDC_OFFY), int(IDC_CHANNELS), int(IDC_REFERENCE), int(IDC_AUTO), int(IDC_APPLY)})
        Enable(id, !on);
    for (int id : {int(IDC_NEW), int(IDC_PREV), int(IDC_NEXT), int(IDC_ADD), int(IDC_TRIADS), int(IDC_QUADS)})
        Enable(id, on);
    // Depends on the zone count too, which is why code that adds or removes zones calls this
    // function again.
    Enable(IDC_DELETE, on && m_nZoneCount != 0);
}

// Stores the controls before changing the zone text, so the closing exchange does not undo typed
// values. Without zones it returns before repainting, and callers then repaint themselves.
void C3DVolumeDetailDlg::ShowCurrentZone()
{
    if (m_nZoneCount == 0)
        return;
    DoDataExchange(1);
    m_strZoneText = CurrentZoneText([this](int32_t ch, int32_t suffix) { return ChannelName(ch, suffix); });
    DoDataExchange(0);
    if (m_pPicture)
        m_pPicture->update();
}

void C3DVolumeDetailDlg::OnToggleZoneEditor()
{
    const bool on = !m_bZoneEditor;
    SetCheck(IDC_EDITOR, on ? 1 : 0);
    m_bZoneEditor = on ? 1 : 0;
    if (on)
        ShowCurrentZone();
    else if (m_pPicture)
        m_pPicture->update();
    EnableZoneEditor(on);
}

void C3DVolumeDetailDlg::OnPrevZone()
{
    PrevZone();
    ShowCurrentZone();
}

void C3DVolumeDetailDlg::OnNextZone()
{
    NextZone();
    ShowCurrentZone();
}

void C3DVolumeDetailDlg::OnDeleteZone()
{
    DoDataExchange(1);
    DeleteCurrentZone();
    m_strZoneText.clear();
    DoDataExchange(0);
    if (m_nZoneCount > 0)
        ShowCurrentZone();
    else if (m_pPicture)
        m_pPicture->update();
    EnableZoneEditor(m_bZoneEditor != 0);
}

void C3DVolumeDetailDlg::OnZoneShape()
{
    // Clicking the shape already chosen also reports a click. Comparing with the old value avoids
    // making all zones anew and losing manual changes.
    const int32_t before = m_nZoneShape;
    DoDataExchange(1);
    if (m_nZoneShape == before)
        return;
    // Quads have four corners and triads three; the number must match the shape before the zones
    // are created.
    m_nPointsPerZone = m_nZoneShape == 0 ? 4 : 3;
    CreateZones();
}

// Hands the dialog the existing zones of the current shape along with the admissible ones. Nothing
// changes unless it is accepted.
void C3DVolumeDetailDlg::OnAddZones()
{
    CZoneSelectDlg dlg(this);
    dlg.m_bTriads = m_nZoneShape;
    dlg.m_nBoundary = int32_t(m_nSensors);
    // The end is limited to the array, so a point count larger than it cannot run past the end.
    dlg.m_aPoints.assign(m_arrPoints.begin(), m_arrPoints.begin() + std::min<size_t>(m_nPointCount, m_arrPoints.size()));
    dlg.m_nSchemeKind = 2;
    dlg.m_fnTriadOnOneSide = [this](const CTriad& t) { return IsTriadOnOneSide(t); };
    dlg.m_fnQuadOnOneSide = [this](const CQuad& q) { return IsQuadOnOneSide(q); };
    if (m_nZoneShape == 0) {
        dlg.m_aQuads = m_arrQuads;
        dlg.m_aAllowedQuads = AdmissibleQuads();
        dlg.m_nAllowed = int32_t(dlg.m_aAllowedQuads.size());
    } else {
        dlg.m_aTriads = m_arrTriads;
        dlg.m_aAllowedTriads = AdmissibleTriads();
        dlg.m_nAllowed = int32_t(dlg.m_aAllowedTriads.size());
    }
    dlg.m_nZones = int32_t(m_nZoneCount);
    if (dlg.DoModal() != IDOK)
        return;
    DoDataExchange(1);
    SetZones(dlg.m_aTriads, dlg.m_aQuads);
    m_strZoneText.clear();
    DoDataExchange(0);
    if (m_nZoneCount > 0)
        ShowCurrentZone();
    else if (m_pPicture)
        m_pPicture->update();
    EnableZoneEditor(m_bZoneEditor != 0);
}

// Gives 0 when there is no current zone, which also keeps the index inside the zone array. ZoneHit
// then falls back to the plain sensor test.
int C3DVolumeDetailDlg::CurrentSideClass() const
{
    if (m_nCurZone >= m_nZoneCount)
        return 0;
    return m_nZoneShape == 0 ? ClassifyQuad(m_arrQuads[m_nCurZone]) : ClassifyTriad(m_arrTriads[m_nCurZone]);
}

// The side class selects the hit test: 1 and 3 use point A, 2 and 4 use point B, and anything else
// uses the sensor itself.
bool C3DVolumeDetailDlg::ZoneHit(int32_t pos, QPoint mouse, int sideClass)
{
    if (sideClass == 1 || sideClass == 3)
        return HitTestZonePointA(pos, mouse);
    if (sideClass == 2 || sideClass == 4)
        return HitTestZonePointB(pos, mouse);
    return HitTestSensor(pos, mouse);
}

// ---- mouse -----------------------------------------------------------------------------------------------------

void C3DVolumeDetailDlg::OnLButtonDown(QPoint mouse)
{
    if (m_bZoneEditor && m_nZoneCount != 0) {
        const int cls = CurrentSideClass();
        for (uint32_t i = 0; i < m_nPointCount; ++i) {
            if (!ZoneHit(int32_t(i), mouse, cls) || CornerOfCurrentZone(int32_t(i)) == 0)
                continue;
            m_bCornerDrag = 1;
            const QPoint mm = FromPixel(mouse.x(), mouse.y());
            m_nDragX = mm.x();
            m_nDragY = mm.y();
            // Holds the position in m_arrPoints, not the corner number; OnLButtonUp translates it
            // when the mouse is released.
            m_nDragCorner = int32_t(i);
            // Carries a channel number during a corner drag but a sensor position during a sensor
            // drag, so the drag flags decide how to read it.
            m_nDragEntry = m_arrPoints[i].nChannel;
            m_nDragCornerCode = m_arrPoints[i].nImage;
            ShowCurrentZone();
            break;
        }
    } else if (!m_bZoneEditor) {
        for (uint32_t i = 0; i < m_nPointCount && i < m_nSensors; ++i) {
            if (!HitTestSensor(int32_t(i), mouse))
                continue;
            DoDataExchange(1);
            m_bSensorDrag = 1;
            // Selects the grabbed sensor in the list, so that the coordinate fields follow the one
            // being dragged.
            const int found = m_cbChannels->findData(int(i));
            if (found >= 0)
                m_cbChannels->setCurrentIndex(found);
            ShowSensorCoords();
            m_nDragEntry = int32_t(i);
            DoDataExchange(0);
            break;
        }
    }
    // HoverSensors clears the belt index over a sensor, so this normally starts only away from
    // one. Belt index 2 with 12 sensors is found under data 14.
    if (m_nHoverBelt >= 0) {
        m_bBeltDrag = 1;
        const int found = m_cbChannels->findData(int(m_nSensors) + m_nHoverBelt);
        if (found >= 0)
            m_cbChannels->setCurrentIndex(found);
        ShowSensorCoords();
    }
    if (m_pPicture && (m_bCornerDrag || m_bSensorDrag || m_bBeltDrag))
        m_pPicture->setCursor(m_bBeltDrag ? (m_bVertical ? Qt::SizeVerCursor : Qt::SizeHorCursor)
                                          : Qt::PointingHandCursor);
}

void C3DVolumeDetailDlg::OnLButtonUp(QPoint mouse)
{
    if (m_pPicture)
        m_pPicture->unsetCursor();
    if (m_bCornerDrag) {
        m_bCornerDrag = 0;
        const int cls = CurrentSideClass();
        for (uint32_t j = 0; j < m_nPointCount; ++j) {
            // The first point hit takes the corner. If the mouse is released over none, the loop
            // ends and the zone stays as it was.
            if (!ZoneHit(int32_t(j), mouse, cls))
                continue;
            MoveCurrentCorner(CornerOfCurrentZone(m_nDragCorner), int32_t(j));
            break;
        }
        if (m_pPicture)
            m_pPicture->update();
        ShowCurrentZone();
    }
    if (m_bSensorDrag) {
        m_bSensorDrag = 0;
        // The zones are not remade here; OnOK asks about zones that the moved sensors left behind.
        OnSensorsMoved();
        RefreshBeltItems();
        if (m_pPicture)
            m_pPicture->update();
        DoDataExchange(0);
    }
    if (m_bBeltDrag) {
        m_bBeltDrag = 0;
        if (m_nHoverBelt >= 0 && size_t(m_nHoverBelt) < m_arrBeltPos.size()) {
            // MoveBelt needs the old position to find the belt, so the array entry is overwritten
            // only afterwards.
            MoveBelt(m_arrBeltPos[size_t(m_nHoverBelt)], m_nDragBeltPos);
            m_arrBeltPos[size_t(m_nHoverBelt)] = m_nDragBeltPos;
        }
        RefreshBeltItems();
        if (m_pPicture)
            m_pPicture->update();
    }
}

// ---- exchanges and doors ---------------------------------------------------------------------------------------

void C3DVolumeDetailDlg::OnChannelExchange()
{
    const int32_t c = m_cbExchange->currentData().toInt();
    const int32_t p = m_nCurChannel;
    if (c == p)
        return;
    // ExchangeChannels returns the positions whose channel changed. Each then takes the colour of
    // its new channel and has its images refreshed.
    for (int32_t b : ExchangeChannels(p, c)) {
        CLocalPoint& pt = m_arrPoints[size_t(b)];
        pt.nColor = int32_t(SetupEnv().ChanColor(uint32_t(pt.nChannel)));
        // Only sensors have an entry in the channel list; points after them need no new text.
        if (uint32_t(b) < m_nSensors) {
            const int at = m_cbChannels->findData(b);
            if (at >= 0)
                m_cbChannels->setItemText(at, ChannelName(pt.nChannel, 0));
        }
        RefreshPointImages(b);
    }
    m_nCurChannel = c;
    ShowSensorCoords();
    if (m_pPicture)
        m_pPicture->update();
}

void C3DVolumeDetailDlg::OnOptions()
{
    CAmpLocWndDlg dlg(this);
    CSchemeBundles::FillOptions(dlg, m_Options);
    dlg.m_bOfferModelWindow = 1;
    dlg.m_bOfferKeepShape = 1;
    dlg.m_bOfferKeepOutside = 1;
    dlg.m_bOfferQuad = m_nZoneShape == 0 ? 1 : 0;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    dlg.m_nMaxDistance = int32_t(GetMaxDistance());
    // An unset duration is offered as the greatest distance. This is only a proposal and reaches
    // m_Options on OK alone.
    if (dlg.m_PackFilter.nDuration == 0)
        dlg.m_PackFilter.nDuration = uint32_t(dlg.m_nMaxDistance);
    if (dlg.DoModal() != IDOK)
        return;
    CSchemeBundles::TakeOptions(dlg, m_Options);
    // The proportions option may have changed, and it decides the picture's size.
    LayoutPicture();
}

void C3DVolumeDetailDlg::OnShift()
{
    CShiftDlg dlg(this);
    dlg.m_nShiftX = m_nShiftX;
    dlg.m_nShiftY = m_nShiftY;
    dlg.m_bEnableZ = 0;
    if (dlg.DoModal() != IDOK)
        return;
    CVesselScheme::SFilterBounds b{m_FilterDlg.m_nXLow, m_FilterDlg.m_nXHigh, m_FilterDlg.m_nYLow,
                                   m_FilterDlg.m_nYHigh};
    // The filter bounds move with the origin. This needs both the old and the new shift, so the
    // members are overwritten only afterwards.
    b = ShiftBounds(b, m_nShiftX, m_nShiftY, dlg.m_nShiftX, dlg.m_nShiftY, m_nLength, m_dY0, m_nWidth);
    m_FilterDlg.m_nXLow = b.xLow;
    m_FilterDlg.m_nXHigh = b.xHigh;
    m_FilterDlg.m_nYLow = b.yLow;
    m_FilterDlg.m_nYHigh = b.yHigh;
    m_nShiftX = dlg.m_nShiftX;
    m_nShiftY = dlg.m_nShiftY;
    // The sensors stay where they are, but their displayed coordinates count from the shift and
    // must be worked out again.
    ShowSensorCoords();
    update();
}

void C3DVolumeDetailDlg::OnOK()
{
    DoDataExchange(1);
    // Sensors moved since the zones were made leave them behind: the operator decides whether the
    // zones are made anew for the sensors as they stand now (the new zones set the cut-off zone).
    if (!CZoneBasis::ConfirmNewZones(ZonesLeftBehind(), [this] {
            CreateZones();
            return true;
        }))
        return;
    // Asked only now, because zones made anew in the step above can require a different cut-off.
    const uint32_t r = GetRequiredCutoff();
    if (!ConfirmCutoff(m_nCutoff, r, m_Units, [this] { DoDataExchange(0); }))
        return;
    // The result of the first exchange was not looked at; here a refused value keeps the dialog
    // open.
    if (!DoDataExchange(1))
        return;
    accept();
}
