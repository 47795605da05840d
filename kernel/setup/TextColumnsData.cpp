/*
 * Converts the shown flags of the two column lists between booleans by row and words of the export
 * record. One constant table pairs each row with its text and its one-based word, and both
 * directions go through it, so rows may stand in another order than their words.
 */
#include "TextColumnsData.h"

#include "kernel/KernelIds.h"

#include "common/ModuleStrings.h"

using namespace kernelids;

namespace
{
struct SRow {
    uint32_t text;
    int word;
};
// The word belongs to the column, not to its place: the threshold is row 7 but word 27, stored in
// bItem[26]. A row that moves must take its word along, or stored settings would switch another
// column.
constexpr SRow kRowTable[CTextColumnsData::kRows] = {
    {IDS_COL_NUMBER, 1},
    {IDS_COL_DATE, 2},
    {IDS_COL_TIME_US, 3},
    {IDS_COL_SECOND, 4},
    {IDS_COL_CHANNEL, 5},
    {IDS_COL_AMP_ADC, 6},
    {IDS_COL_AMP_MKV, 7},
    {IDS_COL_THRESHOLD_DB, 27},
    {IDS_COL_AMP_DB, 8},
    {IDS_COL_AMP_RMS, 9},
    {IDS_COL_AMAX_ARMS, 10},
    {IDS_COL_AMP_PER_COUNTS, 11},
    {zk::syssetup::IDS_LN_AMP_COUNTS, 26},
    {IDS_COL_ENERGY_ADC, 12},
    {IDS_COL_ENERGY_MKV, 13},
    {IDS_COL_ENERGY_DB, 14},
    {IDS_COL_MARSE, 15},
    {IDS_COL_DURATION, 16},
    {IDS_COL_RISE_TIME, 17},
    {IDS_COL_COUNTS, 18},
    {IDS_COL_COUNTS_PER_DURATION, 19},
    {IDS_COL_FLAGS, 20},
    {IDS_COL_LOC_X, 21},
    {IDS_COL_LOC_Y, 22},
    {IDS_COL_LOC_Z, 23},
    {IDS_COL_LOC_AMP_DB, 24},
    {IDS_COL_ARRIVAL_DIFF, 25},
    {IDS_COL_TYPE, 28},
};
// Zero-based index of the counts-per-duration row; it has to follow that row if the table changes.
constexpr int kFrequencyRow = 20;
} // namespace

QStringList CTextColumnsData::RowTexts(int systemType)
{
    QStringList l;
    for (int r = 0; r < kRows; ++r) {
        const bool frequency = r == kFrequencyRow && (systemType == 6 || systemType == 7);
        l << zk::LoadString(frequency ? IDS_COL_FREQUENCY : kRowTable[r].text);
    }
    return l;
}

// A row outside the table gives 0, which must not be used as an index after subtracting one.
int CTextColumnsData::WordOfRow(int row)
{
    return row >= 0 && row < kRows ? kRowTable[row].word : 0;
}

void CTextColumnsData::FromRecord(const TAGExportData& e)
{
    for (int l = 0; l < 2; ++l)
        for (int r = 0; r < kRows; ++r)
            m_Checks[size_t(l)][size_t(r)] =
                (uint32_t(e.Page[kGroups[l]].bItem[WordOfRow(r) - 1]) & 0xFFFFu) != 0;
}

void CTextColumnsData::ToRecord(TAGExportData& e) const
{
    for (int l = 0; l < 2; ++l)
        for (int r = 0; r < kRows; ++r) {
            // Only the low half is replaced: 0x00500000 with the box ticked becomes 0x00500001.
            int32_t& word = e.Page[kGroups[l]].bItem[WordOfRow(r) - 1];
            word = int32_t((uint32_t(word) & 0xFFFF0000u) | (m_Checks[size_t(l)][size_t(r)] ? 1u : 0u));
        }
}
