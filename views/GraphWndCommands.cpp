// The plot area's context menu and its commands: the window parameters, the hits selected with the
// rubber band or the drawn polygon handed to the main frame ("show pulses"), the axis strips shown
// or hidden, the graph and marker exports and the clipboard copy.
#include "GraphWnd.h"

#include "2DView.h"
#include "GSetupDlg.h"
#include "ScaleWnd.h"
#include "TableExport.h"
#include "ViewFrame.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// ---- context menu --------------------------------------------------------------------------------

QMenu* CGraphWnd::CreateContextMenu()
{
    // Not a child of the plot area: the window may go while the menu waits (a notice of the kernel
    // served in the menu's loop closes it), and the menu must outlive it.
    auto* menu = new QMenu;
    // Each entry carries its command id in the action's data instead of a connected signal.
    // OnRButtonDown reads the id back once the menu has closed.
    auto add = [menu](UINT id, uint32_t text) {
        QAction* a = menu->addAction(zk::LoadString(text));
        a->setData(id);
        return a;
    };
    // A strip counts as shown only if it exists, its window is live and its state says visible.
    // The three check marks below are taken from this test.
    auto shown = [](const CScaleWnd* s) { return s && IsLiveWindow(s) && s->m_State.bVisible != 0; };
    CKernel* kernel = GetViewKernel();
    add(viewcmd::ID_GRAPH_PROPERTIES, viewstr::IDS_MENU_PROPERTIES);
    // The entry needs collected hits that are not fixed yet, and a kernel that is not busy reading
    // a file. The caller must therefore run CollectSelectedHits before it builds the menu, or the
    // entry reflects the previous selection.
    add(viewcmd::ID_GRAPH_SHOW_PULSES, viewstr::IDS_MENU_PULSES)
        ->setEnabled(m_nRegionPoints != 0 && !m_bRegionFixed && !(kernel && kernel->m_bReadingFile));
    menu->addSeparator();
    QAction* x = add(viewcmd::ID_VIEW_SCALE_X, viewstr::IDS_MENU_SCALE_X);
    x->setCheckable(true);
    x->setChecked(shown(m_pXScale));
    QAction* y = add(viewcmd::ID_VIEW_SCALE_Y, viewstr::IDS_MENU_SCALE_Y);
    y->setCheckable(true);
    y->setChecked(shown(m_pYScale));
    add(viewcmd::ID_GRAPH_SCALE_Z, viewstr::IDS_MENU_SCALE_Z)->setEnabled(false);
    QAction* y2 = add(viewcmd::ID_GRAPH_SCALE_Y2, viewstr::IDS_MENU_SCALE_Y2);
    y2->setCheckable(true);
    // The second Y strip is optional, so its entry is greyed out without one. The X and Y entries
    // stay enabled, and their handlers test the strip themselves.
    y2->setEnabled(m_pY2Scale != nullptr);
    y2->setChecked(shown(m_pY2Scale));
    menu->addSeparator();
    add(viewcmd::ID_GRAPH_EXPORT, viewstr::IDS_MENU_EXPORT);
    add(viewcmd::ID_GRAPH_EXPORT_MARKERS, viewstr::IDS_MENU_EXPORT_MARKERS)
        ->setEnabled(!m_arrTimeMarkers.empty());
    add(viewcmd::ID_GRAPH_COPY, viewstr::IDS_MENU_COPY);
    return menu;
}

