// The program's one copy of each classification criterion record (amplitude, GB/T, JB/T): restored
// from the kernel's configuration blocks 40, 51 and 52 when the desktop is restored, handed out by
// pointer to the dialogs, the plots and the location groups, and written back when the desktop is
// saved. The main frame owns one.
#pragma once

#include "CritData.h"

#include "platform/Win.h"

#include <cstdint>
#include <vector>

class CKernel;

class CCritRecords
{
public:
    explicit CCritRecords(CKernel& kernel) : m_Kernel(kernel) {}

    // Frees the record and restores it from its block: the defaults when the block is absent or
    // shorter than the record, else the whole stored block (a longer one is kept whole). For JB/T a
    // stored a of 0 brings back the bounds of the stored mode. A failed allocation is reported
    // (CKernel::MemFailed with the function's name) and leaves the record null; FALSE then.
    BOOL InitAmpCrit();
    BOOL InitGbtCrit();
    BOOL InitJbtCrit();

    // The records, null before a restore or after a failed one.
    TAGAmpCritData* GetAmpCrit() { return Record<TAGAmpCritData>(m_Amp); }
    TAGGbtCritData* GetGbtCrit() { return Record<TAGGbtCritData>(m_Gbt); }
    TAGJbtCritData* GetJbtCrit() { return Record<TAGJbtCritData>(m_Jbt); }

    // Removes blocks 40, 51 and 52 and writes them anew with exactly 76, 504 and 56 bytes of the
    // records, in that order; a null record writes nothing.
    void StoreBlocks();

private:
    template <class T> static T* Record(std::vector<uint8_t>& bytes)
    {
        return bytes.size() >= sizeof(T) ? reinterpret_cast<T*>(bytes.data()) : nullptr;
    }
    // Restores one record; def gives the defaults.
    BOOL Restore(uint32_t block, uint32_t size, const void* def, const char* place,
                 std::vector<uint8_t>& out);

    CKernel& m_Kernel;
    std::vector<uint8_t> m_Amp;
    std::vector<uint8_t> m_Gbt;
    std::vector<uint8_t> m_Jbt;
};
