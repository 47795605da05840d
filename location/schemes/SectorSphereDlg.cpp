/*
 * Shows the unrolled sphere and lets the user change it: CSectorSweep works out sensor positions
 * and triangles, while this code converts between millimetres and pixels and hands typed heights
 * and mouse movements to it. Opening the dialog sets the net's measures, then the sweep, then the
 * scale, and lays the sensors out only when there are no zones yet. Typing and dragging both end
 * in MoveBeltSensor with the gore kept in m_nCurrentGore, so selecting or grabbing a sensor has to
 * set that gore first.
 */
#include "SectorSphereDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/setup/SchemeCanvas.h"

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

using namespace vesselctl;

CSectorSphereDlg::CSectorSphereDlg(QWidget* parent) : CSphereDetailDlg(parent)
{
    connect(Ctl<QPushButton>(IDC_NEW), &QPushButton::clicked, this, &CSectorSphereDlg::OnNewZones);
}

void CSectorSphereDlg::OnInitDialog()
{
    m_bSector = 1;
    m_nZoneShape = 1; // the sector arrangement has triangular zones only
    CSphereDetailDlg::OnInitDialog();
    // X cannot be typed because it follows from the height: the sensor has to stay on the curved
    // edge of its gore.
    Enable(IDC_OFFX, false);
    m_dXOrigin = 0;
    // The net is one circumference wide and half a circumference high, with Y = 0 at the equator:
    // a radius of 1000 gives a width of about 6283 and heights from -1571 to 1571.
    m_dNetWidth = 2 * (M_PI * m_dRadius);
    m_dHalfHeight = m_dTopY = m_dRadius * M_PI / 2;
    // A negative belt count becomes 0, which Init refuses; in a new dialog S() then stays 0 and
    // the layout below is skipped.
    m_Sweep.Init(m_nDiameter, m_nSensors, uint32_t(std::max(m_nBelts, 0)));
    RecalcScale();
    m_dCellSize = m_Sweep.W();
    // Zones that came with the group keep their points, since LayoutSensors would overwrite the
    // positions. The cut-off is taken from the new zones, so it has to follow the layout.
    if (m_arrTriads.empty() && m_Sweep.S() >= 1) {
        m_Sweep.LayoutSensors(m_arrPoints, m_arrTriads);
        m_nZones = ZoneCount();
        m_nCutoff = GetMaxZoneDiameter();
        DoDataExchange(0);
    }
    // The zones stand where the sensors do: those of the layout, or those the group came with.
    MarkZonesMade();
    FillChannelList();
}

void CSectorSphereDlg::RecalcScale()
{
    // The 55 pixels are the margins of the drawing: 10 left and 45 right, 25 above and 30 below. A
    // picture 655 wide and a net of 6000 mm give 600 / 6000 = 0.1 pixel per mm. A zero size keeps
    // the old scale and avoids a division by zero.
    const QSize s = m_pPicture->size();
    if (m_dNetWidth > 0)
        m_dScaleX = (s.width() - 55) / m_dNetWidth;
    if (m_dRadius > 0)
        m_dScaleY = (s.height() - 55) / (M_PI * m_dRadius);
}

