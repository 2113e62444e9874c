#pragma once

#include "GainCurve.h"
#include "StaleGuard.h"

#include <array>
#include <cstdint>
#include <limits>

namespace gw
{
/** The smoothed ride gain of a stretch of samples (audio thread): the curve's dB, crossfaded from
    the previous curve and weighted, turned into a gain and smoothed by the 1 ms one-pole.

    The curve comes cut into ride runs (GainCurve::rideRuns), over which a quadratic through three
    exact gains stays within 5e-6 of the exact gain at every sample. Over such a run the one-pole's
    response has a closed form (a quadratic plus a decaying power of its pole), which needs no
    step-by-step loop, so a run costs a few operations and a loop the compiler vectorises, however
    many marks shaped it. Where the target is exactly unity (no ride, Lock ranges, outside the
    played regions) the one-pole is stepped as it always was, so it snaps to unity on the same
    sample; while curves crossfade or the ride weight fades every sample is read on its own, from
    the runs of both curves. */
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
    // The exact dB of a position (cursors moved there), as the per-sample lookup gives it: what a
    // block publishes as its last sample's ride.
    float dbAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& zero) noexcept;

    // The dB of a position read from the runs in crowded stretches (within the runs' tolerance of
    // dbAt) and from the span tables elsewhere.
    float runDbAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& zero) noexcept;
    static float dbOf (const GainCurve& curve, GainCurve::Cursor& cursor, std::size_t& run, std::int64_t p, bool& zero) noexcept;

    // Samples one by one from the runs: the crossfade, and a fading ride weight (weights: each
    // sample's weight, or null for the stretch's).
    void rideSamples (const Stretch& s, std::int64_t p, int n, std::int32_t crossfadePosition, const float* weights,
                      float& gain, float* gains) noexcept;

    void stepTowardUnity (float& gain, float epsilon, int n, float* gains) const noexcept;

    // A stretch of a moving run: its closed form is set up once and evaluated on into the next
    // block, so where a block ends never changes a sample. Stretches are cut at fixed offsets of
    // the run (every maxRun samples), which keeps them on the timeline too.
    struct Nodes
    {
        std::int64_t first = 0;           // position of the first node
        std::int64_t middle = 0, last = 0; // offsets of the other two
        double gain[3] {};
    };
    void openQuadratic (const Stretch& s, const Nodes& nodes, std::int64_t at, int length, float gain) noexcept;
    int continueQuadratic (int n, float* gains) noexcept;

    // One run from a position on, over at most n samples: from the curve's ride runs (a crowded
    // stretch), or straight from the span tables up to `until` (where few marks shape the curve).
    int rideFromRun (const Stretch& s, const GainCurve::RideRun& run, std::int64_t at, int n, float& gain, float* gains) noexcept;
    int rideFromSpans (const Stretch& s, std::int64_t at, std::int64_t until, int n, float& gain, float* gains) noexcept;
    double exactGainAt (const Stretch& s, std::int64_t p) noexcept; // weighted; the last one is kept

    struct OpenRun
    {
        bool active = false;
        const GainCurve* curve = nullptr;
        float weight = 0.0f;
        std::int64_t start = 0, next = 0; // first position, and the next one to evaluate
        int length = 0;
        float t0 = 1.0f, a = 0.0f, b = 0.0f, c = 0.0f, e = 0.0f; // t0 + (a + k (b + k c)) + e r^(k+1)
    };

    float coefficient = 0.02f;
    alignas (16) std::array<float, maxRun + 1> polePowers {}; // r^k, r = 1 - coefficient
    alignas (16) std::array<float, maxRun> counts {};         // 0, 1, 2, ...
    GainCurve::Cursor lastCursor, previousCursor;
    std::size_t lastRun = 0, previousRun = 0; // where the runs of the two curves were last read
    OpenRun open;
    std::int64_t cachedAt = std::numeric_limits<std::int64_t>::min();
    double cachedGain = 1.0;
    double lengthRate = -1.0, lengthAmplitude = -1.0;
    int lengthForBounds = 1;
};
} // namespace gw
