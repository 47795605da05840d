/*
 * Keeps a strip of sensor tabs above a grid and fills the grid with text from the counters in
 * m_Counts. Create has to succeed before PrepareStorages, which sizes the counters and the grid,
 * adds the tabs and writes the fixed labels. AddEvent then raises counters without touching the
 * grid, so new counts appear at the next Refresh. The tab number in m_nCurTab picks the table for
 * both Refresh and PrintView, and the printout draws its own cells instead of using the grid
 * control.
 */
#include "TableWnd.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "views/GridDlg.h"
#include "views/ViewFrame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QTabBar>

#include <cmath>
#include <cstring>

CTableWnd::CTableWnd() = default;

CTableWnd::~CTableWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

CGridCtrl& CTableWnd::Grid()
{
    // The pointer is not tested, so callers need the grid made by Create; Refresh checks
    // m_pGridDlg before its first use.
    return m_pGridDlg->m_Grid;
}

int CTableWnd::Create(const QString& title, QMdiArea* parent, int classIndex, const QRect* rect)
{
    if (!CMyWnd::Create(title, parent, classIndex, 0, rect))
        return 0;
    m_bNoGraph = 1;
    m_pGridDlg = new CGridDlg(this);
    if (!m_pGridDlg->Create(this))
        return 0;
    Grid().EnableSelection(FALSE);
    m_pTab = new QTabBar(this);
    m_pTab->setExpanding(false);
    m_pTab->setDrawBase(true);
    m_pTab->setGeometry(0, 0, 200, 200);
    const QFontMetrics fm(m_pTab->font());
    // With a font 15 pixels high the strip is 24 pixels (15 x 1.6) and a tab 20; a tab never gets
    // lower than the text itself.
    m_nTabHeight = int(std::lround(fm.height() * 1.6));
    m_pTab->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; height: %2px; }")
                              .arg(fm.horizontalAdvance(QStringLiteral("0000")) + 16)
                              .arg(std::max(fm.height(), m_nTabHeight - 4)));
    connect(m_pTab, &QTabBar::currentChanged, this, [this](int i) {
        // Qt reports index -1 when the bar has no current tab, and then there is no table to show.
        if (i >= 0)
            SelectTab(i);
    });
    m_pTab->show();
    if (!AllocPages())
        return 0;
    StorePage(m_nCurPage);
    return 1;
}

QString CTableWnd::ChannelName(uint32_t sensor) const
{
    const int32_t channel = m_Counts.Channel(sensor);
    if (CKernel* kernel = GetViewKernel(); kernel && channel >= 0)
        return kernel->H_GetChanString(UINT(channel), 0, 0, 0);
    return QString::number(channel + 1);
}

int CTableWnd::PrepareStorages(uint32_t n, const int32_t* channels, int pairs)
{
    // Prepared once: a second set of tabs and tables is refused.
    if (m_bPrepared || !channels)
        return 0;
    // A failed Prepare leaves m_bPrepared unset, so a later call can try again.
    if (!m_Counts.Prepare(n, channels, pairs)) {
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CTableWnd::PrepareStorages"), UINT(uint64_t(n) * n * 4));
        return 0;
    }
    m_bPrepared = true;
    Grid().SetRowCount(int(n));
    Grid().SetColumnCount(int(n) + 1);
    for (uint32_t c = 0; c <= n; ++c) {
        Grid().SetColumnFormat(int(c), CGridCtrl::LVCFMT_CENTER);
        Grid().SetColumnWidth(int(c), 50);
    }
    // The first tab added becomes current and would emit currentChanged, running Refresh before
    // the other tabs exist. The blocker lasts to the end of the function, hence the explicit
    // Refresh there.
    const QSignalBlocker block(m_pTab);
    for (uint32_t k = 0; k < n; ++k)
        m_pTab->addTab(ChannelName(k));
    m_pTab->setCurrentIndex(0);
    m_nCurTab = 0;
    auto put = [this](int row, int col, const QString& text) {
        Grid().SetCurRow(row);
        Grid().SetCurCol(col);
        Grid().SetCurCellText(text);
    };
    put(0, 0, zk::LoadString(locwnd::IDS_TABLE_CHANNEL));
    put(int(n), 0, zk::LoadString(locwnd::IDS_TABLE_TOTAL));
    put(0, int(n), zk::LoadString(locwnd::IDS_TABLE_SUM));
    Refresh(1);
    return 1;
}

int CTableWnd::AddEvent(const int32_t* sensors, uint32_t hits)
{
    return m_Counts.AddEvent(sensors, hits);
}

void CTableWnd::SelectTab(int tab)
{
    if (tab < 0 || uint32_t(tab) >= m_Counts.Sensors())
        return;
    m_nCurTab = tab;
    // A call from code has to move the tab bar too; blocking its signal stops it from calling back
    // here and filling the grid twice.
    if (m_pTab && m_pTab->currentIndex() != tab) {
        const QSignalBlocker block(m_pTab);
        m_pTab->setCurrentIndex(tab);
    }
    Refresh(1);
}

