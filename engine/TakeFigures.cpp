#include "TakeFigures.h"

#include "CurveReader.h"
#include "Levels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gw
{
namespace
{
/** 10^(g/10) of the last gain asked for: neighbouring hops mostly share their gain (held moves,
    Lock ranges, the stretches between regions), and the power costs more than the read. From it
    come bounds on 10^(g/20): the amplitude only matters to the peak, which a hop seldom raises once
    the loud notes have been met, so it is worked out only where the bounds say the hop could raise
    the peak. Both bounds lie far above the two powers' rounding (which is below 1e-13 in this
    range), and outside it they are infinite. */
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
    }

    /** At least 10^(g/20) and at most three times it, from the power's binary exponent alone: a
        power below 2^(e + 1) has a root below 2^((e + 1) / 2), and the next power of two above
        that leaves a margin of at least the square root of 2. */
    double coarseAmplitudeBound() const noexcept
    {
        if (! inRange())
            return std::numeric_limits<double>::infinity();
        std::uint64_t bits;
        std::memcpy (&bits, &power, sizeof bits);
        const int e = (int) ((bits >> 52) & 0x7ff) - 1023;
        const int k = ((e + 1) >> 1) + 1;
        const std::uint64_t boundBits = (std::uint64_t) (k + 1023) << 52;
        double bound;
        std::memcpy (&bound, &boundBits, sizeof bound);
        return bound;
    }

    double amplitudeBound() const noexcept
    {
        return inRange() ? std::sqrt (power) * (1.0 + 1e-9) : std::numeric_limits<double>::infinity();
    }

private:
    bool inRange() const noexcept { return power > 1e-280 && power < 1e280; }
};

/** 10^(g/20) of the last gain asked for. */
struct GainAmplitude
{
    float db = 0.0f;
    double amplitude = 1.0;

    double of (float g) noexcept
    {
        if (g != db)
        {
            db = g;
            amplitude = dbToGain (g);
        }
        return amplitude;
    }
};

/** The running sums of the figures, hop after hop in hop order: the order of the double sums is
    part of the figures' value. The peak is a maximum, which no order changes: a hop whose product
    lies below the peak of any earlier hop cannot raise it. */
struct FigureSums
{
    std::int64_t measured = 0;
    std::int64_t ridden = 0;
    float largest = 0.0f;
    double dryWeighted = 0.0;
    double riddenWeighted = 0.0;
    double riddenFull = 0.0;
    double riddenPeak = 0.0;

    /** One hop; without `addDry` the sum of the dry weighted powers is left to the caller. */
    template <bool addDry = true>
    void add (float g, double powerGain, double w, float full) noexcept
    {
        ++measured;
        if (std::abs (g) >= 0.5f)
            ++ridden;
        if (std::abs (g) > std::abs (largest))
            largest = g;
        if (addDry)
            dryWeighted += w;
        riddenWeighted += w * powerGain;
        riddenFull += (double) full * powerGain;
    }

