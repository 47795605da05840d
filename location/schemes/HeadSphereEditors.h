// The openers of the head and sphere scheme dialogs: each copies the working record of the
// group into its dialog, runs it, and after OK writes the dialog's results back into the record
// (the location filter only when it was confirmed). Install() registers them with the set-up.
#pragma once

class CGroup;
class CLinearLocSetupDlg;

class CHeadSphereEditors
{
public:
    static void Install();

    // IDOK (the record rebuilt) or IDCANCEL (the record untouched).
    static int EditBottom(CLinearLocSetupDlg& setup, CGroup& g);
    // By the arrangement: 0 the sector dialog, 2 the combined dialog (with an arbitrary antenna the
    // editor installed before), any other code the cube dialog.
    static int EditSphere(CLinearLocSetupDlg& setup, CGroup& g);
    // The arbitrary arrangement with triangular or quadrangular zones.
    static int EditCombined(CLinearLocSetupDlg& setup, CGroup& g);
};
