/*
 * Shows the wall of a cone unrolled into a flat sector and lets the user move sensors and belts on
 * it, by typed offsets or with the mouse. Points are stored in plane coordinates of the sector,
 * while typing, belts and limits use surface coordinates: the distance along the generatrix and
 * the arc from the axis. A lying cone has the generatrix along X, a standing one along minus Y.
 * m_Cone converts between the two systems, so its Init must succeed, and RecalcScale must follow
 * it, before pixels are computed. Edit tests the sizes and runs the dialog.
 */
#include "ConeDetailDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/RunSchemeDialog.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/SetupStrings.h"
#include "location/setup/ZoneProgress.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The controls of the vessel frame's template this dialog relabels and reads.
using vesselctl::IDC_APPLY, vesselctl::IDC_CHAN_L, vesselctl::IDC_OFFX, vesselctl::IDC_OFFX_L, vesselctl::IDC_OFFY,
    vesselctl::IDC_OFFY_L, vesselctl::IDC_X, vesselctl::IDC_X_L, vesselctl::IDC_Y, vesselctl::IDC_Y_L;

// The colour value holds red in its lowest byte, then green, then blue: 0x00FF8000 gives red 0,
// green 128, blue 255. The top byte is ignored.
QColor Bgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The point at angle a (degrees, counter-clockwise, y downwards on the screen) of a circle.
QPointF OnCircle(QPointF centre, double r, double a)
{
    const double t = a * kPi / 180.0;
    return {centre.x() + r * std::cos(t), centre.y() - r * std::sin(t)};
}

// A line to the arc's start, then the arc: the path a pen takes drawing an angle arc.
void AngleArc(QPainterPath& path, QPointF centre, double r, double start, double sweep)
{
    // arcTo counts degrees counter-clockwise from three o'clock, as OnCircle does, so a label
    // placed with OnCircle lands exactly on the end of an arc drawn here.
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), start, sweep);
}

} // namespace

CConeDetailDlg::CConeDetailDlg(QWidget* parent) : C3DVolumeDetailDlg(parent)
{
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CConeDetailDlg::OnApply);
}

// ---- copy in and out ------------------------------------------------------------------------------------------

void CConeDetailDlg::TakeGroup(const CGroup& g, uint32_t systemChannels)
{
    TakeVesselGroup(g, systemChannels);
    // Later code takes every index below m_nSensors as a sensor, so the count must not exceed the
    // points really present.
    m_nSensors = uint32_t(std::min<size_t>(m_nSensors, m_arrPoints.size()));
    // The group's general size fields serve the cone as slant length and two end diameters, in the
    // same order as Edit passes them to Init.
    m_nSlant = g.m_nLength;
    m_nD1 = g.m_nWidth;
    m_nD2 = g.m_nHeight;
    m_nHeight = g.m_nHeight;
    // A nonzero zone shape keeps its zones in the triads, zero in the quads. The array in use is
    // sized to the zone count and the other is emptied.
    m_arrTriads.resize(m_nZoneShape ? m_nZoneCount : 0);
    m_arrQuads.resize(m_nZoneShape ? 0 : m_nZoneCount);
}

void CConeDetailDlg::GiveGroup(CGroup& g) const
{
    CGroup out = GiveVesselGroup(g);
    // The height field carries the second diameter, so the group's own value is kept over whatever
    // GiveVesselGroup put there. It has to be read before g is replaced.
    out.m_nHeight = g.m_nHeight;
    g = std::move(out);
}

