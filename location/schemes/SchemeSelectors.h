// The channel selections of the vessel, sphere, head, cone, volumetric and zonal groups as the
// groups set-up runs them: each hands its dialog the group's sensors, and after OK rebuilds the
// group's sensor points from the dialog's result and clears what depended on the old sensors (the
// zones). Install() registers them with the set-up.
#pragma once

class CGroup;
class CLinearLocSetupDlg;

class CSchemeSelectors
{
public:
    static void Install();

    // Each returns IDOK (the record rebuilt) or IDCANCEL (the record untouched).
    static int SelectCylinder(CLinearLocSetupDlg& setup, CGroup& g);
    static int SelectSphere(CLinearLocSetupDlg& setup, CGroup& g);
    static int SelectBottom(CLinearLocSetupDlg& setup, CGroup& g);
    static int SelectCone(CLinearLocSetupDlg& setup, CGroup& g);
    static int SelectVolume(CLinearLocSetupDlg& setup, CGroup& g);

    // The sphere's image points after a new selection: placeholders of the sector sweep, or the
    // images of the cubic net for the sensors that exist; their number.
    static int AppendSphereImages(CGroup& g, int antennaChoice);
};
