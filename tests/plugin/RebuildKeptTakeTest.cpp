// The rebuild keeps what it learned of a take between edits. Whatever the table of edits, undos,
// auditions and take changes, the View it publishes holds the plan, curve, levels and figures a
// rebuild from nothing gives.

#include "ListeningTestHarness.h"

#include "engine/Levels.h"
#include "engine/TakeFigures.h"
#include "tests/support/LongSungTake.h"
#include "tests/support/PlainParameter.h"
#include "tests/support/SamePlan.h"
#include "ui/review/TakeFigures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using gwtest::Rig;

namespace
{
/** Empty when every figure is the same to the bit; else the first that is not. */
std::string windowFiguresDifference (const gw::ui::TakeFigures& a, const gw::ui::TakeFigures& b)
{
// A macro, because the member's name is needed both to read the field and as text. It returns from
// the enclosing function at the first mismatch, so a failed comparison with "" prints the name of
// the figure that differs.
#define GW_SAME_FIGURE(x) \
    if (! gwtest::sameBits (a.x, b.x)) \
        return #x;
    GW_SAME_FIGURE (analyzedSeconds)
    GW_SAME_FIGURE (phraseCount)
    GW_SAME_FIGURE (gapCount)
    GW_SAME_FIGURE (liftCount)
    GW_SAME_FIGURE (cutCount)
    GW_SAME_FIGURE (expressionKeptCount)
    GW_SAME_FIGURE (expressionPartlyCount)
    GW_SAME_FIGURE (leftAloneCount)
    GW_SAME_FIGURE (moveCount)
    GW_SAME_FIGURE (lockedMoveCount)
    GW_SAME_FIGURE (largestMoveDb)
    GW_SAME_FIGURE (largestMoveSeconds)
    GW_SAME_FIGURE (averageRideDb)
#undef GW_SAME_FIGURE
    return "";
}

/** The View's content against a plan, curve and figures built afresh from the processor's take. */
void expectViewAsFromNothing (GainwrightProcessor& p, const std::string& step)
{
    // Held to the end of the function, so that the View, take, edits and audition read below
    // belong to the same moment.
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    const auto view = p.loadView();
    // A failed ASSERT leaves only this function, so the table in the test goes on to its next
    // step. The step name in each message tells which one failed.
    ASSERT_NE (view->plan, nullptr) << step;
    ASSERT_NE (view->curve, nullptr) << step;
    const auto settings = p.currentSettings();
    // Built from the real edits even while a move is auditioned, since the View must go on showing
    // the plan the user has.
    const auto plan = gw::RidePlanner::build (p.take, settings, p.edits);
    EXPECT_EQ (gwtest::planDifference (*view->plan, plan), "") << step;

    // The curve alone follows the audition. The auditioned move is rejected in a copy of the edits
    // and its custom amount is dropped, while -1 means no audition and leaves the copy equal to
    // the edits.
    auto curveEdits = p.edits;
    if (const auto a = p.audition.load(); a >= 0)
    {
        curveEdits.decisions[a] = gw::decisionReject;
        curveEdits.amounts.erase (a);
    }
    const auto curvePlan = gw::RidePlanner::build (p.take, settings, curveEdits);
    const auto curve = gw::GainCurve::build (curvePlan, p.take, p.edits.locks, settings.source, p.edits.chorusMarks());
    EXPECT_EQ (gwtest::curveDifference (*view->curve, *curve), "") << step;

    // Measured along the curve built here, not the View's own, so an error in the published curve
    // cannot hide itself in the figures.
    const auto figures = gw::measureTakeFigures (p.take, *curve, settings.silenceDb);
    EXPECT_TRUE (gwtest::sameBits (view->overallRideDb, figures.overallRideDb)) << step;
    EXPECT_TRUE (gwtest::sameBits (view->largestRideDb, figures.largestRideDb)) << step;
    EXPECT_TRUE (gwtest::sameBits (view->shareRidden, figures.shareRidden)) << step;
    EXPECT_TRUE (gwtest::sameBits (view->levelDb, figures.levelDb)) << step;
    EXPECT_TRUE (gwtest::sameBits (view->peakDb, figures.peakDb)) << step;

    // The window's figures the rebuild kept with the View: those of the plan and curve from nothing.
    ASSERT_NE (view->shownFigures, nullptr) << step;
    EXPECT_TRUE (view->shownFigures->belongTo (*view)) << step;
    // This View gets only what the window's figures are measured from. Its kept figures are not
    // filled in, and the measuring function is called directly.
    GainwrightProcessor::View fresh;
    fresh.plan = std::make_shared<const gw::Plan> (plan);
    fresh.curve = curve;
    fresh.sampleRate = p.take.sampleRate;
    fresh.hop = p.take.hop;
    EXPECT_EQ (windowFiguresDifference (gw::ui::takeFiguresOf (view.get()), gw::ui::measureTakeFiguresOf (&fresh)), "") << step;

    // Asserted before the loop, which walks the levels in step with the take's frames and would
    // read past the end if there were fewer levels.
    ASSERT_EQ (view->levels.size(), p.take.frames.size()) << step;
    size_t i = 0;
    for (const auto& [hopIndex, frame] : p.take.frames)
    {
        const auto& level = view->levels[i++];
        if (level.hopIndex != hopIndex || ! gwtest::sameBits (level.db, (float) gw::powerToDb (frame.weighted)))
        {
            // One report is enough, as a shift by one hop would otherwise fail for nearly every
            // frame of a long take.
            ADD_FAILURE() << step << ": level of hop " << hopIndex;
            break;
        }
    }
}

// Counts moves from 0 in the plan published now and gives the start hop, or -1 if there are too
// few. The same n can mean another move after an edit.
std::int64_t nthMove (const GainwrightProcessor& p, int n)
{
    int seen = 0;
    for (const auto& s : p.loadView()->plan->segments)
        if (gw::isMove (s) && seen++ == n)
            return s.start;
    return -1;
}

// Decisions and auditions are keyed by hop, but locks, protects and choruses are given in samples.
// With a hop of 480, hop 100 becomes sample 48000.
std::int64_t sampleOf (const GainwrightProcessor& p, std::int64_t hop) { return hop * p.take.hop; }
} // namespace

