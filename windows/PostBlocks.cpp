/*
 * Reads and writes the stored lists of post and histogram windows. A block is a 4-byte count, then
 * for each window a descriptor followed by its state pages, all in the machine's own byte order.
 * ReadPost and ReadHist choose the descriptor layout by block number and pass a decoder to
 * ReadBlock, which does the length checks; older position codes are translated on the way. Writing
 * uses only the full descriptor layout.
 */
#include "PostBlocks.h"

#include <cstring>

namespace
{

// Succeeds only if the data is used up exactly. The caller's stateSize gives the bytes of one page
// for a decoded descriptor, and each window has the same number of pages.
template <class T> bool ReadBlock(const QByteArray& data, uint32_t descSize, uint32_t pages,
                                  const std::function<uint32_t(const T&)>& stateSize,
                                  const std::function<T(const char*)>& desc,
                                  std::vector<CPostBlocks::SEntry<T>>& out)
{
    const uint64_t length = uint64_t(data.size());
    // Must come first: the unsigned length - 4 below would wrap for shorter data.
    if (length < 4)
        return false;
    uint32_t n = 0;
    std::memcpy(&n, data.constData(), 4);
    // The count is checked against the real length before anything is allocated.
    if ((length - 4) / descSize < n)
        return false;
    std::vector<CPostBlocks::SEntry<T>> entries(n);
    uint64_t at = 4;
    for (uint32_t i = 0; i < n; ++i) {
        // The count check covered descriptors only, and the pages of earlier windows have used up
        // bytes since. As at does not pass length, the subtraction cannot wrap.
        if (length - at < descSize)
            return false;
        entries[i].desc = desc(data.constData() + at);
        at += descSize;
        // The size is asked for after decoding, so stateSize sees translated codes, not old
        // positions.
        const uint64_t size = stateSize(entries[i].desc);
        // With 100 bytes left and 3 pages, a page may take at most 33. The test for zero pages
        // avoids dividing by zero.
        if (pages != 0 && (length - at) / pages < size)
            return false;
        for (uint32_t k = 0; k < pages; ++k) {
            entries[i].pages.emplace_back(data.constData() + at, int(size));
            at += size;
        }
    }
    // Bytes left over mean that the page count or state size does not match the data.
    if (at != length)
        return false;
    // Handed over only after full success, so a failed read leaves the caller's list unchanged.
    out = std::move(entries);
    return true;
}

template <class T> QByteArray WriteBlock(const std::vector<CPostBlocks::SEntry<T>>& windows)
{
    // No windows gives an empty array rather than a zero count. ReadBlock refuses an empty array
    // but accepts four zero bytes as an empty list.
    if (windows.empty())
        return {};
    QByteArray out;
    const uint32_t n = uint32_t(windows.size());
    out.append(reinterpret_cast<const char*>(&n), 4);
    for (const auto& w : windows) {
        // The descriptor goes out as its raw memory, so changing the members, their order or
        // padding changes the stored format that the readers expect.
        out.append(reinterpret_cast<const char*>(&w.desc), sizeof(T));
        for (const QByteArray& page : w.pages)
            out.append(page);
    }
    return out;
}

int32_t Field(const char* p, int index)
{
    int32_t v = 0;
    // Copied byte by byte because p can lie at any offset in the data, not just at an aligned one.
    std::memcpy(&v, p + 4 * index, 4);
    return v;
}

} // namespace

// Positions 0 to 18 come from the table and the parametric inputs follow. With 2 inputs, position
// 2 gives 11, 19 gives 1001, 20 gives 1002, and 21 gives -1.
int32_t CPostBlocks::OldPostCode(int32_t position, int inputs)
{
    static const int32_t codes[] = {5, 4, 11, 13, 14, 15, 16, 1, 20, 21, 22, 63, 23, 62, 2, 10, 29, 8, 12};
    // The table's length also sets where the inputs start, so adding or removing a code would
    // shift them.
    constexpr int32_t n = int32_t(sizeof codes / sizeof codes[0]);
    if (position >= 0 && position < n)
        return codes[position];
    if (position >= n && position < n + inputs)
        return 1001 + (position - n);
    return -1;
}

// This list has its own order and no inputs: position 7 gives 61, and 10 gives -1.
int32_t CPostBlocks::OldHistCode(int32_t position)
{
    static const int32_t codes[] = {5, 11, 13, 14, 15, 16, 23, 61, 8, 12};
    return position >= 0 && position < int32_t(sizeof codes / sizeof codes[0]) ? codes[position] : -1;
}

bool CPostBlocks::ReadPost(uint32_t block, const QByteArray& data, uint32_t pages, const StateSize<CPostWin>& stateSize,
                           bool oldCodes, int inputs, std::vector<SEntry<CPostWin>>& out)
{
    // The old block holds three 4-byte fields per window; the other members stay as default
    // construction leaves them. Its codes are taken unchanged, whatever oldCodes says.
    if (block == kOldPostBlock)
        return ReadBlock<CPostWin>(data, 12, pages, stateSize,
                                   [](const char* p) {
                                       CPostWin d;
                                       d.nX = Field(p, 0);
                                       d.nY = Field(p, 1);
                                       d.nChannel = Field(p, 2);
                                       return d;
                                   },
                                   out);
    return ReadBlock<CPostWin>(data, sizeof(CPostWin), pages, stateSize,
                               [&](const char* p) {
                                   CPostWin d;
                                   std::memcpy(&d, p, sizeof d);
                                   // Only the three axis codes are translated; an unknown position
                                   // becomes -1 and the window is still kept.
                                   if (oldCodes) {
                                       d.nX = OldPostCode(d.nX, inputs);
                                       d.nY = OldPostCode(d.nY, inputs);
                                       d.nZ = OldPostCode(d.nZ, inputs);
                                   }
                                   return d;
                               },
                               out);
}

bool CPostBlocks::ReadHist(uint32_t block, const QByteArray& data, uint32_t pages, const StateSize<CHistWin>& stateSize,
                           bool oldCodes, std::vector<SEntry<CHistWin>>& out)
{
    // The old histogram descriptor has 8 bytes: the code and the step. The step's bytes are copied
    // directly, since Field would return them as an integer.
    if (block == kOldHistBlock)
        return ReadBlock<CHistWin>(data, 8, pages, stateSize,
                                   [](const char* p) {
                                       CHistWin d;
                                       d.nX = Field(p, 0);
                                       std::memcpy(&d.fStepX, p + 4, 4);
                                       return d;
                                   },
                                   out);
    return ReadBlock<CHistWin>(data, sizeof(CHistWin), pages, stateSize,
                               [&](const char* p) {
                                   CHistWin d;
                                   std::memcpy(&d, p, sizeof d);
                                   if (oldCodes) {
                                       d.nX = OldHistCode(d.nX);
                                       d.nY = OldHistCode(d.nY);
                                   }
                                   return d;
                               },
                               out);
}

// Codes are written as they stand, so the result has to be read back with oldCodes false and the
// same number of pages.
QByteArray CPostBlocks::WritePost(const std::vector<SEntry<CPostWin>>& windows)
{
    return WriteBlock(windows);
}

QByteArray CPostBlocks::WriteHist(const std::vector<SEntry<CHistWin>>& windows)
{
    return WriteBlock(windows);
}
