/*
 * Rides a block in place, one sample at a time, and keeps the readings and frames a test compares.
 * Each process call cleans the input, adopts a newly published curve, measures the untouched
 * signal into hops, then applies ride, output and aim gain, and last updates the meters. Measured
 * hops go either to the captured list or to the stale guard, whose weight scales the ride and aim
 * of the samples that follow. Call prepare before the first block; filters, smoothers, hop and
 * crossfade carry over from block to block.
 */
#pragma once

// The ride path as a plain per-sample loop, written for clarity rather than speed: every sample
// looks the curve up on its own, takes its own power of ten and steps every smoother once; every
// sample is measured and checked for the end of its hop. The engine computes the same thing in
// spans and runs; the equality tests hold the two side by side, so this copy must keep the
// behaviour the engine is meant to have, not follow the engine's shortcuts.

#include "engine/Biquad.h"
#include "engine/Frame.h"
#include "engine/GainCurve.h"
#include "engine/GainwrightEngine.h"
#include "engine/Levels.h"
#include "engine/StaleGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace gwtest
{
class ReferenceRide
{
public:
    // The lowest 64-bit value marks "no hop" and "no position", which leaves zero and negative
    // positions usable.
    static constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();

    struct HopFrame
    {
        std::int64_t hopIndex;
        gw::Frame frame;
    };

    void prepare (double hostRate)
    {
        sampleRate = hostRate > 0.0 ? hostRate : 48000.0;
        hop = gw::LevelCapture::hopFor (sampleRate);
        for (int ch = 0; ch < 2; ++ch)
            gw::LevelCapture::setUpSections (&filters[(size_t) (ch * 6)], sampleRate);
        interruptCapture();
        guard.prepare (sampleRate);
        // One-pole step for a 1 ms time constant, about 0.0206 at 48 kHz; the output and aim gains
        // use 10 ms. The gains below start on their targets, so outputDb and aimDb set before this
        // call apply without a glide.
        rideCoefficient = (float) (1.0 - std::exp (-1.0 / (0.001 * sampleRate)));
        crossfadeLength = std::max (1, (int) (0.05 * sampleRate));
        rideGain = 1.0f;
        outputCoefficient = (float) (1.0 - std::exp (-1.0 / (0.01 * sampleRate)));
        outputGain = gw::dbToLinear (outputDb);
        aimGain = gw::dbToLinear (aimDb);
        aimFade = std::max<std::int64_t> (1, std::lround (0.02 * sampleRate));
    }

    void publishCurve (std::shared_ptr<const gw::GainCurve> c)
    {
        held.push_back (c); // kept for the whole test: the reference never frees a curve early
        currentCurve = c.get();
    }

    void process (float* const* channels, int numChannels, int numSamples, const gw::GainwrightEngine::BlockInfo& info)
    {
        if (channels == nullptr)
            numChannels = 0;
        if (resetRequest)
        {
            resetRequest = false;
            guard.reset();
        }

        bool replaced = false;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (channels[ch][i]))
                {
                    channels[ch][i] = 0.0f;
                    replaced = true;
                }
        // The block no longer holds the real signal, so the hop in progress is dropped and the
        // filters restart. This must come before measure, or a NaN would stay in the filter
        // states.
        if (replaced)
            interruptCapture();

        if (currentCurve != lastCurve)
        {
            previousCurve = lastCurve;
            // The first curve has nothing to fade from, so its position starts at the end.
            // Replacing a curve, also in mid-fade, starts a full new fade from the one just
            // replaced.
            crossfadePosition = lastCurve != nullptr ? 0 : crossfadeLength;
            lastCurve = currentCurve;
        }
        const gw::GainCurve* curve = lastCurve;
        // Curve positions are in samples, so a curve made for another rate would fall in the wrong
        // places; it neither rides nor feeds the guard.
        if (curve != nullptr && std::fabs (curve->sampleRate - sampleRate) > 0.5)
            curve = nullptr;
        // Must be set before measure runs, because flush hands this curve to the guard.
        blockCurve = curve;

        // Measured before any gain touches the buffer, so the frames describe the input and not
        // the ridden result.
        if (info.rolling)
            measure (channels, numChannels, numSamples, info.position);
        else
            interruptCapture();

        inputMeterDb = meterStep (inputMeterDb, meanSquare (channels, numChannels, numSamples));

        const bool rideAllowed = captureFlag != 1 && ! hearingBypass && info.rolling && curve != nullptr;
        const float outTarget = gw::dbToLinear (outputDb);
        const float aimTarget = gw::dbToLinear (aimDb);
        // playing still holds the previous block's state here, so the gains jump to their targets
        // while stopped and in the first block after a start, and glide only in continued
        // playback.
        if (! info.rolling || ! playing)
        {
            outputGain = outTarget;
            aimGain = aimTarget;
        }
        // With aimDb back at 0 the aim stays active until its gain has glided to exactly 1, which
        // avoids a step.
        const bool aimActive = info.rolling && aimSpanEnd > aimSpanStart && (aimDb != 0.0f || aimGain != 1.0f);

        float g = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const std::int64_t p = info.position + i;
            const float weight = guard.advanceWeight();

            g = 0.0f;
            float epsilon = 1e-7f;
            if (weight > 0.0f && rideAllowed)
            {
                if (curve->inZeroRange (p))
                {
                    // A wider snap, about 0.01 dB, brings the ride to exactly 1 within a few
                    // milliseconds. The crossfade is skipped here too: the target is 0 dB at once,
                    // whatever the previous curve says.
                    epsilon = 0.0012f;
                }
                else
                {
                    g = curve->gainDbAt (p);
                    if (crossfadePosition < crossfadeLength)
                    {
                        const float gp = previousCurve != nullptr ? previousCurve->gainDbAt (p) : 0.0f;
                        // The fade is linear in dB: from -3 to 5 dB, 600 samples into 2400, gives
                        // -3 + 8 * 0.25 = -1 dB.
                        g = gp + (g - gp) * (float) crossfadePosition / (float) crossfadeLength;
                    }
                }
                g *= weight;
            }
            // Counts on even when the ride is not allowed, so a fade can run out while stopped.
            if (crossfadePosition < crossfadeLength)
                ++crossfadePosition;

            const float target = g != 0.0f ? gw::dbToLinear (g) : 1.0f;
            const float before = rideGain;
            rideGain += (target - rideGain) * rideCoefficient;
            // Near 1 the float steps get too small to change the gain, and it would stall just
            // short of unity; an unchanged gain therefore snaps as well.
            if (target == 1.0f && (std::fabs (rideGain - 1.0f) < epsilon || rideGain == before))
                rideGain = 1.0f;

            gw::GainwrightEngine::glide (outputGain, outTarget, outputCoefficient);
            gw::GainwrightEngine::glide (aimGain, aimTarget, outputCoefficient);

            float gain = rideGain * outputGain;
            if (aimActive && aimSpanStart <= p && p < aimSpanEnd)
            {
                // Distance to the nearer end of the span, so the aim fades in and out and the end
                // samples get none. As an exponent, f scales the dB: 480 samples in with a fade of
                // 960, a gain of 2 becomes 1.41, or 3 dB instead of 6.
                const std::int64_t d = std::min (aimSpanEnd - 1 - p, p - aimSpanStart);
                const float f = d < aimFade ? (float) d / (float) aimFade : 1.0f;
                float aimFactor = 1.0f;
                if (f == 1.0f && weight == 1.0f)
                    aimFactor = aimGain;
                else if (f * weight != 0.0f)
                    aimFactor = std::pow (aimGain, f * weight);
                // The boost never lifts the sample (ride and output applied) above the ceiling,
                // and is never cut below 1.
                if (aimFactor > 1.0f && aimCeiling > 0.0f)
                {
                    float peak = 0.0f;
                    for (int ch = 0; ch < numChannels; ++ch)
                        peak = std::max (peak, std::fabs (channels[ch][i]));
                    // A peak of 0.5 boosted by 4 under a ceiling of 0.9 gets 1.8 instead; a peak
                    // of 1.2 is already over, so its factor becomes 1. The loudest channel decides
                    // for all, which keeps the balance between them.
                    const float before = peak * gain;
                    if (before * aimFactor > aimCeiling)
                        aimFactor = std::max (1.0f, aimCeiling / before);
                }
                gain *= aimFactor;
            }

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] *= gain;
        }

        if (crossfadePosition >= crossfadeLength)
            previousCurve = nullptr;

        // The negated comparison also catches NaN, which compares false with everything. One bad
        // sample, above about +30 dB, silences the whole block.
        bool runaway = false;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! (std::fabs (channels[ch][i]) <= 31.6f))
                    runaway = true;
        if (runaway)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                std::fill (channels[ch], channels[ch] + numSamples, 0.0f);
            rideGain = 1.0f;
        }

        const double outMeanSquare = meanSquare (channels, numChannels, numSamples);
        outputMeterDb = meterStep (outputMeterDb, outMeanSquare);
        // The weight follows the block's length, so the 0.3 s average decays at the same speed for
        // any block size.
        const double a = 1.0 - std::exp (-(double) numSamples / (0.3 * sampleRate));
        averageOutputPower += (outMeanSquare - averageOutputPower) * a;
        if (! std::isfinite (averageOutputPower) || averageOutputPower < 1e-14)
        {
            averageOutputPower = 0.0;
            averageOutputDb = -120.0f;
        }
        else
        {
            averageOutputDb = (float) gw::powerToDb (averageOutputPower);
        }

        // The target of the block's last sample, with guard weight and crossfade in it but before
        // the 1 ms smoothing.
        rideDb = g;
        playPosition = info.position;
        playing = info.rolling;
    }

    // Settings, as the engine's setters take them.
    int captureFlag = 0;
    float silenceDb = -50.0f;
    float outputDb = 0.0f;
    float aimDb = 0.0f;
    float aimCeiling = 0.0f; // linear peak; 0 for none
    std::int64_t aimSpanStart = 0, aimSpanEnd = 0;
    bool hearingBypass = false;
    bool resetRequest = false;

    // What the engine publishes.
    float rideDb = 0.0f;
    float inputMeterDb = -120.0f, outputMeterDb = -120.0f, averageOutputDb = -120.0f;
    std::int64_t playPosition = 0;
    bool playing = false;

    /** The measuring filters (their states show whether the engine ran them the same way). */
    const std::array<gw::Biquad, 12>& measuringFilters() const { return filters; }

    gw::StaleGuard guard;
    std::vector<HopFrame> captured; // the frames the engine would push into its ring
    float rideGain = 1.0f, outputGain = 1.0f, aimGain = 1.0f;

