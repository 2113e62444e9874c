#pragma once

#include "Frame.h"
#include "GainCurve.h"

#include <cstdint>
#include <vector>

namespace gw
{
/** What riding does to a take, measured over its audible hops: the figures the "This take"
    panel shows, the level offset of the matched A/B and the level the aim trim aims from. */
struct TakeFigures
{
    float overallRideDb = 0.0f; // loudness change of the ridden take against the dry take
    float largestRideDb = 0.0f; // ride value of largest magnitude, with its sign
    float shareRidden = 0.0f;   // 0..1 of the measured hops ridden by 0.5 dB or more
    float levelDb = -120.0f;    // mean full-band level of the ridden take
    float peakDb = -120.0f;     // highest sample peak of the ridden take
    std::int64_t measuredHops = 0; // hops above the silence threshold, the ones measured
};

/** Rides every hop of the take whose weighted power lies above the silence threshold through
    the curve (read at the middle of the hop) and measures the result. Hops at or below the
    threshold are pauses and breaths: counting them would let silence water down the figures. */
TakeFigures measureTakeFigures (const AnalysisData& take, const GainCurve& curve, float silenceThresholdDb);

/** The frames of a take that the figures measure (those above the silence threshold, in hop
    order), packed for the walk: 16 bytes each instead of a node of the frame map, which a long
    take's figures would otherwise spend most of their time chasing. The rebuild makes them once per
    take and Silence setting and measures every edit's curve over them; a silent stretch costs
    nothing, so a long take of pauses holds next to nothing here. */
struct AudibleFrames
{
    struct Entry
    {
        std::uint32_t hopOffset = 0; // hop index - firstHop
        float weighted = 0.0f;
        float full = 0.0f;
        float peak = 0.0f;
    };

    /** False when the take's hop indices lie too far apart for the offsets, or its hop is not
        positive: measure the take itself. */
    bool usable = false;
    std::int32_t hop = 0;
    float silenceThresholdDb = 0.0f;
    std::int64_t firstHop = 0;
    std::vector<Entry> entries;
    /** The entries' weighted powers summed in hop order: the dry side of the overall ride, the
        same whatever the curve. */
    double dryWeighted = 0.0;
};

AudibleFrames audibleFramesOf (const AnalysisData& take, float silenceThresholdDb);

/** measureTakeFigures over a take's audible frames (which must be usable): the same figures. */
TakeFigures measureTakeFigures (const AudibleFrames& frames, const GainCurve& curve);

/** The stretch of the host timeline the take covers, in samples, end exclusive:
    from its first hop to the end of its last one. {0, 0} for a take without frames. */
struct TakeSpan
{
    std::int64_t start = 0;
    std::int64_t end = 0;
};

TakeSpan takeSpan (const AnalysisData& take);

/** True when a take recorded at takeRate cannot be ridden at hostRate (a rate of 0 is unknown). */
inline bool rateMismatch (double hostRate, double takeRate) noexcept
{
    const double d = takeRate - hostRate;
    return hostRate > 0.0 && (d > 0.5 || d < -0.5);
}
} // namespace gw
