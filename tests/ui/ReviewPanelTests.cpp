// The move panel's placement, pages and refresh, "Same for N more" and the review filters with
// their hover links, on hand-built Views in a headless window.

#include "ReviewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using reviewTest::ReviewRig;
using R = juce::Rectangle<int>;
// Segments are given in hops and marks in samples, so every mark in this file is multiplied by
// this.
constexpr std::int64_t hop = 480;

/** Three moves (one following the learned style, one under a Lock), a Lock and two Protect
    marks, one of which needs review. */
gwtest::ViewBuilder marked()
{
    // The Lock covers hops 100 to 110, only the first third of the move at 100 to 130. That
    // partial overlap is enough for the move to count as locked.
    gwtest::ViewBuilder b;
    b.levels (0, 300, -20.0f)
        .played (0, 300)
        .segment (10, 40, 3.0f)
        .segment (50, 80, 2.0f, [] (gw::Segment& s) { s.styleFollowed = 1, s.amount = 0.6f; })
        .segment (100, 130, -2.0f)
        .lock (100 * hop, 110 * hop)
        .protect (200 * hop, 220 * hop, true)
        .protect (240 * hop, 260 * hop, false);
    return b;
}

struct ReviewPanel : ::testing::Test
{
    // Declared before the editor reference, which is initialised from it and must not outlive it.
    ReviewRig rig;
    GainwrightEditor& e = rig.open();

    void publish (const gwtest::ViewBuilder& b)
    {
        b.publish (*rig.processor);
        // The tick is run by hand, as the editor takes in a new View there and not when it is
        // published.
        e.timerCallback();
    }

    void selectMark (int lock, int protect)
    {
        // The move selection is cleared first so that only the given mark is selected. An index of
        // -1 stands for no mark of that kind.
        e.timeline.selectedStart = -1;
        e.timeline.selectedLock = lock;
        e.timeline.selectedProtect = protect;
        e.refreshInspector();
    }
};
} // namespace

TEST_F (ReviewPanel, ASelectedMoveTakesThisTakesPlaceWithItsControls)
{
    publish (marked());
    EXPECT_TRUE (e.takePanel.isVisible());
    EXPECT_FALSE (e.movePanel.isVisible());
    EXPECT_TRUE (e.chorusesLink.isVisible()) << "the take has an analysed length";
    EXPECT_EQ (e.yourStyleLink.getBounds(), R (8, 284, 255, 37));

    rig.select (10);
    EXPECT_TRUE (e.movePanel.isVisible());
    EXPECT_FALSE (e.takePanel.isVisible());
    EXPECT_EQ (e.movePanel.getBounds(), e.takePanel.getBounds());
    EXPECT_EQ (e.movePanelFade, 0.0f) << "the fade restarts when the panel appears";
    // The buttons stand in two columns of 118 with a gap of 6 (14 + 118 + 6 = 138) and in rows 34
    // apart: 202, 236 and 270.
    EXPECT_EQ (e.keepButton.getBounds(), R (14, 202, 118, 29));
    EXPECT_EQ (e.reduceButton.getBounds(), R (138, 202, 118, 29));
    EXPECT_EQ (e.amountSlider.getBounds(), R (72, 172, 185, 24));
    EXPECT_EQ (e.movePrevious.getBounds(), R (149, 9, 26, 24));
    EXPECT_EQ (e.sameForSimilarButton.getBounds(), R (138, 270, 118, 29));
    // The list type is written out because the buttons and the slider have different pointer
    // types, from which a plain braced list could not deduce one.
    for (auto* c : std::initializer_list<juce::Component*> { &e.keepButton, &e.reduceButton, &e.rejectButton, &e.lockButton,
                                                             &e.amountSlider, &e.hearWithoutButton, &e.sameForSimilarButton,
                                                             &e.movePrevious, &e.moveNext, &e.backToTakeButton })
        EXPECT_TRUE (c->isVisible()) << c->getName();
    for (auto* c : std::initializer_list<juce::Component*> { &e.unlockButton, &e.unprotectButton, &e.keepHereButton,
                                                             &e.compactCardButton, &e.liftSlider, &e.aimButtons[0] })
        EXPECT_FALSE (c->isVisible()) << c->getName();

    // Another move only changes the page: no new fade.
    e.movePanelFade = 1.0f;
    rig.select (50);
    EXPECT_EQ (e.movePanelFade, 1.0f);
    EXPECT_EQ (e.keepButton.getY(), 216) << "the Your style line pushes the controls down";
    // The whole block moves by the same 14 pixels: the first row from 202 to 216 and the third
    // from 270 to 284.
    EXPECT_EQ (e.hearWithoutButton.getY(), 284);

    rig.select (100);
    EXPECT_FALSE (e.lockButton.isVisible());
    EXPECT_TRUE (e.unlockButton.isVisible());
    EXPECT_EQ (e.unlockButton.getBounds(), R (138, 236, 118, 29)) << "Unlock in Lock's place";
}

