// The values and rules of the filtering parameters dialog "Параметры фильтрации", without
// widgets: the state of every control (texts, checks, radio pairs, picker items and selections,
// enabled states), the opening in its three uses (measurement pre-filter, a file's pre-filter
// shown locked, filtering a stored file), the row, formula and group switches, the reading of
// the fields into the filter record with its range checks, the clearing, the walk through the
// main frame's filter history and its .flt files. The dialog window (CFilterDlg) shows this
// state and passes the operator's actions here.
#pragma once

#include "FilterRecords.h"
#include "HitParams.h"

#include "files/FileHeaders.h"
#include "platform/Win.h"
#include "views/LengthUnits.h"

#include <QString>

#include <map>
#include <vector>

class CFilterHistory;
class IFilterEnv;

class CFilterDlgModel
{
public:
    // ---- Control ids ----------------------------------------------------------------------
    static constexpr int IDC_DELETE = 1170; // action radios
    static constexpr int IDC_KEEP = 1171;
    static constexpr int IDC_NO_SAVE_DELETED = 1312;
    static constexpr int IDC_NO_PROCESS_DELETED = 1313;
    static constexpr int IDC_DEL_PARAM = 1315;
    static constexpr int IDC_DEL_NOISE = 1316;
    static constexpr int IDC_FORMULA = 1317;
    static constexpr int IDC_FORMULA_AND = 1318;
    static constexpr int IDC_FORMULA_OR = 1424;
    static constexpr int IDC_FORMULA_LINK_LABEL = 1163;
    static constexpr int IDC_P1_LABEL = 1164;
    static constexpr int IDC_P1 = 1202;
    static constexpr int IDC_COMPARE = 1203;
    static constexpr int IDC_A = 1311;
    static constexpr int IDC_A_LABEL = 1356;
    static constexpr int IDC_DA = 1319;
    static constexpr int IDC_DA_LABEL = 1363;
    static constexpr int IDC_OPERATION = 1204;
    static constexpr int IDC_P2 = 1205;
    static constexpr int IDC_P2_LABEL = 1425;
    static constexpr int IDC_SIGN = 1206;
    static constexpr int IDC_B = 1320;
    static constexpr int IDC_B_LABEL = 1426;
    static constexpr int IDC_DB = 1321;
    static constexpr int IDC_DB_LABEL = 1427;
    static constexpr int IDC_REGION = 1322;
    static constexpr int IDC_REGION_AND = 1323;
    static constexpr int IDC_REGION_OR = 1428;
    static constexpr int IDC_REGION_WND = 1429;
    static constexpr int IDC_REGION_LINK_LABEL = 1165;
    static constexpr int IDC_COMMON = 1324;
    static constexpr int IDC_COMMON_AND = 1325;
    static constexpr int IDC_COMMON_OR = 1430;
    static constexpr int IDC_MAX_TIME_DIFF = 1327;
    static constexpr int IDC_COMMON_LINK_LABEL = 1201;
    static constexpr int IDC_MAX_TIME_DIFF_LABEL = 1432;
    static constexpr int IDC_PACK = 1354;
    static constexpr int IDC_PACK_AND = 1328;
    static constexpr int IDC_PACK_OR = 1431;
    static constexpr int IDC_PACK_LINK_LABEL = 1207;
    static constexpr int IDC_PACK_PARAMS = 5;
    static constexpr int IDC_LONG_DUR = 1330;
    static constexpr int IDC_LONG_DUR_AND = 1329;
    static constexpr int IDC_LONG_DUR_OR = 1433;
    static constexpr int IDC_LONG_DUR_LINK_LABEL = 1208;
    static constexpr int IDC_PREV = 4;
    static constexpr int IDC_NEXT = 3;
    static constexpr int IDC_CLEAR = 1231;
    static constexpr int IDC_LOAD_FLT = 1232;
    static constexpr int IDC_SAVE_FLT = 1233;

