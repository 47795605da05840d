// The list of oscillogram frames of the oscillogram file header dialog, without the dialog: pages
// of frames, the column texts of a frame, the order of a sorted column and the clipboard text of
// the selected rows.
#pragma once

#include "kernel/SdoFrame.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CSdoFrameRows
{
public:
    static constexpr int kColumns = 11;

    // Pages of frameCount frames of pageSize each (one empty page without frames).
    static int PageCount(int frameCount, int pageSize);
    // Rows on page (0-based).
    static int RowsOnPage(int frameCount, int pageSize, int page);
    // Index of the first frame whose channel is not below channels; -1 when all are valid.
    static int FirstBadChannel(const TAG_SDO_FRAME* frames, int count, uint32_t channels);

    // The eleven column texts of frame index (0-based) of a measurement started at startTime;
    // label gives the channel's label (framed here by the frame's marking).
    static QStringList RowTexts(const TAG_SDO_FRAME& frame, int index, uint32_t startTime,
                                const std::function<QString(uint32_t channel)>& label);
    // The time column: local time with microseconds and seconds since the start; "Неверное время"
    // for a time before the start.
    static QString TimeText(const TAG_SDO_FRAME& frame, uint32_t startTime);
    static QString SyncText(uint32_t mode, const QString& previous);

    // Sorting: < 0, 0, > 0 for the rows' texts (and frame indices, column 0) of column.
    static int Compare(int column, const QString& a, const QString& b, int indexA, int indexB, bool ascending);
    // The rows as the clipboard takes them: each text followed by a tab, each row by CR LF.
    static QString ClipboardText(const QList<QStringList>& rows);
};
