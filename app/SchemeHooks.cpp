#include "SchemeHooks.h"

#include "location/schemes/HeadSphereEditors.h"
#include "location/schemes/SchemeSelectors.h"

void InstallSchemeHooks()
{
    CSchemeSelectors::Install();
    CHeadSphereEditors::Install();
}
