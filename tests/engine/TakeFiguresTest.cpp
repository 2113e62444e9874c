#include "engine/TakeFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr std::int32_t hop = 480;

// A curve that holds the given gain over the hops [from, to) and the next gain after it, inside
// one played region that spans far beyond the take (so no region fade touches the hop middles).
struct Step
{
    std::int64_t fromHop;
    float gainDb;
};

gw::GainCurve steppedCurve (const std::vector<Step>& steps, std::int64_t endHop)
{
    gw::GainCurve c;
    c.sampleRate = 48000.0;
    c.hop = hop;
    c.regions.push_back ({ -1000000, 100000000 });
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const std::int64_t to = i + 1 < steps.size() ? steps[i + 1].fromHop : endHop;
        c.points.push_back ({ steps[i].fromHop * hop + 1, steps[i].gainDb });
        c.points.push_back ({ to * hop - 1, steps[i].gainDb });
    }
    return c;
}

gw::AnalysisData takeOf (int hops, float weighted, float full, float peak, std::int64_t firstHop = 0)
{
    gw::AnalysisData t;
    t.sampleRate = 48000.0;
    t.hop = hop;
    for (int k = 0; k < hops; ++k)
        t.frames[firstHop + k] = gw::Frame { weighted, full, full * 0.1f, full * 0.3f, peak };
    return t;
}

double db10 (double p) { return 10.0 * std::log10 (p); }
double db20 (double a) { return 20.0 * std::log10 (a); }
} // namespace

TEST (TakeFigures, SilentTakeMeasuresNothing)
{
    // Every frame at or below -50 dB: nothing is counted, so no aim measurement can come of it.
    const auto take = takeOf (40, (float) std::pow (10.0, -5.0), 1e-5f, 0.01f);
    const auto f = gw::measureTakeFigures (take, steppedCurve ({ { 0, 6.0f } }, 40), -50.0f);
    EXPECT_EQ (f.overallRideDb, 0.0f);
    EXPECT_EQ (f.largestRideDb, 0.0f);
    EXPECT_EQ (f.shareRidden, 0.0f);
    EXPECT_EQ (f.levelDb, -120.0f);
    EXPECT_EQ (f.peakDb, -120.0f);
}

TEST (TakeFigures, ConstantRideRaisesLoudnessLevelAndPeakAlike)
{
    const auto take = takeOf (50, 0.01f, 0.02f, 0.25f);
    const auto f = gw::measureTakeFigures (take, steppedCurve ({ { 0, 3.0f } }, 50), -50.0f);
    EXPECT_NEAR (f.overallRideDb, 3.0, 1e-4);
    EXPECT_NEAR (f.largestRideDb, 3.0, 1e-5);
    EXPECT_FLOAT_EQ (f.shareRidden, 1.0f);
    EXPECT_NEAR (f.levelDb, db10 (0.02) + 3.0, 1e-4);
    EXPECT_NEAR (f.peakDb, db20 (0.25) + 3.0, 1e-4);
}

TEST (TakeFigures, RiddenShareCountsHalfDecibelAndMore)
{
    struct Case
    {
        float gainDb;
        float share;
    };
    for (const auto c : { Case { 0.4f, 0.0f }, Case { -0.4f, 0.0f }, Case { 0.5f, 1.0f }, Case { -0.5f, 1.0f }, Case { 0.0f, 0.0f } })
    {
        const auto take = takeOf (20, 0.01f, 0.01f, 0.1f);
        // Half the hops ride by the case's gain, the other half not at all.
        const auto f = gw::measureTakeFigures (take, steppedCurve ({ { 0, c.gainDb }, { 10, 0.0f } }, 20), -50.0f);
        EXPECT_FLOAT_EQ (f.shareRidden, c.share * 0.5f) << "gain " << c.gainDb;
    }
}

TEST (TakeFigures, LargestRideKeepsItsSign)
{
    const auto take = takeOf (30, 0.01f, 0.01f, 0.1f);
    const auto f = gw::measureTakeFigures (take, steppedCurve ({ { 0, 3.0f }, { 10, 0.0f }, { 20, -4.0f } }, 30), -50.0f);
    EXPECT_NEAR (f.largestRideDb, -4.0, 1e-5);
}

