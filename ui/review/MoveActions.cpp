// The move panel's actions, the review arrows and Undo / Redo: each turns a click into one
// processor edit (or an audition, or a new selection) and then refreshes the panel. The review
// keys click these same buttons.

#include "ui/editor/PluginEditor.h"
#include "ui/review/ReviewRules.h"

#include <algorithm>
#include <functional>

namespace
{
bool holds (const gw::LockRange& r, std::int64_t p)
{
    return r.start <= p && p < r.end;
}

/** Changes the Protect marks by the selected mark's start, holding the edit lock from the copy of
    the edits to the commit; commits only when `change` says it changed something. */
void editSelectedProtect (GainwrightProcessor& processor, const TimelineView& map,
                          const std::function<bool (std::vector<gw::LockRange>&, std::int64_t)>& change)
{
    const auto view = processor.loadView();
    if (! review::validIndex (map.selectedProtect, view->protects))
        return;
    const auto p = view->protects[(size_t) map.selectedProtect].start;
    const GainwrightProcessor::FairLock::Scoped hold (processor.editLock);
    auto copy = processor.edits;
    if (change (copy.protects, p))
        processor.changeEdits (std::move (copy), true);
}
} // namespace

void GainwrightEditor::decide (gw::Decision d)
{
    if (timeline.selectedStart >= 0)
        processorRef.setDecision (timeline.selectedStart, d);
    refreshInspector();
}

void GainwrightEditor::lockSelectedMove()
{
    const auto view = processorRef.loadView();
    if (view->plan != nullptr)
        if (const auto* s = review::firstSegmentAt (*view->plan, timeline.selectedStart))
            processorRef.addLock (s->start * view->hop, s->end * view->hop);
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::unlockSelection()
{
    const auto view = processorRef.loadView();
    if (review::validIndex (timeline.selectedLock, view->locks))
        processorRef.removeLockAt (view->locks[(size_t) timeline.selectedLock].start);
    else if (const auto* s = review::selectedSegment (view->plan.get(), timeline.selectedStart))
    {
        // Every Lock over the move goes, each as its own undo step.
        for (const auto& r : view->locks)
            if (review::overlapsAny ({ r }, s->start, s->end, view->hop))
                processorRef.removeLockAt (r.start);
    }
    timeline.selectedLock = -1;
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::unprotectSelection()
{
    editSelectedProtect (processorRef, timeline, [] (std::vector<gw::LockRange>& protects, std::int64_t p) {
        const auto before = protects.size();
        protects.erase (std::remove_if (protects.begin(), protects.end(),
                                        [p] (const gw::LockRange& r) { return holds (r, p); }),
                        protects.end());
        return protects.size() != before;
    });
    timeline.selectedProtect = -1;
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::keepProtectHere()
{
    editSelectedProtect (processorRef, timeline, [] (std::vector<gw::LockRange>& protects, std::int64_t p) {
        bool cleared = false;
        for (auto& r : protects)
            if (holds (r, p) && r.review)
                r.review = false, cleared = true;
        return cleared;
    });
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::backToThisTake()
{
    stylePageOpen = vuPageOpen = chorusPageOpen = false;
    timeline.selectedChorus = -1;
    timeline.selectedStart = -1;
    timeline.selectedLock = timeline.selectedProtect = -1;
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::amountChanged (double value, bool mouseDown)
{
    const auto start = timeline.selectedStart;
    if (start < 0)
        return;

    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto e = processorRef.edits;
        const auto choice = review::amountChoice (value);
        e.amounts.erase (start);
        e.decisions[start] = choice.decision;
        if (choice.decision == gw::decisionCustom)
            e.amounts[start] = choice.amount;
        // During a drag the processor keeps the state from before it as the one undo step.
        processorRef.changeEdits (std::move (e), ! mouseDown);
    }

    const auto lights = review::lightsForSlider (value);
    keepButton.setToggleState (lights.keep, juce::dontSendNotification);
    reduceButton.setToggleState (lights.reduce, juce::dontSendNotification);
    rejectButton.setToggleState (lights.reject, juce::dontSendNotification);
    movePanel.repaint();
    timeline.repaint();
}

void GainwrightEditor::hearWithoutClicked()
{
    const auto selected = timeline.selectedStart;
    const bool off = selected < 0 || processorRef.audition.load() == selected;
    processorRef.setAudition (off ? -1 : selected);
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::undoClicked()
{
    processorRef.undo();
    refreshInspector();
    timeline.repaint();
}

void GainwrightEditor::redoClicked()
{
    processorRef.redo();
    refreshInspector();
    timeline.repaint();
}
