/*
 * Puts the calibration tables held by m_Store on screen and on paper. Calls that feed the engine's
 * data go straight to m_Store, and the refresh path then reads the cell text back through m_Text
 * and writes it to the grid. Work on the controls started by such calls goes through OnUiThread,
 * which returns only when the work is done, so the caller finds the display up to date. Tab and
 * radio choices are first stored in m_Store, which decides whether a refresh follows. Create must
 * succeed before the controls are used, and a change of table shape needs a refresh with rebuild
 * before cells are filled.
 */
#include "CalibrWnd.h"

#include "CalibrEnv.h"
#include "ClbStrings.h"

#include "GDIContainer.h"
#include "GridDlg.h"
#include "ViewFrame.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "platform/GuiThread.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>
#include <cstring>

using namespace clb;

// m_Text is built on m_Store, so m_Store must stay declared before it in the class; members are
// constructed in declaration order, whatever the order written here.
CCalibrWnd::CCalibrWnd(ICalibrEnv& env) : m_Env(env), m_Store(env), m_Text(m_Store, env) {}

CCalibrWnd::~CCalibrWnd()
{
    // The store is freed directly, not through the window's own FreeStorages, which would also
    // work on the tab control during destruction.
    FreePages();
    m_Store.FreeStorages();
}

// Only the address of fn travels in the message. That works because SendMessage returns after the
// window has handled it, so fn and whatever its lambda captured by reference still exist while it
// runs. A posted message would leave a dangling pointer. For the same reason the window's thread
// must not block on a worker that is calling here, or neither would go on.
void CCalibrWnd::OnUiThread(const std::function<void()>& fn)
{
    if (platform::detail::IsGuiThread()) {
        fn();
        return;
    }
    // From a worker: a message sent to the window runs it on the window's own thread.
    SendMessage(GetSafeHwnd(), WM_CALIBR_CALL, reinterpret_cast<WPARAM>(&fn), 0);
}

LRESULT CCalibrWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The private message is fully handled here and does not reach the base class.
    if (message == WM_CALIBR_CALL) {
        if (const auto* fn = reinterpret_cast<const std::function<void()>*>(wParam))
            (*fn)();
        return 0;
    }
    return CMyWnd::WindowProc(message, wParam, lParam);
}

// Valid only once Create has made the grid dialog; the pointer is not checked here.
CGridCtrl& CCalibrWnd::Grid() const
{
    return m_pGridDlg->m_Grid;
}

