// The set-up of one location zone, or of several selected zones at once ("Настройка локационного
// участка"): name and how it is shown, bounds, accumulation and accumulation-rate levels with
// their colours, the display points, the layer thickness and the display group, and the two
// coordinate shifts. It edits only its values (CLocCritValues); the zone list fills them before
// the run and writes them back after OK. A read-only run shows a zone without allowing changes.
#pragma once

#include "IdDialog.h"
#include "LocCritValues.h"

#include "views/LengthUnits.h"

class CLocCritDlg : public CIdDialog, public CLocCritValues
{
    Q_OBJECT
public:
    static constexpr int IDD = 188;

    explicit CLocCritDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void UpdateEnabled();
    // A level switch clicked (accumulation 0-2, rate 3-5) and a display switch (0-4).
    void OnLevelToggle(int which);
    void OnShowToggle(int which);
    // Arrows of a threshold (accumulation 0-2, rate 3-5); the upper arrow gives -1.
    void OnStep(int which, int delta);
    void OnColor(int which); // accumulation 0-2, rate 3-5
    void OnBoundShift();
    void OnDisplayShift();
    // The six colour swatches (a colour that differs between the zones is not painted).
    void UpdateSwatches();
    // The editable state of a field of a multi-zone run as focus comes and goes.
    void OnFieldFocus(int id, bool in);

    CLengthUnits m_Units;

    // The numeric edits in the order of the values' table.
    static const int kFieldIds[19];

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Exchange(bool save); // the switches, radios, group choice and threshold texts
};
