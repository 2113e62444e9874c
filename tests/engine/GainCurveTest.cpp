#include "CurveTestPlans.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curvetest;

namespace
{
double rc (double t) { return gw::GainCurve::raisedCosine (t); }
}

TEST (GainCurve, PlanWithoutMovesIsFlat)
{
    const auto c = curve (plan ({}, { { 0, 1000 } }));
    EXPECT_TRUE (c->points.empty());
    for (std::int64_t p : { -100000LL, 0LL, 1000LL, 240000LL, 10000000LL })
        EXPECT_EQ (c->gainDbAt (p), 0.0f);
}

TEST (GainCurve, UnusableRateGivesNoPointsAndNoReferences)
{
    auto p = plan ({ { 10, 20, 3.0f } }, { { 0, 100 } });
    p.hop = 0;
    gw::AnalysisData take;
    take.frames[5] = gw::Frame { 0.1f, 0.1f, 0.01f, 0.02f, 0.5f };
    const auto c = gw::GainCurve::build (p, take, {}, gw::Source::Vocal, {});
    EXPECT_TRUE (c->points.empty());
    EXPECT_TRUE (c->refs.empty());
    EXPECT_EQ (c->shortFade, 1440);
    EXPECT_EQ (c->regionFade, 960);
    EXPECT_EQ (c->gainDbAt (15 * 480), 0.0f);
}

TEST (GainCurve, ShortFadeBySource)
{
    struct Case { gw::Source s; std::int64_t fade; };
    for (const auto& k : { Case { gw::Source::Vocal, 1920 }, Case { gw::Source::Bass, 720 }, Case { gw::Source::General, 1440 },
                           Case { gw::Source::Guitar, 1440 }, Case { gw::Source::Keys, 1440 }, Case { gw::Source::Synth, 1440 } })
        EXPECT_EQ (curve (plan ({ { 10, 20, 1 } }, { { 0, 100 } }), {}, k.s)->shortFade, k.fade);
}

TEST (GainCurve, RegionEdgesFadeTheRide)
{
    // A cut from hop 0 held over the whole region [100, 200) hops.
    const auto c = curve (plan ({ { 0, 300, -6.0f } }, { { 100, 200 } }));
    const std::int64_t s = 100 * 480, e = 200 * 480;
    EXPECT_EQ (c->gainDbAt (s), 0.0f);     // first sample of the region
    EXPECT_EQ (c->gainDbAt (e - 1), 0.0f); // last sample
    EXPECT_EQ (c->gainDbAt (s - 1), 0.0f); // outside
    EXPECT_EQ (c->gainDbAt (e), 0.0f);
    EXPECT_FLOAT_EQ (c->gainDbAt (s + 960), -6.0f); // one region fade (20 ms) later
    EXPECT_NEAR (c->gainDbAt (s + 480), -6.0f * rc (0.5), 1e-5);
}

TEST (GainCurve, LockRangesAreExactlyFlatWithShortFadesAround)
{
    const std::int64_t zs = 50 * 480, ze = 60 * 480;
    const auto c = curve (plan ({ { 0, 1000, 4.0f } }, { { 0, 1000 } }), { { ze + 5000, ze + 6000, false }, { zs, ze, false } });
    ASSERT_EQ (c->zeroRanges.front().start, zs); // sorted
    for (std::int64_t p = zs; p < ze; p += 97)
        EXPECT_EQ (c->gainDbAt (p), 0.0f);
    EXPECT_TRUE (c->inZeroRange (zs));
    EXPECT_FALSE (c->inZeroRange (ze));
    EXPECT_NEAR (c->gainDbAt (zs - 1), 4.0 * rc (1.0 / 1440.0), 1e-6);
    EXPECT_NEAR (c->gainDbAt (ze), 4.0 * rc (1.0 / 1440.0), 1e-6);
    EXPECT_FLOAT_EQ (c->gainDbAt (zs - 1440), 4.0f);
}

TEST (GainCurve, MovePointsAttackAndRelease)
{
    // A soft lift of +3 dB over hops 100..110 followed by silence.
    const auto c = curve (plan ({ { 100, 110, 3.0f } }, { { 0, 1000 } }));
    ASSERT_EQ (c->points.size(), 4u);
    const std::int64_t s = 100 * 480, e = 110 * 480;
    EXPECT_EQ (c->points[0].position, s - 7200); // normal attack 0.15 s
    EXPECT_EQ (c->points[0].gain, 0.0f);
    EXPECT_EQ (c->points[1].position, s);
    EXPECT_EQ (c->points[2].position, e);
    EXPECT_EQ (c->points[3].position, e + 14400); // released at most 0.3 s after its end
    EXPECT_EQ (c->points[3].gain, 0.0f);
    EXPECT_NEAR (c->gainDbAt (s - 3600), 1.5, 1e-4); // half way up the raised cosine

    // A hard start ramps over the short fade instead.
    const auto hard = curve (plan ({ { 100, 110, 3.0f, true } }, { { 0, 1000 } }));
    EXPECT_EQ (hard->points[0].position, s - 1440);
}

TEST (GainCurve, LiftReleasedEarlyForTheNextMove)
{
    // Next move starts 0.2 s after the lift ends: release ends one short fade before it.
    const auto c = curve (plan ({ { 100, 110, 3.0f }, { 130, 140, 2.0f } }, { { 0, 1000 } }));
    const std::int64_t e = 110 * 480, n = 130 * 480;
    bool found = false;
    for (const auto& pt : c->points)
        if (pt.position == n - 1440 && pt.gain == 0.0f)
            found = true;
    EXPECT_TRUE (found);
    EXPECT_FLOAT_EQ (c->gainDbAt (e), 3.0f);
}