// Ends a polygon being drawn, or else refreshes the selected hits, shows the menu and runs the
// chosen command. The collecting has to come first because the menu's enabled entries depend on
// its result.
void CGraphWnd::OnRButtonDown(QMouseEvent* event)
{
    if (m_bPolyDrawing) {
        EndPolygon(0);
        return;
    }
    CViewFrame* frame = GetViewFrame();
    // A smoothed layout is left out, and without a band or the frame's region mode there is no
    // area to test, so m_nRegionPoints keeps its last value.
    if (!m_bSmoothed && (m_bBand || (frame && frame->RegionMode())))
        CollectSelectedHits();
    // The guard is taken before the menu's nested event loop, in which this window can be
    // destroyed. After exec returns, no member may be touched until the guard has been tested.
    QPointer<CGraphWnd> self(this);
    const std::unique_ptr<QMenu> menu(CreateContextMenu());
    // Centred on the cursor.
    const QPoint at = event->globalPosition().toPoint() - QPoint(menu->sizeHint().width() / 2, 0);
    QAction* chosen = menu->exec(at);
    // A dismissed menu returns no action. Zero then stands for no command, and OnCommand is not
    // called.
    const UINT command = chosen ? chosen->data().toUInt() : 0;
    if (self && command)
        OnCommand(command);
}

void CGraphWnd::OnCommand(UINT command)
{
    switch (command) {
    case viewcmd::ID_GRAPH_PROPERTIES:
        OnProperties();
        break;
    case viewcmd::ID_GRAPH_SHOW_PULSES:
        OnShowPulses();
        break;
    case viewcmd::ID_VIEW_SCALE_X:
        OnToggleXScale();
        break;
    case viewcmd::ID_VIEW_SCALE_Y:
        OnToggleYScale();
        break;
    case viewcmd::ID_GRAPH_SCALE_Y2:
        OnToggleY2Scale();
        break;
    case viewcmd::ID_GRAPH_EXPORT:
        OnExportGraph();
        break;
    case viewcmd::ID_GRAPH_EXPORT_MARKERS:
        OnExportMarkers();
        break;
    case viewcmd::ID_GRAPH_COPY:
        OnCopy();
        break;
    default:
        break;
    }
}

// ---- selected hits -------------------------------------------------------------------------------

