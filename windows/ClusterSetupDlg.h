// Settings of the cluster maps: how the count of a cell is expressed, the bounds and colours of the
// five count intervals and of the five location-amplitude intervals, and the cell size. The bounds
// change only through their spin controls, which keep them strictly ascending within 1 to 1000000;
// the sizes are shown and typed in the current length unit and kept in mm.
#pragma once

#include "views/ClusterParams.h"

#include "views/LengthUnits.h"

#include <QDialog>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CClusterSetupDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 218;

    explicit CClusterSetupDlg(QWidget* parent = nullptr);

    void SetParams(const TAGClusterParams& params);
    // The bounds as the spins left them, the colours, sizes and count mode.
    void GetParams(TAGClusterParams& params) const;

    void OnInitDialog();
    void OnOK();
    void OnModeClicked();
    // A spin step of count bound k (0 to 3) or amplitude bound k; refused steps change nothing.
    void OnCountSpin(int k, int steps);
    void OnAmpSpin(int k, int steps);
    void OnColorButton(int index); // 0-4 count intervals, 5-9 amplitude intervals

    // Values.
    int32_t m_nCountShown[9] = {};
    int32_t m_nAmpShown[8] = {};
    int32_t m_nWidthY = 200;
    int32_t m_nLengthX = 200;
    int32_t m_nHeightZ = 200;
    int32_t m_nCountMode = 0;
    int32_t m_nCountBounds[4] = {};
    int32_t m_nAmpBounds[4] = {};
    int32_t m_crCount[5] = {};
    int32_t m_crAmp[5] = {};

    // Controls.
    QButtonGroup* m_grpMode = nullptr; // 1019, 1020, 1088
    QRadioButton* m_radMode[3] = {};
    QLineEdit* m_edCountFrom[5] = {};  // 1311, 1313, 1315, 1317, 1319
    QSpinBox* m_spCount[4] = {};       // 1312... with 1380, 1382, 1383, 1384
    QLineEdit* m_edAmpFrom[4] = {};    // 1322, 1324, 1326, 1328 (interval 2 to 5)
    QSpinBox* m_spAmp[4] = {};         // 1321... with 1381, 1385, 1386, 1387
    QFrame* m_swatch[10] = {};         // 1031 to 1040
    QPushButton* m_btnColor[10] = {};  // 1368 to 1377
    QLabel* m_lblCountCaption[5] = {}; // 1021 to 1025
    QLineEdit* m_edLengthX = nullptr;  // 1219
    QLineEdit* m_edWidthY = nullptr;   // 1220
    QLineEdit* m_edHeightZ = nullptr;  // 153
    QGroupBox* m_grpSize = nullptr;    // 28214
    CLengthUnits m_Units;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowValues();
    void SetCountCaptions();
    void PaintSwatches();

    bool m_bInitDone = false;
};
