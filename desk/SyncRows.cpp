/*
 * Table model behind the synchronised view's list: ready-made cell texts per row, with a code for
 * each column. Cells are stored by position, so cell c of a row belongs to m_Codes[c] and
 * m_Headers[c]. Columns are therefore set first and rows appended afterwards, formatted in the
 * order of the codes. Changes to the row set are wrapped in the begin and end calls Qt requires,
 * so an attached view stays in step; a row edited in place through Row needs RowChanged
 * afterwards.
 */
#include "SyncRows.h"

#include <algorithm>

int CSyncRows::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_Rows.size());
}

int CSyncRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_Codes.size());
}

QVariant CSyncRows::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= m_Rows.size())
        return QVariant();
    // value gives an empty string for a column the row has no cell for.
    return m_Rows[size_t(index.row())].cells.value(index.column());
}

QVariant CSyncRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_Headers.value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

// The rows are dropped because their cells are placed for the old columns.
void CSyncRows::SetColumns(const std::vector<int>& codes, const QStringList& headers)
{
    beginResetModel();
    m_Codes = codes;
    m_Headers = headers;
    m_Rows.clear();
    endResetModel();
}

int CSyncRows::FindCode(int code) const
{
    const auto it = std::find(m_Codes.begin(), m_Codes.end(), code);
    return it == m_Codes.end() ? -1 : int(it - m_Codes.begin());
}

void CSyncRows::Clear()
{
    beginResetModel();
    m_Rows.clear();
    endResetModel();
}

void CSyncRows::RemoveFirst(int n)
{
    // Asking for more rows than there are removes them all. Nothing may be announced for zero
    // rows, since beginRemoveRows needs a last row not below the first.
    n = std::min(n, int(m_Rows.size()));
    if (n <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, n - 1);
    m_Rows.erase(m_Rows.begin(), m_Rows.begin() + n);
    endRemoveRows();
}

void CSyncRows::Append(SRow row)
{
    std::vector<SRow> rows;
    rows.push_back(std::move(row));
    Append(std::move(rows));
}

void CSyncRows::Append(std::vector<SRow> rows)
{
    if (rows.empty())
        return;
    const int first = int(m_Rows.size());
    // The range is inclusive: 3 rows added to 10 are announced as 10 to 12.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (SRow& r : rows)
        m_Rows.push_back(std::move(r));
    endInsertRows();
}

void CSyncRows::RowChanged(int r)
{
    if (r >= 0 && size_t(r) < m_Rows.size() && !m_Codes.empty())
        emit dataChanged(index(r, 0), index(r, int(m_Codes.size()) - 1));
}

int CSyncRows::FindKey(int key) const
{
    for (size_t r = 0; r < m_Rows.size(); ++r)
        if (m_Rows[r].nKey == key)
            return int(r);
    return -1;
}

// Returns -1, 0 or 1 for ascending order; Sort turns the sign for descending.
int CSyncRows::Compare(int code, const SRow& a, const SRow& b, int column)
{
    if (code == 0)
        return a.nKey < b.nKey ? -1 : (a.nKey > b.nKey ? 1 : 0);
    const QString ta = a.cells.value(column);
    const QString tb = b.cells.value(column);
    bool asText = code == 1 || code == 2 || code == 4 || code == 19;
    if (code >= 20 && code <= 24)
        asText = ta.isEmpty() || tb.isEmpty() || ta.contains(QLatin1Char('*')) || tb.contains(QLatin1Char('*'));
    if (asText) {
        const int c = QString::compare(ta, tb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Text that is no number converts to 0, so "-" ranks with zero. As numbers "9" comes before
    // "10", which a text comparison would reverse.
    const double va = ta.trimmed().toDouble();
    const double vb = tb.trimmed().toDouble();
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

void CSyncRows::Sort(int column, bool ascending)
{
    if (column < 0 || size_t(column) >= m_Codes.size())
        return;
    const int code = m_Codes[size_t(column)];
    emit layoutAboutToBeChanged();
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [&](const SRow& a, const SRow& b) {
        const int c = Compare(code, a, b, column);
        // Descending reverses the test rather than the result, so equal rows keep their order both
        // ways.
        return ascending ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

QString CSyncRows::Text(const std::vector<int>& rows, QChar separator, qsizetype limit) const
{
    QString text;
    auto line = [&](const QStringList& cells) {
        QString l;
        // A cell is cut to 256 characters, and a missing one still gets its separator, so the
        // columns stay aligned.
        for (int c = 0; c < int(m_Codes.size()); ++c)
            l += cells.value(c).left(256) + separator;
        l += QStringLiteral("\r\n");
        if (text.size() + l.size() > limit)
            return false;
        text += l;
        return true;
    };
    // If not even the header line fits, the result is empty.
    if (!line(m_Headers))
        return text;
    // Row numbers out of range are passed over, while the first line that does not fit ends the
    // text.
    for (int r : rows)
        if (r >= 0 && size_t(r) < m_Rows.size() && !line(m_Rows[size_t(r)].cells))
            break;
    return text;
}