void CGraphWnd::CollectSelectedHits()
{
    // The layout decides what is tested: plotted points of type 6, located points, or bars. If the
    // layout has none of them, the method returns before the count is reset, and the earlier
    // selection stays as it was.
    const bool rows = m_nGraphType == 6 && m_Rows.Count() != 0;
    const bool points = (m_nGraphType == 3 || m_nGraphType == 9 || m_nGraphType == 10 || m_nGraphType == 11 ||
                         m_nGraphType == 14) &&
                        m_Loc.m_nLocPoints != 0;
    const bool bars = m_nGraphType == 4 && m_Loc.m_nBars != 0;
    if (!rows && !points && !bars)
        return;
    // The count restarts here, so a new collection replaces the previous one. It stays zero if the
    // polygon turns out to be unusable below.
    m_nRegionPoints = 0;
    CViewFrame* frame = GetViewFrame();
    // The area: the band in axis units, or the polygon in logical units.
    SDataRange band{};
    QPolygonF polygon;
    // A band takes precedence over a polygon. The polygon is read only when no band exists, and
    // with fewer than three corners it encloses nothing.
    const bool useBand = m_bBand != 0;
    if (useBand) {
        band = GetBandRect();
    } else {
        if (!frame || frame->Polygon().size() < 3)
            return;
        for (const QPoint& pt : frame->Polygon())
            polygon << QPointF(pt);
    }
    // The band is compared in axis units with its edges included: a band from 10 to 20 takes both
    // x = 10 and x = 20. The polygon is held in logical units, so the point is converted first.
    // With the odd-even rule, a part that a self-crossing outline encloses twice counts as
    // outside.
    auto inside = [&](double x, double y) {
        if (useBand)
            return band.nXFrom <= x && x <= band.nXTo && band.nYBottom <= y && y <= band.nYTop;
        return polygon.containsPoint(QPointF(LogToX(x), LogToY(y)), Qt::OddEvenFill);
    };
    if (rows) {
        for (unsigned r = 0; r < m_Rows.Count(); ++r) {
            const TAGGraphRow& row = m_Rows[r];
            if (!row.bShown)
                continue;
            // Points before nMark are skipped. The index is held below both nCount and the real
            // vector size, so a count larger than the stored points cannot read past the end.
            for (uint32_t i = row.nMark; i < row.nCount && i < row.pPoints.size(); ++i) {
                const double x = row.pPoints[i].x, y = row.pPoints[i].y;
                if (!inside(x, y))
                    continue;
                // With a non-zero variant a point stands for a block of hits, which AppendRowHits
                // looks up by row and index. In variant 0 a point has at most one reference of its
                // own, and a zero value means it has none.
                if (m_nVariant != 0) {
                    AppendRowHits(r, i, QPointF(RoundToInt(y), kHitNone));
                } else if (i < row.pPointValues.size() && row.pPointValues[i] != 0) {
                    // A hit is handed over as a pair of words with the reference first.
                    // FixedSelectionItems and FixedSelectionXYPoints rely on that layout when they
                    // read m_arrRegion at even indices.
                    const int64_t words[2] = {row.pPointValues[i], 0};
                    AppendRegionHits(words, 1, QPointF(kHitNone, kHitNone));
                }
            }
        }
    } else if (points) {
        for (int i = 0; i < m_Loc.m_nLocPoints; ++i) {
            // Coordinates lie flat as x, y pairs, so point 3 is at indices 6 and 7. The point
            // number itself, not the array index, is what AppendLocHits receives.
            const int x = m_Loc.m_arrLocPoints[2 * size_t(i)], y = m_Loc.m_arrLocPoints[2 * size_t(i) + 1];
            if (inside(x, y))
                AppendLocHits(size_t(i), QPointF(x, y));
        }
    } else {
        // Only the X extent of a bar is tested (with a polygon: its extent along X).
        double left = band.nXFrom, right = band.nXTo;
        if (!useBand) {
            const QRectF box = polygon.boundingRect();
            // The bars are kept in axis units and the polygon in logical ones, so the edges of its
            // bounding box are converted. Only x is read from the result, which is why y is passed
            // as 0.
            left = LogicalToData(QPoint(int(std::floor(box.left())), 0)).x();
            right = LogicalToData(QPoint(int(std::ceil(box.right())), 0)).x();
        }
        for (unsigned i = 0; i < m_Loc.m_nBars && i < m_Loc.m_pLocBars.size(); ++i) {
            const TAGLocBar& b = m_Loc.m_pLocBars[i];
            // Touching the area is enough. With an area from 10 to 20, a bar from 18 to 25 is
            // taken and one from 21 to 25 is not. A bar whose value equals its base has no height
            // and is skipped.
            if (b.nTo >= left && b.nFrom <= right && b.nValue != b.nBase)
                AppendLocHits(i, QPointF((b.nFrom + b.nTo) / 2, kHitNone));
        }
    }
}

void CGraphWnd::OnShowPulses()
{
    // Fixing the selection is what lets the FixedSelection methods return items, so the repaint
    // requested below marks the hits. It also greys out the menu entry that leads here.
    m_bRegionFixed = 1;
    CViewFrame* frame = GetViewFrame();
    if (m_bBand) {
        EraseBand();
    } else if (frame && frame->RegionMode()) {
        EndPolygon(1);
    }
    Invalidate();
    // The frame gets the references together with their positions. Without a frame the hits are
    // still marked in this window, but nothing is loaded.
    if (frame)
        frame->LoadEventHits(m_nRegionPoints, m_arrRegion, m_arrRegionPix);
}

// ---- strips and copy -----------------------------------------------------------------------------

void CGraphWnd::OnToggleXScale()
{
    // The same call serves both states of the menu entry, since the strip's visibility is not
    // tested here. A strip that is absent or whose window is gone is ignored.
    if (m_pXScale && IsLiveWindow(m_pXScale))
        m_pXScale->OnHideScale();
}

void CGraphWnd::OnToggleYScale()
{
    if (m_pYScale && IsLiveWindow(m_pYScale))
        m_pYScale->OnHideScale();
}

void CGraphWnd::OnToggleY2Scale()
{
    if (m_pY2Scale && IsLiveWindow(m_pY2Scale))
        m_pY2Scale->OnHideScale();
}

