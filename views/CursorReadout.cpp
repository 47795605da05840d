/*
 * Turns a mouse position into the text of the cursor panes. CursorX and CursorY interpolate the
 * pixel linearly over the axis range and undo a logarithmic scale; Pane1 and Pane2 format those
 * values, while GridText and BarText look up the cell or bar under a data position. The label
 * factor enters at different points: CursorX has already applied it, whereas Pane2 applies it to
 * the result of CursorY. Length units are updated before they are used to format.
 */
#include "CursorReadout.h"

#include "LengthUnits.h"

#include <QDateTime>

#include <cmath>

namespace
{

// "<prefix>%.<d>f" for printf.
QByteArray Format(const char* prefix, int decimals)
{
    return QByteArray(prefix) + "%." + QByteArray::number(unsigned(std::max(decimals, 0))) + "f";
}

QString Printf(const QByteArray& format, double v)
{
    return QString::asprintf(format.constData(), v);
}

// A logarithmic axis position back to its value.
double Unlog(double v, const SReadoutAxis& a)
{
    // The test for a zero dLogA avoids a division by zero; such an axis is read as linear.
    return a.bLog && a.dLogA != 0 ? std::pow(10.0, (v - a.dLogB) / a.dLogA) : v;
}

} // namespace

// With a range of 0 to 1000 over 500 pixels, pixel 250 reads 500 before the factors. The
// subtraction is done in double, so wide ranges do not overflow, and an empty width gives the
// start of the range.
double CCursorReadout::CursorX(const SReadoutAxis& x, int px, int w)
{
    const double kx = w > 0 ? (double(x.nTo) - x.nFrom) / w : 0;
    const double x0 = px * kx + x.nFrom;
    if (x.bTimeView)
        return x0 * x.dTimeFactor;
    return Unlog(x0 * x.dLabelFactor, x);
}

double CCursorReadout::CursorY(const SReadoutAxis& y, int py, int h)
{
    // Pixels count downwards while values grow upwards, so the position is taken off the upper
    // end.
    const double ky = h > 0 ? (double(y.nTo) - y.nFrom) / h : 0;
    return Unlog(y.nTo - py * ky, y);
}

QString CCursorReadout::ClockSuffix(int64_t seconds)
{
    if (seconds < 0)
        return QString();
    const QTime t = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().time();
    return QString::asprintf("  [ %02d:%02d:%02d ]", t.hour(), t.minute(), t.second());
}

QString CCursorReadout::Pane1(const SReadoutAxis& x, double value, bool clock, int64_t start,
                              const std::function<QString(int)>& channelName, CLengthUnits* units)
{
    const QByteArray fmt = Format("x = ", x.nDecimals);
    if (x.bTimeView) {
        const QString v = Printf(fmt, value);
        // Fractions of a second are cut off for the bracketed time, while the value before it
        // keeps its decimals: 125 seconds read 2' 05" in the first form and 00:02:05 in the
        // second.
        const int64_t t = int64_t(value);
        QString text;
        if (x.nUnits == 5)
            text =
                QString::asprintf("%s   ( %01d' %02d\" )", v.toUtf8().constData(), int(t / 60), int(t % 60));
        else
            text = QString::asprintf("%s   ( %02d:%02d:%02d )", v.toUtf8().constData(), int(t / 3600),
                                     int((t % 3600) / 60), int(t % 60));
        // A sum that does not fit an unsigned 32-bit number is passed as -1, for which ClockSuffix
        // returns an empty text.
        if (clock)
            text += ClockSuffix(int64_t(uint32_t(start + t)) == start + t ? start + t : -1);
        return text;
    }
    // Channel positions count from 1 and the name lookup from 0.
    if (x.bChannelLabels && channelName)
        return QStringLiteral("x = ") + channelName(int(value - 1));
    if (x.bLengths && units) {
        units->Update();
        return QStringLiteral("x = ") + units->FormatLength(value, 0) + QLatin1Char(' ') +
               units->GetUnitLabel();
    }
    return Printf(fmt, value);
}

QString CCursorReadout::Pane2(const SReadoutAxis& y, double value, int ampUnit, CLengthUnits* units)
{
    if (y.bLengths && units) {
        units->Update();
        return QStringLiteral("y = ") + units->FormatLength(value * y.dLabelFactor, 0) + QLatin1Char(' ') +
               units->GetUnitLabel();
    }
    const double v = value * y.dLabelFactor;
    if (v < 1000000)
        return Printf(ampUnit != 0 ? QByteArray("y = %.2f") : Format("y = ", y.nDecimals), v);
    // The exponent is rounded down to a multiple of 3: for 25000000 the logarithm is 7.4, a third
    // of it is cut to 2, and the text is 25.000E6. Smaller and negative values have returned
    // above, so the logarithm is defined.
    const int e = int(std::log10(v) / 3) * 3;
    int64_t p = 1;
    for (int i = 0; i < e; ++i)
        p *= 10;
    return QString::asprintf("y = %.3fE%d", v / double(p), e);
}

