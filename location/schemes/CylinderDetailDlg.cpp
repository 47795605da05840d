/*
 * Shows a cylindrical vessel as an unrolled shell with its heads as discs, and lets sensors, belts
 * and zone corners be edited on it. OnInitDialog turns the group's sizes into the geometry kept in
 * m_Cyl and copies its results into the dialog's members, so it has to run before anything is
 * drawn or dragged. Typed and dragged positions are converted to absolute millimetres and passed
 * to m_Cyl, which changes the shared point and belt arrays. The drawing code reads those arrays,
 * and m_Cyl's two lists of head images, back into pixels. Along the axis, positions grow to the
 * right in a horizontal vessel and run downwards as negative Y in a vertical one.
 */
#include "CylinderDetailDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/LocStrings.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/RunSchemeDialog.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/SetupStrings.h"
#include "location/setup/ZoneProgress.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

using namespace vesselctl;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The lowest byte is red, the reverse of Qt's own 0xRRGGBB order: 0x0000FF gives pure red and
// 0xFF0000 pure blue.
QColor Bgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

CCylinderDetailDlg::CCylinderDetailDlg(QWidget* parent) : C3DVolumeDetailDlg(parent)
{
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CCylinderDetailDlg::OnApply);
}

// ---- copy in and out ------------------------------------------------------------------------------------------

void CCylinderDetailDlg::TakeGroup(const CGroup& g, uint32_t systemChannels)
{
    TakeVesselGroup(g, systemChannels);
    m_bEdgeSensors = g.m_nHeadOption;
    m_nHead1Height = g.m_nHead1Depth;
    m_bHead1 = g.m_bHead1;
    m_nHead2Height = g.m_nHead2Depth;
    m_bHead2 = g.m_bHead2;
}

// The head settings are read-only here: they come back from g itself, not from the dialog's
// members. g is replaced last because GiveVesselGroup and the head copies still read it.
void CCylinderDetailDlg::GiveGroup(CGroup& g) const
{
    CGroup out = GiveVesselGroup(g);
    out.m_nHeadOption = g.m_nHeadOption;
    out.m_nHead1Depth = g.m_nHead1Depth;
    out.m_bHead1 = g.m_bHead1;
    out.m_nHead2Depth = g.m_nHead2Depth;
    out.m_bHead2 = g.m_bHead2;
    g = std::move(out);
}

int CCylinderDetailDlg::Edit(CLinearLocSetupDlg& setup, CGroup& g)
{
    if (g.m_nAntenna == ANTENNA_ARBITRARY) {
        // Arbitrary antennas of a cylinder are set in the volumetric scheme, which this program
        // does not have yet.
        platform::MessageBox(zk::LoadString(locsetup::IDS_SCHEME_ABSENT)
                                 .replace(QStringLiteral("%s"), zk::LoadString(zk::locstr::TYPE_NAMES[LOC_TYPE_CYLINDER])),
                             zk::ModuleAppName(), MB_OK | MB_ICONINFORMATION);
        // Returned before any dialog is opened, with g untouched.
        return IDCANCEL;
    }
    return RunSchemeDialog<CCylinderDetailDlg>(setup, g);
}

// ---- opening ---------------------------------------------------------------------------------------------------

void CCylinderDetailDlg::OnInitDialog()
{
    C3DVolumeDetailDlg::OnInitDialog();
    setWindowTitle(zk::LoadString(schemes::IDS_CYL_CAPTION));
    CCylinderGeometry& geo = m_Cyl.m_Geo;
    // Init has to read m_nWidth and m_nLength now, while they still hold the group's sizes. The
    // assignments below replace them with E and T, the extents of the whole unrolled picture
    // across and along the axis, heads included.
    geo.Init(m_nWidth, m_nLength, uint32_t(m_nHead1Height), m_bHead1 != 0, uint32_t(m_nHead2Height), m_bHead2 != 0,
             m_bVertical != 0);
    m_nRadius = geo.R();
    m_nEnd1 = geo.S1();
    m_nEnd2 = geo.S2();
    m_nLength = geo.T();
    m_nWidth = geo.E();
    m_dRadius = geo.R();
    m_dHead1Slant = geo.S1();
    m_dHead2Slant = geo.S2();
    m_dLength = geo.T();
    m_dX0 = geo.X0();
    m_dY0 = geo.Y0();
    RecalcScale();
    // Open works on the finished geometry and scale, so it follows Init and RecalcScale. The
    // controls and channel lists are filled afterwards and so show the state it leaves in the
    // dialog.
    m_Cyl.Open(*this, m_nBeltCount, m_bEdgeSensors != 0, m_nShiftX, m_nShiftY, m_nCutoff);
    DoDataExchange(0);
    FillChannelLists();
}