void CGraphWnd::OnCopy()
{
    if (m_pView)
        m_pView->CopyToClipboard();
}

// ---- window parameters ---------------------------------------------------------------------------

void CGraphWnd::OnProperties()
{
    // The dialog is no child of the plot area and ends when the window goes while it is open
    // (a notice of the kernel served in its loop may close the window): nothing of it is touched
    // then.
    const QPointer<CGraphWnd> self(this);
    CGSetupDlg dlg(this, 0, 0, 0);
    dlg.m_bLinesOffered = m_pView ? m_pView->m_bTimeAxis : 0;
    // The dialog counts the other way round from m_bPoints: 0 stands for points and 1 for lines.
    // The value is turned back after the dialog closes.
    dlg.m_nLinesOrPoints = m_bPoints ? 0 : 1;
    // In combine mode 2 DrawLocPoints colours each point by its own value rather than by its
    // cell's, and the dialog does not offer smoothing.
    if (m_Loc.m_nValueCombine == 2)
        dlg.m_bSmoothAllowed = 0;
    dlg.m_bGridX = m_bGridX;
    dlg.m_bGridY = m_bGridY;
    dlg.m_bShapes = m_bShapes;
    // As long as no picture is shown, its rectangle is preset to the current axis ranges, so that
    // a newly chosen picture starts out covering the visible plot. For the bars of type 4 the
    // bottom edge is not preset and the aspect ratio is kept instead.
    if (!m_Picture.bShow && m_pXScale && m_pYScale) {
        m_Picture.nLeft = m_pXScale->m_State.nFrom;
        m_Picture.nRight = m_pXScale->m_State.nTo;
        m_Picture.nTop = m_pYScale->m_State.nTo;
        if (m_nGraphType != 4)
            m_Picture.nBottom = m_pYScale->m_State.nFrom;
        else
            m_Picture.bKeepAspect = 1;
    }
    dlg.m_Picture = m_Picture;
    dlg.m_dFactorX = m_pXScale ? m_pXScale->m_dLabelFactor : 1.0;
    dlg.m_dFactorY = m_pYScale ? m_pYScale->m_dLabelFactor : 1.0;
    dlg.m_ImportLine = m_ImportLine;
    const int answer = platform::RunModal(dlg);
    // The guard must be tested first, because a destroyed window has no members left to compare or
    // set. An answer other than OK drops the dialog's edits.
    if (!self || answer != IDOK)
        return;
    // From here on a setter runs only if its value differs from the window's current one, so
    // confirming an untouched dialog calls none of them.
    if (dlg.m_clrBack != m_crBack)
        SetBkColor(dlg.m_clrBack, 1);
    const int points = dlg.m_nLinesOrPoints == 0 ? 1 : 0;
    // A negative choice means that neither lines nor points were picked, and the present mode is
    // kept.
    if (dlg.m_nLinesOrPoints >= 0 && points != m_bPoints)
        SetPointMode(points, 1);
    if (dlg.m_bGridX != m_bGridX || dlg.m_bGridY != m_bGridY)
        SetGrid(dlg.m_bGridX, dlg.m_bGridY, 1);
    if (dlg.m_bShapes != m_bShapes)
        SetShapes(dlg.m_bShapes, 1);
    if (dlg.m_bPictureChanged) {
        // LoadPicture takes no arguments, so the new settings have to be in m_Picture before it is
        // called.
        m_Picture = dlg.m_Picture;
        LoadPicture();
    }
    // The line asked for in every time window goes there through the frame's copy first.
    if (dlg.m_bLineChanged && dlg.m_bLineToAll)
        if (CViewFrame* frame = GetViewFrame())
            frame->ApplyImportLine();
    if (dlg.m_bLineChanged)
        SetImportLine(&dlg.m_ImportLine, unsigned(dlg.m_nLinePoints), dlg.m_arrLinePoints.data(),
                      dlg.m_nLineMin, dlg.m_nLineMax);
    Invalidate();
}

// ---- exports -------------------------------------------------------------------------------------