// A throwaway scheme tries the sizes before the dialog is started, so OnInitDialog does not meet a
// cone it cannot unroll. A refusal is reported and returned as IDCANCEL.
int CConeDetailDlg::Edit(CLinearLocSetupDlg& setup, CGroup& g)
{
    // Equal diameters make a cylinder, which has no unrolled sector.
    CConeScheme probe;
    if (!probe.Init(g.m_nLength, g.m_nWidth, g.m_nHeight, g.m_nSchemeVariant != 0)) {
        platform::MessageBox(zk::LoadString(locsetup::IDS_WRONG_SIZES), zk::LoadString(schemes::IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
        return IDCANCEL;
    }
    return RunSchemeDialog<CConeDetailDlg>(setup, g);
}

// ---- opening ---------------------------------------------------------------------------------------------------

void CConeDetailDlg::OnInitDialog()
{
    C3DVolumeDetailDlg::OnInitDialog();
    setWindowTitle(zk::LoadString(schemes::IDS_CONE_CAPTION));
    CConeScheme& c = m_Cone;
    if (!c.Init(m_nSlant, m_nD1, m_nD2, m_bVertical != 0))
        return; // the opener refuses such a cone
    m_nRadius = c.m_R1;
    m_nEnd1 = c.m_rho1;
    m_nEnd2 = c.m_rho2;
    m_nLength = m_nWidth = c.m_S;
    m_dX0 = c.m_X0;
    m_dY0 = c.m_Y0;
    RecalcScale();
    if (m_nZoneCount == 0) {
        m_nShiftX = 0;
        // Standing, the surface Y runs from 0 down to minus the slant, and this shift makes the
        // shown values run upwards from 0. With a slant of 1000, Y -1000 is shown as 0 and Y 0 as
        // 1000.
        m_nShiftY = m_bVertical ? -m_nSlant : 0;
        c.PlaceSensors(*this, m_nBeltCount);
        // The cut-off is computed from the sensors, so they have to be placed first. When zones
        // already exist, the cut-off is left as it came in.
        m_nCutoff = GetRequiredCutoff();
    } else {
        m_nPointCount = uint32_t(m_arrPoints.size());
        c.TakeStoredPoints(*this);
    }
    OnSensorsMoved();
    DoDataExchange(0);
    FillChannelLists();
}

void CConeDetailDlg::RecalcScale()
{
    const QSize size = m_pPicture ? m_pPicture->size() : QSize(600, 300);
    // The floor of 1 keeps the divisions below valid while the scheme has no size yet.
    const double S = std::max(m_Cone.m_S, 1);
    // The 55 pixels are the margins: 10 left and 45 right, 25 above and 30 below. A picture 655
    // pixels wide with a sector square of 1200 mm gives 600 / 1200 = 0.5 pixels per millimetre.
    const double w = (size.width() - 55) / S, h = (size.height() - 55) / S;
    // The scale along the cone's axis is used for both directions of a point, so that arcs about
    // the apex stay circular. Only the origin's offset across the axis takes the other scale.
    if (!m_bVertical) {
        m_kx0 = m_kx = m_ky = w;
        m_ky0 = h;
    } else {
        m_kx0 = w;
        m_ky0 = m_kx = m_ky = h;
    }
}

void CConeDetailDlg::LayoutSquarePicture()
{
    if (!m_pPicture)
        return;
    LayoutPicture();
    // The two scales agree only in a square picture, so the smaller side decides. RecalcScale must
    // follow the resizing, and the cached bitmap is dropped because it was drawn at the old scale.
    const int side = std::min(m_pPicture->width(), m_pPicture->height());
    m_pPicture->setFixedSize(side, side);
    RecalcScale();
    m_Bitmap = QImage();
    m_pPicture->update();
}

void CConeDetailDlg::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so that the square has the last word on the picture's size.
    C3DVolumeDetailDlg::resizeEvent(event);
    LayoutSquarePicture();
}

void CConeDetailDlg::showEvent(QShowEvent* event)
{
    C3DVolumeDetailDlg::showEvent(event);
    LayoutSquarePicture();
}

// ---- model operations ------------------------------------------------------------------------------------------

void CConeDetailDlg::OnSensorsMoved()
{
    m_Cone.OnSensorsMoved(*this);
}

void CConeDetailDlg::MoveBelt(uint32_t oldPos, uint32_t newPos)
{
    // Belt positions are stored unsigned, but on a standing cone they are negative: -500 is held
    // as 4294966796. The cast brings the sign back, and every use of a belt position needs it.
    m_Cone.MoveBelt(*this, int32_t(oldPos), int32_t(newPos));
}

uint32_t CConeDetailDlg::GetMaxDistance()
{
    // A negative distance would turn into a huge unsigned number, so it is cut to 0.
    return uint32_t(std::max(m_Cone.GetMaxDistance(), 0));
}

uint32_t CConeDetailDlg::GetRequiredCutoff()
{
    return m_Cone.GetRequiredCutoff(*this);
}

void CConeDetailDlg::CreateZones()
{
    // The zones are built as the planar editor builds them, without showing it: its progress
    // windows appear over the main window.
    CZoneProgress progress(nullptr);
    m_Cone.CreateZones(*this, progress.Reporter());
    progress.Close();
    AfterZonesCreated();
}

void CConeDetailDlg::RunLocationFilter()
{
    // Lc is half the circumference at the largest radius, since arcs count both ways from the
    // axis. The limits are in shown coordinates, with the shift taken off. Lying, with slant 1000,
    // radius 500 and no shift, X spans 0 to 1000 and Y -1571 to 1571.
    const int32_t Lc = RoundToInt(m_Cone.m_Rmax * kPi), L = m_nSlant, sx = m_nShiftX, sy = m_nShiftY;
    CLocFilterDlg& f = m_FilterDlg;
    const int32_t xHigh = m_bVertical ? Lc - sx : L - sx, xLow = m_bVertical ? -(sx + Lc) : -sx;
    const int32_t yHigh = m_bVertical ? -sy : Lc - sy, yLow = m_bVertical ? -(sy + L) : -(sy + Lc);
    // Defaults are offered only for an axis whose filter is off, and only where the bound is still
    // 0. Values set earlier are kept.
    if (!f.m_bFilterX) {
        if (f.m_nXHigh == 0)
            f.m_nXHigh = xHigh;
        if (f.m_nXLow == 0)
            f.m_nXLow = xLow;
    }
    if (!f.m_bFilterY) {
        if (f.m_nYHigh == 0)
            f.m_nYHigh = yHigh;
        if (f.m_nYLow == 0)
            f.m_nYLow = yLow;
    }
    // A filter confirmed once stays confirmed when a later run is cancelled.
    if (f.DoModal() == IDOK)
        m_bFilterConfirmed = 1;
    f.ClearUnitLists();
}

// ---- coordinates -----------------------------------------------------------------------------------------------

QPoint CConeDetailDlg::SurfacePoint(int32_t pos) const
{
    // A position outside the point list yields (0, 0) instead of reading past the end.
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return {};
    int32_t X = 0, Y = 0;
    m_Cone.SurfaceOf(*this, pos, X, Y);
    return {X, Y};
}

void CConeDetailDlg::ShowSensorCoords()
{
    // A sensor stands on a belt when its generatrix position is within 1 mm of it (rounding).
    ShowVesselCoords(1);
}

void CConeDetailDlg::OnApply()
{
    if (!DoDataExchange(1))
        return;
    const QVariant d = m_cbChannels->currentData();
    if (!d.isValid())
        return;
    const int s = d.toInt();
    const QPoint ref = ReferencePoint();
    // The sums are made in 64 bits, so two large typed values cannot overflow before the bounds
    // test has seen them.
    const int64_t X = int64_t(m_nOffsetX) + ref.x(), Y = int64_t(m_nOffsetY) + ref.y();
    const bool vertical = m_bVertical != 0;
    // g is the distance along the generatrix and a the arc. Standing, Y -300 means g 300.
    const int64_t g = vertical ? -Y : X, a = vertical ? X : Y;
    // The channel list numbers the sensors first and the belts after them: with 12 sensors, entry
    // 13 is belt index 1. An entry that fits neither range is refused further down.
    const bool belt = uint32_t(s) >= m_nSensors && size_t(s - int(m_nSensors)) < m_arrBeltPos.size();
    const bool sensor = !belt && s >= 0 && size_t(s) < m_arrPoints.size();
    const size_t b = belt ? size_t(s) - m_nSensors : 0;
    const int64_t to = vertical ? Y : X;
    // The position an entry is shown at leaves it where it stands, and is no error: the shown
    // surface pair is rounded (converting it back to the plane would move the point by a
    // millimetre), and a belt's first sensor, laid out on the sector's edge, can show an arc a
    // millimetre beyond the rounded bound there. A belt is shown by its position alone.
    int32_t shownX = 0, shownY = 0;
    if (sensor)
        m_Cone.SurfaceOf(*this, s, shownX, shownY);
    if (belt ? to == int32_t(m_arrBeltPos[b]) : sensor && X == shownX && Y == shownY) {
        AfterApply();
        return;
    }
    // This test must precede the casts to 32 bits below, which would cut an oversized value into a
    // plausible one.
    if (!m_Cone.InBounds(g, a) || (!belt && !sensor)) {
        RefuseApply();
        return;
    }
    if (sensor) {
        m_Cone.MoveSensor(*this, s, int32_t(X), int32_t(Y));
    } else {
        // MoveBelt needs the old position, so the table entry is overwritten only after the call.
        MoveBelt(m_arrBeltPos[b], uint32_t(to));
        m_arrBeltPos[b] = uint32_t(to);
    }
    AfterApply();
}

// ---- mouse -------------------------------------------------------------------------------------------------------

void CConeDetailDlg::SurfaceAt(QPoint mouse, double& X, double& Y) const
{
    // Undoes Pix: takes off the margins and the origin and divides by the scale, giving plane
    // coordinates, which ConvertPoint then turns into surface ones. The result is not limited to
    // the sector; callers clamp it.
    X = m_kx != 0 ? (mouse.x() - 10 - m_kx0 * m_dX0) / m_kx : 0;
    Y = m_ky != 0 ? (m_ky0 * m_dY0 - (mouse.y() - 25)) / m_ky : 0;
    m_Cone.ConvertPoint(X, Y, false);
}

void CConeDetailDlg::OnMouseMove(QPoint mouse)
{
    if (!m_pPicture || m_arrPoints.empty())
        return;
    const bool vertical = m_bVertical != 0;
    const int W = m_pPicture->width(), H = m_pPicture->height();
    const double L = m_nSlant;

    // The modes are tried in a fixed order: a dragged sensor, a dragged zone corner, then belts
    // and hovering outside the zone editor, and corner hovering inside it. The first that applies
    // ends the call.
    if (m_bSensorDrag && m_nDragEntry >= 0 && size_t(m_nDragEntry) < m_arrPoints.size()) {
        double X = 0, Y = 0;
        SurfaceAt(mouse, X, Y);
        double& gen = vertical ? Y : X; // g, or -g standing
        double& arc = vertical ? X : Y;
        // The generatrix position is clamped first, because the width allowed for the arc depends
        // on it.
        gen = vertical ? std::clamp(gen, -L, 0.0) : std::clamp(gen, 0.0, L);
        const double g = vertical ? -gen : gen;
        // The half width of the sector at g is its unrolled radius times the half angle. With rho1
        // 1000, direction 1, g 500 and theta 0.5 it is 750, so the arc may run from -750 to 750.
        // The absolute value keeps the clamp's limits in order.
        const double e = (m_Cone.m_dir * g + m_Cone.m_rho1) * m_Cone.m_theta;
        arc = std::clamp(arc, -std::abs(e), std::abs(e));
        const int32_t Xr = RoundToInt(X), Yr = RoundToInt(Y);
        m_Cone.MoveSensor(*this, m_nDragEntry, Xr, Yr);
        ShowDraggedSensor(Xr, Yr);
        return;
    }
    if (m_bCornerDrag) {
        // The pixel limits repeat the margins of RecalcScale, so a dragged corner stays within the
        // drawing square.
        const QPoint c(std::clamp(mouse.x(), 10, std::max(10, W - 45)), std::clamp(mouse.y(), 25, std::max(25, H - 30)));
        ShowDraggedCorner(FromPixel(c.x(), c.y()));
        return;
    }
    if (!m_bZoneEditor) {
        // Sensors take precedence over the belts they stand on. During a belt drag they are not
        // tested, so passing over one does not interrupt it.
        if (!m_bBeltDrag && HoverSensors(mouse))
            return;
        double X = 0, Y = 0;
        SurfaceAt(mouse, X, Y);
        const double p = vertical ? Y : X;
        const Qt::CursorShape beltCursor = vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor;
        if (m_bBeltDrag) {
            const int32_t pos = RoundToInt(vertical ? std::clamp(p, -L, 0.0) : std::clamp(p, 0.0, L));
            // Only the dragged position and the shown coordinate change here; the belt table keeps
            // the old position during the drag.
            m_nDragBeltPos = uint32_t(pos);
            (vertical ? m_nSensorY : m_nSensorX) = pos - (vertical ? m_nShiftY : m_nShiftX);
            DoDataExchange(0);
            m_pPicture->setCursor(beltCursor);
            m_pPicture->update();
            return;
        }
        // A belt is caught within a fiftieth of the slant, at least 1 mm: 40 mm for a slant of
        // 2000. The positions arrive signed, so the comparison also holds on a standing cone.
        const double t = std::max(1.0, L / 50);
        HoverBelts(mouse, [&](int32_t b) { return b >= p - t && b <= p + t; });
        return;
    }
    HoverZoneCorners([&](int32_t i) { return HitTestSensor(i, mouse); });
}

// ---- drawing -------------------------------------------------------------------------------------------------------

QPointF CConeDetailDlg::Pix(double X, double Y) const
{
    // Expects plane coordinates. The origin's offset uses its own scales while the point uses kx
    // and ky; Y is subtracted because the screen counts downwards. SurfaceAt must be changed
    // together with this.
    return {RoundToInt(m_kx0 * m_dX0 + X * m_kx) + 10.0, RoundToInt(m_ky0 * m_dY0 - Y * m_ky) + 25.0};
}

QPointF CConeDetailDlg::OriginPix() const
{
    return {RoundToInt(m_dX0 * m_kx0) + 10.0, RoundToInt(m_dY0 * m_ky0) + 25.0};
}

QPointF CConeDetailDlg::Apex() const
{
    const QPointF o = OriginPix();
    const int dir = m_Cone.m_dir;
    if (!m_bVertical)
        return {10.0 - dir * RoundToInt((m_Cone.m_rho1 - m_dX0) * m_kx0), o.y()};
    return {o.x(), 25.0 - dir * RoundToInt((m_Cone.m_rho1 - m_dY0) * m_ky0)};
}

double CConeDetailDlg::AxisScale() const
{
    // Radii are scaled with the axis scale alone, so that an arc remains part of a circle.
    return m_bVertical ? m_ky0 : m_kx0;
}

void CConeDetailDlg::DrawScheme(QPainter& dc)
{
    const int W = m_Bitmap.width(), H = m_Bitmap.height();
    dc.fillRect(QRect(0, 0, W, H), QColor(190, 190, 190));
    // Without a valid cone there is no sector to draw, and only the background appears.
    if (m_Cone.m_S <= 0)
        return;
    dc.setRenderHint(QPainter::Antialiasing, true);
    DrawSector(dc);
    DrawBelts(dc);
    // Later layers cover earlier ones: the filled zones hide the belts beneath them, the sensors
    // stay visible on the zones, and the current zone's outline comes last.
    if (m_bZoneEditor)
        for (uint32_t z = 0; z < m_nZoneCount; ++z)
            DrawZone(dc, z);
    dc.setRenderHint(QPainter::Antialiasing, false);
    // Points from m_nSensors on are zone corners rather than sensors and are drawn with the other
    // kind.
    for (uint32_t i = 0; i < m_nPointCount && i < m_arrPoints.size(); ++i)
        DrawSensor(dc, m_arrPoints[i], i < m_nSensors ? 0 : 1);
    if (m_bZoneEditor && m_nZoneCount != 0)
        DrawCurrentZone(dc, m_nCurZone);
}

void CConeDetailDlg::DrawSector(QPainter& dc)
{
    const CConeScheme& c = m_Cone;
    const QPointF apex = Apex(), origin = OriginPix();
    const double k = AxisScale(), a = c.m_alpha, th = c.m_thetaDeg;
    const double r1 = c.m_rho1 * k, r2 = c.m_rho2 * k;
    const bool closed1 = c.m_R1 == 0, closed2 = c.m_R2 == 0;
    // An arc of a closed end shrinks to the apex.
    auto arc = [&](QPainterPath& path, bool closed, double r, double start, double sweep) {
        if (closed)
            AngleArc(path, apex, 0, a, 0);
        else
            AngleArc(path, apex, r, start, sweep);
    };
    const QColor grey(70, 70, 70);
    dc.save();
    // Outline.
    QPainterPath outline(origin);
    // The outline goes from the axis along the near end to one edge, out to the far end, back
    // across its full angle and in along the other edge to the axis. th is half the sector's
    // angle.
    arc(outline, closed1, r1, a, th);
    arc(outline, closed2, r2, a + th, -2 * th);
    arc(outline, closed1, r1, a - th, th);
    dc.setPen(QPen(Qt::black, 2));
    dc.setBrush(QColor(200, 200, 200));
    dc.drawPath(outline);
    dc.setBrush(Qt::NoBrush);
    // Axis with its end label.
    const QPointF p1 = OnCircle(apex, r1, a), p2 = OnCircle(apex, r2, a);
    dc.drawLine(origin, p1);
    dc.drawLine(p1, p2);
    const QFontMetrics fm(dc.font());
    dc.setPen(grey);
    // The axis is arc 0 on the surface, so its shown value is 0 minus the shift.
    const double axisValue = m_bVertical ? -m_nShiftX : -m_nShiftY;
    // drawText places the baseline, so adding the ascent makes the point the top of the text. The
    // labels below do the same.
    dc.drawText(p2 + QPointF(0, fm.ascent()), QStringLiteral(" ") + m_Units.FormatLength(axisValue, 0));
    // Scale arcs at every sixth of the generatrix, joined along the straight edges.
    dc.setPen(QPen(grey, 1));
    QPainterPath scale(origin);
    arc(scale, closed1, r1, a, th);
    const int dir = c.m_dir, q = c.m_nWide;
    for (int l = 1; l <= 6; ++l) {
        // Alternating the direction lets each arc start on the edge where the last one ended. The
        // first ends at a + th, so l = 1 sweeps from there to a - th, and l = 2 sweeps back.
        const int m = (l % 2) ? -1 : 1;
        // With slant 1200, rho1 1000, scale 0.5 and direction 1, the third arc gets 300 + 500 =
        // 800 pixels. With direction -1 it gets 200.
        const double r = RoundToInt(dir * (double(c.m_L) / 6) * l * k + r1);
        AngleArc(scale, apex, std::abs(r), a - th * m, 2 * th * m);
        // The sixth arc is the far end itself and carries no label.
        if (l == 6)
            continue;
        const QPointF G = OnCircle(apex, std::abs(r), a - th * m + 2 * th * m);
        // Standing, with slant 1200 and shift -1200, the first arc reads 1200 - 200 = 1000.
        const double value = m_bVertical ? -m_nShiftY - l * double(c.m_L) / 6 : l * double(c.m_L) / 6 - m_nShiftX;
        const QString text = m_Units.FormatLength(value, 0);
        const int hw = fm.horizontalAdvance(text) / 2, hh = fm.height() / 2;
        const QPointF o = OriginPix();
        QPointF t1, t2;
        // G is the arc's end on one edge. The second label is the mirror image of the first about
        // the axis, and the factors of 0 or 2 half sizes choose which side of the point the text
        // lies on.
        if (!m_bVertical) {
            t1 = {G.x() - hw * (dir + 1), G.y() + hh * (dir * q * m - 1)};
            t2 = {G.x() - hw * (dir + 1), 2 * o.y() - hh * (dir * q * m + 1) - G.y()};
        } else {
            t1 = {G.x() - hw * (dir * q * m + 1), G.y() - hh * (dir + 1)};
            t2 = {2 * o.x() - G.x() + hw * (dir * q * m - 1), G.y() - hh * (dir + 1)};
        }
        dc.setPen(grey);
        dc.drawText(t1 + QPointF(0, fm.ascent()), text);
        dc.drawText(t2 + QPointF(0, fm.ascent()), text);
    }
    dc.setPen(QPen(grey, 1));
    dc.drawPath(scale);
    // Radial lines: twelve generatrices dividing the sector into 14 equal angles.
    for (int i = 1; i <= 6; ++i) {
        const double s = i * th / 7;
        QPainterPath radial(origin);
        // Each path outlines a narrower sector, so one pass draws two generatrices, at s on either
        // side of the axis. With a half angle of 35 degrees they stand at 5, 10 and so on up to
        // 30.
        arc(radial, closed1, r1, a, s);
        arc(radial, closed2, r2, a + s, -2 * s);
        arc(radial, closed1, r1, a - s, s);
        dc.drawPath(radial);
    }
    dc.restore();
}

void CConeDetailDlg::DrawBelts(QPainter& dc)
{
    const CConeScheme& c = m_Cone;
    const QPointF apex = Apex(), o = OriginPix();
    const double a = c.m_alpha, th = c.m_thetaDeg;
    const int dir = c.m_dir;
    const QFontMetrics fm(dc.font());
    auto radius = [&](double b) {
        // Standing positions are negative, hence the opposite sign: with rho1 1000 and direction
        // 1, a standing belt at -300 and a lying one at 300 both have radius 1300 before scaling.
        return m_bVertical ? RoundToInt((c.m_rho1 - dir * b) * m_ky0) : RoundToInt((dir * b + c.m_rho1) * m_kx0);
    };
    auto belt = [&](double b) {
        QPainterPath path(m_bVertical ? QPointF(o.x(), RoundToInt((m_dY0 - b) * m_ky0) + 25.0)
                                      : QPointF(RoundToInt((b + m_dX0) * m_kx0) + 10.0, o.y()));
        const double r = std::abs(radius(b));
        // Starting on the axis, the pen goes to one edge and then back over the whole arc, so no
        // straight line crosses the sector.
        AngleArc(path, apex, r, a, -th);
        AngleArc(path, apex, r, a - th, 2 * th);
        return path;
    };
    dc.save();
    dc.setBrush(Qt::NoBrush);
    for (size_t i = 0; i < m_arrBeltPos.size(); ++i) {
        const double b = int32_t(m_arrBeltPos[i]);
        dc.setPen(QPen(Qt::red, 1));
        dc.drawPath(belt(b));
        // The belt's name is put at both ends of its arc, the second place being the first
        // mirrored about the axis.
        const QPointF E = OnCircle(apex, std::abs(radius(b)), a + th);
        const QString text = m_strBeltPrefix + QString::number(i + 1);
        const int hw = fm.horizontalAdvance(text) / 2, hh = fm.height() / 2;
        QPointF t1, t2;
        if (!m_bVertical) {
            t1 = {E.x() - hw * (dir + 1), E.y() + hh * (dir - 1)};
            t2 = {E.x() - hw * (dir + 1), 2 * o.y() - hh * (dir + 1) - E.y()};
        } else {
            t1 = {E.x() - hw * (dir + 1), E.y() - hh * (dir + 1)};
            t2 = {2 * o.x() + hw * (dir - 1) - E.x(), E.y() - hh * (dir + 1)};
        }
        dc.drawText(t1 + QPointF(0, fm.ascent()), text);
        dc.drawText(t2 + QPointF(0, fm.ascent()), text);
    }
    // The belt being dragged is dotted at its new place, while its stored position is still drawn
    // solid above.
    if (m_bBeltDrag) {
        dc.setPen(QPen(Qt::red, 1, Qt::DotLine));
        dc.drawPath(belt(int32_t(m_nDragBeltPos)));
    }
    dc.restore();
}

bool CConeDetailDlg::AllPointsValid(const std::vector<int32_t>& pts) const
{
    return std::all_of(pts.begin(), pts.end(), [this](int32_t p) { return ValidPos(p); });
}

void CConeDetailDlg::DrawZone(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pts = ZonePoints(z);
    // One invalid corner is enough to leave the whole zone undrawn, since its position would be
    // read from outside the list. The corner array has room for four, so ZonePoints must not
    // return more.
    if (pts.empty() || !AllPointsValid(pts))
        return;
    ZPOINT c[4];
    for (size_t k = 0; k < pts.size(); ++k)
        c[k] = {m_arrPoints[size_t(pts[k])].nX, m_arrPoints[size_t(pts[k])].nY};
    int n = int(pts.size());
    if (n == 4) {
        // Four corners need not form a proper quadrangle. When one lies within the triangle of the
        // other three it is dropped and the triangle drawn; otherwise the corners are put in order
        // so that the sides do not cross.
        int inner = -1;
        for (int k = 0; k < 4 && inner < 0; ++k) {
            ZPOINT tri[3];
            int t = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    tri[t++] = c[j];
            if (PointInPolygon(c[k].x, c[k].y, tri, 3, 1) == 0)
                inner = k;
        }
        if (inner >= 0) {
            // Closes the gap left by the inner corner: with inner 1, corners 0, 2 and 3 remain.
            for (int j = inner; j < 3; ++j)
                c[j] = c[j + 1];
            n = 3;
        } else {
            OrderQuadCorners(c);
        }
    }
    QPolygonF poly;
    for (int k = 0; k < n; ++k)
        poly << Pix(c[k].x, c[k].y);
    dc.save();
    dc.setPen(QPen(Qt::black, 1));
    // The fill colour comes from the zone's first stored point, whatever the reordering did to the
    // corners.
    dc.setBrush(Bgr(m_arrPoints[size_t(pts[0])].nColor));
    dc.drawPolygon(poly);
    dc.restore();
}

void CConeDetailDlg::DrawCurrentZone(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pts = ZonePoints(z);
    if (pts.empty() || !AllPointsValid(pts))
        return;
    std::vector<QPointF> at;
    for (int32_t p : pts) {
        const CLocalPoint& q = m_arrPoints[size_t(p)];
        // In a corner drag m_nDragEntry is compared with the channel number, not with the index as
        // in a sensor drag. The corner is drawn at the dragged place without touching the stored
        // point.
        at.push_back(m_bCornerDrag && q.nChannel == m_nDragEntry ? Pix(m_nDragX, m_nDragY) : Pix(q.nX, q.nY));
    }
    dc.save();
    dc.setPen(QPen(Qt::white, 3));
    for (size_t k = 0; k < at.size(); ++k)
        dc.drawLine(at[k], at[(k + 1) % at.size()]);
    // With the four sides, the two diagonals join every pair of corners, so the figure is the same
    // in whatever order the corners are stored.
    if (at.size() == 4) {
        dc.drawLine(at[0], at[2]);
        dc.drawLine(at[1], at[3]);
    }
    dc.restore();
}
