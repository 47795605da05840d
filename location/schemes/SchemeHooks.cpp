#include "SchemeHooks.h"

#include "location/schemes/3DDetailesDlg.h"
#include "location/schemes/ConeDetailDlg.h"
#include "location/schemes/CylinderDetailDlg.h"
#include "location/schemes/DetailedInfoDlg.h"
#include "location/schemes/HeadSphereEditors.h"
#include "location/schemes/SchemeSelectors.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/Plane3Dlg.h"

namespace
{

// The volumetric scheme dialog for the groups it serves, the editor installed before for the others.
void InstallVolumeEditor(int type)
{
    auto other = CLinearLocSetupDlg::SetSchemeEditor(type, {});
    CLinearLocSetupDlg::SetSchemeEditor(type, [other](CLinearLocSetupDlg& setup, CGroup& g) {
        if (C3DDetailesDlg::Serves(g))
            return C3DDetailesDlg::Edit(setup, g);
        return other ? other(setup, g) : IDCANCEL;
    });
}

} // namespace

void InstallSchemeHooks()
{
    CSchemeSelectors::Install();
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_LINEAR, &CDetailedInfoDlg::Edit);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_CYLINDER, &CCylinderDetailDlg::Edit);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_PLANAR, &CPlane3Dlg::Edit);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_TANK_WALL, &CPlane3Dlg::Edit);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_PICTURE, &CPlane3Dlg::EditPicture);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_CONE, &CConeDetailDlg::Edit);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_VOLUME, &C3DDetailesDlg::Edit);
    // Before the sphere editors: they hand the arbitrary antenna on to the editor installed before.
    for (int type : {LOC_TYPE_CYLINDER, LOC_TYPE_PICTURE, LOC_TYPE_SPHERE})
        InstallVolumeEditor(type);
    CHeadSphereEditors::Install();
}