TEST_F (ReviewPanel, MarkPagesShowTheirOwnButtons)
{
    publish (marked());
    // Mark pages have no amount or decision rows, so their buttons start higher, at 150.
    selectMark (0, -1);
    EXPECT_TRUE (e.movePanel.isVisible());
    EXPECT_TRUE (e.unlockButton.isVisible());
    EXPECT_EQ (e.unlockButton.getBounds(), R (14, 150, 118, 29));
    EXPECT_FALSE (e.unprotectButton.isVisible());
    EXPECT_FALSE (e.keepButton.isVisible());

    // Protect mark 0 was built with its review flag set and mark 1 without. That flag alone
    // decides whether the second button appears.
    selectMark (-1, 0);
    EXPECT_TRUE (e.unprotectButton.isVisible());
    EXPECT_TRUE (e.keepHereButton.isVisible()) << "the mark needs review";
    EXPECT_EQ (e.keepHereButton.getBounds(), R (138, 150, 118, 29));
    EXPECT_FALSE (e.unlockButton.isVisible());

    selectMark (-1, 1);
    EXPECT_TRUE (e.unprotectButton.isVisible());
    EXPECT_FALSE (e.keepHereButton.isVisible());

    selectMark (7, -1);
    EXPECT_FALSE (e.movePanel.isVisible()) << "an index past the marks selects nothing";
}

TEST_F (ReviewPanel, TheGuideAndAMissingPlanKeepThisTakeInView)
{
    publish (marked());
    e.guideCard.setVisible (true);
    // The selection is made while the guide is open. It is remembered but not shown, which is what
    // the second half of this step relies on.
    rig.select (10);
    EXPECT_FALSE (e.movePanel.isVisible());
    EXPECT_TRUE (e.takePanel.isVisible());

    e.guideCard.setVisible (false);
    // Hiding the guide by hand does not place the panels again, so the placement is run
    // explicitly.
    e.placeInspector();
    EXPECT_TRUE (e.movePanel.isVisible()) << "the selection shows again once the guide is gone";

    auto noPlan = marked();
    noPlan.withoutPlan();
    publish (noPlan);
    // The Lock still exists in the edits, but without a plan no page opens for it.
    selectMark (0, -1);
    EXPECT_FALSE (e.movePanel.isVisible());
    EXPECT_FALSE (e.chorusesLink.isVisible()) << "no analysed length";
}

