#pragma once

#include "GainCurve.h"
#include "StaleGuard.h"

#include <array>
#include <cstdint>

namespace gw
{
/** The smoothed ride gain of a stretch of samples (audio thread): the curve's dB, crossfaded from
    the previous curve and weighted, turned into a gain and smoothed by the 1 ms one-pole.

    The stretch is cut into runs at the curve's breakpoints and, inside a moving piece, short
    enough that a quadratic through three exact gains stays within 5e-6 of the exact gain at every
    sample. Over such a run the one-pole's response has a closed form (a quadratic plus a decaying
    power of its pole), which needs no step-by-step loop, so a run costs three exact values and a
    loop the compiler vectorises. Where the target is exactly unity (no ride, Lock ranges, outside
    the played regions) the one-pole is stepped as it always was, so it snaps to unity on the same
    sample; while the ride weight fades every sample is read on its own. */
class RideRuns
{
public:
    static constexpr int maxRun = 512;

    /** The one-pole's coefficient per sample: fills the table of the pole's powers. */
    void prepare (float coefficient) noexcept;

    /** A new curve took over: the last curve's cursor goes with it into the crossfade. */
    void handOver() noexcept;

    struct Stretch
    {
        const GainCurve* curve = nullptr;    // null: no ride in this block
        const GainCurve* previous = nullptr; // faded from while the crossfade runs
        std::int32_t crossfadeLength = 1;
        float weight = 1.0f;                 // the ride weight, constant over the stretch
    };

    /** Fills gains[0, n) for positions p.. and moves the smoother (gain) and the crossfade position
        on. Returns the dB of the last sample. */
    float ride (const Stretch& s, std::int64_t p, int n, std::int32_t& crossfadePosition, float& gain, float* gains) noexcept;

    /** The same sample by sample while the ride weight fades (the weight of each sample goes to weights). */
    float rideFading (const Stretch& s, std::int64_t p, int n, StaleGuard& guard, std::int32_t& crossfadePosition,
                      float& gain, float* gains, float* weights) noexcept;

private:
    struct Node
    {
        float db = 0.0f;
        double gain = 1.0;
    };

    // The exact dB of a position (cursors moved there), as the per-sample lookup gives it.
    float dbAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& zero) noexcept;
    Node nodeAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition) noexcept;

    // How many samples from p form one run, and whether its target is exactly unity (epsilon: the snap).
    std::int64_t runAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& unity, float& epsilon,
                        std::int64_t& pieceEnd) noexcept;

    void stepTowardUnity (float& gain, float epsilon, int n, float* gains) const noexcept;

    // A run through a moving piece: its closed form is set up once and evaluated on into the next
    // block, so where a block ends never changes a sample.
    void openQuadratic (const Stretch& s, std::int64_t at, int length, std::int64_t pieceEnd,
                        std::int32_t crossfadePosition, float gain) noexcept;
    int continueQuadratic (int n, float* gains) noexcept;

    struct OpenRun
    {
        bool active = false;
        const GainCurve* curve = nullptr;
        const GainCurve* previous = nullptr;
        float weight = 0.0f;
        std::int64_t start = 0, next = 0; // first position, and the next one to evaluate
        int length = 0;
        float t0 = 1.0f, a = 0.0f, b = 0.0f, c = 0.0f, e = 0.0f; // t0 + (a + k (b + k c)) + e r^(k+1)
    };

    float coefficient = 0.02f;
    alignas (16) std::array<float, maxRun + 1> polePowers {}; // r^k, r = 1 - coefficient
    alignas (16) std::array<float, maxRun> counts {};         // 0, 1, 2, ...
    GainCurve::Cursor lastCursor, previousCursor;
    std::int64_t cachedAt = std::numeric_limits<std::int64_t>::min();
    std::int32_t cachedCrossfade = 0;
    Node cached;
    OpenRun open;
    double lengthRate = -1.0, lengthAmplitude = -1.0;
    int lengthForBounds = 1;
};
} // namespace gw
