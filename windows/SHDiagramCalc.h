// The computation behind the S-H diagram's window: per channel the severity S (the mean energy of
// the channel's largest hits, from the kernel's energy history) and the historic index H (the mean
// energy of its most recent hits over the mean energy per hit since the preparation), renewed after
// every averaging interval. The mean energy per hit accumulates from the kernel's per-interval hit
// counts and average energies.
#pragma once

#include <cstdint>
#include <vector>

// What the diagram asks of the kernel.
class ISHSource
{
public:
    virtual ~ISHSource() = default;
    // A channel's average energy in joules; with batch the gain of that block of the batch.
    virtual double EnergyJ(double energy, uint32_t channel, int32_t block, int batch) = 0;
    // The sum of the channel's ten largest hit energies over count (0 for count 0).
    virtual double SValue(uint32_t count, uint32_t channel) = 0;
    // The mean of the channel's count most recent hit energies (0 for count 0).
    virtual double SkValue(uint32_t count, uint32_t channel) = 0;
};

// One channel's point: x = H in hundredths, y = 10 log10 S.
struct SSHPoint {
    int32_t x = 0;
    double y = 0;
};

class CSHDiagramCalc
{
public:
    static constexpr uint32_t kBatch = 61;
    static constexpr double kXFactor = 0.01;

    // Clears the totals and means for a channel count; false when the arrays cannot be allocated.
    bool Prepare(uint32_t channels);
    // A block (blocks 0: one block during acquisition, current gains) or a batch of 1 to 61 blocks
    // read at once; counts and energies block after block. Fills one point per channel; false (no
    // points) without rows.
    bool OnBlocks(const double* counts, const double* energies, uint32_t blocks, ISHSource& source,
                  std::vector<SSHPoint>* points);
    // The number of recent hits whose mean is taken for N hits since the preparation.
    static uint32_t RecentCount(uint32_t n);

    uint32_t Channels() const { return m_nChannels; }
    uint32_t HitTotal(uint32_t c) const { return m_arrTotal[c]; }
    double MeanEnergy(uint32_t c) const { return m_arrMean[c]; }

private:
    uint32_t m_nChannels = 0;
    std::vector<double> m_arrMean;       // mean energy per hit
    std::vector<uint32_t> m_arrTotal;    // hits since preparation
    std::vector<uint32_t> m_arrPrevious; // before the current block
    std::vector<double> m_arrBlockEnergy;
    std::vector<double> m_arrBlockHits;
};
