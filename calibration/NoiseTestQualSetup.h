// The evaluation of the noise-level test: the level checks of the average signal level (ASL) and of
// its standard deviation (STD) with their minimum, maximum and spread, the outlier criteria, and the
// reference points and qualifying minima of the normalised quality value. Values change with their
// up-down controls in hundredths, each keeping its neighbours consistent (minimum below maximum,
// spread within them, threshold point below the second point); they may also be typed, and OK takes
// them as they are (the limits apply at the next opening). Works on a copy of the whole record.
#pragma once

#include "CalibrParams.h"

#include <QDialog>

class CUpDown;
class QCheckBox;
class QLineEdit;

class CNoiseTestQualSetup : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 221;
    static constexpr int SCALE = 100;
    static constexpr float LEVEL_HIGH = 100.0f;
    static constexpr float DELTA_LOW = 0.01f;
    static constexpr float ASL_LOW = 15.0f;
    static constexpr float STD_LOW = 0.3f;
    static constexpr float POINT_LOW = 0.5f;
    static constexpr float POINT_HIGH = 327.0f;
    static constexpr float DENOMINATOR_LOW = 1.2f;

    // The fourteen values, in the order of their controls.
    enum EValue {
        ASL_MIN,
        ASL_MAX,
        ASL_DELTA,
        STD_MIN,
        STD_MAX,
        STD_DELTA,
        ASL_THRESHOLD,
        ASL_SECOND,
        ASL_DENOMINATOR,
        STD_THRESHOLD,
        STD_SECOND,
        STD_DENOMINATOR,
        ASL_QUALMIN,
        STD_QUALMIN,
        VALUE_COUNT
    };
    // The eight check boxes of the two groups.
    enum ECheck {
        ASL_USE,
        ASL_USEMIN,
        ASL_USEMAX,
        ASL_USEDELTA,
        STD_USE,
        STD_USEMIN,
        STD_USEMAX,
        STD_USEDELTA,
        CHECK_COUNT
    };

    explicit CNoiseTestQualSetup(QWidget* parent = nullptr);

    void GetParams(TAGCalibrParams* p) const;
    // Brings the evaluation's values into their limits as the dialog opens.
    static void ClampParams(TAGCalibrParams& p);
    // A value's up-down position: int(100 v + 0.5).
    static int Position(double v);

    void OnInitDialog();
    void EnableControls();
    void SetupSpinners();
    void ShowChecks();
    void ShowValues();
    void OnClickedCheck(int check);
    void OnSpin(int value, int pos);
    void OnOK();

    TAGCalibrParams m_Params{};

    QCheckBox* m_chk[CHECK_COUNT] = {};   // 1114, 1115, 1117, 1122, 1126, 1127, 1128, 1129
    QCheckBox* m_chkThreeSigma = nullptr; // 1112
    QCheckBox* m_chkChauvenet = nullptr;  // 1113
    // 1123, 1124, 1125, 1130, 1131, 1132, 1133, 1134, 1135, 1138, 1139, 1140, 1136, 1141
    QLineEdit* m_ed[VALUE_COUNT] = {};
    // 1449, 1450, 1451, 1452, 1453, 1454, 1455, 1456, 1457, 1460, 1461, 1462, 1458, 1463
    CUpDown* m_sp[VALUE_COUNT] = {};

protected:
    void showEvent(QShowEvent* event) override;

private:
    float* Field(int value);
    int32_t* Flag(int check);
    // The edit's value in hundredths.
    int EditPosition(int value) const;
    void SetValue(int value, int pos);

    bool m_bInitDone = false;
};