void CCylinderDetailDlg::RecalcScale()
{
    // 600 by 300 stands in while there is no picture widget yet, so the scale can be computed at
    // any time.
    const QSize size = m_pPicture ? m_pPicture->size() : QSize(600, 300);
    m_Cyl.m_Geo.RecalcScale(size.width(), size.height());
    // Pix draws with m_kx and m_ky, while OnMouseMove converts with Sx and Sy directly. Copying
    // them here keeps a drawn point and the mouse position over it in agreement.
    m_kx = m_kx0 = m_Cyl.m_Geo.Sx();
    m_ky = m_ky0 = m_Cyl.m_Geo.Sy();
}

// ---- model operations ------------------------------------------------------------------------------------------

void CCylinderDetailDlg::OnSensorsMoved()
{
    CCylinderScheme::OnSensorsMoved(*this);
}

// Belt positions travel as unsigned numbers but are signed coordinates, negative in a vertical
// vessel, hence the casts back to int32_t.
void CCylinderDetailDlg::MoveBelt(uint32_t oldPos, uint32_t newPos)
{
    CCylinderScheme::MoveBelt(*this, int32_t(oldPos), int32_t(newPos));
    // Runs after the move, because the belt's sensors are recognised by standing exactly at newPos
    // along the axis. Sensors that already stood there are refreshed too, which does no harm.
    for (size_t i = 0; i < m_arrPoints.size(); ++i)
        if ((m_bVertical ? m_arrPoints[i].nY : m_arrPoints[i].nX) == int32_t(newPos))
            m_Cyl.RefreshPointImages(*this, int32_t(i));
}

void CCylinderDetailDlg::RefreshPointImages(int32_t pos)
{
    m_Cyl.RefreshPointImages(*this, pos);
}

bool CCylinderDetailDlg::HitsImage(const std::vector<CLocalPoint>& images, int32_t pos, QPoint mouse) const
{
    // The image lists are indexed like m_arrPoints, but a position may lie outside them; that
    // counts as a miss.
    if (pos < 0 || size_t(pos) >= images.size())
        return false;
    const QPoint p = ToPixel(images[size_t(pos)].nX, images[size_t(pos)].nY);
    // A box of 10 by 10 pixels whose centre lies 10 right of and 25 below the ToPixel result, the
    // same margins that Pix adds itself. A result of (100, 50) is hit for x from 105 to 114 and y
    // from 70 to 79.
    return mouse.x() >= p.x() + 5 && mouse.x() < p.x() + 15 && mouse.y() >= p.y() + 20 && mouse.y() < p.y() + 30;
}

bool CCylinderDetailDlg::HitTestZonePointA(int32_t pos, QPoint mouse)
{
    return HitsImage(m_Cyl.m_arrHead1Image, pos, mouse);
}

bool CCylinderDetailDlg::HitTestZonePointB(int32_t pos, QPoint mouse)
{
    return HitsImage(m_Cyl.m_arrHead2Image, pos, mouse);
}

uint32_t CCylinderDetailDlg::GetMaxDistance()
{
    // A negative distance becomes 0 before the cast; otherwise -1 would turn into 4294967295.
    return uint32_t(std::max(m_Cyl.m_Geo.GetMaxDistance(), 0));
}

uint32_t CCylinderDetailDlg::GetRequiredCutoff()
{
    return m_Cyl.GetRequiredCutoff(*this);
}

