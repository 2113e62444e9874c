#include "TakeFigures.h"

#include "Levels.h"

#include <algorithm>
#include <cmath>

namespace gw
{
TakeFigures measureTakeFigures (const AnalysisData& take, const GainCurve& curve, float silenceThresholdDb)
{
    const double threshold = dbToPower (silenceThresholdDb);
    const std::int64_t hop = take.hop;

    std::int64_t measured = 0;
    std::int64_t ridden = 0;
    float largest = 0.0f;
    double dryWeighted = 0.0;
    double riddenWeighted = 0.0;
    double riddenFull = 0.0;
    double riddenPeak = 0.0;

    for (const auto& [hopIndex, frame] : take.frames)
    {
        const double w = frame.weighted;
        if (! (w > threshold))
            continue;

        const float g = curve.gainDbAt (hopIndex * hop + hop / 2);
        const double powerGain = dbToPower (g);
        ++measured;
        if (std::abs (g) >= 0.5f)
            ++ridden;
        if (std::abs (g) > std::abs (largest))
            largest = g;
        dryWeighted += w;
        riddenWeighted += w * powerGain;
        riddenFull += (double) frame.full * powerGain;
        riddenPeak = std::max (riddenPeak, (double) frame.peak * dbToGain (g));
    }

    TakeFigures f;
    f.overallRideDb = dryWeighted > 0.0 ? (float) (10.0 * std::log10 (riddenWeighted / dryWeighted)) : 0.0f;
    f.largestRideDb = largest;
    f.shareRidden = measured > 0 ? (float) ((double) ridden / (double) measured) : 0.0f;
    f.levelDb = measured > 0 && riddenFull > 0.0 ? (float) (10.0 * std::log10 (riddenFull / (double) measured)) : -120.0f;
    f.peakDb = riddenPeak > 0.0 ? (float) (20.0 * std::log10 (riddenPeak)) : -120.0f;
    f.measuredHops = measured;
    return f;
}

TakeSpan takeSpan (const AnalysisData& take)
{
    if (take.frames.empty())
        return {};
    const std::int64_t hop = take.hop;
    return { take.frames.begin()->first * hop, (take.frames.rbegin()->first + 1) * hop };
}
} // namespace gw
