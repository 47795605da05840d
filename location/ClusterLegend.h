// The program's one record of cluster-map settings (the cluster legend of the location windows):
// the location settings file reads it and the location set-up edits it; the record's layout
// belongs to the criteria and windows.
#pragma once

#include "windows/ClusterParams.h"

using TAGClusterLegend = TAGClusterParams;

// The program's record, with the defaults until a location settings file or the set-up changes it.
// Used on the program's main thread only.
TAGClusterLegend& ProgramClusterLegend();
