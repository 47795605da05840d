// The statistics rows of the synchronised text view in its static mode: per kernel block the
// spread of every hit parameter across the block's hits ("DA"), the largest spread seen since the
// last reset ("DB"), and the largest and smallest values seen since then ("MAXB", "MINB").
//
// The figures are accumulated from the hits of each block in arrival order; the rows are then
// built from them and formatted cell by cell by the column codes of the view.
#pragma once

#include "kernel/KernelRecords.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class CKernel;

// One value per hit parameter, in the statistics' order.
struct SSyncParams {
    int32_t nAmp = 0;        // amplitude, ADC units (code 5, rounded)
    double dAmpMkV = 0;      // amplitude, uV
    double dAmpDb = 0;       // amplitude, dB
    double dRmsMkV = 0;      // RMS amplitude, uV
    double dPeakRms = 0;     // amplitude over RMS amplitude
    double dAmpCounts = 0;   // amplitude per count (code 10)
    double dLnAmpCounts = 0; // ln(amplitude) per count (code 25)
    double dFrequency = 0;   // counts per duration (code 18)
    double dEnergyAdc = 0;   // energy, ADC units squared
    double dEnergyJ = 0;     // energy, uV^2 x us
    double dEnergyDb = 0;    // energy, dB
    double dMarse = 0;       // MARSE
    double dDuration = 0;    // duration, us (code 15)
    double dRise = 0;        // rise time, us (code 16)
    int32_t nCounts = 0;     // counts (code 17, rounded)
};

class CSyncStat
{
public:
    using ParamsOf = std::function<SSyncParams(const TAG_EV_DATA_OUT&)>;

    // Kinds of the statistics rows.
    enum { KIND_DB = 0, KIND_DA = 1, KIND_MAX = 2, KIND_MIN = 3 };

    struct SRow {
        int nKind = KIND_DA;
        TAG_EV_DATA_OUT Rec{}; // time, duration and rise time shown by the row
        SSyncParams Set;       // the values of the other columns
    };

    // The parameters of a hit as the kernel converts them.
    static SSyncParams KernelParams(CKernel& kernel, const TAG_EV_DATA_OUT& hit);

    // A new device set-up: the largest spread and the overall maximum start again.
    void QueryStart();
    // The hits of one kernel block, in arrival order.
    void AddHits(const TAG_EV_DATA_OUT* hits, size_t count, const ParamsOf& params);
    // The four rows in the order they are appended: DA, DB, MAXB, MINB. The largest spread takes
    // this block's spread here.
    std::array<SRow, 4> Rows();

    // "DB    ", "DA    ", "MAXB", "MINB".
    static QString Label(int kind);
    // The cell of a statistics row in the column of a code.
    static QString Cell(int code, const SRow& row);

    // The time, duration and rise-time fields of a record, as the statistics move them.
    static uint32_t DurationRaw(const TAG_EV_DATA_OUT& h)
    {
        return h.wDuration | uint32_t(h.wFlags & 7u) << 16;
    }
    static uint32_t RiseRaw(const TAG_EV_DATA_OUT& h)
    {
        return h.wRiseTime | uint32_t((h.wFlags >> 4) & 7u) << 16;
    }
    static void SetDurationRaw(TAG_EV_DATA_OUT& h, uint32_t raw);
    static void SetRiseRaw(TAG_EV_DATA_OUT& h, uint32_t raw);
    // max - min, the microseconds and then the hundredths borrowing from the unit above.
    static void SpreadTime(const TAG_EV_DATA_OUT& max, const TAG_EV_DATA_OUT& min, TAG_EV_DATA_OUT* out);

    const SSyncParams& OverallMax() const { return m_OverallMax; }
    const SSyncParams& OverallMin() const { return m_OverallMin; }

private:
    TAG_EV_DATA_OUT m_BlockMin{};
    TAG_EV_DATA_OUT m_BlockMax{};
    TAG_EV_DATA_OUT m_Largest{}; // its word at offset 30 marks it filled
    SSyncParams m_SetMin;
    SSyncParams m_SetMax;
    SSyncParams m_SetLargest;
    SSyncParams m_OverallMax;
    SSyncParams m_OverallMin;
};