BOOL CCalibrWnd::Create(const QString& title, QMdiArea* parent, int classIndex, int /*wndType*/,
                        const QRect* rect, const QRect* gridRect)
{
    if (!CMyWnd::Create(title, parent, classIndex, 0, rect))
        return FALSE;
    m_bNoGraph = 1;
    m_rcClient = rect ? *rect : QRect(QPoint(0, 0), size());
    m_rcGrid = gridRect ? *gridRect : QRect(0, 0, 400, 300);

    m_pGridDlg = new CGridDlg(this);
    if (!m_pGridDlg->Create(this))
        return FALSE;
    Grid().EnableSelection(FALSE);
    // The widths are taken from column 0 now, before SetupGridColumns changes that column. A
    // column width of 20 gives a base of 40, a label column of 72 and channel columns of 48.
    const int base = 2 * Grid().GetColumnWidth(0);
    m_nLabelWidth = int(base * 1.8);
    m_nChannelWidth = int(base * 1.2);

    m_btnPanel = new QPushButton(this);
    m_btnPanel->setEnabled(false);
    m_grpStat = new QGroupBox(zk::LoadString(IDS_CW_STAT_GROUP), this);
    m_grpRadios = new QButtonGroup(this);
    const uint32_t statTexts[CCalibrStore::STAT_COUNT] = {IDS_CW_STAT_MEAN, IDS_CW_STAT_MEDIAN,
                                                          IDS_CW_STAT_VARIATION};
    // Button ids run on from ID_STAT_MEAN in the order of the statistics, so statistics 0, 1 and 2
    // get ids 2, 3 and 4, and OnCommand gets the statistic back by subtraction. Texts, ids and
    // statistic constants must keep the same order.
    for (int s = 0; s < CCalibrStore::STAT_COUNT; ++s) {
        m_radStat[s] = new QRadioButton(zk::LoadString(statTexts[s]), this);
        m_grpRadios->addButton(m_radStat[s], ID_STAT_MEAN + s);
    }
    m_radStat[CCalibrStore::STAT_MEDIAN]->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so the code can set a radio to match the
    // store without starting a command.
    connect(m_grpRadios, &QButtonGroup::idClicked, this, &CCalibrWnd::OnCommand);
    m_btnDelete = new QPushButton(zk::LoadString(IDS_CW_DELETE), this);
    m_btnRecompute = new QPushButton(zk::LoadString(IDS_CW_RECOMPUTE), this);
    // A click leaves the button pressed; RecomputeStatistics releases it when the work is done.
    m_btnRecompute->setCheckable(true);
    m_btnShow = new QPushButton(zk::LoadString(IDS_CW_SHOW), this);
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { OnCommand(ID_DELETE); });
    connect(m_btnRecompute, &QPushButton::clicked, this, [this] { OnCommand(ID_RECOMPUTE); });
    connect(m_btnShow, &QPushButton::clicked, this, [this] { OnCommand(ID_SHOW); });
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->setTextVisible(true);
    m_pProgress->hide();
    m_Tabs = new QTabBar(this);
    m_Tabs->setExpanding(false);
    m_Tabs->setDrawBase(true);
    // currentChanged also fires when code adds, removes or selects tabs, which is why those places
    // block the tab bar's signals.
    connect(m_Tabs, &QTabBar::currentChanged, this, &CCalibrWnd::OnTabSelChange);

    // The panel, the tabs and the grid in the compact control font of the program's controls.
    QFont control = font();
    control.setPixelSize(CONTROL_FONT_PIXELS);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_grpStat, m_radStat[0], m_radStat[1], m_radStat[2], m_btnDelete,
                                         m_btnRecompute, m_btnShow, m_pProgress, m_Tabs, &Grid()})
        w->setFont(control);
    // Tabs of equal size: the extent of ten digits (and the tab's own margins); the strip 1.6
    // times their height.
    const QFontMetrics fm(control);
    const QSize extent(fm.horizontalAdvance(QStringLiteral("0000000000")), fm.height());
    // A font height of 15 gives a strip of 24 and tabs of 20. The maximum below keeps a tab from
    // becoming lower than its text with a very small font.
    m_nTabHeight = RoundToInt(1.6 * extent.height());
    m_Tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; height: %2px; }")
                              .arg(extent.width() + TAB_MARGINS)
                              .arg(std::max(extent.height(), m_nTabHeight - 4)));
    m_Tabs->show();

    if (!AllocPages())
        return FALSE;
    StorePage(m_nCurPage);
    Layout();
    return TRUE;
}

// ---- layout -----------------------------------------------------------------------------------

void CCalibrWnd::resizeEvent(QResizeEvent* event)
{
    CMyWnd::resizeEvent(event);
    Layout();
    if (CViewFrame* frame = GetViewFrame())
        frame->RestoreTitle();
}

void CCalibrWnd::Layout()
{
    // A resize can arrive while the base window is being created, before there is anything to
    // place.
    if (!m_pGridDlg)
        return;
    const int cx = width(), cy = height(), h = m_nTabHeight, P = PANEL_WIDTH;
    // The grid gets what is left beside the panel and under the tabs. In a window narrower than
    // the panel, say 80 against 95, the difference is negative and is held at 0.
    m_pGridDlg->setGeometry(P, h, std::max(cx - P, 0), std::max(cy - h, 0));
    Grid().setGeometry(0, 0, std::max(cx - P, 0), std::max(cy - h, 0));
    m_Tabs->setGeometry(0, 0, cx, h);
    m_btnPanel->setGeometry(0, h, P, std::max(cy - h, 0));
    m_grpStat->setGeometry(5, h + VERTICAL_GAP, 85, 100);
    // The radios are 65 wide at 15, wider when their caption needs it, and then moved left as
    // far as the group box's frame lets them, so that no caption is cut.
    for (int s = 0; s < CCalibrStore::STAT_COUNT; ++s) {
        // The width is held between 65 and 81. A caption needing 78 gets left edge 10, so it still
        // ends at 88; one needing 70 stays at 15; one needing 90 is limited to 81 and starts at 7.
        const int w = std::clamp(m_radStat[s]->sizeHint().width(), RADIO_WIDTH, RADIO_RIGHT - RADIO_LEFT_MIN);
        const int left = std::min(RADIO_LEFT, RADIO_RIGHT - w);
        m_radStat[s]->setGeometry(left, h + 25 * (s + 1), w, BUTTON_HEIGHT);
    }
    m_btnDelete->setGeometry(PANEL_MARGIN, h + 116, BUTTON_WIDTH, BUTTON_HEIGHT);
    m_btnRecompute->setGeometry(PANEL_MARGIN, h + 141, BUTTON_WIDTH, BUTTON_HEIGHT);
    m_btnShow->setGeometry(PANEL_MARGIN, h + 166, BUTTON_WIDTH, BUTTON_HEIGHT);
    m_pProgress->setGeometry(PANEL_MARGIN, h + 196, BUTTON_WIDTH, BUTTON_HEIGHT);
    // The panel button covers this whole area, so the controls must stay above it to be seen and
    // clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{m_grpStat, m_radStat[0], m_radStat[1], m_radStat[2],
                                                      m_btnDelete, m_btnRecompute, m_btnShow, m_pProgress})
        w->raise();
}

