// The window's take figures over hand-built plans and curves: counts, lengths, the largest move
// and the average ride, and the cases where there is nothing to count.

#include "ReviewTestSupport.h"
#include "engine/GainCurve.h"
#include "engine/Plan.h"
#include "tests/support/LongSungTake.h"
#include "ui/review/TakeFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr std::int32_t hop = 480;
using reviewTest::stepCurve;
} // namespace

TEST (ReviewTakeFigures, NothingToCountLeavesEveryFigureAtZero)
{
    EXPECT_EQ (gw::ui::takeFiguresOf (nullptr).analyzedSeconds, 0.0);

    const auto noPlan = gwtest::ViewBuilder().withoutPlan().build();
    // A rate of 0 gives no way to turn hops into seconds, so the view counts as having nothing to
    // measure, though it has played hops and a move.
    const auto noRate = gwtest::ViewBuilder (0.0).played (0, 100).segment (0, 10, 2.0f).build();
    const auto notPlayed = gwtest::ViewBuilder().segment (0, 10, 2.0f).build();
    for (const auto& v : { noPlan, noRate, notPlayed })
    {
        const auto f = gw::ui::takeFiguresOf (v.get());
        EXPECT_EQ (f.analyzedSeconds, 0.0);
        EXPECT_EQ (f.gapCount, 0);
        EXPECT_EQ (f.moveCount, 0);
        EXPECT_EQ (f.largestMoveDb, 0.0f);
    }
}

TEST (ReviewTakeFigures, APlanWithoutCurveGivesOnlyLengthGapsPhrasesAndLeftAlone)
{
    // The played stretches hold 200 hops of 0.01 s, which is 2.0 s; the 50 hops between them are
    // the one gap and add no time. The 2 dB segment is not counted as a move since there is no
    // curve to read, while the withheld 1.5 dB counts as left alone from the plan by itself.
    const auto v = gwtest::ViewBuilder()
                       .played (0, 100)
                       .played (150, 250)
                       .phrase (0, 100)
                       .segment (0, 10, 2.0f)
                       .segment (10, 20, 0.0f, [] (gw::Segment& s) { s.withheldDb = 1.5f; })
                       .build();
    const auto f = gw::ui::takeFiguresOf (v.get());
    EXPECT_DOUBLE_EQ (f.analyzedSeconds, 2.0);
    EXPECT_EQ (f.gapCount, 1);
    EXPECT_EQ (f.phraseCount, 1);
    EXPECT_EQ (f.leftAloneCount, 1);
    EXPECT_EQ (f.moveCount, 0);
    EXPECT_EQ (f.largestMoveDb, 0.0f);
}

TEST (ReviewTakeFigures, CountsMovesExpressionLocksAndTheLargestRide)
{
    const gw::LockRange lock { 110 * hop, 120 * hop, false };
    // The curve has gain only in the first and last segment. Four segments suggest a gain and
    // count as moves: one lift, one cut, one locked, and the 0.03 dB one that is none of these.
    // The played hops, 25 and 20, give 0.45 s.
    const auto v = gwtest::ViewBuilder()
                       .played (100, 125)
                       .played (130, 150)
                       .phrase (100, 125)
                       .phrase (130, 150)
                       .segment (100, 110, 3.0f)                                          // a lift that acts
                       .segment (110, 120, -2.0f)                                         // wholly locked
                       .segment (120, 130, 0.03f)                                         // too small to hear
                       .segment (130, 140, 0.0f, [] (gw::Segment& s) { s.withheldDb = 1.0f, s.cause = 3; })
                       .segment (140, 150, -3.0f, [] (gw::Segment& s) { s.cause = 4; }) // an accent evened
                       .curve (stepCurve ({ { 100, 110, 3.0f }, { 140, 150, -3.0f } }, hop, { lock }))
                       .build();
    const auto f = gw::ui::takeFiguresOf (v.get());
    EXPECT_DOUBLE_EQ (f.analyzedSeconds, 0.45);
    EXPECT_EQ (f.gapCount, 1);
    EXPECT_EQ (f.phraseCount, 2);
    EXPECT_EQ (f.moveCount, 4);
    EXPECT_EQ (f.liftCount, 1);
    EXPECT_EQ (f.cutCount, 1);
    EXPECT_EQ (f.lockedMoveCount, 1);
    EXPECT_EQ (f.leftAloneCount, 1);
    EXPECT_EQ (f.expressionKeptCount, 1) << "the whisper left alone";
    EXPECT_EQ (f.expressionPartlyCount, 1) << "the accent that is ridden";
    EXPECT_FLOAT_EQ (f.largestMoveDb, 3.0f) << "of equal magnitudes the first stays";
    EXPECT_DOUBLE_EQ (f.largestMoveSeconds, 1.0);
    // Ten hops of 3 dB and ten of -3 dB add up to 60 by size. The divisor is the 50 hops of the
    // segments, those without gain and the unplayed 125 to 130 included, not the 45 played ones.
    EXPECT_NEAR (f.averageRideDb, 60.0f / 50.0f, 1.0e-5f);
}