private:
    
    // Rises at once and falls by at most 1.5 dB per block, whatever the block's length: from -10
    // dB, silence gives -11.5.
    static float meterStep (float previous, double meanSq) { return std::max (previous - 1.5f, (float) gw::powerToDb (meanSq)); }

    static double meanSquare (const float* const* channels, int numChannels, int numSamples)
    {
        if (numChannels <= 0 || numSamples <= 0)
            return 0.0;
        double sum = 0.0;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                sum += (double) channels[ch][i] * channels[ch][i];
        return sum / ((double) numChannels * numSamples);
    }

    void interruptCapture()
    {
        for (auto& f : filters)
            f.clear();
        resetHop();
        // Makes the next measured block count as a jump, even if its position follows on.
        nextPosition = none;
    }

    // Leaves the filters alone, since they must run on unbroken from one hop to the next.
    void resetHop()
    {
        hopIndex = none;
        fill = 0;
        started = false;
        sums = {};
        peak = 0.0f;
    }

    void measure (const float* const* channels, int numChannels, int numSamples, std::int64_t first)
    {
        // After a seek or loop, old filter memory and a part-filled hop belong to other audio.
        if (first != nextPosition)
        {
            for (auto& f : filters)
                f.clear();
            resetHop();
        }
        nextPosition = first + numSamples;
        const int measured = std::min (numChannels, 2);
        for (int i = 0; i < numSamples; ++i)
        {
            const std::int64_t p = first + i;
            const std::int64_t k = gw::hopIndexOf (p, hop);
            if (k != hopIndex)
            {
                flush();
                hopIndex = k;
                // Only a hop seen from its first sample counts. Starting at position 100 with hops
                // of 480, the 380 samples left of hop 0 are dropped and hop 1 is the first to give
                // a frame.
                started = p == k * (std::int64_t) hop;
            }
            std::array<double, 4> add {};
            for (int ch = 0; ch < measured; ++ch)
            {
                const double x = channels[ch][i];
                gw::Biquad* s = &filters[(size_t) (ch * 6)];
                // Six sections per channel, used in pairs: weighted, above4k, above1k2. Each pair
                // filters the raw sample, not the previous pair's output.
                const double w = s[1].process (s[0].process (x));
                const double h4 = s[3].process (s[2].process (x));
                const double h12 = s[5].process (s[4].process (x));
                add[0] += w * w;
                add[1] += x * x;
                add[2] += h4 * h4;
                add[3] += h12 * h12;
                peak = std::max (peak, std::fabs ((float) x));
            }
            for (size_t j = 0; j < 4; ++j)
                sums[j] += add[j] * (1.0 / measured);
            ++fill;
        }
        // A hop that ends with the block goes out now; left for the next block, it would be lost
        // if playback stopped or jumped.
        if (fill == hop)
            flush();
    }

    void flush()
    {
        if (fill == hop && started && hopIndex != none)
        {
            gw::Frame f;
            f.weighted = (float) (sums[0] / fill);
            f.full = (float) (sums[1] / fill);
            f.above4k = (float) (sums[2] / fill);
            f.above1k2 = (float) (sums[3] / fill);
            f.peak = peak;
            if (captureFlag == 1)
                captured.push_back ({ hopIndex, f });
            else if (blockCurve != nullptr)
                guard.onHop (hopIndex, f, *blockCurve, silenceDb);
        }
        resetHop();
    }

    double sampleRate = 48000.0;
    std::int32_t hop = 480;
    std::array<gw::Biquad, 12> filters {};
    std::int64_t hopIndex = none, nextPosition = none;
    std::int32_t fill = 0;
    bool started = false;
    std::array<double, 4> sums {};
    float peak = 0.0f;

    std::vector<std::shared_ptr<const gw::GainCurve>> held;
    const gw::GainCurve* currentCurve = nullptr;
    const gw::GainCurve* lastCurve = nullptr;
    const gw::GainCurve* previousCurve = nullptr;
    const gw::GainCurve* blockCurve = nullptr;
    std::int32_t crossfadePosition = 2400, crossfadeLength = 2400;
    float rideCoefficient = 0.02f, outputCoefficient = 0.002f;
    std::int64_t aimFade = 960;
    double averageOutputPower = 0.0;
};
} // namespace gwtest
