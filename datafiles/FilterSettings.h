// One filter of a stored data file as the filter pass applies it: the four parameter rows with
// their links, the action, the two additional deletions, and the formula, region, common-mode,
// burst and over-long-duration conditions with their links; taken from the filtering dialog after
// OK (with the frame's region polygon), kept by the stored-data view until its next filter.
#pragma once

#include "FilterRecords.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class CFilterDlgModel;
class IFilterEnv;

struct SFilterSettings {
    SFilterSettings();

    TAGFilterCond Rows[4];
    uint32_t nRows = 0;       // rows handed over (at most 4 are used)
    int nDelete = 0;          // 1: delete the matching hits; 0: keep only them
    int nLink[4] = {};        // joins row k to the rows before it: 0 AND, else OR; [0] is 0
    int bDelNoise = 0;        // also delete noise, command, timer and radio records
    int bDelParam = 0;        // also delete parametric records
    int bFormula = 0;
    int nFormulaLink = 0;     // this and the other links: 0 AND, else OR
    TAGFilterFormula Formula; // zero while the formula is off
    int bRegion = 0;
    int nRegionLink = 0;
    QString strRegion;          // the region's description (the window it was drawn in)
    std::vector<QPoint> Region; // the polygon, logical coordinates of its plot
    TAGRegionAxes RegionAxes;
    int bCommonMode = 0;
    int nCommonModeLink = 0;
    int32_t nCommonModeWindow = 0; // microseconds
    int bPack = 0;
    int nPackLink = 0;
    TAGPackFilterData Pack;
    int bLongDur = 0;
    int nLongDurLink = 0;

    // The filter the dialog holds after OK, with the frame's region when the region is on (the
    // region is switched off when the frame has no polygon of more than 2 points).
    static SFilterSettings FromDialog(const CFilterDlgModel& dlg, IFilterEnv* env);
    // The record of the filter history: every byte not named by the filter is 0, the formula
    // block only while the formula is on, the burst block always; the region is not part of it.
    TAGFilterData Record() const;
    // Whether any used row tests the cluster count.
    bool UsesClusterCount() const;
};
