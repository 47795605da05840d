/*
 * Runs the dialog that edits the scheme of a sphere drawn as a flat map, on which zones are shown
 * as polygons over the sensors. The canvas hands painting and mouse events back to this class, and
 * ToPixel and FromPixel translate between sphere coordinates and the picture by a scale that
 * LayoutPicture renews. Zone handlers change the list chosen by m_nZoneShape, then refresh
 * m_nZones, the zone name and the picture. OnOK accepts only after the zones, the cut-off and the
 * typed fields have passed their checks.
 */
#include "SphereDetailDlg.h"

#include "SchemeStrings.h"
#include "ZoneChoices.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "location/setup/ConfirmCutoff.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/ShiftDlg.h"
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

#include "location/TRIAD.h"

using namespace schemes;

using namespace vesselctl;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Red sits in the lowest byte, as in a Windows COLORREF: 0x0000FF gives pure red, 0xFF0000 pure
// blue.
QColor Bgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString Fill(uint32_t id, const QString& value)
{
    return zk::LoadString(id).replace(QStringLiteral("%s"), value);
}
} // namespace

CSphereDetailDlg::CSphereDetailDlg(QWidget* parent) : CSchemeDlg(parent), m_FilterDlg(this)
{
    auto* top = new QVBoxLayout(this);
    AddVesselControls(top);
    m_cbChannels = Ctl<QComboBox>(IDC_CHANNELS);

    m_pPicture = Add(IDC_PICTURE, new CSchemeCanvas(this));
    // The painter lives only inside the callback, so it has finished with the image before the
    // canvas goes on to use it.
    m_pPicture->m_fnDraw = [this](QImage& image) {
        QPainter dc(&image);
        DrawScheme(dc, image.size());
    };
    m_pPicture->m_fnPress = [this](QPoint m) { OnLButtonDown(m); };
    m_pPicture->m_fnMove = [this](QPoint m) { OnMouseMove(m); };
    m_pPicture->m_fnRelease = [this](QPoint m) { OnLButtonUp(m); };
    AddPicture(top, m_pPicture, QSize(600, 300));

    connect(m_cbChannels, &QComboBox::activated, this, [this] { ShowSensorCoords(); });
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    connect(Ctl<QPushButton>(IDC_EDITOR), &QPushButton::clicked, this, &CSphereDetailDlg::OnZoneEditor);
    connect(Ctl<QPushButton>(IDC_PREV), &QPushButton::clicked, this, &CSphereDetailDlg::OnPrevZone);
    connect(Ctl<QPushButton>(IDC_NEXT), &QPushButton::clicked, this, &CSphereDetailDlg::OnNextZone);
    connect(Ctl<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, &CSphereDetailDlg::OnDeleteZone);
    connect(Ctl<QPushButton>(IDC_ADD), &QPushButton::clicked, this, &CSphereDetailDlg::OnAddZones);
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, &CSphereDetailDlg::OnFilter);
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &CSphereDetailDlg::OnAdditional);
    connect(Ctl<QPushButton>(IDC_SHIFT), &QPushButton::clicked, this, &CSphereDetailDlg::OnShift);
}

