// Which of the two side panels shows (This take or the move panel), which page the move panel
// shows, and where its controls go. Runs after every panel action and on every poll, so it is
// idempotent and cheap.

#include "ui/editor/PluginEditor.h"
#include "ui/review/ReviewRules.h"

namespace
{
void showIf (juce::Component& c, bool shown)
{
    if (c.isVisible() != shown)
        c.setVisible (shown);
}
} // namespace

void GainwrightEditor::placeInspector()
{
    const auto view = processorRef.loadView();
    const auto* v = view.get();
    const bool hasPlan = v != nullptr && v->plan != nullptr;

    // 1. The selection: a move wins over a Protect mark, a Protect mark over a Lock.
    const bool protectSelected = v != nullptr && review::validIndex (timeline.selectedProtect, v->protects);
    const bool markSelected = protectSelected || (v != nullptr && review::validIndex (timeline.selectedLock, v->locks));
    const bool moveSelected = hasPlan && review::selectedSegment (v->plan.get(), timeline.selectedStart) != nullptr;
    const bool selection = moveSelected || markSelected;

    // 2. A new selection replaces any open page.
    if (selection)
    {
        stylePageOpen = vuPageOpen = chorusPageOpen = false;
        timeline.selectedChorus = -1;
    }

    // 3. The chorus page follows the marks: it closes with the last one, its index stays on one.
    const int choruses = v != nullptr ? (int) v->choruses.size() : 0;
    if (chorusPageOpen && choruses == 0)
    {
        chorusPageOpen = false;
        timeline.selectedChorus = -1;
    }
    else if (chorusPageOpen)
        timeline.selectedChorus = juce::jlimit (0, choruses - 1, (int) timeline.selectedChorus);

    // 4. Which page shows: chorus, then Your style, then VU and Aim.
    const bool chorusShown = chorusPageOpen && ! selection;
    const bool styleShown = stylePageOpen && ! selection && ! chorusShown;
    const bool vuShown = vuPageOpen && ! selection && (! stylePageOpen || chorusShown);
    const bool aimShown = vuShown && ! chorusShown;

    // 5. The move panel takes This take's place unless the guide covers the window.
    const bool show = ! guideCard.isVisible() && ((hasPlan && selection) || chorusShown || styleShown || vuShown);
    if (show && ! movePanelShown)
    {
        movePanelFade = 0.0f;
        movePanelAlphaByte = 0;
        movePanel.setAlpha (0.0f);
    }
    movePanelShown = show;
    showIf (movePanel, show);
    showIf (takePanel, ! show);

    // 6. Controls placed on every call.
    if (movePanel.getBounds() != takePanel.getBounds())
        movePanel.setBounds (takePanel.getBounds());
    const int w = takePanel.getWidth(), h = takePanel.getHeight();
    const int half = (w - 34) / 2, right = half + 20;

    backToTakeButton.setBounds (10, 8, 112, 26);
    showIf (backToTakeButton, selection || styleShown || chorusShown || aimShown);
    yourStyleLink.setBounds (8, 284, w - 16, 37);
    chorusesLink.setBounds (8, 249, w - 16, 37);
    showIf (yourStyleLink, takeFigures.analyzedSeconds > 0.0);
    showIf (chorusesLink, takeFigures.analyzedSeconds > 0.0);

    liftSlider.setBounds (54, 92, w - 68, 24);
    chorusLiftToggle.setBounds (12, 124, 150, 24);
    removeMarkButton.setBounds (14, h - 39, half, 29);
    removeAllButton.setBounds (right, h - 39, half, 29);
    for (auto* c : std::initializer_list<juce::Component*> { &liftSlider, &chorusLiftToggle, &removeMarkButton, &removeAllButton })
        showIf (*c, chorusShown);

    useMyStyleToggle.setBounds (12, 90, 128, 24);
    resetStyleButton.setBounds (14, h - 39, w - 28, 29);
    showIf (useMyStyleToggle, styleShown);
    showIf (resetStyleButton, styleShown);

    for (int k = 0; k < 3; ++k)
    {
        aimButtons[(size_t) k].setBounds (14, 178 + 33 * k, w - 28, 29);
        showIf (aimButtons[(size_t) k], aimShown);
    }

    // 7. The chorus page's controls show the marks' lift and switch.
    if (chorusShown)
    {
        const auto chorus = processorRef.getChorus();
        if (! liftSlider.isMouseButtonDown())
            liftSlider.setValue (chorus.liftDb, juce::dontSendNotification);
        chorusLiftToggle.setToggleState (chorus.on, juce::dontSendNotification);
        liftSlider.setEnabled (chorus.on);
    }

    // 8. Use my style shows the learned-style switch of the edits.
    bool styleOn = false;
    {
        auto& lock = processorRef.editLock;
        lock.enterWithoutDepth();
        styleOn = processorRef.edits.styleOn;
        lock.exitWithoutDepth();
    }
    useMyStyleToggle.setToggleState (styleOn, juce::dontSendNotification);

    // 9. The move and mark pages.
    placeMovePage (v, moveSelected, markSelected, protectSelected);
}

