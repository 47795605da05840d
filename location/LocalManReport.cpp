// CLocalMan, the services on the location as a whole: the location paragraph of the test
// protocol, the picture sections lit and put out by alarms, the report of the location-filtered
// files, and the display commands to every location window.
#include "LocalMan.h"

#include "CalibrSession.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "windows/WndStrings.h"

namespace
{

// A zone's name on one line.
QString OneLine(const TAGLocCritData& z)
{
    QString name = zk::zones::Name(z);
    // The pair goes first so that a Windows line end becomes one space: "A\r\nB" gives "A B",
    // where replacing single characters first would give two.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return name.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

constexpr uint8_t kLit = 255;
// A byLit of 16 or more counts as lit; 0 to 15 counts as dark.
constexpr uint8_t kLitFrom = 16;

} // namespace

// One count, noLeak flag and name list pass through every group in turn, so each group's text
// continues from what the groups before it left there. A null out still gets the count returned.
int CLocalMan::GetLocationReport(QString* out, int crlf) const
{
    using namespace locwnd;
    QString text;
    int count = 0, noLeak = 1;
    QStringList names;
    for (const auto& g : m_Groups)
        text += g->GetZoneReport(&count, &noLeak, &names, crlf);
    if (!out)
        return count;
    // Text gathered from the groups is dropped here; the no-defects message replaces it.
    if (count == 0) {
        *out = zk::LoadString(IDS_NO_DEFECTS);
        return 0;
    }
    const QString prefix = noLeak ? zk::LoadString(crlf ? IDS_NO_LEAK_CRLF : IDS_NO_LEAK_LF) : QString();
    QString summary = zk::LoadString(crlf ? IDS_SUMMARY_CRLF : IDS_SUMMARY_LF);
    // The texts are the program's own; the prefix and the count are arguments.
    summary.replace(QStringLiteral("%s"), prefix);
    // Filled after %s, so a %d inside the prefix would receive the count too.
    summary.replace(QStringLiteral("%d"), QString::number(count));
    *out = summary + text;
    return count;
}

// Action 0 only queries the zone, 1 lights it and -1 puts it out. Only a successful query returns
// 1; lighting and putting out return 0 even when they worked.
int CLocalMan::PictureSectionAction(int group, int section, QString* name, int* linkedGroup, int action)
{
    if (group < 0 || uint32_t(group) >= m_nGroups)
        return 0;
    CLGroup& g = *m_Groups[size_t(group)];
    TAGLocCritData* zones = section >= 0 ? g.GetZoneArray(section) : nullptr;
    TAGLocCritData* zone = zones ? zones + section : nullptr;
    if (action == 0) {
        if (!zone)
            return 0;
        if (linkedGroup)
            *linkedGroup = zone->nGroup;
        if (name)
            *name = OneLine(*zone);
        return 1;
    }
    // Section -2 with a non-zero action names no zone: the group itself must be a picture group,
    // and its views receive a null zone.
    if (section == -2) {
        if (IsPictureGroup(group))
            g.ExtinguishZone(nullptr);
        return 0;
    }
    if (!zone || !IsPictureGroup(zone->nGroup))
        return 0;
    CLGroup& picture = *m_Groups[size_t(zone->nGroup)];
    // Only a change of state reaches the picture. With byLit 0, action 1 sets 255 and lights the
    // zone; a second call finds 255 and does nothing until action -1 has set it back to 0.
    if (action == 1 && zone->byLit < kLitFrom) {
        zone->byLit = kLit;
        picture.LightZone(zone);
    } else if (action == -1 && zone->byLit >= kLitFrom) {
        zone->byLit = 0;
        picture.ExtinguishZone(zone);
    }
    return 0;
}

// Unlike PictureSectionAction, this neither tests nor changes byLit, so a repeated call lights the
// zone again.
void CLocalMan::LightPictureSection(int group, int section)
{
    if (group < 0 || uint32_t(group) >= m_nGroups)
        return;
    TAGLocCritData* zones = m_Groups[size_t(group)]->GetZoneArray(section);
    TAGLocCritData* zone = zones ? zones + section : nullptr;
    if (!zone)
        return;
    // Searching for the index instead of using nGroup directly means a link to no existing group
    // simply matches nothing.
    for (uint32_t i = 0; i < m_nGroups; ++i)
        if (IsPictureGroup(int(i)) && int32_t(i) == zone->nGroup) {
            m_Groups[i]->LightZone(zone);
            return;
        }
}

// On entry *section is the zone preselected for the dialog, on success the chosen one. When 0 is
// returned, none of the outputs has been written.
int CLocalMan::SelectPictureSections(int group, int* section, QString* name, int* linkedGroup)
{
    if (group < 0 || uint32_t(group) >= m_nGroups || !section)
        return 0;
    QStringList names;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < m_nGroups; ++i)
        if (IsPictureGroup(int(i))) {
            names.append(m_Groups[i]->GetName());
            // Runs parallel to names: if groups 0 and 2 are pictures, ids is {0, 2} and the second
            // name belongs to group 2.
            ids.push_back(i);
        }
    std::vector<TAGLocCritData> zones;
    m_Groups[size_t(group)]->GetZones(&zones);
    int chosen = *section, picture = -1;
    if (!m_Env.ChooseZone(zones, names, ids, &chosen, &picture) || chosen < 0 || size_t(chosen) >= zones.size())
        return 0;
    *section = chosen;
    if (name)
        *name = OneLine(zones[size_t(chosen)]);
    if (linkedGroup)
        *linkedGroup = picture;
    return 1;
}