// The shared vessel texts are set first and the sphere's own put over them, so the later lines
// must stay below SetVesselTexts and RelabelStatics.
void CSphereDetailDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_VESSEL_CAPTION));
    SetVesselTexts({IDC_OFFX_L, IDC_OFFY_L});
    m_unitsCutoff.Update();
    m_unitsCutoff.m_arrEdits = {Ctl<QLineEdit>(IDC_CUTOFF)};
    m_unitsCutoff.m_arrValues = {&m_nCutoff};
    m_unitsCoord.Update();
    // Edits and values are matched by position, so an entry added to one list needs its partner at
    // the same place in the other.
    m_unitsCoord.m_arrEdits = {Ctl<QLineEdit>(IDC_OFFX), Ctl<QLineEdit>(IDC_OFFY), Ctl<QLineEdit>(IDC_X),
                               Ctl<QLineEdit>(IDC_Y)};
    m_unitsCoord.m_arrValues = {&m_nOffsetX, &m_nOffsetY, &m_nShownX, &m_nShownY};
    m_unitsCoord.m_arrStatics = {Ctl<QLabel>(IDC_CUTOFF_L), Ctl<QLabel>(IDC_OFFX_L), Ctl<QLabel>(IDC_OFFY_L),
                                 Ctl<QLabel>(IDC_X_L), Ctl<QLabel>(IDC_Y_L)};
    m_unitsCoord.RelabelStatics();
    m_unitsAxis.Update();
    // DoDataExchange shows m_nZones and not the size of the list, so the count has to be taken
    // before the call.
    m_nZones = ZoneCount();
    DoDataExchange(0);
    setWindowTitle(zk::LoadString(IDS_SPHERE_CAPTION));
    // These two labels get new texts after RelabelStatics has run, so each has to be passed
    // through RelabelText on its own.
    SetText(IDC_OFFX_L, m_unitsCoord.RelabelText(zk::LoadString(IDS_SPHERE_COORD_X)));
    SetText(IDC_OFFY_L, m_unitsCoord.RelabelText(zk::LoadString(IDS_SPHERE_COORD_Y)));
    // The controls come with the shared vessel set; this dialog leaves them visible but disabled.
    for (int id : {int(IDC_REFERENCE), int(IDC_REF_L), int(IDC_AUTO), int(IDC_PAE_L), int(IDC_PAE), int(IDC_DIRECTION)})
        Enable(id, false);
    // A diameter of 2000 gives a radius of 1000 and a half circumference of about 3141.6, which
    // OnAdditional offers as the longest distance.
    m_dRadius = m_nDiameter * 0.5;
    m_dHalfCircumference = m_dRadius * kPi;
    m_bSensorDrag = m_bCornerDrag = m_bZoneEditor = 0;
    m_nCurZone = 0;
    EnableZoneEditor(false);
    m_bZoneEditorCheck = 0;
    SetCheck(IDC_EDITOR, 0);
    m_nPerZone = m_nZoneShape != 0 ? 3 : 4;
}

// With store 0 it shows the members, otherwise it reads the edits. The size and the velocity are
// checked in turn, and the lengths are taken only if both pass; false means that at least one
// field kept its old value. Zone name, channel and count are only shown, never read back.
bool CSphereDetailDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_IMAGE, m_nSensorSize);
        ShowInt(IDC_VELOCITY, m_nVelocity);
        SetText(IDC_ZONE, m_strZone);
        ShowInt(IDC_CHAN, m_nShownChannel);
        ShowInt(IDC_COUNT, m_nZones);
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
    if (ok && (ok = SaveInt(IDC_VELOCITY, 0, 10000, &v)))
        m_nVelocity = uint32_t(v);
    if (ok) {
        m_ShownCoords.Exchange(m_unitsCoord, 1);
        m_ShownCutoff.Exchange(m_unitsCutoff, 1, true);
    }
    return ok;
}

// Lists the sensors sorted by name, each row carrying the index of its point as item data.
// Selecting the first row by code does not emit activated, so the coordinates are shown by the
// explicit call at the end.
void CSphereDetailDlg::FillChannelList()
{
    m_cbChannels->clear();
    std::vector<std::pair<QString, int>> items;
    for (uint32_t j = 0; j < m_nSensors && j < m_arrPoints.size(); ++j)
        items.emplace_back(Fill(IDS_ITEM, SetupEnv().ChanName(uint32_t(m_arrPoints[j].nChannel))), int(j));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [text, data] : items)
        m_cbChannels->addItem(text, data);
    m_cbChannels->setCurrentIndex(0);
    ShowSensorCoords();
}

