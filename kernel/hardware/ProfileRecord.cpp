/*
 * Keeps the profile record as one byte vector in its stored layout, so it can be handed out
 * without conversion. Assign, MakeDefault and Resize set the vector's size and the header words
 * together, and the other methods reach fields by offset relying on that. An empty vector means no
 * record: count and current index read as 0 and the setters do nothing.
 */
#include "ProfileRecord.h"

#include "common/TextField.h"

#include <cstring>

bool CProfileRecord::Assign(const void* block, uint32_t length)
{
    if (!block || length < HEADER_SIZE)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, static_cast<const uint8_t*>(block) + 4, 4);
    // Worked out in 64 bits: a count of 0x1000000 times 256 would wrap to 0 in 32 bits and pass
    // the length check.
    const uint64_t need = HEADER_SIZE + uint64_t(count) * NAME_SIZE;
    if (count == 0 || need > length)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    m_Bytes.assign(bytes, bytes + need);
    // The stored length word is replaced by the computed one, so two profiles give 524 whatever
    // the block said.
    SetWord(0, uint32_t(need));
    if (Current() >= count)
        SetCurrent(0);
    return true;
}

void CProfileRecord::MakeDefault(const QString& name)
{
    m_Bytes.assign(HEADER_SIZE + NAME_SIZE, 0);
    SetWord(0, HEADER_SIZE + NAME_SIZE);
    SetWord(4, 1);
    SetWord(8, 0);
    SetName(0, name);
}

uint32_t CProfileRecord::Count() const
{
    return m_Bytes.empty() ? 0 : Word(4);
}

uint32_t CProfileRecord::Current() const
{
    return m_Bytes.empty() ? 0 : Word(8);
}

void CProfileRecord::SetCurrent(uint32_t index)
{
    if (!m_Bytes.empty())
        SetWord(8, index < Count() ? index : 0);
}

QString CProfileRecord::Name(uint32_t index) const
{
    if (index >= Count())
        return QString();
    return CopyAnsiToWide(m_Bytes.data() + HEADER_SIZE + size_t(index) * NAME_SIZE, int(NAME_SIZE));
}

void CProfileRecord::SetName(uint32_t index, const QString& name)
{
    if (index >= Count())
        return;
    uint8_t* field = m_Bytes.data() + HEADER_SIZE + size_t(index) * NAME_SIZE;
    std::memset(field, 0, NAME_SIZE);
    CopyWideToAnsi(name, field, int(NAME_SIZE));
}

bool CProfileRecord::Resize(uint32_t count)
{
    if (count == 0)
        return false;
    // Reads 0 on an empty record, so Resize can also build one from nothing, with blank names.
    const uint32_t current = Current();
    m_Bytes.resize(HEADER_SIZE + size_t(count) * NAME_SIZE, 0);
    SetWord(0, uint32_t(m_Bytes.size()));
    SetWord(4, count);
    SetWord(8, current < count ? current : 0);
    return true;
}

uint32_t CProfileRecord::Word(uint32_t offset) const
{
    // No bounds check here: callers must make sure the header exists.
    uint32_t v = 0;
    std::memcpy(&v, m_Bytes.data() + offset, 4);
    return v;
}

void CProfileRecord::SetWord(uint32_t offset, uint32_t value)
{
    std::memcpy(m_Bytes.data() + offset, &value, 4);
}