    /** peak * 10^(g/20) into the peak, as std::max takes it (`powers` follows g). */
    void raisePeak (float g, double peak, const GainPowers& powers, GainAmplitude& amplitude) noexcept
    {
        // Below the peak with a bound, the product lies below too: max would keep the peak.
        if (peak * powers.coarseAmplitudeBound() < riddenPeak || peak * powers.amplitudeBound() < riddenPeak)
            return;
        riddenPeak = std::max (riddenPeak, peak * amplitude.of (g));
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

/** The sums over a run of packed frames that share one gain, from entry `i` to the first entry
    at or after `until` (at least one). A loop without a call, which keeps the sums in registers
    instead of memory. Returns the end of the run and the highest peak in it (0 at the least),
    which, times the run's one amplitude, is the highest product. */
std::size_t addRun (FigureSums& sums, const AudibleFrames& frames, std::size_t i, std::int64_t first, std::int64_t until,
                    double powerGain, double& highestPeak) noexcept
{
    const auto* entries = frames.entries.data();
    const std::size_t n = frames.entries.size();
    const std::int64_t hop = frames.hop;
    double wet = sums.riddenWeighted, full = sums.riddenFull;
    double peak = 0.0;
    std::size_t j = i;
    do
    {
        const auto& e = entries[j];
        const double w = e.weighted;
        wet += w * powerGain;
        full += (double) e.full * powerGain;
        peak = std::max (peak, (double) e.peak);
        ++j;
    } while (j < n && first + (std::int64_t) entries[j].hopOffset * hop < until);
    sums.riddenWeighted = wet;
    sums.riddenFull = full;
    highestPeak = peak;
    return j;
}
} // namespace

TakeFigures measureTakeFigures (const AnalysisData& take, const GainCurve& curve, float silenceThresholdDb)
{
    const double threshold = dbToPower (silenceThresholdDb);
    const std::int64_t hop = take.hop;
    CurveReader gains (curve);
    GainPowers powers;
    GainAmplitude amplitude;
    FigureSums sums;
    for (const auto& [hopIndex, frame] : take.frames)
    {
        if (! audible (frame.weighted, threshold))
            continue;
        const float g = gains.gainDbAt (hopIndex * hop + hop / 2);
        powers.follow (g);
        sums.add (g, powers.power, frame.weighted, frame.full);
        sums.raisePeak (g, frame.peak, powers, amplitude);
    }
    return sums.figures();
}

AudibleFrames audibleFramesOf (const AnalysisData& take, float silenceThresholdDb)
{
    AudibleFrames out;
    out.hop = take.hop;
    out.silenceThresholdDb = silenceThresholdDb;
    // The walk takes positions to grow with the frames.
    if (take.hop < 1)
        return out;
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
        {
            out.entries.push_back ({ (std::uint32_t) ((std::uint64_t) hopIndex - (std::uint64_t) out.firstHop), f.weighted, f.full, f.peak });
            out.dryWeighted += (double) f.weighted;
        }
    out.usable = true;
    return out;
}

TakeFigures measureTakeFigures (const AudibleFrames& frames, const GainCurve& curve)
{
    // Hop after hop the gain mostly holds: the reader says how far, and the frames up to there are
    // summed with the one power. A maximum of products with one amplitude is that amplitude times
    // the highest peak, so the peak is raised once a run. Along a ramp every hop has a gain of its
    // own: the gains of a batch of its hops are worked out first, then their powers, then the sums,
    // so the processor overlaps the cosines and powers of neighbouring hops.
    const std::int64_t hop = frames.hop;
    const std::int64_t first = frames.firstHop * hop + hop / 2;
    const auto positionOf = [&] (std::size_t i) { return first + (std::int64_t) frames.entries[i].hopOffset * hop; };
    CurveReader reader (curve);
    GainPowers powers;
    GainAmplitude amplitude;
    FigureSums sums;
    const std::size_t n = frames.entries.size();
    constexpr std::size_t batch = 64;
    float rampGains[batch];
    double rampPowers[batch];
    for (std::size_t i = 0; i < n;)
    {
        CurveReader::Stretch stretch;
        const float g = reader.gainDbAt (positionOf (i), stretch);
        if (stretch.ramp)
        {
            std::size_t count = 1;
            rampGains[0] = g;
            for (; count < batch && i + count < n; ++count)
            {
                const std::int64_t p = positionOf (i + count);
                if (p >= stretch.until)
                    break;
                rampGains[count] = reader.rampValueAt (stretch, p);
            }
            for (std::size_t k = 0; k < count; ++k)
            {
                powers.follow (rampGains[k]);
                rampPowers[k] = powers.power;
            }
            GainPowers each;
            for (std::size_t k = 0; k < count; ++k)
            {
                const auto& e = frames.entries[i + k];
                const float gk = rampGains[k];
                sums.add<false> (gk, rampPowers[k], e.weighted, e.full);
                each.db = gk;
                each.power = rampPowers[k];
                sums.raisePeak (gk, e.peak, each, amplitude);
            }
            i += count;
            continue;
        }
        powers.follow (g);
        if (std::abs (g) > std::abs (sums.largest))
            sums.largest = g;
        double highestPeak = 0.0;
        const std::size_t end = addRun (sums, frames, i, first, stretch.until, powers.power, highestPeak);
        sums.measured += (std::int64_t) (end - i);
        if (std::abs (g) >= 0.5f)
            sums.ridden += (std::int64_t) (end - i);
        sums.raisePeak (g, highestPeak, powers, amplitude);
        i = end;
    }
    sums.dryWeighted = frames.dryWeighted;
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
