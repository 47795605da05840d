// The coordinate-origin shift: three whole-millimetre shifts along X, Y and Z, shown and typed in
// the current length unit. The wording tells a scale shift (mode 0) from the shift of a zone's
// borders (1) or of its display (2). The caller sets the values and the enabled edits, runs the
// dialog and takes the three values back after OK.
#pragma once

#include "IdDialog.h"

#include "views/LengthUnits.h"

#include <cstdint>

class CShiftDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 228;

    explicit CShiftDlg(QWidget* parent = nullptr);

    // Sets the wording for mode 1 or 2; any other value leaves it as it was.
    void SetMode(int mode);
    void OnInitDialog() override;
    void OnOK() override;

    int32_t m_nShiftX = 0;
    int32_t m_nShiftY = 0;
    int32_t m_nShiftZ = 0;
    int32_t m_bEnableY = 1;
    int32_t m_bEnableZ = 0;
    int32_t m_nMode = 0;
    CLengthUnits m_Units;

private:
    CShownLengths m_Shown;
};
