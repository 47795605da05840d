/*
 * Paints the radio stations' bars and takes in their records. A record goes straight into the
 * locked station store on the caller's thread, and only a repaint request is queued to the panel.
 * paintEvent then fetches the entries of the eight stations on the shown tab, which m_nFirst
 * selects, so a repaint shows the state at painting time and not that of a particular record.
 */
#include "RadioStatusDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "platform/PostCall.h"

#include <QPainter>
#include <QTabBar>

#include <algorithm>

using namespace kernelids;

namespace
{
constexpr int kSlotW = 120;
constexpr int kSlotH = 190;
constexpr int kTop = 30;
constexpr int kLegendH = 110;
constexpr int kBarW = 10;

QColor Colour(uint32_t bgr)
{
    // The lowest byte is red: 0xFF0000 comes out as blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
} // namespace

CRadioStatusDlg::CRadioStatusDlg(uint32_t controllerVersion, QWidget* parent)
    : QDialog(parent), m_Stations(controllerVersion)
{
    setWindowTitle(zk::LoadString(IDS_RADIO_TITLE));
    m_pTabs = new QTabBar(this);
    m_pTabs->addTab(zk::LoadString(IDS_RADIO_TAB_1_8));
    m_pTabs->addTab(zk::LoadString(IDS_RADIO_TAB_9_16));
    m_pTabs->move(4, 2);
    m_pTabs->resize(m_pTabs->sizeHint());
    // Connected after the tabs are added, so the first tab relies on m_nFirst starting at 0. The
    // second tab gives 8.
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int i) {
        m_nFirst = i * 8;
        update();
    });
    // The size is fixed because paintEvent draws at constant positions: four slots across and two
    // down, with the legend below, make 496 by 520 pixels.
    setFixedSize(4 * kSlotW + 16, kTop + 2 * kSlotH + kLegendH);
}

void CRadioStatusDlg::UpdateStation(const uint16_t* record)
{
    // The record is fully read here. The queued call carries only the panel, so the caller may
    // reuse its buffer after the return.
    if (!m_Stations.Update(record))
        return;
    // Queued for the panel's thread through the platform's queue (see PostCall.h): dropped with the
    // panel, never run on this thread.
    platform::PostToWindowThread(this, [this] { update(); });
}

QString CRadioStatusDlg::FrameTitle(int slot) const
{
    // Stations count from 0 but titles from 1: slot 5 on the second tab shows station 13 under the
    // number 14.
    return zk::LoadString(IDS_RADIO_STATION)
        .replace(QLatin1String("%d"), QString::number(m_nFirst + slot + 1));
}

void CRadioStatusDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int s = 0; s < 8; ++s) {
        // Slot 5 lands in column 1 of row 1, at x 128 and y 220.
        const int x0 = 8 + (s % 4) * kSlotW;
        const int y0 = kTop + (s / 4) * kSlotH;
        const QRect frame(x0, y0 + 8, kSlotW - 8, kSlotH - 14);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(frame);
        p.setPen(palette().color(QPalette::WindowText));
        const QString title = FrameTitle(s);
        const QRect titleRect = p.fontMetrics().boundingRect(title).adjusted(-2, 0, 2, 0);
        // The title sits across the frame's top edge, so the line behind it is painted over first.
        p.fillRect(QRect(x0 + 8, y0, titleRect.width(), titleRect.height()), palette().window());
        p.drawText(QRect(x0 + 8, y0, titleRect.width(), titleRect.height()), Qt::AlignCenter, title);
        // One copy serves all five bars, so they belong to the same entry even if a new record
        // arrives while painting.
        const CRadioStations::Entry e = m_Stations.Get(m_nFirst + s);
        const int barTop = y0 + 28;
        const int h = CRadioStations::kBarHeight;
        // Scales of eleven ticks at both sides, long at the top, middle and bottom.
        const int barsLeft = x0 + 22;
        const int barsRight = barsLeft + 4 * (kBarW + 5) + kBarW;
        for (int t = 0; t <= 10; ++t) {
            const int y = barTop + t * h / 10;
            const int len = (t == 0 || t == 5 || t == 10) ? 8 : 4;
            p.drawLine(barsLeft - 4 - len, y, barsLeft - 4, y);
            p.drawLine(barsRight + 4, y, barsRight + 4 + len, y);
        }
        for (int k = 0; k < 5; ++k) {
            const QRect bar(barsLeft + k * (kBarW + 5), barTop, kBarW, h);
            p.fillRect(bar, palette().base());
            // An over-range reading gives a negative top; without the limit the bar would grow out
            // over the title.
            const int top = std::max(0, CRadioStations::BarTop(k, e));
            if (top < h)
                p.fillRect(QRect(bar.left(), barTop + top, kBarW, h - top), Colour(kColours[k]));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
    // The legend: receiver, transmitter, data, errors, battery texts beside their colours.
    static constexpr uint32_t texts[5] = {IDS_RADIO_TX_LEVEL, IDS_RADIO_RX_LEVEL, IDS_RADIO_RX_RATE,
                                          IDS_RADIO_ERROR_RATE, IDS_RADIO_BATTERY};
    const int ly = kTop + 2 * kSlotH + 4;
    p.setPen(palette().color(QPalette::WindowText));
    for (int k = 0; k < 5; ++k) {
        const int y = ly + k * 20;
        p.fillRect(QRect(12, y, 14, 14), Colour(kColours[k]));
        p.drawRect(QRect(12, y, 14, 14).adjusted(0, 0, -1, -1));
        p.drawText(QRect(34, y - 2, width() - 40, 18), Qt::AlignVCenter | Qt::AlignLeft,
                   zk::LoadString(texts[k]));
    }
}
