// The host's save and load while the user is in the middle of something: a capture the user
// armed, or a drag in the window. What the host saves must be a project to come back to, and what
// it loads must not be mixed with what was under way before.

#include "ListeningTestHarness.h"

#include <gtest/gtest.h>

using gwtest::Rig;

namespace
{
const std::vector<float> firstWords { 0.3f, 0.08f, 0.25f, 0.35f, 0.05f, 0.3f, 0.2f, 0.4f };
const std::vector<float> otherWords { 0.1f, 0.4f, 0.05f, 0.2f, 0.3f, 0.1f };

juce::MemoryBlock save (GainwrightProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (GainwrightProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** Plays `seconds` of words from `from` in 0.1 s steps, each followed by a tick. */
void playWords (Rig& rig, double seconds, const std::vector<float>& words, std::int64_t from)
{
    rig.head.position = from;
    for (double played = 0.0; played < seconds; played += 0.1)
    {
        rig.play (0.1, gwtest::words (words, rig.rate));
        rig.tick();
    }
}

/** An analysed take of the first words with one move rejected, as the user leaves a project. */
void analysedAndDecided (Rig& rig)
{
    auto& p = *rig.proc;
    p.pressAnalyze();
    playWords (rig, 4.0, firstWords, 0);
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    const auto plan = p.loadView()->plan;
    ASSERT_NE (plan, nullptr);
    for (const auto& s : plan->segments)
        if (gw::isMove (s))
        {
            p.setDecision (s.start, gw::decisionReject);
            return;
        }
    FAIL() << "the uneven words should give a move";
}
} // namespace

TEST (StateDuringCapture, ALoadEndsTheCaptureAndNoneOfItsAudioReachesTheLoadedTake)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_NO_FATAL_FAILURE (analysedAndDecided (rig));
    const auto saved = save (p);

    p.pressAnalyze();
    playWords (rig, 1.0, otherWords, 96000); // over the second half of the saved take
    ASSERT_TRUE (p.listening);

    load (p, saved);
    EXPECT_FALSE (p.listening);
    EXPECT_EQ (p.engine.captureFlag.load(), 0) << "the loaded take is ridden, not captured over";
    EXPECT_EQ (p.getStatusText(), "Riding");

    playWords (rig, 1.0, otherWords, 96000);
    rig.ticksUntilFinished();
    EXPECT_TRUE (save (p) == saved) << "the loaded project, with nothing of the capture in its take";
    EXPECT_NE (p.engine.currentCurve.load(), nullptr);
}

TEST (StateDuringCapture, ASaveWhileCapturingIsTheProjectAsItWasBeforeTheCapture)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_NO_FATAL_FAILURE (analysedAndDecided (rig));
    const auto before = save (p);

    p.pressAnalyze();
    EXPECT_TRUE (save (p) == before) << "armed, nothing heard yet";
    playWords (rig, 1.0, otherWords, 0);
    ASSERT_TRUE (p.listening);
    EXPECT_TRUE (save (p) == before) << "a part of another take with decisions made on the earlier plan";

    // Done, the capture is the project's take.
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    const auto after = save (p);
    EXPECT_FALSE (after == before);
    GainwrightProcessor reloaded;
    load (reloaded, after);
    EXPECT_EQ (reloaded.take.frames.size(), p.take.frames.size());
}

TEST (StateDuringCapture, ADragUnderWayWhenAStateLoadsUndoesToTheLoadedEdits)
{
    // The load comes before the drag's first change, or after it.
    for (const bool changedBeforeTheLoad : { false, true })
    {
        SCOPED_TRACE (changedBeforeTheLoad ? "load after the first change" : "load before the first change");
        Rig rig;
        auto& p = *rig.proc;
        ASSERT_NO_FATAL_FAILURE (analysedAndDecided (rig));
        p.addLock (1000, 20000);

        GainwrightProcessor other;
        other.edits.choruses = { { 4800, 96000, false } };
        const auto otherProject = save (other);
        load (other, otherProject);
        const auto loadedEdits = other.edits;

        const auto dragTo = [&p] (float liftDb) {
            auto e = p.edits;
            e.chorusLiftDb = liftDb;
            p.changeEdits (std::move (e), false);
        };
        p.beginEdit();
        if (changedBeforeTheLoad)
            dragTo (2.0f);
        load (p, otherProject);
        dragTo (2.5f);
        p.endEdit();
        ASSERT_EQ (p.edits.chorusLiftDb, 2.5f);

        p.undo();
        EXPECT_TRUE (p.edits == loadedEdits) << "locks " << p.edits.locks.size() << ", choruses " << p.edits.choruses.size()
                                             << ", lift " << p.edits.chorusLiftDb;
        EXPECT_TRUE (p.undoStack.empty());
    }
}