void CCylinderDetailDlg::CreateZones()
{
    // The zones are built as the planar editor builds them, without showing it: its progress
    // windows appear over the main window.
    CZoneProgress progress(nullptr);
    m_Cyl.CreateZones(*this, progress.Reporter());
    progress.Close();
    AfterZonesCreated();
}

// ---- coordinates -----------------------------------------------------------------------------------------------

void CCylinderDetailDlg::ShowSensorCoords()
{
    // A sensor stands on a belt when it has the belt's axial position exactly.
    ShowVesselCoords(0);
}

void CCylinderDetailDlg::OnApply()
{
    // When the typed values are not accepted, nothing has been moved or overwritten yet.
    if (!DoDataExchange(1))
        return;
    const int s = m_cbChannels->currentData().toInt();
    const QPoint ref = ReferencePoint();
    // The typed offset counts from the reference point: with a reference X of 1000, an offset of
    // 250 means 1250. The sum goes back into m_nOffsetX and m_nOffsetY before the move is tried,
    // so both RefuseApply and AfterApply find the absolute position there.
    const int32_t X = m_nOffsetX + ref.x(), Y = m_nOffsetY + ref.y();
    m_nOffsetX = X;
    m_nOffsetY = Y;
    if (!m_Cyl.MoveEntry(*this, s, X, Y)) {
        RefuseApply();
        return;
    }
    // Entries from m_nSensors upwards are not sensors and leave the shown sensor coordinates
    // alone. For a sensor these are relative to the shift: X 1250 with a shift of 200 is shown as
    // 1050.
    if (uint32_t(s) < m_nSensors) {
        m_nSensorX = X - m_nShiftX;
        m_nSensorY = Y - m_nShiftY;
    }
    AfterApply();
}

// ---- mouse -------------------------------------------------------------------------------------------------------

