/*
 * Both ways of filling a table end in one insert, which notes a repeated id before the later text
 * replaces the earlier one.
 */
#include "StringTable.h"

#include <algorithm>

namespace platform
{

StringTable::StringTable(std::initializer_list<std::pair<uint32_t, const char*>> entries)
{
    m_texts.reserve(qsizetype(entries.size()));
    for (const auto& [id, text] : entries)
        Insert(id, QString::fromUtf8(text));
}

void StringTable::Add(uint32_t id, const QString& text)
{
    Insert(id, text);
}

void StringTable::Insert(uint32_t id, const QString& text)
{
    // Checked before the insert, after which the id would be found every time; an id given three
    // times is noted twice.
    if (m_texts.contains(id))
        m_repeated.append(id);
    m_texts.insert(id, text);
}

QList<uint32_t> StringTable::Ids() const
{
    QList<uint32_t> ids = m_texts.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString StringTable::Load(uint32_t id) const
{
    return m_texts.value(id);
}

bool StringTable::Has(uint32_t id) const
{
    return m_texts.contains(id);
}

} // namespace platform
