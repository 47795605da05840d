/*
 * Carries a pre-filter record into the filter dialog and back. Edit and Show set the dialog's mode
 * and then let Preload fill its inputs. After OK, Edit has TakeBack write the results into the
 * same record, while Show ignores how the dialog ended.
 */
#include "PreFilterEdit.h"

#include "FilterDlg.h"

#include "platform/MsgBox.h"

#include <cstring>

void CPreFilterEdit::Preload(CFilterDlgModel& dlg, const TAGPreFilterData& filter)
{
    for (int k = 0; k < 3; ++k)
        dlg.m_nRowLink[k] = filter.nLink[k + 1] != 0 ? 1 : 0;
    dlg.m_nKeepMatching = filter.nAction != 0 ? 1 : 0;
    // Just the low byte counts, because byte 1 carries the mark that TakeBack sets: 0x0100 leaves
    // this check clear.
    dlg.m_bNoSaveDeleted = (filter.nFileFlag & 0xFF) != 0 ? 1 : 0;
    dlg.m_bNoProcessDeleted = filter.nDisplayFlag != 0 ? 1 : 0;
    for (int r = 0; r < 4; ++r) {
        const TAGFilterCond& c = filter.Cond[r];
        if (!c.bUse)
            continue;
        dlg.m_nPresetParam[r] = c.nParam + 1;
        for (int k = 0; k < 3; ++k) {
            // Bit 0 marks a lower bound and bit 1 an upper one: 1 fills the minimum text alone, 3
            // fills both.
            if (c.nBounds[k] & 1)
                dlg.m_strMin[r][k] = CFilterDlgModel::BoundText(c.dMin[k]);
            if (c.nBounds[k] & 2)
                dlg.m_strMax[r][k] = CFilterDlgModel::BoundText(c.dMax[k]);
        }
    }
}

void CPreFilterEdit::TakeBack(const CFilterDlgModel& dlg, TAGPreFilterData* filter)
{
    if (!filter)
        return;
    // nLink[0] is not taken from the dialog and keeps its value.
    for (int k = 0; k < 3; ++k)
        filter->nLink[k + 1] = uint32_t(dlg.m_nRowLink[k]);
    filter->nAction = dlg.IsDeleteMode() ? 0 : 1;
    // Byte 0: do not save the deleted hits; byte 1: the editor has set the pre-filter; bytes 2
    // and 3 stay.
    filter->nFileFlag = (filter->nFileFlag & 0xFFFF0000u) | 0x100u | (dlg.m_bNoSaveDeleted ? 1u : 0u);
    filter->nDisplayFlag = uint32_t(dlg.m_bNoProcessDeleted);
    dlg.GetRows(filter->Cond, dlg.GetRowsSize());
}

int CPreFilterEdit::Edit(QWidget* parent, TAGPreFilterData* filter)
{
    if (!filter)
        return 0;
    CFilterDlg dlg(parent);
    dlg.m_Data.SetDataInfo(CFilterDlgModel::USE_PREFILTER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    dlg.m_Data.m_bPreFilter = 1;
    dlg.m_Data.m_bLocked = 0;
    Preload(dlg.m_Data, *filter);
    // Any ending but OK leaves the caller's record untouched.
    if (dlg.DoModal() != IDOK)
        return 0;
    TakeBack(dlg.m_Data, filter);
    return 1;
}

void CPreFilterEdit::Show(QWidget* parent, const TAGPreFilterData& filter)
{
    CFilterDlg dlg(parent);
    dlg.m_Data.SetDataInfo(CFilterDlgModel::USE_PREFILTER_SHOWN, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    dlg.m_Data.m_bPreFilter = 0;
    dlg.m_Data.m_bLocked = 1;
    Preload(dlg.m_Data, filter);
    dlg.DoModal();
}