TEST_F (ReviewPanel, PagesOpenCloseAndGiveWayToASelection)
{
    auto b = marked();
    b.chorus (0, 10 * hop).chorus (150 * hop, 180 * hop);
    publish (b);

    e.showChorus (5);
    EXPECT_TRUE (e.movePanel.isVisible());
    EXPECT_EQ (e.timeline.selectedChorus, 1) << "beyond the last chorus shows the last";
    EXPECT_TRUE (e.liftSlider.isVisible());
    EXPECT_TRUE (e.removeAllButton.isVisible());
    EXPECT_EQ (e.removeAllButton.getBounds(), R (138, 293, 118, 29));
    EXPECT_TRUE (e.backToTakeButton.isVisible());
    EXPECT_TRUE (e.liftSlider.isEnabled());

    // A stale or negative index is corrected during placement, not only when showChorus() is
    // called.
    e.timeline.selectedChorus = -4;
    e.placeInspector();
    EXPECT_EQ (e.timeline.selectedChorus, 0) << "a negative index shows the first";

    // This View has no chorus marks, so the open page has nothing left to show and has to close on
    // the tick.
    publish (marked()); // the marks are gone
    EXPECT_FALSE (e.chorusPageOpen);
    EXPECT_EQ (e.timeline.selectedChorus, -1);
    EXPECT_FALSE (e.movePanel.isVisible());

    e.showVu (true);
    EXPECT_TRUE (e.movePanel.isVisible());
    EXPECT_TRUE (e.aimButtons[2].isVisible());
    EXPECT_EQ (e.aimButtons[1].getBounds(), R (14, 211, 243, 29));
    rig.select (10);
    EXPECT_FALSE (e.vuPageOpen) << "a selection closes the page for good";
    // Clearing the selection is the real check here: if the page had only been hidden behind the
    // move, it would come back now.
    e.backToThisTake();
    EXPECT_FALSE (e.movePanel.isVisible());
    EXPECT_EQ (e.timeline.selectedStart, -1);

    e.yourStyleClicked();
    EXPECT_TRUE (e.stylePageOpen);
    EXPECT_TRUE (e.useMyStyleToggle.isVisible());
    EXPECT_TRUE (e.resetStyleButton.isVisible());
    e.showStyle (true);
    EXPECT_FALSE (e.stylePageOpen) << "its argument is ignored: it only closes";
    EXPECT_FALSE (e.movePanel.isVisible());
}

// Three sources meet on the move page: the segment's own decision, the amounts stored in the edits
// and the list of similar moves. The added segments give one example each of custom, not a move,
// and rejected.
TEST_F (ReviewPanel, RefreshShowsTheMovesDecisionAmountAndSimilarMoves)
{
    auto b = marked();
    b.segment (140, 170, 3.5f, [] (gw::Segment& s) { s.decision = gw::decisionCustom; })
        .segment (180, 200, 2.0f, [] (gw::Segment& s) { s.kind = 0; })
        .segment (270, 290, 2.5f, [] (gw::Segment& s) { s.decision = gw::decisionReject; });
    publish (b);
    {
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        // Decisions and amounts are stored by the segment's start, so the key 140 has to match the
        // start in the View. The amount 0.374 is shown as a whole 37 percent.
        rig.processor->edits.decisions[140] = gw::decisionCustom;
        rig.processor->edits.amounts[140] = 0.374f;
    }

    rig.select (10);
    EXPECT_TRUE (e.keepButton.getToggleState()) << "an undecided move is kept";
    EXPECT_EQ (e.amountSlider.getValue(), 100.0);
    // Of the other segments only 50 qualifies: 100 is a cut, 140 and 270 have already been
    // decided, and 180 is not a move.
    EXPECT_EQ (e.similarMoves, (std::vector<std::int64_t> { 50 }));
    EXPECT_FALSE (e.sameForSimilarButton.isEnabled()) << "change this move first";
    EXPECT_EQ (e.sameForSimilarButton.getButtonText(), "Same for 1 more");
    EXPECT_EQ (e.hearWithoutButton.getButtonText(), "Hear without");

    rig.select (50);
    // A move that follows the style is neither kept, reduced nor rejected by the user, so none of
    // the three buttons may be lit.
    EXPECT_FALSE (e.keepButton.getToggleState() || e.reduceButton.getToggleState() || e.rejectButton.getToggleState());
    EXPECT_EQ (e.amountSlider.getValue(), 60.0) << "the style's share";

    rig.select (140);
    EXPECT_EQ (e.amountSlider.getValue(), 37.0);
    EXPECT_TRUE (e.sameForSimilarButton.isEnabled());

    rig.select (180);
    EXPECT_FALSE (e.amountSlider.isEnabled());
    EXPECT_FALSE (e.hearWithoutButton.isEnabled());
    EXPECT_EQ (e.sameForSimilarButton.getButtonText(), "No similar moves");

    // The audition is set before the selection, so that the selection itself has to clear it.
    rig.processor->audition.store (270);
    rig.select (270);
    EXPECT_TRUE (e.rejectButton.getToggleState());
    // The slider stays usable on a rejected move, unlike on the segment at 180 that has no move at
    // all.
    EXPECT_TRUE (e.amountSlider.isEnabled());
    EXPECT_FALSE (e.hearWithoutButton.isEnabled());
    EXPECT_EQ (rig.processor->audition.load(), -1) << "a rejected move is not heard without";
}

