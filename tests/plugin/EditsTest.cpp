// The edit operations of the processor: undo steps, drags folded into one step, marks, decisions,
// audition, and undo and redo of a step that carries the take.

#include "ListeningTestHarness.h"

#include <gtest/gtest.h>

using gwtest::Rig;

namespace
{
// At namespace scope, so it outlives every Rig and processor the tests below create.
gwtest::PrivateUserFiles privateFiles;

// Neighbouring words differ by up to 16 dB (-18 then -34), which gives the plan moves of 1 dB or
// more. Tests that call firstMove stop at their ASSERT_NE if flatter levels leave none.
const std::vector<float> wordLevels { -20.0f, -32.0f, -22.0f, -18.0f, -34.0f, -21.0f, -24.0f, -19.0f };

void giveTake (GainwrightProcessor& p)
{
    // One hold of editLock covers both the new take and the rebuild, so no other holder of the
    // lock meets the new take with the old plan. No undo step is pushed here; tests count steps
    // from an empty stack after this call.
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.take = gwtest::syntheticTake (wordLevels);
    p.rebuildNow();
}

// The result points into the plan's own segments, so it is good only as long as that plan lives.
// The 1 dB floor keeps the move's gain clearly apart from the 0 dB that a rejected or auditioned
// move gets.
const gw::Segment* firstMove (const gw::Plan& plan)
{
    for (const auto& s : plan.segments)
        if (gw::isMove (s) && std::abs (s.appliedDb) >= 1.0f)
            return &s;
    return nullptr;
}

// Matches the exact start, the key that decisions use too, so a segment can be found again in a
// rebuilt plan. Gives nullptr when no segment starts there.
const gw::Segment* segmentAt (const gw::Plan& plan, std::int64_t start)
{
    for (const auto& s : plan.segments)
        if (s.start == start)
            return &s;
    return nullptr;
}

// Copies the current edits and changes the lift alone, so the lift tells which state an undo or
// redo brought back. A lift equal to the current one gives equal edits, which changeEdits ignores.
gw::UserEdits withLift (const GainwrightProcessor& p, float lift)
{
    auto e = p.edits;
    e.chorusLiftDb = lift;
    return e;
}

TEST (Edits, ACommittedChangePushesOneStepAndRebuilds)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    const auto before = p.loadView();
    const auto* move = firstMove (*before->plan);
    ASSERT_NE (move, nullptr);
    // Copied out because the start stays usable as a key after the rebuild replaces the plan that
    // move points into.
    const auto start = move->start;

    p.setDecision (start, gw::decisionReject);
    EXPECT_EQ (p.undoStack.size(), 1u);
    // A step holds the edits from before the change, hence no decision for this move yet. Its
    // analysis is null because a change of edits alone does not carry the take.
    EXPECT_EQ (p.undoStack.back().edits.decisions.count (start), 0u);
    EXPECT_EQ (p.undoStack.back().analysis, nullptr);
    const auto after = p.loadView();
    EXPECT_NE (after, before);
    ASSERT_NE (segmentAt (*after->plan, start), nullptr);
    EXPECT_EQ (segmentAt (*after->plan, start)->decision, gw::decisionReject);
    EXPECT_EQ (segmentAt (*after->plan, start)->appliedDb, 0.0f);

    // The same edits again change nothing: no step, no rebuild.
    p.setDecision (start, gw::decisionReject);
    p.changeEdits (p.edits, true);
    EXPECT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.loadView(), after);

    p.undo();
    EXPECT_TRUE (p.edits.decisions.empty());
    EXPECT_EQ (p.redoStack.size(), 1u);
    EXPECT_NE (segmentAt (*p.loadView()->plan, start)->appliedDb, 0.0f);
    p.redo();
    EXPECT_EQ (p.edits.decisions.at (start), gw::decisionReject);
    EXPECT_EQ (p.undoStack.size(), 1u);
    EXPECT_TRUE (p.redoStack.empty());
}

