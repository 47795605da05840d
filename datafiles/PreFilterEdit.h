// The measurement pre-filter in the filtering parameters dialog: the new-measurement dialog edits
// it there (the pre-filter list, the pre-filter checks), the file-header dialog shows a file's
// pre-filter there locked. The conditions are the dialog's rows; the pre-filter's head keeps the
// row links, the keep-or-delete choice and the two checks.
#pragma once

#include "kernel/PreFilterRecord.h"

class CFilterDlgModel;
class QWidget;

class CPreFilterEdit
{
public:
    // The dialog's inputs from a pre-filter: the row links, the action, the two checks, and for
    // each used row its parameter and the texts of its bounds (read back unchanged).
    static void Preload(CFilterDlgModel& dlg, const TAGPreFilterData& filter);
    // The dialog's results into the pre-filter after OK; the head's other bytes stay.
    static void TakeBack(const CFilterDlgModel& dlg, TAGPreFilterData* filter);

    // Runs the dialog on a pre-filter; 1 when it ended with OK and the pre-filter was updated.
    static int Edit(QWidget* parent, TAGPreFilterData* filter);
    // Shows a stored file's pre-filter, locked; nothing is read back.
    static void Show(QWidget* parent, const TAGPreFilterData& filter);
};
