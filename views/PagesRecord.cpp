/*
 * Converts the page list between its stored block and a vector of fixed-size name fields. Read
 * checks the whole head before it touches a member, and Bytes writes the same layout back. The
 * current page stays below the count, since Read and SetCurrent refuse other values.
 */
#include "PagesRecord.h"

#include "common/TextField.h"

#include <cstring>

void CPagesRecord::MakeDefault(const QString& name)
{
    // The field has its full size from the start, because Bytes joins the fields without
    // separators.
    QByteArray field(int(kNameSize), '\0');
    CopyWideToAnsi(name, field.data(), int(kNameSize));
    m_arrNames.assign(1, field);
    m_nCurrent = 0;
}

bool CPagesRecord::Read(const void* data, uint32_t length)
{
    if (!data || length < kHeadSize)
        return false;
    uint32_t head[3];
    // Copying the head avoids reading integers through a pointer that may not be aligned.
    std::memcpy(head, data, sizeof(head));
    const uint32_t stored = head[0], count = head[1], current = head[2];
    // Two pages need 12 + 2 * 256 = 524 bytes; the 64-bit sum cannot wrap for a huge count.
    if (count < 1 || count > kMaxPages || stored != length ||
        uint64_t(length) != kHeadSize + uint64_t(count) * kNameSize || current >= count)
        return false;
    std::vector<QByteArray> names;
    names.reserve(count);
    const char* at = static_cast<const char*>(data) + kHeadSize;
    for (uint32_t i = 0; i < count; ++i, at += kNameSize)
        names.emplace_back(at, int(kNameSize));
    m_arrNames = std::move(names);
    m_nCurrent = current;
    return true;
}

QByteArray CPagesRecord::Bytes() const
{
    const uint32_t head[3] = {kHeadSize + Count() * kNameSize, Count(), m_nCurrent};
    QByteArray bytes(reinterpret_cast<const char*>(head), int(sizeof(head)));
    for (const QByteArray& name : m_arrNames)
        bytes += name;
    return bytes;
}

QString CPagesRecord::Name(uint32_t page) const
{
    return page < Count() ? CopyAnsiToWide(m_arrNames[page].constData(), int(kNameSize)) : QString();
}

void CPagesRecord::SetCurrent(uint32_t page)
{
    if (page < Count())
        m_nCurrent = page;
}
