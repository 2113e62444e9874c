#include "CurveTestPlans.h"

#include "engine/GainwrightEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace curvetest;

namespace
{
double toLinear (double db) { return std::pow (10.0, db / 20.0); }

// A curve holding `db` over hops [0, 100000) at 48 kHz (about 1000 s).
std::shared_ptr<const gw::GainCurve> flatCurve (float db, std::vector<gw::LockRange> locks = {}, double rate = 48000.0)
{
    auto p = plan ({ { 0, 100000, db } }, { { 0, 100000 } });
    p.sampleRate = rate;
    return curve (p, std::move (locks));
}

struct Rig
{
    gw::GainwrightEngine engine;
    std::vector<float> left, right;
    std::int64_t position = 48000; // well inside the curves' regions

    Rig() { engine.prepare (48000); }

    // Plays a block of constant input and returns the output (left channel).
    const std::vector<float>& block (int n, bool rolling = true, float value = 0.1f)
    {
        left.assign ((size_t) n, value);
        right.assign ((size_t) n, value);
        float* ch[] = { left.data(), right.data() };
        engine.process (ch, 2, n, { position, rolling });
        if (rolling)
            position += n;
        return left;
    }

    double gainAtEnd (float input = 0.1f) const { return left.back() / input; }
};
} // namespace

TEST (RidePath, FirstCurveAppliesWithoutCrossfade)
{
    Rig rig;
    rig.engine.publishCurve (flatCurve (6.0f));
    rig.block (512);
    EXPECT_FLOAT_EQ (rig.engine.getRideDb(), 6.0f);
    EXPECT_NEAR (rig.gainAtEnd(), toLinear (6.0), 1e-3); // 1 ms smoother settled well within 512 samples
}

TEST (RidePath, LaterCurvesCrossfadeOver50ms)
{
    Rig rig;
    rig.engine.publishCurve (flatCurve (6.0f));
    rig.block (512);
    rig.engine.publishCurve (flatCurve (-6.0f));
    rig.block (1200);
    // Sample 1199 of the fade: position 1199 of 2400.
    EXPECT_NEAR (rig.engine.getRideDb(), 6.0f - 12.0f * 1199.0f / 2400.0f, 1e-3);
    rig.block (1200);
    EXPECT_NEAR (rig.engine.getRideDb(), 6.0f - 12.0f * 2399.0f / 2400.0f, 1e-3);
    rig.block (512);
    EXPECT_FLOAT_EQ (rig.engine.getRideDb(), -6.0f);
}

TEST (RidePath, RideOnlyWhileRollingUnarmedAndRidden)
{
    struct Case { bool rolling; int capture; bool bypass; bool rides; };
    for (const auto& k : { Case { true, 0, false, true }, Case { false, 0, false, false }, Case { true, 1, false, false },
                           Case { true, 0, true, false } })
    {
        Rig rig;
        rig.engine.publishCurve (flatCurve (6.0f));
        rig.engine.captureFlag.store (k.capture);
        rig.engine.setHearingBypass (k.bypass);
        rig.block (512, k.rolling);
        EXPECT_EQ (rig.engine.getRideDb() != 0.0f, k.rides);
        EXPECT_NEAR (rig.gainAtEnd(), k.rides ? toLinear (6.0) : 1.0, 1e-3);
    }
}

TEST (RidePath, HearingBypassSlidesBackWithTheRideSmoother)
{
    Rig rig;
    rig.engine.publishCurve (flatCurve (6.0f));
    rig.block (512);
    rig.engine.setHearingBypass (true);
    const auto& out = rig.block (480);
    EXPECT_GT (out[0] / 0.1f, 1.9); // no jump
    EXPECT_NEAR (rig.gainAtEnd(), 1.0, 1e-4); // 10 ms later nearly back
    rig.block (480);
    EXPECT_EQ (rig.gainAtEnd(), 1.0); // and then exactly
}

TEST (RidePath, LockRangeIsExactlyUnity)
{
    // Also a range that a damaged project state stretches to the end of time.
    for (std::int64_t end : { std::int64_t { 200000 }, std::numeric_limits<std::int64_t>::max() })
    {
        Rig rig;
        rig.engine.publishCurve (flatCurve (6.0f, { { 40000, end, false } }));
        rig.block (512);
        const auto& out = rig.block (4800);
        EXPECT_EQ (out.back(), 0.1f) << end;
    }
}

