// The plan kept between edits is the plan a fresh build gives: over a table of edits on a long
// sung take, each applied on top of the ones before, the cached plan, its curve and the take
// figures equal RidePlanner::build's bit for bit; so do they after a change of settings or take.

#include "engine/CurveWithRefs.h"
#include "engine/GainCurve.h"
#include "engine/RidePlanCache.h"
#include "engine/TakeFigures.h"
#include "tests/support/LongSungTake.h"
#include "tests/support/SamePlan.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using gwtest::curveDifference;
using gwtest::figuresDifference;
using gwtest::planDifference;

// One step of the table. The name labels a failure, and apply changes the edits in place, taking
// its positions from a plan that stays the same for the whole run, so an earlier edit never moves
// the target of a later one.
struct Edit
{
    std::string name;
    std::function<void (gw::UserEdits&, const gw::Plan&)> apply;
};

/** The start of the n-th move of the plan (counted from its end when n is negative). */
std::int64_t moveStart (const gw::Plan& plan, int n, bool slipPiece = false)
{
    // Starts are collected in segment order, so n counts moves from the front of the take. With
    // slipPiece set, only moves that carry a level slip are counted.
    std::vector<std::int64_t> starts;
    for (const auto& s : plan.segments)
        if (gw::isMove (s) && (! slipPiece || s.levelSlip != 0))
            starts.push_back (s.start);
    // With no matching move there is nothing to divide by below, so -1 stands for "none"; callers
    // that may meet it have to test for it, since a real start is a hop index from 0 up.
    if (starts.empty())
        return -1;
    // The count is made a signed int so that a negative n keeps its sign in the remainder. With 7
    // moves, n = 10 gives index 3 and n = -1 gives ((-1 % 7) + 7) % 7 = 6, the last one, so the
    // index stays in range for a take with few moves too.
    const int count = (int) starts.size();
    return starts[(size_t) (((n % count) + count) % count)];
}

// Segment starts are counted in hops and the ranges of marks in samples; at 480 samples a hop, hop
// 100 is sample 48000. Decisions and amounts are keyed by the hop itself and must not go through
// this.
std::int64_t sampleOfHop (const gw::Plan& plan, std::int64_t hop) { return hop * plan.hop; }

// The order of the entries matters: each is applied to the edits the earlier ones left, so the
// entries that undo, clear or switch back need the ones before them to have something to work on.
const std::vector<Edit>& editTable()
{
    static const std::vector<Edit> table {
        { "reject a move", [] (gw::UserEdits& e, const gw::Plan& p) { e.decisions[moveStart (p, 10)] = gw::decisionReject; } },
        { "keep a move at 40 %",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              // Decision and amount share the move's start as their key. The amount has to be
              // stored as well, because a custom decision without one counts as the full move.
              const auto s = moveStart (p, 20);
              e.decisions[s] = gw::decisionCustom;
              e.amounts[s] = 0.4f;
          } },
        { "decide on a level slip piece",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              // The guard keeps the -1 of an empty search from becoming a key in the decisions.
              // The test asserts beforehand that a slip exists, so this step does change
              // something.
              if (const auto s = moveStart (p, 3, true); s >= 0)
                  e.decisions[s] = gw::decisionReject;
          } },
        { "protect a stretch",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              // The mark begins 50 hops before the move and ends 400 after its start, so its edge
              // lies away from the move's own start. At 480 samples a hop it spans 450 x 480 =
              // 216000 samples.
              const auto s = moveStart (p, 40);
              e.protects.push_back ({ sampleOfHop (p, s - 50), sampleOfHop (p, s + 400), false });
          } },
        { "a Protect mark that needs review",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              // A negative n counts from the end, so this lands late in the take. The last member
              // is the review flag; a mark that carries it protects nothing, and the cache has to
              // come to the same result.
              const auto s = moveStart (p, -30);
              e.protects.push_back ({ sampleOfHop (p, s), sampleOfHop (p, s + 300), true });
          } },
        { "lock a stretch",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              const auto s = moveStart (p, 60);
              e.locks.push_back ({ sampleOfHop (p, s), sampleOfHop (p, s + 1000), false });
          } },
        { "mark a chorus near the start",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              // The range starts at sample 0 rather than at a move, which covers the very start of
              // the take. The lower limit of 0 keeps a search without result from giving an end
              // computed from -1.
              const auto s = std::max<std::int64_t> (moveStart (p, 0), 0);
              e.choruses.push_back ({ 0, sampleOfHop (p, s + 200), false });
          } },
        { "mark a chorus",
          [] (gw::UserEdits& e, const gw::Plan& p) {
              const auto s = moveStart (p, 80);
              e.choruses.push_back ({ sampleOfHop (p, s), sampleOfHop (p, s + 3000), false });
          } },
        { "learned style off", [] (gw::UserEdits& e, const gw::Plan&) { e.styleOn = false; } },
        { "learned style on with another base",
          [] (gw::UserEdits& e, const gw::Plan&) {
              // The entry before switched the style off, so this step changes both the switch and
              // the base: entry 2 gets an amount sum of 9.0 over a count of 20.
              e.styleOn = true;
              e.styleBase[2] = { 9.0f, 20 };
          } },
        { "undo the first rejection",
          [] (gw::UserEdits& e, const gw::Plan& p) { e.decisions.erase (moveStart (p, 10)); } },
        { "remove every Protect mark", [] (gw::UserEdits& e, const gw::Plan&) { e.protects.clear(); } },
        { "forget every decision",
          [] (gw::UserEdits& e, const gw::Plan&) {
              // Amounts are cleared with the decisions so that none is left without its decision.
              // Locks, choruses and the style stay, so the last plan is still not that of empty
              // edits.
              e.decisions.clear();
              e.amounts.clear();
          } },
    };
    return table;
}