void CTableWnd::Refresh(int labels)
{
    const uint32_t n = m_Counts.Sensors();
    if (n == 0 || !m_pGridDlg)
        return;
    const uint32_t t = uint32_t(m_nCurTab);
    auto put = [this](uint32_t row, uint32_t col, const QString& text) {
        Grid().SetCurRow(int(row));
        Grid().SetCurCol(int(col));
        Grid().SetCurCellText(text);
    };
    if (labels) {
        // The labels depend on the tab: positions 1 to n-1 stand for the sensors other than t, in
        // the order SensorAt gives, the same along the top and down the side.
        for (uint32_t d = 1; d < n; ++d) {
            const QString name = ChannelName(m_Counts.SensorAt(t, d));
            put(0, d, name);
            put(d, 0, name);
        }
    }
    // Row n holds the column totals, and column n is filled only where it meets that row. With n =
    // 3 this writes 7 cells: three in each of columns 1 and 2, and the grand total at (3, 3).
    for (uint32_t c = 1; c <= n; ++c)
        for (uint32_t r = 1; r <= n; ++r)
            if (c < n || r == n)
                put(r, c, m_Counts.CellText(t, r, c));
}

int CTableWnd::ResetCounts()
{
    m_Counts.Reset();
    if (m_pTab)
        for (uint32_t k = 0; k < m_Counts.Sensors() && int(k) < m_pTab->count(); ++k)
            m_pTab->setTabText(int(k), ChannelName(k));
    Refresh(1);
    return 1;
}

void CTableWnd::resizeEvent(QResizeEvent* event)
{
    CMyWnd::resizeEvent(event);
    if (m_pTab)
        m_pTab->setGeometry(0, 0, width(), m_nTabHeight);
    // A window 15 pixels high under a 24-pixel strip gives the grid height 0, not -9.
    if (m_pGridDlg)
        m_pGridDlg->setGeometry(0, m_nTabHeight, width(), std::max(0, height() - m_nTabHeight));
    if (CViewFrame* frame = GetViewFrame())
        frame->RestoreTitle();
}

void CTableWnd::OnMdiActivate(bool active)
{
    CMyWnd::OnMdiActivate(active);
    if (active)
        if (CViewFrame* frame = GetViewFrame())
            frame->RestoreTitle();
}

// ---- pages -----------------------------------------------------------------------------------

int CTableWnd::GetPageState(void* record, int size, int page)
{
    if (!CPlacedPagesWnd::GetPageState(record, size, page))
        return 0;
    // Byte 16 is the record's show value, so the record needs at least 17 bytes. Only a 0 is
    // replaced; another value stays as it is.
    uint8_t& show = static_cast<uint8_t*>(record)[16];
    if (show == 0 && !IsOnPage(page))
        show = 3;
    return 1;
}

// ---- printing ----------------------------------------------------------------------------------

int CTableWnd::PrintView(QPainter* dc, const QRect& rect, int /*headingFont*/)
{
    const uint32_t n = m_Counts.Sensors();
    if (!dc || n == 0 || uint32_t(m_nCurTab) >= n)
        return 0;
    const uint32_t t = uint32_t(m_nCurTab);
    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setPen(Qt::black);
    QRect r = rect;
    r.setTop(r.top() + 3);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(10);
    dc->setFont(font);
    const QFontMetrics fm(font, dc->device());
    dc->drawText(QRect(r.left(), r.top(), r.width(), fm.height()), Qt::AlignHCenter | Qt::TextSingleLine, GetTitle());
    r.setTop(r.top() + fm.height());
    dc->setClipRect(r);
    // Cell sizes stay fractional and each line is rounded on its own, so rounding errors do not
    // add up: 500 pixels over 6 columns put lines at 0, 83, 167, 250, 333, 417 and 500, while a
    // width rounded to 83 would end at 498.
    const double cw = double(r.width()) / double(n + 1), ch = double(r.height()) / double(n + 1);
    for (uint32_t i = 0; i <= n + 1; ++i) {
        const int x = r.left() + int(std::lround(i * cw)), y = r.top() + int(std::lround(i * ch));
        dc->drawLine(x, r.top(), x, r.bottom());
        dc->drawLine(r.left(), y, r.right(), y);
    }
    auto cell = [&](uint32_t row, uint32_t col, const QString& text) {
        const QRect c(r.left() + int(std::lround(col * cw)), r.top() + int(std::lround(row * ch)),
                      int(std::lround(cw)), int(std::lround(ch)));
        dc->drawText(c, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    const QString own = ChannelName(t);
    cell(0, 0, zk::FormatString<locwnd::IDS_TABLE_PRINT>(own.toUtf8().constData()));
    for (uint32_t d = 1; d < n; ++d) {
        const QString name = ChannelName(m_Counts.SensorAt(t, d));
        cell(0, d, name);
        cell(d, 0, name);
    }
    // The printout labels the last column "итого" and the last row "сумма".
    cell(0, n, zk::LoadString(locwnd::IDS_TABLE_TOTAL));
    cell(n, 0, zk::LoadString(locwnd::IDS_TABLE_SUM));
    for (uint32_t c = 1; c <= n; ++c)
        for (uint32_t row = 1; row <= n; ++row)
            if (c < n || row == n)
                cell(row, c, m_Counts.CellText(t, row, c));
    dc->restore();
    return 1;
}
