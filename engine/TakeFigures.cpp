#include "TakeFigures.h"

#include "CurveReader.h"
#include "Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gw
{
namespace
{
/** 10^(g/10) and 10^(g/20) of the last gain asked for: neighbouring hops mostly share their gain
    (held moves, Lock ranges, the stretches between regions), and the powers cost more than the read.
    The amplitude only matters to the peak, which a hop seldom raises once the loud notes have been
    met: it is worked out only when a bound on it (the square root of the power, widened far beyond
    the two powers' rounding) says the hop could raise the peak. */
struct GainPowers
{
    float db = 0.0f;
    double power = 1.0;

    void follow (float g) noexcept
    {
        if (g == db)
            return;
        db = g;
        power = dbToPower (g);
        amplitudeKnown = false;
        amplitudeBound = power > 1e-280 && power < 1e280 ? std::sqrt (power) * (1.0 + 1e-9)
                                                         : std::numeric_limits<double>::infinity();
    }

    /** peak * 10^(g/20) against the highest so far, as std::max gives it. */
    double raise (double highest, double peak) noexcept
    {
        if (peak * amplitudeBound < highest)
            return highest; // the product lies below too: max would keep the highest
        if (! amplitudeKnown)
        {
            amplitude = dbToGain (db);
            amplitudeKnown = true;
        }
        return std::max (highest, peak * amplitude);
    }

private:
    double amplitude = 1.0;
    double amplitudeBound = 1.0 + 1e-9;
    bool amplitudeKnown = true;
};

/** The running sums of the figures, hop after hop in hop order: the order of the double sums is
    part of the figures' value. */
struct FigureSums
{
    std::int64_t measured = 0;
    std::int64_t ridden = 0;
    float largest = 0.0f;
    double dryWeighted = 0.0;
    double riddenWeighted = 0.0;
    double riddenFull = 0.0;
    double riddenPeak = 0.0;
    GainPowers powers;

    void add (float g, double w, float full, float peak) noexcept
    {
        powers.follow (g);
        const double powerGain = powers.power;
        ++measured;
        if (std::abs (g) >= 0.5f)
            ++ridden;
        if (std::abs (g) > std::abs (largest))
            largest = g;
        dryWeighted += w;
        riddenWeighted += w * powerGain;
        riddenFull += (double) full * powerGain;
        riddenPeak = powers.raise (riddenPeak, (double) peak);
    }

    TakeFigures figures() const noexcept
    {
        TakeFigures f;
        f.overallRideDb = dryWeighted > 0.0 ? (float) (10.0 * std::log10 (riddenWeighted / dryWeighted)) : 0.0f;
        f.largestRideDb = largest;
        f.shareRidden = measured > 0 ? (float) ((double) ridden / (double) measured) : 0.0f;
        f.levelDb = measured > 0 && riddenFull > 0.0 ? (float) (10.0 * std::log10 (riddenFull / (double) measured)) : -120.0f;
        f.peakDb = riddenPeak > 0.0 ? (float) (20.0 * std::log10 (riddenPeak)) : -120.0f;
        f.measuredHops = measured;
        return f;
    }
};

/** Whether a frame counts: above the threshold (a NaN power never does). */
bool audible (double weighted, double threshold) noexcept { return weighted > threshold; }
} // namespace

TakeFigures measureTakeFigures (const AnalysisData& take, const GainCurve& curve, float silenceThresholdDb)
{
    const double threshold = dbToPower (silenceThresholdDb);
    const std::int64_t hop = take.hop;
    CurveReader gains (curve);
    FigureSums sums;
    for (const auto& [hopIndex, frame] : take.frames)
        if (audible (frame.weighted, threshold))
            sums.add (gains.gainDbAt (hopIndex * hop + hop / 2), frame.weighted, frame.full, frame.peak);
    return sums.figures();
}

AudibleFrames audibleFramesOf (const AnalysisData& take, float silenceThresholdDb)
{
    AudibleFrames out;
    out.hop = take.hop;
    out.silenceThresholdDb = silenceThresholdDb;
    const double threshold = dbToPower (silenceThresholdDb);
    if (! take.frames.empty())
    {
        out.firstHop = take.frames.begin()->first;
        // Unsigned difference: keys may lie anywhere in the 64-bit range without overflowing.
        if ((std::uint64_t) take.frames.rbegin()->first - (std::uint64_t) out.firstHop > std::numeric_limits<std::uint32_t>::max())
            return out;
    }
    std::size_t count = 0;
    for (const auto& entry : take.frames)
        count += audible (entry.second.weighted, threshold) ? 1 : 0;
    out.entries.reserve (count);
    for (const auto& [hopIndex, f] : take.frames)
        if (audible (f.weighted, threshold))
            out.entries.push_back ({ (std::uint32_t) ((std::uint64_t) hopIndex - (std::uint64_t) out.firstHop), f.weighted, f.full, f.peak });
    out.usable = true;
    return out;
}

TakeFigures measureTakeFigures (const AudibleFrames& frames, const GainCurve& curve)
{
    const std::int64_t hop = frames.hop;
    const std::int64_t first = frames.firstHop * hop + hop / 2;
    CurveReader gains (curve);
    FigureSums sums;
    for (const auto& e : frames.entries)
        sums.add (gains.gainDbAt (first + (std::int64_t) e.hopOffset * hop), e.weighted, e.full, e.peak);
    return sums.figures();
}

TakeSpan takeSpan (const AnalysisData& take)
{
    if (take.frames.empty())
        return {};
    const std::int64_t hop = take.hop;
    return { take.frames.begin()->first * hop, (take.frames.rbegin()->first + 1) * hop };
}
} // namespace gw