TEST (Edits, SetDecisionStoresKeepAndDropsACustomAmount)
{
    Rig rig;
    auto& p = *rig.proc;
    // No take is loaded, so no segment starts at 40; decisions and amounts are stored by key all
    // the same.
    auto e = p.edits;
    e.decisions[40] = gw::decisionCustom;
    e.amounts[40] = 0.3f;
    p.changeEdits (e, true);
    p.setDecision (40, gw::decisionKeep);
    EXPECT_EQ (p.edits.decisions.at (40), gw::decisionKeep);
    EXPECT_EQ (p.edits.amounts.count (40), 0u);
}

TEST (Edits, AtMostTwoHundredStepsAndTheOldestGoesFirst)
{
    Rig rig;
    auto& p = *rig.proc;
    const auto original = p.edits;
    // Step i holds the state before change i. The 201st push drops step 1, the original edits, so
    // the oldest state left is the one change 1 made, with a lift of 1.51.
    for (int i = 1; i <= 201; ++i)
        p.changeEdits (withLift (p, 1.5f + 0.01f * (float) i), true);
    EXPECT_EQ (p.undoStack.size(), 200u);
    // Ends only because each undo takes a step off the stack; an undo that is refused, as while
    // listening, would loop here for ever.
    while (! p.undoStack.empty())
        p.undo();
    EXPECT_NE (p.edits, original);                  // the first change can no longer be undone
    EXPECT_EQ (p.edits.chorusLiftDb, 1.5f + 0.01f); // the state it made
    EXPECT_EQ (p.redoStack.size(), 200u);

    // Redo brings all 200 back; a new change after an undo throws the redo steps away.
    while (! p.redoStack.empty())
        p.redo();
    EXPECT_EQ (p.undoStack.size(), 200u);
    p.undo();
    p.changeEdits (withLift (p, 0.5f), true);
    EXPECT_TRUE (p.redoStack.empty());
}

TEST (Edits, ADragOfTenValuesIsOneStepAndRebuildsWhenItEnds)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    // Puts the original edits on top of the stack, a state unlike the 2.0 the drag starts from, so
    // the drag has to push a step of its own.
    p.changeEdits (withLift (p, 2.0f), true);
    ASSERT_EQ (p.undoStack.size(), 1u);
    const auto viewBefore = p.loadView();

    p.beginEdit();
    // The first value pushes the state from before the drag (2.0); the other nine replace the
    // edits without a step. The lift runs from 2.1 to 3.0, and only the last value is in the view
    // after endEdit.
    for (int i = 1; i <= 10; ++i)
        p.changeEdits (withLift (p, 2.0f + 0.1f * (float) i), false);
    EXPECT_EQ (p.undoStack.size(), 2u);
    EXPECT_EQ (p.undoStack.back().edits.chorusLiftDb, 2.0f);
    EXPECT_TRUE (p.rebuildPending.load());
    EXPECT_EQ (p.loadView(), viewBefore); // no rebuild while dragging

    p.endEdit();
    EXPECT_FALSE (p.dragging);
    EXPECT_FALSE (p.rebuildPending.load());
    EXPECT_FLOAT_EQ (p.loadView()->chorusLiftDb, 3.0f);

    p.undo();
    EXPECT_EQ (p.edits.chorusLiftDb, 2.0f);
    EXPECT_EQ (p.loadView()->chorusLiftDb, 2.0f);
}

TEST (Edits, DuringADragTheTickRunsThePendingRebuild)
{
    Rig rig;
    auto& p = *rig.proc;
    p.beginEdit();
    p.changeEdits (withLift (p, 2.5f), false);
    ASSERT_TRUE (p.rebuildPending.load());
    // The gesture is still open here, so it is the tick and not endEdit that clears the pending
    // rebuild.
    rig.tick();
    EXPECT_FALSE (p.rebuildPending.load());
    EXPECT_EQ (p.loadView()->chorusLiftDb, 2.5f);
    p.endEdit();
}

