// The frame's bars: the main toolbar with its images and the profile selector, the view bar, the
// page bar and the status bar; what the bars show, for the command rules.
#include "MainFrame.h"
#include "ToolIcons.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "desk/ProjectWnd.h"
#include "desk/SyncView.h"
#include "desk/ViewWnd.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "location/module/LocationModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace
{

// View-bar controls.
constexpr int IDC_VB_CHANNEL = 28011;
constexpr int IDC_VB_OSC = 28012;
constexpr int IDC_VB_PANEL = 1435;
constexpr int IDC_VB_SHOWALL = 1436;
constexpr int IDC_VB_OSCALL = 1010;
constexpr int IDC_VB_FRAME_LABEL = 1438;
constexpr int IDC_VB_FRAME = 1222;
constexpr int IDC_VB_GROUP_LABEL = 1052;
constexpr int IDC_VB_GROUPS = 1437;
constexpr int IDC_VB_HITS_LABEL = 1116;
constexpr int IDC_VB_HITS = 1343;
constexpr int IDC_VB_COUNTS_LABEL = 1117;
constexpr int IDC_VB_COUNTS = 1344;

// The labelled view-bar controls and their strings.
struct LabelText {
    int control;
    uint32_t stringId;
};
// RefreshViewBar and OnViewViewBar both write these strings into their controls, so a control that
// shows a value, such as the frame number or the clock, must stay out of the table or its value
// would be overwritten.
constexpr LabelText kViewBarLabels[] = {
    {IDC_VB_CHANNEL, ids::IDS_VB_CHANNEL},   {IDC_VB_OSC, ids::IDS_VB_OSC},
    {IDC_VB_SHOWALL, ids::IDS_VB_SHOW_ALL},  {IDC_VB_OSCALL, ids::IDS_VB_OSC_ALL},
    {IDC_VB_FRAME_LABEL, ids::IDS_VB_FRAME}, {int(cmd::IDC_VIEWBAR_FILTER), ids::IDS_VB_FILTER},
    {IDC_VB_HITS_LABEL, ids::IDS_VB_HITS},   {IDC_VB_COUNTS_LABEL, ids::IDS_VB_COUNTS},
};

// Replay speed factors by speed index.
constexpr int kReplaySpeed[10] = {1, 2, 4, 8, 16, 25, 50, 100, 250, 500};

// The main toolbar: command and image, 0 for a separator.
struct ToolButton {
    UINT command;
    int image;
};
// The rows stand in the order of the bar. The image is a case number in ToolImage, not a position,
// so rows can move without touching the drawing code.
constexpr ToolButton kToolButtons[] = {
    {0, -1},
    {cmd::ID_DATA_OPEN, 0},
    {cmd::ID_FILTER_CURRENT, 1},
    {cmd::ID_RESTART, 2},
    {cmd::ID_NEW_MEAS, 3},
    {0, -1},
    {cmd::ID_START, 4},
    {cmd::ID_STOP, 5},
    {cmd::ID_PAUSE, 6},
    {0, -1},
    {cmd::ID_SETUP_CHANNELS, 8},
    {cmd::ID_CONFIGURE_OSC, 9},
    {cmd::ID_AUTO_THRESHOLD, 10},
    {cmd::ID_SOUND, 11},
    {0, -1},
    {cmd::ID_OSC_START, 12},
    {cmd::ID_OSC_STOP, 13},
    {cmd::ID_OSC_RECORD, 14},
    {cmd::ID_PREV_OSC_FRAME, 15},
    {cmd::ID_NEXT_OSC_FRAME, 16},
    {0, -1},
    {cmd::ID_ZOOM_IN, 17},
    {cmd::ID_ZOOM_OUT, 18},
    {cmd::ID_REGION_MODE, 19},
    {cmd::ID_SHIFT_MODE, 20},
    {0, -1},
    {cmd::ID_CLEAR_WINDOWS, 21},
    {cmd::ID_RESTORE_WINDOWS, 22},
    {0, -1},
    {cmd::ID_APP_ABOUT, 23},
};
// 23 commands and 7 separators; a row added or dropped by accident stops the build.
static_assert(std::size(kToolButtons) == 30);

// Draws one image of the main toolbar: a standard icon where the style has a fitting one, else a
// small glyph.
QIcon ToolImage(QStyle* style, int image)
{
    // Ten images leave the function here with an icon of the style; the other numbers fall through
    // to the drawing below.
    switch (image) {
    case 0:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 2:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case 3:
        return style->standardIcon(QStyle::SP_FileIcon);
    case 4:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case 5:
        return style->standardIcon(QStyle::SP_MediaStop);
    case 6:
        return style->standardIcon(QStyle::SP_MediaPause);
    case 11:
        return style->standardIcon(QStyle::SP_MediaVolume);
    case 15:
        return style->standardIcon(QStyle::SP_MediaSeekBackward);
    case 16:
        return style->standardIcon(QStyle::SP_MediaSeekForward);
    case 23:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        break;
    }
    // Drawn at twice the size, so that the glyphs stay sharp on scaled screens.
    QPixmap pixmap(32, 32);
    // With the ratio 2 the 32-pixel pixmap is painted in coordinates from 0 to 16, which all
    // glyphs below rely on. It has to be set before the painter is opened.
    pixmap.setDevicePixelRatio(2.0);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coloured glyphs: the style's disabled rendering turns them grey, so an unavailable
    // command is told apart at a glance (black glyphs would only turn a little lighter).
    p.setPen(QPen(QColor(0, 90, 200), 1.5));
    // A damped sine around y = 8: at x = 1 it stands at about 3.7, and the swing shrinks towards x
    // = 15. The pen colour stays changed afterwards, so a case that goes on drawing lines sets its
    // own pen.
    auto wave = [&p](QColor colour) {
        p.setPen(QPen(colour, 1.5));
        QPainterPath path(QPointF(1, 8));
        for (int x = 1; x <= 15; ++x)
            path.lineTo(x, 8 - 5 * std::sin(x * 1.3) * std::exp(-0.12 * x));
        p.drawPath(path);
    };
    switch (image) {
    case 1: // filter of the current file: a funnel
        p.setBrush(QColor(0, 96, 192));
        p.drawPolygon(QPolygonF(
            {QPointF(1, 2), QPointF(15, 2), QPointF(9, 9), QPointF(9, 14), QPointF(7, 14), QPointF(7, 9)}));
        break;
    case 8: // channel parameters: sliders
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(2 + 5 * i, 2), QPointF(2 + 5 * i, 14));
            // The knobs are 3 wide and start 1.5 left of their line, so they sit centred on it:
            // the first spans 0.5 to 3.5 around x = 2. Each one is 3 lower than the last.
            p.fillRect(QRectF(0.5 + 5 * i, 4 + 3 * i, 3, 3), QColor(192, 0, 0));
        }
        break;
    case 9: // oscillograph parameters
        wave(QColor(0, 128, 0));
        p.setPen(QPen(QColor(0, 90, 200), 1));
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        break;
    case 10: // automatic threshold
        p.setPen(QPen(QColor(200, 90, 0), 1.5));
        p.drawLine(QPointF(1, 6), QPointF(15, 6));
        p.setFont(QFont(QStringLiteral("Sans"), 7, QFont::Bold));
        p.drawText(QRectF(0, 6, 16, 10), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case 12: // start oscillograph
        wave(QColor(0, 128, 0));
        break;
    case 13: // stop oscillograph
        wave(QColor(0, 128, 0));
        p.fillRect(QRectF(9, 9, 6, 6), QColor(210, 0, 0));
        break;
    case 14: // record oscillograms
        wave(QColor(0, 128, 0));
        // The brush is set only after the wave, because drawPath fills a path with the current
        // brush and the curve would turn into a red area.
        p.setBrush(QColor(220, 0, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 17: // zoom in
    case 18: // zoom out
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(4, 6), QPointF(8, 6));
        // Both zoom images share the lens and the horizontal stroke; the vertical stroke turns the
        // minus into a plus.
        if (image == 17)
            p.drawLine(QPointF(6, 4), QPointF(6, 8));
        break;
    case 19: // region or polygon
        p.setBrush(QColor(255, 210, 90));
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(5, 2), QPointF(14, 5), QPointF(11, 14)}));
        break;
    case 20: // view shift
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawPolyline(QPolygonF({QPointF(6, 3), QPointF(8, 1), QPointF(10, 3)}));
        p.drawPolyline(QPolygonF({QPointF(6, 13), QPointF(8, 15), QPointF(10, 13)}));
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(1, 8), QPointF(3, 10)}));
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(15, 8), QPointF(13, 10)}));
        break;
    case 21: // clear the windows
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(192, 0, 0), 1.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 22: // restore the windows
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// Builds the bar from kToolButtons on top of the menu's actions, so m_pMenu must exist before this
// is called.
bool CMainFrame::CreateMainToolBar()
{
    m_wndToolBar = new QToolBar(QStringLiteral("Zelkor"), this);
    m_wndToolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    for (const ToolButton& b : kToolButtons) {
        if (b.command == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        // The button uses the same QAction as the menu, so enabling, checking or renaming the
        // command shows in both places. A command the menu lacks is added to it, with the string
        // whose id equals the command id.
        QAction* action = m_pMenu->Action(b.command);
        if (!action)
            action = m_pMenu->AddCommand(b.command, zk::LoadString(b.command));
        action->setIcon(ToolBarIcon(ToolImage(style(), b.image)));
        QString tip = action->text();
        // The ampersand marks the menu's shortcut letter and would show up literally in a tool
        // tip: "&Open" becomes "Open".
        tip.remove(QLatin1Char('&'));
        action->setToolTip(tip);
        m_wndToolBar->addAction(action);
    }
    // The hardware-profile selector beside the toolbar.
    m_wndProfileCombo = new QComboBox(this);
    m_wndProfileCombo->setObjectName(QString::number(cmd::IDC_PROFILE_COMBO));
    m_wndProfileCombo->setMinimumWidth(200);
    m_wndToolBar->addSeparator();
    // The list is still empty here; RefreshViewBar enables it only once it has entries and the
    // kernel's state allows a choice.
    m_wndToolBar->addWidget(m_wndProfileCombo);
    return true;
}

// Creates the controls without their captions; RefreshViewBar or OnViewViewBar fills those in from
// kViewBarLabels. The other methods find a control through m_ViewBarCtrls by its id, not through a
// member of its own.
bool CMainFrame::CreateViewBar()
{
    m_wndViewBar = new QDockWidget(this);
    m_wndViewBar->setObjectName(QStringLiteral("177"));
    // Movable alone: the user can neither close nor float the bar, so its visibility stays in step
    // with m_bViewBar, which OnViewViewBar toggles.
    m_wndViewBar->setFeatures(QDockWidget::DockWidgetMovable);
    // An empty widget takes the place of the standard title bar and so hides it.
    m_wndViewBar->setTitleBarWidget(new QWidget(m_wndViewBar));
    auto* body = new QWidget(m_wndViewBar);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(5, 5, 5, 5);
    // Names the control by its decimal id and registers it under that id, then hands it back so
    // that the call can stand inside addWidget. A control placed without it would not be found by
    // the methods that update the bar.
    auto add = [this](int id, QWidget* w) {
        w->setObjectName(QString::number(id));
        m_ViewBarCtrls.insert(id, w);
        return w;
    };
    auto field = [](QWidget* parent) {
        auto* l = new QLabel(parent);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(70);
        return l;
    };
    grid->addWidget(add(IDC_VB_CHANNEL, new QLabel(body)), 0, 0);
    grid->addWidget(add(IDC_VB_OSC, new QLabel(body)), 0, 1, Qt::AlignRight);
    auto* panel = new QFrame(body);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setMinimumSize(150, 200);
    grid->addWidget(add(IDC_VB_PANEL, panel), 1, 0, 1, 2);
    // The panel's row takes all the spare height; the rows below keep their natural size.
    grid->setRowStretch(1, 1);
    auto* showAll = new QCheckBox(body);
    // The third state is needed for "some channels", which BoxState returns as partially checked.
    // The click handlers do not read the box's own state, since a click on such a box steps
    // through all three.
    showAll->setTristate(true);
    grid->addWidget(add(IDC_VB_SHOWALL, showAll), 2, 0, 1, 2);
    auto* oscAll = new QCheckBox(body);
    oscAll->setTristate(true);
    grid->addWidget(add(IDC_VB_OSCALL, oscAll), 3, 0, 1, 2);
    grid->addWidget(add(IDC_VB_FRAME_LABEL, new QLabel(body)), 4, 0);
    grid->addWidget(add(IDC_VB_FRAME, field(body)), 4, 1);
    grid->addWidget(add(IDC_VB_GROUP_LABEL, new QLabel(body)), 5, 0, 1, 2);
    grid->addWidget(add(IDC_VB_GROUPS, new QComboBox(body)), 6, 0, 1, 2);
    auto* filter = new QPushButton(body);
    grid->addWidget(add(int(cmd::IDC_VIEWBAR_FILTER), filter), 7, 0, 1, 2);
    auto* clock = new QPushButton(body);
    grid->addWidget(add(int(cmd::IDC_CLOCK), clock), 8, 0, 1, 2);
    connect(clock, &QPushButton::clicked, this, [this] { OnClockClick(); });
    grid->addWidget(add(IDC_VB_HITS_LABEL, new QLabel(body)), 9, 0);
    grid->addWidget(add(IDC_VB_HITS, field(body)), 9, 1);
    grid->addWidget(add(IDC_VB_COUNTS_LABEL, new QLabel(body)), 10, 0);
    grid->addWidget(add(IDC_VB_COUNTS, field(body)), 10, 1);
    // The boxes act on all channels; the group list shows exactly the channels of a group.
    showAll->setEnabled(false);
    oscAll->setEnabled(false);
    filter->setEnabled(false);
    // The signal is clicked, not a state change: it comes from the user only, so RefreshViewBar
    // can set the boxes without starting these handlers.
    connect(showAll, &QCheckBox::clicked, this, [this] { OnShowAllClick(); });
    connect(oscAll, &QCheckBox::clicked, this, [this] { OnOscAllClick(); });
    // The location filter of the group chosen in the list.
    connect(filter, &QPushButton::clicked, this, [this] { DispatchCommand(cmd::IDC_VIEWBAR_FILTER); });
    auto* groups = static_cast<QComboBox*>(m_ViewBarCtrls.value(IDC_VB_GROUPS));
    groups->setMinimumWidth(120);
    // The signal activated is sent for the user's choice only, but also when the same entry is
    // picked again; OnGroupSelected sorts that case out.
    connect(groups, &QComboBox::activated, this, [this](int index) { OnGroupSelected(index); });
    m_wndViewBar->setWidget(body);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndViewBar);
    // A negative total shows as 0. The fields must already be registered, as both methods look
    // them up by id.
    ShowHitTotal(-1);
    ShowCountTotal(-1);
    return true;
}