void CSectorSphereDlg::DrawScheme(QPainter& dc, QSize size)
{
    dc.fillRect(QRect(QPoint(0, 0), size), QColor(190, 190, 190));
    const int L = 10, Rt = size.width() - 45, T = 25, Bt = size.height() - 30;
    const double H = m_dHalfHeight, rho = m_Sweep.Rho(), W = m_Sweep.W();
    const uint32_t s = m_Sweep.S();
    // The gores: each lens between its left and right edge arcs.
    dc.setPen(QPen(Qt::black, 2));
    dc.setBrush(QColor(200, 200, 200));
    for (uint32_t g = 0; g < s && rho > 0; ++g) {
        QPolygonF lens;
        const int steps = 48;
        // Goes up the left arc from -H to H and comes down the right one, so the outline closes
        // without crossing itself. With s = 4 and H = 1000, W is 1000 and rho 1250: gore 0 spans X
        // 0 to 1000 at the equator, and its arcs meet at 500 at the poles.
        for (int i = 0; i <= steps; ++i) {
            const double Y = -H + 2 * H * i / steps;
            const double X = g * W + rho - std::sqrt(std::fabs(rho * rho - Y * Y));
            lens << QPointF((X + m_dXOrigin) * m_dScaleX + 10, (m_dTopY - Y) * m_dScaleY + 25);
        }
        for (int i = steps; i >= 0; --i) {
            const double Y = -H + 2 * H * i / steps;
            const double X = (g + 1) * W - rho + std::sqrt(std::fabs(rho * rho - Y * Y));
            lens << QPointF((X + m_dXOrigin) * m_dScaleX + 10, (m_dTopY - Y) * m_dScaleY + 25);
        }
        dc.drawPolygon(lens);
    }
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(QColor(70, 70, 70), 1));
    dc.drawLine(L, Bt, Rt, Bt);
    dc.drawLine(L, T, L, Bt);
    const QFontMetrics fm(dc.font());
    for (int i = 0; i <= 6; ++i) {
        const int y = RoundToInt(T + (Bt - T) / 6.0 * i);
        dc.drawLine(L, y, Rt, y);
        // The lowest line gets no height label, which would run into the width labels under the
        // axis. The labels count from the shifted origin.
        if (i < 6)
            dc.drawText(L + 10, y + 5 + fm.ascent(),
                        m_unitsAxis.FormatLength(m_dTopY - M_PI * m_dRadius / 6 * i - m_nShiftY, 0));
        const int x = RoundToInt(L + (Rt - L) / 6.0 * i);
        dc.drawLine(x, Bt, x, T);
        dc.drawText(x, Bt + 10 + fm.ascent(), m_unitsAxis.FormatLength(m_dNetWidth / 6 * i - m_nShiftX, 0));
    }
    if (m_bZoneEditor)
        for (uint32_t z = 0; z < ZoneCount(); ++z)
            FillZone(dc, z);
    // Images first, the sensors on top.
    for (uint32_t pos = m_nSensors; pos < m_arrPoints.size(); ++pos)
        DrawSensor(dc, m_arrPoints[pos], CopyNumber(pos));
    for (uint32_t pos = 0; pos < m_nSensors && pos < m_arrPoints.size(); ++pos)
        DrawSensor(dc, m_arrPoints[pos], 0);
    if (m_bZoneEditor && ZoneCount() != 0)
        DrawZoneOutline(dc, m_nCurZone);
}

void CSectorSphereDlg::ShowSensorCoords()
{
    DoDataExchange(1);
    const int32_t pos = m_cbChannels->currentData().toInt();
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return;
    const CLocalPoint& p = m_arrPoints[size_t(pos)];
    m_nOffsetX = p.nX - m_nShiftX;
    m_nOffsetY = p.nY - m_nShiftY;
    DoDataExchange(0);
    // OnApply moves the sensor within this gore, so it is noted when the sensor is shown. The
    // poles (codes 6 and 7) are fixed at the tips and cannot be edited.
    m_nCurrentGore = m_Sweep.GetSectorOfX(p.nX);
    const bool pole = p.nImage == 6 || p.nImage == 7;
    Enable(IDC_OFFY, !pole && !m_bZoneEditor);
    Enable(IDC_APPLY, !pole && !m_bZoneEditor);
}

