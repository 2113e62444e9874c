/*
 * Checks gw::GainCurve against positions and gains worked out by hand. A test builds a plan, turns
 * it into a curve, then reads the stored points, chorus lifts and references or samples gainDbAt.
 * Moves make the ramps, chorus lifts add to them within the room the take's peaks leave, and lock
 * ranges and region edges pull the sum to 0 dB. Moves and regions are given in hops, but locks,
 * chorus ranges and curve positions in samples, hence the factors of 480.
 */
#include "CurveTestPlans.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curvetest;

namespace
{
// Expected gains inside a fade use the curve's own shape function, so those checks pin where a
// fade lies and how long it is. The shape's midpoint is pinned separately by the 1.5 dB expected
// half way up a 3 dB attack.
double rc (double t) { return gw::GainCurve::raisedCosine (t); }
}

TEST (GainCurve, PlanWithoutMovesIsFlat)
{
    const auto c = curve (plan ({}, { { 0, 1000 } }));
    EXPECT_TRUE (c->points.empty());
    // The region covers samples 0 to 479999, so the probes fall before, inside and after it.
    for (std::int64_t p : { -100000LL, 0LL, 1000LL, 240000LL, 10000000LL })
        EXPECT_EQ (c->gainDbAt (p), 0.0f);
}

TEST (GainCurve, UnusableRateGivesNoPointsAndNoReferences)
{
    auto p = plan ({ { 10, 20, 3.0f } }, { { 0, 100 } });
    // A hop of 0 gives the move no usable position in samples. The build must still return a
    // curve, not null or a division by zero.
    p.hop = 0;
    gw::AnalysisData take;
    take.frames[5] = gw::Frame { 0.1f, 0.1f, 0.01f, 0.02f, 0.5f };
    const auto c = gw::GainCurve::build (p, take, {}, gw::Source::Vocal, {});
    EXPECT_TRUE (c->points.empty());
    EXPECT_TRUE (c->refs.empty());
    // The source is Vocal, whose short fade is 1920 samples at a usable rate, so 1440 shows that
    // the source's fade is not applied here.
    EXPECT_EQ (c->shortFade, 1440);
    EXPECT_EQ (c->regionFade, 960);
    EXPECT_EQ (c->gainDbAt (15 * 480), 0.0f);
}

TEST (GainCurve, ShortFadeBySource)
{
    struct Case { gw::Source s; std::int64_t fade; };
    // At 48 kHz these are 40 ms for Vocal, 15 ms for Bass and 30 ms for the other four.
    for (const auto& k : { Case { gw::Source::Vocal, 1920 }, Case { gw::Source::Bass, 720 }, Case { gw::Source::General, 1440 },
                           Case { gw::Source::Guitar, 1440 }, Case { gw::Source::Keys, 1440 }, Case { gw::Source::Synth, 1440 } })
        EXPECT_EQ (curve (plan ({ { 10, 20, 1 } }, { { 0, 100 } }), {}, k.s)->shortFade, k.fade);
}

TEST (GainCurve, RegionEdgesFadeTheRide)
{
    // A cut from hop 0 held over the whole region [100, 200) hops.
    const auto c = curve (plan ({ { 0, 300, -6.0f } }, { { 100, 200 } }));
    // The region is half open, samples 48000 to 95999. Its fade counts from the first sample on
    // one side and from the last sample on the other, so both of those are exactly 0 dB, with no
    // jump at either edge.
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
    // The later range is passed first, so the check on zeroRanges.front() fails if the build keeps
    // the caller's order.
    const auto c = curve (plan ({ { 0, 1000, 4.0f } }, { { 0, 1000 } }), { { ze + 5000, ze + 6000, false }, { zs, ze, false } });
    ASSERT_EQ (c->zeroRanges.front().start, zs); // sorted
    // A step of 97 shares no factor with the hop of 480, so the probes land at different places
    // within the hops.
    for (std::int64_t p = zs; p < ze; p += 97)
        EXPECT_EQ (c->gainDbAt (p), 0.0f);
    EXPECT_TRUE (c->inZeroRange (zs));
    EXPECT_FALSE (c->inZeroRange (ze));
    // Sample zs - 1 and sample ze are each one step away from the nearest locked sample, so both
    // have climbed 1/1440 of the short fade. The full 4 dB is back 1440 samples out.
    EXPECT_NEAR (c->gainDbAt (zs - 1), 4.0 * rc (1.0 / 1440.0), 1e-6);
    EXPECT_NEAR (c->gainDbAt (ze), 4.0 * rc (1.0 / 1440.0), 1e-6);
    EXPECT_FLOAT_EQ (c->gainDbAt (zs - 1440), 4.0f);
}

