// The hardware profile record (configuration block 251): u32 record length (12 + count x 256),
// u32 profile count, u32 current profile index, then one 256-byte fixed text field per profile
// name. Kept by the hardware manager as the bytes it stores.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CProfileRecord
{
public:
    static constexpr uint32_t HEADER_SIZE = 12;
    static constexpr uint32_t NAME_SIZE = 256;

    // Takes a stored block. A block that cannot hold its header, declares no profile or is too
    // short for its names is refused (false, the record unchanged); a current index beyond the
    // count becomes 0; bytes beyond the last name are dropped.
    bool Assign(const void* block, uint32_t length);
    // One profile with the given name, current 0 (268 bytes).
    void MakeDefault(const QString& name);
    void Clear() { m_Bytes.clear(); }

    bool IsEmpty() const { return m_Bytes.empty(); }
    uint32_t Count() const;
    uint32_t Current() const;
    void SetCurrent(uint32_t index);
    QString Name(uint32_t index) const;
    void SetName(uint32_t index, const QString& name);
    // Changes the profile count: names beyond it are dropped, new ones are empty. False when the
    // count is 0.
    bool Resize(uint32_t count);

    const uint8_t* Data() const { return m_Bytes.data(); }
    uint32_t Length() const { return uint32_t(m_Bytes.size()); }

private:
    uint32_t Word(uint32_t offset) const;
    void SetWord(uint32_t offset, uint32_t value);

    std::vector<uint8_t> m_Bytes;
};