void CGraphWnd::OnExportGraph()
{
    bool data = false;
    // Each layout keeps its data in another container, and this choice has to match the one in
    // ExportGraphTo. Testing here avoids asking for a file name when there is nothing to write.
    switch (m_nGraphType) {
    case 0:
    case 12:
        data = m_Buffers.Count() != 0;
        break;
    case 1:
        data = m_Lines.Count() != 0;
        break;
    case 6:
    case 7:
        data = m_Rows.Count() != 0;
        break;
    case 2:
    case 5:
        data = m_Bars.Count() != 0;
        break;
    case 4:
        data = m_Loc.m_nBars != 0;
        break;
    default:
        data = !m_Loc.m_pGrid.empty();
        break;
    }
    CViewFrame* frame = GetViewFrame();
    if (!data || !frame)
        return;
    // The window may go while the file dialog is open (a notice served in its loop).
    const QPointer<CGraphWnd> self(this);
    const QString path = frame->PromptFileName(1, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                               zk::LoadString(viewstr::IDS_EXPORT_EXT));
    // An empty path means that no file was chosen. The guard is tested before the call because
    // ExportGraphTo reads the window's data.
    if (self && !path.isEmpty())
        ExportGraphTo(path);
}

void CGraphWnd::OnExportMarkers()
{
    CViewFrame* frame = GetViewFrame();
    if (m_arrTimeMarkers.empty() || !frame)
        return;
    const QPointer<CGraphWnd> self(this);
    const QString path = frame->PromptFileName(1, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                               zk::LoadString(viewstr::IDS_EXPORT_EXT));
    if (self && !path.isEmpty())
        ExportMarkersTo(path);
}

