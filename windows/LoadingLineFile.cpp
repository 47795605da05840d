/*
 * Turns the text of a loading-line file into table rows and back. Read gathers the records, takes
 * the name from a first record that starts with '!' and hands each further record to ParseLine;
 * Write joins the name and the FormatRow lines into one text and saves it whole. Both take the
 * separator from the path alone, so a file renamed from .csv to another extension is split by a
 * different rule. No state is kept between calls.
 */
#include "LoadingLineFile.h"

#include "DlgExchange.h"

#include "common/TextField.h"

#include <QFile>
#include "common/SaveFile.h"
#include <QStringEncoder>

namespace
{

// Includes the terminating zero by which fromUtf16 finds the end of the text.
constexpr int kLineBuffer = 256;

// Space and comma split as the file's own separator does, so "10 2.5" and "10;2.5" give the same
// two tokens in a .csv file. CR is not in the set.
bool IsDelimiter(QChar c, QChar separator)
{
    return c == separator || c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\n');
}

// Reads every record (pieces of at most 255 characters) of an open file.
QStringList ReadRecords(QFile& file)
{
    QStringList records;
    char16_t buffer[kLineBuffer];
    while (ReadTextLine(&file, buffer, kLineBuffer))
        records << QString::fromUtf16(buffer);
    return records;
}

} // namespace

QChar CLoadingLineFile::Separator(const QString& path)
{
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? QLatin1Char(';') : QLatin1Char('\t');
}

QString CLoadingLineFile::WithDefaultExtension(const QString& path)
{
    // The dot counts only after the last slash of either kind: "runs.old/line" becomes
    // "runs.old/line.nag". With neither dot nor slash both indexes are -1 and the extension is
    // added.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path : path + QStringLiteral(".nag");
}

// A record of line ends and separators alone clears the row and succeeds; one of spaces or commas
// alone has no token and fails. With TAB, "12\t3.456\tstart" gives "12", "3.46" and "start".
bool CLoadingLineFile::ParseLine(const QString& record, QChar separator, SLoadingLineRow* row)
{
    auto isEnd = [separator](QChar c) {
        return c == separator || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    QString trimmed = record;
    while (!trimmed.isEmpty() && isEnd(trimmed.back()))
        trimmed.chop(1);
    if (trimmed.isEmpty()) {
        *row = SLoadingLineRow{};
        return true;
    }
    // Tokens of the record itself: a CR at its end stays in the last token.
    QStringList tokens;
    QString token;
    for (QChar c : record) {
        if (IsDelimiter(c, separator)) {
            if (!token.isEmpty())
                tokens << token;
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.isEmpty())
        tokens << token;
    if (tokens.isEmpty())
        return false;

    // A lone "-" stands for an empty cell in the file and is read as 0.
    const int x = tokens[0] == QLatin1String("-") ? 0 : CDlgExchange::LeadingInt(tokens[0]);
    double y = 0;
    QString comment;
    if (tokens.size() < 2) {
        comment = trimmed;
    } else {
        y = tokens[1] == QLatin1String("-") ? 0.0 : zk::ParseDecimal(tokens[1]);
        if (tokens.size() > 2)
            comment = tokens[2];
    }
    // A CR kept in the last token becomes a space here, which FormatRow drops when the row is
    // written again.
    for (QChar& c : comment)
        if (isEnd(c))
            c = QLatin1Char(' ');
    row->x = QString::asprintf("%d", x);
    row->y = QString::asprintf("%.2f", y);
    row->comment = comment;
    return true;
}

CLoadingLineFile::ReadResult CLoadingLineFile::Read(const QString& path, SLoadingLineTable* table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return READ_FAILED;
    const QStringList records = ReadRecords(file);
    file.close();
    if (records.isEmpty()) {
        table->name.clear();
        return READ_EMPTY;
    }
    const QChar separator = Separator(path);
    qsizetype first = 0;
    table->name.clear();
    if (records[0].startsWith(QLatin1Char('!'))) {
        QString name = records[0].mid(1);
        if (name.endsWith(QLatin1Char('\n')))
            name.chop(1);
        // The order matters: the line end must go before a separator behind the name can be seen,
        // so "!Test;\r\n" in a .csv file gives "Test".
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
        if (name.endsWith(separator))
            name.chop(1);
        table->name = name;
        first = 1;
    }
    // Fresh rows: a line that gives no token leaves its row empty. A table holds at most kMaxRows.
    const qsizetype rows = std::min<qsizetype>(records.size() - first, kMaxRows);
    // With a name line and 32769 further records, 32767 become rows and 2 are counted here.
    table->nNotRead = size_t(records.size() - first - rows);
    table->rows.assign(size_t(rows), SLoadingLineRow{});
    for (qsizetype i = 0; i < rows; ++i)
        ParseLine(records[first + i], separator, &table->rows[size_t(i)]);
    return READ_OK;
}

QString CLoadingLineFile::FormatRow(const SLoadingLineRow& row, QChar separator)
{
    const QString x = row.x.isEmpty() ? QStringLiteral("-") : row.x;
    const QString y = row.y.isEmpty() ? QStringLiteral("-") : row.y;
    QString line;
    // A row without X and Y is written as its comment alone; if just X is empty, the line starts
    // "-;2.00;" in a .csv file.
    if (x != QLatin1String("-") || y != QLatin1String("-"))
        line = x + separator + y + separator;
    QString comment = row.comment;
    while (comment.endsWith(QLatin1Char(' ')))
        comment.chop(1);
    return line + comment;
}

bool CLoadingLineFile::Write(const QString& path, const SLoadingLineTable& table)
{
    const QChar separator = Separator(path);
    QString text = QStringLiteral("!") + table.name + QStringLiteral("\r\n");
    for (const SLoadingLineRow& row : table.rows)
        text += FormatRow(row, separator) + QStringLiteral("\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The encoder adds no byte-order mark by default, so it is put in front by hand.
    const QByteArray bytes = QByteArray("\xFF\xFE", 2) + encoder.encode(text);
    zk::CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure too.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
