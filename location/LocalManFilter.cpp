// CLocalMan, the location filter of one group: its settings edited in the filter dialog, the
// groups restarted, and the open data file run through the location again.
#include "LocalMan.h"

int CLocalMan::EditLocFilter(int index, QString* fileName)
{
    // The calibration group's filter belongs to the calibration.
    if (index >= 0 && uint32_t(index) == m_nGroups && m_bCalibrOpen)
        return EditCalibrFilter(fileName);
    if (index < 0 || uint32_t(index) >= m_nGroups)
        return 0;
    CLGroup& g = *m_Groups[size_t(index)];
    CGroup r;
    g.GiveSettings(r);
    const int type = g.GetType();
    const int axes = type == LOC_TYPE_LINEAR ? 1 : type == LOC_TYPE_VOLUME ? 3 : type == LOC_TYPE_ZONAL ? 0 : 2;
    if (axes != 3)
        r.m_aCoordFilter[7] = r.m_aCoordFilter[8] = 0;
    // A selection drawn in this group's window gives the X and Y bounds.
    SLocRect rect;
    if (m_Env.RecordedSelection(&rect) == index + 1) {
        r.m_aCoordFilter[3] = rect.left;
        r.m_aCoordFilter[5] = rect.bottom;
        r.m_aCoordFilter[4] = rect.right;
        r.m_aCoordFilter[6] = rect.top;
    }
    // The kernel's notices are served while the dialog is open: a channel-count change answered
    // «Нет» there closes the location and destroys its groups, this one with them. Nothing is
    // applied then.
    const uint32_t serial = m_nLocSerial;
    if (m_Env.RunLocFilterDialog(r, axes) != 1 || serial != m_nLocSerial)
        return 0;
    if (axes != 3)
        r.m_aCoordFilter[7] = r.m_aCoordFilter[8] = 0;
    g.TakeSettings(r);
    g.CalculateAll();
    if (m_nLocChannels)
        g.UpdateMaxChan(m_nLocChannels);
    m_bLocModified = 1;
    RestartGroups();
    if (!m_Env.ReloadDataFile(r.m_bParamGate ? 1 : 0))
        return 0;
    if (fileName)
        *fileName = r.m_strFilteredFile;
    return r.m_bSaveFiltered;
}
