#include "StringTable.h"

namespace platform
{

StringTable::StringTable(std::initializer_list<std::pair<uint32_t, const char*>> entries)
{
    m_texts.reserve(qsizetype(entries.size()));
    for (const auto& [id, text] : entries)
        m_texts.insert(id, QString::fromUtf8(text));
}

void StringTable::Add(uint32_t id, const QString& text)
{
    m_texts.insert(id, text);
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
