// The automatic threshold's settings in the hardware manager: the five parameters of the
// configuration's auto-threshold record (block 22) and the per-channel switch in each channel's
// current record. The data manager's interval step moves the thresholds with them.
#include "ZelkorHard.h"

void CZelkorHard::GetAThParams(int* margin, int* noNoise, int* count, int* hysteresis, int* lowest) const
{
    int* out[5] = {margin, noNoise, count, hysteresis, lowest};
    for (int k = 0; k < 5; ++k)
        if (out[k])
            *out[k] = m_AutoThresh.nParams[k];
}

void CZelkorHard::SetAThParams(int margin, int noNoise, int count, int hysteresis, int lowest)
{
    const int in[5] = {margin, noNoise, count, hysteresis, lowest};
    for (int k = 0; k < 5; ++k)
        m_AutoThresh.nParams[k] = in[k];
}

int CZelkorHard::IsChannelAutoThreshold(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().bAutoThresh : 0;
}

int CZelkorHard::IsAutoThreshold() const
{
    const uint32_t n = GetMaxChannel();
    if (n == 0)
        return 0;
    const int first = IsChannelAutoThreshold(0);
    for (uint32_t c = 1; c < n; ++c)
        if (IsChannelAutoThreshold(c) != first)
            return 2;
    return first;
}

void CZelkorHard::SetAutoThreshold(int value)
{
    const auto settings = CChannel::LockSettings();
    const uint32_t n = GetMaxChannel();
    for (uint32_t c = 0; c < n; ++c) {
        CChannel* ch = GetChannel(c);
        if (ch && ch->HasRecords())
            ch->Rec().bAutoThresh = value;
    }
}
