// The window's take figures over hand-built plans and curves: counts, lengths, the largest move
// and the average ride, and the cases where there is nothing to count.

#include "ReviewTestSupport.h"
#include "ui/review/TakeFigures.h"

#include <gtest/gtest.h>

namespace
{
constexpr std::int32_t hop = 480;
using reviewTest::stepCurve;
} // namespace

TEST (ReviewTakeFigures, NothingToCountLeavesEveryFigureAtZero)
{
    EXPECT_EQ (gw::ui::takeFiguresOf (nullptr).analyzedSeconds, 0.0);

    const auto noPlan = gwtest::ViewBuilder().withoutPlan().build();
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
    EXPECT_NEAR (f.averageRideDb, 60.0f / 50.0f, 1.0e-5f);
}