TEST (GainCurve, MovePointsAttackAndRelease)
{
    // A soft lift of +3 dB over hops 100..110 followed by silence.
    const auto c = curve (plan ({ { 100, 110, 3.0f } }, { { 0, 1000 } }));
    // One lift with nothing after it gives start of attack, full gain, end of hold and end of
    // release: 40800, 48000, 52800 and 67200.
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
    // The hard ramp begins at 48000 - 1440 = 46560 and still reaches full gain at the move's
    // start, so only the ramp's length differs from a soft start.
    EXPECT_EQ (hard->points[0].position, s - 1440);
}

TEST (GainCurve, LiftReleasedEarlyForTheNextMove)
{
    // Next move starts 0.2 s after the lift ends: release ends one short fade before it.
    const auto c = curve (plan ({ { 100, 110, 3.0f }, { 130, 140, 2.0f } }, { { 0, 1000 } }));
    // The lift ends at 52800 and the next move starts at 62400, a gap of 9600 samples. A full
    // release of 14400 would overrun it, so the release must reach 0 dB at 62400 - 1440 = 60960.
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
    // The steps run from 52800 to exactly 136800, so the last probe is the sample where the next
    // attack begins, still at the full cut.
    for (std::int64_t p = 110 * 480; p <= nextRampStart; p += 1000)
        EXPECT_FLOAT_EQ (c->gainDbAt (p), -4.0f) << p;
    EXPECT_FLOAT_EQ (c->gainDbAt (300 * 480), 2.0f);
    // Outside every region it is 0 dB though the cut is held.
    const auto outside = curve (plan ({ { 100, 110, -4.0f } }, { { 100, 110 } }));
    // The region ends with the move at sample 52800. Sample 96000 lies beyond it, where the region
    // wins over the held cut.
    EXPECT_EQ (outside->gainDbAt (200 * 480), 0.0f);
}

TEST (GainCurve, AdjacentMovesChain)
{
    const auto c = curve (plan ({ { 100, 110, 3.0f }, { 110, 120, -2.0f } }, { { 0, 1000 } }));
    // Hop 110 is both the end of the lift and the start of the cut. Strictly rising positions mean
    // the two moves leave one point there, and the later move's gain is the one that counts.
    for (size_t i = 1; i < c->points.size(); ++i)
        EXPECT_LT (c->points[i - 1].position, c->points[i].position);
    EXPECT_FLOAT_EQ (c->gainDbAt (110 * 480), -2.0f);
}

namespace
{
// Fills hops from up to but not including to with identical frames. The peak is stored as a linear
// magnitude, so -20 dB becomes 0.1.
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
    // The ridden peak may reach -0.3 dBFS, so a peak at -1 leaves 0.7 dB. At -0.2 the room is
    // negative and no lift is stored at all. At -20 there is plenty of room, and the 3 dB cap
    // decides.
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
    // Three separate reasons for no lift: the switch is off, the lift is 0 dB, or no range is
    // marked. The peaks at -20 dBFS leave ample room, so headroom cannot be the cause.
    for (const auto& marks : { gw::ChorusMarks { { { 0, 48000, false } }, 1.5f, false }, gw::ChorusMarks { { { 0, 48000, false } }, 0.0f, true },
                               gw::ChorusMarks { {}, 1.5f, true } })
        EXPECT_TRUE (curve (plan ({ { 0, 1000, 0.0f } }, { { 0, 1000 } }), {}, gw::Source::General, marks, take)->chorusLifts.empty());
}

