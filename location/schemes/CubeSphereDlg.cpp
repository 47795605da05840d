/*
 * Shows the net of a spherical vessel's cubic arrangement and lets the user move sensors or change
 * zones on it. Points are kept in net coordinates, while the fields show longitude and latitude,
 * so a move passes through the conversions of m_Cube. After a sensor moves, by typing or dragging,
 * FollowImageOf has to run so that its second copy on the net stays with it. The mouse handlers
 * use two drag flags to tell a sensor move from a zone corner move between press and release.
 */
#include "CubeSphereDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/setup/SchemeCanvas.h"

#include <QComboBox>
#include <QPainter>

#include <cmath>

using namespace schemes;

using namespace vesselctl;

namespace
{
} // namespace

CCubeSphereDlg::CCubeSphereDlg(QWidget* parent) : CSphereDetailDlg(parent) {}

void CCubeSphereDlg::OnInitDialog()
{
    m_bSector = 0;
    CSphereDetailDlg::OnInitDialog();
    SetText(IDC_OFFX_L, m_unitsCoord.RelabelText(zk::LoadString(IDS_CUBE_LONGITUDE)));
    SetText(IDC_OFFY_L, m_unitsCoord.RelabelText(zk::LoadString(IDS_CUBE_LATITUDE)));
    Enable(IDC_SHIFT, false);
    const double piR = M_PI * m_dRadius;
    // The drawing is laid out in steps of H = piR / 4: ten across, starting one step left of
    // longitude 0, and eight down, from 4H to -4H. Despite its name m_dHalfHeight takes the full
    // height of 2 * piR, which RecalcScale fits to the drawing's pixel height.
    m_dNetWidth = 2.5 * piR;
    m_dHalfHeight = 2 * piR;
    m_dTopY = piR;
    m_dXOrigin = piR / 4;
    m_dCellSize = piR / 4;
    m_dFaceEdge = piR / 2;
    m_Cube.SetRadius(m_dRadius);
    RecalcScale();
    // Existing zones keep the stored points; only a scheme without zones is laid out afresh.
    // m_arrPoints must already hold the images after the m_nSensors real sensors, since the
    // builders look them up there and PlaceSensors only moves points.
    if (ZoneCount() == 0) {
        const uint32_t t = m_Cube.PlaceSensors(m_arrPoints);
        m_arrTriads.clear();
        m_arrQuads.clear();
        if (m_nZoneShape == 0)
            CCubeSphere::BuildQuadZones(t, m_arrPoints, m_nSensors, true, m_arrQuads);
        else
            CCubeSphere::BuildTriadZones(t, m_arrPoints, m_nSensors, true, m_arrTriads);
        m_nZones = ZoneCount();
        m_nCutoff = GetMaxZoneDiameter();
        DoDataExchange(0);
    }
    FillChannelList();
}

void CCubeSphereDlg::RecalcScale()
{
    const QSize s = m_pPicture->size();
    // The 55 pixels are the margins DrawScheme leaves, 10 and 45 across, 25 and 30 down; the mouse
    // limits use the same numbers, so they change together.
    if (m_dNetWidth > 0)
        m_dScaleX = (s.width() - 55) / m_dNetWidth;
    if (m_dHalfHeight > 0)
        m_dScaleY = (s.height() - 55) / m_dHalfHeight;
}

