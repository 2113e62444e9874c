// The review controls' handlers, and the tooltips and settings the window's construction leaves
// to them: the hearing and blind-test buttons, the move panel's buttons and Amount slider, the
// review arrows, Undo and Redo, the filter buttons, Small moves, the Character radios, the This
// take links and the chorus controls. The constructor has built them into the component tree.

#include "ui/editor/PluginEditor.h"

namespace
{
using gw::ui::setFlag;

/** Typed lift values keep only digits and the point, so "+2.5 dB" reads as 2.5. */
double liftFromText (const juce::String& text)
{
    // A minus sign is dropped with the other characters, so "-1.5" reads as 1.5, and text without
    // a digit gives 0. The slider's own range then bounds what comes out.
    return text.retainCharacters ("0123456789.").getDoubleValue();
}
} // namespace

// Refreshes the figures that hoverLink later reads to find the largest move, so they have to come
// from the view the panel is showing.
void GainwrightEditor::computeTakeFigures (const GainwrightProcessor::View& view)
{
    // The figures kept with the view are taken when they belong to its plan, curve, sample rate
    // and hop; otherwise the curve is walked here to measure them.
    takeFigures = gw::ui::takeFiguresOf (&view);
}

// Connects the controls to the editor's handlers. The lambdas hold `this` and, for some,
// references to buttons, so both must outlive the callbacks.
void GainwrightEditor::wireReviewControls()
{
    // ---- hearing and the blind test ----------------------------------------------------
    hearingButtons[0].setTooltip ("Hearing, Matched A/B: the original at the same average loudness as the ridden "
                                  "part, so 'louder' can't fool you");
    hearingButtons[1].setTooltip ("Hearing, Original: the part exactly as recorded - no ride and no Output trim");
    hearingButtons[2].setTooltip ("Hearing, Ridden: the part with Gainwright's moves (normal)");
    // `&b` refers to the button in the container, not to a loop variable, so it stays good after
    // the loop as long as the buttons are not moved. The mode is read from the "hearing" property
    // at the click, so it need not match the button's position.
    for (auto& b : hearingButtons)
        b.onClick = [this, &b] { hearingClicked ((int) b.getProperties()["hearing"]); };

    blindButton.setName ("Hearing Blind");
    blindButton.setTooltip ("Hearing, Blind: an eyes-off test. X and Y are the ridden part and the level-matched "
                            "original in random order; pick the better one and Gainwright tells you which it was, "
                            "and keeps score");
    blindButton.onClick = [this] { setBlind (true); };

    blindX.setName ("Blind X");
    blindY.setName ("Blind Y");
    blindBetter.setName ("Blind This one is better");
    blindDone.setName ("Blind Done");
    blindX.setTooltip ("Blind: listen to X");
    blindY.setTooltip ("Blind: listen to Y");
    blindBetter.setTooltip ("Blind: the one you are hearing now sounds better. Gainwright then says which one it was.");
    blindDone.setTooltip ("Blind: leave the test and go back to Ridden");
    // Sides are numbered as in review::hearingOfBlindSide: 0 is X and 1 is Y.
    blindX.onClick = [this] { listenToBlindSide (0); };
    blindY.onClick = [this] { listenToBlindSide (1); };
    blindBetter.onClick = [this] { blindAnswerOrNextRound(); };
    blindDone.onClick = [this] { setBlind (false); };

    // ---- the review arrows and the move panel --------------------------------------------
    previousButton.onClick = [this] {
        closePanels();
        timeline.selectAdjacent (-1);
    };
    nextButton.onClick = [this] {
        closePanels();
        timeline.selectAdjacent (+1);
    };

    // These are the same three decisions that review::amountChoice gives for slider values 100, 50
    // and 0.
    keepButton.onClick = [this] { decide (gw::decisionKeep); };
    reduceButton.onClick = [this] { decide (gw::decisionReduce); };
    rejectButton.onClick = [this] { decide (gw::decisionReject); };
    lockButton.onClick = [this] { lockSelectedMove(); };
    unlockButton.onClick = [this] { unlockSelection(); };
    unprotectButton.onClick = [this] { unprotectSelection(); };
    keepHereButton.onClick = [this] { keepProtectHere(); };

    // The compact card has no place on any page: built, hidden, never shown.
    setFlag (compactCardButton, "ib");
    compactCardButton.setTooltip ("Compact card: just the move and the buttons, so more of the map shows (also in "
                                  "the ... panel)");
    compactCardButton.onClick = [this] {
        {
            // The inner braces end the lock before the layout and repaint below. The flip reads
            // and writes the shared flag, so both halves have to happen under one hold.
            const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
            processorRef.cardCompact = ! processorRef.cardCompact;
        }
        placeInspector();
        movePanel.repaint();
    };
    // addChildComponent adds the button without making it visible, which addAndMakeVisible would
    // do.
    movePanel.addChildComponent (compactCardButton);

    // Unlike previousButton and nextButton, these two step through the moves without calling
    // closePanels.
    movePrevious.onClick = [this] { timeline.selectAdjacent (-1); };
    moveNext.onClick = [this] { timeline.selectAdjacent (+1); };
    backToTakeButton.onClick = [this] { backToThisTake(); };

    // beginEdit and endEdit bracket one drag and have to stay paired. The inspector is refreshed
    // after endEdit, so it reads the state the finished edit left.
    amountSlider.onDragStart = [this] { processorRef.beginEdit(); };
    amountSlider.onDragEnd = [this] {
        processorRef.endEdit();
        refreshInspector();
    };
    // onValueChange also fires for values that do not come from dragging, so the state of the
    // mouse button is passed along for amountChanged to tell them apart.
    amountSlider.onValueChange = [this] { amountChanged (amountSlider.getValue(), amountSlider.isMouseButtonDown()); };

    hearWithoutButton.onClick = [this] { hearWithoutClicked(); };

    // onStateChange fires on entering, leaving, pressing and releasing alike, so the handler has
    // to look at the button's state itself.
    sameForSimilarButton.onStateChange = [this] { sameForSimilarHovered(); };
    sameForSimilarButton.onClick = [this] { sameForSimilarClicked(); };

    undoButton.onClick = [this] { undoClicked(); };
    redoButton.onClick = [this] { redoClicked(); };

    // ---- Character, the review filters and Small moves ---------------------------------------
    // Grouped controls' tooltips begin with their group.
    for (int k = 0; k < 3; ++k)
    {
        auto& b = characterButtons[(size_t) k];
        // The test keeps the prefix from being added twice: a tooltip that already starts with
        // "Character, " is left as it is.
        if (! b.getTooltip().startsWith ("Character, "))
            b.setTooltip ("Character, " + b.getTooltip());
        // `k` is captured by value; a reference would dangle once the loop has ended.
        b.onClick = [this, k] { characterClicked (k); };
    }

    // These follow the buttons' positions, not the filter numbers. The fourth text is about level
    // slips and the fifth about changed moves, while review::filterText has Edited as 3 and Slips
    // as 4. The button at position 3 must therefore carry filter 4 in its property, and the one at
    // position 4 filter 3. A sixth button would need a sixth text.
    const char* filterTips[] = {
        "Review all moves, in time order",
        "Review the 10 largest suggested moves, biggest first",
        "Review the moves Gainwright is least sure about (its own confidence under 60 %), in time order.\nThe "
        "confidence is Gainwright's estimate, not yet checked against what listeners chose.",
        "Review the level slips: stretches 3 dB or more off the singing around them with the same tone (off-mic, "
        "too close or a level jump), in time order",
        "Review the moves you changed (Reduce, Reject or your own amount), in time order. Small ones are listed too",
    };
    for (size_t i = 0; i < filterButtons.size(); ++i)
    {
        auto& b = filterButtons[i];
        b.setTooltip (juce::String ("Review: ") + filterTips[i]);
        // The filter number is read from the button's property at the click, so the loop index
        // plays no part in which list is chosen.
        b.onClick = [this, &b] { filterClicked ((int) b.getProperties()["filter"]); };
    }

    smallMovesToggle.setTooltip ("Small moves: off leaves moves under 0.5 dB out of the review lists (they still "
                                 "play, drawn faint on the map). On lists every move. A small move you changed "
                                 "always stays listed");
    // The stored setting is shown without a notification, so wiring the switch does not count as a
    // click.
    smallMovesToggle.setToggleState (readWindowSettings().showSmall, juce::dontSendNotification);
    smallMovesToggle.onClick = [this] { smallMovesClicked(); };

    // ---- This take's links, the map's chorus callback, the chorus and style controls ----------
    yourStyleLink.onClick = [this] { yourStyleClicked(); };
    timeline.onChorusClicked = [this] (int index) { showChorus (index); };

    chorusesLink.setName ("Choruses");
    chorusesLink.setTooltip ("Choruses: drag along the phrase strip of the map to mark a chorus; every chorus comes "
                             "up by one lift. Click to see them");

    liftSlider.setName ("Chorus lift");
    liftSlider.setTooltip ("Lift: how much every chorus comes up against the verses, +0.5 to +3 dB in 0.5 dB steps. "
                           "One lift for every chorus, so they match. A chorus that is already near clipping gets "
                           "less. Double-click for +1.5 dB");
    // The plus sign is put on unconditionally, which suits a range of positive lifts only: 1.5
    // shows as "+1.5 dB". liftFromText takes the sign and the unit off again.
    liftSlider.textFromValueFunction = [] (double v) { return "+" + juce::String (v, 1) + " dB"; };
    liftSlider.valueFromTextFunction = [] (const juce::String& text) { return liftFromText (text); };
    // Setting the functions does not rewrite text already in the box; without this call the old
    // format would stay until the value next changed.
    liftSlider.updateText();

    chorusLiftToggle.setName ("Chorus lift on");
    chorusLiftToggle.setTooltip ("Chorus lift on: hear the lift. Off = the choruses play as ridden, without the "
                                 "lift; the marks stay. One Undo takes it back");
    removeMarkButton.setName ("Remove mark");
    removeMarkButton.setTooltip ("Remove mark: take this chorus mark away (Undo brings it back)");
    removeAllButton.setName ("Remove all");
    removeAllButton.setTooltip ("Remove all: take every chorus mark away (Undo brings them back)");

    wireReviewPages();
}
