// CTextColumnsData: the text view page's two column lists as data: the 28 rows in the order of the
// text views, the record word of each row, the row texts (the frequency row named for the system
// type), and the shown flags read from and written into the low halves of the words of export
// groups 5 (filter window) and 6 (synchronised view). The high halves hold the views' own column
// widths and are never touched here.
#pragma once

#include "kernel/hardware/HardBlocks.h"

#include <QStringList>

#include <array>
#include <cstdint>

class CTextColumnsData
{
public:
    static constexpr int kRows = 28;
    static constexpr int kGroups[2] = {5, 6};

    static QStringList RowTexts(int systemType);
    // The record word of a row (1 to 28).
    static int WordOfRow(int row);

    void FromRecord(const TAGExportData& e);
    void ToRecord(TAGExportData& e) const;

    std::array<std::array<bool, kRows>, 2> m_Checks{};
};