void CCylinderDetailDlg::OnMouseMove(QPoint mouse)
{
    // The modes are tried in a fixed order and each ends the call: sensor drag, corner drag, then
    // belts and hovering outside the zone editor, and last the corners of the zone editor.
    if (!m_pPicture)
        return;
    const CCylinderGeometry& g = m_Cyl.m_Geo;
    const double sx = g.Sx(), sy = g.Sy(), R = g.R();
    const int W = m_pPicture->width(), H = m_pPicture->height();
    const int s1 = g.S1(), s2 = g.S2(), T = g.T();
    const bool vertical = m_bVertical != 0;
    int px = mouse.x(), py = mouse.y();
    auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    // The inverse of Pix: margins of 10 and 25 pixels come off, and Y is flipped because it grows
    // upwards in millimetres. With Sx 0.5 and X0 0, pixel 110 becomes 200 mm.
    auto toMm = [&](int x, int y) {
        return ZPOINT{RoundToInt((x - 10) / sx - g.X0()), RoundToInt(g.Y0() - (y - 25) / sy)};
    };

    if (m_bSensorDrag && m_nDragEntry >= 0 && size_t(m_nDragEntry) < m_arrPoints.size()) {
        const int32_t code = m_arrPoints[size_t(m_nDragEntry)].nImage;
        if (code == IMG_CENTRE1 || code == IMG_CENTRE2) {
            // Kept on the head's disc: pulled towards the pole onto its edge.
            const double s = code == IMG_CENTRE1 ? s1 : T - s2;
            const double r = code == IMG_CENTRE1 ? s1 : s2;
            // Disc centre and mouse are both measured in millimetres from the plot's top left
            // corner, so the centre is X0 or Y0 across the axis and s along it.
            const double cx = vertical ? g.X0() : s, cy = vertical ? s : g.Y0();
            const double mx = (px - 10) / sx, my = (py - 25) / sy;
            const double q = (mx - cx) * (mx - cx) + (my - cy) * (my - cy);
            // A radius of 0 is left out, since k below divides by it.
            if (r > 0 && q > r * r) {
                // k is how many radii the mouse is from the centre, and dividing the offset by it
                // lands on the edge. With r 100 and an offset of (120, 160), q is 40000 and k is
                // 2, giving (60, 80), exactly 100 away. The division is done in pixels but holds
                // for unequal scales, as both axes shrink by the same factor.
                const double k = std::sqrt(q / (r * r));
                px = 10 + RoundToInt(cx * sx) + RoundToInt((px - 10 - cx * sx) / k);
                py = 25 + RoundToInt(cy * sy) + RoundToInt((py - 25 - cy * sy) / k);
            }
        } else if (!vertical) {
            // Along the axis a shell sensor stays between the two head discs, which take up 2 * s1
            // and 2 * s2 at the ends.
            px = clamp(px, 10 + RoundToInt(2 * s1 * sx), W - RoundToInt(2 * s2 * sx) - 45);
            py = clamp(py, 25 + RoundToInt(R * (3.5 - kPi) * sy), 25 + RoundToInt(R * (3.5 + kPi) * sy));
        } else {
            // The same limit for a vertical vessel, whose shell is centred 7 R from the left edge.
            px = clamp(px, 10 + RoundToInt(R * (7 - kPi) * sx), 10 + RoundToInt(R * (7 + kPi) * sx));
            py = clamp(py, 25 + RoundToInt(2 * s1 * sy), H - RoundToInt(2 * s2 * sy) - 30);
        }
        const ZPOINT p = toMm(px, py);
        m_Cyl.MoveSensor(*this, m_nDragEntry, p.x, p.y);
        ShowDraggedSensor(p.x, p.y);
        return;
    }
    if (m_bCornerDrag) {
        // A zone corner may be dragged over the whole plot, heads and seam band included.
        const ZPOINT p = toMm(clamp(px, 10, W - 45), clamp(py, 25, H - 30));
        ShowDraggedCorner(QPoint(p.x, p.y));
        return;
    }
    if (!m_bZoneEditor) {
        // Sensors take precedence over belts under the mouse, but are not looked for while a belt
        // is being dragged.
        if (!m_bBeltDrag && HoverSensors(mouse))
            return;
        const Qt::CursorShape beltCursor = vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor;
        if (m_bBeltDrag) {
            if (!vertical) {
                px = clamp(px, 10 + RoundToInt(2 * s1 * sx), W - RoundToInt(2 * s2 * sx) - 45);
                // Only the trial position changes during the drag; the belt and its sensors stay
                // where they are, unlike a dragged sensor, which moves at once.
                m_nDragBeltPos = uint32_t(RoundToInt((px - 10) / sx - g.X0()));
                m_nSensorX = int32_t(m_nDragBeltPos) - m_nShiftX;
            } else {
                py = clamp(py, 25 + RoundToInt(2 * s1 * sy), H - RoundToInt(2 * s2 * sy) - 30);
                // Y is negative here, so -500 is stored as 4294966796 and comes back as -500
                // through the int32_t cast below.
                m_nDragBeltPos = uint32_t(RoundToInt(g.Y0() - (py - 25) / sy));
                m_nSensorY = int32_t(m_nDragBeltPos) - m_nShiftY;
            }
            DoDataExchange(0);
            m_pPicture->setCursor(beltCursor);
            m_pPicture->update();
            return;
        }
        int32_t lo, hi;
        if (!vertical) {
            // A belt is hit within one pixel of the mouse, expressed as a range in millimetres. At
            // Sx 0.1 and X0 0, pixel 110 accepts belts from 990 to 1010 mm.
            lo = RoundToInt((px - 11) / sx - g.X0());
            hi = RoundToInt((px - 9) / sx - g.X0());
        } else {
            // The larger pixel offset gives the lower bound, because Y falls as the pixel row
            // grows.
            lo = RoundToInt(g.Y0() - (py - 24) / sy);
            hi = RoundToInt(g.Y0() - (py - 26) / sy);
        }
        HoverBelts(mouse, [&](int32_t c) { return lo <= c && c <= hi; });
        return;
    }
    const int cls = CurrentSideClass();
    HoverZoneCorners([&](int32_t i) { return ZoneHit(i, mouse, cls); });
}