TEST (TakeFigures, QuietHopsNeitherCountNorWeigh)
{
    // Ten loud hops lifted by 2 dB and ten hops of noise cut hard: only the loud ones count.
    auto take = takeOf (10, 0.01f, 0.01f, 0.1f);
    for (int k = 10; k < 20; ++k)
        take.frames[k] = gw::Frame { 1e-7f, 1e-7f, 0.0f, 0.0f, 1e-3f };
    const auto f = gw::measureTakeFigures (take, steppedCurve ({ { 0, 2.0f }, { 10, -12.0f } }, 20), -50.0f);
    EXPECT_NEAR (f.overallRideDb, 2.0, 1e-4);
    EXPECT_NEAR (f.largestRideDb, 2.0, 1e-5);
    EXPECT_FLOAT_EQ (f.shareRidden, 1.0f);
    EXPECT_NEAR (f.levelDb, db10 (0.01) + 2.0, 1e-4);
}

TEST (TakeFigures, LoudnessChangeIsPowerWeighted)
{
    // A loud hop lifted and a quiet one cut by the same amount: the loud hop dominates.
    gw::AnalysisData take = takeOf (1, 0.1f, 0.1f, 0.5f);
    take.frames[1] = gw::Frame { 0.001f, 0.001f, 0.0f, 0.0f, 0.05f };
    const auto f = gw::measureTakeFigures (take, steppedCurve ({ { 0, 3.0f }, { 1, -3.0f } }, 2), -50.0f);
    const double expected = db10 ((0.1 * std::pow (10.0, 0.3) + 0.001 * std::pow (10.0, -0.3)) / 0.101);
    EXPECT_NEAR (f.overallRideDb, expected, 1e-4);
    EXPECT_NEAR (f.peakDb, db20 (0.5) + 3.0, 1e-4);
    EXPECT_FLOAT_EQ (f.shareRidden, 1.0f);
}

TEST (TakeFigures, FlatCurveChangesNothing)
{
    const auto take = takeOf (25, 0.003f, 0.004f, 0.2f);
    gw::GainCurve flat; // no points: 0 dB everywhere
    const auto f = gw::measureTakeFigures (take, flat, -50.0f);
    EXPECT_NEAR (f.overallRideDb, 0.0, 1e-6);
    EXPECT_EQ (f.shareRidden, 0.0f);
    EXPECT_NEAR (f.levelDb, db10 (0.004), 1e-4);
    EXPECT_NEAR (f.peakDb, db20 (0.2), 1e-4);
}

TEST (TakeFigures, SpanCoversFirstToLastHopEndExclusive)
{
    EXPECT_EQ (gw::takeSpan (gw::AnalysisData {}).start, 0);
    EXPECT_EQ (gw::takeSpan (gw::AnalysisData {}).end, 0);

    auto take = takeOf (3, 0.01f, 0.01f, 0.1f, 100);
    take.frames[250] = take.frames[100]; // a gap does not shorten the span
    const auto span = gw::takeSpan (take);
    EXPECT_EQ (span.start, 100 * hop);
    EXPECT_EQ (span.end, 251 * hop);
}

TEST (TakeFigures, RateMismatchAllowsHalfHertz)
{
    EXPECT_FALSE (gw::rateMismatch (0.0, 48000.0));       // host rate unknown
    EXPECT_FALSE (gw::rateMismatch (48000.0, 48000.5));
    EXPECT_TRUE (gw::rateMismatch (48000.0, 48000.51));
    EXPECT_TRUE (gw::rateMismatch (44100.0, 48000.0));
    EXPECT_TRUE (gw::rateMismatch (48000.0, 0.0));         // a take without a rate never matches
}

TEST (TakeFigures, EachHopIsReadAtItsMiddleSampleRoundedDown)
{
    // A 441-sample hop has no middle sample: the reading lies at 220, not 221, and not at an
    // edge of the hop. A curve that rides only that one sample tells where the hop was read.
    for (const std::int64_t offset : { 0, 219, 220, 221, 440 })
    {
        gw::AnalysisData take;
        take.sampleRate = 44100.0;
        take.hop = 441;
        take.frames[3] = gw::Frame { 0.01f, 0.01f, 0.001f, 0.003f, 0.1f };
        gw::GainCurve c;
        c.sampleRate = 44100.0;
        c.hop = 441;
        c.regions.push_back ({ -1000000, 100000000 });
        const std::int64_t at = 3 * 441 + offset;
        c.points = { { at - 1, 0.0f }, { at, 3.0f }, { at + 1, 0.0f } };
        ASSERT_EQ (c.gainDbAt (at), 3.0f);
        const auto f = gw::measureTakeFigures (take, c, -50.0f);
        EXPECT_EQ (f.largestRideDb, offset == 220 ? 3.0f : 0.0f) << "ridden sample at offset " << offset;
    }
}
