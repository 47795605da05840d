/*
 * Registers the scheme editors: the linear and cylinder Edit functions go to CLinearLocSetupDlg by
 * location type, while CSchemeSelectors and CHeadSphereEditors run their own Install.
 */
#include "SchemeHooks.h"

#include "location/schemes/CylinderDetailDlg.h"
#include "location/schemes/DetailedInfoDlg.h"
#include "location/schemes/HeadSphereEditors.h"
#include "location/schemes/SchemeSelectors.h"
#include "location/setup/LinearLocSetupDlg.h"

void InstallSchemeHooks()
{
    CSchemeSelectors::Install();
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_LINEAR, &CDetailedInfoDlg::Edit);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_CYLINDER, &CCylinderDetailDlg::Edit);
    CHeadSphereEditors::Install();
}
