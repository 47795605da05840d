#include "TextColumnsData.h"

#include "SysSetupIds.h"

#include "common/ModuleStrings.h"

namespace
{
struct SRow {
    uint32_t text;
    int word;
};
constexpr SRow kRowTable[CTextColumnsData::kRows] = {
    {21082, 1},
    {91, 2},
    {94, 3},
    {95, 4},
    {21083, 5},
    {21001, 6},
    {21004, 7},
    {21032, 27},
    {21002, 8},
    {21005, 9},
    {21216, 10},
    {21090, 11},
    {zk::syssetup::IDS_LN_AMP_COUNTS, 26},
    {21015, 12},
    {21016, 13},
    {21017, 14},
    {21018, 15},
    {21014, 16},
    {21024, 17},
    {21012, 18},
    {21085, 19},
    {21105, 20},
    {21095, 21},
    {21096, 22},
    {21097, 23},
    {21098, 24},
    {21099, 25},
    {21222, 28},
};
constexpr int kFrequencyRow = 20;
} // namespace

QStringList CTextColumnsData::RowTexts(int systemType)
{
    QStringList l;
    for (int r = 0; r < kRows; ++r) {
        const bool frequency = r == kFrequencyRow && (systemType == 6 || systemType == 7);
        l << zk::LoadString(frequency ? 21087 : kRowTable[r].text);
    }
    return l;
}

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
            int32_t& word = e.Page[kGroups[l]].bItem[WordOfRow(r) - 1];
            word = int32_t((uint32_t(word) & 0xFFFF0000u) | (m_Checks[size_t(l)][size_t(r)] ? 1u : 0u));
        }
}
