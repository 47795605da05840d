// The way every scheme dialog is opened from the groups set-up: the dialog takes a copy of the group,
// is offered the set-up's pictures for its background, and gives the group back only on OK.
#pragma once

#include "LinearLocSetupDlg.h"

#include "location/Group.h"
#include "platform/MsgBox.h"

#include <QStringList>

#include <cstdint>
#include <vector>

// Dlg has TakeGroup(g, systemChannels), GiveGroup(g), DoModal() and the two picture pointers.
// withPictures false: the dialog opens without the background choice. IDOK or IDCANCEL.
template <class Dlg>
int RunSchemeDialog(CLinearLocSetupDlg& setup, CGroup& g, bool withPictures = true)
{
    Dlg dlg(&setup);
    dlg.TakeGroup(g, setup.m_Data.m_nSystemChannels);
    QStringList names;
    std::vector<uint32_t> ids;
    if (withPictures) {
        setup.PictureGroups(&names, &ids);
        dlg.m_pPictureNames = &names;
        dlg.m_pPictureIds = &ids;
    }
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    dlg.GiveGroup(g);
    return IDOK;
}
