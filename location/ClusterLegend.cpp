/*
 * Keeps one record, filled with defaults at the first call.
 */
#include "ClusterLegend.h"

TAGClusterLegend& ProgramClusterLegend()
{
    static TAGClusterLegend record = CClusterParams::Defaults();
    return record;
}