TEST (RidePath, CurveOfAnotherRateIsIgnored)
{
    Rig rig;
    rig.engine.publishCurve (flatCurve (6.0f, {}, 44100.0));
    rig.block (512);
    EXPECT_EQ (rig.engine.getRideDb(), 0.0f);
    EXPECT_EQ (rig.gainAtEnd(), 1.0);
}

TEST (RidePath, OutputAppliesAtOnceWhenStoppedAndGlidesWhilePlaying)
{
    Rig rig;
    rig.engine.setOutputDb (6.0f);
    rig.block (16, false);
    EXPECT_NEAR (rig.left[0] / 0.1f, toLinear (6.0), 1e-5); // stopped: at once
    rig.block (16);  // first playing block: the last block was not playing, so still at once
    rig.block (512); // now playing
    rig.engine.setOutputDb (0.0f);
    const auto& out = rig.block (480);
    const double first = out[0] / 0.1f;
    EXPECT_GT (first, 1.9);                    // glides, no step
    const double tenMs = out[479] / 0.1f;      // one time constant: 63 % of the way
    EXPECT_NEAR (tenMs, 1.0 + (toLinear (6.0) - 1.0) * std::exp (-1.0), 0.01);
}

// A trim that glides while playing must end exactly on its target, not hang a hair away from it:
// back at 0 dB the output is the input bit for bit, and a held trim is the exact target gain.
TEST (RidePath, TrimGlidesWhilePlayingArriveExactly)
{
    struct Case { float outFrom, outTo, aimFrom, aimTo; double rate; };
    for (const auto& k : { Case { 6, 0, 0, 0, 48000 }, Case { -6, 0, 0, 0, 44100 }, Case { 0, 3, 0, 0, 96000 },
                           Case { 0, 0, 6, 0, 48000 }, Case { 0, 0, -9, 0, 44100 }, Case { 0, 0, 0, 4, 96000 } })
    {
        Rig rig;
        rig.engine.prepare (k.rate);
        rig.engine.setAimSpan (0, std::numeric_limits<std::int64_t>::max());
        rig.engine.setOutputDb (k.outFrom);
        rig.engine.setAimDb (k.aimFrom);
        rig.block (512);
        rig.block (512); // playing now, so the next changes glide
        rig.engine.setOutputDb (k.outTo);
        rig.engine.setAimDb (k.aimTo);
        for (int i = 0; i < 20; ++i) // 20 x 512 samples: over 10 time constants at every rate here
            rig.block (512);
        // Within float accuracy of the target (the hang sits some 3e-5 away), and exactly 1 for 0 dB.
        EXPECT_NEAR (rig.engine.outputGain, toLinear (k.outTo), 2e-6 * toLinear (k.outTo)) << k.outFrom << " " << k.aimFrom;
        EXPECT_NEAR (rig.engine.aimGain, toLinear (k.aimTo), 2e-6 * toLinear (k.aimTo)) << k.outFrom << " " << k.aimFrom;
        if (k.outTo == 0 && k.aimTo == 0)
        {
            EXPECT_EQ (rig.engine.outputGain, 1.0f);
            EXPECT_EQ (rig.engine.aimGain, 1.0f);
            for (float x : rig.left)
                ASSERT_EQ (x, 0.1f) << k.outFrom << " " << k.aimFrom;
        }
    }
}

TEST (RidePath, AimAppliesInsideTheSpanWithEdgeFades)
{
    Rig rig;
    rig.position = 0;
    rig.engine.setAimSpan (4800, 4800 + 48000);
    rig.engine.setAimDb (6.0f);
    rig.block (4800 + 48000 + 960);
    const auto& out = rig.left;
    const auto gainAt = [&] (int i) { return (double) (out[(size_t) i] / 0.1f); };
    EXPECT_EQ (gainAt (4799), 1.0);
    EXPECT_EQ (gainAt (4800), 1.0); // d = 0 at the first sample of the span
    EXPECT_NEAR (gainAt (4800 + 480), toLinear (3.0), 1e-4); // half way through the 20 ms fade
    EXPECT_NEAR (gainAt (4800 + 20000), toLinear (6.0), 1e-5);
    EXPECT_NEAR (gainAt (4800 + 48000 - 1 - 480), toLinear (3.0), 1e-4);
    EXPECT_EQ (gainAt (4800 + 48000), 1.0);
}

