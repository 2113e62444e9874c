// The move review's rules as tables: which moves are similar, what an Amount value stores and
// shows, the blind test's sides, the filter buttons' texts and the hover links' targets.

#include "ui/review/ReviewRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Builds an undecided ten-hop segment of kind 1 that is sure at 0.8. The tweak runs last, so a
// table row names just the fields in which it differs. Start and end count hops, not samples.
gw::Segment move (std::int64_t start, float db, const std::function<void (gw::Segment&)>& tweak = {})
{
    gw::Segment s;
    s.start = start;
    s.end = start + 10;
    // Tweaks that change the size touch suggestedDb alone and leave appliedDb at its first value,
    // so the size cases show that the rules go by the suggestion.
    s.suggestedDb = s.appliedDb = db;
    s.kind = 1;
    s.role = 0;
    s.cause = 1;
    s.confidence = 0.8f;
    if (tweak)
        tweak (s);
    return s;
}
} // namespace

TEST (ReviewRules, SimilarMovesFollowTheirRuleCaseByCase)
{
    struct Case
    {
        const char* what;
        std::function<void (gw::Segment&)> tweak;
        bool similar;
    };
    // The selected move is 3 dB, so the sizes that count run from 1.5 to 6 dB with both ends
    // included, and 1.49 and 6.01 fall out. A cut of -3 dB has the right size but the wrong sign.
    const Case cases[] = {
        { "a twin", {}, true },
        { "exactly half the size", [] (gw::Segment& s) { s.suggestedDb = 1.5f; }, true },
        { "exactly twice the size", [] (gw::Segment& s) { s.suggestedDb = 6.0f; }, true },
        { "just under half", [] (gw::Segment& s) { s.suggestedDb = 1.49f; }, false },
        { "just over twice", [] (gw::Segment& s) { s.suggestedDb = 6.01f; }, false },
        { "a cut", [] (gw::Segment& s) { s.suggestedDb = -3.0f; }, false },
        { "another role", [] (gw::Segment& s) { s.role = 1; }, false },
        { "another cause", [] (gw::Segment& s) { s.cause = 5; }, false },
        { "another kind", [] (gw::Segment& s) { s.kind = 2; }, false },
        { "already decided", [] (gw::Segment& s) { s.decision = gw::decisionReduce; }, false },
        { "unsure at 0.59", [] (gw::Segment& s) { s.confidence = 0.59f; }, false },
        { "sure at exactly 0.6", [] (gw::Segment& s) { s.confidence = 0.6f; }, true },
        { "protected", [] (gw::Segment& s) { s.isProtected = 1; }, false },
        { "no suggestion", [] (gw::Segment& s) { s.suggestedDb = 0.0f; }, false },
        { "no move of its own", [] (gw::Segment& s) { s.kind = 0; }, false },
        { "under a Lock", [] (gw::Segment& s) { s.start = 500, s.end = 510; }, false },
        { "next to the Lock, not under it", [] (gw::Segment& s) { s.start = 510, s.end = 520; }, true },
    };

    // The selected move is itself rejected: its own decision does not stop the search, while a
    // decision on the candidate takes it out of the result.
    const auto selected = move (0, 3.0f, [] (gw::Segment& s) { s.decision = gw::decisionReject; });
    // Locks are in samples and segments in hops, so this one covers hops 505 to 510 at 480 samples
    // a hop. The candidate at 500 to 510 is only half covered and still drops out; the one
    // starting at 510 merely touches the end, which is exclusive.
    const std::vector<gw::LockRange> locks { { 505 * 480, 510 * 480, false } };
    for (const auto& c : cases)
    {
        gw::Plan plan;
        plan.hop = 480;
        plan.segments = { selected, move (100, 3.0f, c.tweak) };
        const auto similar = review::similarMovesOf (plan, locks, plan.segments[0]);
        EXPECT_EQ (similar.size(), c.similar ? 1u : 0u) << c.what;
    }
}

TEST (ReviewRules, SimilarMovesNeedAMoveAndMatchItsSureness)
{
    gw::Plan plan;
    plan.hop = 480;
    // With 3 dB selected at confidence 0.5, the moves at 20, 40 and 60 are of fitting size. The
    // one at 40 drops out because it is sure at 0.8; the one at 60 is unsure through its phrase
    // weight of 0.4 but is of another kind.
    plan.segments = { move (0, 3.0f, [] (gw::Segment& s) { s.confidence = 0.5f; }),
                      move (20, 2.0f, [] (gw::Segment& s) { s.confidence = 0.3f; }),
                      move (40, 2.0f),
                      move (60, 4.0f, [] (gw::Segment& s) { s.kind = 2, s.phraseConfidence = 0.4f; }) };
    EXPECT_EQ (review::similarMovesOf (plan, {}, plan.segments[0]), std::vector<std::int64_t> { 20 })
        << "unsure goes with unsure; a phrase move's phrase weight counts only for phrase moves";

    const auto noMove = move (80, 0.0f);
    EXPECT_TRUE (review::similarMovesOf (plan, {}, noMove).empty());
    EXPECT_TRUE (review::isUnsure (plan.segments[3]));
    EXPECT_FALSE (review::isUnsure (move (0, 1.0f, [] (gw::Segment& s) { s.phraseConfidence = 0.1f; })));
}

