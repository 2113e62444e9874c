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

/** A frame as the figures read it. The rebuild keeps a take's frames in this form between edits:
    read from one contiguous table a long take measures in a fraction of the time a walk through
    its frame map takes. */
struct FigureFrame
{
    std::int64_t hopIndex = 0;
    float weighted = 0.0f;
    float full = 0.0f;
    float peak = 0.0f;
};

/** The take's frames in hop order. */
std::vector<FigureFrame> figureFramesOf (const AnalysisData& take);

/** measureTakeFigures over a take's figure frames (hop: the take's hop): the same figures. */
TakeFigures measureTakeFigures (const std::vector<FigureFrame>& frames, std::int32_t hop, const GainCurve& curve,
                                float silenceThresholdDb);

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