void CCalibrWnd::SetProgress(int percent)
{
    if (!m_pProgress)
        return;
    if (percent < 0) {
        m_pProgress->hide();
        return;
    }
    m_pProgress->setValue(std::clamp(percent, 0, 100));
    m_pProgress->show();
}

int CCalibrWnd::Progress() const
{
    // isHidden tells only whether the bar itself was hidden, so the value is still reported while
    // the window around it is not shown.
    return m_pProgress && !m_pProgress->isHidden() ? m_pProgress->value() : -1;
}

void CCalibrWnd::OnMdiActivate(bool active)
{
    CMyWnd::OnMdiActivate(active);
    if (active)
        if (CViewFrame* frame = GetViewFrame())
            frame->RestoreTitle();
}

// ---- the engine's operations ------------------------------------------------------------------

BOOL CCalibrWnd::PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                                 const std::vector<uint32_t>& participants)
{
    // On failure the tabs are rebuilt as well, so that they follow what the store now holds and
    // not the previous run.
    if (!m_Store.PrepareStorages(n, map, params, participants)) {
        OnUiThread([this] { BuildTabs(); });
        return FALSE;
    }
    BOOL ok = TRUE;
    // Capturing ok by reference relies on OnUiThread waiting for the lambda to finish.
    OnUiThread([this, &ok] {
        for (int s = 0; s < CCalibrStore::STAT_COUNT; ++s)
            m_radStat[s]->setText(CCalibrTableText::StatisticName(s));
        ok = BuildTabs();
        if (ok)
            SetupGridColumns();
    });
    if (!ok)
        FreeStorages();
    return ok;
}

void CCalibrWnd::FreeStorages()
{
    m_Store.FreeStorages();
    OnUiThread([this] {
        // Removing the current tab would otherwise signal a selection and lead to a refresh from
        // storages that have just been freed.
        const QSignalBlocker block(m_Tabs);
        while (m_Tabs->count() > 0)
            m_Tabs->removeTab(0);
    });
}

BOOL CCalibrWnd::ResetForRun()
{
    OnUiThread([this] {
        // The clamp keeps the array index within the three radios.
        const int s = std::clamp(m_Store.Statistic(), 0, CCalibrStore::STAT_COUNT - 1);
        m_radStat[s]->setChecked(true);
    });
    DisableEditButtons();
    m_Store.ResetData();
    // The refresh comes after the reset so that the grid shows the cleared data, and it rebuilds
    // because the table's shape may differ from the last one shown.
    Refresh(TRUE);
    return TRUE;
}

void CCalibrWnd::SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    if (m_Store.SetCalibrState(subState, modeWord, view, flag))
        Refresh(TRUE);
}

// This call and the setters below change the store without refreshing; the grid picks up their
// values at the next Refresh, such as the one AddPack makes.
void CCalibrWnd::ClearStage(int stage)
{
    m_Store.ClearStage(stage);
}

void CCalibrWnd::SetChannelExcluded(uint32_t channel, int32_t value)
{
    m_Store.SetChannelExcluded(channel, value);
}