    // Row pickers, link radio pairs (AND, OR) between rows k and k+1, and the range fields:
    // kRangeLow[row][range], kRangeHigh[row][range].
    static constexpr int kRowPicker[4] = {1172, 1175, 1178, 1193};
    static constexpr int kRowLinkAnd[3] = {1314, 1167, 1169};
    static constexpr int kRowLinkOr[3] = {1166, 1168, 1200};
    static constexpr int kRangeLow[4][3] = {{1173, 1181, 1187}, {1176, 1183, 1189}, {1179, 1185, 1191},
                                             {1194, 1196, 1198}};
    static constexpr int kRangeHigh[4][3] = {{1174, 1182, 1188}, {1177, 1184, 1190}, {1180, 1186, 1192},
                                              {1195, 1197, 1199}};
    // The longest text a range field takes.
    static constexpr int kRangeChars = 20;

    // The uses of the dialog.
    static constexpr int USE_PREFILTER = 0;
    static constexpr int USE_PREFILTER_SHOWN = 1;
    static constexpr int USE_FILE = 2;

    // One picker: its items (code and text) and the selected item (-1 none).
    struct SPicker {
        std::vector<zk::hitparams::SHitParam> items;
        int nSel = -1;
        int nGeneration = 0; // raised whenever the items change
        int Key() const;     // code of the selection, -1 none
        int FindKey(int key) const;
        QString Text() const; // text of the selection, empty none
        void SetItems(std::vector<zk::hitparams::SHitParam> list);
    };

    CFilterDlgModel();

    // ---- Inputs the caller sets before the dialog opens ---------------------------------------
    int m_bPreFilter = 0;
    int m_bLocked = 0;
    int m_bNoiseInFile = 0;
    int m_bParamInFile = 0;
    int m_bHitsInFile = 0;
    int m_nKeepMatching = 0; // radio 1171 selected (keep the matching records); else 1170
    int m_nPresetParam[4] = {};
    QString m_strFltFile;
    int m_nRowLink[3] = {-1, -1, -1};
    int m_bNoSaveDeleted = 0;
    int m_bNoProcessDeleted = 0;
    QString m_strMin[4][3];
    QString m_strMax[4][3];

    // ---- Values exchanged with the controls and read back by the caller -------------------------
    int m_bDelNoise = 0;
    int m_bDelParam = 0;
    int m_bFormula = 0;
    int m_nFormulaLink = -1;
    int m_bRegion = 0;
    int m_nRegionLink = -1;
    QString m_strRegionWnd;
    int m_bCommonMode = 0;
    int m_nCommonModeLink = -1;
    QString m_strMaxTimeDiff = QStringLiteral("3"); // the field's text; its value is m_nMaxTimeDiff
    uint32_t m_nMaxTimeDiff = 3;
    int m_bPack = 0;
    int m_nPackLink = -1;
    int m_bLongDur = 0;
    int m_nLongDurLink = -1;
    // The formula constants: the texts of their fields (six significant digits) and the values
    // last read from them.
    QString m_strA, m_strDA, m_strB, m_strDB;
    float m_fA = 1.0f, m_fDA = 0.0f, m_fB = 0.0f, m_fDB = 0.0f;

    // ---- Results of reading the fields --------------------------------------------------------
    TAGFilterCond m_Rows[4];
    TAGFilterFormula m_Formula;
    int m_nAction = 0;
    TAGPackFilterData m_PackData;

    // ---- Set by SetDataInfo ------------------------------------------------------------------
    int m_nUse = USE_PREFILTER;
    TAG_MEAS_HEADER m_MeasHdr;
    std::vector<UINT> m_arrChan1, m_arrChan2, m_arrChan3;
    char m_szChanSep[4] = {};
    std::vector<uint16_t> m_arRadioNums; // per channel of the file; empty: the system's own

    // ---- Internal ------------------------------------------------------------------------------
    int m_nHistPos = 0;
    CLengthUnits m_LengthUnits;
    SPicker m_Row[4];
    SPicker m_P1, m_P2, m_Compare, m_Operation, m_Sign;
    IFilterEnv* m_pEnv = nullptr; // the program's environment unless a caller sets another

