// CVelocityDlg: the settings of a velocity or distance measurement: the action, the time basis,
// the near and far sensor, the known distance (or velocity), the limits and bins of the histogram,
// the attenuation window, and the amplitude criterion and dead time of the hits; it also saves
// them to and loads them from .vfg files. Distances are shown and typed in the display length unit.
// It carries a CVelocitySettings in m_Set, which the
// location side fills before and reads after. Built in code.
#pragma once

#include "VelocitySettings.h"

#include "views/LengthUnits.h"

#include <QDialog>

class ICalibrEnv;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CVelocityDlg : public QDialog
{
    Q_OBJECT
public:
    CVelocityDlg(ICalibrEnv& env, QWidget* parent = nullptr);

    // Writes the settings to path without asking; 1 on success.
    int SaveVfgFile(const QString& path);
    // Reads a .vfg file (empty path: asks for one); keepName takes the path as the file name.
    bool LoadVfgFile(const QString& path, bool keepName);

    void done(int result) override;

    CVelocitySettings m_Set;

    // Controls, for tests.
    QButtonGroup* m_grpAction = nullptr;
    QButtonGroup* m_grpTimeRef = nullptr;
    QComboBox* m_pNearList = nullptr;
    QComboBox* m_pFarList = nullptr;
    QLineEdit* m_edKnown = nullptr;
    QLineEdit* m_edLow = nullptr;
    QLineEdit* m_edHigh = nullptr;
    QLineEdit* m_edBins = nullptr;
    QCheckBox* m_chkAtten = nullptr;
    QCheckBox* m_chkAmpCrit = nullptr;
    QLineEdit* m_edResidual = nullptr;
    QCheckBox* m_chkDeadTime = nullptr;
    QLineEdit* m_edDeadTime = nullptr;

protected:
    // The members into the controls each time the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    // Members into the controls (lists, labels, enables, caption).
    void ShowMembers();
    // Controls into the members; false (after a message) when a number is out of its range.
    bool ReadControls();
    void UpdateActionLabels();
    // The distance fields in the mode of the action member: the known distance of a velocity
    // measurement, or the limits of a distance measurement, shown in the display length unit
    // (the members stay in millimetres).
    void ShowLengths();
    QString LengthText(double mm) const;
    void OnSave();
    void OnLoad();
    void Modified() { m_Set.m_bModified = 1; }
    bool OnOK();

    ICalibrEnv& m_Env;
    QLabel* m_lblKnown = nullptr;
    QLabel* m_lblLow = nullptr;
    QLabel* m_lblHigh = nullptr;
    bool m_bFilling = false;
    CLengthUnits m_Units;
    int32_t m_nShownAction = -1; // the action the distance fields were shown for
};