TEST_F (ReviewPanel, SameForNMoreOutlinesOnHoverAndDecidesInOneUndoStep)
{
    gwtest::ViewBuilder b;
    b.levels (0, 300, -20.0f).played (0, 300);
    // Four equal lifts of +3.0 dB, of which only the one at 10 is decided. The other three are
    // untouched and therefore similar to it.
    for (const std::int64_t start : { 10, 50, 100, 150 })
        b.segment (start, start + 20, 3.0f, [start] (gw::Segment& s) {
            if (start == 10)
                s.decision = gw::decisionCustom;
        });
    b.publishWithTake (*rig.processor);
    e.timerCallback();
    {
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        rig.processor->edits.decisions[10] = gw::decisionCustom;
        rig.processor->edits.amounts[10] = 0.4f;
    }
    rig.select (10);
    ASSERT_EQ (e.similarMoves, (std::vector<std::int64_t> { 50, 100, 150 }));
    EXPECT_EQ (e.sameForSimilarButton.getButtonText(), "Same for 3 more");

    // Setting the button's state plays the part of the pointer, so the outline must follow the
    // state change and go again when the button returns to normal.
    e.sameForSimilarButton.setState (juce::Button::buttonOver);
    EXPECT_EQ (e.timeline.similarMoves, e.similarMoves);
    e.sameForSimilarButton.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (e.timeline.similarMoves.empty());

    // Since the list was made, one move got a Lock and another a Protect mark that needs review.
    {
        GainwrightProcessor::FairLock::Scoped hold (rig.processor->editLock);
        // The button's list still holds all three moves. This Lock lies inside 100 to 120, so the
        // click must check each move against the present edits and not trust the list.
        rig.processor->edits.locks.push_back ({ 105 * hop, 110 * hop, false });
        rig.processor->edits.protects.push_back ({ 150 * hop, 160 * hop, true });
    }
    const int before = rig.undoSteps();
    e.sameForSimilarButton.onClick();
    // One copy of the edits is taken after the click, so all checks below look at the same state.
    const auto edits = rig.edits();
    EXPECT_EQ (rig.undoSteps(), before + 1);
    EXPECT_EQ (edits.decisions.at (50), gw::decisionCustom);
    EXPECT_FLOAT_EQ (edits.amounts.at (50), 0.4f);
    EXPECT_EQ (edits.decisions.count (100), 0u) << "the locked move stays as it was";
    EXPECT_EQ (edits.decisions.at (150), gw::decisionCustom) << "a mark that needs review protects nothing";

    rig.processor->undo();
    EXPECT_EQ (rig.edits().decisions.count (50), 0u) << "one Undo takes it back";
}

