#include "HardBlocks.h"

#include "common/TextField.h"

#include <algorithm>
#include <cstring>

namespace zk::hard
{

void SetGeneralDefaults(TAGGeneralCfg& g, const QString (&parNames)[4])
{
    for (int i = 0; i < 4; ++i) {
        // Cleared first so that no bytes of an earlier, longer name stay behind the new text.
        std::memset(g.szParName[i], 0, sizeof g.szParName[i]);
        CopyWideToAnsi(parNames[i], g.szParName[i], int(sizeof g.szParName[i]));
    }
    g.nPageSize = 1000;
    g.nDin = 1000;
    g.nSingleNumber = 0;
    g.chSep = '/';
    g.chSepEnd = 0;
    g.chMirrorSep = '-';
    g.chMirrorSepEnd = 0;
    g.bAutoSaveCfg = 1;
    g.bOscAutoScale = 0;
    g.bServiceData = 0;
    g.bOnLineSpect = 1;
    g.bRefinedSpect = 1;
    g.crTotal = 255;
    g.bParCoefChanged = 0;
    g.bNoOscPause = 0;
    g.bNoLegend = 0;
    g.bProtocol = 0;
    g.nLineThickness = 0;
    g.bCalibSyncOsc = 0;
    g.nInfoTimeout = 1000;
    g.nStartTimeout = 1000;
    g.nNetTimeout = 10000;
    g.nNetAttempts = 3;
    g.nCmdTimeout = 5000;
    g.nCmdAttempts = 3;
    std::memset(g.bReserved1132, 0, sizeof g.bReserved1132);
    std::memset(g.szProtocolFile, 0, sizeof g.szProtocolFile);
    std::memset(g.bReserved2344, 0, sizeof g.bReserved2344);
}

void RepairGeneralCfg(TAGGeneralCfg& g)
{
    // Zero counts as unset in these seven fields only and gets the value of SetGeneralDefaults;
    // other fields may hold zero legitimately, so they are left alone.
    if (g.nNetTimeout == 0)
        g.nNetTimeout = 10000;
    if (g.nNetAttempts == 0)
        g.nNetAttempts = 3;
    if (g.nCmdTimeout == 0)
        g.nCmdTimeout = 5000;
    if (g.nCmdAttempts == 0)
        g.nCmdAttempts = 3;
    if (g.nInfoTimeout == 0)
        g.nInfoTimeout = 1000;
    if (g.nStartTimeout == 0)
        g.nStartTimeout = 1000;
    if (g.nDin == 0)
        g.nDin = 1000;
    g.chSepEnd = 0;
    g.chMirrorSepEnd = 0;
    TerminateFixedText(g.szProtocolFile, int(sizeof g.szProtocolFile));
}

void SetAutoThreshDefaults(TAGAutoThreshCfg& a)
{
    std::memset(&a, 0, sizeof a);
    static const int32_t params[5] = {12, 12, 16, 1, 6};
    std::copy(std::begin(params), std::end(params), a.nParams);
}

namespace
{

// A page switched as given with every byte of its item area 1 (so every item is selected).
void FillPage(TAGExportPage& p, int32_t on)
{
    p.bOn = on;
    std::memset(p.bItem, 1, sizeof p.bItem);
}

} // namespace

void LoadExportData(TAGExportData& e, const void* block, uint32_t length)
{
    std::memset(&e, 0, sizeof e);
    // A block too short to hold its own length and page count is taken as absent.
    if (block && length >= 8) {
        std::memcpy(&e, block, std::min<uint32_t>(length, sizeof e));
        // The layout is told by the block's length, not its stored count: 1032 bytes give (1032 -
        // 8) / 256 = 4 pages. Page 4 is then added switched off, and a stored count of 4 becomes 5
        // here and 7 below.
        const uint32_t pages = (length - 8) / 256;
        if (pages == 4) {
            FillPage(e.Page[4], 0);
            e.nPages += 1;
        } else if (pages == 6) {
            // Six stored pages lack the one at index 4, so the last two move up; index 5 must be
            // copied before it is overwritten.
            e.Page[6] = e.Page[5];
            e.Page[5] = e.Page[4];
            FillPage(e.Page[4], 0);
            e.nPages += 1;
        }
    } else {
        e.nPages = 5;
        FillPage(e.Page[0], 1);
        for (int i = 1; i < 5; ++i)
            FillPage(e.Page[i], 0);
    }
    e.nLength = sizeof e;
    if (e.nPages < EXPORT_PAGES) {
        FillPage(e.Page[5], 1);
        FillPage(e.Page[6], 1);
        e.nPages += 2;
    }
    // The record has room for 7 pages whatever a stored count says.
    if (e.nPages > EXPORT_PAGES)
        e.nPages = EXPORT_PAGES;
}

std::vector<TAGNetDevice> LoadNetDevices(const void* block, uint32_t length)
{
    std::vector<TAGNetDevice> list;
    if (!block)
        return list;
    // A partial record at the end of the block is dropped.
    const uint32_t count = length / NET_DEVICE_SIZE;
    list.resize(count);
    if (count)
        std::memcpy(list.data(), block, size_t(count) * NET_DEVICE_SIZE);
    // These fields start at zero whatever the block held.
    for (TAGNetDevice& d : list) {
        d.nRunState = 0;
        std::memset(d.nInputNum, 0, sizeof d.nInputNum);
        std::memset(d.nModuleKey, 0, sizeof d.nModuleKey);
        d.nRunWord = 0;
    }
    return list;
}

uint32_t ChannelCountOfBlock(uint64_t length, uint32_t profiles)
{
    if (profiles == 0)
        return 0;
    // The product is formed in 64 bits so that a large profile count cannot wrap; a quotient
    // beyond 32 bits is capped.
    const uint64_t n = length / (uint64_t(profiles) * CHAN_RECORD_SIZE);
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n);
}

uint32_t LineMaskBit(uint32_t line)
{
    if (line == 0 || line > 4)
        return 0;
    return 1u << (8 * (line - 1));
}

int32_t ModuleOnLine(uint32_t chanOnDevice, uint32_t line, uint32_t modulesPerLine)
{
    int32_t m = int32_t(chanOnDevice) - 1;
    for (uint32_t b = 0; b + 2 <= line && b < 4; ++b)
        m -= int32_t((modulesPerLine >> (8 * b)) & 0xFF);
    return m;
}

void SDeviceLists::Clear()
{
    chanPerDevice.clear();
    modulesPerLine.clear();
    displayNums.clear();
}

// The three lists run in parallel, one index per display number, so they must grow and be cleared
// together.
void SDeviceLists::AddChannel(const TAGChanRecord& current)
{
    const auto it = std::find(displayNums.begin(), displayNums.end(), uint32_t(current.nDisplayNum));
    if (it == displayNums.end()) {
        chanPerDevice.push_back(1);
        modulesPerLine.push_back(LineMaskBit(current.nLine));
        displayNums.push_back(current.nDisplayNum);
        return;
    }
    const size_t j = size_t(it - displayNums.begin());
    chanPerDevice[j] = current.nChanOnDevice;
    if (current.nLine != 0) {
        modulesPerLine[j] += LineMaskBit(current.nLine);
        if (chanPerDevice[j] > 0)
            chanPerDevice[j] -= 1;
    }
}

QString NetAddressText(const uint8_t (&addr)[4])
{
    return QString::asprintf("%d.%d.%d.%d", addr[0], addr[1], addr[2], addr[3]);
}

} // namespace zk::hard
