// The cluster-map settings of the location windows: one record for the whole program, shared by
// every location group and window, edited with the location set-up and stored in location
// settings files.
#pragma once

#include <cstdint>

struct TAGClusterParams {
    int32_t crCount[5];     // colours (0x00BBGGRR) of count intervals 1 to 5
    int32_t nClusterX;      // cell size along X, mm
    int32_t crAmp[5];       // colours of location-amplitude intervals 1 to 5
    int32_t nClusterY;      // cell size along Y, mm
    int32_t nCountBound[4]; // upper bounds of count intervals 1 to 4
    int32_t nAmpBound[4];   // upper bounds of amplitude intervals 1 to 4, dB
    int32_t nClusterZ;      // cell size along Z, mm (3-D views)
    int32_t nCountMode;     // 0 events in the cell; 1 per cent of all located; 2 per cent of the fullest cell

    // The program's defaults.
    static TAGClusterParams Defaults();
    // The one record of the program.
    static TAGClusterParams& Program();
};

// The location set-up calls the same record the cluster legend.
using TAGClusterLegend = TAGClusterParams;
