// Learned style in the plan: classes, this take's statistics and the amounts the style gives.

#include "TakeFixture.h"
#include "engine/planner/PlannerCore.h"

#include <gtest/gtest.h>

namespace gw
{
namespace
{

Segment move (std::int64_t start, float suggested, std::int32_t phrase = 0)
{
    Segment s;
    s.start = start;
    s.end = start + 20;
    s.phrase = phrase;
    s.kind = 1;
    s.suggestedDb = suggested;
    s.appliedDb = suggested;
    return s;
}

// One phrase: a first lift, a middle lift, a middle cut and a last cut.
Plan linePlan()
{
    Plan p;
    p.sampleRate = 48000.0;
    p.hop = 480;
    p.phrases.resize (1);
    p.segments = { move (0, 1.0f), move (20, 1.5f), move (40, -1.0f), move (60, -2.0f) };
    return p;
}

UserEdits styleEdits (int styleClass, float sum, int count)
{
    UserEdits e;
    e.styleOn = true;
    e.styleBase[(std::size_t) styleClass] = { sum, count };
    return e;
}

TEST (PlannerStyle, MovesAreSortedIntoClasses)
{
    Plan p = linePlan();
    Segment held = move (80, 0.5f);
    held.role = 1; // not a word/note move: sorted as a lift of its own
    Segment slip = move (100, 2.0f);
    slip.levelSlip = 1;
    Segment none = move (120, 0.0f);
    Segment single = move (200, -1.0f, 1);
    p.phrases.resize (2);
    p.segments.push_back (held);
    p.segments.push_back (slip);
    p.segments.push_back (none);
    p.segments.push_back (single);
    planner::applyLearnedStyle ({}, p);
    const int expected[] = { 2, 3, 4, 4, 3, 5, -1, 2 };
    for (std::size_t i = 0; i < p.segments.size(); ++i)
        EXPECT_EQ (p.segments[i].styleClass, expected[i]) << i;
    // The slip piece has role 0 and is the phrase's last word/note move, so the cut before it is a middle cut.
}

TEST (PlannerStyle, LastWordMoveIsALineEnd)
{
    Plan p = linePlan();
    p.segments.pop_back();
    p.segments.push_back (move (60, 2.0f));
    planner::applyLearnedStyle ({}, p);
    EXPECT_EQ (p.segments.back().styleClass, 1);
    p = linePlan();
    planner::applyLearnedStyle ({}, p);
    EXPECT_EQ (p.segments.back().styleClass, 0);
}

TEST (PlannerStyle, DecidedMovesMakeTheTakesStatistics)
{
    Plan p = linePlan();
    UserEdits e;
    e.decisions[0] = decisionKeep;   // keep counts with amount 1
    e.decisions[60] = decisionReject;
    p.segments[0].amount = 1.0f;
    p.segments[3].amount = 0.0f;
    planner::applyLearnedStyle (e, p);
    EXPECT_EQ (p.style[2].count, 1);
    EXPECT_EQ (p.style[2].amountSum, 1.0f);
    EXPECT_EQ (p.style[0].count, 1);
    EXPECT_EQ (p.style[0].amountSum, 0.0f);
    EXPECT_EQ (p.style[3].count, 0);
    EXPECT_EQ (p.styledMoves, 0); // learned style is off
}

TEST (PlannerStyle, AverageAmountsOfAClassAreFollowed)
{
    struct Case
    {
        float sum;
        int count;
        float amount; // 1: left alone
        bool styled;
    };
    const Case cases[] = {
        { 0.0f, 4, 1.0f, false },   // four decided moves are not enough
        { 0.0f, 5, 0.0f, true },    // five rejected: applies nothing
        { 90.0f, 100, 1.0f, false }, // 0.9 is within 0.15 of 1
        { 80.0f, 100, 0.8f, true },
        { 83.0f, 100, 0.85f, true },
        { 61.0f, 100, 0.6f, true },
        { 500.0f, 100, 1.0f, false }, // averages above 1 count as 1
    };
    for (const Case& c : cases)
    {
        Plan p = linePlan();
        planner::applyLearnedStyle (styleEdits (0, c.sum, c.count), p);
        const Segment& lineEnd = p.segments.back();
        EXPECT_NEAR (lineEnd.amount, c.amount, 1e-6) << c.sum << "/" << c.count;
        EXPECT_NEAR (lineEnd.appliedDb, c.amount * -2.0f, 1e-6);
        EXPECT_EQ (lineEnd.styleFollowed, c.styled ? 1 : 0);
        EXPECT_EQ (p.styledMoves, c.styled ? 1 : 0);
        EXPECT_EQ (p.segments[0].amount, 1.0f); // other classes untouched
    }
}

TEST (PlannerStyle, ThisTakesDecisionsCountWithTheBase)
{
    Plan p = linePlan();
    p.segments.push_back (move (80, -1.0f)); // now the last cut, a line end
    p.segments[3].amount = 0.0f;            // the middle cuts: class 4, one of them rejected here
    UserEdits e = styleEdits (4, 0.0f, 4);
    e.decisions[60] = decisionReject;
    planner::applyLearnedStyle (e, p);
    EXPECT_EQ (p.style[4].count, 1);
    EXPECT_EQ (p.segments[2].amount, 0.0f); // 4 from the base + 1 from this take
    EXPECT_EQ (p.segments[2].styleFollowed, 1);
    EXPECT_EQ (p.segments[3].styleFollowed, 0); // decided: never restyled
}

TEST (PlannerStyle, ProtectedAndDecidedMovesAreNeverRestyled)
{
    Plan p = linePlan();
    p.segments[3].isProtected = 1;
    planner::applyLearnedStyle (styleEdits (0, 0.0f, 10), p);
    EXPECT_EQ (p.segments[3].amount, 1.0f);

    Plan kept = linePlan();
    UserEdits e = styleEdits (0, 0.0f, 10);
    e.decisions[60] = decisionKeep;
    planner::applyLearnedStyle (e, kept);
    EXPECT_EQ (kept.segments[3].amount, 1.0f);
    EXPECT_EQ (kept.style[0].count, 1);
}

TEST (PlannerStyle, RemainderCarryingARejectedDecisionIsNotRestyled)
{
    // The remainder of a segment that a slip cut keeps the rejection of the segment it came from,
    // with no entry of its own in the decisions map.
    Plan p = linePlan();
    Segment& rest = p.segments[3];
    rest.splitRemainder = 1;
    rest.decision = decisionReject;
    rest.decisionFromSplit = 1;
    rest.amount = 0.0f;
    rest.appliedDb = 0.0f;
    planner::applyLearnedStyle (styleEdits (0, 2.5f, 5), p);
    EXPECT_EQ (rest.amount, 0.0f);
    EXPECT_EQ (rest.appliedDb, 0.0f);
    EXPECT_EQ (rest.styleFollowed, 0);
    EXPECT_EQ (RidePlanner::appliedText (rest), "Suggested -2.0 dB  ->  Applied 0.0 dB (rejected)");
}

TEST (PlannerStyle, SegmentRightAfterAStyledMoveFollowsIt)
{
    Plan p = linePlan();
    Segment held = move (80, -2.0f);
    held.kind = 0; // a held note following its start
    held.role = 1;
    Segment next = held;
    next.start = 100;
    p.segments.push_back (held);
    p.segments.push_back (next);
    planner::applyLearnedStyle (styleEdits (0, 2.5f, 5), p);
    EXPECT_EQ (p.segments[3].amount, 0.5f);
    EXPECT_EQ (p.segments[4].amount, 0.5f);
    EXPECT_EQ (p.segments[4].appliedDb, -1.0f);
    EXPECT_EQ (p.segments[4].styleFollowed, 0);
    EXPECT_EQ (p.segments[5].amount, 1.0f); // only the segment right after
}

TEST (PlannerStyle, MoveAfterAStyledMoveIsStyledByItsOwnClass)
{
    Plan p = linePlan();
    UserEdits e = styleEdits (2, 0.0f, 5);
    planner::applyLearnedStyle (e, p);
    EXPECT_EQ (p.segments[0].amount, 0.0f);
    EXPECT_EQ (p.segments[1].amount, 1.0f); // class 3 has nothing learned
}

TEST (PlannerStyle, WholeBuildFollowsTheStyle)
{
    // Five words with one quiet word: its lift is the phrase's only move, class 2.
    test::TakeBuilder b;
    b.rest (300.0);
    for (int i = 0; i < 5; ++i)
        b.word (300.0, i == 2 ? -26.0 : -20.0).rest (60.0);
    b.rest (300.0);
    const Plan p = RidePlanner::build (b.take(), test::settingsFor (Source::Vocal, 2), styleEdits (2, 2.0f, 5));
    const auto moves = test::movesOf (p);
    ASSERT_EQ (moves.size(), 1u);
    EXPECT_EQ (moves[0]->styleClass, 2);
    EXPECT_FLOAT_EQ (moves[0]->amount, 0.4f);
    EXPECT_EQ (p.styledMoves, 1);

    UserEdits off = styleEdits (2, 2.0f, 5);
    off.styleOn = false;
    EXPECT_EQ (RidePlanner::build (b.take(), test::settingsFor (Source::Vocal, 2), off).styledMoves, 0);
}

} // namespace
} // namespace gw