// The cache comes in by reference and keeps what it learned from the steps before; that carried
// state is what is under test. An empty string from the difference helpers means no difference. A
// failed ASSERT leaves only this function, so the caller's loop goes on with the next step.
void expectSameAsFreshBuild (gw::RidePlanCache& cache, const gw::AnalysisData& take, const gw::Settings& settings,
                             const gw::UserEdits& edits, const std::string& step)
{
    const auto kept = cache.build (take, settings, edits);
    const auto fresh = gw::RidePlanner::build (take, settings, edits);
    ASSERT_EQ (planDifference (kept, fresh), "") << step;

    // Both curves come from the same builder with the same locks and chorus marks, so a difference
    // here can only come from the two plans.
    const auto keptCurve = gw::GainCurve::build (kept, take, edits.locks, settings.source, edits.chorusMarks());
    const auto freshCurve = gw::GainCurve::build (fresh, take, edits.locks, settings.source, edits.chorusMarks());
    ASSERT_EQ (curveDifference (*keptCurve, *freshCurve), "") << step;
    // A curve that takes over the references of the take's earlier curve is the same curve.
    const auto withRefs = gw::buildCurveWithRefs (kept, take, edits.locks, settings.source, edits.chorusMarks(), freshCurve->refs);
    ASSERT_EQ (curveDifference (*withRefs, *freshCurve), "") << step;
    EXPECT_EQ (figuresDifference (gw::measureTakeFigures (take, *keptCurve, settings.silenceDb),
                                  gw::measureTakeFigures (take, *freshCurve, settings.silenceDb)),
               "")
        << step;
}

gw::Settings vocalV4()
{
    gw::Settings s;
    s.source = gw::Source::Vocal;
    s.plannerVersion = 4;
    return s;
}
} // namespace

TEST (PlanCacheEquality, EveryEditOfATableOnALongTakeGivesTheFreshPlan)
{
    const auto& take = gwtest::longtake::takeOf (20);
    const auto settings = vocalV4();
    gw::RidePlanCache cache;
    auto edits = gwtest::longtake::editsFor (take, settings);
    expectSameAsFreshBuild (cache, take, settings, edits, "first build");

    // This plan is built without edits and serves only to find positions. Because it never
    // changes, "undo the first rejection" finds the same tenth-index start that "reject a move"
    // used; a plan rebuilt after each edit could give another key.
    const auto plan = gw::RidePlanner::build (take, settings, {});
    // Without a level slip the entry that decides on a slip piece would do nothing and the step
    // would pass without testing anything.
    ASSERT_GE (moveStart (plan, 0, true), 0) << "the take should hold level slips";
    for (const auto& edit : editTable())
    {
        edit.apply (edits, plan);
        expectSameAsFreshBuild (cache, take, settings, edits, edit.name);
    }
}

TEST (PlanCacheEquality, ChangedSettingsOrTakeAreAnalysedAgain)
{
    // A copy, since the later changes write into the frames, the hop and the rate.
    auto take = gwtest::longtake::takeOf (5);
    auto settings = vocalV4();
    gw::RidePlanCache cache;
    // The edits are made once, for the first settings, and stay as they are, so only the settings
    // or the take can make the cache's earlier work stale.
    const auto edits = gwtest::longtake::editsFor (take, settings);
    expectSameAsFreshBuild (cache, take, settings, edits, "first build");

    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    // The lambdas write to the local settings and take, and the changes add up: from "planner
    // version" on, each step runs with version 3 and the General source. The added frame lies 3
    // past the last one, which leaves a gap of two frames in the map.
    const std::vector<Change> changes {
        { "Ride", [&] { settings.ride = 0.9f; } },
        { "Preserve", [&] { settings.preserve = 0.2f; } },
        { "Range", [&] { settings.maxBoostDb = 6.0f; settings.maxCutDb = 6.0f; } },
        { "Silence", [&] { settings.silenceDb = -40.0f; } },
        { "Source", [&] { settings.source = gw::Source::General; } },
        { "Character", [&] { settings.character = 0; } },
        { "planner version", [&] { settings.plannerVersion = 3; } },
        { "one frame louder", [&] { take.frames.begin()->second.weighted *= 4.0f; } },
        { "one frame's presence", [&] { std::next (take.frames.begin(), 5000)->second.above1k2 = -1.0f; } },
        { "a frame more", [&] { take.frames[take.frames.rbegin()->first + 3] = gwtest::longtake::frameOf (-20, 0.1, -6, 8); } },
        { "another hop length", [&] { take.hop = 441; } },
        { "another rate", [&] { take.sampleRate = 44100.0; } },
    };
    for (const auto& change : changes)
    {
        change.apply();
        expectSameAsFreshBuild (cache, take, settings, edits, change.name);
    }
}

