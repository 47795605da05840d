/*
 * Collects channel entries with three values apiece and paints them as text lines on paper or as
 * coloured boxes on screen. AddEntry builds the list, SetValues and SetShown update it by index,
 * and Draw picks the shown entries and asks EntryText for their wording, which depends on m_nMode.
 * Names, colours and fonts come in through SEnv, whose members may be unset.
 */
#include "OscLegend.h"

#include "ColorRef.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <QFontMetrics>
#include <QPainter>

namespace
{

// Formats one of the legend's texts: the channel name, then its values.
template <uint32_t Id, class... A>
QString Format(const QString& name, const A&... values)
{
    // Pads a short name to four characters so that the values line up; a longer name is kept
    // whole.
    return zk::FormatString<Id>(name.leftJustified(4), values...);
}

QString Trimmed(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

} // namespace

void COscLegend::AddEntry(int channel, int shown)
{
    // The five arrays grow together with m_nCount, so one index addresses the same entry in all of
    // them and a check against m_nCount covers them all.
    m_arrChannels.push_back(channel);
    m_arrShown.push_back(shown);
    m_arrFirst.push_back(0);
    m_arrSecond.push_back(0);
    m_arrThird.push_back(0);
    ++m_nCount;
}

void COscLegend::Clear()
{
    m_arrChannels.clear();
    m_arrShown.clear();
    m_arrFirst.clear();
    m_arrSecond.clear();
    m_arrThird.clear();
    m_nCount = 0;
}

void COscLegend::SetValues(unsigned entry, double first, double second, double third)
{
    if (entry >= m_nCount)
        return;
    m_arrFirst[entry] = first;
    m_arrSecond[entry] = second;
    m_arrThird[entry] = third;
}

void COscLegend::SetShown(unsigned entry, int shown)
{
    if (entry < m_nCount)
        m_arrShown[entry] = shown;
}

QString COscLegend::EntryText(unsigned entry, const QString& rawName) const
{
    const QString name = Trimmed(rawName);
    if (entry >= m_nCount)
        return QString();
    const double a = m_arrFirst[entry], b = m_arrSecond[entry], c = m_arrThird[entry];
    if (m_nMode == 0) {
        // One nonzero value is enough to print both; with two zeros the entry shows its padded
        // name alone.
        if (a != 0 || b != 0)
            return Format<viewstr::IDS_LEGEND_AMP>(name, a, b);
    } else if (a != 0) {
        // A zero first value hides the other two as well. With b = 42 and c = 0.5 the text gains "
        // 42% (0.500)".
        QString text = Format<viewstr::IDS_LEGEND_FREQ>(name, a);
        if (b != 0 || c != 0)
            text += QString::asprintf(" %.0f%% (%.3f)", b, c);
        return text;
    }
    return name.leftJustified(4);
}

uint32_t COscLegend::ContrastColour(uint32_t cr)
{
    uint32_t out = 0;
    // Components are whole numbers, so the split falls between 127 and 128: 0x00FF8000 has bytes
    // 0x00, 0x80 and 0xFF from the lowest up and gives 0x000000FF.
    for (int shift : {0, 8, 16})
        if (double((cr >> shift) & 0xFF) <= 127.5)
            out |= 0xFFu << shift;
    return out;
}

uint32_t COscLegend::GetContrastColour(unsigned entry, const SEnv& env) const
{
    if (entry >= m_nCount)
        return 0;
    return ContrastColour(env.colour ? env.colour(m_arrChannels[entry]) : 0);
}

void COscLegend::Draw(QPainter& p, const QRect& client, int printing, const SEnv& env,
                      const std::function<QPointF(QPointF)>& toDevice) const
{
    // Positions follow the place in this list, not the entry index, so hidden entries leave no
    // gaps.
    std::vector<unsigned> shown;
    for (unsigned i = 0; i < m_nCount; ++i)
        if (m_arrShown[i])
            shown.push_back(i);
    auto nameOf = [&](unsigned i) { return env.name ? env.name(m_arrChannels[i]) : QString::number(m_arrChannels[i]); };
    p.save();
    // Printing is handled before m_bHidden is tested, so the hidden flag affects the screen only.
    if (printing) {
        if (env.printFont)
            p.setFont(*env.printFont);
        const QFontMetrics fm = p.fontMetrics();
        for (size_t k = 0; k < shown.size(); ++k) {
            const unsigned i = shown[k];
            p.setPen(ColorFromRef(env.colour ? env.colour(m_arrChannels[i]) : 0));
            // The third shown entry (k = 2) lies at y = -120 before toDevice; without a mapping
            // the value is used as a device position, where y grows downwards, hence 120.
            const QPointF at = toDevice ? toDevice(QPointF(1490, -60.0 * double(k))) : QPointF(1490, 60.0 * k);
            // drawText places the baseline, so the ascent is added to put the top of the text at
            // the point.
            p.drawText(at + QPointF(0, fm.ascent()), EntryText(i, nameOf(i)));
        }
        p.restore();
        return;
    }
    if (m_bHidden) {
        p.restore();
        return;
    }
    if (env.screenFont)
        p.setFont(*env.screenFont);
    // No shown entry (an oscillogram or spectrum window without channels): no box at all.
    if (shown.empty()) {
        p.restore();
        return;
    }
    const QFontMetrics fm = p.fontMetrics();
    // Every box is as wide as a sample line of channel number 0 (whatever the entries' channels are)
    // with wide values, so that the boxes keep one width from frame to frame.
    const QString channel0 = env.name ? env.name(0) : QString::number(0);
    const QString sample = Format<viewstr::IDS_LEGEND_AMP>(Trimmed(channel0), 100.0, double(9999.9f));
    const int sampleWidth = fm.horizontalAdvance(sample);
    const int sampleHeight = fm.height();
    QRect box;
    box.setRight(client.right() - 2);
    box.setLeft(box.right() - RoundToInt(sampleWidth * 1.05));
    box.setTop(client.top() + 2);
    // The box ends sampleHeight + 2 below its top, but the step is sampleHeight, so neighbours
    // overlap slightly. With a height of 14 the tops lie 2, 16 and 30 below the client's top and
    // the first bottom at 18.
    box.setBottom(client.top() + sampleHeight + 4);
    for (unsigned i : shown) {
        const uint32_t cr = env.colour ? env.colour(m_arrChannels[i]) : 0;
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(ColorFromRef(cr));
        p.drawRect(box);
        p.setPen(ColorFromRef(ContrastColour(cr)));
        p.drawText(QPoint(box.left(), box.top() + fm.ascent()), EntryText(i, nameOf(i)));
        box.translate(0, sampleHeight);
    }
    m_rcBox = box;
    p.restore();
}
