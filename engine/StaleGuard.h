#pragma once

#include "Frame.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace gw
{
class GainCurve;

/** Compares every hop measured while no capture is armed with the analysed take's reference
    levels carried by the current curve, and raises "audio no longer matches" and "input level
    changed". Audio thread, except the two flags, which the message thread reads. */
class StaleGuard
{
public:
    static constexpr int ringSize = 150;

    /** New rate: weight step for a 0.2 s fade, rings emptied, flags cleared, weight 1. */
    void prepare (double sampleRate) noexcept;

    /** The reset request: rings emptied, flags cleared, weight 1. */
    void reset() noexcept;

    void emptyRings() noexcept;

    /** One finished hop against the curve's reference (silenceDb: the Silence threshold). */
    void onHop (std::int64_t hopIndex, const Frame& frame, const GainCurve& curve, float silenceDb) noexcept;

    /** Median and spread of the newest min(count, n) values of a ring. */
    static void stats (const float* ring, int writePosition, int count, int n, float& median, float& spread) noexcept;

    /** Per sample: fades the ride weight out while the audio no longer matches; returns it. */
    float advanceWeight() noexcept
    {
        if (noLongerMatches.load (std::memory_order_relaxed))
            rideWeight = rideWeight - weightStep > 0.0f ? rideWeight - weightStep : 0.0f;
        return rideWeight;
    }

    std::array<float, ringSize> levelRing {};
    std::array<float, ringSize> toneRing {};
    std::int32_t levelCount = 0, levelPos = 0, toneCount = 0, tonePos = 0;
    float rideWeight = 1.0f;
    float weightStep = 1.0f / 9600.0f;
    std::atomic<bool> noLongerMatches { false };
    std::atomic<bool> levelChanged { false };
};
} // namespace gw
