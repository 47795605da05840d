// The computation behind the local-dynamic criterion's window: for each averaging interval it
// relates the growth of the hits of all channels to the growth of the load of the loading line,
//   n = (dN / N) / (dP / P),
// evaluated at the first point of the line that falls into the interval (in the last, incomplete
// batch of a file read at once, at the interval's start by interpolation). Values are whole
// hundredths of n: 0 when no step was evaluated or the load did not rise, at least 1 otherwise.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The loading line as the main frame holds it: shown or not, and its points (time in whole
// seconds from the measurement start, load scaled by a power of ten).
struct SLoadingLinePoints {
    int bShown = 0;
    std::vector<std::pair<uint32_t, int32_t>> points;
};

class CLocalDynamicCalc
{
public:
    static constexpr uint32_t kBatch = 61;
    // The Y axis's display factor: values are n in hundredths.
    static constexpr double kYFactor = 0.01;

    // Preparation. lParam 0 starts from zero: with fastLoading (a data file read at once) batches
    // are computed, else they are ignored; the interval is mantissa x 10^-exponent seconds. Any
    // other lParam (the measurement runs on past its time limit) keeps the running state.
    void Prepare(int64_t lParam, uint32_t mantissa, uint32_t exponent, bool fastLoading);
    // One block: the per-channel hit counts (null when the block has none). Appends the value to
    // *out and returns true; false (nothing added, the interval does not move) without counts or
    // while the line is hidden.
    bool OnBlock(const double* counts, uint32_t channels, const SLoadingLinePoints& line, int32_t* out);
    // A batch of B blocks (1 to 61), their counts block after block. Fills B values and returns
    // true; false when it is ignored (no counts, hidden line, no batch buffer, B out of range).
    bool OnBatch(const double* counts, uint32_t channels, uint32_t blocks, const SLoadingLinePoints& line,
                 std::vector<int32_t>* out);

    double IntervalStart() const { return m_dT; }
    double Interval() const { return m_dDeltaT; }
    int64_t HitTotal() const { return m_nN; }
    bool HasBatchBuffer() const { return m_bBatchBuffer; }

private:
    // Adds the block's counts (each cut to a whole number) to N.
    void AddCounts(const double* counts, uint32_t channels);
    // Evaluates the first point of the line inside [T, T + dT); rise without hits gives
    // noHitsValue.
    int32_t EvaluateInterval(const SLoadingLinePoints& line, int32_t noHitsValue);
    // Evaluates the load interpolated at T.
    int32_t EvaluateInterpolated(const SLoadingLinePoints& line);
    // n in hundredths for a step of the load to p; 0 for no rise.
    int32_t StepValue(int32_t p, int32_t noHitsValue);

    int64_t m_nN = 0;
    int64_t m_nNLast = 0;
    int32_t m_nLoadLast = 0;
    double m_dT = 0;
    double m_dDeltaT = 1;
    bool m_bBatchBuffer = false;
};
