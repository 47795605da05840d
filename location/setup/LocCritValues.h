// The values the zone set-up dialog edits for one zone or for several selected zones at once, with
// the rules of their thresholds and level switches. In a multi-zone edit -1 in a numeric or colour
// value, 2 in a switch and -1 in a radio choice mean that the selected zones differ there.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CLocCritValues
{
public:
    static constexpr uint32_t kDiffer = 0xFFFFFFFFu; // a colour that differs between the zones

    int32_t m_nGroupSel = -1;
    int32_t m_abAccumOn[3] = {};
    int32_t m_abRateOn[3] = {};
    QString m_strAccumLevel[3];
    QString m_strRateLevel[3];
    int32_t m_nRatePeriod = -1;
    int32_t m_bShowName = 0;
    int32_t m_bShowAccum = 0;
    int32_t m_bShowLevel = 0;
    int32_t m_bShowAtPoint3 = 1;
    int32_t m_bShowRate = 0;
    int32_t m_nNamePos = 0;
    int32_t m_anAccumLevel[3] = {};
    int32_t m_anRateLevel[3] = {};
    uint32_t m_acrAccumColor[3] = {};
    uint32_t m_acrRateColor[3] = {};
    int32_t m_bMulti = 0;
    QString m_strName;
    int32_t m_nThickness = 0;
    int32_t m_nXMin = 0, m_nXMax = 0, m_nYMin = 0, m_nYMax = 0, m_nZMin = 0, m_nZMax = 0;
    int32_t m_anDispX[4] = {}, m_anDispY[4] = {}, m_anDispZ[4] = {};
    const QStringList* m_pGroupNames = nullptr;
    const std::vector<uint32_t>* m_pGroupIds = nullptr;
    int32_t m_anBoundShift[3] = {};
    int32_t m_anDispShift[3] = {};
    int32_t m_bReadOnly = 0;

    // flag 0: the threshold of level k formatted "%d" into its text; flag 1: whether that text is
    // not empty.
    int FormatAccumLevel(int k, int flag);
    int FormatRateLevel(int k, int flag);
    // A step of the threshold of level k (0-2) by the arrows: the value minus delta (the upper arrow
    // gives -1). Level 1 may not go below 0, level 2 below 1, level 3 below 2; the other levels move
    // to stay strictly ascending. False when the step is refused.
    bool StepAccum(int k, int delta) { return Step(m_anAccumLevel, m_strAccumLevel, k, delta); }
    bool StepRate(int k, int delta) { return Step(m_anRateLevel, m_strRateLevel, k, delta); }
    // A level switch flipped (an indeterminate 2 becomes 0); a level switched off takes the higher
    // levels of its kind off with it.
    void ToggleAccum(int k) { Toggle(m_abAccumOn, k); }
    void ToggleRate(int k) { Toggle(m_abRateOn, k); }

    // The 19 numeric fields in the order of the dialog's table.
    std::vector<int32_t*> NumericFields();

private:
    static bool Step(int32_t* levels, QString* texts, int k, int delta);
    static void Toggle(int32_t* on, int k);
};