TEST (Edits, DragsThatChangeNothingOrRepeatTheTopStepPushNothing)
{
    Rig rig;
    auto& p = *rig.proc;
    p.beginEdit();
    p.endEdit();
    EXPECT_TRUE (p.undoStack.empty());

    // The state before the drag is already the top step: the drag adds no second copy of it.
    {
        // pushUndo is called directly, so the test takes editLock itself, as it does around the
        // take's changes.
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        p.pushUndo (false);
    }
    ASSERT_EQ (p.undoStack.size(), 1u);
    p.beginEdit();
    p.changeEdits (withLift (p, 4.0f), false);
    p.changeEdits (withLift (p, 5.0f), false);
    p.endEdit();
    EXPECT_EQ (p.undoStack.size(), 1u);

    // A change that does not commit outside a gesture: replaced at once, no step.
    p.changeEdits (withLift (p, 6.0f), false);
    EXPECT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.loadView()->chorusLiftDb, 6.0f);
}

TEST (Edits, MarksShorterThanSixteenSamplesAreNotAddedAndTheRestMerge)
{
    // The ends a and b come in either order and the range is sorted before it is measured: 1000 to
    // 985 is 15 samples and dropped, 1016 to 1000 is 16 and kept. A gap of one sample, 2000 to
    // 2001, keeps two ranges apart, while 500 to 2500 overlaps both and leaves 500 to 3000.
    struct Step { std::int64_t a, b; std::vector<gw::LockRange> after; };
    const std::vector<Step> steps {
        { 1000, 1015, {} },
        { 1000, 985, {} },
        { 1016, 1000, { { 1000, 1016 } } },
        { 1016, 2000, { { 1000, 2000 } } },          // touching: joined
        { 3000, 2001, { { 1000, 2000 }, { 2001, 3000 } } },
        { 500, 2500, { { 500, 3000 } } },
    };
    for (const bool protect : { false, true })
    {
        Rig rig;
        auto& p = *rig.proc;
        std::size_t steps_ = 0;
        for (const auto& s : steps)
        {
            protect ? p.addProtect (s.a, s.b) : p.addLock (s.a, s.b);
            const auto& ranges = protect ? p.edits.protects : p.edits.locks;
            EXPECT_EQ (ranges, s.after) << s.a << " " << s.b << (protect ? " protect" : " lock");
            // The rows with an empty result come first, and each later row changes the ranges, so
            // the expected steps run 0, 0, 1, 2, 3, 4.
            if (! s.after.empty())
                ++steps_;
            EXPECT_EQ (p.undoStack.size(), steps_);
        }
        EXPECT_EQ (protect ? p.loadView()->protects : p.loadView()->locks, steps.back().after);
    }
}

TEST (Edits, RemoveLockAtRemovesEveryLockCoveringThePosition)
{
    Rig rig;
    auto& p = *rig.proc;
    auto e = p.edits;
    // addLock would merge the first two ranges; changeEdits stores them overlapping, as given.
    e.locks = { { 0, 100 }, { 50, 200 }, { 300, 400 } }; // as a loaded project may hold them
    p.changeEdits (e, true);
    ASSERT_EQ (p.undoStack.size(), 1u);

    p.removeLockAt (400); // end is exclusive: nothing, no step
    EXPECT_EQ (p.edits.locks.size(), 3u);
    EXPECT_EQ (p.undoStack.size(), 1u);

    // 60 lies in both 0 to 100 and 50 to 200, so one call removes two locks and pushes a single
    // step.
    p.removeLockAt (60);
    EXPECT_EQ (p.edits.locks, (std::vector<gw::LockRange> { { 300, 400 } }));
    EXPECT_EQ (p.undoStack.size(), 2u);
    p.removeLockAt (300);
    EXPECT_TRUE (p.edits.locks.empty());
}

