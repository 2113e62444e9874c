// The footer's review filter buttons and Small moves switch, the Your style link and the
// Character radios, and the hover links that make a filter's moves (or the largest move) glow
// on the map.

#include "ui/editor/PluginEditor.h"
#include "ui/review/ReviewRules.h"

namespace
{
// A button without the property reads as 0, which is the All filter.
int filterOf (const juce::Component& button)
{
    return (int) button.getProperties()["filter"];
}

/** The selected move stays selected when the new list holds it; otherwise the list's next entry
    is selected, and an empty list leaves the selection as it is. */
void reselectForNewList (TimelineView& map)
{
    // Two numbers come packed in one: the low 32 bits hold the position in the review list, 0 when
    // the selection is not in it, and the high 32 bits the list's length. With 12 moves and the
    // third selected, the halves are 3 and 12.
    const auto index = map.moveIndex();
    const auto position = index & 0xffffffff;
    const auto length = index >> 32;
    if (position == 0 && length > 0)
        map.selectAdjacent (+1);
}
} // namespace

// Brings the buttons in line with the stored settings. The toggles are set without notification,
// so the refresh cannot trigger the click handlers that call it.
void GainwrightEditor::refreshFilterButtons()
{
    const auto settings = readWindowSettings();
    for (auto& b : filterButtons)
    {
        const int filter = filterOf (b);
        const auto text = review::filterText (filter, timeline.reviewCount (filter));
        if (b.getButtonText() != text)
            b.setButtonText (text);
        b.setToggleState (settings.reviewFilter == filter, juce::dontSendNotification);
    }
    smallMovesToggle.setToggleState (settings.showSmall, juce::dontSendNotification);
}

void GainwrightEditor::filterClicked (int filter)
{
    closePanels();
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        // Five filters exist, so a number outside 0..4 goes to the nearest end: 7 is stored as 4.
        processorRef.reviewFilter = juce::jlimit (0, 4, filter);
    }
    // This has to follow the store above, since the selection is checked against the list of the
    // new filter.
    reselectForNewList (timeline);
    refreshFilterButtons();
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::smallMovesClicked()
{
    closePanels();
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        // The click has already flipped the toggle when this runs, so its state is the new
        // setting.
        processorRef.showSmall = smallMovesToggle.getToggleState();
        processorRef.reviewFilter = juce::jlimit (0, 4, (int) processorRef.reviewFilter);
    }
    reselectForNewList (timeline);
    refreshFilterButtons();
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::yourStyleClicked()
{
    closePanels();
    // One page is open at a time, so opening this one closes the other two. The selections are set
    // to -1, meaning none, before refreshInspector reads them.
    stylePageOpen = true;
    vuPageOpen = chorusPageOpen = false;
    timeline.selectedChorus = -1;
    timeline.selectedStart = -1;
    timeline.selectedLock = timeline.selectedProtect = -1;
    if (guideCard.isVisible())
        guideCard.setVisible (false);
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::characterClicked (int character)
{
    if (auto* parameter = processorRef.parameters.getParameter (ids::character))
    {
        // The host needs the gesture around the change to record it as one automation move, and it
        // takes a normalised value, hence the conversion from the radio's index.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) character));
        parameter->endChangeGesture();
    }
    // Exactly one radio lit at once, without waiting for the poll; the card's subtitle follows.
    for (int k = 0; k < (int) characterButtons.size(); ++k)
        characterButtons[(size_t) k].setToggleState (k == character, juce::dontSendNotification);
    knobCards[3].repaint();
}

void GainwrightEditor::hoverLink (juce::Component* c, juce::Point<int> p)
{
    // -1 stands for no link, 0..4 for a filter's list and 10, outside the filters' range, for the
    // Largest move row.
    int link = -1;
    if (c == &takePanel && review::onLargestMoveRow (p.y, takeFigures.analyzedSeconds, takeFigures.largestMoveDb))
        link = 10;
    else
        for (auto& b : filterButtons)
            if (c == &b)
                link = filterOf (b);

    // Mouse moves arrive in quick succession; the glow list is rebuilt only when the link changes.
    if (link == hoverTarget)
        return;
    hoverTarget = link;
    timeline.glowMoves.clear();

    const auto view = processorRef.loadView();
    if (view != nullptr && view->plan != nullptr)
    {
        if (link == 10)
        {
            // Seconds become a hop position: 2 s at 48000 Hz with 480 samples a hop is hop 200. A
            // hop below 2 counts as 1, which also avoids dividing by zero.
            const double h = view->hop < 2 ? 1.0 : (double) view->hop;
            const auto start = review::nearestMoveStart (*view->plan, takeFigures.largestMoveSeconds * view->sampleRate / h);
            if (start >= 0)
                timeline.glowMoves.push_back (start);
        }
        else if (link >= 0)
            for (const auto* s : timeline.reviewList (*view, link))
                timeline.glowMoves.push_back (s->start);
    }

    timeline.glow = 1.0f;
    timeline.repaint();
}

void GainwrightEditor::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent == nullptr)
        hoverLink (nullptr, {});
    else
        hoverLink (e.eventComponent, e.getPosition());
}

void GainwrightEditor::mouseExit (const juce::MouseEvent& e)
{
    bool linked = e.eventComponent == &takePanel;
    for (auto& b : filterButtons)
        linked = linked || e.eventComponent == &b;
    // Leaving some other component does not touch the glow.
    if (linked)
        hoverLink (nullptr, {});
}