void CCubeSphereDlg::DrawScheme(QPainter& dc, QSize size)
{
    dc.fillRect(QRect(QPoint(0, 0), size), QColor(190, 190, 190));
    const int L = 10, Rt = size.width() - 45, T = 25, B = size.height() - 30;
    const double g = (B - T) * 0.125, l = (Rt - L) / 10.0;
    auto X = [&](double v) { return L + RoundToInt(v); };
    auto Y = [&](double v) { return T + RoundToInt(v); };
    dc.setPen(QPen(QColor(70, 70, 70), 1));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(QRect(QPoint(L, T), QPoint(Rt, B)));
    // The two polar faces, above and below face 0, with the diagonals that divide them among the
    // four side faces.
    for (double top : {g, 5 * g}) {
        const QRect face(QPoint(X(l), Y(top)), QPoint(X(3 * l), Y(top + 2 * g)));
        dc.drawRect(face);
        dc.drawLine(face.topLeft(), face.bottomRight());
        dc.drawLine(face.topRight(), face.bottomLeft());
    }
    const QFontMetrics fm(dc.font());
    for (int i = 0; i <= 10; ++i) {
        dc.drawLine(X(i * l), B, X(i * l), T);
        dc.drawText(X(i * l), B + 10 + fm.ascent(), m_unitsAxis.FormatLength(i * m_dNetWidth / 10 - m_dXOrigin, 0));
    }
    const double H = m_Cube.H();
    for (int j = -2; j <= 2; ++j) {
        dc.drawLine(L, Y((j + 4) * g), Rt, Y((j + 4) * g));
        // Latitude is proportional to net height only within the belt, so just the lines at H, 0
        // and -H get a label; the minus sign is there because j grows downwards.
        if (j >= -1 && j <= 1)
            dc.drawText(L + 10, Y((j + 4) * g) + 5 + fm.ascent(), m_unitsAxis.FormatLength(-0.82843 * H * j - m_nShiftY, 0));
    }
    if (m_bZoneEditor)
        for (uint32_t z = 0; z < ZoneCount(); ++z)
            FillZone(dc, z);
    for (uint32_t pos = 0; pos < m_arrPoints.size(); ++pos)
        DrawSensor(dc, m_arrPoints[pos], CopyNumber(pos));
    if (m_bZoneEditor && ZoneCount() != 0)
        DrawZoneOutline(dc, m_nCurZone);
}

void CCubeSphereDlg::ShowSensorCoords()
{
    DoDataExchange(1);
    const int32_t pos = m_cbChannels->currentData().toInt();
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return;
    const QPoint ll = m_Cube.NetToLonLat(m_arrPoints[size_t(pos)].nX, m_arrPoints[size_t(pos)].nY);
    m_nOffsetX = ll.x();
    m_nOffsetY = ll.y();
    DoDataExchange(0);
}

void CCubeSphereDlg::EnableZoneEditor(bool on)
{
    CSphereDetailDlg::EnableZoneEditor(on);
    Enable(IDC_OFFX, !on);
}

// Looks for the first image with the sensor's channel. Its offset from m_nSensors is the image
// number k, so the list must keep the images in their fixed order. For a sensor without an image
// nothing changes.
void CCubeSphereDlg::FollowImageOf(uint32_t pos, int32_t Xs)
{
    const CLocalPoint& p = m_arrPoints[pos];
    for (uint32_t k = m_nSensors; k < m_arrPoints.size(); ++k)
        if (m_arrPoints[k].nChannel == p.nChannel) {
            const QPoint q = m_Cube.FollowImage(k - m_nSensors, p.nX, p.nY, Xs);
            m_arrPoints[k].nX = q.x();
            m_arrPoints[k].nY = q.y();
            return;
        }
}

void CCubeSphereDlg::OnApply()
{
    const int32_t pos = m_cbChannels->currentData().toInt();
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return;
    CLocalPoint& p = m_arrPoints[size_t(pos)];
    // Taken before the fields are read, so that an entry out of range can be replaced by the
    // sensor's present position. With R = 1000 the limits are -785 to 7069 for longitude and -1571
    // to 1571 for latitude.
    const QPoint old = m_Cube.NetToLonLat(p.nX, p.nY);
    if (!DoDataExchange(1))
        return;
    const int32_t h = m_Cube.h(), e = m_Cube.e();
    if (m_nOffsetX >= -h && m_nOffsetX <= RoundToInt(4 * m_Cube.E() + m_Cube.H()) && m_nOffsetY >= -e &&
        m_nOffsetY <= e) {
        m_nShownX = m_nOffsetX;
        m_nShownY = m_nOffsetY;
        m_nShownChannel = uint32_t(p.nChannel + 1);
        const QPoint net = m_Cube.LonLatToNet(m_nOffsetX, m_nOffsetY);
        p.nX = net.x();
        p.nY = net.y();
        FollowImageOf(uint32_t(pos), m_nOffsetX);
        DoDataExchange(0);
        Redraw();
        return;
    }
    m_nOffsetX = m_nShownX = old.x();
    m_nOffsetY = m_nShownY = old.y();
    DoDataExchange(0);
    platform::MessageBox(zk::LoadString(schemes::IDS_INPUT_ERROR), zk::LoadString(schemes::IDS_INPUT_ERROR),
                         MB_OK | MB_ICONWARNING);
}