TEST (RidePath, AimChangeWhilePlayingGlides)
{
    Rig rig;
    rig.position = 0;
    rig.engine.setAimSpan (0, 48000 * 100);
    rig.engine.setAimDb (0.0f);
    rig.block (4800);
    rig.block (4800);
    rig.engine.setAimDb (12.0f);
    const auto& out = rig.block (4800);
    EXPECT_LT (out[0] / 0.1, 1.01);                     // no step of the whole trim
    EXPECT_NEAR (out[4799] / 0.1, toLinear (12.0), 1e-3); // settled after 100 ms
    rig.engine.setAimDb (0.0f);
    rig.block (4800);
    EXPECT_GT (rig.left[0] / 0.1, toLinear (11.5));
    EXPECT_NEAR (rig.left[4799] / 0.1, 1.0, 1e-3);
}

TEST (RidePath, MismatchFadesRideAndAimOutAndStaysOff)
{
    Rig rig;
    rig.position = 0;
    rig.engine.publishCurve (flatCurve (6.0f));
    rig.engine.setAimSpan (0, 48000 * 100);
    rig.engine.setAimDb (6.0f);
    rig.block (4800);
    rig.block (4800);
    EXPECT_NEAR (rig.gainAtEnd(), toLinear (12.0), 1e-3);
    rig.engine.guard.noLongerMatches.store (true);
    rig.block (4800); // half of the 0.2 s fade
    EXPECT_NEAR (rig.gainAtEnd(), toLinear (6.0), 0.02);
    rig.block (4800);
    rig.block (480);
    EXPECT_NEAR (rig.gainAtEnd(), 1.0, 1e-4);
    rig.engine.clearAudioFlags(); // clearing the flag alone does not fade back in
    rig.block (4800);
    EXPECT_NEAR (rig.gainAtEnd(), 1.0, 1e-4);
    rig.engine.requestReset();
    rig.block (4800);
    EXPECT_NEAR (rig.gainAtEnd(), toLinear (12.0), 1e-3);
}

TEST (RidePath, MetersFallByOneAndAHalfDbPerBlock)
{
    Rig rig;
    rig.block (512, true, 0.5f);
    const float start = rig.engine.getInputMeterDb();
    EXPECT_NEAR (start, 20.0 * std::log10 (0.5), 1e-3);
    for (int i = 1; i <= 10; ++i)
    {
        rig.block (512, true, 0.0f);
        EXPECT_NEAR (rig.engine.getInputMeterDb(), start - 1.5f * i, 1e-3);
        EXPECT_NEAR (rig.engine.getOutputMeterDb(), start - 1.5f * i, 1e-3);
    }
    for (int i = 0; i < 100; ++i)
        rig.block (512, true, 0.0f);
    EXPECT_EQ (rig.engine.getInputMeterDb(), -120.0f);
    EXPECT_LT (rig.engine.getAverageOutputDb(), -20.0f); // 0.3 s average decays more slowly
    for (int i = 0; i < 1000; ++i)
        rig.block (512, true, 0.0f);
    EXPECT_EQ (rig.engine.getAverageOutputDb(), -120.0f);
}

TEST (RidePath, PublishesPositionAndPlaying)
{
    Rig rig;
    rig.position = 12345;
    rig.block (100);
    EXPECT_EQ (rig.engine.getPlayPosition(), 12345);
    EXPECT_TRUE (rig.engine.isPlaying());
    rig.block (100, false);
    EXPECT_FALSE (rig.engine.isPlaying());
}

TEST (RidePath, RunawayOutputIsSilenced)
{
    Rig rig;
    rig.engine.setOutputDb (12.0f);
    rig.block (256, true, 10.0f); // 10 x 4 = 40, above +30 dBFS
    for (float x : rig.left)
        EXPECT_EQ (x, 0.0f);
    rig.engine.setOutputDb (0.0f);
    rig.block (256, false, 0.5f);
    EXPECT_EQ (rig.left.back(), 0.5f);
}

TEST (RidePath, EmptyBlocksAndNoChannelsAreHarmless)
{
    Rig rig;
    rig.engine.publishCurve (flatCurve (3.0f));
    rig.engine.process (nullptr, 0, 0, { 0, true });
    rig.engine.process (nullptr, 0, 512, { 0, true });
    rig.block (512);
    EXPECT_NEAR (rig.gainAtEnd(), toLinear (3.0), 1e-3);
}