TEST_F (ReviewPanel, FiltersCountSendTheirNumberAndReselect)
{
    gwtest::ViewBuilder b;
    // The segments give each counted filter exactly one match: low confidence, a level slip and a
    // decision. The one at 10 matches none of them.
    b.levels (0, 300, -20.0f)
        .played (0, 300)
        .segment (10, 30, 3.0f)
        .segment (50, 70, 2.0f, [] (gw::Segment& s) { s.confidence = 0.5f; })
        .segment (100, 120, -4.0f, [] (gw::Segment& s) { s.levelSlip = 1; })
        .segment (150, 170, 1.5f, [] (gw::Segment& s) { s.decision = gw::decisionReduce; });
    publish (b);

    const char* texts[] = { "All", "Largest", "Unsure 1", "Slips 1", "Edited 1" };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (e.filterButtons[i].getButtonText(), texts[i]);
    EXPECT_TRUE (e.filterButtons[0].getToggleState());

    rig.select (10);
    // Position and number differ for the last two buttons: index 3 sends 4 and index 4 sends 3.
    // Using the button's index as the filter would swap them.
    e.filterButtons[3].onClick();
    EXPECT_EQ (rig.processor->reviewFilter, 4) << "Slips sends 4";
    EXPECT_TRUE (e.filterButtons[3].getToggleState());
    // The move at 10 is not a slip, so it is missing from the new list and the selection goes to
    // 100, the only one there.
    EXPECT_EQ (e.timeline.selectedStart, 100) << "the selection moves into the new list";

    e.filterButtons[4].onClick();
    EXPECT_EQ (rig.processor->reviewFilter, 3) << "Edited sends 3";
    EXPECT_EQ (e.timeline.selectedStart, 150);

    e.filterButtons[0].onClick();
    EXPECT_EQ (e.timeline.selectedStart, 150) << "a list that holds the move keeps it";

    auto plain = gwtest::ViewBuilder();
    plain.levels (0, 300, -20.0f).played (0, 300).segment (10, 30, 3.0f);
    publish (plain);
    rig.select (10);
    // This take has no unsure move, so the label drops its count instead of showing a zero.
    e.filterButtons[2].onClick();
    EXPECT_EQ (e.filterButtons[2].getButtonText(), "Unsure");
    EXPECT_EQ (e.timeline.selectedStart, 10) << "an empty list keeps the selection";

    e.smallMovesToggle.setToggleState (true, juce::dontSendNotification);
    e.smallMovesToggle.onClick();
    EXPECT_TRUE (rig.processor->showSmall);
}