// One processor lives through the whole table, so whatever a rebuild keeps is carried from each
// step into the next. The order matters: the undos and the redo act on the edits made before them.
TEST (RebuildKeptTake, EveryEditUndoAuditionAndTakeChangeShowsWhatARebuildFromNothingShows)
{
    Rig rig;
    auto& p = *rig.proc;
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        p.take = gwtest::longtake::takeOf (5);
        p.rebuildNow();
    }
    expectViewAsFromNothing (p, "first rebuild");

    struct Step
    {
        const char* name;
        std::function<void()> apply;
    };
    // The lambdas look up their moves when the step runs, not when the table is built, so each
    // position comes from the plan the previous steps left.
    const std::vector<Step> steps {
        { "reject a move", [&] { p.setDecision (nthMove (p, 5), gw::decisionReject); } },
        { "reduce a move", [&] { p.setDecision (nthMove (p, 9), gw::decisionReduce); } },
        { "lock a stretch", [&] { p.addLock (sampleOf (p, nthMove (p, 12)), sampleOf (p, nthMove (p, 12) + 500)); } },
        { "protect a stretch", [&] { p.addProtect (sampleOf (p, nthMove (p, 20)), sampleOf (p, nthMove (p, 20) + 300)); } },
        { "audition a move", [&] { p.setAudition (nthMove (p, 7)); } },
        { "audition ends", [&] { p.setAudition (-1); } },
        { "mark a chorus",
          [&] {
              auto e = p.edits;
              e.choruses.push_back ({ sampleOf (p, nthMove (p, 30)), sampleOf (p, nthMove (p, 30) + 2000), false });
              p.changeEdits (e, true);
          } },
        { "undo", [&] { p.undo(); } },
        { "undo again", [&] { p.undo(); } },
        { "redo", [&] { p.redo(); } },
        { "another take",
          [&] {
              const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
              p.take = gwtest::longtake::takeOf (4);
              p.rebuildNow();
          } },
        { "one frame of it changed",
          [&] {
              const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
              // Tripling a power adds about 4.8 dB to one level while the frame count, hop indexes
              // and rate stay the same. Kept data matched by those alone would be wrongly reused.
              std::next (p.take.frames.begin(), 2000)->second.weighted *= 3.0f;
              p.rebuildNow();
          } },
        { "the first take back",
          [&] {
              const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
              p.take = gwtest::longtake::takeOf (5);
              p.rebuildNow();
          } },
        // The figures' frames are sorted by the Silence setting.
        { "the Silence setting raised",
          [&] {
              // Setting the parameter only marks a rebuild as pending, so the step runs one itself
              // before the comparison.
              gwtest::setPlain (p, ids::silence, -30.0f);
              const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
              p.rebuildNow();
          } },
        { "an edit under it", [&] { p.setDecision (nthMove (p, 3), gw::decisionReject); } },
        { "the Silence setting back",
          [&] {
              gwtest::setPlain (p, ids::silence, -50.0f);
              const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
              p.rebuildNow();
          } },
        // Hop indices further apart than the figures' packed frames can hold.
        { "a take with one frame far off",
          [&] {
              const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
              // The distance of 5,000,000,000 hops exceeds the 32-bit range of about 4.29 billion.
              // The added frame copies the first one, so only its position is unusual.
              p.take.frames[p.take.frames.rbegin()->first + 5000000000] = p.take.frames.begin()->second;
              p.rebuildNow();
          } },
        { "an edit of it", [&] { p.setDecision (nthMove (p, 2), gw::decisionReject); } },
    };
    for (const auto& step : steps)
    {
        step.apply();
        expectViewAsFromNothing (p, step.name);
    }
}
