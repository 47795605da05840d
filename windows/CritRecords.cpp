/*
 * Holds each record as raw bytes in a vector: the Init methods fill it through Restore, the
 * getters view it as a struct, and StoreBlocks writes it back. A restore replaces the buffer, so
 * pointers taken from a getter earlier must be fetched again.
 */
#include "CritRecords.h"

#include "kernel/Kernel.h"

#include <cstring>
#include <new>

BOOL CCritRecords::Restore(uint32_t block, uint32_t size, const void* def, const char* place,
                           std::vector<uint8_t>& out)
{
    out.clear();
    out.shrink_to_fit();
    UINT length = 0;
    const void* stored = m_Kernel.GetBlockPtr_T(block, &length);
    // A block shorter than the record is passed over entirely, not merged with the defaults.
    const bool bStored = stored && length >= size;
    const uint32_t bytes = bStored ? length : size;
    try {
        out.resize(bytes);
    } catch (const std::bad_alloc&) {
        out.clear();
        m_Kernel.MemFailed(QString::fromLatin1(place), bytes);
        return FALSE;
    }
    // The store's pointer is read before anything else touches the store.
    std::memcpy(out.data(), bStored ? stored : def, bytes);
    return TRUE;
}

BOOL CCritRecords::InitAmpCrit()
{
    const TAGAmpCritData def = DefaultAmpCrit();
    return Restore(AMP_CRIT_BLOCK, sizeof(def), &def, "CMainFrame::InitAmpCrit", m_Amp);
}

BOOL CCritRecords::InitGbtCrit()
{
    const TAGGbtCritData def = DefaultGbtCrit();
    return Restore(GBT_CRIT_BLOCK, sizeof(def), &def, "CMainFrame::InitGbtCrit", m_Gbt);
}

BOOL CCritRecords::InitJbtCrit()
{
    const TAGJbtCritData def = DefaultJbtCrit();
    if (!Restore(JBT_CRIT_BLOCK, sizeof(def), &def, "CMainFrame::InitJbtCrit", m_Jbt))
        return FALSE;
    TAGJbtCritData* rec = GetJbtCrit();
    // An a of exactly 0 counts as bounds not set.
    if (rec->fA == 0.0f)
        SetJbtDefaultBounds(*rec, rec->nMode);
    return TRUE;
}

void CCritRecords::StoreBlocks()
{
    const struct {
        uint32_t id;
        const std::vector<uint8_t>* bytes;
        uint32_t size;
    } blocks[] = {{AMP_CRIT_BLOCK, &m_Amp, sizeof(TAGAmpCritData)},
                  {GBT_CRIT_BLOCK, &m_Gbt, sizeof(TAGGbtCritData)},
                  {JBT_CRIT_BLOCK, &m_Jbt, sizeof(TAGJbtCritData)}};
    for (const auto& b : blocks) {
        // Skipping ahead of RemoveBlock keeps the kernel's block when the record could not be
        // loaded.
        if (b.bytes->size() < b.size)
            continue;
        m_Kernel.RemoveBlock(b.id);
        // Writes the record's size and not the vector's: a JB/T block of 60 bytes, kept whole by
        // Restore, goes back as 56.
        m_Kernel.UpdateConfigBlock(b.id, b.bytes->data(), b.size);
    }
}