// ---- location filter ---------------------------------------------------------------------------------------------

void CCylinderDetailDlg::RunLocationFilter()
{
    const CCylinderGeometry& g = m_Cyl.m_Geo;
    const double ex = m_bVertical ? g.E() : g.T(), ey = m_bVertical ? g.T() : g.E();
    CLocFilterDlg& f = m_FilterDlg;
    // While the filter is off, a limit of 0 counts as not set and is filled with the edge of the
    // picture, relative to the shift; other values stay as entered. For a horizontal vessel with T
    // 6000, X0 0 and a shift of 500, the limits become -500 and 5500.
    if (!f.m_bFilterX) {
        if (f.m_nXHigh == 0)
            f.m_nXHigh = RoundToInt(ex - g.X0()) - m_nShiftX;
        if (f.m_nXLow == 0)
            f.m_nXLow = -RoundToInt(g.X0()) - m_nShiftX;
    }
    if (!f.m_bFilterY) {
        if (f.m_nYHigh == 0)
            f.m_nYHigh = RoundToInt(g.Y0()) - m_nShiftY;
        if (f.m_nYLow == 0)
            f.m_nYLow = RoundToInt(g.Y0() - ey) - m_nShiftY;
    }
    // A filter confirmed once stays confirmed when a later run is cancelled.
    if (f.DoModal() == IDOK)
        m_bFilterConfirmed = 1;
    // Emptied after confirmed and cancelled runs alike, so the next run starts with empty lists.
    f.m_Units.m_arrEdits.clear();
    f.m_Units.m_arrValues.clear();
    f.m_Units.m_arrStatics.clear();
}

// ---- drawing -------------------------------------------------------------------------------------------------------

QPoint CCylinderDetailDlg::Pix(double x, double y) const
{
    return {RoundToInt((x + m_dX0) * m_kx) + 10, RoundToInt((m_dY0 - y) * m_ky) + 25};
}

void CCylinderDetailDlg::DrawScheme(QPainter& dc)
{
    const int W = m_Bitmap.width(), H = m_Bitmap.height();
    dc.fillRect(QRect(0, 0, W, H), QColor(190, 190, 190));
    // Painted from back to front: a later step covers an earlier one, so sensors stay visible on
    // filled zones and the current zone's outline lies over everything.
    DrawFrame(dc, 10, W - 45, 25, H - 30);
    DrawBelts(dc);
    if (m_bZoneEditor)
        for (uint32_t z = 0; z < m_nZoneCount; ++z)
            DrawZone(dc, z);
    for (uint32_t i = 0; i < m_nPointCount && i < m_arrPoints.size(); ++i) {
        const CLocalPoint& p = m_arrPoints[i];
        // The last argument tells the kinds of point apart: 0 for a sensor, 1 for the points after
        // the sensors, 2 for an image on a head. Only sensors get images, and one marked
        // IMG_RIM_BOTH gets them on both heads.
        DrawSensor(dc, p, i < m_nSensors ? 0 : 1);
        if (i >= m_nSensors)
            continue;
        if ((p.nImage == IMG_RIM1 || p.nImage == IMG_RIM_BOTH) && i < m_Cyl.m_arrHead1Image.size())
            DrawSensor(dc, m_Cyl.m_arrHead1Image[i], 2);
        if ((p.nImage == IMG_RIM2 || p.nImage == IMG_RIM_BOTH) && i < m_Cyl.m_arrHead2Image.size())
            DrawSensor(dc, m_Cyl.m_arrHead2Image[i], 2);
    }
    if (m_bZoneEditor && m_nZoneCount != 0)
        DrawCurrentZone(dc, m_nCurZone);
}

