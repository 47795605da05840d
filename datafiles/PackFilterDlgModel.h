// The values and rules of the burst-filter parameters dialog "Параметры пачки импульсов АЭ",
// without widgets. It edits one TAGPackFilterData: in time mode for the filtering dialog, in
// distance mode (the duration is then a length in millimetres) for the location options. The
// dialog window (CPackFilterDlg) shows this state and passes the operator's actions here.
#pragma once

#include "FilterRecords.h"

#include "platform/MsgBox.h"
#include "platform/Win.h"
#include "views/LengthUnits.h"

#include <QString>

#include <map>
#include <vector>

class CKernel;

class CPackFilterDlgModel
{
public:
    // ---- Control ids ----------------------------------------------------------------------
    static constexpr int IDC_START_AMP = 1443;
    static constexpr int IDC_CHAN_LIST = 1444;
    static constexpr int IDC_DURATION = 1445;
    static constexpr int IDC_DEAD_TIME = 1446;
    static constexpr int IDC_DELETE = 1170; // action radios, shown only
    static constexpr int IDC_KEEP = 1171;
    static constexpr int IDC_ANY_CHAN = 1447; // start-channel radios
    static constexpr int IDC_LIST_CHAN = 1166;
    static constexpr int IDC_MEMBER[4] = {1448, 1449, 1450, 1451};
    static constexpr int IDC_DURATION_LABEL = 1456;
    static constexpr int IDC_DEAD_TIME_LABEL = 1455;
    static constexpr int IDC_START_AMP_LABEL = 1075;
    static constexpr int IDC_START_CHAN_GROUP = 1074;
    static constexpr int IDC_LIST_HINT = 1073;

    CPackFilterDlgModel();

    // ---- Members ----------------------------------------------------------------------------
    uint32_t m_nStartAmp = 0;
    QString m_strChanList;
    uint32_t m_nDeadTime = 0;
    uint32_t m_nDuration = 0; // microseconds; in distance mode millimetres
    int m_nAction = -1;       // 0 delete, 1 keep the burst's hits (the filter's action)
    int m_nMemberMode = -1;
    int m_nStartMode = -1;
    int m_bLargestDistance = 0; // distance mode: the duration is the largest sensor distance
    int m_bStartAmpOption = 0;  // distance mode: the start amplitude applies
    int m_bTimeMode = 1;
    uint32_t m_nLeastLength = 0; // distance mode: least acceptable length, mm
    TAGPackFilterData m_PackData;
    std::vector<UINT> m_arrChan1, m_arrChan2, m_arrChan3;
    QString m_strSep;
    CLengthUnits m_LengthUnits;
    CKernel* m_pKernel = nullptr; // the program's kernel unless a caller sets another

    // The texts of the number fields (the duration in the current length unit in distance mode).
    QString m_strStartAmp, m_strDeadTime, m_strDuration;

    // ---- Interface ---------------------------------------------------------------------------
    void SetParams(const TAGPackFilterData& block, const std::vector<UINT>* list1,
                   const std::vector<UINT>* list2, const std::vector<UINT>* list3, const char* separator);
    void GetParams(TAGPackFilterData* block) const;

    // Opening: the texts of the number fields, the hidden, enabled and relabelled controls.
    void OnInitDialog();
    bool IsEnabled(int id) const;
    bool IsHidden(int id) const { return m_Hidden.count(id) != 0; }
    QString DurationLabel() const { return m_strDurationLabel; }

    // A start-channel radio chosen (m_nStartMode already set).
    void OnStartChanMode();
    // The channel list as typed: the text rebuilt with only the characters it may hold, *cursor
    // moved back for each character dropped before it; returns the number dropped (each beeps).
    int CleanChanList(const QString& typed, QString* cleaned, int* cursor) const;
    // OK: 1 when the dialog closes, else *focus names the field to focus (0 none).
    int OnOK(int* focus);

private:
    // The separator character the list may hold besides '-', ':' and ','.
    QChar SepChar() const;
    uint32_t ChannelOfText(const QString& text) const;
    void ShowNumbers();

    std::map<int, bool> m_Enabled;
    std::map<int, bool> m_Hidden;
    QString m_strDurationLabel;
};
