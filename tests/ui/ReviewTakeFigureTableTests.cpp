// The take figures as one table over hand-built plans and curves: locked moves counted apart,
// the first of equal gains kept, the largest move's time at the start of its hop.

#include "ReviewTestSupport.h"
#include "ui/review/TakeFigures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr std::int32_t hop = 480;
using reviewTest::stepCurve;
} // namespace

TEST (ReviewTakeFigureTable, CountsAndTheLargestMoveCaseByCase)
{
    struct Case
    {
        const char* what;
        std::function<void (gwtest::ViewBuilder&)> build;
        // Lifts, cuts and locked moves are parts of the move count; their sum can stay below it,
        // as with a move too small to be any of them.
        int moves, lifts, cuts, locked;
        float largestDb;
        double largestSeconds;
    };
    const gw::LockRange lock { 100 * hop, 120 * hop, false };
    // A hop of 480 samples at 48000 a second lasts 0.01 s, so hop 100 is at 1.0 s. In the last
    // case the 4 dB peak is hop 157 alone, reported at 1.57 s, its start, and not at its centre,
    // 1.575 s.
    const Case cases[] = {
        { "a lift that acts",
          [] (gwtest::ViewBuilder& b) { b.segment (100, 120, 2.0f).curve (stepCurve ({ { 100, 120, 2.0f } })); },
          1, 1, 0, 0, 2.0f, 1.0 },
        { "a move wholly under a Lock is counted apart",
          [lock] (gwtest::ViewBuilder& b) { b.segment (100, 120, -2.0f).curve (stepCurve ({}, hop, { lock })); },
          1, 0, 0, 1, 0.0f, 0.0 },
        { "half under a Lock still acts",
          [lock] (gwtest::ViewBuilder& b) {
              // Hops 110 to 120 have no gain under the Lock; the cut acts from hop 120, which
              // gives the largest move's time of 1.2 s.
              b.segment (110, 130, -2.0f).curve (stepCurve ({ { 120, 130, -2.0f } }, hop, { lock }));
          },
          1, 0, 1, 0, -2.0f, 1.2 },
        { "under 0.05 dB under a Lock is only a move",
          [lock] (gwtest::ViewBuilder& b) { b.segment (100, 120, 0.04f).curve (stepCurve ({}, hop, { lock })); },
          1, 0, 0, 0, 0.0f, 0.0 },
        { "of equal sizes the first stays",
          [] (gwtest::ViewBuilder& b) {
              b.segment (100, 110, -3.0f).segment (150, 160, 3.0f).curve (stepCurve ({ { 100, 110, -3.0f }, { 150, 160, 3.0f } }));
          },
          2, 1, 1, 0, -3.0f, 1.0 },
        { "the time is the start of the hop",
          [] (gwtest::ViewBuilder& b) {
              b.segment (100, 160, 1.0f).curve (stepCurve ({ { 100, 157, 1.0f }, { 157, 158, 4.0f }, { 158, 160, 1.0f } }));
          },
          1, 1, 0, 0, 4.0f, 1.57 },
    };

    for (const auto& c : cases)
    {
        gwtest::ViewBuilder b;
        b.played (0, 400);
        c.build (b);
        // The view is a temporary that lives only until the end of this statement, so the figures
        // are held by value.
        const auto f = gw::ui::takeFiguresOf (b.build().get());
        SCOPED_TRACE (c.what);
        EXPECT_EQ (f.moveCount, c.moves);
        EXPECT_EQ (f.liftCount, c.lifts);
        EXPECT_EQ (f.cutCount, c.cuts);
        EXPECT_EQ (f.lockedMoveCount, c.locked);
        EXPECT_FLOAT_EQ (f.largestMoveDb, c.largestDb);
        EXPECT_DOUBLE_EQ (f.largestMoveSeconds, c.largestSeconds);
    }
}
