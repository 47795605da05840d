// How a group's set-up record travels into the location filter and additional options dialogs of
// its scheme dialog and back: the filter bundle (with the number of axes and the system's channel
// count), the reduced filter of the zonal scheme, and the options bundle (the amplitude-window mode
// exchanged between the record's order, 1 mean and 0 largest, and the dialog's, 0 mean and 1
// largest; the burst-filter switch in the last word of the burst-filter block).
#pragma once

class CAmpLocWndDlg;
class CGroup;
class CLocFilterDlg;

#include <cstdint>

class CSchemeBundles
{
public:
    static void FillFilter(CLocFilterDlg& dlg, const CGroup& g, int axes, uint32_t systemChannels);
    static void TakeFilter(const CLocFilterDlg& dlg, CGroup& g);
    static void FillZonalFilter(CLocFilterDlg& dlg, const CGroup& g);
    static void TakeZonalFilter(const CLocFilterDlg& dlg, CGroup& g);
    static void FillOptions(CAmpLocWndDlg& dlg, const CGroup& g);
    static void TakeOptions(const CAmpLocWndDlg& dlg, CGroup& g);
};
