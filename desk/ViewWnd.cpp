/*
 * Fills a scrolling column with controls for the channels, mirrors the kernel's state into it and
 * turns clicks into requests. Rebuild drops the old widgets, has the layout computed and creates
 * the new ones; UpdateButtons and the drawing methods then supply states and images, which Rebuild
 * leaves unset. The widget vectors follow the channel or board order of the layout, so they are
 * filled and cleared together. Colour boxes report the pointer to OnHover, and the click handlers
 * act on the channel it stored. Requests leave through the functions in m_Host.
 */
#include "ViewWnd.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "views/PlacementRect.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace
{

// Red is the low byte and blue the third: 0x0000FF gives pure red, 0xFF0000 pure blue. The top
// byte is ignored.
QColor FromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A channel's colour box: shows the image the panel draws for it and reports the pointer.
class CColourBox : public QWidget
{
public:
    CColourBox(CViewWnd* panel, int channel, QWidget* parent) : QWidget(parent), m_pPanel(panel), m_nChannel(channel)
    {
        // Without tracking, Qt sends move events only while a button is held.
        setMouseTracking(true);
    }
    // Null until a drawing method of the panel sets it; a null image paints nothing.
    QImage m_Image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_Image);
    }
    void enterEvent(QEnterEvent*) override { m_pPanel->OnHover(m_nChannel); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // While a button is held, Qt keeps sending moves to this box after the pointer has left
        // it, so the position is tested here: x = 13 is already outside. OnHover is called only
        // when the answer differs from the stored hover channel.
        const bool inside = e->position().x() < 13 && e->position().y() < 13;
        if (inside != (m_pPanel->HoverChannel() == m_nChannel))
            m_pPanel->OnHover(inside ? m_nChannel : -1);
    }
    void leaveEvent(QEvent*) override { m_pPanel->OnHover(-1); }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_pPanel->OnColourDoubleClick();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::RightButton)
            m_pPanel->OnColourRightClick();
    }

private:
    CViewWnd* m_pPanel;
    int m_nChannel;
};

// A board's header: its text on its fill colour inside a two-pixel border.
class CBoardHeader : public QWidget
{
public:
    using QWidget::QWidget;
    QString m_strText;
    uint32_t m_crFill = CViewLayout::kGreen;
    uint32_t m_crBorder = CViewLayout::kBlack;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, 85, 18), FromColorRef(m_crFill));
        // A two-pixel pen straddles its path, so the rectangle is inset by one: the stroke covers
        // 0 to 2 and 83 to 85 across, exactly the edge of the fill.
        p.setPen(QPen(FromColorRef(m_crBorder), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, 83, 16));
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 85, 18), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
    }
};

// An empty rectangle leaves the widget's geometry as it was.
void Place(QWidget* w, const CViewLayout::SRect& r)
{
    const QRect rc = PlacementRect(r.left, r.top, r.right, r.bottom);
    if (!rc.isEmpty())
        w->setGeometry(rc);
}

} // namespace

CViewWnd::CViewWnd(CKernel& kernel, SHost host, QWidget* parent)
    : QScrollArea(parent), m_Kernel(kernel), m_Host(std::move(host))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    m_pBody = new QWidget;
    m_pBody->resize(88, 0);
    setWidget(m_pBody);
    // Leaves room for the vertical bar beside the body; with the horizontal bar off, controls
    // under it could not be scrolled into view.
    setMinimumWidth(88 + verticalScrollBar()->sizeHint().width());
}

// The body and its controls are deleted through Qt's parent chain; the vectors own nothing.
CViewWnd::~CViewWnd() = default;

// Computes places only. CreateChannelButtons reads this layout, so it has to run afterwards.
void CViewWnd::CreateBoardButtons(UINT count)
{
    m_nChannels = count;
    m_Layout.Build(CViewLayout::KernelPlaces(m_Kernel, count), m_Kernel.H_GetSingleNumber() == 0);
}

QString CViewWnd::HeaderText(const CViewLayout::SBoard& b) const
{
    if (b.nTextId == 0)
        return QString();
    return zk::LoadString(b.nTextId).replace(QLatin1String("%d"), QString::number(b.nBoard));
}

