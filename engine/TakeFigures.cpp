#include "TakeFigures.h"

#include "CurveReader.h"
#include "Levels.h"

#include <algorithm>
#include <cmath>

namespace gw
{
namespace
{
/** 10^(g/10) and 10^(g/20) of the last gain asked for: neighbouring hops mostly share their gain
    (held moves, Lock ranges, the stretches between regions), and the powers cost more than the read. */
struct GainPowers
{
    float db = 0.0f;
    double power = 1.0;
    double amplitude = 1.0;

    void follow (float g) noexcept
    {
        if (g == db)
            return;
        db = g;
        power = dbToPower (g);
        amplitude = dbToGain (g);
    }
};

/** The figures over frames given in hop order as (hop index, weighted, full, peak). */
template <typename Frames, typename Read>
TakeFigures measure (const Frames& frames, Read read, std::int64_t hop, const GainCurve& curve, float silenceThresholdDb)
{
    const double threshold = dbToPower (silenceThresholdDb);

    std::int64_t measured = 0;
    std::int64_t ridden = 0;
    float largest = 0.0f;
    double dryWeighted = 0.0;
    double riddenWeighted = 0.0;
    double riddenFull = 0.0;
    double riddenPeak = 0.0;
    CurveReader gains (curve);
    GainPowers powers;

    for (const auto& entry : frames)
    {
        const FigureFrame frame = read (entry);
        const double w = frame.weighted;
        if (! (w > threshold))
            continue;

        const float g = gains.gainDbAt (frame.hopIndex * hop + hop / 2);
        powers.follow (g);
        const double powerGain = powers.power;
        ++measured;
        if (std::abs (g) >= 0.5f)
            ++ridden;
        if (std::abs (g) > std::abs (largest))
            largest = g;
        dryWeighted += w;
        riddenWeighted += w * powerGain;
        riddenFull += (double) frame.full * powerGain;
        riddenPeak = std::max (riddenPeak, (double) frame.peak * powers.amplitude);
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
} // namespace

TakeFigures measureTakeFigures (const AnalysisData& take, const GainCurve& curve, float silenceThresholdDb)
{
    return measure (take.frames, [] (const auto& entry) {
        return FigureFrame { entry.first, entry.second.weighted, entry.second.full, entry.second.peak };
    }, take.hop, curve, silenceThresholdDb);
}

TakeFigures measureTakeFigures (const std::vector<FigureFrame>& frames, std::int32_t hop, const GainCurve& curve,
                                float silenceThresholdDb)
{
    return measure (frames, [] (const FigureFrame& f) { return f; }, hop, curve, silenceThresholdDb);
}

std::vector<FigureFrame> figureFramesOf (const AnalysisData& take)
{
    std::vector<FigureFrame> out;
    out.reserve (take.frames.size());
    for (const auto& [hopIndex, f] : take.frames)
        out.push_back ({ hopIndex, f.weighted, f.full, f.peak });
    return out;
}

TakeSpan takeSpan (const AnalysisData& take)
{
    if (take.frames.empty())
        return {};
    const std::int64_t hop = take.hop;
    return { take.frames.begin()->first * hop, (take.frames.rbegin()->first + 1) * hop };
}
} // namespace gw
