// The move panel's actions through their controls' onClick on a planned take: decisions,
// Amount values and drags, Lock and Unlock, Unprotect and Keep here, Hear without, Undo and Redo.

#include "ReviewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using reviewTest::ReviewRig;

// Each test gets its own rig with an analysed take and an open editor, so undo counts start from
// zero. Tests call a control's onClick directly, then read the outcome from rig.edits() and
// rig.undoSteps(), which shows what reached the stored edits and not just what the panel displays.
struct ReviewAction : ::testing::Test
{
    ReviewRig rig;
    // Borrowed from the rig and null until SetUp has run; the fixture must not delete it.
    GainwrightEditor* e = nullptr;
    std::vector<gw::Segment> moves;

    void SetUp() override
    {
        rig.analyse();
        e = &rig.open();
        moves = rig.moves();
        // Two are needed because tests index moves[0] and moves[1]. A fatal failure in SetUp makes
        // GoogleTest skip the test body, so those indexes are not reached on a short list.
        ASSERT_GE (moves.size(), 2u) << "the take needs moves to review";
    }

    // Moves are counted in frames while Locks and Protect marks are stored in samples; multiplying
    // a move's start or end by this converts one to the other.
    std::int64_t hop() const { return rig.processor->loadView()->hop; }
};
} // namespace

TEST_F (ReviewAction, DecisionButtonsStoreTheirDecisionOnlyWithAMoveSelected)
{
    // No move is selected yet, so the three presses must leave both the edits and the undo history
    // untouched.
    const auto before = rig.edits();
    for (auto* b : { &e->keepButton, &e->reduceButton, &e->rejectButton })
        b->onClick();
    EXPECT_TRUE (rig.edits() == before);
    EXPECT_EQ (rig.undoSteps(), 0);

    const auto m = moves[0].start;
    rig.select (m);
    struct Case
    {
        juce::Button* button;
        gw::Decision decision;
    };
    // The order matters further down: with Keep pressed last, one Undo must land on Reduce and
    // Redo must bring Keep back. Keep coming after two other decisions also shows that it is
    // stored as an entry and does not just erase the old one.
    for (const auto& c : { Case { &e->rejectButton, gw::decisionReject }, Case { &e->reduceButton, gw::decisionReduce },
                           Case { &e->keepButton, gw::decisionKeep } })
    {
        c.button->onClick();
        ASSERT_EQ (rig.edits().decisions.count (m), 1u) << "Keep too is stored";
        EXPECT_EQ (rig.edits().decisions.at (m), c.decision);
        EXPECT_TRUE (c.button->getToggleState());
    }
    EXPECT_EQ (rig.undoSteps(), 3);
    EXPECT_TRUE (e->undoButton.isEnabled());

    e->undoButton.onClick();
    EXPECT_EQ (rig.edits().decisions.at (m), gw::decisionReduce);
    EXPECT_TRUE (e->redoButton.isEnabled());
    e->redoButton.onClick();
    EXPECT_EQ (rig.edits().decisions.at (m), gw::decisionKeep);
}