// Appends to the vectors, so Destroy must have emptied them before a second call. Control
// identifiers run in three blocks of n, which OnCommand takes apart again: with n = 8, channel 2
// has button 3, show box 11 and oscillogram box 19.
void CViewWnd::CreateChannelButtons()
{
    // Frames and headers first, so that the rows lie above them.
    for (const CViewLayout::SBoard& b : m_Layout.Boards()) {
        auto* frame = new QFrame(m_pBody);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setObjectName(QStringLiteral("65535"));
        Place(frame, b.rcFrame);
        m_Frames.push_back(frame);
        auto* header = new CBoardHeader(m_pBody);
        header->setObjectName(QString::number(b.nBoard));
        header->m_strText = HeaderText(b);
        header->m_crFill = b.crFill;
        header->m_crBorder = b.crBorder;
        Place(header, b.rcHeader);
        // The position here equals the board's index in the layout, which SetBoardStatus relies
        // on.
        m_Headers.push_back(header);
    }
    for (size_t l = 0; l < m_Layout.Labels().size(); ++l) {
        const CViewLayout::SLabel& label = m_Layout.Labels()[l];
        auto* text = new QLabel(zk::LoadString(desk::IDS_LINE_LABEL).replace(QLatin1String("%d"),
                                                                             QString::number(label.nModule)),
                                m_pBody);
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QString::number(l));
        Place(text, label.rc);
        m_Lines.push_back(text);
    }
    const UINT n = m_Layout.GetChannelCount();
    for (UINT i = 0; i < n; ++i) {
        QString tip;
        m_Kernel.H_GetHardwareChanString(&tip, i);
        auto* button = new QPushButton(QString::number(m_Layout.Rows()[i].nShown), m_pBody);
        button->setCheckable(true);
        button->setChecked(true);
        button->setObjectName(QString::number(i + 1));
        button->setToolTip(tip);
        Place(button, m_Layout.ButtonRect(i));
        // clicked fires for the user's action but not for setChecked, so UpdateButtons can refresh
        // the controls without sending commands.
        connect(button, &QPushButton::clicked, this, [this, i] { OnCommand(int(i) + 1); });
        m_Buttons.push_back(button);

        auto* box = new CColourBox(this, int(i), m_pBody);
        box->setObjectName(QStringLiteral("65535"));
        const CViewLayout::SRect r = m_Layout.ColourRect(i);
        // Only the corner comes from the layout; ColourImage and the pointer test both assume 13
        // by 13 pixels.
        box->setGeometry(r.left, r.top, 13, 13);
        m_ColourBoxes.push_back(box);

        auto* show = new QCheckBox(m_pBody);
        show->setObjectName(QString::number(n + i + 1));
        show->setToolTip(tip);
        Place(show, m_Layout.ShowRect(i));
        connect(show, &QCheckBox::clicked, this, [this, n, i] { OnCommand(int(n + i) + 1); });
        m_ShowBoxes.push_back(show);

        auto* osc = new QCheckBox(m_pBody);
        osc->setObjectName(QString::number(2 * n + i + 1));
        osc->setToolTip(tip);
        Place(osc, m_Layout.OscRect(i));
        connect(osc, &QCheckBox::clicked, this, [this, n, i] { OnCommand(int(2 * n + i) + 1); });
        m_OscBoxes.push_back(osc);
    }
    // Children added to a parent that is already visible stay hidden until they are shown.
    for (QWidget* w : m_pBody->findChildren<QWidget*>())
        w->show();
}

void CViewWnd::ArrangeButtons()
{
    m_pBody->resize(88, m_Layout.ScrollHeight());
    verticalScrollBar()->setSingleStep(m_nChannels ? CViewLayout::ROW_HEIGHT : 0);
    // A page is the viewport less one row, so one row stays in sight across a page step; the bound
    // of 1 covers a viewport shorter than a row.
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() - CViewLayout::ROW_HEIGHT));
}