// Returns either every corner of the zone or nothing: a zone number out of range or one corner
// outside the point list gives an empty result. Callers rely on this and index m_arrPoints without
// checking again.
std::vector<int32_t> CSphereDetailDlg::ZonePoints(uint32_t z) const
{
    std::vector<int32_t> out;
    if (m_nZoneShape == 0) {
        if (z < m_arrQuads.size())
            out.assign(m_arrQuads[z].nPoint, m_arrQuads[z].nPoint + 4);
    } else if (z < m_arrTriads.size()) {
        out.assign(m_arrTriads[z].nPoint, m_arrTriads[z].nPoint + 3);
    }
    for (int32_t p : out)
        if (p < 0 || size_t(p) >= m_arrPoints.size())
            return {};
    return out;
}

// Finds the longest side or diagonal among the zones by comparing corners in pairs. Squares are
// compared and the root is taken once per zone, cut to a whole number: a largest square of 20000
// gives 141. Zones without valid corners count as 0.
uint32_t CSphereDetailDlg::GetMaxZoneDiameter() const
{
    uint32_t best = 0;
    for (uint32_t z = 0; z < ZoneCount(); ++z) {
        const std::vector<int32_t> pts = ZonePoints(z);
        double m = 0;
        for (size_t i = 0; i < pts.size(); ++i)
            for (size_t j = i + 1; j < pts.size(); ++j) {
                const CLocalPoint &a = m_arrPoints[size_t(pts[i])], &b = m_arrPoints[size_t(pts[j])];
                m = std::max(m, PointDistance2({a.nX, a.nY}, {b.nX, b.nY}));
            }
        best = std::max(best, uint32_t(std::sqrt(m)));
    }
    return best;
}

// Returns the corner number counted from 1, so that 0 can mean the point is not a corner. Subtract
// 1 before using it as an index.
int CSphereDetailDlg::FindZoneCorner(int32_t pos) const
{
    const std::vector<int32_t> pts = ZonePoints(m_nCurZone);
    for (size_t k = 0; k < pts.size(); ++k)
        if (pts[k] == pos)
            return int(k) + 1;
    return 0;
}

// Turns coordinates into a pixel before margins. Y is flipped because it grows upward on the
// sphere and downward in the picture. Drawing code adds 10 and 25 to reach the centre of a marker.
QPoint CSphereDetailDlg::ToPixel(int32_t X, int32_t Y) const
{
    return {RoundToInt((X + m_dXOrigin) * m_dScaleX), RoundToInt((m_dTopY - Y) * m_dScaleY)};
}

// Undoes ToPixel for a mouse position, taking off the margins of 10 and 25 first. With a scale of
// 0.1, no origin shift and a top of 1500, the point (1000, 500) is drawn at (110, 125), and that
// pixel leads back to (1000, 500). If these margins change, the drawing and the hit test must
// change with them.
QPoint CSphereDetailDlg::FromPixel(int px, int py) const
{
    return {RoundToInt((px - 10) / m_dScaleX - m_dXOrigin), RoundToInt(m_dTopY) - RoundToInt((py - 25) / m_dScaleY)};
}

bool CSphereDetailDlg::HitTestSensor(int32_t pos, QPoint mouse) const
{
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return false;
    const QPoint p = ToPixel(m_arrPoints[size_t(pos)].nX, m_arrPoints[size_t(pos)].nY);
    // The area is the 10 by 10 square that DrawSensor puts around the marker; the left and top
    // edges belong to it, the right and bottom do not.
    return mouse.x() >= p.x() + 5 && mouse.x() < p.x() + 15 && mouse.y() >= p.y() + 20 && mouse.y() < p.y() + 30;
}

// Starts dragging a corner of the current zone. Sensors under the mouse that are not corners are
// passed over, so one lying on top of a corner does not block it.
bool CSphereDetailDlg::GrabZoneCorner(QPoint mouse)
{
    for (uint32_t i = 0; i < m_arrPoints.size(); ++i) {
        if (!HitTestSensor(int32_t(i), mouse) || FindZoneCorner(int32_t(i)) == 0)
            continue;
        m_bCornerDrag = 1;
        m_pPicture->setCursor(Qt::PointingHandCursor);
        const QPoint mm = FromPixel(mouse.x(), mouse.y());
        m_nDragX = mm.x();
        m_nDragY = mm.y();
        // The index and the channel are both kept: DropCorner finds the corner by index, while
        // DrawZoneOutline recognises it by channel.
        m_nGrabbedPoint = int32_t(i);
        m_nDragPoint = m_arrPoints[i].nChannel;
        m_nGrabbedCode = m_arrPoints[i].nImage;
        return true;
    }
    return false;
}

