// What the print settings dialog decides, without its widgets: the graphs not chosen (kept sorted
// by name) and the graphs chosen (in the order of choice), each carrying its index in the print
// record; moving graphs between the two; the buttons' states; and the record the dialog hands back
// on OK.
#pragma once

#include "PrintData.h"

#include <QString>

#include <vector>

class CPrintSetupModel
{
public:
    struct SItem {
        QString strText;
        int nIndex = -1; // index in the record's graph names and windows
    };

    // Takes a copy of the record: every graph name goes to the existing list; each remembered
    // chosen name moves the first existing graph of exactly that name to the chosen list. The line
    // styles and values are sized to the channels and every offered channel's style set to 0.
    void SetPrintData(const TAGPrintData& data);
    // The record after OK: confirmed, copies and pause, header and footer, the chosen names in
    // order and their windows at the same positions, the other window entries null.
    TAGPrintData Result(int copies, int pause, const QString& header, const QString& footer) const;

    const std::vector<SItem>& Existing() const { return m_arExisting; }
    const std::vector<SItem>& Chosen() const { return m_arChosen; }
    // Moving one graph (by its row in the list it leaves), or all of them.
    bool ChooseRow(int row);
    bool UnchooseRow(int row);
    void ChooseAll();
    void UnchooseAll();

    bool CanChoose() const { return !m_arExisting.empty(); }
    bool CanUnchoose() const { return !m_arChosen.empty(); }
    bool CanConfirm() const { return !m_arChosen.empty(); }

    TAGPrintData m_Data;

private:
    // Adds an item to the existing list at its sorted place.
    void InsertExisting(const SItem& item);

    std::vector<SItem> m_arExisting;
    std::vector<SItem> m_arChosen;
};