void CCylinderDetailDlg::DrawFrame(QPainter& dc, int left, int right, int top, int bottom)
{
    // Along the axis the picture is head disc, shell, head disc. With s1 300, s2 200 and T 5000,
    // the discs cover 0 to 600 and 4600 to 5000, leaving 4000 mm of shell between them.
    const CCylinderGeometry& g = m_Cyl.m_Geo;
    const double R = g.R(), s1 = g.S1(), s2 = g.S2(), T = g.T(), E = g.E();
    const bool vertical = m_bVertical != 0;
    const double sx = m_kx, sy = m_ky;
    dc.save();
    auto rectOf = [this](double x1, double y1, double x2, double y2) { return QRect(Pix(x1, y1), Pix(x2, y2)).normalized(); };
    // The band of the seam copies, then the outline: heads and shell.
    dc.setPen(QPen(Qt::black, 1, Qt::DashLine));
    dc.setBrush(QColor(200, 200, 200));
    if (!vertical)
        dc.drawRect(rectOf(2 * s1, -kPi * R, T - 2 * s2, -2 * kPi * R));
    else
        dc.drawRect(rectOf(-kPi * R, -2 * s1, -2 * kPi * R, -(T - 2 * s2)));
    dc.setPen(QPen(Qt::black, 2));
    auto disc = [&](double centre, double r) {
        // centre is the distance from the start of the first head, so a vertical vessel needs it
        // negated to run downwards.
        const ZPOINT c = vertical ? ZPOINT{0, -int32_t(centre)} : ZPOINT{int32_t(centre), 0};
        dc.drawEllipse(rectOf(c.x - r, c.y + r, c.x + r, c.y - r));
    };
    if (g.Head1())
        disc(s1, s1);
    if (!vertical)
        dc.drawRect(rectOf(2 * s1, -kPi * R, T - 2 * s2, kPi * R));
    else
        dc.drawRect(rectOf(-kPi * R, -2 * s1, kPi * R, -(T - 2 * s2)));
    if (g.Head2())
        disc(T - s2, s2);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(QColor(70, 70, 70), 1));
    dc.drawLine(left, bottom, right, bottom);
    dc.drawLine(left, top, left, bottom);
    const QFontMetrics fm(dc.font());
    auto label = [&](int x, int y, double mm) { dc.drawText(x, y + fm.ascent(), m_Units.FormatLength(mm, 0)); };
    const double shell = T - 2 * s1 - 2 * s2;
    if (!vertical) {
        for (int i = 0; i <= 6; ++i) {
            const int py = top + RoundToInt(i * (bottom - top) / 6.0);
            dc.drawLine(left, py, right, py);
            if (i != 6)
                label(left + 10, py + 5, g.Y0() - E * i / 6 - m_nShiftY);
        }
        // The shell's share of the plot, after both heads are taken off, is cut into six parts;
        // the labels divide the shell length the same way. In the example above, the middle line
        // reads 600 + 3 * 4000 / 6 = 2600 before the shift.
        const double step = ((right - left) - (2 * s1 + 2 * s2) * sx) / 6 - 0.3;
        for (int i = 0; i <= 6; ++i) {
            const int px = left + RoundToInt(2 * s1 * sx) + RoundToInt(i * step);
            dc.drawLine(px, bottom, px, top);
            label(px, bottom + 10, 2 * s1 + i * shell / 6 - m_nShiftX);
        }
        // Start and centre of the first head; its far edge is already the first shell line.
        for (int i = 0; i <= 1; ++i) {
            const int px = left + RoundToInt(s1 * sx * i);
            dc.drawLine(px, bottom, px, top);
            label(px, bottom + 10, s1 * i - m_nShiftX);
        }
        // Centre and far edge of the second head, drawn without labels.
        for (int i = 1; i <= 2; ++i) {
            const int px = left + RoundToInt((T - 2 * s2) * sx) + RoundToInt(s2 * sx * i);
            dc.drawLine(px, bottom, px, top);
        }
    } else {
        const double J = ((bottom - top) - (2 * s1 + 2 * s2) * sy) / 6;
        for (int i = 0; i <= 6; ++i) {
            const int py = top + RoundToInt(2 * s1 * sy) + RoundToInt(i * J);
            dc.drawLine(left, py, right, py);
            label(left + 10, py + 5, -(2 * s1 + i * shell / 6) - m_nShiftY);
        }
        for (int i = 0; i <= 6; ++i) {
            const int px = left + RoundToInt(i * (right - left) / 6.0);
            dc.drawLine(px, bottom, px, top);
            if (i != 6)
                label(px, bottom + 10, E * i / 6 - g.X0() - m_nShiftX);
        }
        if (g.Head1())
            for (int i = 0; i <= 1; ++i) {
                const int py = top + RoundToInt(s1 * sy * i);
                dc.drawLine(left, py, right, py);
                label(left + 10, py + 5, -s1 * i - m_nShiftY);
            }
        if (g.Head2())
            for (int i = 1; i <= 2; ++i) {
                const int py = top + RoundToInt((T - 2 * s2) * sy) + RoundToInt(s2 * sy * i);
                dc.drawLine(left, py, right, py);
                // Only the centre is labelled: with s2 200 and T 5000 it reads -4800 before the
                // shift.
                if (i == 1)
                    label(left + 10, py + 5, s2 * i - T - m_nShiftY);
            }
    }
    dc.restore();
}