void CSphereDetailDlg::DrawSensor(QPainter& dc, const CLocalPoint& p, int32_t copy)
{
    const QPoint q = ToPixel(p.nX, p.nY);
    dc.save();
    dc.setPen(Qt::NoPen);
    dc.setBrush(Bgr(p.nColor));
    dc.drawEllipse(QRect(q.x() + 5, q.y() + 20, 10, 10));
    dc.setPen(QColor(70, 70, 70));
    const QFontMetrics fm(dc.font());
    // drawText places the baseline, so the ascent is added to make the text begin 2 pixels below
    // the top and stay above the marker. A negative copy number is raised to 0 before it becomes
    // unsigned.
    dc.drawText(q.x() + 5, q.y() + 2 + fm.ascent(), SetupEnv().ChanName(uint32_t(p.nChannel), uint32_t(std::max(copy, 0))));
    dc.restore();
}

// Paints the zone in the colour of its first stored corner; that corner is read from pts, which
// the ordering below does not touch.
void CSphereDetailDlg::FillZone(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pts = ZonePoints(z);
    if (pts.empty())
        return;
    ZPOINT c[4];
    for (size_t i = 0; i < pts.size(); ++i)
        c[i] = {m_arrPoints[size_t(pts[i])].nX, m_arrPoints[size_t(pts[i])].nY};
    // Four corners joined in stored order can cross like a bow tie, so they are ordered first.
    // Three corners cannot cross in any order.
    if (pts.size() == 4)
        OrderQuadCorners(c);
    QPolygon poly;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPoint q = ToPixel(c[i].x, c[i].y);
        poly << QPoint(q.x() + 10, q.y() + 25);
    }
    dc.save();
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(Bgr(m_arrPoints[size_t(pts[0])].nColor));
    dc.drawPolygon(poly);
    dc.restore();
}

void CSphereDetailDlg::DrawZoneOutline(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pts = ZonePoints(z);
    if (pts.empty())
        return;
    QPolygon poly;
    bool replaced = false;
    for (int32_t p : pts) {
        const CLocalPoint& pt = m_arrPoints[size_t(p)];
        QPoint q = ToPixel(pt.nX, pt.nY);
        // The dragged corner follows the mouse while the others stay. Several points can carry the
        // same channel, so only the first match is moved; otherwise the outline would collapse
        // onto the mouse at more than one corner.
        if (m_bCornerDrag && !replaced && pt.nChannel == m_nDragPoint) {
            q = ToPixel(m_nDragX, m_nDragY);
            replaced = true;
        }
        poly << QPoint(q.x() + 10, q.y() + 25);
    }
    dc.save();
    dc.setPen(QPen(Qt::white, 3));
    dc.setBrush(Qt::NoBrush);
    dc.drawPolygon(poly);
    dc.restore();
}

void CSphereDetailDlg::Redraw()
{
    // update() only asks for a repaint, and Qt merges several requests into one, so handlers may
    // call this more than once at little cost.
    if (m_pPicture)
        m_pPicture->update();
}

QImage CSphereDetailDlg::Picture()
{
    return m_pPicture->Render();
}

// The editor and the sensor coordinates exclude each other: while zones are edited, choosing a
// sensor and applying its coordinates are disabled. Deleting needs a zone, so this is called again
// whenever the count may have changed.
void CSphereDetailDlg::EnableZoneEditor(bool on)
{
    Enable(IDC_OFFY, !on);
    Enable(IDC_CHANNELS, !on);
    Enable(IDC_APPLY, !on);
    Enable(IDC_NEW, on && m_bSector);
    for (int id : {int(IDC_PREV), int(IDC_NEXT), int(IDC_ADD)})
        Enable(id, on);
    Enable(IDC_DELETE, on && ZoneCount() != 0);
    Enable(IDC_TRIADS, false);
    Enable(IDC_QUADS, false);
}

