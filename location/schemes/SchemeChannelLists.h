// What the channel selections of the vessel schemes share: a list box of the selected channels'
// names, a centre (pole) combo box over them, and the editing of a point list in the two-list
// channel dialog. Items carry the point's position in its list (the combos: position + 1, 0 for
// "none").
#pragma once

#include "location/LocRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QListWidget;
class QWidget;

class CSchemeChannelLists
{
public:
    // The display name of a channel, as the scheme lists show it.
    static QString ChannelName(int32_t channel);
    static void FillList(QListWidget* list, const std::vector<CLocalPoint>& points);
    // noneText empty: no "none" item. The centre becomes -1 when it is not among the points (the
    // "none" item, or nothing, stays selected).
    static void FillCentreCombo(QComboBox* combo, const std::vector<CLocalPoint>& points, int32_t& centre,
                                const QString& noneText);
    // The item data of the combo's current item; -1 when there is none.
    static int CurrentData(const QComboBox* combo);
    // Runs the two-list channel dialog on points with the offered channels; true (points replaced
    // by the selection, in its order) after OK.
    static bool EditList(std::vector<CLocalPoint>& points, const std::vector<CLocalPoint>& offered);
    // Every channel below channelCount not among the points, as points with all other fields 0.
    static std::vector<CLocalPoint> Unselected(const std::vector<CLocalPoint>& points, uint32_t channelCount);
};