TEST (ReviewRules, ReviewConfidenceAndSmallMovesCaseByCase)
{
    struct Case
    {
        const char* what;
        std::function<void (gw::Segment&)> tweak;
        float confidence;
        bool unsure, small;
    };
    // For kind 2 the review confidence is the lower of the two weights: 0.8 and 0.3 give 0.3, 0.8
    // and 0.9 give 0.8. Unsure means strictly below 0.6. Small means a size above 0 and strictly
    // below 0.5 dB in either direction, on a segment whose kind is not 0.
    const Case cases[] = {
        { "a sure word move", {}, 0.8f, false, false },
        { "a word move ignores its phrase's weight", [] (gw::Segment& s) { s.phraseConfidence = 0.1f; }, 0.8f, false, false },
        { "a phrase move counts it", [] (gw::Segment& s) { s.kind = 2, s.phraseConfidence = 0.3f; }, 0.3f, true, false },
        { "a phrase move surer than its own", [] (gw::Segment& s) { s.kind = 2, s.phraseConfidence = 0.9f; }, 0.8f, false, false },
        { "sure at exactly 0.6", [] (gw::Segment& s) { s.confidence = 0.6f; }, 0.6f, false, false },
        { "unsure at 0.59", [] (gw::Segment& s) { s.confidence = 0.59f; }, 0.59f, true, false },
        { "a small lift", [] (gw::Segment& s) { s.suggestedDb = 0.49f; }, 0.8f, false, true },
        { "a small cut", [] (gw::Segment& s) { s.suggestedDb = -0.2f; }, 0.8f, false, true },
        { "exactly half a dB is not small", [] (gw::Segment& s) { s.suggestedDb = 0.5f; }, 0.8f, false, false },
        { "no suggestion is no move", [] (gw::Segment& s) { s.suggestedDb = 0.0f; }, 0.8f, false, false },
        { "no move of its own", [] (gw::Segment& s) { s.kind = 0, s.suggestedDb = 0.2f; }, 0.8f, false, false },
    };
    for (const auto& c : cases)
    {
        const auto s = move (0, 3.0f, c.tweak);
        EXPECT_FLOAT_EQ (gw::reviewConfidence (s), c.confidence) << c.what;
        EXPECT_EQ (review::isUnsure (s), c.unsure) << c.what;
        EXPECT_EQ (gw::isSmallMove (s), c.small) << c.what;
    }
}

TEST (ReviewRules, AmountValuesStoreTheirDecisions)
{
    struct Case
    {
        double value;
        gw::Decision decision;
        float amount;
    };
    // The value is rounded to a whole percent and held within 0 to 100 before the decision is
    // chosen: 99.6 becomes 100 and keeps, 49.6 becomes 50 and reduces, 0.4 becomes 0 and rejects.
    // Other whole percents are custom with a hundredth of the value, so 37 stores 0.37.
    const Case cases[] = {
        { 100.0, gw::decisionKeep, 1.0f },    { 99.6, gw::decisionKeep, 1.0f },   { 120.0, gw::decisionKeep, 1.0f },
        { 50.0, gw::decisionReduce, 0.5f },   { 49.6, gw::decisionReduce, 0.5f }, { 0.0, gw::decisionReject, 0.0f },
        { 0.4, gw::decisionReject, 0.0f },    { -5.0, gw::decisionReject, 0.0f }, { 37.0, gw::decisionCustom, 0.37f },
        { 99.0, gw::decisionCustom, 0.99f },  { 1.0, gw::decisionCustom, 0.01f },
    };
    for (const auto& c : cases)
    {
        const auto choice = review::amountChoice (c.value);
        EXPECT_EQ (choice.decision, c.decision) << c.value;
        if (c.decision == gw::decisionCustom)
        {
            EXPECT_FLOAT_EQ (choice.amount, c.amount) << c.value;
        }
    }
}