// Refreshes the count, the name of the current zone and the picture. With no zones it stops after
// the count, so a caller that has just removed the last one must show the cleared name and redraw
// by itself.
void CSphereDetailDlg::UpdateZones()
{
    m_nZones = ZoneCount();
    if (m_nZones == 0)
        return;
    // Stores what is typed in the other fields, since the display below rewrites them. The count
    // is not among the values read, so the new one survives.
    DoDataExchange(1);
    QStringList names;
    for (int32_t p : ZonePoints(m_nCurZone))
        names << SetupEnv().ChanName(uint32_t(m_arrPoints[size_t(p)].nChannel), uint32_t(CopyNumber(uint32_t(p))));
    m_strZone = names.join(QLatin1Char('|'));
    DoDataExchange(0);
    Redraw();
}

void CSphereDetailDlg::OnZoneEditor()
{
    m_bZoneEditorCheck = !m_bZoneEditorCheck;
    SetCheck(IDC_EDITOR, m_bZoneEditorCheck);
    m_bZoneEditor = m_bZoneEditorCheck;
    if (m_bZoneEditor)
        UpdateZones();
    else
        Redraw();
    EnableZoneEditor(m_bZoneEditor != 0);
}

void CSphereDetailDlg::OnPrevZone()
{
    const uint32_t count = ZoneCount();
    if (count == 0)
        return;
    // From zone 0 the step goes round to the last one; with four zones 0 leads to 3. An index past
    // the end lands there too.
    m_nCurZone = m_nCurZone == 0 || m_nCurZone >= count ? count - 1 : m_nCurZone - 1;
    UpdateZones();
}

void CSphereDetailDlg::OnNextZone()
{
    const uint32_t count = ZoneCount();
    if (count == 0)
        return;
    m_nCurZone = m_nCurZone + 1 < count ? m_nCurZone + 1 : 0;
    UpdateZones();
}

// Deletes the current zone and selects the one before it, or the new last one if the first was
// deleted: of four zones, deleting 3 selects 2 and deleting 0 also selects 2.
void CSphereDetailDlg::OnDeleteZone()
{
    DoDataExchange(1);
    const uint32_t count = ZoneCount();
    if (m_nCurZone < count) {
        if (m_nZoneShape == 0)
            m_arrQuads.erase(m_arrQuads.begin() + m_nCurZone);
        else
            m_arrTriads.erase(m_arrTriads.begin() + m_nCurZone);
    }
    // The count must be renewed between the erase and the display, because the choice of the next
    // zone below works from it.
    m_nZones = ZoneCount();
    m_strZone.clear();
    DoDataExchange(0);
    if (m_nZones) {
        m_nCurZone = m_nCurZone == 0 ? m_nZones - 1 : std::min(m_nCurZone - 1, m_nZones - 1);
        UpdateZones();
    } else {
        m_nCurZone = 0;
        Redraw();
    }
    EnableZoneEditor(m_bZoneEditor != 0);
}

void CSphereDetailDlg::OnAddZones()
{
    CZoneSelectDlg dlg(this);
    CZoneChoices::Offer(dlg, 3, m_nZoneShape, m_arrPoints, m_nSensors, m_arrPoints.size(), m_arrTriads,
                        m_arrQuads);
    if (dlg.DoModal() != IDOK)
        return;
    DoDataExchange(1);
    CZoneChoices::Take(m_nZoneShape, dlg.m_aTriads, dlg.m_aQuads, m_arrTriads, m_arrQuads);
    // The corners are read from the zones of this dialog, so the chosen zones must already be in
    // place. What is taken here is what ZonesLeftBehind later compares the sensors with.
    m_ZoneBasis.TakeChosen(m_arrPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this));
    m_nZones = ZoneCount();
    m_strZone.clear();
    DoDataExchange(0);
    if (m_nZones) {
        // Fewer zones may have been chosen than there were, so the index is limited to the last
        // one before the update.
        if (m_nCurZone > m_nZones - 1)
            m_nCurZone = m_nZones - 1;
        UpdateZones();
    } else {
        Redraw();
    }
    EnableZoneEditor(m_bZoneEditor != 0);
}