// A single space stands for no reading: an empty grid, or a position outside it.
QString CCursorReadout::GridText(const CLocData& loc, double x, double y, bool percent, CLengthUnits* units)
{
    if (loc.m_pGrid.empty() || x < loc.m_nGridXMin || x > loc.m_nGridXMax || y < loc.m_nGridYMin ||
        y > loc.m_nGridYMax)
        return QStringLiteral(" ");
    // A cursor on the upper bound reads the last cell.
    const int col = std::min(int((x - loc.m_nGridXMin) / loc.m_nCellWidth), loc.m_nCellsX - 1);
    // The bounds test above keeps the quotient from being negative, so the cut to int rounds down.
    // With a lower bound of -100 and cells of 50, a cursor at 100 gives 4, which becomes 3 in a
    // grid of four.
    const int row = std::min(int((y - loc.m_nGridYMin) / loc.m_nCellHeight), loc.m_nCellsY - 1);
    // Cells are stored column by column, so the column is multiplied by the number of rows.
    const size_t cell = size_t(loc.m_nCellsY) * size_t(col) + size_t(row);
    if (col < 0 || row < 0 || cell >= loc.m_pGrid.size())
        return QStringLiteral(" ");
    const TAGLocCell& c = loc.m_pGrid[cell];
    QString text;
    // The percentage form shows the raw count first and the cell's shown value as the per cent;
    // other combine modes leave this part empty.
    if (!loc.m_bValueMode)
        text = percent ? QString::asprintf("N = %u (%u%%)", unsigned(c.nRaw), unsigned(c.nShown))
                       : QString::asprintf("N = %u", unsigned(c.nShown));
    else if (loc.m_nValueCombine == 0)
        text = QString::asprintf("Amax = %u", unsigned(c.nShown));
    else if (loc.m_nValueCombine == 1)
        text = QString::asprintf("A = %u", unsigned(c.nShown));
    if (units) {
        units->Update();
        const auto len = [units](double v) { return units->FormatLength(v, 0); };
        const double cw = loc.m_nCellWidth, ch = loc.m_nCellHeight;
        text += QStringLiteral(" (%1-%2)")
                    .arg(len(col * cw + loc.m_nGridXMin), len((col + 1) * cw + loc.m_nGridXMin));
        text += QStringLiteral(" x (%1-%2) %3")
                    .arg(len(row * ch + loc.m_nGridYMin), len((row + 1) * ch + loc.m_nGridYMin),
                         units->GetUnitLabel());
    }
    return text;
}

QString CCursorReadout::BarText(const CLocData& loc, double x, int variant, double labelFactorX,
                                const QString names[4], CLengthUnits* units)
{
    const int i = loc.BarAt(x);
    if (i < 0)
        return QStringLiteral(" ");
    const TAGLocBar& b = loc.m_pLocBars[size_t(i)];
    QString text;
    if (!loc.m_bValueMode)
        text = QString::asprintf("N = %u", unsigned(b.nValue));
    else if (loc.m_nValueCombine == 0)
        text = QStringLiteral("Max %1 = %2").arg(names[0], QString::number(unsigned(b.nValue)));
    else if (loc.m_nValueCombine == 1)
        text = QStringLiteral("%1 = %2").arg(names[0], QString::number(unsigned(b.nValue)));
    if (units)
        units->Update();
    // Without units the bounds appear as plain numbers and the label is empty.
    const auto len = [units](double v) { return units ? units->FormatLength(v, 0) : QString::number(v); };
    const QString label = units ? units->GetUnitLabel() : QString();
    switch (variant) {
    case 0:
        text += QStringLiteral(" (%1-%2) %3").arg(len(b.nFrom), len(b.nTo), label);
        break;
    case 1:
        text += QStringLiteral(" %1 (%2-%3)")
                    .arg(units ? units->RelabelText(names[1]) : names[1], len(b.nFrom), len(b.nTo));
        break;
    case 2:
        text += QStringLiteral(" %1 (%2-%3)").arg(names[2], len(b.nFrom), len(b.nTo));
        break;
    case 3:
        // This variant scales the bounds by the X label factor and bypasses the length units.
        text += QStringLiteral(" %1 ").arg(names[3]) +
                QString::asprintf("(%.1f-%.1f)", b.nFrom * labelFactorX, b.nTo * labelFactorX);
        break;
    default:
        break;
    }
    return text;
}

QString CCursorReadout::SecondYText(const SReadoutAxis& y2, int py, int h)
{
    const double k2 = h > 0 ? (double(y2.nTo) - y2.nFrom) / h : 0;
    return Printf(Format("y2 = ", y2.nDecimals), (y2.nTo - py * k2) * y2.dLabelFactor);
}