// ---- hand-over and retire list -------------------------------------------------------

TEST (CurveHandOver, RetiredCurveLivesUntilTheAudioThreadLetsGo)
{
    Rig rig;
    auto a = flatCurve (3.0f);
    std::weak_ptr<const gw::GainCurve> weakA = a;
    rig.engine.publishCurve (std::move (a));
    rig.block (512);                                  // A in use
    rig.engine.publishCurve (flatCurve (-3.0f));      // A retired
    rig.engine.freeRetiredCurves();
    EXPECT_FALSE (weakA.expired());                   // still the curve in use
    rig.block (512);                                  // B picked up, A previous (crossfading)
    rig.engine.freeRetiredCurves();
    EXPECT_FALSE (weakA.expired());
    rig.block (2400);                                 // crossfade over
    rig.engine.freeRetiredCurves();
    EXPECT_TRUE (weakA.expired());
    EXPECT_EQ (rig.engine.retiredCount(), 1u);        // only B, the current one
}

TEST (CurveHandOver, NullCurveRetiresTheLastAndFadesOut)
{
    Rig rig;
    auto a = flatCurve (6.0f);
    std::weak_ptr<const gw::GainCurve> weakA = a;
    rig.engine.publishCurve (std::move (a));
    rig.block (512);
    rig.engine.publishCurve (nullptr);
    rig.block (4800);
    EXPECT_NEAR (rig.gainAtEnd(), 1.0, 1e-4);
    rig.engine.freeRetiredCurves();
    EXPECT_TRUE (weakA.expired());
    EXPECT_EQ (rig.engine.retiredCount(), 0u);
}

TEST (CurveHandOver, CurvesNeverSeenByTheAudioThreadAreFreed)
{
    Rig rig;
    for (int i = 0; i < 10; ++i)
        rig.engine.publishCurve (flatCurve ((float) i));
    rig.engine.freeRetiredCurves();
    EXPECT_EQ (rig.engine.retiredCount(), 1u);
    rig.block (512);
    EXPECT_FLOAT_EQ (rig.engine.getRideDb(), 9.0f);
}

// Publishes and frees curves on this thread while another runs process. A curve freed too early
// shows as a wrong gain here, and as a use-after-free or data race in the sanitizer builds.
TEST (CurveHandOver, StressPublishWhileProcessing)
{
    gw::GainwrightEngine engine;
    engine.prepare (48000);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outOfRange { false };

    std::thread audio ([&] {
        std::vector<float> l (64), r (64);
        std::int64_t pos = 48000;
        while (! stop.load())
        {
            std::fill (l.begin(), l.end(), 0.01f);
            std::fill (r.begin(), r.end(), 0.01f);
            float* ch[] = { l.data(), r.data() };
            engine.process (ch, 2, 64, { pos, true });
            pos += 64;
            const float g = engine.getRideDb();
            if (! (g >= 0.0f && g <= 10.0f)) // every curve holds a gain in 1..10 dB
                outOfRange.store (true);
            blocks.fetch_add (1);
        }
    });

    for (int i = 0; i < 3000; ++i)
    {
        engine.publishCurve (flatCurve (1.0f + (float) (i % 10)));
        engine.freeRetiredCurves();
        if (i % 100 == 0)
            std::this_thread::yield();
    }
    while (blocks.load() < 200)
        std::this_thread::yield();
    stop.store (true);
    audio.join();
    engine.freeRetiredCurves();
    EXPECT_FALSE (outOfRange.load());
    EXPECT_LE (engine.retiredCount(), 3u);
}

TEST (RidePath, ACurveAssembledWithoutSpanTablesRidesAsItsIndexedCopy)
{
    // The audio thread reads only span tables; a curve published without them gets them.
    const auto indexed = flatCurve (4.5f);
    auto bare = std::make_shared<gw::GainCurve> (*indexed);
    bare->spansIndexed = false;
    bare->spanRegions.clear();
    bare->zeroReach.clear();
    bare->chorusSpans.clear();
    bare->chorusReach.clear();
    Rig a, b;
    a.engine.publishCurve (indexed);
    b.engine.publishCurve (bare);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (a.block (480), b.block (480)) << "block " << i;
    EXPECT_NEAR (b.gainAtEnd(), toLinear (4.5), 1e-3);
}
