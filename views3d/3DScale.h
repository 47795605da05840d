// One axis of a 3-D plot: its settings in the axis state record shared with the 2-D axes, the
// factor that turns stored values into shown ones, the decimals of its labels, the logarithmic
// mapping factors and the options the axis dialog and the renderer read. Not a window: the plot
// window reads the ranges and is told of changes.
#pragma once

#include "views/ViewRecords.h"

#include <cstdint>

class C3DGraphModel;
class CKernel;
class QWidget;

class C3DScale
{
public:
    explicit C3DScale(int axisIndex, CKernel* kernel = nullptr);

    TAGScaleData m_Data{};
    C3DGraphModel* m_pOwner = nullptr;
    CKernel* m_pKernel = nullptr;
    double m_dValueScale = 1.0; // stored value = shown value / value scale
    double m_dTimeScale = 1.0;
    int32_t m_nDecimals = 0;
    double m_dLogA = 0; // v' = log10(v) * a + b maps [min, max] logarithmically onto itself
    double m_dLogB = 0;
    int32_t m_bLengthAxis = 0;
    int32_t m_nAxis = 0;     // 0 X, 1 Y, 2 Z
    int32_t m_nAxisKind = 0; // 3 offers normalisation, 6 makes the range read-only
    int32_t m_bLogAllowed = 0;

    void GetScaleData(TAGScaleData* out) const;
    // Applies a record from the axis dialog, a page restore (fromDialog TRUE) or a restart.
    // False when the record is refused (it may have been corrected in place).
    bool SetScaleData(TAGScaleData& data, int fromDialog);
    // The check shared with the 2-D axes: message 10006 for a range that does not increase,
    // 10027 for a scrolled axis with an interval below 2; divisions are fitted to the range.
    static bool ValidateScaleData(TAGScaleData& data);

    void SetMin(int32_t value);
    void SetMax(int32_t value);
    void SetAuto(int32_t flag) { m_Data.bAuto = flag; }
    void SetRestartFlag(int32_t flag) { m_Data.bAutoDivisions = flag; }
    void SetLogAllowed(int32_t flag) { m_bLogAllowed = flag; }
    void SetAxisKind(int32_t kind) { m_nAxisKind = kind; }
    // Both colours from the kernel's display colours; the owner is redrawn.
    void ResetColors();
    // Decimals, value scale and options of the axis for a hit parameter.
    void SetupForParameter(int parameter, int isX);

    bool IsShown() const { return m_Data.bVisible != 0; }
    bool IsLog() const { return m_Data.bLog != 0; }
    bool IsNormalised() const { return (m_Data.wNormalise & 0xFFFF) != 0; }

    // The axis dialog for this axis, run modally: an accepted record is applied as from the
    // dialog; the owner is redrawn afterwards. With plot (the window the axis belongs to) the
    // dialog ends when the plot goes while it is open, and nothing of the axis is touched then.
    void ShowSetupDialog(QWidget* plot = nullptr);

    // Recomputes the logarithmic factors of rec (a logarithmic minimum below 1 is raised to 1).
    void ComputeLogFactors(TAGScaleData& rec);
};