TEST_F (ReviewPanel, HoverLinksMakeAFiltersMovesOrTheLargestMoveGlow)
{
    gwtest::ViewBuilder b;
    b.levels (0, 300, -20.0f)
        .played (0, 300)
        .segment (10, 30, 3.0f)
        .segment (100, 120, -4.0f, [] (gw::Segment& s) { s.levelSlip = 1; })
        .segment (150, 170, 1.0f)
        .curve (reviewTest::stepCurve ({ { 10, 30, 3.0f }, { 100, 120, -4.0f }, { 150, 170, 1.0f } }));
    publish (b);
    // The largest move is found by size, not by sign: 4.0 down beats 3.0 up, and the value keeps
    // its minus.
    ASSERT_FLOAT_EQ (e.takeFigures.largestMoveDb, -4.0f);

    e.mouseMove (reviewTest::pointerOver (e.filterButtons[3], { 5, 5 }));
    EXPECT_EQ (e.hoverTarget, 4);
    EXPECT_EQ (e.timeline.glowMoves, (std::vector<std::int64_t> { 100 }));

    // The glow is emptied by hand, so that a second move of the pointer over the same target would
    // be seen if it filled the list again.
    e.timeline.glowMoves.clear();
    e.mouseMove (reviewTest::pointerOver (e.filterButtons[3], { 9, 6 }));
    EXPECT_TRUE (e.timeline.glowMoves.empty()) << "moving within the button does nothing";

    e.mouseMove (reviewTest::pointerOver (e.filterButtons[0], { 5, 5 }));
    EXPECT_EQ (e.timeline.glowMoves, (std::vector<std::int64_t> { 10, 100, 150 }));
    EXPECT_EQ (e.timeline.glow, 1.0f);

    // The footer strip has no link of its own, so the pointer over it clears both the target and
    // the glow.
    e.mouseMove (reviewTest::pointerOver (e.footerStrip, { 600, 20 }));
    EXPECT_EQ (e.hoverTarget, -1);
    EXPECT_TRUE (e.timeline.glowMoves.empty());

    // The row of the largest move covers 145 to 179: row 3 of 35 pixel rows starting at 40 is 40 +
    // 105 = 145. These two values lie just outside it on either side.
    for (const int y : { 144, 180 })
    {
        e.hoverLink (&e.takePanel, { 40, y });
        EXPECT_TRUE (e.timeline.glowMoves.empty()) << y;
    }
    e.hoverLink (&e.takePanel, { 40, 145 });
    EXPECT_EQ (e.hoverTarget, 10);
    EXPECT_EQ (e.timeline.glowMoves, (std::vector<std::int64_t> { 100 }));

    // Leaving the panel has to clear the link even though the last position was still within the
    // row.
    e.mouseExit (reviewTest::pointerOver (e.takePanel, { 40, 150 }));
    EXPECT_TRUE (e.timeline.glowMoves.empty());
    EXPECT_EQ (e.hoverTarget, -1);
}

TEST_F (ReviewPanel, ControlsCarryTheirNamesTooltipsAndSettings)
{
    // Names and tooltips are set when the editor is built, so no take is published for these
    // checks.
    EXPECT_EQ (e.sameForSimilarButton.getName(), "Same for similar");
    EXPECT_TRUE (e.sameForSimilarButton.getTooltip().startsWith ("Same for similar: gives the untouched moves"));
    EXPECT_EQ (e.backToTakeButton.getName(), "Back to This take");
    EXPECT_TRUE (e.hearWithoutButton.getTooltip().contains ("\nOnly what you hear changes"));
    EXPECT_TRUE (e.amountSlider.getTooltip().endsWith ("double-click the value to type one."));
    EXPECT_EQ (e.blindBetter.getName(), "Blind This one is better");
    for (auto& b : e.filterButtons)
        EXPECT_TRUE (b.getTooltip().startsWith ("Review: Review ")) << b.getButtonText();
    for (auto& b : e.characterButtons)
        EXPECT_TRUE (b.getTooltip().startsWith ("Character, " + b.getButtonText() + ": ")) << b.getButtonText();
    EXPECT_EQ (e.liftSlider.getName(), "Chorus lift");
    EXPECT_EQ (e.chorusesLink.getName(), "Choruses");

    // The compact card is built on the move panel but has no place on any page.
    EXPECT_EQ (e.compactCardButton.getParentComponent(), &e.movePanel);
    publish (marked());
    rig.select (10);
    EXPECT_FALSE (e.compactCardButton.isVisible());

    // Lift values read and show as dB with a plus sign, typed with or without the unit.
    EXPECT_EQ (e.liftSlider.getTextFromValue (1.5), "+1.5 dB");
    EXPECT_DOUBLE_EQ (e.liftSlider.getValueFromText ("+2.5 dB"), 2.5);
    EXPECT_DOUBLE_EQ (e.liftSlider.getValueFromText ("3"), 3.0);

    // A Character radio sets the parameter.
    e.characterButtons[2].onClick();
    // The raw value is the parameter in its own units, not scaled to 0 to 1, so the third button
    // reads as 2.0.
    EXPECT_EQ (rig.processor->parameters.getRawParameterValue (ids::character)->load(), 2.0f);
}