void CViewWnd::Destroy()
{
    // Direct children only: deleting a widget deletes its own children too, so a recursive list
    // would come to hold freed pointers.
    for (QWidget* w : m_pBody->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete w;
    m_ColourBoxes.clear();
    m_Frames.clear();
    m_Headers.clear();
    m_Lines.clear();
    m_Buttons.clear();
    m_ShowBoxes.clear();
    m_OscBoxes.clear();
    // The next layout may not have the hovered channel, so the hover is dropped; the blink phase
    // is kept.
    m_bHover = 0;
    m_nHover = -1;
}

void CViewWnd::Rebuild(UINT count)
{
    Destroy();
    verticalScrollBar()->setValue(0);
    CreateBoardButtons(count);
    CreateChannelButtons();
    ArrangeButtons();
}

void CViewWnd::UpdateButtons()
{
    // A loaded file locks the channel button and the oscillogram box, while the show box stays
    // usable.
    const bool fileLoaded = m_Kernel.m_bFileLoaded != 0 || m_Kernel.m_bFileConfig != 0;
    for (size_t i = 0; i < m_Buttons.size(); ++i) {
        const UINT c = UINT(i);
        const bool failed = m_Kernel.H_IsChannelFailed(c) != 0;
        m_ShowBoxes[i]->setChecked(m_Kernel.H_IsShowedChannel(int(c)) != 0);
        m_Buttons[i]->setChecked(m_Kernel.H_IsChannelEnabled(c) != 0);
        m_Buttons[i]->setText(QString::number(m_Layout.Rows()[i].nShown));
        m_Buttons[i]->setEnabled(!fileLoaded && !failed);
        // A failed channel appears unchecked here even if the kernel still has its oscillograms
        // enabled.
        m_OscBoxes[i]->setChecked(m_Kernel.H_IsOSCChannelEnabled(c, 0) != 0 && !failed);
        m_OscBoxes[i]->setEnabled(!fileLoaded && !failed);
    }
}

// ---- drawing ------------------------------------------------------------------------------------------------

QImage CViewWnd::ColourImage(int channel) const
{
    QImage image(13, 13, QImage::Format_RGB32);
    const uint32_t colour = m_Kernel.H_GetChannelColor(UINT(channel));
    const QColor c = FromColorRef(colour);
    image.fill(c);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 12, 12);
    WORD number = 0, radio = 0, module = 0;
    UINT board = 0, kind = 0;
    m_Kernel.H_GetChanBoard(UINT(channel), &number, &radio, &board, &kind, &module);
    if (radio != 0) {
        // White strokes go first and black ones over them, shifted up and left, so the glyph keeps
        // some contrast on dark and light colours.
        p.setPen(Qt::white);
        p.drawPolyline(QPolygon({QPoint(4, 11), QPoint(4, 2), QPoint(8, 2), QPoint(9, 3), QPoint(9, 6), QPoint(8, 7),
                                 QPoint(4, 7)}));
        p.drawLine(9, 8, 9, 12);
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon({QPoint(3, 11), QPoint(3, 1), QPoint(7, 1)}));
        p.drawPolyline(QPolygon({QPoint(8, 3), QPoint(8, 5), QPoint(7, 6), QPoint(5, 6)}));
        p.drawLine(7, 9, 8, 12);
    }
    const int state = m_Kernel.H_IsChannelCalibrated(UINT(channel));
    const bool running = m_Kernel.GetSystemState() == SYS_RUNNING;
    if (state == 1) {
        const QPolygon pulse({QPoint(2, 9), QPoint(4, 9), QPoint(4, 7), QPoint(4, 5), QPoint(4, 3), QPoint(9, 3),
                              QPoint(9, 5), QPoint(9, 7), QPoint(9, 9), QPoint(11, 9)});
        // Neighbours alternate: in phase 0 the even channels invert the pixels under the pulse and
        // the odd ones draw it black; phase 1 swaps them.
        if (running && (channel & 1) == m_nBlink) {
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.setPen(QPen(Qt::black, 2));
        } else if (running) {
            p.setPen(QPen(Qt::black, 2));
        } else {
            // The complement stands out from the fill: red 0x0000FF gives 0xFFFF00, which is cyan
            // in this byte order.
            p.setPen(QPen(FromColorRef(~colour & 0xFFFFFF), 2));
        }
        p.drawPolyline(pulse);
    } else if (state == 2) {
        // Without inversion the square has the fill's own colour and merges with it, so it blinks
        // only while the kernel is ready.
        const bool invert = m_nBlink == 1 && m_Kernel.m_bReady != 0;
        p.setPen(QPen(FromColorRef(invert ? (colour ^ 0xFFFFFF) : colour), 2));
        p.drawPolyline(QPolygon({QPoint(4, 9), QPoint(9, 9), QPoint(9, 4), QPoint(4, 4), QPoint(4, 9)}));
    }
    return image;
}

// A negative or too large channel redraws all boxes. The call ends in DrawChannelStatus, so it
// also advances the blink phase.
void CViewWnd::DrawChannelColors(int channel)
{
    for (size_t i = 0; i < m_ColourBoxes.size(); ++i)
        if (channel < 0 || UINT(channel) >= m_nChannels || int(i) == channel) {
            auto* box = static_cast<CColourBox*>(m_ColourBoxes[i]);
            box->m_Image = ColourImage(int(i));
            box->update();
        }
    DrawChannelStatus();
}

void CViewWnd::DrawChannelStatus()
{
    for (size_t i = 0; i < m_ColourBoxes.size(); ++i) {
        // A channel at state 0 is skipped, so a mark it carried earlier stays until
        // DrawChannelColors redraws its box.
        if (m_Kernel.H_IsChannelCalibrated(UINT(i)) == 0)
            continue;
        auto* box = static_cast<CColourBox*>(m_ColourBoxes[i]);
        box->m_Image = ColourImage(int(i));
        box->update();
    }
    // Flipped after the loop, so the boxes of one pass share a phase.
    m_nBlink = m_nBlink ? 0 : 1;
}