void GainwrightEditor::placeMovePage (const GainwrightProcessor::View* v, bool moveSelected, bool markSelected,
                                      bool protectSelected)
{
    const int w = takePanel.getWidth();
    const int half = (w - 34) / 2, right = half + 20;

    bool overlapsLock = false;
    if (moveSelected)
    {
        const auto* s = review::selectedSegment (v->plan.get(), timeline.selectedStart);
        const int l = s->styleFollowed != 0 ? 14 : 0; // the page carries the Your style line
        overlapsLock = review::overlapsAny (v->locks, s->start, s->end, v->hop);

        movePrevious.setBounds (w - 122, 9, 26, 24);
        moveNext.setBounds (w - 40, 9, 26, 24);
        amountSlider.setBounds (72, l + 172, w - 86, 24);
        keepButton.setBounds (14, l + 202, half, 29);
        reduceButton.setBounds (right, l + 202, half, 29);
        rejectButton.setBounds (14, l + 236, half, 29);
        lockButton.setBounds (right, l + 236, half, 29);
        unlockButton.setBounds (lockButton.getBounds());
        hearWithoutButton.setBounds (14, l + 270, half, 29);
        sameForSimilarButton.setBounds (right, l + 270, half, 29);
    }
    else if (markSelected)
    {
        unlockButton.setBounds (14, 150, half, 29);
        unprotectButton.setBounds (14, 150, half, 29);
        keepHereButton.setBounds (right, 150, half, 29);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &keepButton, &reduceButton, &rejectButton, &amountSlider,
                                                             &hearWithoutButton, &sameForSimilarButton, &movePrevious,
                                                             &moveNext })
        showIf (*c, moveSelected);
    showIf (lockButton, moveSelected && ! overlapsLock);
    showIf (unlockButton, (markSelected && ! protectSelected) || (moveSelected && overlapsLock));
    showIf (unprotectButton, protectSelected);
    showIf (keepHereButton, protectSelected && v->protects[(size_t) timeline.selectedProtect].review);
    showIf (compactCardButton, false);
}

void GainwrightEditor::showChorus (int index)
{
    closePanels();
    chorusPageOpen = index >= 0;
    timeline.selectedChorus = index;
    if (index >= 0)
    {
        stylePageOpen = vuPageOpen = false;
        timeline.selectedStart = -1;
        timeline.selectedLock = timeline.selectedProtect = -1;
        guideCard.setVisible (false);
    }
    refreshInspector();
    timeline.repaint();
    takePanel.repaint();
}

void GainwrightEditor::showVu (bool open)
{
    closePanels();
    vuPageOpen = open;
    if (open)
    {
        stylePageOpen = chorusPageOpen = false;
        timeline.selectedChorus = -1;
        timeline.selectedStart = -1;
        timeline.selectedLock = timeline.selectedProtect = -1;
        guideCard.setVisible (false);
    }
    refreshInspector();
    refreshAim();
    timeline.repaint();
}

void GainwrightEditor::showStyle (bool)
{
    closePanels();
    stylePageOpen = false;
    refreshInspector();
    timeline.repaint();
}
