// The rows of the synchronised text view: the cell texts of every row with its key (the order in
// which hit rows were added; 0 for statistics rows), the column headers, sorting by a column as
// its code compares, and the texts copied to the clipboard.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>
#include <vector>

class CSyncRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct SRow {
        int nKey = 0;
        QStringList cells;
    };

    explicit CSyncRows(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Columns: their codes and headers, in list order. Deletes every row.
    void SetColumns(const std::vector<int>& codes, const QStringList& headers);
    const std::vector<int>& Codes() const { return m_Codes; }
    const QStringList& Headers() const { return m_Headers; }
    int FindCode(int code) const; // the column of a code, -1 none

    void Clear();
    // The oldest n rows go.
    void RemoveFirst(int n);
    void Append(SRow row);
    void Append(std::vector<SRow> rows);
    SRow& Row(int r) { return m_Rows[size_t(r)]; }
    const SRow& Row(int r) const { return m_Rows[size_t(r)]; }
    void RowChanged(int r);
    int FindKey(int key) const; // the first row with the key, -1 none

    // Sorts by a column, ascending or descending: code 0 by the row keys, codes 1, 2, 4 and 19 as
    // text, codes 20 to 24 as numbers unless a text is empty or holds "*", every other code as
    // numbers. Rows that compare equal keep their order.
    void Sort(int column, bool ascending);
    static int Compare(int code, const SRow& a, const SRow& b, int column);

    // The header line and the lines of the given rows, each cell followed by the separator and
    // each line by "\r\n"; lines that no longer fit into limit characters are left out.
    QString Text(const std::vector<int>& rows, QChar separator, qsizetype limit) const;

private:
    std::vector<int> m_Codes;
    QStringList m_Headers;
    std::deque<SRow> m_Rows;
};
