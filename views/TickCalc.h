// The ticks and labels of an axis: positions in the strip's logical units and label texts, computed
// once per layout so that painting only draws what is stored. Linear axes step by a whole number
// of raw units, logarithmic axes by 1..9 per decade; labels show the raw value times the label
// factor with as many decimals as the values need, minutes or hours of a time axis, channel names,
// or an exponent form for large values on a Y axis.
#pragma once

#include "ViewRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// One tick: its logical position along the axis and its label (fixed 8-bit text field); a label
// whose first byte is 0 marks an unlabelled (minor) tick.
struct TAGTick {
    int32_t nPos;
    char szLabel[15];
};

class CTickCalc
{
public:
    // What the computation needs besides the axis state.
    struct SParams {
        int nDivisions = 5;          // divisions asked for (the divisor of the step)
        int nDecimals = 0;           // decimals of the raw unit
        double dLabelFactor = 1.0;   // raw units to displayed value
        double dTimeFactor = 1.0;    // seconds per raw unit of a time axis
        double dLogA = 0, dLogB = 0; // logarithmic mapping: position = A * log10(v) + B
        bool bXAxis = true;
        bool bChannelLabels = false;
        // Raw value (or mapped log position) to the logical position along the strip.
        std::function<int(int)> toLogical;
        // Display name of a zero-based channel index.
        std::function<QString(int)> channelName;
    };

    // The ticks of the axis state rec. On a linear axis the state's divisions are rewritten with
    // the count actually used. No ticks when the state's divisions are 0.
    static std::vector<TAGTick> Calc(TAGScaleData& rec, const SParams& p);

    // A value in the six-character exponent form: 2 000 000 -> "2.00E6", 12 345 678 -> "12.3E6",
    // 0.000123 -> "0.1E-3".
    static QString FormatExponent(double value, double factor);

    // The label text of a tick as stored.
    static QString Label(const TAGTick& tick);

    // Which labels an axis draws, given each label's extent along the axis (from, to) in tick
    // order: a label is drawn only when it keeps gap clear of every label drawn before it, so an
    // axis too short for all its labels shows fewer of them rather than overlapping ones.
    struct SExtent {
        double from, to;
    };
    static std::vector<bool> LabelsShown(const std::vector<SExtent>& extents, double gap);

private:
    // The decimals shown for a set of candidate values.
    static int ShownDecimals(const std::vector<double>& candidates, int decimals);
};
