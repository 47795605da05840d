/*
 * Turns the packed column words of the export settings record into the list of visible columns and
 * writes changed widths back. ReadColumnWords copies the words out of the record, BuildColumns
 * filters a fixed offer list by them and by the file's location mask, and WriteColumnWidth
 * replaces a single word in place. The words are indexed by column code, while the result keeps
 * the order of the offer list.
 */
#include "HitColumns.h"

#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "files/FileHeaders.h"

#include <cstring>

namespace zk::hitcolumns
{

std::vector<SColumn> BuildColumns(const uint32_t (&words)[kColumnCodes], const TAG_MEAS_HEADER& hdr,
                                  uint16_t systemType)
{
    // Any set bit offers X. Z needs bits 1 and 2 together, so mask 2 gives X and Y without Z, and
    // mask 3 gives all three.
    const uint32_t mask = hdr.dwLocMask;
    const bool frequency = systemType == 6 || systemType == 7;
    // Row order is display order and differs from the codes: 26 stands before 7, and 25 follows
    // 10. Each code must stay below kColumnCodes because it indexes words.
    const struct {
        int code;
        UINT header;
        bool shown; // the file allows it
    } offered[] = {
        {COL_NUMBER, ids::IDS_PAR_NUMBER, true},
        {COL_DATE, ids::IDS_PAR_DATE, true},
        {COL_TIME, ids::IDS_PAR_TIME, true},
        {COL_TIME_S, viewstr::IDS_TIME_SEC, true},
        {COL_CHANNEL, dwnd::IDS_CHANNEL, true},
        {COL_AMP_ADC, ids::IDS_PAR_AMP_ADC, true},
        {COL_AMP_UV, wnds::IDS_PAR_AMP_MKV, true},
        {COL_THRESHOLD_DB, dwnd::IDS_THRESHOLD, true},
        {COL_AMP_DB, ids::IDS_PAR_AMP_DB, true},
        {COL_AMP_RMS, dwnd::IDS_P_AMP_RMS, true},
        {COL_AMAX_ARMS, ids::IDS_PAR_AMAX_ARMS, true},
        {COL_AMP_PER_CNT, dwnd::IDS_P_AMP_COUNTS, true},
        {COL_LN_AMP_CNT, dwnd::IDS_P_LN_AMP_COUNTS, true},
        {COL_ENERGY_ADC, ids::IDS_PAR_ENERGY_ADC, true},
        {COL_ENERGY_UV, wnds::IDS_PAR_ENERGY, true},
        {COL_ENERGY_DB, ids::IDS_PAR_ENERGY_DB, true},
        {COL_MARSE, dwnd::IDS_P_MARSE, true},
        {COL_DURATION, ids::IDS_PAR_DURATION, true},
        {COL_RISE, ids::IDS_PAR_RISE, true},
        {COL_COUNTS, ids::IDS_PAR_COUNTS, true},
        {COL_FREQUENCY, frequency ? ids::IDS_PAR_FREQUENCY : wnds::IDS_PAR_COUNTS_DUR, true},
        {COL_FLAGS, ids::IDS_COL_FLAGS, true},
        {COL_KIND, ids::IDS_COL_KIND, true},
        {COL_X, hdr.dwLocType == 6 ? ids::IDS_COL_PACK_NUM : ids::IDS_COL_X, mask != 0},
        {COL_Y, ids::IDS_COL_Y, (mask & 2) != 0},
        {COL_Z, hdr.dwLocType == 5 ? ids::IDS_COL_Z : ids::IDS_COL_V_DR, (mask & 3) == 3},
        {COL_LOC_AMP, ids::IDS_COL_LOC_AMP, (mask & 4) != 0},
        {COL_DT, ids::IDS_PAR_DT, (mask & 4) != 0},
    };
    std::vector<SColumn> columns;
    for (const auto& o : offered) {
        const uint32_t word = words[o.code];
        if (!o.shown || (word & 0xFFFF) == 0)
            continue;
        const int width = int(word >> 16);
        columns.push_back(SColumn{o.code, zk::LoadString(o.header), width ? width : kDefaultWidth});
    }
    return columns;
}

void ReadColumnWords(const void* exportInfo, uint32_t (&words)[kColumnCodes])
{
    // A word of 1 has its low half set and a width of 0, which BuildColumns turns into the default
    // width.
    if (!exportInfo) {
        for (uint32_t& w : words)
            w = 1;
        return;
    }
    // The record must reach at least to byte 1404 (1292 + 28 * 4).
    std::memcpy(words, static_cast<const uint8_t*>(exportInfo) + kColumnWordsOffset, sizeof(words));
}

void WriteColumnWidth(void* exportInfo, int code, int width)
{
    if (!exportInfo || code < 0 || code >= kColumnCodes)
        return;
    // Width 120 gives 0x00780001. The low half is set to 1, so storing a width also shows the
    // column, and a stored 0 reads back as the default width.
    const uint32_t word = uint32_t(std::clamp(width, 0, 0xFFFF)) * 65536u + 1u;
    std::memcpy(static_cast<uint8_t*>(exportInfo) + kColumnWordsOffset + 4 * size_t(code), &word, 4);
}

} // namespace zk::hitcolumns
