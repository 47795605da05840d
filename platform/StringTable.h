// String tables by number: each deliverable keeps its own table of id -> text, compiled in.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace platform
{

class StringTable
{
public:
    StringTable() = default;
    // Texts are UTF-8 in the sources.
    StringTable(std::initializer_list<std::pair<uint32_t, const char*>> entries);
    void Add(uint32_t id, const QString& text);
    // The text of id, or an empty string when the table has none.
    QString Load(uint32_t id) const;
    bool Has(uint32_t id) const;
    int Count() const { return int(m_texts.size()); }
    // Every id the table holds, ascending.
    QList<uint32_t> Ids() const;
    // Ids given a text more than once while the table was filled (the later text won): a table
    // that owns its texts has none.
    const QList<uint32_t>& Repeated() const { return m_repeated; }

private:
    void Insert(uint32_t id, const QString& text);

    QHash<uint32_t, QString> m_texts;
    QList<uint32_t> m_repeated;
};

} // namespace platform
