// The ride runs a curve is cut into where marks crowd: they hold exactly where they should (Lock
// ranges, 0 dB) and their quadratics stay within the ride's tolerance of gainDbAt at every sample.

#include "engine/GainCurve.h"
#include "engine/Levels.h"
#include "tests/support/RideStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Kind = gw::GainCurve::RunKind;

// A curve of the riding take with chorus lifts of different heights, so that lifts cross.
std::shared_ptr<const gw::GainCurve> crossingChoruses()
{
    // The curve behind the pointer is copied into an object of its own, because the lifts below
    // are changed in place.
    auto c = std::make_shared<gw::GainCurve> (*gwtest::ridingCurve ({ 3000, 0, 0, 60, 4800 }));
    // The lifts climb in steps of 0.4 from 0.5 to 2.5 and then start over, so neighbouring
    // choruses differ: i = 5 gives 2.5 and i = 6 gives 0.5 again.
    for (std::size_t i = 0; i < c->chorusLifts.size(); ++i)
        c->chorusLifts[i].lift = 0.5f + 0.4f * (float) (i % 6);
    c->indexSpans();
    return c;
}

struct Crowded
{
    const char* name;
    std::shared_ptr<const gw::GainCurve> curve;
};

std::vector<Crowded> crowdedCurves()
{
    return {
        { "dense Locks", gwtest::ridingCurve ({ 3000, 3000, 24, 0, 0 }) },
        { "dense choruses", gwtest::ridingCurve ({ 3000, 0, 0, 300, 4800 }) },
        { "crossing choruses", crossingChoruses() },
        { "Locks and choruses", gwtest::ridingCurve ({ 3000, 1000, 240, 100, 9600 }) },
    };
}

// The factor is ln(10) / 20, so this is 10^(db / 20) in double precision: 6 dB gives about 1.995.
double gainOf (double db) { return std::exp (db * 0.11512925464970229); }
} // namespace

TEST (RideRuns, OnlyCrowdedStretchesAreCut)
{
    EXPECT_TRUE (gwtest::ridingCurve ({ 3000 })->rideRuns.empty());
    EXPECT_TRUE (gwtest::ridingCurve ({ 3000, 20, 4800, 5, 96000 })->rideRuns.empty()); // marks far apart
    for (const auto& c : crowdedCurves())
        EXPECT_FALSE (c.curve->rideRuns.empty()) << c.name;
}

TEST (RideRuns, EverySampleOfARunIsWithinTheRideTolerance)
{
    for (const auto& c : crowdedCurves())
    {
        const auto& runs = c.curve->rideRuns;
        double worst = 0.0;
        std::size_t moving = 0;
        // One cursor serves all runs of a curve. The positions handed to it only rise, as the runs
        // are asserted to be in order.
        gw::GainCurve::Cursor at; // gainDbAt to the last bit, without its scan of every mark
        for (std::size_t i = 0; i < runs.size(); ++i)
        {
            const auto& run = runs[i];
            // A run without samples would skip the loop below and pass unchecked.
            ASSERT_GT (run.length, 0) << c.name;
            if (i > 0)
            {
                // Runs may touch but not overlap: after a run at 100 of length 50, the next may
                // start at 150 but not at 149.
                ASSERT_GE (run.start, runs[i - 1].start + runs[i - 1].length) << c.name << ": runs overlap";
            }
            moving += run.kind == Kind::moving;
            for (std::int64_t p = run.start; p < run.start + run.length; ++p)
            {
                c.curve->seek (p, at);
                const float exact = (float) c.curve->valueAt (at);
                if (run.kind == Kind::locked)
                {
                    ASSERT_TRUE (c.curve->inZeroRangeAt (at)) << c.name << " at " << p;
                    continue;
                }
                // The reverse of the locked check: a sample in a zero range may lie in a locked
                // run only.
                ASSERT_FALSE (c.curve->inZeroRangeAt (at)) << c.name << " at " << p;
                if (run.kind == Kind::flat)
                {
                    // 0 dB, or so close that the ride's target is exactly unity
                    ASSERT_EQ (gw::dbToLinear (exact), 1.0f) << c.name << " at " << p << ": " << exact << " dB";
                    continue;
                }
                const double read = gw::GainCurve::rideRunDb (run, p);
                // The error is a ratio of linear gains, not a difference in dB: reading 6.01 dB
                // for 6.00 dB gives about 0.00115.
                worst = std::max (worst, std::fabs (gainOf (read) / gainOf (exact) - 1.0));
            }
        }
        // Without a moving run, worst would stay 0 and the tolerance check would pass without
        // having compared anything.
        EXPECT_GT (moving, 0u) << c.name;
        EXPECT_LE (worst, gw::GainCurve::rideRunTolerance) << c.name;
    }
}

TEST (RideRuns, TheRunFromAPositionIsFoundFromAnyHint)
{
    const auto curve = gwtest::ridingCurve ({ 3000, 3000, 24, 0, 0 });
    const auto& runs = curve->rideRuns;
    ASSERT_FALSE (runs.empty());
    std::mt19937_64 random (7);
    // The margin of 5000 samples also draws positions before the first run, where the answer is 0,
    // and past the last, where it is runs.size().
    std::uniform_int_distribution<std::int64_t> position (runs.front().start - 5000, runs.back().start + runs.back().length + 5000);
    // Hints may point up to three past the end, so an unusable hint must still lead to the right
    // run.
    std::uniform_int_distribution<std::size_t> hint (0, runs.size() + 3);
    for (int k = 0; k < 20000; ++k)
    {
        const std::int64_t p = position (random);
        std::size_t expected = 0;
        // A run's end is exclusive, and a position in a gap belongs to the run after it. With a
        // run at 100 of length 50, 149 stays on it and 150 moves on.
        while (expected < runs.size() && runs[expected].start + runs[expected].length <= p)
            ++expected;
        ASSERT_EQ (curve->rideRunFrom (p, hint (random)), expected) << "at " << p;
        // The hint one run behind is tried as well; at 0 there is none, and the unsigned
        // subtraction would wrap.
        if (expected > 0)
        {
            ASSERT_EQ (curve->rideRunFrom (p, expected - 1), expected) << "at " << p;
        }
    }
}
