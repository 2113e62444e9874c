// The stale-audio guard: hops measured after the analysis against the take's reference levels.

#include "engine/GainCurve.h"
#include "engine/StaleGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace
{
constexpr float silence = -50.0f;

gw::Frame frameOf (double levelDb, double toneDb = -13.0)
{
    gw::Frame f;
    f.weighted = (float) std::pow (10.0, levelDb / 10.0);
    f.full = f.weighted;
    f.above4k = (float) (f.full * std::pow (10.0, toneDb / 10.0));
    return f;
}

/** A curve whose references are hops 0 .. n-1 at the given levels, tone -13 dB. */
std::unique_ptr<gw::GainCurve> curveOf (const std::vector<float>& levels)
{
    auto c = std::make_unique<gw::GainCurve>();
    c->sampleRate = 48000.0;
    c->hop = 480;
    for (std::size_t k = 0; k < levels.size(); ++k)
        c->refs.push_back ({ (std::int64_t) k, levels[k], -13.0f });
    return c;
}

std::vector<float> voicedLevels (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-30.0f, -12.0f);
    std::vector<float> v ((std::size_t) n);
    for (auto& x : v)
        x = d (rng);
    return v;
}

struct Played
{
    int hopsBeforeLevelChanged = -1;
    int hopsBeforeNoLongerMatches = -1;
};

/** Plays hops 0 .. n-1 as live = reference + offset(k) and notes when each flag first rose. */
template <typename Offset>
Played play (gw::StaleGuard& g, const gw::GainCurve& c, int n, Offset&& offset, double toneDb = -13.0)
{
    Played p;
    for (int k = 0; k < n; ++k)
    {
        g.onHop (k, frameOf (c.refs[(std::size_t) k].level + offset (k), toneDb), c, silence);
        if (p.hopsBeforeLevelChanged < 0 && g.levelChanged.load())
            p.hopsBeforeLevelChanged = k + 1;
        if (p.hopsBeforeNoLongerMatches < 0 && g.noLongerMatches.load())
            p.hopsBeforeNoLongerMatches = k + 1;
    }
    return p;
}

TEST (StaleGuard, SameAudioRaisesNothing)
{
    const auto curve = curveOf (voicedLevels (300, 1));
    gw::StaleGuard g;
    const auto p = play (g, *curve, 300, [] (int) { return 0.0; });
    EXPECT_EQ (p.hopsBeforeLevelChanged, -1);
    EXPECT_EQ (p.hopsBeforeNoLongerMatches, -1);
    EXPECT_EQ (g.levelCount, 150);
    EXPECT_EQ (g.toneCount, 150);
}

TEST (StaleGuard, ASteadyOffsetRaisesLevelChangedAfterTwelveAndNoLongerMatchesAfterFiftyAboveTwelveDb)
{
    struct Case { double offsetDb; int levelChangedAt; int noLongerMatchesAt; };
    for (const auto& c : { Case { 7.0, 12, -1 }, Case { -7.0, 12, -1 }, Case { 13.0, 12, 50 }, Case { 5.0, -1, -1 },
                           Case { 19.0, 12, 12 } })
    {
        const auto curve = curveOf (voicedLevels (200, 2));
        gw::StaleGuard g;
        const auto p = play (g, *curve, 200, [&] (int) { return c.offsetDb; });
        EXPECT_EQ (p.hopsBeforeLevelChanged, c.levelChangedAt) << c.offsetDb;
        EXPECT_EQ (p.hopsBeforeNoLongerMatches, c.noLongerMatchesAt) << c.offsetDb;
    }
}

TEST (StaleGuard, ReplacedAudioWithAScatteredDifferenceNoLongerMatches)
{
    const auto curve = curveOf (voicedLevels (100, 3));
    gw::StaleGuard g;
    // Louder here, quieter there, by 7 to 11 dB: no steady offset, but no longer the same audio.
    const auto p = play (g, *curve, 100, [] (int k) { return (k % 2 == 0 ? 1.0 : -1.0) * (7.0 + k % 5); });
    EXPECT_EQ (p.hopsBeforeNoLongerMatches, 12);
}

TEST (StaleGuard, AChangedToneNoLongerMatchesOnlyWhereBothAreWellAboveTheThreshold)
{
    // 10 dB more top end, same level.
    {
        const auto curve = curveOf (std::vector<float> (100, -30.0f)); // 20 dB above the threshold
        gw::StaleGuard g;
        EXPECT_EQ (play (g, *curve, 100, [] (int) { return 0.0; }, -3.0).hopsBeforeNoLongerMatches, 50);
    }
    {
        const auto curve = curveOf (std::vector<float> (100, -40.0f)); // only 10 dB above it
        gw::StaleGuard g;
        EXPECT_EQ (play (g, *curve, 100, [] (int) { return 0.0; }, -3.0).hopsBeforeNoLongerMatches, -1);
        EXPECT_EQ (g.toneCount, 0);
        EXPECT_EQ (g.levelCount, 100);
    }
}

