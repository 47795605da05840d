/*
 * Computes what a paged list of oscillogram frames shows, free of any widget. Page arithmetic
 * tells which frames belong to a page, RowTexts turns one frame into its cell texts, and Compare
 * orders rows by reading numbers back out of those texts. The cell formats and the parsing in
 * Compare therefore have to be changed together.
 */
#include "SdoFrameRows.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"

#include <QDateTime>

#include <cstring>

int CSdoFrameRows::PageCount(int frameCount, int pageSize)
{
    if (pageSize <= 0)
        pageSize = 100;
    // With 100 per page, 200 frames give 199 / 100 + 1 = 2 pages and 201 give 3.
    return frameCount > 0 ? (frameCount - 1) / pageSize + 1 : 1;
}

int CSdoFrameRows::RowsOnPage(int frameCount, int pageSize, int page)
{
    if (frameCount <= 0 || pageSize <= 0 || page < 0)
        return 0;
    const int pages = PageCount(frameCount, pageSize);
    if (page >= pages)
        return 0;
    // A remainder of 0 means a full last page: of 250 frames page 2 has 50 rows, of 200 frames
    // page 1 has 100.
    if (page < pages - 1 || frameCount % pageSize == 0)
        return pageSize;
    return frameCount % pageSize;
}

int CSdoFrameRows::FirstBadChannel(const TAG_SDO_FRAME* frames, int count, uint32_t channels)
{
    for (int i = 0; frames && i < count; ++i)
        if (frames[i].nChannel >= channels)
            return i;
    return -1;
}

QString CSdoFrameRows::TimeText(const TAG_SDO_FRAME& frame, uint32_t startTime)
{
    const uint32_t sec = uint32_t(frame.Time.nSec);
    if (sec < startTime)
        return zk::LoadString(oscs::IDS_BAD_TIME);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(sec)).toLocalTime();
    if (!t.isValid())
        return zk::LoadString(oscs::IDS_BAD_TIME);
    const QTime h = t.time();
    const uint32_t since = sec - startTime;
    // The longer format appends a seventh decimal: wSubMicro 70 prints as 7.
    if (frame.wFormat != 0)
        return QString::asprintf("%02d:%02d:%02d.%06d.%01d %5u", h.hour(), h.minute(), h.second(),
                                 int(frame.Time.nMicroSec), int(frame.wSubMicro / 10), since);
    return QString::asprintf("%02d:%02d:%02d.%06d %5u", h.hour(), h.minute(), h.second(), int(frame.Time.nMicroSec),
                             since);
}

QString CSdoFrameRows::SyncText(uint32_t mode, const QString& previous)
{
    if (mode <= 3)
        return zk::LoadString(oscs::IDS_SYNC_FIRST + mode);
    return previous;
}

QStringList CSdoFrameRows::RowTexts(const TAG_SDO_FRAME& f, int index, uint32_t startTime,
                                    const std::function<QString(uint32_t)>& label)
{
    QStringList t;
    t << QString::number(index + 1);
    t << TimeText(f, startTime);
    QString channel = label ? label(f.nChannel) : QString::number(f.nChannel + 1);
    uint32_t marking = 0;
    // Copied bytewise from offset 120 of the frame, so the layout of TAG_SDO_FRAME must keep the
    // marking there.
    std::memcpy(&marking, reinterpret_cast<const char*>(&f) + 120, sizeof marking);
    if (marking == 1)
        channel = QStringLiteral("<%1>").arg(channel);
    else if (marking == 2)
        channel = QStringLiteral("[%1]").arg(channel);
    t << channel;
    t << QString::asprintf("%02d", int(f.nWindow));
    t << QString::number(f.nRate) << QString::number(f.nPoints) << QString::number(f.nDuration);
    t << (f.bPretrigOff ? QStringLiteral("-  ") : QString::number(f.nPretrigger));
    // A mode above 3 has no text of its own and repeats the cell before it, the pretrigger.
    t << SyncText(f.nSyncMode, t.last());
    if (f.bFollowThresh)
        t << (f.nThreshOffset ? QString::asprintf("< %.2f(%d) >", double(f.fThreshdB), int(f.nThreshOffset))
                              : QString::asprintf("< %.2f >", double(f.fThreshdB)));
    else
        t << QString::asprintf("%.2f", double(f.fThreshdB));
    t << (f.bFollowThresh ? QString::asprintf("< %d >", int(f.nThreshADC)) : QString::number(f.nThreshADC));
    return t;
}

namespace
{

// The leading integer of a text (0 without digits).
long long IntOf(const QString& s)
{
    qsizetype i = 0;
    // Skips to the first digit or minus sign, so "05" gives 5; the "-  " of a switched-off
    // pretrigger has no digits and counts as 0.
    while (i < s.size() && !s[i].isDigit() && s[i] != QLatin1Char('-'))
        ++i;
    qsizetype j = i;
    if (j < s.size() && s[j] == QLatin1Char('-'))
        ++j;
    while (j < s.size() && s[j].isDigit())
        ++j;
    bool ok = false;
    const long long v = s.mid(i, j - i).toLongLong(&ok);
    return ok ? v : 0;
}

// The seconds since the start: the number behind the first blank of a time text.
long long SinceStart(const QString& s)
{
    // In "12:00:00.000005     7" the text behind the first blank is trimmed and read as 7.
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    return blank < 0 ? -1 : IntOf(s.mid(blank + 1).trimmed());
}

int Sign(long long v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

} // namespace

int CSdoFrameRows::Compare(int column, const QString& a, const QString& b, int indexA, int indexB, bool ascending)
{
    int r = 0;
    switch (column) {
    case 0:
        r = Sign((long long)indexA - indexB);
        break;
    case 1:
        // Seconds since the start come first because the clock time starts again at midnight; the
        // text decides within the same second.
        r = Sign(SinceStart(a) - SinceStart(b));
        if (r == 0)
            r = Sign(a.compare(b));
        break;
    case 3: case 4: case 5: case 6: case 7:
        // Compared as numbers, since as text "1000" would come before "200".
        r = Sign(IntOf(a) - IntOf(b));
        break;
    default:
        r = Sign(a.compare(b));
        break;
    }
    return ascending ? r : -r;
}

QString CSdoFrameRows::ClipboardText(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& row : rows) {
        for (const QString& cell : row) {
            out += cell;
            out += QLatin1Char('\t');
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}