void CSectorSphereDlg::OnApply()
{
    const int32_t pos = m_cbChannels->currentData().toInt();
    if (pos < 0 || size_t(pos) >= m_arrPoints.size())
        return;
    CLocalPoint& p = m_arrPoints[size_t(pos)];
    if (p.nImage == 6 || p.nImage == 7 || !DoDataExchange(1))
        return;
    // The fields count from the shifted origin, the points from the equator: with a shift of 200,
    // a typed 300 means Y = 500. A height beyond the poles is refused and the fields return to the
    // sensor's present place.
    const int32_t Y = m_nOffsetY + m_nShiftY;
    if (Y < RoundToInt(-m_dHalfHeight) || Y > RoundToInt(m_dHalfHeight)) {
        m_nOffsetX = p.nX - m_nShiftX;
        m_nOffsetY = p.nY - m_nShiftY;
        DoDataExchange(0);
        platform::MessageBox(zk::LoadString(schemes::IDS_INPUT_ERROR), zk::LoadString(schemes::IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    // The sweep moves the image too and works out X, which is why X is read back from the point.
    // The list of triangles stays as it is until OnNewZones.
    m_Sweep.MoveBeltSensor(m_arrPoints, uint32_t(pos), m_nCurrentGore, Y);
    m_nShownX = m_nOffsetX = m_arrPoints[size_t(pos)].nX - m_nShiftX;
    m_nShownY = m_nOffsetY = Y - m_nShiftY;
    m_nShownChannel = uint32_t(m_arrPoints[size_t(pos)].nChannel + 1);
    DoDataExchange(0);
    Redraw();
}

void CSectorSphereDlg::OnNewZones()
{
    // The old zones and the selection are dropped and the fields refreshed before the rebuild. The
    // count and the cut-off are set after it because they depend on the new triangles.
    m_arrTriads.clear();
    m_nZones = 0;
    m_nCurZone = 0;
    m_strZone.clear();
    DoDataExchange(0);
    m_Sweep.RebuildZones(m_arrPoints, m_arrTriads);
    MarkZonesMade();
    m_nZones = ZoneCount();
    m_nCutoff = GetMaxZoneDiameter();
    DoDataExchange(0);
    m_bZoneEditor = m_bZoneEditorCheck = 1;
    SetCheck(1291, 1);
    EnableZoneEditor(true);
    UpdateZones();
    Redraw();
}

void CSectorSphereDlg::OnLButtonDown(QPoint mouse)
{
    if (!m_bZoneEditor) {
        // Outside the zone editor only belt sensors can be dragged: images lie beyond m_nSensors,
        // and poles are passed over.
        for (uint32_t i = 0; i < m_nSensors && i < m_arrPoints.size(); ++i) {
            const CLocalPoint& p = m_arrPoints[i];
            if (!HitTestSensor(int32_t(i), mouse) || p.nImage == 6 || p.nImage == 7)
                continue;
            DoDataExchange(1);
            m_bSensorDrag = 1;
            m_pPicture->setCursor(Qt::PointingHandCursor);
            m_nDragPoint = int32_t(i);
            m_nShownX = p.nX - m_nShiftX;
            m_nShownY = p.nY - m_nShiftY;
            m_nShownChannel = uint32_t(p.nChannel + 1);
            m_nCurrentGore = m_Sweep.GetSectorOfX(p.nX);
            DoDataExchange(0);
            return;
        }
        return;
    }
    if (ZoneCount() == 0)
        return;
    GrabZoneCorner(mouse);
}

void CSectorSphereDlg::OnMouseMove(QPoint mouse)
{
    const int w = m_pPicture->width(), h = m_pPicture->height();
    if (m_bSensorDrag) {
        const int top = 25 + RoundToInt((m_dTopY - m_dHalfHeight) * m_dScaleY);
        const int y = std::min(std::max(mouse.y(), top), h - 30);
        // Reverses the conversion used in drawing: with a top of 1571 and 0.1 pixel per mm, pixel
        // 125 gives 1571 - 1000 = 571. The mouse's X is ignored, so the sensor slides along its
        // edge.
        const int32_t Y = RoundToInt(m_dTopY) - RoundToInt((y - 25) / m_dScaleY);
        m_Sweep.MoveBeltSensor(m_arrPoints, uint32_t(m_nDragPoint), m_nCurrentGore, Y);
        m_nShownX = m_arrPoints[size_t(m_nDragPoint)].nX - m_nShiftX;
        m_nShownY = m_arrPoints[size_t(m_nDragPoint)].nY - m_nShiftY;
        DoDataExchange(0);
        Redraw();
        return;
    }
    if (m_bCornerDrag) {
        const int x = std::min(std::max(mouse.x(), 10), w - 45);
        const int y = std::min(std::max(mouse.y(), 25), h - 30);
        const QPoint mm = FromPixel(x, y);
        m_nDragX = mm.x();
        m_nDragY = mm.y();
        Redraw();
        return;
    }
    bool over = false;
    // In the editor a point counts when it is a zone corner, images included; otherwise only the
    // sensors do.
    for (uint32_t i = 0; i < m_arrPoints.size() && !over; ++i)
        over = m_bZoneEditor ? (ZoneCount() != 0 && FindZoneCorner(int32_t(i)) != 0 && HitTestSensor(int32_t(i), mouse))
                             : (i < m_nSensors && HitTestSensor(int32_t(i), mouse));
    if (over)
        m_pPicture->setCursor(Qt::PointingHandCursor);
    else
        m_pPicture->unsetCursor();
}

void CSectorSphereDlg::OnLButtonUp(QPoint mouse)
{
    m_pPicture->unsetCursor();
    if (m_bSensorDrag) {
        m_bSensorDrag = 0;
        m_nOffsetX = m_nShownX;
        m_nOffsetY = m_nShownY;
        const int at = m_cbChannels->findData(m_nDragPoint);
        if (at >= 0)
            m_cbChannels->setCurrentIndex(at);
        // The sensor selected before may have been a pole, which leaves these disabled; a dragged
        // sensor is always a belt sensor.
        Enable(IDC_OFFY, true);
        Enable(IDC_APPLY, true);
        DoDataExchange(0);
        return;
    }
    if (!m_bCornerDrag)
        return;
    m_bCornerDrag = 0;
    // The corner goes to the first point under the mouse; released over none, it is not dropped
    // anywhere.
    for (uint32_t j = 0; j < m_arrPoints.size(); ++j)
        if (HitTestSensor(int32_t(j), mouse)) {
            DropCorner(int32_t(j));
            break;
        }
    UpdateZones();
    Redraw();
}
