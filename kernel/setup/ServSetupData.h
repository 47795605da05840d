// CServSetupData: the controllers dialog's working copy of the service-channel display records
// (24 per controller: twelve "ОШИБКА" and twelve "ТАЙМЕР" values) and the edits of the selected
// rows of the current controller. Nothing reaches the data manager before Apply or OK.
#pragma once

#include "kernel/DataMan.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CServSetupData
{
public:
    static constexpr int kRows = 24;

    std::vector<TAGServChannel> m_Records;
    uint32_t m_nCurrent = 0; // position of the current controller in the record array

    // The state the controls show for the selected rows: show 2 when the rows differ, the colour
    // 0 when they differ, K1 and K2 of the last selected row.
    struct SState {
        int show = 0;
        int text = 0;
        int block = 0;
        uint32_t colour = 0;
        QString k1, k2;
    };
    SState StateOf(const std::vector<int>& rows) const;

    TAGServChannel* Rec(int row);
    const TAGServChannel* Rec(int row) const;
    // Columns 1 to 4 of a row ("ТАЙМЕР" from row 12, the value number, K1, K2).
    QStringList RowTexts(int row) const;

    void SetShown(const std::vector<int>& rows, uint8_t shown);
    void SetText(const std::vector<int>& rows, int text);
    // Byte 1 of all 24 records of the current controller.
    void SetBlock(int block);
    // A K1 or K2 text (0 when it is not a number) into every selected row.
    void SetK(const std::vector<int>& rows, int which, const QString& text);
    void SetColour(const std::vector<int>& rows, uint32_t colour);

    // The item text of a controller list entry.
    static QString ControllerText(uint32_t id, int systemType, bool netModules);
    // The controller identifier of a list item's text: its second word read as a whole number
    // (0 when there is none).
    static uint32_t ControllerIdOfText(const QString& text);
};