TEST (GainCurve, CutHeldThroughSilenceUntilTheNextRamp)
{
    const auto c = curve (plan ({ { 100, 110, -4.0f }, { 300, 310, 2.0f } }, { { 0, 1000 } }));
    const std::int64_t nextRampStart = 300 * 480 - 7200;
    for (std::int64_t p = 110 * 480; p <= nextRampStart; p += 1000)
        EXPECT_FLOAT_EQ (c->gainDbAt (p), -4.0f) << p;
    EXPECT_FLOAT_EQ (c->gainDbAt (300 * 480), 2.0f);
    // Outside every region it is 0 dB though the cut is held.
    const auto outside = curve (plan ({ { 100, 110, -4.0f } }, { { 100, 110 } }));
    EXPECT_EQ (outside->gainDbAt (200 * 480), 0.0f);
}

TEST (GainCurve, AdjacentMovesChain)
{
    const auto c = curve (plan ({ { 100, 110, 3.0f }, { 110, 120, -2.0f } }, { { 0, 1000 } }));
    for (size_t i = 1; i < c->points.size(); ++i)
        EXPECT_LT (c->points[i - 1].position, c->points[i].position);
    EXPECT_FLOAT_EQ (c->gainDbAt (110 * 480), -2.0f);
}

namespace
{
gw::AnalysisData takeWithPeak (float peakDb, std::int64_t from, std::int64_t to)
{
    gw::AnalysisData t;
    t.sampleRate = 48000;
    t.hop = 480;
    for (auto k = from; k < to; ++k)
        t.frames[k] = gw::Frame { 0.01f, 0.01f, 0.001f, 0.002f, (float) std::pow (10.0, peakDb / 20.0) };
    return t;
}
} // namespace

TEST (GainCurve, ChorusLiftCappedByPeaksAndByThreeDb)
{
    struct Case { float peakDb; float liftDb; float expected; bool added; };
    for (const auto& k : { Case { -1.0f, 1.5f, 0.7f, true }, Case { -0.2f, 1.5f, 0.0f, false },
                           Case { -20.0f, 5.0f, 3.0f, true }, Case { -20.0f, 1.5f, 1.5f, true } })
    {
        const auto take = takeWithPeak (k.peakDb, 0, 1000);
        gw::ChorusMarks marks { { { 400 * 480, 500 * 480, false } }, k.liftDb, true };
        const auto c = curve (plan ({ { 0, 1000, 0.0f } }, { { 0, 1000 } }), {}, gw::Source::General, marks, take);
        ASSERT_EQ (c->chorusLifts.size(), k.added ? 1u : 0u) << k.peakDb;
        if (k.added)
        {
            EXPECT_NEAR (c->chorusLifts[0].lift, k.expected, 1e-4);
            EXPECT_NEAR (c->gainDbAt (450 * 480), k.expected, 1e-4);
            EXPECT_EQ (c->chorusLead, 12000);
            EXPECT_EQ (c->chorusFade, 48000);
        }
    }
}

TEST (GainCurve, ChorusSwitchOffOrNoLiftAddsNothing)
{
    const auto take = takeWithPeak (-20.0f, 0, 1000);
    for (const auto& marks : { gw::ChorusMarks { { { 0, 48000, false } }, 1.5f, false }, gw::ChorusMarks { { { 0, 48000, false } }, 0.0f, true },
                               gw::ChorusMarks { {}, 1.5f, true } })
        EXPECT_TRUE (curve (plan ({ { 0, 1000, 0.0f } }, { { 0, 1000 } }), {}, gw::Source::General, marks, take)->chorusLifts.empty());
}

TEST (GainCurve, OverlappingChorusLiftsTakeTheLarger)
{
    const auto take = takeWithPeak (-20.0f, 0, 2000);
    gw::ChorusMarks marks { { { 400 * 480, 600 * 480, false }, { 500 * 480, 700 * 480, false } }, 2.0f, true };
    const auto c = curve (plan ({ { 0, 2000, 0.0f } }, { { 0, 2000 } }), {}, gw::Source::General, marks, take);
    ASSERT_EQ (c->chorusLifts.size(), 2u);
    EXPECT_NEAR (c->gainDbAt (550 * 480), 2.0, 1e-4); // not 4
    // Fade before the lead: half a fade before (start - lead) gives rc(0.5) of the lift.
    const std::int64_t before = 400 * 480 - 12000 - 24000;
    EXPECT_NEAR (c->gainDbAt (before), 2.0 * rc (0.5), 1e-4);
}

TEST (GainCurve, ReferencesCarryLevelAndTone)
{
    gw::AnalysisData take;
    take.sampleRate = 48000;
    take.hop = 480;
    take.frames[3] = gw::Frame { 0.01f, 0.1f, 0.001f, 0.002f, 0.5f };
    take.frames[9] = gw::Frame { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const auto c = curve (plan ({}, {}), {}, gw::Source::General, {}, take);
    ASSERT_EQ (c->refs.size(), 2u);
    ASSERT_NE (c->findRef (3), nullptr);
    EXPECT_NEAR (c->findRef (3)->level, -20.0f, 1e-4);
    EXPECT_NEAR (c->findRef (3)->tone, -20.0f, 1e-4);
    EXPECT_EQ (c->findRef (9)->level, -120.0f);
    EXPECT_EQ (c->findRef (9)->tone, -90.0f);
    EXPECT_EQ (c->findRef (4), nullptr);
}
