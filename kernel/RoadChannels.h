// The acquisition road's view of the channels: a direct table from a driver address (input line,
// device number << 16 | channel number on the device) to the channel index, and per channel the
// values the record handlers need for every record, kept flat.
//
// The hardware manager's own look-up walks every channel object and its record; at a million hits
// a second that walk, not the hit, is the work. The table answers with three indexed loads: the
// input's page (one entry per device number), the device's row (one entry per channel number) and
// the cell. Addresses the rows do not cover (an input line beyond the pages, a channel number
// beyond the row width) are kept in a sorted list searched by halves. Where two channels carry the
// same address the one with the lower index answers, as in the hardware manager's walk.
//
// The data manager rebuilds it from the channel objects at the start of acquisition, at every block
// and when the channel count or the shown channels change; only the thread that handles records
// (holding the block lock) reads or rebuilds it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CZelkorHard;

// Firmware from which board time counters count in units of 1/65536 tick.
inline constexpr uint32_t ROAD_WIDE_TIME_FIRMWARE = 20030;

// What the handlers need of one channel, read from its object when the table is built.
struct SRoadChannel {
    uint32_t nAdcLimit = 8192;  // largest amplitude in ADC units
    int32_t nTimeOffset = 0;    // added to the low time part (0 for network modules)
    int32_t nGainOffset = 0;    // added to the gain byte of hits and noise
    uint32_t nQuant = 1;        // the channel's time quantum (1 for 0)
    uint16_t wModuleFlags = 0;  // module flags of the channel's current record
    uint8_t bExtended = 0;      // extended records: the extension word counts
    uint8_t bStartStamped = 0;  // the records carry the start number, checked against the current one
    uint8_t bWideTime = 0;      // the time counter counts 1/65536 tick
    uint8_t bShown = 0;         // the channel is shown (its hits enter the arrival list)
};

class CRoadChannels
{
public:
    // One channel's driver address; nValid 0 for a channel without records (never found).
    struct SAddress {
        uint32_t nInput = 0;
        uint32_t nAddress = 0;
        uint32_t nValid = 0;
    };

    // Pages exist for input lines below this; rows cover channel numbers below this.
    static constexpr uint32_t kDirectInputs = 16;
    static constexpr uint32_t kMaxRowWidth = 256;

    CRoadChannels() = default;
    CRoadChannels(const CRoadChannels&) = delete;
    CRoadChannels& operator=(const CRoadChannels&) = delete;

    // The table of these addresses (entry i is channel i). Unchanged addresses keep the table.
    void SetAddresses(const std::vector<SAddress>& addresses);
    // The addresses and values of the hardware manager's channels (values for the first count).
    void Rebuild(const CZelkorHard& hard, uint32_t count);
    // The values of one channel of the hardware manager (those of an absent channel when it has no
    // channel object with records there).
    static SRoadChannel ValuesOf(const CZelkorHard& hard, uint32_t channel);

    // The channel index of an address, or -1.
    int32_t Find(uint32_t input, uint32_t address) const
    {
        if (input < m_Pages.size()) {
            if (const uint16_t* page = m_Pages[input].get()) {
                const uint32_t row = page[address >> 16];
                if (row != 0) {
                    const SRow& r = m_Rows[row - 1];
                    const uint32_t number = address & 0xFFFF;
                    if (number < r.nWidth)
                        return m_Cells[r.nFirst + number];
                }
            }
        }
        return m_Overflow.empty() ? -1 : FindOverflow(input, address);
    }
    // Values of channel c (c below the count given to Rebuild).
    const SRoadChannel& operator[](uint32_t c) const { return m_Values[c]; }
    uint32_t Count() const { return m_nCount; }

private:
    struct SRow {
        uint32_t nFirst = 0; // first cell
        uint32_t nWidth = 0; // cells: channel numbers 0 .. width - 1
    };
    struct SOverflow {
        uint64_t nKey; // input << 32 | address
        int32_t nIndex;
    };
    int32_t FindOverflow(uint32_t input, uint32_t address) const;
    void BuildTable();

    std::vector<SAddress> m_Addresses;                 // what the table was built from
    std::vector<std::unique_ptr<uint16_t[]>> m_Pages;  // per input line: device number -> row + 1
    std::vector<std::pair<uint32_t, uint32_t>> m_Used; // (input, device) entries set in the pages
    std::vector<SRow> m_Rows;
    std::vector<int32_t> m_Cells;
    std::vector<SOverflow> m_Overflow; // sorted by key, the lowest index first among equal keys
    std::vector<SRoadChannel> m_Values;
    uint32_t m_nCount = 0; // m_Values.size()
};