// Builds the complete text in memory and writes it in one go at the end. Several layouts return
// false when they hold no data, before a file is touched. The header and the table are made by two
// separate switches, so a column added to one must be added to the other.
bool CGraphWnd::ExportGraphTo(const QString& path)
{
    const CTableExport t(CTableExport::IsCsvPath(path));
    const QString sep = t.Sep(), eol = QStringLiteral("\r\n");
    // A missing strip means factor 1 and no decimals, so raw whole values are written.
    const double fx = m_pXScale ? m_pXScale->m_dLabelFactor : 1.0;
    const double fy = m_pYScale ? m_pYScale->m_dLabelFactor : 1.0;
    const int dx = m_pXScale ? m_pXScale->m_nDecimals : 0, dy = m_pYScale ? m_pYScale->m_nDecimals : 0;
    // The format string is put together at run time: 2 decimals give "%.2f", which turns 3.14159
    // into 3.14. A negative count is raised to 0, since it would make the format invalid.
    auto fmt = [](int decimals, double v) {
        return QString::asprintf(
            (QByteArray("%.") + QByteArray::number(unsigned(std::max(decimals, 0))) + "f").constData(), v);
    };
    QString out;
    // Header.
    out += CTableExport::Padded(m_nGraphType == 6 ? zk::LoadString(viewstr::IDS_EXPORT_CHANNEL)
                                                  : QStringLiteral("X"));
    switch (m_nGraphType) {
    case 0:
    case 12:
        // Channels are numbered from 0 inside and from 1 in the file, so channel 0 heads the
        // column Y1.
        for (unsigned i = 0; i < m_Buffers.Count(); ++i)
            out += sep + t.Text(QStringLiteral("Y%1").arg(m_Buffers[i].nChannel + 1));
        break;
    case 1:
        for (unsigned m = 1; m <= m_Lines.Count(); ++m)
            out += sep + t.Text(QStringLiteral("Y%1").arg(m));
        break;
    case 7:
        for (unsigned m = 1; m <= m_Rows.Count(); ++m)
            out += sep + t.Text(QStringLiteral("Y%1").arg(m));
        break;
    case 2:
        out += sep + t.Text(QStringLiteral("Y"));
        break;
    case 4:
        out += sep + t.Text(QStringLiteral("N"));
        break;
    case 5:
        for (int m = 1; m <= 3; ++m)
            out += sep + t.Text(QStringLiteral("Y%1").arg(m));
        break;
    case 6:
        out += sep + t.Text(QStringLiteral("X")) + sep + t.Text(QStringLiteral("Y"));
        break;
    default:
        out += sep + t.Text(QStringLiteral("Y")) + sep + t.Text(QStringLiteral("N"));
        break;
    }
    out += eol;
    // Table.
    switch (m_nGraphType) {
    case 0:
    case 12: {
        const unsigned n = m_Buffers.Count();
        if (n == 0)
            return false;
        // The table runs on the finest sample spacing up to the longest buffer. With spacings 2
        // and 4 and 100 and 80 samples, the step is 2 and the end is max(200, 320) = 320.
        int step = INT32_MAX;
        int64_t end = 0;
        std::vector<std::map<int32_t, int32_t>> firstAt(n);
        for (unsigned i = 0; i < n; ++i) {
            const TAGOscBuffer& b = m_Buffers[i];
            // Raising the spacing to at least 1 keeps the step positive; with a step of 0 the loop
            // over x would never end.
            step = std::min(step, std::max(b.nXPerSample, 1));
            end = std::max<int64_t>(end, int64_t(b.nSamples) * std::max(b.nXPerSample, 1));
            // emplace keeps the first sample at an x and ignores later ones with the same x.
            for (uint32_t k = 0; k < b.nSamples && k < b.pSamples.size(); ++k)
                firstAt[i].emplace(b.pSamples[k].x, b.pSamples[k].y);
        }
        for (int64_t x = 0; x < end; x += step) {
            QString line = t.Real3(double(x) * fx);
            bool any = false;
            for (unsigned i = 0; i < n; ++i) {
                line += sep;
                // A buffer without a sample at this x leaves its cell empty. The separator has
                // already been written, so the columns stay aligned.
                const auto it = firstAt[i].find(int32_t(x));
                if (it != firstAt[i].end()) {
                    line += t.Int(uint32_t(it->second));
                    any = true;
                }
            }
            // An x at which no buffer has a sample gets no line at all.
            if (any)
                out += line + eol;
        }
        break;
    }
    case 1: {
        if (m_Lines.Count() == 0)
            return false;
        // This equals m_nXStep divided by 10 to the power dx. With 3 decimals and a step of 50, it
        // is 1000 * 50 / 1000000 = 0.05.
        const double xStep = std::pow(10.0, 6 - dx) * m_nXStep / 1000000;
        double x = 0;
        for (uint32_t l = 0; l < m_Lines[0].nCount; ++l, x += xStep) {
            out += CTableExport::Padded(fmt(dx, x));
            for (unsigned m = 0; m < m_Lines.Count(); ++m) {
                const TAGGraphLine& line = m_Lines[m];
                // The first line sets the number of rows, and a shorter line is filled up with 0.
                const double v = l < line.pValues.size() ? line.pValues[l] : 0;
                out += sep + t.Text(fmt(dy, v * fy));
            }
            out += eol;
        }
        break;
    }
    case 2:
        for (unsigned m = 0; m < m_Bars.Count(); ++m)
            out += t.Int(m + 1) + sep + t.Int(m_Bars[m].nValue) + eol;
        break;
    case 4:
        for (unsigned i = 0; i < m_Loc.m_nBars && i < m_Loc.m_pLocBars.size(); ++i)
            out += t.Int(m_Loc.m_pLocBars[i].nFrom) + sep + t.Int(m_Loc.m_pLocBars[i].nValue) + eol;
        break;
    case 5:
        for (unsigned m = 0; m < m_Bars.Count(); ++m)
            out += t.Int(m + 1) + sep + t.Int(m_Bars[m].nValue) + sep + t.Int(int64_t(ThresholdDb(m))) + sep +
                   t.Int(int64_t(UnitLevelDb(m))) + eol;
        break;
    case 6: {
        const bool time = m_pXScale && m_pXScale->IsTimeView();
        // A strip showing time has a conversion factor of its own, which replaces the label
        // factor.
        const double kx = time ? m_pXScale->m_dTimeFactor : fx;
        for (unsigned m = 0; m < m_Rows.Count(); ++m) {
            const TAGGraphRow& row = m_Rows[m];
            for (uint32_t i = 0; i < row.nCount && i < row.pPoints.size(); ++i)
                out += CTableExport::Padded(QString::number(m + 1)) + sep +
                       t.Text(fmt(dx, row.pPoints[i].x * kx)) + sep + t.Text(fmt(dy, row.pPoints[i].y * fy)) +
                       eol;
        }
        break;
    }
    case 7: {
        // A histogram without a bin width has no bins to write.
        const int bin = int(m_Rows.Capacity());
        // This leaves the switch, not the method, so a file holding just the header is still
        // written. It also keeps the division by the bin width below from dividing by zero.
        if (bin <= 0)
            break;
        const bool normalise = m_pYScale && m_pYScale->m_State.wNormalise;
        // The last bin is included: a maximum of 100 with a width of 10 gives 11 lines, starting
        // at 0, 10 and so on up to 100.
        for (int i = 0; i <= m_nXMax / bin; ++i) {
            const int64_t start = int64_t(i) * bin;
            QString line = t.Text(fmt(dx, double(start) * fx));
            for (unsigned m = 0; m < m_Rows.Count(); ++m) {
                const TAGGraphRow& row = m_Rows[m];
                int64_t count = 0;
                for (uint32_t k = 0; k < row.nCount && k < row.pPoints.size(); ++k) {
                    const int64_t x = int64_t(row.pPoints[k].x);
                    // Variant 0 wants a point exactly at the bin's start; otherwise the first
                    // stored point at or beyond it is taken. With points at 10 and 25 and a start
                    // of 20, variant 0 writes 0 and the others write the value at 25.
                    if (m_nVariant == 0 ? x == start : x >= start) {
                        double y = row.pPoints[k].y;
                        // A peak scale of 0 means the row has none, and its values are written
                        // unscaled.
                        if (normalise && row.dPeakScale != 0)
                            y *= row.dPeakScale;
                        count = RoundToInt(y);
                        break;
                    }
                }
                line += sep + t.Int(count);
            }
            out += line + eol;
        }
        break;
    }
    default: {
        const CLocData& l = m_Loc;
        if (l.m_pGrid.empty())
            return false;
        // The grid is stored column by column, so cell (c, r) is at c * m_nCellsY + r. With 5
        // cells along Y, cell (2, 3) is element 13. The coordinates written are each cell's lower
        // corner.
        for (int c = 0; c < l.m_nCellsX; ++c)
            for (int r = 0; r < l.m_nCellsY; ++r)
                out += CTableExport::Padded(QString::number(int64_t(c) * l.m_nCellWidth + l.m_nGridXMin)) +
                       sep +
                       CTableExport::Padded(QString::number(int64_t(r) * l.m_nCellHeight + l.m_nGridYMin)) +
                       sep +
                       t.Count(uint32_t(l.m_pGrid[size_t(c) * size_t(l.m_nCellsY) + size_t(r)].nShown)) + eol;
        break;
    }
    }
    return CTableExport::WriteFile(path, out);
}

bool CGraphWnd::ExportMarkersTo(const QString& path)
{
    if (m_arrTimeMarkers.empty())
        return false;
    const CTableExport t(CTableExport::IsCsvPath(path));
    const int dx = m_pXScale ? m_pXScale->m_nDecimals : 0;
    QString out;
    for (size_t i = 0; i < m_arrTimeMarkers.size(); ++i) {
        // The raw time is divided by 10 to the power dx and rounded. With 3 decimals, 123456
        // becomes 123.456 and is written as 123.
        const int64_t v = RoundToInt(std::pow(10.0, 6 - dx) * m_arrTimeMarkers[i] / 1000000);
        out += t.Int(v) + t.Sep() + t.Text(TimeMarkerText(i)) + QLatin1Char('\n');
    }
    return CTableExport::WriteFile(path, out);
}