    // ---- Interface -------------------------------------------------------------------------
    void SetDataInfo(int use, const TAG_MEAS_HEADER* measHdr, const std::vector<UINT>* list1,
                     const std::vector<UINT>* list2, const std::vector<UINT>* list3, const char* separator,
                     const std::vector<uint16_t>* radioNums);
    UINT GetRowsSize() const { return FILTER_ROWS_SIZE; }
    void GetRows(void* buffer, UINT size) const;
    void GetFormula(TAGFilterFormula* formula) const;
    void GetPackParams(TAGPackFilterData* pack) const;
    int IsDeleteMode() const { return m_nAction; }
    int IsDeleteNoiseInfo() const { return m_bDelNoise; }
    int IsDeleteParamData() const { return m_bDelParam; }

    // ---- The dialog's life -------------------------------------------------------------------
    // Opening (after the caller's inputs): fills the pickers, applies the presets and the enabled
    // states. Returns 1 when the dialog is to press OK by itself (a .flt file given and loaded).
    int OnInitDialog();
    // Whether a control is enabled (controls never mentioned are).
    bool IsEnabled(int id) const;
    void Enable(int id, bool on) { m_Enabled[id] = on; }

    // The operator's actions, each after the controls were read into the values.
    void OnSelchangeParam(int row);
    void OnFormulaCheck() { EnableFormulaControls(m_bFormula != 0); }
    void OnCommonModeCheck() { EnableCommonModeControls(m_bCommonMode != 0); }
    void OnPackCheck() { EnableBurstControls(m_bPack != 0); }
    void OnLongDurCheck() { EnableDurationLink(m_bLongDur != 0); }
    // OK: 1 when the dialog closes; otherwise *focus names the field to focus (0 none).
    int OnOK(int* focus);
    void OnClear();
    void OnPrevFilter();
    void OnNextFilter();
    // "Загрузить .flt": the operator picks the file.
    void OnLoadFlt() { LoadHistoryFile(QString()); }
    // "Сохранить .flt"; *focus as for OK.
    void OnSaveFlt(int* focus);

    // Reads the fields into m_Rows, m_Formula and m_nAction: 0 complete, 1 nothing chosen or an
    // incomplete formula (message 10018 when messages), -1 a range or number error (shown, with
    // *focus the field).
    int ReadControls(bool messages, int* focus);
    // The filter record of the fields as read last (all other bytes zero).
    TAGFilterData BuildRecord() const;
    // Shows record i of the history.
    void ShowHistoryRecord(int i);
    // Loads a .flt file (empty path: the operator picks one) and shows its newest record; 1 when
    // the file was loaded.
    int LoadHistoryFile(const QString& path);

    // The formula's constant as shown (toStore 0) or stored (toStore 1) for the picker's
    // selection: lengths change unit and take the unit's decimals; other values pass unchanged.
    double ConvertFormulaValue(double value, const SPicker& picker, int toStore) const;

    // A bound as the range field shows it: the shortest text that reads back as the same value, so
    // that a filter shown again (from the history, or a pre-filter edited) reads back unchanged.
    static QString BoundText(double value);
    // A float as the formula fields show it (six significant digits).
    static QString FloatText(float value);

private:
    CFilterHistory* History() const;
    CKernel* Kernel() const;
    void FillParamCombo(SPicker& picker) const;
    void FillFormulaParamCombo(SPicker& picker) const;
    void FillOperatorCombos();
    void EnableRows(bool lock);
    void EnableFormulaControls(bool on);
    void EnableCommonModeControls(bool on);
    void EnableBurstControls(bool on);
    void EnableDurationLink(bool on);
    void ResetControls();
    void ResetFormula();
    void ShowFormula(const TAGFilterData& rec);
    // 0 complete, 1 incomplete (10018 when messages), -1 a number that could not be read.
    int ReadFormula(bool messages, int* focus);
    // Channel name of a 1-based channel number with its radio-module text.
    QString ChannelText(uint32_t channel) const;
    // The 1-based channel a text names, 0 when it names none of the file's channels.
    uint32_t ChannelOfText(const QString& text) const;
    bool IsChannelLabel(const QString& label) const;
    bool IsFlagLabel(const QString& label) const;
    // Reads the number fields into their values (the class library's exchange): -1 after the
    // prompt for a text that is no number, with *focus its field.
    int ReadNumbers(int* focus);
    void ShowRangeError(int field, int* focus) const;
    void UpdateHistoryButtons();

    std::map<int, bool> m_Enabled;
};
