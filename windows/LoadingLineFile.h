// Loading-line files (.nag, .csv, .txt): a named table of rows (X, Y, comment) as UTF-16LE text
// with a byte-order mark and CR LF line ends. The first line is "!" and the name; each further line
// is one row: X, separator, Y, separator, comment. The separator is ';' for a name ending in ".csv"
// (any letter case) and TAB for every other name. Empty X or Y cells are written "-". Reading
// accepts UTF-16 with or without the mark and 8-bit text, line by line, up to 255 characters at a
// time (a longer line becomes several rows).
#pragma once

#include <QChar>
#include <QString>

#include <vector>

// One row of the table: the three cell texts.
struct SLoadingLineRow {
    QString x;
    QString y;
    QString comment;
};

struct SLoadingLineTable {
    QString name;
    std::vector<SLoadingLineRow> rows;
    // Records of the file beyond the rows a table holds, not read.
    size_t nNotRead = 0;
};

class CLoadingLineFile
{
public:
    enum ReadResult {
        READ_FAILED, // the file cannot be opened: the table is unchanged
        READ_EMPTY,  // no line: the name is emptied, the rows stay
        READ_OK,     // the name and the rows come from the file
    };

    // A table holds at most this many rows (its row counts are 16-bit signed).
    static constexpr int kMaxRows = 32767;

    static QChar Separator(const QString& path);
    // A path without an extension (in its file name) gets ".nag".
    static QString WithDefaultExtension(const QString& path);

    // The first kMaxRows rows of a longer file are read; nNotRead counts the others.
    static ReadResult Read(const QString& path, SLoadingLineTable* table);
    // Writes the table in full, replacing any file of that name only once the new one is complete;
    // false when it cannot be written (nothing is left behind then).
    static bool Write(const QString& path, const SLoadingLineTable& table);

    // One record of a file into a row; false when the record has no token (the row is unchanged).
    static bool ParseLine(const QString& record, QChar separator, SLoadingLineRow* row);
    // One row as written (without the line end).
    static QString FormatRow(const SLoadingLineRow& row, QChar separator);
};
