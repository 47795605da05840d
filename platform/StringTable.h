// String tables by number: each deliverable keeps its own table of id -> text, compiled in.
#pragma once

#include <QHash>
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

private:
    QHash<uint32_t, QString> m_texts;
};

} // namespace platform