TEST (GainCurve, OverlappingChorusLiftsTakeTheLarger)
{
    const auto take = takeWithPeak (-20.0f, 0, 2000);
    gw::ChorusMarks marks { { { 400 * 480, 600 * 480, false }, { 500 * 480, 700 * 480, false } }, 2.0f, true };
    // Both lifts are kept in the list, and the larger is picked when the gain is read, so the
    // overlap needs no merging of ranges.
    const auto c = curve (plan ({ { 0, 2000, 0.0f } }, { { 0, 2000 } }), {}, gw::Source::General, marks, take);
    ASSERT_EQ (c->chorusLifts.size(), 2u);
    EXPECT_NEAR (c->gainDbAt (550 * 480), 2.0, 1e-4); // not 4
    // Fade before the lead: half a fade before (start - lead) gives rc(0.5) of the lift.
    const std::int64_t before = 400 * 480 - 12000 - 24000;
    // Sample 156000 lies before the second lift begins to rise at 240000 - 60000 = 180000, so this
    // measures the first lift's fade alone.
    EXPECT_NEAR (c->gainDbAt (before), 2.0 * rc (0.5), 1e-4);
}

TEST (GainCurve, ReferencesCarryLevelAndTone)
{
    gw::AnalysisData take;
    take.sampleRate = 48000;
    take.hop = 480;
    // Level is ten times the log of the first value: 0.01 gives -20 dB. Tone compares the third
    // value with the second: 0.001 / 0.1 = 0.01, again -20 dB.
    take.frames[3] = gw::Frame { 0.01f, 0.1f, 0.001f, 0.002f, 0.5f };
    // An all-zero frame has no logarithm or ratio to take, so it must give the fixed floors of
    // -120 and -90 dB. It still gets a reference, unlike hop 4, which has no frame.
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

namespace
{
constexpr std::int64_t hop = 480;
constexpr std::int64_t lead = 12000;  // a quarter second at 48 kHz
constexpr std::int64_t fade = 48000;  // one second

float peakOf (double db) { return (float) std::pow (10.0, db / 20.0); }

// A take at -20 dBFS peaks over [from, to) hops with one loud hop.
gw::AnalysisData takeWithLoudHop (std::int64_t from, std::int64_t to, std::int64_t loudHop, double loudDb)
{
    auto t = takeWithPeak (-20.0f, from, to);
    // Only the peak changes. The hop must lie inside [from, to), since indexing a hop that is
    // absent would add a frame with its other values at their defaults.
    t.frames[loudHop].peak = peakOf (loudDb);
    return t;
}

gw::ChorusMarks chorusOver (std::int64_t startSample, std::int64_t endSample, float liftDb)
{
    return gw::ChorusMarks { { { startSample, endSample, false } }, liftDb, true };
}

// Returns the lift when there is exactly one. Any other count gives -1000, far from every expected
// value, so the caller's comparison fails without an access past the end of an empty list.
float onlyLift (const std::shared_ptr<const gw::GainCurve>& c)
{
    return c->chorusLifts.size() == 1 ? c->chorusLifts[0].lift : -1000.0f;
}
} // namespace

TEST (GainCurve, ChorusPeakScanCoversItsLeadAndFadeOnly)
{
    // Chorus [400, 500) hops: the scan starts at hop (192000 - 12000 - 48000) / 480 = 275 and runs
    // while hop * 480 < 240000 + 48000, i.e. through hop 599.
    struct Case { std::int64_t loudHop; float expected; };
    // A loud hop inside the scan cuts the lift to -0.3 - (-1.0) = 0.7 dB, while outside it the
    // full 1.5 dB stays. Hop 600 starts at sample 288000, exactly where the scan stops, so it is
    // excluded.
    for (const auto& k : { Case { 274, 1.5f }, Case { 275, 0.7f }, Case { 599, 0.7f }, Case { 600, 1.5f } })
    {
        const auto take = takeWithLoudHop (0, 1000, k.loudHop, -1.0);
        const auto c = curve (plan ({ { 0, 1000, 0.0f } }, { { 0, 1000 } }), {}, gw::Source::General,
                              chorusOver (400 * hop, 500 * hop, 1.5f), take);
        EXPECT_NEAR (onlyLift (c), k.expected, 1e-4) << k.loudHop;
    }
}

TEST (GainCurve, ChorusPeakScanStartTruncatesTowardZero)
{
    // (100 - 60000) / 480 = -124.79: the scan starts at hop -124, so hop -125 is not looked at.
    struct Case { std::int64_t loudHop; float expected; };
    // Rounding down would start at hop -125 and bring the lift to 0.7 dB there too. Hop -124 also
    // lies before the played region, which shows that such peaks still limit the lift.
    for (const auto& k : { Case { -125, 1.5f }, Case { -124, 0.7f } })
    {
        const auto take = takeWithLoudHop (-200, 400, k.loudHop, -1.0);
        const auto c = curve (plan ({ { 0, 400, 0.0f } }, { { 0, 400 } }), {}, gw::Source::General,
                              chorusOver (100, 100 * hop, 1.5f), take);
        EXPECT_NEAR (onlyLift (c), k.expected, 1e-4) << k.loudHop;
    }
}

TEST (GainCurve, ChorusPeaksAreWeighedWithTheRide)
{
    // The ridden peak counts: a cut under a -1 dBFS peak makes room, a lift takes it away.
    struct Case { float moveDb; float liftDb; float expected; bool added; };
    // Room is -0.3 minus the peak plus the move. A move of +0.5 leaves 0.2 dB and +0.8 leaves
    // -0.1, so no lift. A move of -6 leaves 6.7 dB, where the wish of 1.5 or the 3 dB cap decides,
    // and -1 leaves 1.7 dB.
    for (const auto& k : { Case { -6.0f, 1.5f, 1.5f, true }, Case { 0.5f, 1.5f, 0.2f, true }, Case { 0.8f, 1.5f, 0.0f, false },
                           Case { -6.0f, 5.0f, 3.0f, true }, Case { -1.0f, 5.0f, 1.7f, true } })
    {
        // The move spans hops 100 to 799 and the scan hops 275 to 599, so the loud hop is weighed
        // with the move's full gain, clear of its ramps.
        const auto take = takeWithLoudHop (0, 1000, 450, -1.0);
        const auto c = curve (plan ({ { 100, 800, k.moveDb } }, { { 0, 1000 } }), {}, gw::Source::General,
                              chorusOver (400 * hop, 500 * hop, k.liftDb), take);
        ASSERT_EQ (c->chorusLifts.size(), k.added ? 1u : 0u) << k.moveDb;
        if (k.added)
        {
            EXPECT_NEAR (c->chorusLifts[0].lift, k.expected, 1e-4) << k.moveDb;
        }
    }
}

TEST (GainCurve, ChorusPeakIsRiddenAtTheMiddleOfItsHop)
{
    // A soft +2 dB lift from hop 300: its attack runs from 144000 - 7200 = 136800 to 144000.
    // The loud hop 290 is weighed at 290 * 480 + 240 = 139440, a third of the way plus 240 samples.
    const auto take = takeWithLoudHop (0, 1000, 290, -1.0);
    const auto c = curve (plan ({ { 300, 310, 2.0f } }, { { 0, 1000 } }), {}, gw::Source::General,
                          chorusOver (280 * hop, 320 * hop, 1.5f), take);
    // The ramp is 2640 / 7200 of the way up, which leaves about 0.11 dB of room. Weighing the hop
    // at its first sample would give 2400 / 7200 and about 0.2 dB, so the tolerance tells the two
    // apart.
    const double ridden = -1.0 + 2.0 * rc ((139440.0 - 136800.0) / 7200.0);
    EXPECT_NEAR (onlyLift (c), -0.3 - ridden, 1e-4);
}

TEST (GainCurve, ChorusPeakUnderALockStillLimitsTheLift)
{
    // Only the moves weigh the peaks: a Lock range over the loud hop does not make room.
    const auto take = takeWithLoudHop (0, 1000, 450, -1.0);
    const auto c = curve (plan ({ { 100, 800, 0.5f } }, { { 0, 1000 } }), { { 440 * hop, 460 * hop, false } },
                          gw::Source::General, chorusOver (400 * hop, 500 * hop, 1.5f), take);
    // The move takes the peak to -0.5 dBFS, leaving 0.2 dB. Had the lock's 0 dB been used instead,
    // the result would be 0.7.
    EXPECT_NEAR (onlyLift (c), 0.2f, 1e-4);
}

TEST (GainCurve, ChorusWithoutPeaksGetsTheCappedLift)
{
    struct Case { float liftDb; float expected; };
    for (const auto& k : { Case { 2.0f, 2.0f }, Case { 3.5f, 3.0f } })
    {
        gw::AnalysisData silent = takeWithPeak (-20.0f, 0, 1000);
        for (auto& [hopIndex, f] : silent.frames)
            f.peak = 0.0f; // a peak of 0 says nothing about headroom
        // A take with no frames and one whose peaks are all 0 must act alike: the wished lift
        // applies, held to 3 dB.
        for (const auto& take : { gw::AnalysisData {}, silent })
            EXPECT_NEAR (onlyLift (curve (plan ({ { 0, 1000, 0.0f } }, { { 0, 1000 } }), {}, gw::Source::General,
                                          chorusOver (400 * hop, 500 * hop, k.liftDb), take)),
                         k.expected, 1e-6);
    }
}

TEST (GainCurve, ChorusLiftRisesBeforeItsLeadAndFallsAfterItsEnd)
{
    // A cut of -2 dB held over the whole region; the chorus lift adds on top of it.
    const std::int64_t s = 400 * hop, e = 500 * hop;
    const auto c = curve (plan ({ { 0, 2000, -2.0f } }, { { 0, 2000 } }), {}, gw::Source::General,
                          chorusOver (s, e, 1.0f), takeWithPeak (-20.0f, 0, 2000));
    ASSERT_NEAR (onlyLift (c), 1.0f, 1e-6);
    struct Case { std::int64_t p; double lift; };
    // The rise runs from 132000 to 180000 and is complete a lead before the chorus. The fall has
    // no such lead: it starts at the end, 240000, and reaches zero at 288000. At e + lead / 2,
    // 6000 of 48000 samples have passed, which leaves rc (0.875).
    for (const auto& k : { Case { s - lead - fade - 1000, 0.0 }, Case { s - lead - fade, 0.0 },
                           Case { s - lead - fade / 4, rc (0.75) }, Case { s - lead, 1.0 }, Case { s, 1.0 },
                           Case { e - 1, 1.0 }, Case { e, 1.0 }, Case { e + lead / 2, rc (0.875) },
                           Case { e + fade / 2, rc (0.5) },
                           Case { e + fade - 1, rc (1.0 / (double) fade) }, Case { e + fade, 0.0 } })
        EXPECT_NEAR (c->gainDbAt (k.p), -2.0 + k.lift, 1e-5) << k.p;
}

TEST (GainCurve, ChorusLiftYieldsToLocksAndRegions)
{
    const std::int64_t s = 400 * hop, e = 500 * hop, zs = 440 * hop, ze = 450 * hop;
    const auto take = takeWithPeak (-20.0f, 0, 2000);
    const auto c = curve (plan ({ { 0, 2000, 1.0f } }, { { 0, 480 } }), { { zs, ze, false } }, gw::Source::General,
                          chorusOver (s, e, 1.5f), take);
    ASSERT_NEAR (onlyLift (c), 1.5f, 1e-6);
    // Move and chorus lift are summed first and the lock and region fades scale the sum, so near
    // an edge both shrink together. Fading the move alone would leave 1.5 dB of chorus inside the
    // lock.
    const double full = 1.0 + 1.5;
    for (std::int64_t p = zs; p < ze; p += 101)
        EXPECT_EQ (c->gainDbAt (p), 0.0f) << p;
    EXPECT_NEAR (c->gainDbAt (zs - 1), full * rc (1.0 / 1440.0), 1e-6);
    EXPECT_NEAR (c->gainDbAt (ze), full * rc (1.0 / 1440.0), 1e-6);
    EXPECT_NEAR (c->gainDbAt (zs - 1440), full, 1e-5);
    // The played region ends at hop 480, inside the chorus: from there on the ride is 0 dB.
    EXPECT_EQ (c->gainDbAt (480 * hop - 1), 0.0f);
    EXPECT_EQ (c->gainDbAt (480 * hop), 0.0f);
    // The last played sample is 230399, and 960 samples before it the region fade no longer acts.
    EXPECT_NEAR (c->gainDbAt (480 * hop - 961), full, 1e-5);
}

TEST (GainCurve, ChorusLeadAndFadeFollowTheRate)
{
    struct Case { double rate; std::int32_t hopLength; gw::ChorusMarks marks; std::int64_t lead, fade; };
    const gw::ChorusMarks off { { { 0, 44100, false } }, 1.5f, false };
    const gw::ChorusMarks emptyRange { { { 5000, 5000, false } }, 1.5f, true };
    // The lead is a quarter second and the fade one second, so 44.1 kHz gives 11025 and 44100.
    // With the switch off the values stay at 0 and 48000. An empty range still sets both but adds
    // no lift. At a rate of 10 the lead of 2.5 rounds to 3, and the fade is 16 samples where one
    // second would be 10.
    for (const auto& k : { Case { 44100.0, 441, chorusOver (0, 44100, 1.5f), 11025, 44100 },
                           Case { 44100.0, 441, off, 0, 48000 },
                           Case { 44100.0, 441, emptyRange, 11025, 44100 },
                           Case { 10.0, 1, chorusOver (0, 10, 1.5f), 3, 16 } })
    {
        auto p = plan ({ { 0, 100, 0.0f } }, { { 0, 100 } });
        p.sampleRate = k.rate;
        p.hop = k.hopLength;
        const auto c = curve (p, {}, gw::Source::General, k.marks);
        EXPECT_EQ (c->chorusLead, k.lead) << k.rate;
        EXPECT_EQ (c->chorusFade, k.fade) << k.rate;
        if (k.marks.ranges[0].end <= k.marks.ranges[0].start)
        {
            EXPECT_TRUE (c->chorusLifts.empty());
        }
    }
}

TEST (GainCurve, ReferenceLevelAndToneOfEachFrame)
{
    struct Case { gw::Frame f; float level, tone; };
    const Case cases[] = {
        { { 1.0f, 1.0f, 0.5f, 0.9f, 0.5f }, 0.0f, -3.0103f },         // tone from the 4 kHz share, not 1.2 kHz
        { { 0.5f, 1.0f, 2.0f, 0.9f, 0.5f }, -3.0103f, 3.0103f },      // no upper clamp on the share
        { { 2e-12f, 2e-12f, 0.0f, 0.0f, 0.0f }, -116.9897f, -90.0f }, // no treble: the share floor of 1e-9
        { { 1e-12f, 1e-12f, 1e-12f, 0.0f, 0.0f }, -120.0f, -90.0f },  // at 1e-12 both count as silence
    };
    gw::AnalysisData take;
    // Starting at hop -2 puts frames on both sides of zero, so the order of the references is
    // checked for negative hops as well.
    std::int64_t k = -2;
    for (const auto& c : cases)
        take.frames[k++] = c.f;
    // Every frame of the take gets one, in hop order, also outside the played regions and without moves.
    const auto c = curve (plan ({}, { { 100, 200 } }), {}, gw::Source::General, {}, take);
    ASSERT_EQ (c->refs.size(), std::size (cases));
    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        // The index must match hop by hop, since the frames at -2 to 1 all lie outside the region
        // of hops 100 to 199.
        EXPECT_EQ (c->refs[i].hopIndex, -2 + (std::int64_t) i);
        EXPECT_NEAR (c->refs[i].level, cases[i].level, 1e-3) << i;
        EXPECT_NEAR (c->refs[i].tone, cases[i].tone, 1e-3) << i;
    }
}