void CCylinderDetailDlg::DrawBelts(QPainter& dc)
{
    const int W = m_Bitmap.width(), H = m_Bitmap.height();
    const bool vertical = m_bVertical != 0;
    dc.save();
    const QFontMetrics fm(dc.font());
    // pos is the coordinate along the axis, so the line runs across the whole plot at right angles
    // to it. An empty text leaves the line unlabelled.
    auto line = [&](int32_t pos, const QString& text) {
        if (!vertical) {
            const int px = Pix(pos, 0).x();
            dc.drawLine(px, 25, px, H - 30);
            if (!text.isEmpty())
                dc.drawText(px, fm.ascent(), text);
        } else {
            const int py = Pix(0, pos).y();
            dc.drawLine(10, py, W - 45, py);
            if (!text.isEmpty())
                dc.drawText(W - 45, py + fm.ascent(), text);
        }
    };
    dc.setPen(QPen(QColor(255, 0, 0), 1));
    for (size_t i = 0; i < m_arrBeltPos.size(); ++i)
        line(int32_t(m_arrBeltPos[i]), m_strBeltPrefix + QString::number(i + 1));
    // The dotted line follows the mouse while the solid one still marks the belt's present place.
    if (m_bBeltDrag) {
        dc.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
        line(int32_t(m_nDragBeltPos), {});
    }
    dc.restore();
}

std::vector<CLocalPoint> CCylinderDetailDlg::ZoneVertices(uint32_t z, int cls) const
{
    std::vector<CLocalPoint> out;
    const std::vector<CLocalPoint>* list = &m_arrPoints;
    if (cls == 1 || cls == 3)
        list = &m_Cyl.m_arrHead1Image;
    else if (cls == 2 || cls == 4)
        list = &m_Cyl.m_arrHead2Image;
    // Positions outside the chosen list are dropped, so the result can be shorter than the zone.
    // Callers have to check its size before pairing it with ZonePoints.
    for (int32_t pos : ZonePoints(z))
        if (pos >= 0 && size_t(pos) < list->size())
            out.push_back((*list)[size_t(pos)]);
    return out;
}