TEST (PlanCacheEquality, TheFingerprintSeesEveryFieldOfAFrame)
{
    gw::AnalysisData take;
    take.sampleRate = 48000.0;
    take.hop = 480;
    take.frames[7] = gwtest::longtake::frameOf (-20, 0.1, -6, 8);
    const auto base = gw::RidePlanCache::fingerprintOf (take);
    // Each entry alters one input of the fingerprint. The sixth moves the same frame from index 7
    // to 8 without touching its values, so the position has to count as well as the content.
    const std::vector<std::function<void (gw::AnalysisData&)>> changes {
        [] (gw::AnalysisData& t) { t.frames[7].weighted = 0.5f; },
        [] (gw::AnalysisData& t) { t.frames[7].full = 0.5f; },
        [] (gw::AnalysisData& t) { t.frames[7].above4k = 0.5f; },
        [] (gw::AnalysisData& t) { t.frames[7].above1k2 = 0.5f; },
        [] (gw::AnalysisData& t) { t.frames[7].peak = 0.5f; },
        [] (gw::AnalysisData& t) { auto f = t.frames[7]; t.frames.clear(); t.frames[8] = f; },
        [] (gw::AnalysisData& t) { t.hop = 512; },
        [] (gw::AnalysisData& t) { t.sampleRate = 44100.0; },
    };
    for (size_t i = 0; i < changes.size(); ++i)
    {
        // Each change starts from a new copy of the take; if they added up, a field the
        // fingerprint ignores could hide behind an earlier change.
        auto changed = take;
        changes[i] (changed);
        EXPECT_NE (gw::RidePlanCache::fingerprintOf (changed), base) << "change " << i;
    }
}

TEST (PlanCacheEquality, ACurveThatTakesOverTheReferencesEqualsTheBuildWithCrowdedAndExtremeChoruses)
{
    const auto& take = gwtest::longtake::takeOf (5);
    const auto settings = vocalV4();
    const auto plan = gw::RidePlanner::build (take, settings, {});
    // The length in samples: frame indices start at 0, so a last index of 99 with a hop of 480
    // gives 100 x 480 = 48000.
    const std::int64_t length = (take.frames.rbegin()->first + 1) * take.hop;
    struct Case
    {
        const char* name;
        std::vector<gw::LockRange> choruses;
    };
    std::vector<Case> cases;
    {
        // Each chorus starts 480 x 7 = 3360 samples after the one before and lasts a third of the
        // take, so many are open at once. In a take of 144000 samples each would last 48000 and
        // reach over the next 14 starts.
        Case crowded { "500 overlapping choruses", {} };
        for (int i = 0; i < 500; ++i)
            crowded.choruses.push_back ({ (std::int64_t) i * 480 * 7, (std::int64_t) i * 480 * 7 + length / 3, false });
        cases.push_back (crowded);
    }
    // Widening such a range by even one sample past its outer end would overflow a signed 64-bit
    // number, so these ends show whether the bounds are limited before any arithmetic.
    cases.push_back ({ "choruses at the ends of the 64-bit range",
                       { { std::numeric_limits<std::int64_t>::min(), length / 4, false },
                         { length / 2, std::numeric_limits<std::int64_t>::max(), false } } });
    // Neither range covers a sample of the take; one lies wholly at negative positions and the
    // other begins 48000 samples past the end.
    cases.push_back ({ "a chorus just before the take and one after it",
                       { { -96000, -48000, false }, { length + 48000, length + 96000, false } } });
    for (const auto& c : cases)
    {
        gw::ChorusMarks marks { c.choruses, 2.0f, true };
        // Both curves use the same plan and marks, and the second gets the references of the
        // first, so the comparison tests the takeover of references alone.
        const auto full = gw::GainCurve::build (plan, take, {}, settings.source, marks);
        const auto withRefs = gw::buildCurveWithRefs (plan, take, {}, settings.source, marks, full->refs);
        EXPECT_EQ (curveDifference (*withRefs, *full), "") << c.name;
    }
}