// Moves the grabbed corner of the current zone to point j. It returns false and changes nothing if
// the grabbed point is no corner, if j is already one, which would give the zone the same point
// twice, or if j or the zone is out of range.
bool CSphereDetailDlg::DropCorner(int32_t j)
{
    const int p = FindZoneCorner(m_nGrabbedPoint);
    if (p == 0 || FindZoneCorner(j) != 0 || j < 0 || size_t(j) >= m_arrPoints.size() || m_nCurZone >= ZoneCount())
        return false;
    const int32_t ch = m_arrPoints[size_t(j)].nChannel;
    if (m_nZoneShape == 0) {
        CQuad& q = m_arrQuads[m_nCurZone];
        // Point and channel are stored side by side and must change together. The sort may then
        // move the corner, so p no longer points to it afterwards.
        q.nPoint[p - 1] = j;
        q.nChannel[p - 1] = ch;
        CQuad::SortByChannel(q);
        // The corner that lies inside the triangle of the other three may have changed.
        CTRIAD work;
        SetQuadInnerPoint(work, q, m_arrPoints.data(), int(m_arrPoints.size()));
    } else {
        CTriad& t = m_arrTriads[m_nCurZone];
        t.nPoint[p - 1] = j;
        t.nChannel[p - 1] = ch;
        CTriad::SortByChannel(t);
    }
    return true;
}

// A limit is preset only while its filter is off and it is still 0, which stands for not yet set;
// limits entered earlier are kept. The lower X limit needs no preset because the map begins at 0.
void CSphereDetailDlg::OnFilter()
{
    if (!m_FilterDlg.m_bFilterX && m_FilterDlg.m_nXHigh == 0)
        m_FilterDlg.m_nXHigh = RoundToInt(m_dNetWidth);
    if (!m_FilterDlg.m_bFilterY) {
        if (m_FilterDlg.m_nYHigh == 0)
            m_FilterDlg.m_nYHigh = RoundToInt(m_dHalfHeight);
        if (m_FilterDlg.m_nYLow == 0)
            m_FilterDlg.m_nYLow = -RoundToInt(m_dHalfHeight);
    }
    m_bFilterConfirmed = m_FilterDlg.DoModal() == IDOK ? 1 : 0;
    m_FilterDlg.ClearUnitLists();
}

void CSphereDetailDlg::OnAdditional()
{
    CAmpLocWndDlg dlg(this);
    CSchemeBundles::FillOptions(dlg, m_Options);
    dlg.m_bOfferModelWindow = 1;
    dlg.m_bOfferKeepShape = 1;
    dlg.m_bOfferKeepOutside = 1;
    dlg.m_bOfferQuad = m_nZoneShape == 0 ? 1 : 0;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    dlg.m_nMaxDistance = RoundToInt(m_dHalfCircumference);
    if (dlg.m_PackFilter.nDuration == 0)
        dlg.m_PackFilter.nDuration = uint32_t(dlg.m_nMaxDistance);
    if (dlg.DoModal() != IDOK)
        return;
    CSchemeBundles::TakeOptions(dlg, m_Options);
    // The accepted options can change whether the picture keeps fixed proportions, so its size is
    // worked out again and not just its contents.
    LayoutPicture();
}

