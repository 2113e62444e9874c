#include "GainwrightEngine.h"

#include "BlockScan.h"
#include "Levels.h"
#include "Peaks.h"

#include <algorithm>
#include <cmath>

namespace gw
{
namespace
{
// The largest magnitude of sample i over the channels.
float peakAcross (const float* const* channels, int numChannels, int i) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, std::fabs (channels[ch][i]));
    return peak;
}

// The aim boost, cut back where it would lift a sample that is `before` high (ride and output
// applied) above the ceiling; never below 1, so the aim never cuts what ride and output made.
float boostBelowCeiling (float boost, float before, float ceiling) noexcept
{
    if (before * boost <= ceiling)
        return boost;
    return std::max (1.0f, ceiling / before);
}

// The trims of one sample: the output trim times the aim boost, the boost cut back where it would
// lift the sample (ride and output applied) above the ceiling.
float trimsOf (float output, float aimFactor, float ride, const float* const* channels, int numChannels, int i,
               float ceiling) noexcept
{
    if (aimFactor > 1.0f && ceiling > 0.0f)
        aimFactor = boostBelowCeiling (aimFactor, peakAcross (channels, numChannels, i) * (ride * output), ceiling);
    return output * aimFactor;
}

// The largest magnitude over n samples from `offset` on, all channels.
float peakOver (const float* const* channels, int numChannels, int offset, int n) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = largestMagnitude (channels[ch] + offset, n, peak);
    return peak;
}

// A meter falls by at most 1.5 dB a block and rises at once.
inline float meterStep (float previous, double meanSq) noexcept
{
    return std::max (previous - 1.5f, (float) powerToDb (meanSq));
}

} // namespace

// One-pole glide toward a target that snaps once it is close enough to count as there.
// With a 10 ms coefficient the float step drops below one unit in the last place while the gain
// is still some 3e-5 away (far outside the 1e-6 snap), so the glide would hang there for good:
// a glide that can no longer move has arrived.
void GainwrightEngine::glide (float& gain, float target, float coefficient) noexcept
{
    if (gain == target)
        return;
    const float before = gain;
    gain += (target - gain) * coefficient;
    if (gain == before || std::fabs (gain - target) < std::max (target, 1.0f) * 1e-6f)
        gain = target;
}
GainwrightEngine::GainwrightEngine() = default;

GainwrightEngine::~GainwrightEngine() = default;

void GainwrightEngine::prepare (double hostRate) noexcept
{
    sampleRate = hostRate > 0.0 ? hostRate : 48000.0;
    capture.prepare (sampleRate);
    guard.prepare (sampleRate);

    rideCoefficient = (float) (1.0 - std::exp (-1.0 / (0.001 * sampleRate)));
    crossfadeLength = std::max (1, (int) (0.05 * sampleRate));
    rideGain = 1.0f;
    rideRuns.prepare (rideCoefficient);

    outputCoefficient = (float) (1.0 - std::exp (-1.0 / (0.01 * sampleRate)));
    outputGain = dbToLinear (outputDb.load());
    aimGain = dbToLinear (aimDb.load());

    aimFade = std::max<std::int64_t> (1, std::lround (0.02 * sampleRate));
}

void GainwrightEngine::clearAudioFlags() noexcept
{
    guard.noLongerMatches.exchange (false);
    guard.levelChanged.exchange (false);
}

void GainwrightEngine::takeFrame (std::int64_t hopIndex, const Frame& frame) noexcept
{
    if (captureFlag.load (std::memory_order_relaxed) == 1)
        ring.push (hopIndex, frame);
    else if (blockCurve != nullptr)
        guard.onHop (hopIndex, frame, *blockCurve, silenceDb.load (std::memory_order_relaxed));
}