TEST_F (ReviewAction, AmountValuesStoreDecisionsAndADragIsOneUndoStep)
{
    const auto m = moves[0].start;
    rig.select (m);
    struct Case
    {
        double value;
        gw::Decision decision;
    };
    int steps = 0;
    // 50, 0 and 100 become the named decisions, and 37 becomes a custom one with the amount 0.37.
    // Going from 37 to 100 also checks that leaving a custom value removes its entry from amounts.
    for (const auto& c : { Case { 50, gw::decisionReduce }, Case { 0, gw::decisionReject }, Case { 37, gw::decisionCustom },
                           Case { 100, gw::decisionKeep } })
    {
        // The synchronous notification runs the slider's callback before setValue returns, so the
        // edits can be read on the next line.
        e->amountSlider.setValue (c.value, juce::sendNotificationSync);
        const auto edits = rig.edits();
        EXPECT_EQ (edits.decisions.at (m), c.decision) << c.value;
        EXPECT_EQ (edits.amounts.count (m), c.decision == gw::decisionCustom ? 1u : 0u) << c.value;
        if (c.decision == gw::decisionCustom)
        {
            EXPECT_FLOAT_EQ (edits.amounts.at (m), 0.37f);
        }
        EXPECT_EQ (rig.undoSteps(), ++steps) << "typed values commit at once";
    }

    // A drag: begun, moved through several values with the button down, released.
    e->amountSlider.onDragStart();
    // Calls the handler directly with its second argument true, in place of a mouse held down. The
    // three values must fold into one undo step that holds the last of them, 40 stored as 0.4.
    for (const double v : { 90.0, 70.0, 40.0 })
        e->amountChanged (v, true);
    EXPECT_TRUE (rig.processor->rebuildPending.load()) << "the rebuild waits for the drag's end";
    e->amountSlider.onDragEnd();
    EXPECT_EQ (rig.undoSteps(), steps + 1);
    EXPECT_FLOAT_EQ (rig.edits().amounts.at (m), 0.4f);
    EXPECT_FALSE (rig.processor->rebuildPending.load());

    // The last value typed before the drag was 100, so Undo must give Keep and also drop the
    // custom amount that the drag stored.
    e->undoButton.onClick();
    EXPECT_EQ (rig.edits().decisions.at (m), gw::decisionKeep) << "Undo returns to the decision before the drag";
    EXPECT_EQ (rig.edits().amounts.count (m), 0u);
}

TEST_F (ReviewAction, LockAndUnlockTheSelectedMove)
{
    const auto m = moves[0];
    rig.select (m.start);
    e->lockButton.onClick();
    auto edits = rig.edits();
    ASSERT_EQ (edits.locks.size(), 1u);
    EXPECT_EQ (edits.locks[0].start, m.start * hop());
    EXPECT_EQ (edits.locks[0].end, m.end * hop());
    EXPECT_TRUE (e->unlockButton.isVisible());
    EXPECT_FALSE (e->lockButton.isVisible());

    e->unlockButton.onClick();
    EXPECT_TRUE (rig.edits().locks.empty());
    EXPECT_EQ (rig.undoSteps(), 2);

    // Two separate Locks over one move: Unlock removes both, one undo step each.
    const auto h = hop();
    const auto mid = (m.start + m.end) / 2;
    // The two ranges stop 100 samples short of the middle and start 100 past it, so a gap of 200
    // samples keeps them apart.
    rig.processor->addLock (m.start * h, mid * h - 100);
    rig.processor->addLock (mid * h + 100, m.end * h);
    ASSERT_EQ (rig.edits().locks.size(), 2u);
    // Read after both addLock calls, so whatever steps those added do not count towards the two
    // expected from Unlock.
    const int before = rig.undoSteps();
    rig.select (m.start);
    e->unlockButton.onClick();
    EXPECT_TRUE (rig.edits().locks.empty());
    EXPECT_EQ (rig.undoSteps(), before + 2);
}

TEST_F (ReviewAction, UnlockWithALockSelectedRemovesThatLockOnly)
{
    const auto h = hop();
    const auto m = moves[0];
    const auto other = moves[1];
    rig.processor->addLock (m.start * h, m.end * h);
    rig.processor->addLock (other.start * h, other.end * h);
    ASSERT_EQ (rig.edits().locks.size(), 2u);

    // The two selections disagree on purpose: the move is moves[0], while Lock 1 covers moves[1].
    // If the move won, the Lock over moves[0] would go and the start checked below would be the
    // wrong one.
    e->timeline.selectedStart = m.start; // a move selected as well
    e->timeline.selectedLock = 1;
    e->unlockButton.onClick();
    const auto locks = rig.edits().locks;
    ASSERT_EQ (locks.size(), 1u);
    EXPECT_EQ (locks[0].start, m.start * h);
    EXPECT_EQ (e->timeline.selectedLock, -1);
}