TEST (ReviewRules, StoredDecisionsShowAsWholePercents)
{
    struct Case
    {
        bool decided;
        gw::Decision decision;
        bool hasAmount;
        float amount;
        double percent;
    };
    // With no decision, or a custom one that has no amount, the slider stands at 100. Amounts are
    // held within 0 and 1 and rounded: 0.374 shows 37, while 0.375 is 37.5 percent and goes up to
    // 38.
    const Case cases[] = {
        { false, 0, false, 0.0f, 100.0 },  { true, gw::decisionKeep, false, 0.0f, 100.0 },
        { true, gw::decisionReduce, false, 0.0f, 50.0 }, { true, gw::decisionReject, false, 0.0f, 0.0 },
        { true, gw::decisionCustom, true, 0.374f, 37.0 }, { true, gw::decisionCustom, true, 0.375f, 38.0 },
        { true, gw::decisionCustom, true, 1.7f, 100.0 },  { true, gw::decisionCustom, true, -0.2f, 0.0 },
        { true, gw::decisionCustom, false, 0.0f, 100.0 },
    };
    for (const auto& c : cases)
    {
        gw::UserEdits e;
        // Writing through operator[] creates the entry, so the flag guards it; otherwise the
        // undecided row would test a stored 0 rather than an absent decision.
        if (c.decided)
            e.decisions[7] = c.decision;
        if (c.hasAmount)
            e.amounts[7] = c.amount;
        EXPECT_DOUBLE_EQ (review::sliderPercent (review::storedShare (e, 7)), c.percent) << c.decision << " " << c.amount;
    }

    struct Lights
    {
        double value;
        bool keep, reduce, reject;
    };
    for (const auto& l : { Lights { 100, true, false, false }, Lights { 99.5, true, false, false },
                           Lights { 99, false, false, false }, Lights { 50, false, true, false },
                           Lights { 0.4, false, false, true }, Lights { 37, false, false, false } })
    {
        const auto lit = review::lightsForSlider (l.value);
        EXPECT_EQ (lit.keep, l.keep) << l.value;
        EXPECT_EQ (lit.reduce, l.reduce) << l.value;
        EXPECT_EQ (lit.reject, l.reject) << l.value;
    }
}

TEST (ReviewRules, BlindSidesPlayTheirPartsAndPicksCountTheRiddenOne)
{
    struct Case
    {
        bool xIsOriginal;
        int side;
        // 0 is the ridden part and 1 the level-matched original; sides count X as 0 and Y as 1.
        int hearing;
        bool ridden;
    };
    const Case cases[] = {
        { true, 0, 1, false },  // X is the level-matched original
        { true, 1, 0, true },   // so Y is the ridden part
        { false, 0, 0, true },  // X ridden
        { false, 1, 1, false }, // Y the original
    };
    for (const auto& c : cases)
    {
        // The two functions take their arguments in opposite order, and bool and int convert into
        // each other silently, so a swapped call would still compile.
        EXPECT_EQ (review::hearingOfBlindSide (c.xIsOriginal, c.side), c.hearing) << c.xIsOriginal << c.side;
        EXPECT_EQ (review::pickIsRidden (c.side, c.xIsOriginal), c.ridden) << c.xIsOriginal << c.side;
    }
}

TEST (ReviewRules, FilterTextsAndTheLargestMoveRow)
{
    struct Text
    {
        int filter, count;
        const char* text;
    };
    for (const auto& t : { Text { 0, 12, "All" }, Text { 1, 10, "Largest" }, Text { 2, 0, "Unsure" },
                           Text { 2, 3, "Unsure 3" }, Text { 4, 2, "Slips 2" }, Text { 3, 5, "Edited 5" },
                           Text { 3, 0, "Edited" } })
        EXPECT_EQ (review::filterText (t.filter, t.count), juce::String (t.text)) << t.filter << " " << t.count;

    struct Row
    {
        int y;
        double seconds;
        float largest;
        bool linked;
    };
    // The row spans y from 145 to 179 with both ends included. Inside it the link still needs a
    // time and a largest move that are not 0; a cut of -2 dB links like a lift.
    for (const auto& r : { Row { 144, 5.0, 2.0f, false }, Row { 145, 5.0, 2.0f, true }, Row { 179, 5.0, -2.0f, true },
                           Row { 180, 5.0, 2.0f, false }, Row { 160, 0.0, 2.0f, false }, Row { 160, 5.0, 0.0f, false } })
        EXPECT_EQ (review::onLargestMoveRow (r.y, r.seconds, r.largest), r.linked) << r.y;
}

TEST (ReviewRules, TheLargestMoveLinksToTheNearestMove)
{
    gw::Plan plan;
    plan.segments = { move (0, 0.0f, [] (gw::Segment& s) { s.kind = 0; }), move (20, 2.0f), move (50, -1.0f) };
    plan.segments[0].end = 20;
    plan.segments[1].end = 30;
    plan.segments[2].end = 60;

    EXPECT_EQ (review::nearestMoveStart (plan, 25.0), 20) << "inside a move";
    EXPECT_EQ (review::nearestMoveStart (plan, 5.0), 20) << "segments without a move are passed over";
    // Distance goes to the nearer edge, not to the start: from 40 it is 10 back to the end at 30
    // and 10 on to the start at 50. At 41 it is 11 against 9, and the second move wins.
    EXPECT_EQ (review::nearestMoveStart (plan, 40.0), 20) << "a tie goes to the first";
    EXPECT_EQ (review::nearestMoveStart (plan, 41.0), 50);
    EXPECT_EQ (review::nearestMoveStart (gw::Plan {}, 3.0), -1);
}