void GainwrightEngine::process (float* const* channels, int numChannels, int numSamples, const BlockInfo& info) noexcept
{
    if (channels == nullptr)
        numChannels = 0;

    inBlock.exchange (true);

    if (resetRequest.exchange (false))
        guard.reset();

    // Non-finite input is silenced and breaks the measurement, so no hop mixes it in.
    auto in = BlockScan::input (channels, numChannels, numSamples);
    if (in.flagged)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (BlockScan::nonFinite (channels[ch][i]))
                    channels[ch][i] = 0.0f;
        capture.interrupt();
        in = BlockScan::input (channels, numChannels, numSamples);
    }

    // Curve pick-up: the generation is read before the pointer and what is in use is published
    // before the generation seen, so the message thread never frees a curve we may be reading.
    const std::uint64_t gen = generation.load();
    const GainCurve* current = currentCurve.load();
    if (current != lastCurve)
    {
        previousCurve = lastCurve;
        rideRuns.handOver();
        crossfadePosition = lastCurve != nullptr ? 0 : crossfadeLength;
        lastCurve = current;
    }
    previousCurveInUse.exchange (previousCurve);
    curveInUse.exchange (current);
    seenGeneration.exchange (gen);

    // A curve built for another rate would put moves in the wrong places: ignore it.
    const GainCurve* curve = lastCurve;
    if (curve != nullptr && std::fabs (curve->sampleRate - sampleRate) > 0.5)
        curve = nullptr;
    blockCurve = curve;

    const bool rolling = info.rolling;
    if (rolling)
        capture.measure (channels, numChannels, numSamples, info.position, *this);
    else
        capture.interrupt(); // a pause must not stitch a hop or the filter state across it

    inputMeterDb.store (meterStep (inputMeterDb.load (std::memory_order_relaxed), in.meanSquare), std::memory_order_relaxed);

    const bool rideAllowed = captureFlag.load() != 1 && ! hearingBypass.load() && rolling && curve != nullptr;
    const bool wasPlaying = playing.load (std::memory_order_relaxed);

    const float outTarget = dbToLinear (outputDb.load());
    const float aimDbNow = aimDb.load();
    const float aimTarget = dbToLinear (aimDbNow);
    if (! rolling || ! wasPlaying)
    {
        outputGain = outTarget;
        aimGain = aimTarget;
    }
    const float ceiling = aimCeiling.load();
    const std::int64_t spanStart = aimSpanStart.load();
    const std::int64_t spanEnd = aimSpanEnd.load();
    const bool aimActive = rolling && spanEnd > spanStart && (aimDbNow != 0.0f || aimGain != 1.0f);

    const GainCurve* previous = previousCurve;
    float g = 0.0f;

    // Nothing moves in this block (no ride, every smoother at rest, no aim, no fading weight):
    // the per-sample steps would all leave the state as it is, so only the constant gain remains.
    const bool weightAtRest = ! guard.noLongerMatches.load (std::memory_order_relaxed) || guard.rideWeight == 0.0f;
    const bool atRest = (! rideAllowed || guard.rideWeight == 0.0f) && rideGain == 1.0f && outputGain == outTarget
                     && aimGain == aimTarget && ! aimActive && weightAtRest;
    if (atRest)
    {
        crossfadePosition = (std::int32_t) std::min<std::int64_t> (crossfadeLength, (std::int64_t) crossfadePosition + numSamples);
        if (outputGain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    channels[ch][i] *= outputGain;
    }

    // The block in stretches: the ride gain of each sample first, then the trims, then one pass
    // over the channels.
    alignas (16) float gains[RideRuns::maxRun];
    alignas (16) float weights[RideRuns::maxRun];
    const RideRuns::Stretch stretch { rideAllowed ? curve : nullptr, previous, crossfadeLength, 0.0f };
    for (int done = 0; done < (atRest ? 0 : numSamples); done += RideRuns::maxRun)
    {
        const int n = std::min (RideRuns::maxRun, numSamples - done);
        const std::int64_t p = info.position + done;
        const bool fading = guard.noLongerMatches.load (std::memory_order_relaxed) && guard.rideWeight > 0.0f;
        auto s = stretch;
        s.weight = guard.rideWeight;
        if (fading)
            g = rideRuns.rideFading (s, p, n, guard, crossfadePosition, rideGain, gains, weights);
        else
            g = rideRuns.ride (s, p, n, crossfadePosition, rideGain, gains);

        applyTrims (p, n, gains, fading ? weights : nullptr, s.weight, outTarget, aimTarget, aimActive, spanStart, spanEnd,
                    { channels, numChannels, done, ceiling });

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = channels[ch] + done;
            for (int i = 0; i < n; ++i)
                x[i] *= gains[i];
        }
    }

    if (crossfadePosition >= crossfadeLength && previousCurve != nullptr)
    {
        previousCurve = nullptr;
        previousCurveInUse.exchange (nullptr);
    }

    // Runaway guard: never pass on something that would hurt ears or speakers.
    const auto out = BlockScan::output (channels, numChannels, numSamples);
    double outMeanSquare = out.meanSquare;
    if (out.flagged)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (channels[ch], channels[ch] + numSamples, 0.0f);
        rideGain = 1.0f;
        outMeanSquare = 0.0;
        runawayMutedSamples.fetch_add (numSamples, std::memory_order_relaxed);
    }

    outputMeterDb.store (meterStep (outputMeterDb.load (std::memory_order_relaxed), outMeanSquare), std::memory_order_relaxed);

    const double a = 1.0 - std::exp (-(double) numSamples / (0.3 * sampleRate));
    averageOutputPower += (outMeanSquare - averageOutputPower) * a;
    if (! std::isfinite (averageOutputPower) || averageOutputPower < 1e-14)
    {
        averageOutputPower = 0.0;
        averageOutputDb.store (-120.0f, std::memory_order_relaxed);
    }
    else
    {
        averageOutputDb.store ((float) powerToDb (averageOutputPower), std::memory_order_relaxed);
    }

    rideDb.store (g, std::memory_order_relaxed);
    playPosition.store (info.position, std::memory_order_relaxed);
    playing.store (rolling, std::memory_order_relaxed);
    inBlock.exchange (false);
}