void CCalibrWnd::SetChannelFailed(uint32_t channel, bool on)
{
    m_Store.SetChannelFailed(channel, on);
}

void CCalibrWnd::SetNoiseVerdict(int32_t channel, int32_t flags, float aslQuality, float stdQuality)
{
    m_Store.SetNoiseVerdict(channel, flags, aslQuality, stdQuality);
}

void CCalibrWnd::SetNoiseLevels(int32_t code, float asl, float std, uint32_t samples)
{
    m_Store.SetNoiseLevels(code, asl, std, samples);
}

BOOL CCalibrWnd::AddPack(TAG_EV_DATA_OUT* hits, uint32_t count)
{
    if (!m_Store.AddPack(hits, count))
        return FALSE;
    // Only the cells are refilled. From a worker this returns after the grid has been filled, so
    // each accepted pack costs the caller one full refill.
    Refresh(FALSE);
    return TRUE;
}

QString CCalibrWnd::GetParamName(int index) const
{
    return CCalibrTableText::GetParamName(index);
}

BOOL CCalibrWnd::GetResultArrays(float* const** out)
{
    // Hands over the store's own pointers, not a copy of the values; a null out is accepted and
    // still gives TRUE.
    if (out)
        *out = m_Store.GetResultArrays();
    return TRUE;
}

uint32_t CCalibrWnd::GetLastPackInfo(uint32_t channel) const
{
    return m_Store.GetLastPackInfo(channel);
}

void CCalibrWnd::DisableEditButtons()
{
    OnUiThread([this] {
        m_btnRecompute->setEnabled(false);
        m_btnDelete->setEnabled(false);
        m_btnShow->setEnabled(false);
    });
}

// The computing runs on the caller's thread and only the button's release goes to the window's.
// The grid is left as it is, so the caller refreshes afterwards, as OnCommand does.
void CCalibrWnd::RecomputeStatistics()
{
    m_Store.RecomputeStatistics();
    OnUiThread([this] { m_btnRecompute->setChecked(false); });
}

// ---- tables -----------------------------------------------------------------------------------

BOOL CCalibrWnd::BuildTabs()
{
    // With signals on, each change here could reach OnTabSelChange, whose refresh with rebuild
    // would call this method again.
    const QSignalBlocker block(m_Tabs);
    while (m_Tabs->count() > 0)
        m_Tabs->removeTab(0);
    for (const QString& text : m_Store.TabTexts())
        m_Tabs->addTab(text);
    // The first tab added to an empty bar becomes current, so the store's choice has to be set
    // again after each rebuild.
    if (m_Store.CurTab() >= 0 && m_Store.CurTab() < m_Tabs->count())
        m_Tabs->setCurrentIndex(m_Store.CurTab());
    return TRUE;
}

void CCalibrWnd::SetupGridColumns()
{
    CGridCtrl& grid = Grid();
    const int rows = m_Text.Rows(), cols = m_Text.Cols();
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    // Text goes into the current cell, so row 0, the header row, is selected before the columns
    // are walked; the data rows are 1 to rows.
    grid.SetCurRow(0);
    // The label column is as wide as set at creation, wider when a row label would be cut.
    int labelWidth = m_nLabelWidth;
    // Measured with the grid's own font: with a creation width of 72, a longest label of 90 plus
    // the padding of 12 widens the column to 102.
    const QFontMetrics fm(grid.font());
    for (int row = 1; row <= rows; ++row)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(m_Text.RowLabel(row)) + CELL_PADDING);
    for (int j = 0; j < cols; ++j) {
        grid.SetColumnFormat(j, CGridCtrl::LVCFMT_CENTER);
        grid.SetColumnWidth(j, j == 0 ? labelWidth : m_nChannelWidth);
        grid.SetCurCol(j);
        grid.SetCurCellText(m_Text.Header(j));
    }
    grid.EnableSelection(TRUE);
}

void CCalibrWnd::Refresh(BOOL rebuild)
{
    OnUiThread([this, rebuild] { DoRefresh(rebuild != FALSE); });
}