// Changes the shift of the shown coordinates and moves the filter limits the other way, so that
// they still mark the same places. With a shift going from 0 to 100, an upper X limit of 500
// becomes 400.
void CSphereDetailDlg::OnShift()
{
    CShiftDlg dlg(this);
    dlg.m_nShiftX = m_nShiftX;
    dlg.m_nShiftY = m_nShiftY;
    dlg.m_bEnableZ = 0;
    if (dlg.DoModal() != IDOK)
        return;
    // The old shift is saved before the members are overwritten, since the limits need the
    // difference between old and new.
    const int32_t oX = m_nShiftX, oY = m_nShiftY, nX = dlg.m_nShiftX, nY = dlg.m_nShiftY;
    m_nShiftX = nX;
    m_nShiftY = nY;
    CLocFilterDlg& f = m_FilterDlg;
    // A limit of 0 counts as not set and takes the edge of the map less the new shift: a width of
    // 6283 with a shift of 100 gives 6183. The lower X limit has no such case, as 0 is its real
    // edge.
    f.m_nXHigh = f.m_nXHigh != 0 ? f.m_nXHigh + oX - nX : RoundToInt(m_dNetWidth) - nX;
    f.m_nXLow = f.m_nXLow + oX - nX;
    f.m_nYHigh = f.m_nYHigh != 0 ? f.m_nYHigh + oY - nY : RoundToInt(m_dHalfHeight) - nY;
    f.m_nYLow = f.m_nYLow != 0 ? f.m_nYLow + oY - nY : -RoundToInt(m_dHalfHeight) - nY;
    ShowSensorCoords();
    Redraw();
}

bool CSphereDetailDlg::ZonesLeftBehind() const
{
    return m_ZoneBasis.LeftBehind(m_arrPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this));
}

// Any early return leaves the dialog open. The first exchange only brings the members up to date
// for the questions that follow; its result is ignored, and the exchange before accept() is the
// one that can refuse a bad field.
void CSphereDetailDlg::OnOK()
{
    DoDataExchange(1);
    // Sensors moved since the zones were made leave them behind: the operator decides whether the
    // zones are made anew for the sensors as they stand now (the new zones set the cut-off zone).
    if (!CZoneBasis::ConfirmNewZones(ZonesLeftBehind(), [this] { return RemakeZones(); }))
        return;
    // Measured after the question about new zones, because remaking them changes the corners and
    // with them the largest diameter.
    const uint32_t d = GetMaxZoneDiameter();
    if (!ConfirmCutoff(m_nCutoff, d, m_unitsCoord, [this] { DoDataExchange(0); }))
        return;
    if (!DoDataExchange(1))
        return;
    m_nZones = ZoneCount();
    accept();
}

// Fits the canvas into the space right of and below its place, less a border of 10, with at least
// 200 by 120. The limit from PictureRoom comes afterwards and so wins over that minimum.
void CSphereDetailDlg::LayoutPicture()
{
    if (!m_pPicture)
        return;
    const QPoint origin = m_pPicture->mapTo(this, QPoint(0, 0));
    int w = std::max(width() - 10 - origin.x(), 200);
    int h = std::max(height() - 10 - origin.y(), 120);
    const QSize room = PictureRoom(m_pPicture); // never past the room the dialog leaves it
    w = std::min(w, room.width());
    h = std::min(h, room.height());
    // Keeps width to height at 2 for a sector or 1.5 otherwise by shrinking the side that is too
    // long. At 1.5, a space of 900 by 500 becomes 750 by 500, and 600 by 500 becomes 600 by 400.
    if (m_Options.m_nSchemeOpt1) {
        const double k = m_bSector ? 2.0 : 1.5;
        if (h * k > w)
            h = RoundToInt(w / k);
        else
            w = RoundToInt(h * k);
    }
    m_pPicture->setFixedSize(w, h);
    // The scale belongs to the new size, so it is renewed after the canvas is resized and before
    // the repaint that uses it.
    RecalcScale();
    Redraw();
}

void CSphereDetailDlg::resizeEvent(QResizeEvent* event)
{
    CIdDialog::resizeEvent(event);
    LayoutPicture();
}

// The position of the canvas in the window is reliable only once the layout has been applied, so
// the size is worked out again when the dialog is shown.
void CSphereDetailDlg::showEvent(QShowEvent* event)
{
    CIdDialog::showEvent(event);
    LayoutPicture();
}