TEST (GainCurve, MovePointsOfNeighbouringMoves)
{
    // At 48 kHz: normal attack 7200, short fade 1440, release limit 14400 samples; hops of 480.
    struct Case { const char* what; gw::Plan p; std::vector<std::pair<std::int64_t, float>> points; };
    // In the first case a soft attack of 7200 would begin at 46560, before the lift itself, so the
    // ramp starts at the lift's own point, 48000. In the second the hard ramp begins at 52320,
    // before the lift ends at 52800, and the hold stops there. The last case ends on a cut, which
    // gets no release, so its start at 144000 is the final point.
    const Case cases[] = {
        { "lift, then a move starting within one short fade of its end: no release, the next ramp starts at the lift",
          plan ({ { 100, 110, 3.0f }, { 112, 120, 1.0f } }, { { 0, 1000 } }),
          { { 40800, 0.0f }, { 48000, 3.0f }, { 53760, 1.0f }, { 57600, 1.0f }, { 72000, 0.0f } } },
        { "lift, then a hard-start move within one short fade of its end: the lift is held up to the next ramp",
          plan ({ { 100, 110, 3.0f }, { 112, 120, 1.0f, true } }, { { 0, 1000 } }),
          { { 40800, 0.0f }, { 48000, 3.0f }, { 52320, 3.0f }, { 53760, 1.0f }, { 57600, 1.0f }, { 72000, 0.0f } } },
        { "cut held through the gap, then the next attack starts from the cut",
          plan ({ { 100, 110, -4.0f }, { 300, 310, 2.0f } }, { { 0, 1000 } }),
          { { 40800, 0.0f }, { 48000, -4.0f }, { 136800, -4.0f }, { 144000, 2.0f }, { 148800, 2.0f }, { 163200, 0.0f } } },
        { "lift released one short fade before the next move; its attack then starts from the release",
          plan ({ { 100, 110, 3.0f }, { 130, 140, 2.0f, true } }, { { 0, 1000 } }),
          { { 40800, 0.0f }, { 48000, 3.0f }, { 52800, 3.0f }, { 60960, 0.0f }, { 62400, 2.0f }, { 67200, 2.0f }, { 81600, 0.0f } } },
        { "a move of 0 dB holds like a cut",
          plan ({ { 100, 110, 0.0f }, { 300, 310, -1.0f, true } }, { { 0, 1000 } }),
          { { 40800, 0.0f }, { 48000, 0.0f }, { 142560, 0.0f }, { 144000, -1.0f } } },
    };
    for (const auto& k : cases)
    {
        const auto c = curve (k.p);
        // The count is asserted before the loop indexes the curve's points, so a shorter curve
        // ends the test here and is not read past its end.
        ASSERT_EQ (c->points.size(), k.points.size()) << k.what;
        for (std::size_t i = 0; i < k.points.size(); ++i)
        {
            EXPECT_EQ (c->points[i].position, k.points[i].first) << k.what << " point " << i;
            // Exact equality holds because a point carries 0 or a move's own gain, not an
            // interpolated value.
            EXPECT_EQ (c->points[i].gain, k.points[i].second) << k.what << " point " << i;
        }
    }
}
