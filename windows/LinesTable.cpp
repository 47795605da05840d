/*
 * Turns the text rows of a loading line into numeric arrays and filters what is typed into a
 * number cell. CollectTimes and CollectValues each give one entry per row and treat blank rows
 * alike, so their results can go to SortByX as pairs.
 */
#include "LinesTable.h"

#include "DlgExchange.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{

bool BothEmpty(const SLoadingLineRow& row)
{
    return row.x.isEmpty() && row.y.isEmpty();
}

} // namespace

std::vector<int32_t> CLinesTable::CollectTimes(const std::vector<SLoadingLineRow>& rows)
{
    std::vector<int32_t> x(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row with neither X nor Y repeats the point before it, keeping the arrays as long as
        // the table; a blank first row has nothing to repeat and is parsed.
        if (BothEmpty(rows[i]) && i > 0)
            x[i] = x[i - 1];
        else
            x[i] = rows[i].x == QLatin1String("-") ? 0 : CDlgExchange::LeadingInt(rows[i].x);
    }
    return x;
}

int CLinesTable::CountDecimals(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // "1.25" has its dot at 1 and size 4, giving 2; "5." gives 0.
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

std::vector<double> CLinesTable::CollectValues(const std::vector<SLoadingLineRow>& rows, double* decimals)
{
    int d = 0;
    // Zero values do not count, so "0.000" adds no decimals. With "1.5" and "2.25" the most is 2,
    // the scale 100, and the results 150 and 225.
    for (const SLoadingLineRow& row : rows)
        if (zk::ParseDecimal(row.y) != 0.0)
            d = std::max(d, CountDecimals(row.y));
    // The power is taken in single precision.
    const double scale = double(std::pow(10.0f, float(d)));
    std::vector<double> y(rows.size(), 0.0);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (BothEmpty(rows[i]) && i > 0)
            y[i] = y[i - 1];
        else
            y[i] = (rows[i].y == QLatin1String("-") ? 0.0 : zk::ParseDecimal(rows[i].y)) * scale;
    }
    *decimals = d;
    return y;
}

void CLinesTable::SortByX(std::vector<int32_t>& x, std::vector<double>& y)
{
    std::vector<size_t> order(x.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so points with equal X keep their table order. Both arrays must have the same
    // length, as one order indexes both.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
    std::vector<int32_t> xs(x.size());
    std::vector<double> ys(y.size());
    for (size_t i = 0; i < order.size(); ++i) {
        xs[i] = x[order[i]];
        ys[i] = y[order[i]];
    }
    x.swap(xs);
    y.swap(ys);
}

QString CLinesTable::FilterNumber(const QString& typed, int* selStart, int* selEnd)
{
    QString kept;
    // Positions are compared with the original ends, not the shifted ones: "12a34" with the cursor
    // at 3 loses index 2 and leaves the cursor at 2.
    const int start = *selStart;
    const int end = *selEnd;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        const QChar before = i > 0 ? typed[i - 1] : QChar();
        bool bKeep = false;
        if (c.isDigit() && c.unicode() < 0x80)
            bKeep = true;
        else if (c == QLatin1Char('.'))
            bKeep = !kept.contains(QLatin1Char('.')) && !kept.contains(QLatin1Char('e'));
        else if (c == QLatin1Char('e'))
            bKeep = i > 0 && before.isDigit() && before.unicode() < 0x80 && !kept.contains(QLatin1Char('e'));
        else if (c == QLatin1Char('-'))
            bKeep = i == 0 || before == QLatin1Char('e');
        if (bKeep) {
            kept += c;
            continue;
        }
        if (i < start)
            --*selStart;
        if (i < end)
            --*selEnd;
    }
    return kept;
}
