// The location filter of one location group: the parametric gate under which location runs, the
// conditions a located event must meet to be kept (amplitude criterion, location-amplitude
// difference, arrival-time difference, dead time), coordinate intervals that drop the events
// inside or outside them, and the location-filtered data file. The dialog edits only its members;
// the caller copies a group's settings in, runs it and copies them back after OK. Limits are held
// in millimetres and shown in the current length unit.
#pragma once

#include "IdDialog.h"

#include "views/LengthUnits.h"

#include <QString>

#include <cstdint>

class CLocFilterDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 200;
    static constexpr int IDC_OK = 1;

    explicit CLocFilterDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    // Controls to members (false at the first refused field) or back.
    bool DoDataExchange(bool save);
    // Empties the length-unit registration lists (a caller that runs the object again).
    void ClearUnitLists();

    QString m_strGroupName;
    int32_t m_nAxes = 2; // 0 none (zonal, calibration), 1 X, 2 X and Y, 3 X, Y and Z
    QString m_strFilteredFile;
    int32_t m_bSaveFiltered = 0;
    int32_t m_bKeepUnlocated = 0;
    int32_t m_bAmpCriterion = 0;
    int32_t m_bAmpDifference = 0;
    int32_t m_bTimeDifference = 0;
    int32_t m_bDeadTime = 0;
    int32_t m_bParamGate = 0;
    int32_t m_nGateMode = 0;
    int32_t m_nCoordAction = -1;
    int32_t m_nAmpCriterionTol = 0;
    uint32_t m_nAmpDifference = 0;
    uint32_t m_nTimeDifference = 0;
    uint32_t m_nDeadTime = 0;
    int32_t m_nGateFrom = 0;
    int32_t m_nGateTo = 0;
    int32_t m_nGateInput = -1;
    int32_t m_nGateChannel = 0;
    uint32_t m_nChannels = 0;
    int32_t m_bFilterX = 0, m_bFilterY = 0, m_bFilterZ = 0;
    int32_t m_nXLow = 0, m_nXHigh = 0, m_nYLow = 0, m_nYHigh = 0, m_nZLow = 0, m_nZHigh = 0;
    CLengthUnits m_Units;

    // The file name completed with the data extension when it has none (or a bare dot).
    static QString CompleteFileName(const QString& name, const QString& extension);

private:
    void OnCheck(int id);
    CShownLengths m_Shown;
    void UpdateDependents();
};
