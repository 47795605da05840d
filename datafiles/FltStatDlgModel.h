// The values of the filtering results dialog "Результаты фильтрации" without widgets: which file
// is filtered into which, a read-only echo of the whole filter (rows with their bounds, links,
// action, additional deletions, formula, region, common-mode, burst and over-long-duration
// conditions), the progress of the current pass and, at the end, the hit records read and saved.
// The dialog window (CFltStatDlg) shows this state.
#pragma once

#include "FilterSettings.h"

#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CKernel;
class CLengthUnits;

class CFltStatDlgModel
{
public:
    // ---- Control ids ----------------------------------------------------------------------
    static constexpr int IDC_PROGRESS = 1192;
    static constexpr int IDC_SOURCE = 1177;
    static constexpr int IDC_RESULT = 1178;
    static constexpr int IDC_SAVED = 1190;
    static constexpr int IDC_TO_GO = 1189;
    static constexpr int IDC_READ = 1188;
    static constexpr int IDC_TO_GO_LABEL = 28164;
    // Name of row r; upper and lower bound of range k of row r.
    static constexpr int kName[4] = {1179, 1180, 1181, 1191};
    static constexpr int kUpper[4][3] = {{1182, 1202, 1210}, {1186, 1204, 1212}, {1187, 1206, 1214}, {1200, 1208, 1216}};
    static constexpr int kLower[4][3] = {{1183, 1201, 1209}, {1185, 1203, 1211}, {1184, 1205, 1213}, {1199, 1207, 1215}};
    // Link radio pairs (AND, OR) of rows 2, 3, 4.
    static constexpr int kLinkAnd[3] = {1314, 1167, 1169};
    static constexpr int kLinkOr[3] = {1166, 1168, 1217};
    static constexpr int IDC_DELETE = 1170;
    static constexpr int IDC_KEEP = 1171;
    static constexpr int IDC_DEL_NOISE = 1316;
    static constexpr int IDC_DEL_PARAM = 1315;
    static constexpr int IDC_FORMULA = 1317;
    static constexpr int IDC_FORMULA_AND = 1318;
    static constexpr int IDC_FORMULA_OR = 1424;
    static constexpr int IDC_COMPARE = 1312;
    static constexpr int IDC_FUNCTION = 1313;
    static constexpr int IDC_SIGN = 1322;
    static constexpr int IDC_A = 1311;
    static constexpr int IDC_DA = 1319;
    static constexpr int IDC_B = 1320;
    static constexpr int IDC_DB = 1321;
    static constexpr int IDC_X = 1193;
    static constexpr int IDC_Y = 1194;
    static constexpr int IDC_FORMULA_LINK_LABEL = 1163;
    static constexpr int IDC_P1_LABEL = 1164;
    static constexpr int IDC_P2_LABEL = 1425;
    static constexpr int IDC_A_LABEL = 1356;
    static constexpr int IDC_DA_LABEL = 1363;
    static constexpr int IDC_B_LABEL = 1426;
    static constexpr int IDC_DB_LABEL = 1427;
    static constexpr int IDC_REGION = 1323;
    static constexpr int IDC_REGION_AND = 1324;
    static constexpr int IDC_REGION_OR = 1428;
    static constexpr int IDC_REGION_TEXT = 1429;
    static constexpr int IDC_REGION_LINK_LABEL = 1165;
    static constexpr int IDC_COMMON = 1325;
    static constexpr int IDC_COMMON_AND = 1326;
    static constexpr int IDC_COMMON_OR = 1430;
    static constexpr int IDC_COMMON_WINDOW = 1327;
    static constexpr int IDC_COMMON_LINK_LABEL = 1218;
    static constexpr int IDC_COMMON_WINDOW_LABEL = 1432;
    static constexpr int IDC_PACK = 1329;
    static constexpr int IDC_PACK_AND = 1328;
    static constexpr int IDC_PACK_OR = 1431;
    static constexpr int IDC_PACK_LINK_LABEL = 1219;
    static constexpr int IDC_PACK_PARAMS = 5;
    static constexpr int IDC_LONG = 1331;
    static constexpr int IDC_LONG_AND = 1330;
    static constexpr int IDC_LONG_OR = 1433;
    static constexpr int IDC_LONG_LINK_LABEL = 1220;
    static constexpr int IDC_OK = 2;

    CFltStatDlgModel();

    // ---- Members exchanged with the controls ---------------------------------------------
    int m_nProgress = 0;
    QString m_strSource, m_strResult;
    QString m_strUpper[4][3], m_strLower[4][3];
    QString m_strName[4];
    int32_t m_nSaved = 0;
    int32_t m_nToGo = 0; // hidden, never set
    int32_t m_nRead = 0;
    int m_nLink[3] = {-1, -1, -1};
    int m_nAction = -1; // 0 delete matching records, 1 keep them
    int m_bDelNoise = 0;
    int m_bDelParam = 0;
    int m_bFormula = 0;
    int m_nFormulaLink = -1;
    QString m_strCompare, m_strFunction, m_strSign;
    float m_fA = 0, m_fDA = 0, m_fB = 0, m_fDB = 0;
    QString m_strX, m_strY;
    int m_bRegion = 0;
    int m_nRegionLink = -1;
    QString m_strRegion;
    int m_bCommonMode = 0;
    int m_nCommonModeLink = -1;
    int32_t m_nCommonModeWindow = 0;
    int m_bPack = 0;
    int m_nPackLink = -1;
    int m_bLongDur = 0;
    int m_nLongDurLink = -1;

    // ---- What the echo of channel bounds needs ---------------------------------------------
    CKernel* m_pKernel = nullptr;
    std::vector<UINT> m_arrChan1, m_arrChan2, m_arrChan3;
    char m_szSep[4] = {};
    std::vector<uint16_t> m_arRadioNum;

    // Fills the echo of a filter (the filter pass does it right after creating the dialog).
    void Fill(const SFilterSettings& filter, const QString& source, const QString& result, const CLengthUnits& units);

    // Whether a control is enabled (controls never mentioned are).
    bool IsEnabled(int id) const;
    void EnableFormula(bool enable);
    void EnableCommonMode(bool enable);
    void EnableBurst(bool enable);
    void EnableOverLong(bool enable);

    // A bound as a non-channel row shows it: "%0.f", or "%8.1e" when that is longer than 8
    // characters.
    static QString BoundText(double value);
    // The text of a formula operator code (69 to 80), empty for any other code.
    static QString OperatorText(int32_t code);

private:
    QString ChannelText(double bound) const;
    void Enable(const std::initializer_list<int>& ids, bool enable);

    std::map<int, bool> m_Enabled;
};
