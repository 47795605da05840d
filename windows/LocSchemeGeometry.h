// How a location map lays out the scheme of each location type: the plot's graph type and
// variant, the plotted extents and origins, the axis divisions and the margin. Plain arithmetic,
// applied by C2DLocalWnd::SetupScheme.
#pragma once

#include <cstdint>

class CLocSchemeGeometry
{
public:
    // Scheme kinds (the location type codes; -1 the velocity measurement's distance histograms).
    enum { LINEAR = 0, PLANAR = 1, CYLINDER = 2, SPHERE = 3, HEAD = 4, PICTURE = 7, CONE = 8, TANK = 9, VELOCITY = -1 };

    // In: the window's members and the set-up's variant code.
    int nKind = 0;
    int nH = 0, nV = 0;  // horizontal and vertical extent, mm
    int nR1 = 0, nR2 = 0; // ring values
    unsigned nBars = 0;
    int nMargin = 0;
    int nVariant = 0;
    int nVariantCode = 0;
    int nTimeScale = 0;
    // Out (unchanged for an unknown kind).
    int nGraphType = -1; // -1: the plot keeps its type
    int nGraphVariant = 0;
    int nOx = 0, nOy = 0;
    int nDivX = 0, nDivY = 0; // 0: the axis keeps its divisions
    bool bBars = false;       // location bars instead of the density grid
    bool bPicture = false;    // background colour from the margin, grids and strips off
    bool bGreyOnReset = false;

    // Applies the kind's rule to the members above.
    void Compute();

    // The smallest integer not below pi * x.
    static int PiCeil(int x);
};