namespace
{
/** The average ride and the largest move read through gainDbAt hop after hop. */
struct RideByEveryHop
{
    float averageRideDb = 0.0f;
    float largestMoveDb = 0.0f;
    double largestMoveSeconds = 0.0;
};

// The slow reference for the figures: it reads the curve once for each hop of the plan's segments,
// in plan order, with no shortcut for held gains.
RideByEveryHop rideByEveryHop (const gw::Plan& plan, const gw::GainCurve& curve, std::int64_t h, double rate)
{
    double sum = 0.0;
    std::int64_t hops = 0, bestHop = 0;
    float best = 0.0f;
    for (const auto& s : plan.segments)
        for (std::int64_t j = s.start; j < s.end; ++j)
        {
            // The gain of a hop is the one at its centre: hop 100 of 480 samples is read at sample
            // 48240.
            const float g = curve.gainDbAt (j * h + h / 2);
            sum += std::abs ((double) g);
            ++hops;
            if (std::abs (g) > std::abs (best))
            {
                best = g;
                bestHop = j;
            }
        }
    // A plan without hops gives 0 rather than a division by zero. The time is multiplied out
    // before it is divided by the rate; another order could round differently and break the bit
    // comparison.
    return { hops > 0 ? (float) (sum / (double) hops) : 0.0f, best, (double) bestHop * (double) h / rate };
}

// Compares the stored bits, so a difference in the last place fails where EXPECT_FLOAT_EQ would
// let it pass, and 0.0 differs from -0.0. The overload for double keeps doubles from being
// narrowed first.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (ReviewTakeFigures, TheAverageRideAndLargestMoveOfALongTakeAreThoseReadHopByHop)
{
    // Held gains are summed a stretch at a time; the figures must be the hop-by-hop ones to the
    // last bit, with Lock marks, overlapping choruses and neither.
    const auto take = gwtest::longtake::takeOf (12);
    gw::Settings settings;
    settings.source = gw::Source::Vocal;
    const auto plan = std::make_shared<const gw::Plan> (gw::RidePlanner::build (take, settings, {}));
    // The last frame's index plus one is the number of hops, which gives the length in samples;
    // the take must have at least one frame.
    const std::int64_t length = (take.frames.rbegin()->first + 1) * take.hop;
    struct Marks
    {
        const char* name;
        int locks, choruses;
    };
    for (const auto& m : { Marks { "no marks", 0, 0 }, Marks { "Lock marks", 150, 0 }, Marks { "Locks and choruses", 80, 30 } })
    {
        gw::UserEdits edits;
        for (int i = 0; i < m.locks; ++i)
        {
            const std::int64_t a = length / (m.locks + 1) * (i + 1);
            edits.locks.push_back ({ a, a + 4800 + 131 * i, false });
        }
        for (int i = 0; i < m.choruses; ++i)
        {
            const std::int64_t a = length / (m.choruses + 2) * (i + 1);
            // Each chorus is two steps long while the starts are one step apart, so neighbours
            // overlap by a step. With 30 choruses the step is a 32nd of the length, and the last
            // one ends within the take.
            edits.choruses.push_back ({ a, a + length / (m.choruses + 2) * 2, false });
        }
        auto v = std::make_shared<GainwrightProcessor::View>();
        v->plan = plan;
        v->curve = gw::GainCurve::build (*plan, take, edits.locks, settings.source, edits.chorusMarks());
        v->sampleRate = take.sampleRate;
        v->hop = take.hop;
        const auto f = gw::ui::takeFiguresOf (v.get());
        const auto expected = rideByEveryHop (*plan, *v->curve, take.hop, take.sampleRate);
        EXPECT_TRUE (sameBits (f.averageRideDb, expected.averageRideDb)) << m.name << ": " << f.averageRideDb << " against " << expected.averageRideDb;
        EXPECT_TRUE (sameBits (f.largestMoveDb, expected.largestMoveDb)) << m.name;
        EXPECT_TRUE (sameBits (f.largestMoveSeconds, expected.largestMoveSeconds)) << m.name;
        // Two walks that both found nothing would agree as well, so a real gain is required.
        EXPECT_NE (f.largestMoveDb, 0.0f) << m.name;
    }
}

TEST (ReviewTakeFigures, GainsThatChangeRightAtAHopCentreAreReadThere)
{
    // A held gain whose stretch ends exactly at a hop's centre: that hop already has the next gain.
    const auto centre = [] (std::int64_t j) { return j * hop + hop / 2; };
    auto c = std::make_shared<gw::GainCurve>();
    c->sampleRate = 48000.0;
    c->hop = hop;
    c->regionFade = 1;
    c->shortFade = 1;
    c->regions = { { 0, 1000000 * hop } };
    // At sample 48240, the centre of hop 100, 1.5 and -2.5 dB share one position. At the centre of
    // hop 150 the -2.5 dB still stands and 4 dB is reached one sample later. From hop 151 to 160
    // the gain slopes, so the walk has to cope with both held and changing stretches.
    c->points = { { centre (50), 1.5f }, { centre (100), 1.5f }, { centre (100), -2.5f }, { centre (150), -2.5f },
                  { centre (150) + 1, 4.0f }, { centre (151), 4.0f }, { centre (160), 0.5f }, { centre (200), 0.5f } };
    c->indexSpans();
    // The segments meet at hop 120, in the middle of the held -2.5 dB, and reach past the last
    // point at hop 200.
    const auto v = gwtest::ViewBuilder().played (0, 300).segment (0, 120, 2.0f).segment (120, 300, -1.0f).curve (c).build();
    const auto f = gw::ui::takeFiguresOf (v.get());
    const auto expected = rideByEveryHop (*v->plan, *c, hop, v->sampleRate);
    EXPECT_TRUE (sameBits (f.averageRideDb, expected.averageRideDb)) << f.averageRideDb << " against " << expected.averageRideDb;
    EXPECT_TRUE (sameBits (f.largestMoveDb, expected.largestMoveDb));
    EXPECT_TRUE (sameBits (f.largestMoveSeconds, expected.largestMoveSeconds));
}

TEST (ReviewTakeFigures, FiguresKeptWithAViewAreReadOnlyWhileItHoldsTheirPlanCurveRateAndHop)
{
    const auto v = gwtest::ViewBuilder()
                       .played (100, 150)
                       .phrase (100, 150)
                       .segment (100, 120, 3.0f)
                       .segment (120, 150, -2.0f)
                       .curve (stepCurve ({ { 100, 120, 3.0f }, { 120, 150, -2.0f } }, hop))
                       .build();
    const auto measured = gw::ui::measureTakeFiguresOf (v.get());
    EXPECT_TRUE (sameBits (gw::ui::keepTakeFiguresOf (*v)->figures.averageRideDb, measured.averageRideDb));

    // Figures no walk of this curve gives show whether the kept ones are read.
    auto planted = std::make_shared<gw::ui::KeptTakeFigures> (*gw::ui::keepTakeFiguresOf (*v));
    planted->figures.averageRideDb = 99.0f;
    // The copy shares the plan and curve pointers and keeps rate and hop, so the planted figures
    // still match it.
    auto kept = std::make_shared<GainwrightProcessor::View> (*v);
    kept->shownFigures = planted;
    EXPECT_EQ (gw::ui::takeFiguresOf (kept.get()).averageRideDb, 99.0f);

    using Change = std::function<void (GainwrightProcessor::View&)>;
    // The plan is replaced by a copy with equal content and the kept figures are still refused:
    // they are tied to the very object, not to what it holds.
    const std::vector<std::pair<const char*, Change>> changes {
        { "another curve", [] (auto& c) { c.curve = stepCurve ({ { 100, 150, 1.0f } }, hop); } },
        { "no curve", [] (auto& c) { c.curve = nullptr; } },
        { "another plan", [] (auto& c) { c.plan = std::make_shared<const gw::Plan> (*c.plan); } },
        { "another rate", [] (auto& c) { c.sampleRate = 44100.0; } },
        { "another hop", [] (auto& c) { c.hop = hop / 2; } },
    };
    for (const auto& [what, change] : changes)
    {
        auto copy = std::make_shared<GainwrightProcessor::View> (*kept);
        change (*copy);
        const auto f = gw::ui::takeFiguresOf (copy.get());
        EXPECT_NE (f.averageRideDb, 99.0f) << what;
        EXPECT_TRUE (sameBits (f.averageRideDb, gw::ui::measureTakeFiguresOf (copy.get()).averageRideDb)) << what;
        EXPECT_TRUE (sameBits (f.analyzedSeconds, gw::ui::measureTakeFiguresOf (copy.get()).analyzedSeconds)) << what;
    }
}