void CCalibrWnd::DoRefresh(bool rebuild)
{
    if (!m_pGridDlg)
        return;
    const bool selectable = m_Store.StatisticSelectable();
    // The statistic is settled before the radio is checked and the cells are read, so that the
    // panel and the table agree.
    m_Store.EnforceStatistic();
    for (QRadioButton* r : m_radStat)
        r->setEnabled(selectable);
    m_radStat[m_Store.Statistic()]->setChecked(true);

    CGridCtrl& grid = Grid();
    const int rows = m_Text.Rows(), cols = m_Text.Cols();
    // Without rebuild the grid keeps its size, headers and labels, so the caller must know that
    // the table's shape has not changed since the last rebuild.
    if (rebuild) {
        BuildTabs();
        SetupGridColumns();
        grid.SetCurCol(0);
        for (int i = 1; i <= rows; ++i) {
            grid.SetCurRow(i);
            grid.SetCurCellText(m_Text.RowLabel(i));
        }
    }
    // Painting is held back so that the grid repaints once and not after each cell.
    grid.setUpdatesEnabled(false);
    for (int i = 1; i <= rows; ++i) {
        grid.SetCurRow(i);
        for (int j = 1; j < cols; ++j) {
            grid.SetCurCol(j);
            grid.SetCurCellText(m_Text.Cell(i, j));
        }
    }
    grid.setUpdatesEnabled(true);
}

// ---- commands ---------------------------------------------------------------------------------

void CCalibrWnd::OnCommand(int id)
{
    switch (id) {
    case ID_STAT_MEAN:
    case ID_STAT_MEDIAN:
    case ID_STAT_VARIATION:
        // For example id 4 gives statistic 2. Only the cells are refilled, and only when the store
        // reports true.
        if (m_Store.SelectStatistic(id - ID_STAT_MEAN))
            Refresh(FALSE);
        break;
    case ID_RECOMPUTE:
        RecomputeStatistics();
        Refresh(FALSE);
        break;
    default:
        break; // delete and show have no action
    }
}

void CCalibrWnd::OnTabSelChange(int index)
{
    // The tab bar signals -1 when it has no current tab. Another table can have other rows and
    // columns, so the refresh rebuilds.
    if (index >= 0 && index < m_Tabs->count() && m_Store.SelectTab(index))
        Refresh(TRUE);
}

// ---- printing ---------------------------------------------------------------------------------

int CCalibrWnd::PrintView(QPainter* dc, const QRect& rect, int /*headingFont*/)
{
    if (!dc || !rect.isValid())
        return 0;
    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setPen(Qt::black);
    QRect r = rect;
    r.setTop(r.top() + 3);

    // Printing reads from m_Text and not from the grid, so it settles the statistic itself and
    // does not depend on an earlier refresh.
    m_Store.EnforceStatistic();
    const QString heading = GetTitle() + QStringLiteral(": ") + m_Text.PrintTitle();
    if (CViewFrame* frame = GetViewFrame())
        dc->setFont(frame->GDIContainer().m_fontUser[3]);
    dc->drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, heading);
    r.setTop(r.top() + QFontMetrics(dc->font()).height());
    // The inner save covers only the clipping to the table area; the outer one covers the pen, the
    // font and the background mode. The two restores at the end undo them in reverse.
    dc->save();
    dc->setClipRect(r);

    const int rows = m_Text.Rows(), cols = m_Text.Cols();
    // Also keeps the division by cols from meeting zero; with no table, only the heading is
    // printed.
    if (rows > 0 && cols > 0 && r.height() > 0) {
        const int W = RoundToInt(double(r.width()) / cols);
        // One row more than the data rows leaves space for the header: 20 rows in a height of 210
        // give 10 each.
        const int H = RoundToInt(double(r.height()) / (rows + 1));
        for (int j = 0; j < cols; ++j)
            dc->drawLine(r.left() + j * W, r.top(), r.left() + j * W, r.bottom());
        for (int i = 0; i <= rows; ++i)
            dc->drawLine(r.left(), r.top() + i * H, r.right(), r.top() + i * H);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        for (int i = 0; i <= rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                const QRect cell(r.left() + j * W, r.top() + i * H, W, H);
                QString text;
                if (i == 0)
                    text = m_Text.Header(j);
                else if (j == 0)
                    text = m_Text.RowLabel(i);
                else
                    text = m_Text.Cell(i, j, true);
                if (!text.isEmpty())
                    dc->drawText(cell, flags, text);
            }
        }
    }
    dc->restore();
    dc->restore();
    return 1;
}
