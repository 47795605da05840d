/*
 * Fills the list box and the centre combo of a scheme dialog from a vector of points and runs the
 * dialog that edits such a vector. Items refer back to their points by index rather than by
 * channel, so the link survives sorting but not a change of the vector: after EditList returns
 * true, the lists have to be filled again.
 */
#include "SchemeChannelLists.h"

#include "SchemeStrings.h"
#include "VesselChannelSets.h"

#include "common/ModuleStrings.h"
#include "location/setup/SelectChannelsDlg.h"
#include "location/setup/SetupEnv.h"

#include <QComboBox>
#include <QListWidget>

QString CSchemeChannelLists::ChannelName(int32_t channel)
{
    return QString(zk::LoadString(schemes::IDS_ITEM))
        .replace(QStringLiteral("%s"), SetupEnv().ChanName(uint32_t(channel)));
}

void CSchemeChannelLists::FillList(QListWidget* list, const std::vector<CLocalPoint>& points)
{
    list->clear();
    for (size_t i = 0; i < points.size(); ++i) {
        auto* item = new QListWidgetItem(ChannelName(points[i].nChannel));
        item->setData(Qt::UserRole, int(i));
        list->addItem(item);
    }
}

void CSchemeChannelLists::FillCentreCombo(QComboBox* combo, const std::vector<CLocalPoint>& points, int32_t& centre,
                                          const QString& noneText)
{
    combo->clear();
    combo->setCurrentIndex(-1);
    if (!noneText.isEmpty()) {
        combo->addItem(noneText, 0);
        combo->setCurrentIndex(0);
    }
    // Sorted like the list boxes: by name, each item keeping its position + 1.
    std::vector<std::pair<QString, int>> items;
    for (size_t i = 0; i < points.size(); ++i)
        items.emplace_back(ChannelName(points[i].nChannel), int(i) + 1);
    // The sort is stable, so channels with equal names keep the order they have in points.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool found = false;
    for (const auto& [text, data] : items) {
        combo->addItem(text, data);
        // Undoes the + 1 of the item data. If the centre's channel occurs twice, the first item in
        // name order is chosen.
        if (points[size_t(data - 1)].nChannel == centre && !found) {
            combo->setCurrentIndex(combo->count() - 1);
            found = true;
        }
    }
    if (!found) {
        centre = -1;
        // Nothing chosen shows as nothing (the first item added would show as the choice).
        if (noneText.isEmpty())
            combo->setCurrentIndex(-1);
    }
}

int CSchemeChannelLists::CurrentData(const QComboBox* combo)
{
    // The -1 keeps "no current item" apart from the "none" item, whose data is 0.
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

bool CSchemeChannelLists::EditList(std::vector<CLocalPoint>& points, const std::vector<CLocalPoint>& offered)
{
    CSelectChannelsDlg dlg(nullptr);
    dlg.m_aSelected = points;
    dlg.m_aAvail = offered;
    if (dlg.DoModal() != IDOK)
        return false;
    // Written after OK alone, so a cancelled dialog leaves the caller's points as they were.
    points = dlg.m_aSelected;
    return true;
}

std::vector<CLocalPoint> CSchemeChannelLists::Unselected(const std::vector<CLocalPoint>& points, uint32_t channelCount)
{
    std::vector<CLocalPoint> out;
    // Runs upwards, so the result is in ascending channel order; with channelCount 0 it is empty.
    for (uint32_t c = 0; c < channelCount; ++c)
        if (!CVesselChannelSets::Contains(points, int32_t(c)))
            out.push_back({int32_t(c), 0, 0, 0, 0});
    return out;
}