TEST (StaleGuard, QuietHopsAndHopsOutsideTheTakeAreIgnored)
{
    std::vector<float> levels (100, -55.0f); // the take is quiet there
    const auto curve = curveOf (levels);
    gw::StaleGuard g;
    for (int k = 0; k < 100; ++k)
        g.onHop (k, frameOf (-52.0 + (k % 2 == 0 ? 0.0 : -1.0) - 1.0), *curve, silence); // live at -53 / -54: quiet too
    for (int k = 1000; k < 1100; ++k)
        g.onHop (k, frameOf (-10.0), *curve, silence); // no reference there
    g.onHop (-1, frameOf (-10.0), *curve, silence);
    EXPECT_EQ (g.levelCount, 0);
    EXPECT_FALSE (g.noLongerMatches.load());

    // One side above the threshold counts: the take is quiet, the live audio is not.
    g.onHop (0, frameOf (-20.0), *curve, silence);
    EXPECT_EQ (g.levelCount, 1);
}

TEST (StaleGuard, NoLongerMatchesIsStickyWhileLevelChangedFollowsTheMedian)
{
    const auto curve = curveOf (voicedLevels (150, 4));
    gw::StaleGuard g;
    play (g, *curve, 60, [] (int) { return 20.0; }); // 20 dB louder: both flags
    ASSERT_TRUE (g.noLongerMatches.load());
    ASSERT_TRUE (g.levelChanged.load());

    // The same audio again: the median over the last 50 returns to 0, but the audio stays suspect.
    gw::StaleGuard& same = g;
    for (int k = 60; k < 150; ++k)
        same.onHop (k, frameOf (curve->refs[(std::size_t) k].level), *curve, silence);
    EXPECT_FALSE (g.levelChanged.load());
    EXPECT_TRUE (g.noLongerMatches.load());

    g.reset();
    EXPECT_FALSE (g.noLongerMatches.load());
    EXPECT_EQ (g.levelCount, 0);
    EXPECT_EQ (g.toneCount, 0);
}

TEST (StaleGuard, TheRideWeightFadesOutOverAFifthOfASecondAndOnlyAPreparationRestoresIt)
{
    gw::StaleGuard g;
    g.prepare (48000.0);
    EXPECT_EQ (g.advanceWeight(), 1.0f);
    g.noLongerMatches.store (true);
    float w = 1.0f;
    int samples = 0;
    while (w > 0.0f && samples < 20000)
    {
        w = g.advanceWeight();
        ++samples;
    }
    EXPECT_NEAR (samples, 9600, 2);
    g.noLongerMatches.store (false);
    EXPECT_EQ (g.advanceWeight(), 0.0f); // never fades back in by itself
    g.prepare (44100.0);
    EXPECT_EQ (g.advanceWeight(), 1.0f);
    EXPECT_FLOAT_EQ (g.weightStep, 1.0f / 8820.0f);
}

TEST (StaleGuard, LevelsThatAreNotNumbersAreIgnored)
{
    auto curve = curveOf (voicedLevels (100, 5));
    curve->refs[3].level = std::numeric_limits<float>::infinity();
    curve->refs[4].tone = std::numeric_limits<float>::quiet_NaN();
    gw::StaleGuard g;
    gw::Frame overflowing = frameOf (-20.0);
    overflowing.weighted = std::numeric_limits<float>::infinity();
    g.onHop (0, overflowing, *curve, silence);
    g.onHop (3, frameOf (-20.0), *curve, silence);
    EXPECT_EQ (g.levelCount, 0);
    g.onHop (4, frameOf (curve->refs[4].level), *curve, silence); // its level counts, its tone does not
    EXPECT_EQ (g.levelCount, 1);
    EXPECT_EQ (g.toneCount, 0);
    play (g, *curve, 100, [] (int) { return 0.0; });
    EXPECT_FALSE (g.noLongerMatches.load());
}

TEST (StaleGuardStats, MedianAndSpreadOfTheNewestValuesAcrossTheRingEdge)
{
    std::array<float, gw::StaleGuard::ringSize> ring {};
    // Written 0, 1, 2, ... so that the newest values wrap around the end of the ring.
    int pos = 0, count = 0;
    for (int i = 0; i < 160; ++i)
    {
        ring[(std::size_t) pos] = (float) i;
        pos = (pos + 1) % gw::StaleGuard::ringSize;
        count = std::min (count + 1, gw::StaleGuard::ringSize);
    }
    float m = 0, s = 0;
    gw::StaleGuard::stats (ring.data(), pos, count, 12, m, s); // 148 .. 159
    EXPECT_EQ (m, 154.0f); // rank 6 of 12
    EXPECT_EQ (s, 3.0f);   // |x - 154| sorted: 0,1,1,2,2,3,3,...: rank 6 is 3
    gw::StaleGuard::stats (ring.data(), pos, count, 50, m, s); // 110 .. 159
    EXPECT_EQ (m, 135.0f);
    const std::array<float, gw::StaleGuard::ringSize> few { 4.0f, 0.0f, 3.0f, 1.0f, 2.0f };
    gw::StaleGuard::stats (few.data(), 5, 5, 50, m, s); // fewer values than asked: all five
    EXPECT_EQ (m, 2.0f);
    EXPECT_EQ (s, 1.0f);
}
} // namespace
