// The whole road through the processor: Analyze, play, stop, the automatic finish, and then the
// ridden playback, checked sample by sample against the published curve.

#include "ListeningTestHarness.h"

#include "tests/support/PlainParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::vector<float> levels()
{
    std::vector<float> a;
    for (int i = 0; i < 24; ++i)
        a.push_back (i % 3 == 1 ? 0.02f : (i % 5 == 0 ? 0.6f : 0.15f));
    return a;
}
} // namespace

TEST (RideRoad, AnalyzedTakeIsRiddenAlongItsCurve)
{
    gwtest::PrivateUserFiles files;
    gwtest::Rig rig;
    auto& p = *rig.proc;
    gwtest::setPlain (p, ids::aimMode, 0.0f); // Aim off: the output is the ride alone

    const auto signal = gwtest::words (levels(), rig.rate);
    const double seconds = 24 * 0.47;
    p.pressAnalyze();
    rig.play (seconds, signal);
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    ASSERT_EQ (p.status.load(), 4);
    const auto view = p.loadView();
    ASSERT_NE (view->curve, nullptr);
    const auto& curve = *view->curve;

    rig.head.position = 0;
    const auto out = rig.play (seconds, signal);

    int compared = 0, ridden = 0;
    double worstDb = 0.0;
    for (std::int64_t i = 4800; i < (std::int64_t) out.size(); i += 37)
    {
        const float in = signal (i);
        if (std::fabs (in) < 0.005f)
            continue;
        const double expectedDb = curve.gainDbAt (i);
        const double gotDb = 20.0 * std::log10 (std::fabs ((double) out[(size_t) i] / in));
        // The 1 ms smoother trails the curve: allow what the curve moved over the last 2 ms.
        const double lag = std::fabs (expectedDb - curve.gainDbAt (i - 96));
        worstDb = std::max (worstDb, std::fabs (gotDb - expectedDb) - lag);
        ++compared;
        ridden += std::fabs (expectedDb) >= 0.5 ? 1 : 0;
    }
    EXPECT_GT (compared, 1000);
    EXPECT_GT (ridden, 100) << "the plan should move some of these words";
    EXPECT_LT (worstDb, 0.02); // only the 1 ms smoother lies between the curve and the output

    rig.tick();
    EXPECT_EQ (p.status.load(), 4); // the same audio again: nothing stale
    EXPECT_FALSE (p.engine.audioNoLongerMatches());
}

TEST (RideRoad, OriginalHearingPassesTheInputUntouched)
{
    gwtest::PrivateUserFiles files;
    gwtest::Rig rig;
    auto& p = *rig.proc;
    const auto signal = gwtest::words (levels(), rig.rate);
    p.pressAnalyze();
    rig.play (24 * 0.47, signal);
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    ASSERT_EQ (p.status.load(), 4);

    p.hearing.exchange (2);
    p.applyOutputAndAB();
    rig.head.position = 0;
    const auto out = rig.play (5.0, signal);
    for (std::int64_t i = 4800; i < (std::int64_t) out.size(); ++i)
        ASSERT_EQ (out[(size_t) i], signal (i)) << i;
}
