#include "AllocationCounter.h"

#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/RidingProcessor.h"

#include <gtest/gtest.h>

namespace
{
std::shared_ptr<const gw::GainCurve> ridingCurve (float firstDb, bool withReferences = false)
{
    gw::Plan plan;
    plan.sampleRate = 48000.0;
    plan.hop = 480;
    for (int i = 0; i < 200; ++i)
    {
        gw::Segment s;
        s.start = i * 50;
        s.end = i * 50 + 30;
        s.appliedDb = (i % 2 == 0 ? firstDb : -firstDb) * (1.0f + (float) (i % 5) * 0.2f);
        s.hardStart = (std::uint8_t) (i % 3 == 0);
        s.kind = 1;
        plan.segments.push_back (s);
    }
    plan.played.push_back ({ 0, 10000 });
    // No reference frames: the stale guard then has nothing to compare and never stops the ride.
    gw::AnalysisData take;
    take.sampleRate = 48000.0;
    take.hop = 480;
    if (withReferences)
        for (int k = 0; k < 10000; ++k)
            take.frames[k] = gw::Frame { 0.01f, 0.01f, 0.001f, 0.002f, 0.3f };
    gw::ChorusMarks chorus { { { 48000, 480000, false } }, 1.5f, true };
    return gw::GainCurve::build (plan, take, { { 960000, 1000000, false } }, gw::Source::Vocal, chorus);
}

struct Rig
{
    Rig()
    {
        proc.setPlayHead (&head);
        proc.setPlayConfigDetails (2, 2, 48000.0, 512);
        proc.prepareToPlay (48000.0, 512);
        buffer.setSize (2, 512);
    }
    ~Rig() { proc.setPlayHead (nullptr); }

    // Plays blocks on this thread and returns how many allocations they made.
    long play (int blocks)
    {
        long total = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.2f * (float) std::sin (0.03 * (double) (head.position + i)));
            {
                AllocationCounter::Scope scope;
                proc.processBlock (buffer, midi);
                total += scope.count();
            }
            if (head.playing)
                head.position += 512;
        }
        return total;
    }

    gwtest::FakePlayHead head { true };
    GainwrightProcessor proc;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace

TEST (AudioThreadAllocations, CounterSeesAllocations)
{
    static int* volatile escaped = nullptr; // keeps the compiler from eliding the pair
    AllocationCounter::Scope scope;
    escaped = new int (3);
    delete escaped;
    EXPECT_EQ (scope.count(), 1);
}

TEST (AudioThreadAllocations, NoneWhileIdle)
{
    Rig rig;
    rig.head.playing = false;
    EXPECT_EQ (rig.play (50), 0);
    rig.head.report = false; // nor when the host reports no position
    EXPECT_EQ (rig.play (50), 0);
}

TEST (AudioThreadAllocations, NoneWhileCapturing)
{
    Rig rig;
    rig.proc.engine.captureFlag.store (1);
    EXPECT_EQ (rig.play (400), 0); // about 4 s of hops into the ring
    EXPECT_GT (rig.proc.engine.ring.waiting(), 300);
    rig.head.report = false; // carried-on positions (LV2)
    EXPECT_EQ (rig.play (50), 0);
}

TEST (AudioThreadAllocations, NoneWhileRiding)
{
    Rig rig;
    gwtest::rideAlong (rig.proc, ridingCurve (3.0f), { -26.0f, -12.0f, 48000 * 60 });
    EXPECT_EQ (rig.play (200), 0);
    EXPECT_NE (rig.proc.engine.getRideDb(), 0.0f); // really riding

    rig.proc.engine.publishCurve (ridingCurve (-2.0f)); // crossfade to a new curve
    EXPECT_EQ (rig.play (200), 0);

    rig.proc.hearing.store (1);
    {
        AllocationCounter::Scope scope;
        rig.proc.applyOutputAndAB(); // may run on a host's audio thread via the listener
        EXPECT_EQ (scope.count(), 0);
    }
    EXPECT_EQ (rig.play (20), 0);
    rig.proc.engine.guard.noLongerMatches.store (true); // ride fading out
    EXPECT_EQ (rig.play (40), 0);
}

TEST (AudioThreadAllocations, NoneWhileTheAimIsCutBackUnderItsCeiling)
{
    // A take measured at -40 dB under -14 dBFS audio: "Line -18"'s boost is cut back sample by sample.
    Rig rig;
    gwtest::rideAlong (rig.proc, ridingCurve (3.0f), { -40.0f, -30.0f, 48000 * 60 });
    EXPECT_EQ (rig.play (200), 0);
    const float ceiling = std::pow (10.0f, GainwrightProcessor::aimPeakLimitDb / 20.0f);
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, rig.buffer.getMagnitude (ch, 0, 512));
    EXPECT_LE (peak, ceiling * 1.0001f);
    EXPECT_GT (peak, ceiling * 0.9f); // pressed against it: the cut really acted
}

TEST (AudioThreadAllocations, NoneWhileComparingWithTheTake)
{
    Rig rig;
    rig.proc.engine.publishCurve (ridingCurve (3.0f, true)); // every hop checked against a reference
    EXPECT_EQ (rig.play (300), 0);
}