void GainwrightEngine::applyTrims (std::int64_t p, int n, float* gains, const float* weights, float weight,
                                   float outTarget, float aimTarget, bool aimActive, std::int64_t spanStart,
                                   std::int64_t spanEnd, const StretchInput& input) noexcept
{
    const std::int64_t last = p + n - 1;
    const bool outsideSpan = ! aimActive || last < spanStart || p >= spanEnd;
    const bool insideHold = aimActive && p - spanStart >= aimFade && spanEnd - 1 - last >= aimFade;
    const bool trimsHeld = outputGain == outTarget && aimGain == aimTarget;
    const float ceiling = input.ceiling;

    if (trimsHeld && weights == nullptr && (outsideSpan || insideHold))
    {
        // One factor for the whole stretch.
        float aimFactor = 1.0f;
        if (insideHold)
        {
            if (weight == 1.0f)
                aimFactor = aimGain;
            else if (weight != 0.0f)
                aimFactor = std::pow (aimGain, weight);
        }

        // A boost that could lift some sample to the ceiling: each sample is cut back on its own.
        // The bound takes the stretch's largest input and ride gain, with a margin for rounding,
        // so the cut is never skipped where a sample needs it; where it does not act, a sample
        // gets the stretch's factor to the last bit either way.
        if (aimFactor > 1.0f && ceiling > 0.0f
            && peakOver (input.channels, input.numChannels, input.offset, n) * largestValue (gains, n) * outputGain * aimFactor
                   > ceiling * 0.999f)
        {
            for (int i = 0; i < n; ++i)
                gains[i] *= trimsOf (outputGain, aimFactor, gains[i], input.channels, input.numChannels, input.offset + i, ceiling);
            return;
        }

        const float factor = outputGain * aimFactor;
        if (factor != 1.0f)
            for (int i = 0; i < n; ++i)
                gains[i] *= factor;
        return;
    }

    // Gliding trims, the aim's edge fades or a fading ride weight: sample by sample. The trims are
    // multiplied together first, as for a whole stretch above, so that a sample's gain does not
    // depend on which way its block took.
    for (int i = 0; i < n; ++i)
    {
        const std::int64_t at = p + i;
        const float w = weights != nullptr ? weights[i] : weight;
        glide (outputGain, outTarget, outputCoefficient);
        glide (aimGain, aimTarget, outputCoefficient);
        float aimFactor = 1.0f;
        if (aimActive && spanStart <= at && at < spanEnd)
        {
            const std::int64_t d = std::min (spanEnd - 1 - at, at - spanStart);
            const float f = d < aimFade ? (float) d / (float) aimFade : 1.0f;
            if (f == 1.0f && w == 1.0f)
                aimFactor = aimGain;
            else
            {
                const float x = f * w;
                if (x != 0.0f)
                    aimFactor = std::pow (aimGain, x);
            }
        }
        gains[i] *= trimsOf (outputGain, aimFactor, gains[i], input.channels, input.numChannels, input.offset + i, ceiling);
    }
}

void GainwrightEngine::publishCurve (std::shared_ptr<const GainCurve> curve)
{
    // The audio thread reads curves through their span tables only: one assembled without them
    // gets them here, on the message thread.
    if (curve != nullptr && ! curve->spansIndexed)
    {
        auto indexed = std::make_shared<GainCurve> (*curve);
        indexed->indexSpans();
        curve = std::move (indexed);
    }
    currentCurve.exchange (curve.get());
    const std::uint64_t old = generation.fetch_add (1);
    for (auto& owned : retireList)
        if (owned.retiredAt == 0)
            owned.retiredAt = old + 1;
    if (curve != nullptr)
        retireList.push_back ({ std::move (curve), 0 });
}

void GainwrightEngine::freeRetiredCurves()
{
    const bool busy = inBlock.load();
    const std::uint64_t seen = seenGeneration.load();
    const GainCurve* inUse = curveInUse.load();
    const GainCurve* previousInUse = previousCurveInUse.load();
    retireList.erase (std::remove_if (retireList.begin(), retireList.end(),
                                      [&] (const Owned& o)
                                      {
                                          return o.retiredAt != 0 && o.curve.get() != inUse
                                              && o.curve.get() != previousInUse && ! (busy && seen < o.retiredAt);
                                      }),
                      retireList.end());
}
} // namespace gw
