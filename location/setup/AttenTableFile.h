// The attenuation table as the operator edits it: points (distance m, amplitude dB) kept in
// ascending distance (a stable exchange sort: equal distances keep their order), and the text table
// files: a title line, then "%.2f %c %.2f" lines with ';' in ".csv" files (any letter case) and '|'
// in any other, written as UTF-16 with a byte-order mark and CR LF, read as UTF-16 or ANSI text.
#pragma once

#include "common/AttenTable.h"

#include <QString>

#include <vector>

class CAttenTableFile
{
public:
    static void Sort(std::vector<TAGAttenPoint>& points);
    static QChar Separator(const QString& path);
    // The points of a table file (the title line skipped; reading stops at the first line without
    // the separator). False when the file cannot be opened; *points is emptied first in every case.
    static bool Read(const QString& path, std::vector<TAGAttenPoint>* points);
    // Writes the table (title string IDS_ATT_FILE_TITLE); false when the file cannot be written whole.
    static bool Write(const QString& path, const std::vector<TAGAttenPoint>& points);
    // The text lines of a table file.
    static QString Format(const QString& title, const std::vector<TAGAttenPoint>& points, QChar separator);
};
