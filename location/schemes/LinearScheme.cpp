/*
 * Computes sensor positions along a line from 0 to L and converts the figures of a column between
 * its display modes. PlaceSensors spreads the sensors evenly when none has a position and
 * otherwise leaves the work to FillGaps; both read nX == 0 as "not placed yet". Import sets
 * positions from a text file instead, matching each line to a sensor by name.
 */
#include "LinearScheme.h"

#include "location/setup/SensorCoordFile.h"

#include "common/TextField.h"


#include <algorithm>

// With c = 4, n = 5 and L = 1200 the modes give 25, 100 and 300, and the default returns 4. A zero
// c yields 0 instead of a division by zero. n must be at least 1, since n - 1 is unsigned.
float CLinearScheme::ColumnValue(int32_t mode, float c, uint32_t n, int32_t L)
{
    switch (mode) {
    case COL_PERCENT: return c != 0 ? 100.0f / c : 0.0f;
    case COL_PERCENT_NM: return c != 0 ? 100.0f / c * float(n - 1) : 0.0f;
    case COL_MM: return c != 0 ? float(L) / c : 0.0f;
    default: return c;
    }
}

// The inverse has the same form, because each mode divides a constant by its argument: 25 percent
// gives 4 again, and so does 300 mm of 1200.
float CLinearScheme::ColumnCount(int32_t mode, float v, uint32_t n, int32_t L)
{
    switch (mode) {
    case COL_PERCENT: return v != 0 ? 100.0f / v : 0.0f;
    case COL_PERCENT_NM: return v != 0 ? float(n - 1) * (100.0f / v) : 0.0f;
    case COL_MM: return v != 0 ? float(L) / v : 0.0f;
    default: return v;
    }
}

QString CLinearScheme::FormatColumnValue(int32_t mode, float v)
{
    return QString::asprintf(mode == COL_COUNT ? "%.0f" : "%.3f", double(v));
}

void CLinearScheme::SortSensors(std::vector<CLocalPoint>& points)
{
    std::stable_sort(points.begin(), points.end(), [](const CLocalPoint& a, const CLocalPoint& b) {
        if (a.nImage != b.nImage)
            return a.nImage < b.nImage;
        // Compared as unsigned, so a negative channel sorts after all the others of its image.
        return uint32_t(a.nChannel) < uint32_t(b.nChannel);
    });
}

void CLinearScheme::PlaceSensors(std::vector<CLocalPoint>& points, int32_t L)
{
    const size_t n = points.size();
    if (n < 2)
        return;
    const bool nonePlaced = std::all_of(points.begin(), points.end(), [](const CLocalPoint& p) { return p.nX == 0; });
    if (!nonePlaced) {
        FillGaps(points, L);
        return;
    }
    SortSensors(points);
    // The early return for n < 2 keeps this divisor above zero. L = 1000 with 4 sensors gives a
    // step of 333 and positions 0, 333, 666; the last sensor is set to L itself and absorbs the
    // rounding.
    const int32_t step = RoundToInt(double(L) / double(n - 1));
    for (size_t i = 0; i + 1 < n; ++i)
        points[i].nX = int32_t(i) * step;
    points[n - 1].nX = L;
}

// Works on a copy of the positions: free entries take 0 and L first, then the middle of the widest
// gap in turn. With L = 1000 and positions 0, 0, 300, 0, 0 the ends are filled, then 650 and 475
// are added.
void CLinearScheme::FillGaps(std::vector<CLocalPoint>& points, int32_t L)
{
    struct SEntry {
        double pos;
        bool fixed;
        bool placed;
    };
    std::vector<SEntry> work;
    for (const CLocalPoint& p : points)
        work.push_back({double(p.nX), p.nX != 0, p.nX != 0});
    auto firstFree = [&work]() -> SEntry* {
        for (SEntry& e : work)
            if (!e.placed)
                return &e;
        return nullptr;
    };
    if (SEntry* e = firstFree()) {
        e->pos = 0;
        e->placed = true;
    }
    const bool atEnd = std::any_of(work.begin(), work.end(), [L](const SEntry& e) { return e.pos == L; });
    if (!atEnd)
        if (SEntry* e = firstFree()) {
            e->pos = L;
            e->placed = true;
        }
    // Nothing has been written to points yet, so fewer than four keep their positions and order.
    if (points.size() < 4)
        return;
    const size_t freeCount = size_t(std::count_if(work.begin(), work.end(), [](const SEntry& e) { return !e.placed; }));
    auto order = [](std::vector<SEntry>& list, bool placedOnly) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (placedOnly && !list[i].placed)
                continue;
            for (size_t j = i + 1; j < list.size(); ++j)
                if ((!placedOnly || list[j].placed) && list[j].pos < list[i].pos)
                    std::swap(list[i], list[j]);
        }
    };
    for (size_t round = 0; round < freeCount; ++round) {
        order(work, true);
        double bestLength = -1, bestMiddle = 0;
        const SEntry* previous = nullptr;
        for (const SEntry& e : work) {
            if (!e.placed)
                continue;
            if (previous) {
                const double length = e.pos - previous->pos;
                // Strictly greater, so the first of several equal gaps is split.
                if (length > bestLength) {
                    bestLength = length;
                    bestMiddle = previous->pos + length / 2;
                }
            }
            previous = &e;
        }
        if (SEntry* e = firstFree()) {
            e->pos = bestMiddle;
            e->placed = true;
        }
    }
    order(work, false);
    // The new positions are dealt out in ascending order to the unplaced sensors in image and
    // channel order. Sensors with a position keep it.
    SortSensors(points);
    size_t next = 0;
    for (const SEntry& e : work) {
        if (e.fixed)
            continue;
        while (next < points.size() && points[next].nX != 0)
            ++next;
        if (next >= points.size())
            break;
        points[next++].nX = RoundToInt(e.pos);
    }
}

// Swaps neighbours until a pass makes no change; equal positions keep their order.
void CLinearScheme::SortByPosition(std::vector<CLocalPoint>& points)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (points[i + 1].nX < points[i].nX) {
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
    }
}

int CLinearScheme::FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                              const std::function<QString(int32_t, int32_t)>& fullName)
{
    return CSensorCoordFile::FindSensor(field, points, fullName);
}

CLinearScheme::SImport CLinearScheme::Import(const QString& path, std::vector<CLocalPoint>& points, int32_t L,
                                             const std::function<QString(int32_t, int32_t)>& fullName)
{
    SImport result;
    // The text as UTF-16 (by its byte-order mark), UTF-8 or ANSI, line ends removed.
    QStringList lines;
    if (!CSensorCoordFile::ReadLines(path, &lines))
        return result;
    result.opened = true;
    const QChar sep = CSensorCoordFile::Separator(path);
    // Starts at 1, so the first line is never read as data.
    for (int n = 1; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.trimmed().isEmpty())
            continue;
        const int at = line.indexOf(sep);
        const QString first = at >= 0 ? line.left(at) : line;
        const QString rest = at >= 0 ? line.mid(at + 1) : QString();
        const int i = FindSensor(first, points, fullName);
        bool ok = false;
        const int64_t x = CSensorCoordFile::LeadingInt(rest, &ok);
        // Both ends, 0 and L, are accepted. Rejected lines are reported by their number counted
        // from 1, and lines already taken stay applied.
        if (i < 0 || !ok || x < 0 || x > L) {
            result.skipped << QString::number(n + 1);
            continue;
        }
        // A sensor named twice keeps the later value, and both lines count as taken.
        points[size_t(i)].nX = int32_t(x);
        ++result.taken;
    }
    return result;
}