void CCylinderDetailDlg::DrawZone(QPainter& dc, uint32_t z)
{
    const std::vector<int32_t> pos = ZonePoints(z);
    if (pos.size() < 3)
        return;
    const int cls = m_nZoneShape == 0 ? ClassifyQuad(m_arrQuads[z]) : ClassifyTriad(m_arrTriads[z]);
    const std::vector<CLocalPoint> v = ZoneVertices(z, cls);
    // The code below uses v[k] and pos[k] as the same corner, so a zone with a dropped vertex is
    // not drawn at all.
    if (v.size() != pos.size())
        return;
    dc.save();
    dc.setPen(Qt::NoPen);
    dc.setBrush(Bgr(m_arrPoints[size_t(pos[0])].nColor));
    ZPOINT px[4];
    for (size_t k = 0; k < v.size(); ++k) {
        const QPoint p = Pix(v[k].nX, v[k].nY);
        px[k] = {p.x(), p.y()};
    }
    auto polygon = [&dc](const ZPOINT* c, int n) {
        QPolygon poly;
        for (int k = 0; k < n; ++k)
            poly << QPoint(c[k].x, c[k].y);
        dc.drawPolygon(poly);
    };
    if (v.size() == 3) {
        polygon(px, 3);
    } else {
        // Looks for a corner inside the triangle of the other three, a result of 0 being taken as
        // inside. With corners (0, 0), (100, 0), (50, 100) and (50, 30) the last one is inside, so
        // filling the triangle already covers the zone.
        int inner = -1;
        for (int k = 0; k < 4 && inner < 0; ++k) {
            ZPOINT tri[3];
            int n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    tri[n++] = px[j];
            if (PointInPolygon(px[k].x, px[k].y, tri, 3, 1) == 0) {
                inner = k;
                polygon(tri, 3);
            }
        }
        if (inner < 0) {
            // drawPolygon joins points as listed, and corners listed crosswise would fill as a bow
            // tie.
            OrderQuadCorners(px);
            polygon(px, 4);
        }
    }
    // A head zone also covers the shell between the head's seam and its ring belt.
    if (cls == 3 || cls == 4) {
        ZPOINT strip[8];
        int n = 0;
        const CCylinderGeometry& g = m_Cyl.m_Geo;
        // Where the shell meets the head, as a distance along the axis; it is negated below for a
        // vertical vessel.
        const int32_t seam = cls == 3 ? 2 * g.S1() : g.T() - 2 * g.S2();
        for (size_t k = 0; k < pos.size() && n < 8; ++k) {
            const CLocalPoint& m = m_arrPoints[size_t(pos[k])];
            // The image's own mark decides whether a vertex is on the rim, while the strip is
            // built from the sensor's main position on the shell.
            const bool rim = cls == 3 ? (v[k].nImage == IMG_RIM1 || v[k].nImage == IMG_RIM_BOTH)
                                      : (v[k].nImage == IMG_RIM2 || v[k].nImage == IMG_RIM_BOTH);
            if (!rim)
                continue;
            const QPoint sp = m_bVertical ? Pix(m.nX, -seam) : Pix(seam, m.nY);
            const QPoint mp = Pix(m.nX, m.nY);
            strip[n++] = {sp.x(), sp.y()};
            strip[n++] = {mp.x(), mp.y()};
        }
        // Each rim vertex adds two points, so four means at least two such vertices; a single one
        // would span no area. PickExtremeSegments leaves the points to be filled in the first four
        // entries.
        if (n >= 4) {
            PickExtremeSegments(strip, n);
            const ZPOINT quad[4] = {strip[0], strip[1], strip[2], strip[3]};
            polygon(quad, 4);
        }
    }
    dc.restore();
}

void CCylinderDetailDlg::DrawCurrentZone(QPainter& dc, uint32_t z)
{
    if (z >= m_nZoneCount)
        return;
    const int cls = CurrentSideClass();
    std::vector<CLocalPoint> v = ZoneVertices(z, cls);
    if (v.size() < 3)
        return;
    // Only the local copy is changed, so the zone's stored points stay as they are during the
    // drag. For a corner, m_nDragEntry is compared with the channel, whereas a sensor drag uses it
    // as an index into m_arrPoints.
    if (m_bCornerDrag)
        for (CLocalPoint& p : v)
            if (p.nChannel == m_nDragEntry) {
                p.nX = m_nDragX;
                p.nY = m_nDragY;
                break;
            }
    dc.save();
    dc.setPen(QPen(Qt::white, 3));
    QPolygon poly;
    for (const CLocalPoint& p : v)
        poly << Pix(p.nX, p.nY);
    dc.drawPolygon(poly);
    // Four sides and two diagonals join every pair of corners, so the outline looks the same in
    // whatever order the zone lists them.
    if (v.size() == 4) {
        dc.drawLine(poly[0], poly[2]);
        dc.drawLine(poly[1], poly[3]);
    }
    dc.restore();
}