void CCubeSphereDlg::OnLButtonDown(QPoint mouse)
{
    if (!m_bZoneEditor) {
        // Real sensors alone can be picked up here; an image moves only through its sensor.
        for (uint32_t i = 0; i < m_nSensors && i < m_arrPoints.size(); ++i) {
            if (!HitTestSensor(int32_t(i), mouse))
                continue;
            DoDataExchange(1);
            m_bSensorDrag = 1;
            m_nDragPoint = int32_t(i);
            const QPoint ll = m_Cube.NetToLonLat(m_arrPoints[i].nX, m_arrPoints[i].nY);
            m_nShownX = ll.x() - m_nShiftX;
            m_nShownY = ll.y() - m_nShiftY;
            m_nShownChannel = uint32_t(m_arrPoints[i].nChannel + 1);
            m_pPicture->setCursor(Qt::PointingHandCursor);
            DoDataExchange(0);
            return;
        }
        return;
    }
    if (ZoneCount() == 0)
        return;
    GrabZoneCorner(mouse);
}

void CCubeSphereDlg::OnMouseMove(QPoint mouse)
{
    const int W = m_pPicture->width(), Hp = m_pPicture->height();
    const double H = m_Cube.H();
    const int px = std::min(std::max(mouse.x(), 10), W - 45);
    if (m_bSensorDrag) {
        int py = mouse.y();
        // Keeps the sensor on the net. Over the polar faces it may go up to 3H from the equator,
        // one step short of the drawing's edge; elsewhere it stops at H, three steps short.
        const bool polar = px > 10 + RoundToInt(H * m_dScaleX) && px < 10 + RoundToInt(3 * H * m_dScaleX);
        const double band = polar ? H : 3 * H;
        py = std::max(py, 25 + RoundToInt(band * m_dScaleY));
        py = std::min(py, Hp - 30 - RoundToInt(band * m_dScaleY));
        const QPoint net = FromPixel(px, py);
        const QPoint ll = m_Cube.NetToLonLat(net.x(), net.y());
        CLocalPoint& p = m_arrPoints[size_t(m_nDragPoint)];
        p.nX = net.x();
        p.nY = net.y();
        FollowImageOf(uint32_t(m_nDragPoint), ll.x());
        m_nShownX = ll.x() - m_nShiftX;
        m_nShownY = ll.y() - m_nShiftY;
        DoDataExchange(0);
        Redraw();
        return;
    }
    // A corner drag just records the mouse position; the zone is left alone until the button is
    // released.
    if (m_bCornerDrag) {
        const int py = std::min(std::max(mouse.y(), 25), Hp - 30);
        const QPoint mm = FromPixel(px, py);
        m_nDragX = mm.x();
        m_nDragY = mm.y();
        Redraw();
        return;
    }
    bool over = false;
    for (uint32_t i = 0; i < m_arrPoints.size() && !over; ++i)
        over = m_bZoneEditor ? (ZoneCount() != 0 && FindZoneCorner(int32_t(i)) != 0 && HitTestSensor(int32_t(i), mouse))
                             : (i < m_nSensors && HitTestSensor(int32_t(i), mouse));
    if (over)
        m_pPicture->setCursor(Qt::PointingHandCursor);
    else
        m_pPicture->unsetCursor();
}

void CCubeSphereDlg::OnLButtonUp(QPoint mouse)
{
    m_pPicture->unsetCursor();
    if (m_bSensorDrag) {
        m_bSensorDrag = 0;
        m_nOffsetX = m_nShownX;
        m_nOffsetY = m_nShownY;
        const CLocalPoint& p = m_arrPoints[size_t(m_nDragPoint)];
        FollowImageOf(uint32_t(m_nDragPoint), m_Cube.NetToLonLat(p.nX, p.nY).x());
        const int at = m_cbChannels->findData(m_nDragPoint);
        if (at >= 0)
            m_cbChannels->setCurrentIndex(at);
        Enable(IDC_OFFY, true);
        Enable(IDC_APPLY, true);
        DoDataExchange(0);
        return;
    }
    if (!m_bCornerDrag)
        return;
    m_bCornerDrag = 0;
    // The first point under the mouse, images included, is handed to DropCorner. With no point
    // there no corner is dropped, yet the drawing and the zones are still refreshed.
    for (uint32_t j = 0; j < m_arrPoints.size(); ++j)
        if (HitTestSensor(int32_t(j), mouse)) {
            DropCorner(int32_t(j));
            break;
        }
    Redraw();
    UpdateZones();
}
