// The print settings of the window printing: windows per sheet, copies, header and footer lines,
// the windows that can be printed and those chosen, and the channels offered. The main frame fills
// a record before the print settings dialog and takes it back after OK; it lives in memory only.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CMyWnd;

struct TAGPrintData {
    int32_t bConfirmed = 0; // set by the dialog's OK
    int32_t nPerPage = 1;   // graphs per sheet: 1, 2 or 4
    int32_t nCopies = 1;    // 1 to 99
    int32_t bPause = 0;     // pause after each sheet
    int32_t bColor = 0;     // 1 colour, 0 black and white
    QString strHeader;      // the header line of every sheet
    QString strFooter;      // the footer line of every sheet
    QStringList arrNames;   // names of all graphs that can be printed (window titles)
    // On input the window of each name (same index); after OK the chosen windows in print order,
    // the remaining entries null.
    std::vector<CMyWnd*> arrWindows;
    std::vector<uint16_t> arrLineStyles; // per channel; set to 0 for every listed channel
    std::vector<uint8_t> arrLineValues;  // per channel, sized with the line styles
    std::vector<uint32_t> arrChannels;   // per channel: non-zero when the channel is offered
    QStringList arrChosen;               // names of the chosen graphs in print order

    // A deep copy of every field.
    void Copy(const TAGPrintData& other);
};