TEST (Edits, AuditionPushesNoStepAndIsClearedForAMissingMove)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    const auto* move = firstMove (*p.loadView()->plan);
    ASSERT_NE (move, nullptr);
    const auto start = move->start;
    // move points into this view's plan and is read again after setAudition has replaced the view,
    // so this handle has to stay in scope until then.
    const auto viewBefore = p.loadView();

    p.setAudition (start);
    EXPECT_EQ (p.audition.load(), start);
    EXPECT_TRUE (p.undoStack.empty());
    const auto auditioned = p.loadView();
    EXPECT_NE (auditioned, viewBefore);
    // Segment bounds count frames and the curve is asked in samples, so the middle frame is
    // multiplied by the hop: frames 100 to 140 at a hop of 480 give sample 57600.
    EXPECT_EQ (auditioned->curve->gainDbAt ((move->start + move->end) / 2 * auditioned->hop), 0.0f);

    p.setAudition (start); // the same: nothing
    EXPECT_EQ (p.loadView(), auditioned);

    p.setAudition (-1);
    EXPECT_EQ (p.audition.load(), -1);
    p.setAudition (999999); // no move starts there: the rebuild switches it off
    EXPECT_EQ (p.audition.load(), -1);
    EXPECT_TRUE (p.undoStack.empty());
}

TEST (Edits, UndoingAClearedAnalysisRestoresTheTakeAndRedoClearsItAgain)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    const auto frames = p.take.frames;
    ASSERT_EQ (p.status.load(), 4);

    { // what the window's "Clear analysis" does
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        // Has to come before the clear: the step takes the take as it is now, and pushed later it
        // would hold an empty one.
        p.pushUndo (true);
        p.take.clear();
        p.rebuildNow();
    }
    ASSERT_EQ (p.status.load(), 0);
    ASSERT_EQ (p.undoStack.size(), 1u);
    ASSERT_NE (p.undoStack.back().analysis, nullptr);

    // Both guard flags are raised by hand to show that an undo which brings back a take also
    // lowers them and asks the engine for a reset.
    p.engine.guard.noLongerMatches.store (true);
    p.engine.guard.levelChanged.store (true);
    p.setAudition (5);
    p.undo();
    EXPECT_EQ (p.take.frames, frames);
    EXPECT_EQ (p.status.load(), 4);
    EXPECT_FALSE (p.engine.audioNoLongerMatches());
    EXPECT_FALSE (p.engine.inputLevelChanged());
    EXPECT_TRUE (p.engine.resetRequest.load());
    EXPECT_EQ (p.audition.load(), -1);
    EXPECT_NE (p.loadView()->plan, nullptr);
    ASSERT_EQ (p.redoStack.size(), 1u);
    ASSERT_NE (p.redoStack.back().analysis, nullptr);
    // An empty analysis is not a null one: null means the step leaves the take alone, empty means
    // that redo clears it.
    EXPECT_TRUE (p.redoStack.back().analysis->frames.empty());

    p.redo();
    EXPECT_TRUE (p.take.frames.empty());
    EXPECT_EQ (p.status.load(), 0);
    EXPECT_EQ (p.loadView()->plan, nullptr);
    ASSERT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.undoStack.back().analysis->frames, frames);
}

TEST (Edits, UndoAndRedoDoNothingWithEmptyStacksOrWhileListening)
{
    Rig rig;
    auto& p = *rig.proc;
    p.undo();
    p.redo();
    EXPECT_TRUE (p.undoStack.empty());

    // Two changes and one undo leave a step on each stack, so an undo or a redo that went through
    // while listening would show in the lift and the counts.
    p.changeEdits (withLift (p, 2.0f), true);
    p.changeEdits (withLift (p, 2.5f), true);
    p.undo();
    p.pressAnalyze(); // armed: listening
    ASSERT_TRUE (p.listening);
    p.undo();
    p.redo();
    EXPECT_EQ (p.edits.chorusLiftDb, 2.0f);
    EXPECT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.redoStack.size(), 1u);
}

TEST (Edits, GetChorusCopiesTheChorusMarks)
{
    Rig rig;
    auto& p = *rig.proc;
    auto e = p.edits;
    e.choruses = { { 100, 200 } };
    e.chorusLiftDb = 2.0f;
    e.chorusOn = false;
    p.changeEdits (e, true);
    EXPECT_EQ (p.getChorus(), (gw::ChorusMarks { { { 100, 200 } }, 2.0f, false }));
}
} // namespace
