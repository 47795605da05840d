#include "HitModel.h"

#include <algorithm>
#include <cmath>

namespace zkdrv
{

bool CHitModel::Measure(const BurstShape& b, double threshold, double fullScale, double baseKHz,
                        double maxDurationUs, HitParams& hit)
{
    const double th = std::max(threshold, 1.0);
    if (b.peak < th || b.riseUs <= 0.0 || b.decayUs <= 0.0)
        return false;
    const double t1 = b.riseUs * th / b.peak;
    const double tEnd = b.riseUs + b.decayUs * std::log(b.peak / th);
    double duration = tEnd - t1;
    double rise = b.riseUs - t1;
    if (maxDurationUs > 0.0 && duration > maxDurationUs) {
        duration = maxDurationUs;
        rise = std::min(rise, duration);
    }
    hit.firstCrossUs = t1;
    hit.riseUs = rise;
    hit.durationUs = duration;
    hit.amplitude = static_cast<uint32_t>(std::lround(std::min(b.peak, fullScale)));
    // Each carrier period whose crest clears the threshold is one count.
    hit.counts = std::max<uint32_t>(1, static_cast<uint32_t>(duration * b.freqKHz / 1000.0));
    // Energy: the squared envelope halved for the carrier, integrated from the first crossing to
    // the end of the hit, times the samples per microsecond.
    const double a2 = b.peak * b.peak;
    const double riseEnd = std::min(b.riseUs, t1 + duration);
    const double risePart = a2 / (b.riseUs * b.riseUs) * (riseEnd * riseEnd * riseEnd - t1 * t1 * t1) / 3.0;
    const double decayLen = std::max(0.0, t1 + duration - b.riseUs);
    const double decayPart = a2 * b.decayUs / 2.0 * (1.0 - std::exp(-2.0 * decayLen / b.decayUs));
    hit.energy = 0.5 * (risePart + decayPart) * baseKHz / 1000.0;
    return true;
}

double CHitModel::Sample(const BurstShape& b, double tUs)
{
    if (tUs < 0.0)
        return 0.0;
    const double env =
        tUs < b.riseUs ? b.peak * tUs / b.riseUs : b.peak * std::exp(-(tUs - b.riseUs) / b.decayUs);
    return env * std::sin(2.0 * M_PI * b.freqKHz * tUs / 1000.0);
}

} // namespace zkdrv