bool CMainFrame::CreatePageBar()
{
    m_wndPageBar = new QToolBar(this);
    m_wndPageBar->setObjectName(QStringLiteral("135"));
    m_pPageTabs = new QTabBar(m_wndPageBar);
    m_pPageTabs->setObjectName(QStringLiteral("1001"));
    m_pPageTabs->setExpanding(false);
    m_pPageTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_wndPageBar->addWidget(m_pPageTabs);
    m_wndPageBar->setMovable(false);
    connect(m_pPageTabs, &QTabBar::currentChanged, this, [this](int index) { OnPageTabChange(index); });
    // The break puts the page bar on a row of its own, so it has to come just before the bar is
    // added.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndPageBar);
    // Stays hidden until FillPageTabs finds enough pages.
    m_wndPageBar->hide();
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    const QFontMetrics fm(bar->font());
    const int narrow = fm.horizontalAdvance(zk::LoadString(ids::IDS_STATUS_NARROW));
    const int wide = fm.horizontalAdvance(zk::LoadString(ids::IDS_STATUS_WIDE));
    // Panes 1 and 3 take the mean of the two widths; pane 2 keeps the narrow one.
    const int mean = int(std::lround((narrow + wide) / 2.0));
    const int widths[4] = {0, mean, narrow, mean};
    // Slot 0 gets no label, as that is where the status bar shows its own messages. Permanent
    // widgets sit to the right and are not covered by temporary messages.
    for (int i = 1; i < 4; ++i) {
        auto* pane = new QLabel(bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(widths[i]);
        bar->addPermanentWidget(pane);
        m_pStatusPanes[i] = pane;
    }
    return true;
}

// ---- view bar ------------------------------------------------------------------------------------

QString CMainFrame::ViewBarText(int id) const
{
    // The text is read as a property, so labels, buttons and check boxes are all served without a
    // cast. An unknown id, or a control without such a property, gives an empty string.
    const QWidget* w = m_ViewBarCtrls.value(id);
    return w ? w->property("text").toString() : QString();
}

// Shows whole seconds, plain or as hours, minutes and seconds depending on m_bClockHms: 3725
// appears as 3725'' or 01:02:05''. The replay's speed index is clamped to the ten entries of
// kReplaySpeed, so index 4 adds [16] and anything above 9 shows the factor 500.
void CMainFrame::ShowClock()
{
    QWidget* clock = m_ViewBarCtrls.value(int(cmd::IDC_CLOCK));
    if (!clock)
        return;
    uint32_t elapsed = m_nCurTime - m_nStartTime;
    // With an oscillogram file shown and no replay, the time of the frame shown from the file's
    // start (never negative).
    if (!m_Kernel.m_bReadingFile && !m_bReadPaused && m_Kernel.m_bFileConfig) {
        const CDataMan* dm = m_Kernel.GetDataManPtr();
        // Frame numbers count from 1, so 0 means no frame, which is also the result without a data
        // manager. In that case, or beyond the last frame, the elapsed time computed above stays.
        const uint32_t number = dm ? dm->m_nOscNumber : 0;
        if (number >= 1 && number <= m_arOscFrames.size()) {
            // Widened to signed 64 bits before subtracting: a frame at 990 with a start at 1000
            // gives -10 and then 0, where unsigned values would wrap to a huge time.
            const int64_t s = int64_t(m_arOscFrames[number - 1].Time.nSec) - int64_t(m_nSdoStartTime);
            elapsed = s > 0 ? uint32_t(s) : 0u;
        }
    }
    QString text =
        m_bClockHms ? QString::asprintf("%02u:%02u:%02u''", elapsed / 3600, elapsed % 3600 / 60, elapsed % 60)
                    : QString::asprintf("%u''", elapsed);
    // A replay shows its speed factor beside the time.
    if (m_Kernel.m_bReadingFile || m_bReadPaused)
        text += QString::asprintf(" [%d]", kReplaySpeed[std::clamp(m_Kernel.m_nReplaySpeed, 0, 9)]);
    clock->setProperty("text", text);
}

void CMainFrame::ShowHitTotal(int64_t n)
{
    if (QWidget* w = m_ViewBarCtrls.value(IDC_VB_HITS))
        w->setProperty("text", n < 0 ? QStringLiteral("0") : QString::asprintf(" %u", uint32_t(n)));
}

// Above 1e8 the number turns to the short form, 250000000 showing as 2.50e+08. This also keeps the
// value handed to the 32-bit conversion in range.
void CMainFrame::ShowCountTotal(double x)
{
    QWidget* w = m_ViewBarCtrls.value(IDC_VB_COUNTS);
    if (!w)
        return;
    QString text;
    if (x < 0)
        text = QStringLiteral("0");
    else if (x > 1e8)
        text = QString::asprintf("%.2e", x);
    else
        text = QString::asprintf("%u", uint32_t(RoundToInt(x)));
    w->setProperty("text", text);
}

// Brings the bar in line with the kernel's present state, so it is called after each change of the
// shown or recording channels. It also renews m_nShowAll and m_nOscAll, from which the next click
// on a box decides what to do.
void CMainFrame::RefreshViewBar()
{
    if (m_pViewWnd)
        m_pViewWnd->UpdateButtons();
    for (const LabelText& t : kViewBarLabels)
        if (QWidget* w = m_ViewBarCtrls.value(t.control))
            w->setProperty("text", zk::LoadString(t.stringId));
    // The boxes from the channels' states; the oscillogram box only while no stored file rules.
    m_nShowAll = AllSomeNone([this](uint32_t c) { return m_Kernel.H_IsShowedChannel(int(c)) != 0; });
    m_nOscAll = AllSomeNone([this](uint32_t c) { return m_Kernel.H_IsOSCChannelEnabled(c, 0) != 0; });
    // Without channels both states come out as 0, so the boxes are shown unchecked and disabled.
    const bool channels = m_Kernel.H_GetMaxChannel() > 0;
    if (auto* box = qobject_cast<QCheckBox*>(m_ViewBarCtrls.value(IDC_VB_SHOWALL))) {
        box->setCheckState(BoxState(m_nShowAll));
        box->setEnabled(channels);
    }
    if (auto* box = qobject_cast<QCheckBox*>(m_ViewBarCtrls.value(IDC_VB_OSCALL))) {
        box->setCheckState(BoxState(m_nOscAll));
        box->setEnabled(channels && !m_Kernel.m_bFileLoaded && !m_Kernel.m_bFileConfig);
    }
    if (QWidget* w = m_ViewBarCtrls.value(IDC_VB_FRAME))
        if (CDataMan* dm = m_Kernel.GetDataManPtr())
            w->setProperty("text", QString::number(dm->m_nOscNumber));
    // The profile selector stays off while a file's settings are in force or the devices are not
    // ready.
    if (m_wndProfileCombo)
        m_wndProfileCombo->setEnabled(!m_Kernel.m_bFileLoaded && !m_Kernel.m_bFileConfig &&
                                      m_Kernel.m_bReady && m_wndProfileCombo->count() > 0);
}

// Keeps 8 pixels free beside the tabs. The lower limit of 0 matters for a very narrow bar: a width
// of 5 would otherwise ask for a minimum of -3.
void CMainFrame::LayoutPageBar()
{
    // The tabs reach the frame's right edge.
    if (m_pPageTabs && m_wndPageBar)
        m_pPageTabs->setMinimumWidth(std::max(0, m_wndPageBar->width() - 8));
}

// Rebuilds the tabs from m_Pages and returns 1; without the bar or without pages it returns 0 and
// changes nothing.
int CMainFrame::FillPageTabs()
{
    if (!m_pPageTabs || !m_wndPageBar || m_Pages.Count() == 0)
        return 0;
    {
        // Removing and adding tabs moves the current index, and each move would reach
        // OnPageTabChange as if the user had switched pages. The block ends with this scope,
        // before the bar is shown or hidden.
        const QSignalBlocker block(m_pPageTabs);
        while (m_pPageTabs->count() > 0)
            m_pPageTabs->removeTab(0);
        for (uint32_t i = 0; i < m_Pages.Count(); ++i)
            m_pPageTabs->addTab(m_Pages.Name(i));
        m_pPageTabs->setCurrentIndex(int(m_Pages.Current()));
    }
    // The page bar shows only with two or more pages.
    m_bPageBar = m_Pages.Count() >= 2 ? 1 : 0;
    m_wndPageBar->setVisible(m_bPageBar != 0);
    return 1;
}

// ---- the view bar's controls of all channels and of the location groups ----------------------------

int CMainFrame::AllSomeNone(const std::function<bool(uint32_t)>& on)
{
    const uint32_t count = m_Kernel.H_GetMaxChannel();
    uint32_t n = 0;
    for (uint32_t c = 0; c < count; ++c)
        n += on(c) ? 1 : 0;
    // 0 is none, 1 is all and 2 is some: 3 of 8 channels give 2. None is tested first, so that a
    // system with no channels counts as none and not as all.
    return n == 0 ? 0 : (n == count ? 1 : 2);
}

Qt::CheckState CMainFrame::BoxState(int state)
{
    return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Setting the index from code sends no activated signal, so the shown channels stay as they are.
void CMainFrame::ClearGroupSelection()
{
    m_nSelGroup = -1;
    if (auto* groups = qobject_cast<QComboBox*>(m_ViewBarCtrls.value(IDC_VB_GROUPS)))
        groups->setCurrentIndex(-1);
}

void CMainFrame::OnShowAllClick()
{
    // Only "all" turns to none; from none or some the click shows everything.
    m_nShowAll = m_nShowAll == 1 ? 0 : 1;
    const uint32_t count = m_Kernel.H_GetMaxChannel();
    // H_ShowChannel flips a channel's state, so it is called only for channels that differ from
    // the wanted one; calling it for the rest would reverse them.
    for (uint32_t c = 0; c < count; ++c)
        if ((m_Kernel.H_IsShowedChannel(int(c)) != 0) != (m_nShowAll == 1))
            m_Kernel.H_ShowChannel(c);
    // The shown channels no longer match a group. Resetting the selection also lets the user pick
    // the same group again, which OnGroupSelected would otherwise ignore.
    ClearGroupSelection();
    m_Kernel.D_UpdateShowChannel();
    RefreshViewBar();
}

void CMainFrame::OnOscAllClick()
{
    // The devices may take their time: a worker switches them, the bar follows on this thread.
    const int on = m_nOscAll == 1 ? 0 : 1;
    // Stored at once, so that a second click made while the worker is still busy asks for the
    // opposite.
    m_nOscAll = on;
    LaunchWorker([this, on] {
        m_Kernel.H_TurnAllOSC(on);
        // Widgets may be touched on the UI thread only. The refresh reads the channels' states
        // afresh, so the box ends up showing what the kernel reports and not what was asked for.
        RunOnUiThread([this] { RefreshViewBar(); });
    });
}

// Picking the entry that is already selected does nothing, so channels the user has switched since
// then are kept.
void CMainFrame::OnGroupSelected(int index)
{
    const int previous = m_nSelGroup;
    m_nSelGroup = index;
    if (index >= 0 && index != previous)
        EnableGroupView(index);
}

// An entry's position is its group index, while the number in its text is one higher. With 3
// groups the positions are 0 to 2, and an open calibration follows at position 3, which
// EnableGroupView then receives as the group.
void CMainFrame::FillGroupCombo()
{
    auto* groups = qobject_cast<QComboBox*>(m_ViewBarCtrls.value(IDC_VB_GROUPS));
    if (!groups)
        return;
    groups->clear();
    if (m_pLocation) {
        const QStringList& names = m_pLocation->GetGroupNames();
        for (int i = 0; i < int(m_pLocation->GetGroupCount()); ++i)
            groups->addItem(QStringLiteral("%1. %2").arg(QString::number(i + 1), i < names.size() ? names[i] : QString()));
        if (m_pLocation->IsCalibrationOpen())
            groups->addItem(QStringLiteral("*. %1").arg(zk::LoadString(ids::IDS_CALIBRATION)));
    }
    groups->setEnabled(groups->count() > 0);
    // Must follow the filling: a combo box makes the first item added to an empty list current,
    // which would look like a chosen group.
    ClearGroupSelection();
    if (m_pSyncView)
        m_pSyncView->SetLocColumns(-1);
}

// Shows exactly the channels of one group by hiding all and then showing the members. A group with
// no sensors, or whose channels cannot be had, leaves the view untouched.
void CMainFrame::EnableGroupView(int group)
{
    if (!m_pLocation)
        return;
    std::vector<uint32_t> members;
    if (m_pLocation->GetGroupSensorCount(group) == 0 || !m_pLocation->GetGroupChannels(group, &members))
        return;
    const uint32_t count = m_Kernel.H_GetMaxChannel();
    // The state before the change, kept for the comparison at the end.
    std::vector<char> wasShown(count, 0);
    for (uint32_t c = 0; c < count; ++c)
        if (m_Kernel.H_IsShowedChannel(int(c))) {
            wasShown[c] = 1;
            m_Kernel.H_ShowChannel(c);
        }
    // Members beyond the channel count are skipped. The test of the current state also covers a
    // channel listed twice: in 2, 5, 2 the second 2 would otherwise be flipped back to hidden.
    for (uint32_t c : members)
        if (c < count && !m_Kernel.H_IsShowedChannel(int(c)))
            m_Kernel.H_ShowChannel(c);
    // One notice to the windows, and only when the shown channels changed.
    bool changed = false;
    // Compares the end state with the start, not the number of switches: if channels 1 and 2 were
    // shown and the group is 1 and 2, both were flipped twice and nothing has changed.
    for (uint32_t c = 0; c < count; ++c)
        changed |= (m_Kernel.H_IsShowedChannel(int(c)) != 0) != (wasShown[c] != 0);
    if (changed)
        m_Kernel.D_UpdateShowChannel();
    // Done even if the channels stayed the same, since two groups can share channels and still
    // differ in type.
    if (m_pSyncView)
        m_pSyncView->SetLocColumns(m_pLocation->GetGroupType(group));
    RefreshViewBar();
}
void CMainFrame::OnClockClick()
{
    m_bClockHms = !m_bClockHms;
    ShowClock();
}

void CMainFrame::OnViewViewBar()
{
    m_bViewBar = !m_bViewBar;
    m_wndViewBar->setVisible(m_bViewBar != 0);
    for (const LabelText& t : kViewBarLabels)
        if (QWidget* w = m_ViewBarCtrls.value(t.control))
            w->setProperty("text", zk::LoadString(t.stringId));
    LayoutPageBar();
}

// Collects the state the command rules depend on into the caller's structure. The optional windows
// and bars count as not visible while they do not exist, but m_pCalibr is used without a test and
// must be set by then.
void CMainFrame::GatherBarConditions(SCommandConditions& c)
{
    c.nSystemType = m_Kernel.GetSystemType();
    c.bLoginRestart = m_Kernel.IsEnableLogin(1) ? 1 : 0;
    m_pCalibr->GetModes(&c.nCalibrRun, &c.nCalibrStage, &c.bCalibrTest, &c.bCalibrOption);
    c.nCalibrEnable3 = m_nCalibrEnable3;
    c.nCalibrEnableTest = m_nCalibrEnableTest;
    c.nCalibrEnableNoise = m_nCalibrEnableNoise;
    c.bCalibrBarVisible = m_wndCalibrBar && m_wndCalibrBar->isVisible() ? 1 : 0;
    c.bWindowsCleared = m_bWindowsCleared;
    c.bProjectOpen = m_Project.bOpen ? 1 : 0;
    c.bProjectWndVisible = m_pProjectWnd && m_pProjectWnd->isVisible() ? 1 : 0;
    c.bRadioSystem = m_Kernel.IsRadioModuleSystem() ? 1 : 0;
    // The radio status is asked for only on a radio system; on others the flag is 0.
    c.bRadioStatusShown = c.bRadioSystem && m_Kernel.H_GetShowRadioStatus() ? 1 : 0;
    c.bReadBarVisible = m_wndReadBar && m_wndReadBar->isVisible() ? 1 : 0;
    c.bSyncScroll = m_Kernel.m_bSyncScroll ? 1 : 0;
    c.bPageBar = m_bPageBar;
    c.bViewBar = m_bViewBar;
    // With no group selected, nSelGroupType keeps the value the caller put there.
    if (m_nSelGroup >= 0 && m_pLocation)
        c.nSelGroupType = m_pLocation->GetGroupType(m_nSelGroup);
}
