// Keys and mouse on a headless window: the tour's keys, the Esc chain, the review keys while
// riding (their clicks run on the message loop, as a click does), undo and redo in every state,
// and the clicks that close the pop-ups, take focus and commit the knobs' value boxes.

#include "PopupTestSupport.h"

namespace
{
using popupTest::key;
using popupTest::letter;
using popupTest::Rig;

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
const juce::ModifierKeys shiftCommand (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);
const juce::ModifierKeys ctrlCommand (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier);

struct Keys : Rig
{
    bool press (const juce::KeyPress& k) { return e->keyPressed (k); }
    gw::Decision decisionOf (std::int64_t start)
    {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        const auto it = p.edits.decisions.find (start);
        return it == p.edits.decisions.end() ? -1 : it->second;
    }
    void mouseDownOn (juce::Component& c)
    {
        e->mouseDown (lookTest::mouseEvent (c, { 2.0f, 2.0f }, { 2.0f, 2.0f }));
    }
};

TEST_F (Keys, TheTourHasItsOwnKeys)
{
    e->showTour (0);
    EXPECT_TRUE (press (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (e->tourStep, 0) << "Left on the first step is consumed and changes nothing";
    EXPECT_TRUE (press (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (e->tourStep, 1);
    EXPECT_TRUE (press (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (e->tourStep, 2);
    EXPECT_TRUE (press (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (e->tourStep, 1);

    EXPECT_FALSE (press (key (juce::KeyPress::escapeKey, shift))) << "Esc with Shift does not close the tour";
    EXPECT_TRUE (e->tourOverlay.isVisible());

    e->showTour (4);
    EXPECT_TRUE (press (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (e->tourStep, -1);
    EXPECT_FALSE (e->tourOverlay.isVisible());

    e->showTour (4);
    EXPECT_TRUE (press (key (juce::KeyPress::rightKey)));
    EXPECT_FALSE (e->tourOverlay.isVisible());

    e->showTour (2);
    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e->tourOverlay.isVisible());
}

TEST_F (Keys, EscClosesTheInnermostThingFirst)
{
    analyseAndPoll();
    const auto move = firstMove();
    selectMove (move);
    e->moreButton.onClick();

    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e->menuPanel.isVisible());
    EXPECT_EQ (e->timeline.selectedStart, move) << "the selection stays";
    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_EQ (e->timeline.selectedStart, -1);
    EXPECT_FALSE (press (key (juce::KeyPress::escapeKey)));

    // The guide, then the VU page.
    e->showVu (true);
    e->guideItem.onClick();
    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e->guideCard.isVisible());
    EXPECT_TRUE (e->vuPageOpen);
    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e->vuPageOpen);

    // The Your style page.
    e->stylePageOpen = true;
    EXPECT_TRUE (press (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e->stylePageOpen);

    // In status 4 with Command and Shift, Esc goes to the host.
    EXPECT_FALSE (press (key (juce::KeyPress::escapeKey, shiftCommand)));
}

TEST_F (Keys, ArrowsStepThroughTheReviewListWhileRiding)
{
    EXPECT_FALSE (press (key (juce::KeyPress::rightKey))) << "nothing to review yet";
    analyseAndPoll();
    e->sourceButton.onClick();
    EXPECT_TRUE (press (key (juce::KeyPress::rightKey)));
    EXPECT_FALSE (e->sourceList.isVisible());
    const auto first = e->timeline.selectedStart;
    EXPECT_GE (first, 0);
    EXPECT_TRUE (press (key (juce::KeyPress::rightKey)));
    EXPECT_NE (e->timeline.selectedStart, first);
    EXPECT_TRUE (press (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (e->timeline.selectedStart, first);
    EXPECT_FALSE (press (key (juce::KeyPress::rightKey, shift)));
}

TEST_F (Keys, ReviewKeysClickTheMoveButtons)
{
    EXPECT_FALSE (press (letter ('K'))) << "not riding: the host gets it";
    analyseAndPoll();
    EXPECT_FALSE (press (letter ('K'))) << "no move selected";

    const auto move = firstMove();
    selectMove (move);
    struct Case
    {
        char letter;
        gw::Decision decision;
    };
    for (const auto& c : { Case { 'r', gw::decisionReduce }, Case { 'X', gw::decisionReject }, Case { 'K', gw::decisionKeep } })
    {
        EXPECT_TRUE (press (letter (c.letter)));
        EXPECT_TRUE (settleUntil ([&] { return decisionOf (move) == c.decision; })) << c.letter;
    }

    EXPECT_TRUE (press (letter ('L')));
    EXPECT_TRUE (settleUntil ([&] { return p.edits.locks.size() == 1u; }));
    e->timerCallback();
    EXPECT_TRUE (press (letter ('L'))); // now Unlock shows
    EXPECT_TRUE (settleUntil ([&] { return p.edits.locks.empty(); }));

    EXPECT_TRUE (press (letter ('H')));
    EXPECT_TRUE (settleUntil ([&] { return p.audition.load() == move; }));

    EXPECT_FALSE (press (letter ('K', shift)));
    EXPECT_FALSE (press (letter ('Q')));
}

TEST_F (Keys, UndoAndRedoWorkInEveryState)
{
    analyseAndPoll();
    const auto move = firstMove();
    p.setDecision (move, gw::decisionReject);
    ASSERT_EQ (decisionOf (move), gw::decisionReject);
    p.status.store (3); // not riding: the review keys are off, undo is not
    e->moreButton.onClick(); // also while a pop-up is open
    EXPECT_FALSE (press (letter ('K')));
    EXPECT_TRUE (press (key ('z', command)));
    EXPECT_NE (decisionOf (move), gw::decisionReject);
    EXPECT_TRUE (press (key ('Z', shiftCommand)));
    EXPECT_EQ (decisionOf (move), gw::decisionReject);
    EXPECT_TRUE (press (key ('z', ctrlCommand))) << "Control is not looked at";
    EXPECT_NE (decisionOf (move), gw::decisionReject);

    EXPECT_FALSE (press (key ('y', command)));
    EXPECT_FALSE (press (key ('z')));
}

TEST_F (Keys, UndoAndRedoWaitForTheEndOfAnAmountDrag)
{
    // The keys reach the window while the mouse still holds the Amount slider. Undone there, the
    // drag's one undo step (the state before it) would be gone and the rest of the drag would
    // have none: its result could no longer be undone, and Redo would put back a value from the
    // middle of the drag over it.
    analyseAndPoll();
    const auto move = firstMove();
    selectMove (move);
    e->timerCallback();
    const auto edits = [this] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        return p.edits;
    };
    const auto amountOf = [&edits, move] {
        const auto now = edits();
        const auto it = now.amounts.find (move);
        return it == now.amounts.end() ? -1.0f : it->second;
    };
    const auto before = edits();

    e->amountSlider.onDragStart();
    e->amountChanged (60.0, true);
    EXPECT_TRUE (press (key ('z', command)));
    EXPECT_FLOAT_EQ (amountOf(), 0.6f) << "the drag goes on where it was";
    e->amountChanged (30.0, true);
    e->amountSlider.onDragEnd();
    const auto dragged = edits();
    EXPECT_FLOAT_EQ (amountOf(), 0.3f);
    EXPECT_EQ (undoSteps(), 1) << "the whole drag is one step";

    EXPECT_TRUE (press (key ('z', command)));
    EXPECT_TRUE (edits() == before) << "Undo takes back the whole drag";
    EXPECT_TRUE (press (key ('Z', shiftCommand)));
    EXPECT_TRUE (edits() == dragged) << "Redo brings back where the drag ended";
}

TEST_F (Keys, ReviewKeysWaitForTheEndOfAnAmountDrag)
{
    // An arrow pressed while the mouse still holds the Amount slider would select the next move,
    // and the rest of the drag would then set that move's amount; a decision key would change the
    // move under the drag. Both wait for the drag to end, as Undo does.
    analyseAndPoll();
    const auto move = firstMove();
    selectMove (move);
    e->timerCallback();
    const auto amountsNow = [this] {
        GainwrightProcessor::FairLock::Scoped hold (p.editLock);
        return p.edits.amounts;
    };

    e->amountSlider.onDragStart();
    e->amountChanged (60.0, true);
    EXPECT_TRUE (press (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (e->timeline.selectedStart, move) << "the selection stays on the dragged move";
    for (const char c : { 'K', 'R', 'X', 'L', 'H' })
        EXPECT_TRUE (press (letter (c))) << c;
    e->amountChanged (30.0, true);
    e->amountSlider.onDragEnd();
    // Clicks the keys posted would run before this, which is posted after them.
    bool drained = false;
    juce::MessageManager::callAsync ([&drained] { drained = true; });
    ASSERT_TRUE (settleUntil ([&drained] { return drained; }));

    const auto amounts = amountsNow();
    ASSERT_EQ (amounts.size(), 1u) << "only the dragged move has an amount";
    EXPECT_EQ (amounts.begin()->first, move);
    EXPECT_FLOAT_EQ (amounts.begin()->second, 0.3f);
    EXPECT_EQ (decisionOf (move), gw::decisionCustom);
    EXPECT_TRUE (p.edits.locks.empty());
    EXPECT_EQ (p.audition.load(), -1);

    EXPECT_TRUE (press (key (juce::KeyPress::rightKey)));
    EXPECT_NE (e->timeline.selectedStart, move) << "after the drag the arrows step again";
}

TEST_F (Keys, ClicksOutsideThePopupsCloseThem)
{
    e->moreButton.onClick();
    mouseDownOn (e->moreButton);
    EXPECT_TRUE (e->menuPanel.isVisible()) << "the button's own click decides";
    mouseDownOn (e->lookChips[0]);
    EXPECT_TRUE (e->menuPanel.isVisible());
    mouseDownOn (e->timeline);
    EXPECT_FALSE (e->menuPanel.isVisible());

    e->presetButton.onClick();
    mouseDownOn (e->presetName);
    EXPECT_TRUE (e->presetsPanel.isVisible());
    mouseDownOn (e->rideKnob);
    EXPECT_FALSE (e->presetsPanel.isVisible());
}

TEST_F (Keys, ClicksCommitOpenValueBoxesExceptInsideOne)
{
    e->rideKnob.showTextBox();
    juce::TextEditor* box = nullptr;
    for (auto* child : e->rideKnob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label->getCurrentTextEditor();
    ASSERT_NE (box, nullptr);
    box->setText ("30", false);

    mouseDownOn (*box);
    EXPECT_NE (dynamic_cast<juce::Label*> (box->getParentComponent())->getCurrentTextEditor(), nullptr)
        << "a click into the box leaves it open";

    mouseDownOn (e->timeline);
    EXPECT_NEAR (value (ids::ride), 30.0f, 1.0e-3f) << "the typed value is applied";
    for (auto* child : e->rideKnob.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getCurrentTextEditor(), nullptr);
        }
    }
}
} // namespace