void CViewWnd::SetBoardStatus(LPARAM argument, UINT code)
{
    const int board = m_Layout.SetBoardStatus(argument, code);
    if (board < 0 || size_t(board) >= m_Headers.size())
        return;
    auto* header = static_cast<CBoardHeader*>(m_Headers[size_t(board)]);
    header->m_crFill = m_Layout.Boards()[size_t(board)].crFill;
    header->m_crBorder = m_Layout.Boards()[size_t(board)].crBorder;
    header->update();
}

// ---- pointer and commands ---------------------------------------------------------------------------------

void CViewWnd::OnHover(int channel)
{
    const int type = m_Kernel.GetSystemType();
    if (type != 0 && type != 1 && type != 6)
        return;
    m_bHover = 0;
    m_nHover = -1;
    QString hint;
    if (!(m_Host.isCalibrRunning && m_Host.isCalibrRunning()) && channel >= 0 && UINT(channel) < m_nChannels) {
        m_bHover = 1;
        m_nHover = channel;
        WORD number = 0, radio = 0, module = 0;
        UINT board = 0, kind = 0;
        m_Kernel.H_GetChanBoard(UINT(channel), &number, &radio, &board, &kind, &module);
        QString where;
        if (m_Layout.IsDouble())
            where = QStringLiteral(", ") +
                    zk::LoadString(desk::IDS_LINE_HEADER).replace(QLatin1String("%d"), QString::number(board));
        // The pair "%s %i" must go first: replace changes every match, so a plain "%s" would also
        // take the place meant for the switch text.
        hint = zk::LoadString(desk::IDS_CHANNEL_HINT)
                   .replace(QLatin1String("%s %i"), zk::LoadString(desk::IDS_CALIBR_SWITCH) + QLatin1Char(' ') +
                                                        QString::number(number))
                   .replace(QLatin1String("%s"), where);
        m_ColourBoxes[size_t(channel)]->setCursor(Qt::PointingHandCursor);
    }
    if (m_Host.setStatusText)
        m_Host.setStatusText(hint);
}

// Needs a running system, whereas the right click needs a stopped one, so no state allows both.
void CViewWnd::OnColourDoubleClick()
{
    const int type = m_Kernel.GetSystemType();
    if (!m_bHover || (type != 0 && type != 1 && type != 6) || m_Kernel.GetSystemState() != SYS_RUNNING ||
        (m_Host.isCalibrRunning && m_Host.isCalibrRunning()))
        return;
    StartAction(OP_CALIBR, m_nHover);
}

void CViewWnd::OnColourRightClick()
{
    if (!m_bHover || m_Kernel.GetSystemType() != 6 || !m_Kernel.m_bReady || m_Kernel.GetSystemState() != SYS_STOPPED)
        return;
    StartAction(OP_LIGHT, m_nHover);
}

// Undoes the numbering of CreateChannelButtons: with n = 8, identifier 11 gives k = 10, the show
// box of channel 2. Identifiers outside the three blocks are ignored.
void CViewWnd::OnCommand(int id)
{
    const int k = id - 1;
    const int n = int(m_nChannels);
    if (k < 0 || k >= 3 * n)
        return;
    if (k < n)
        StartAction(OP_ACTIVATE, k);
    else if (k < 2 * n) {
        if (m_Host.toggleShow)
            m_Host.toggleShow(k - n);
    } else
        StartAction(OP_OSC, k - 2 * n);
}

bool CViewWnd::StartAction(int op, int channel)
{
    if (!m_Host.runWorker)
        return false;
    // The worker gets its own copy of the request.
    CKernel* kernel = &m_Kernel;
    std::function<void(int)> toggleOsc = m_Host.toggleOsc;
    // The lambda does not capture this, so it never touches the panel, which may be gone by then;
    // the kernel is held by pointer and must outlive the worker.
    return m_Host.runWorker([kernel, toggleOsc, op, channel] {
        switch (op) {
        case OP_ACTIVATE:
            kernel->H_ActivateChannel(uint64_t(channel));
            break;
        case OP_CALIBR:
            kernel->H_SwitchCalibr(channel);
            break;
        case OP_LIGHT:
            kernel->H_SwitchLight(channel);
            break;
        case OP_OSC:
            if (toggleOsc)
                toggleOsc(channel);
            break;
        default:
            break;
        }
    });
}
