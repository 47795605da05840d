// Hands the location set-up the channel selections (and, as they come, the scheme dialogs) of the
// vessel, sphere, head, cone, volumetric and zonal groups.
#pragma once

void InstallSchemeHooks();
