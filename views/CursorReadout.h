// The values under the cursor of a plot area, as the main frame's status bar shows them: pane 1
// the X value (time axes also as minutes and seconds or hours, minutes and seconds and, with a
// known measurement start, the clock time; channel names; lengths in the current unit), pane 2
// the Y value (an engineering exponent from a million on), pane 3 a value by graph type (the
// density cell or location bar under the cursor, the threshold being dragged, the second Y axis).
// Plain arithmetic and formatting, no windows.
#pragma once

#include "LocData.h"

#include <QString>

#include <cstdint>
#include <functional>

class CLengthUnits;

// One axis as the read-out needs it.
struct SReadoutAxis {
    int32_t nFrom = 0;
    int32_t nTo = 0;
    int32_t nUnits = 0; // axis units; 5 minutes
    int bLog = 0;
    int nDecimals = 0;
    double dLabelFactor = 1.0;
    double dTimeFactor = 1.0;
    double dLogA = 0, dLogB = 0;
    int bChannelLabels = 0;
    int bLengths = 0; // X axis: lengths along X; Y axis: lengths along Y
    int bTimeView = 0;
};

class CCursorReadout
{
public:
    // The X value under client column px of a client area w wide: time views in seconds, else
    // with the label factor and then the logarithm.
    static double CursorX(const SReadoutAxis& x, int px, int w);
    // The Y value under client row py of a client area h high: the logarithm, without the factor.
    static double CursorY(const SReadoutAxis& y, int py, int h);

    // Pane 1. clock: the measurement's start is known (start in seconds since 1970); channel
    // names by the 0-based channel.
    static QString Pane1(const SReadoutAxis& x, double value, bool clock, int64_t start,
                         const std::function<QString(int)>& channelName, CLengthUnits* units);
    // Pane 2. ampUnit non-zero (microvolts or dB of an oscillogram): two decimals.
    static QString Pane2(const SReadoutAxis& y, double value, int ampUnit, CLengthUnits* units);
    // Pane 3 of the density grid: the cell under (x, y); percent: the location settings' percent
    // option. A single blank outside the grid.
    static QString GridText(const CLocData& loc, double x, double y, bool percent, CLengthUnits* units);
    // Pane 3 of location bars at x (already divided by the X label factor); names: the location
    // amplitude, distance, speed and attenuation captions.
    static QString BarText(const CLocData& loc, double x, int variant, double labelFactorX,
                           const QString names[4], CLengthUnits* units);
    // Pane 3 with a second Y axis at client row py of a client area h high.
    static QString SecondYText(const SReadoutAxis& y2, int py, int h);
    // The clock suffix "  [ hh:mm:ss ]" of a time (seconds since 1970); empty before 1970.
    static QString ClockSuffix(int64_t seconds);
};