TEST_F (ReviewAction, UnprotectAndKeepHereEditTheSelectedMark)
{
    const auto h = hop();
    const auto m = moves[0];
    {
        auto copy = rig.edits();
        // The third field says whether a mark still needs review: mark 0 does, mark 1 does not.
        // Mark 1 starts 50 frames after the move ends, so its start tells the two apart once one
        // is removed.
        copy.protects = { { m.start * h, m.end * h, true }, { (m.end + 50) * h, (m.end + 80) * h, false } };
        rig.processor->changeEdits (copy, true);
    }
    const int before = rig.undoSteps();

    e->timeline.selectedProtect = 1;
    e->keepHereButton.onClick();
    EXPECT_EQ (rig.undoSteps(), before) << "a mark that needs no review stays as it is";

    e->timeline.selectedProtect = 0;
    e->keepHereButton.onClick();
    EXPECT_FALSE (rig.edits().protects[0].review);
    EXPECT_EQ (rig.undoSteps(), before + 1);
    EXPECT_EQ (e->timeline.selectedProtect, 0) << "the selection stays";

    e->unprotectButton.onClick();
    // Mark 0 is gone, so the former mark 1 now sits at index 0. The selection has to become -1,
    // since keeping 0 would silently point at a different mark.
    ASSERT_EQ (rig.edits().protects.size(), 1u);
    EXPECT_EQ (rig.edits().protects[0].start, (m.end + 50) * h);
    EXPECT_EQ (e->timeline.selectedProtect, -1);
    EXPECT_EQ (rig.undoSteps(), before + 2);
}

TEST_F (ReviewAction, HearWithoutTogglesAndFollowsTheMove)
{
    const auto a = moves[0].start, b = moves[1].start;
    rig.select (a);
    e->hearWithoutButton.onClick();
    // audition holds the start frame of the move left out, or -1 for none.
    EXPECT_EQ (rig.processor->audition.load(), a);
    EXPECT_TRUE (e->hearWithoutButton.getToggleState());
    EXPECT_EQ (e->hearWithoutButton.getButtonText(), "Hear it back");
    EXPECT_EQ (rig.undoSteps(), 0) << "only what is heard changes";

    e->hearWithoutButton.onClick();
    EXPECT_EQ (rig.processor->audition.load(), -1);
    EXPECT_EQ (e->hearWithoutButton.getButtonText(), "Hear without");

    e->hearWithoutButton.onClick();
    // Changes the selection without going through rig.select, so the audition is still on the
    // first move when the button is pressed. The handler must compare the two; a plain on/off
    // toggle would switch the audition off here.
    e->timeline.selectedStart = b;
    e->hearWithoutButton.onClick();
    EXPECT_EQ (rig.processor->audition.load(), b) << "pressed on another move, the audition moves there";

    e->backToThisTake();
    EXPECT_EQ (rig.processor->audition.load(), -1) << "nothing selected: nothing heard without";
    EXPECT_FALSE (e->movePanel.isVisible());
}

TEST_F (ReviewAction, ReviewArrowsStepThroughTheListAndClosePopups)
{
    e->menuPanel.setVisible (true);
    e->nextButton.onClick();
    EXPECT_FALSE (e->menuPanel.isVisible());
    // Which move comes first in the review list is not assumed. It is remembered, and a step
    // forward followed by a step back has to return to it.
    const auto first = e->timeline.selectedStart;
    EXPECT_GE (first, 0);
    EXPECT_TRUE (e->movePanel.isVisible());
    e->moveNext.onClick();
    EXPECT_NE (e->timeline.selectedStart, first);
    e->movePrevious.onClick();
    EXPECT_EQ (e->timeline.selectedStart, first);
}
