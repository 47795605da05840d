// Whether one hit of a stored data file matches a filter: the parameter rows joined by their
// links, then the formula, the region, the common-mode and burst marks and the over-long-duration
// rule, each joined by its own link to what came before (the combined value starts true). Also the
// values of the hit parameters as the rows, the formula and the region read them.
#pragma once

#include "FilterSettings.h"

#include <QPolygon>

#include <cstdint>
#include <vector>

class CClusterGrid;
class CHitMarks;
class CHitScales;
class CKernel;
class COscFrameTable;
struct TAG_CH_INFO_OUT;
struct TAG_EV_DATA_OUT;

class CFilterConditions
{
public:
    // The filter and what its conditions read: the channel count, the measurement's start second,
    // the channel scales (the pass's own, changed by the gain records), the kernel's decoders
    // (null: the record helpers), the oscillogram frames, the cluster grid and the marks (each may
    // be null: then the condition reading it sees 0 or no frame).
    void Prepare(const SFilterSettings& filter, uint32_t channels, uint32_t startSecond, const CHitScales* scales,
                 CKernel* kernel, const COscFrameTable* frames, const CClusterGrid* grid, const CHitMarks* marks);

    // The hit's match; also moves the over-long-duration state of the hit's channel.
    bool Evaluate(const TAG_EV_DATA_OUT& hit, uint64_t ordinal);

    // One parameter row.
    bool TestCondition(const TAGFilterCond& row, const TAG_EV_DATA_OUT& hit, uint64_t ordinal) const;
    static bool InRanges(const TAGFilterCond& row, double value);
    bool TestFormula(const TAG_EV_DATA_OUT& hit, uint64_t ordinal) const;
    int GetFormulaValue(int32_t code, const TAG_EV_DATA_OUT& hit, uint64_t ordinal) const;
    bool TestRegion(const TAG_EV_DATA_OUT& hit) const;
    int GetRegionValue(uint32_t code, double divisor, const TAG_EV_DATA_OUT& hit) const;

    // The over-long-duration tables for a pass; false when their memory cannot be had (the
    // condition is then off: the pass must not run without it).
    bool AllocateLongDur();
    // Bytes those tables take for the channel count prepared.
    size_t LongDurBytes() const;
    // Tables larger than this count as memory that cannot be had (how tests see a failure).
    size_t m_nMaxTableBytes = SIZE_MAX;
    // A command record of the stream: sub-codes 3 and 18 give the channel's extra hit time.
    void OnCommand(const TAG_CH_INFO_OUT& cmd);

    // The filter as it is applied (row links normalised).
    const SFilterSettings& Filter() const { return m_Filter; }

private:
    double Extract(const TAG_EV_DATA_OUT& hit, uint16_t code) const;
    // Over-long duration: whether the hit starts before its channel's armed end; arms the channel
    // again after a hit that reached the duration limit.
    bool TestLongDur(const TAG_EV_DATA_OUT& hit);

    SFilterSettings m_Filter;
    uint32_t m_nChannels = 0;
    uint32_t m_nStartSecond = 0;
    const CHitScales* m_pScales = nullptr;
    CKernel* m_pKernel = nullptr;
    const COscFrameTable* m_pFrames = nullptr;
    const CClusterGrid* m_pGrid = nullptr;
    const CHitMarks* m_pMarks = nullptr;
    QPolygon m_Region;

    struct SArmed {
        uint32_t nSec = 0;
        int64_t nMicroSec = 0; // not carried into the seconds
        int32_t bArmed = 0;
    };
    std::vector<SArmed> m_arArmed;
    std::vector<int32_t> m_arExtraTime;
    bool m_bLongDur = false;
};