void CLocalMan::ReportFilterFiles()
{
    // Nothing is reported while the data file is being reloaded.
    if (m_bReloading)
        return;
    QString text;
    for (const auto& g : m_Groups)
        if (g->IsFileWritten())
            text += g->GetFilteredFile() + QLatin1Char('\n');
    if (!text.isEmpty())
        CMsgMan::InfoMsg(zk::LoadString(locwnd::IDS_FILTER_FILES) + text);
}

void CLocalMan::UpdateWindows(int command)
{
    if (command < 1 || command > 5)
        return;
    for (CLocGroupViews* v : m_Views)
        if (v)
            v->ViewCommand(command);
    // The calibration's windows take none; the velocity measurement's take them as the groups'
    // 2-D windows do.
    if (!m_bVelOpen)
        return;
    // The cast gives null for a missing window or one without the interface, and such a window is
    // skipped.
    for (QObject* w : {m_pVelWnd.data(), m_pVelAttenWnd.data()})
        if (auto* d = dynamic_cast<IVelocityDisplay*>(w))
            d->ViewCommand(command);
}

int CLocalMan::FindGroupWindow(const void* window) const
{
    for (size_t i = 0; i < m_Views.size(); ++i)
        if (m_Views[i] && m_Views[i]->OwnsWindow(window))
            return int(i);
    // Without this test a null window would equal an unset velocity window pointer and be taken
    // for the entry m_nGroups.
    if (!window)
        return -1;
    // The calibration's windows and the velocity measurement's count as the entry after the last
    // group.
    if (m_bCalibrOpen && m_pCalibr && (window == m_pCalibr->WindowA() || window == m_pCalibr->WindowB()))
        return int(m_nGroups);
    if (m_bVelOpen && (window == static_cast<const void*>(m_pVelWnd.data()) ||
                       window == static_cast<const void*>(m_pVelAttenWnd.data())))
        return int(m_nGroups);
    return -1;
}

// ---- the picture group's side --------------------------------------------------------------------------

void CLGroup::LightZone(const TAGLocCritData* zone)
{
    if (m_pViews && zone)
        m_pViews->LightZone(zone);
}

// A null zone is passed on, unlike in LightZone, because section -2 of PictureSectionAction relies
// on it.
void CLGroup::ExtinguishZone(const TAGLocCritData* zone)
{
    if (m_pViews)
        m_pViews->ExtinguishZone(zone);
}
