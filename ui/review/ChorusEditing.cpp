// Chorus mark editing from the side panels: the Choruses link of This take, the Lift slider with
// its drag, the "Chorus lift on" switch, "Remove mark" and "Remove all". Each change is one commit
// of a changed copy of the edits, made under the edit lock so nothing comes in between.

#include "ui/editor/PluginEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The lift a slider value stores: 0.5 dB steps (halves away from zero), 0.5 to 3 dB. */
float storedLift (float v)
{
    if (v < 0.5f)
        return 0.5f;
    return std::round (std::min (v, 3.0f) * 2.0f) / 2.0f;
}
/** With no mark left to show the page closes and This take shows again. */
void closeChorusPage (GainwrightEditor& e)
{
    e.closePanels();
    e.chorusPageOpen = false;
    e.timeline.selectedChorus = -1;
    e.refreshInspector();
    e.timeline.repaint();
    e.takePanel.repaint();
}
} // namespace

void GainwrightEditor::chorusesLinkClicked()
{
    const auto view = processorRef.loadView();
    const int n = view != nullptr ? (int) view->choruses.size() : 0;
    if (n > 0)
    {
        showChorus (juce::jlimit (0, n - 1, (int) timeline.selectedChorus));
        return;
    }

    // Nothing marked yet: the guide says how to mark a chorus.
    openGuide ("CHORUS MARKS");
}

void GainwrightEditor::liftChanged (double value, bool mouseDown)
{
    const auto v = (float) value;
    if (std::isfinite (v))
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto e = processorRef.edits;
        e.chorusLiftDb = storedLift (v);
        // During a drag the processor keeps the state from before it as the one undo step.
        processorRef.changeEdits (std::move (e), ! mouseDown);
    }
    movePanel.repaint();
    timeline.repaint();
    takePanel.repaint();
}

void GainwrightEditor::chorusLiftClicked()
{
    const bool on = chorusLiftToggle.getToggleState();
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto e = processorRef.edits;
        e.chorusOn = on;
        processorRef.changeEdits (std::move (e), true);
    }
    refreshInspector();
    timeline.repaint();
    takePanel.repaint();
}

void GainwrightEditor::removeMarkClicked()
{
    const int i = timeline.selectedChorus;
    const auto before = processorRef.loadView();
    if (before != nullptr && i >= 0 && (std::size_t) i < before->choruses.size())
    {
        const auto p = before->choruses[(size_t) i].start;
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto e = processorRef.edits;
        e.choruses.erase (std::remove_if (e.choruses.begin(), e.choruses.end(),
                                          [p] (const gw::LockRange& r) { return r.start <= p && p < r.end; }),
                          e.choruses.end());
        processorRef.changeEdits (std::move (e), true);
    }

    // The commit has published a new View: the page moves to the nearest mark left, or closes.
    const auto after = processorRef.loadView();
    const int n = after != nullptr ? (int) after->choruses.size() : 0;
    if (n > 0)
    {
        showChorus (juce::jlimit (0, n - 1, i));
        return;
    }
    closeChorusPage (*this);
}

void GainwrightEditor::removeAllClicked()
{
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto e = processorRef.edits;
        e.choruses.clear();
        processorRef.changeEdits (std::move (e), true); // an unchanged set adds no undo step
    }
    closeChorusPage (*this);
}

void GainwrightEditor::wireReviewPages()
{
    chorusesLink.onClick = [this] { chorusesLinkClicked(); };

    liftSlider.onDragStart = [this] { processorRef.beginEdit(); };
    liftSlider.onDragEnd = [this] {
        processorRef.endEdit();
        refreshInspector();
    };
    liftSlider.onValueChange = [this] { liftChanged (liftSlider.getValue(), liftSlider.isMouseButtonDown()); };
    chorusLiftToggle.onClick = [this] { chorusLiftClicked(); };
    removeMarkButton.onClick = [this] { removeMarkClicked(); };
    removeAllButton.onClick = [this] { removeAllClicked(); };

    useMyStyleToggle.onClick = [this] { useMyStyleClicked(); };
    resetStyleButton.onClick = [this] { resetStyleClicked(); };
}
