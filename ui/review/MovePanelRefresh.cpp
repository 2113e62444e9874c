// Brings the move panel's controls in line with the selection, the edits and the audition, and
// keeps the list of similar moves that "Same for N more" outlines and decides.

#include "ui/editor/PluginEditor.h"
#include "ui/review/ReviewRules.h"

namespace
{
// Sets the light without notifying listeners, so a refresh can't set off the action that a click
// on the button would.
void setOn (juce::Button& b, bool on)
{
    b.setToggleState (on, juce::dontSendNotification);
}

void setTextIfChanged (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}
} // namespace

// Works in a fixed order: the selected move's controls, the similar moves, the audition, undo and
// redo, then placement and repaint. Running it again with nothing changed gives the same result,
// so every action can simply end with it.
void GainwrightEditor::refreshInspector()
{
    footerStrip.repaint(); // the review position and the hearing notes follow the selection

    // The segment pointer s points into the plan this view holds, so view has to stay in scope
    // until the last use of s.
    const auto view = processorRef.loadView();
    const auto* plan = view != nullptr ? view->plan.get() : nullptr;
    const auto* s = review::selectedSegment (plan, timeline.selectedStart);

    movePrevious.setEnabled (plan != nullptr);
    moveNext.setEnabled (plan != nullptr);

    if (s != nullptr)
    {
        // Keep stays dark for a move that follows the learned style, and a custom decision lights
        // none of the three.
        setOn (keepButton, s->decision == gw::decisionKeep && s->styleFollowed == 0);
        setOn (reduceButton, s->decision == gw::decisionReduce);
        setOn (rejectButton, s->decision == gw::decisionReject);

        // While the user holds the slider its value is left alone, otherwise a refresh would pull
        // the thumb away mid-drag.
        if (! amountSlider.isMouseButtonDown())
        {
            double share = 1.0;
            if (s->styleFollowed != 0)
                share = (double) s->amount;
            else
            {
                // The stored share is read from the live edits, which may be newer than the View,
                // so the lock is needed. A style-following move takes its amount from the plan
                // instead.
                const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
                share = review::storedShare (processorRef.edits, s->start);
            }
            amountSlider.setValue (review::sliderPercent (share), juce::dontSendNotification);
        }

        const bool adjustable = gw::isMove (*s);
        amountSlider.setEnabled (adjustable);
        hearWithoutButton.setEnabled (adjustable && s->decision != gw::decisionReject);
    }

    // Similar moves, from a fresh copy of the View.
    std::vector<std::int64_t> similar;
    {
        const auto fresh = processorRef.loadView();
        const auto* freshPlan = fresh != nullptr ? fresh->plan.get() : nullptr;
        if (const auto* selected = review::selectedSegment (freshPlan, timeline.selectedStart))
            similar = review::similarMovesOf (*freshPlan, fresh->locks, *selected);
    }
    // With no move selected this branch runs even when both lists are equal, so outlines left from
    // an earlier selection are cleared too.
    if (! (similar == similarMoves && s != nullptr))
    {
        similarMoves = std::move (similar);
        if (! timeline.similarMoves.empty())
        {
            timeline.similarMoves.clear();
            timeline.repaint();
        }
    }

    sameForSimilarButton.setEnabled (s != nullptr && ! similarMoves.empty() && s->decision != gw::decisionKeep);
    setTextIfChanged (sameForSimilarButton, review::sameForText (similarMoves.size()));

    // An audition belongs to the selected move while it is heard at all.
    const auto audition = processorRef.audition.load();
    // Stops the audition when nothing is selected, when another move is selected or when the move
    // is rejected. This comes before the button text is chosen, so the fresh load below already
    // sees the -1.
    if (audition >= 0 && (s == nullptr || audition != s->start || s->decision == gw::decisionReject))
        processorRef.setAudition (-1);

    const bool hearingWithout = s != nullptr && processorRef.audition.load() == s->start;
    setOn (hearWithoutButton, hearingWithout);
    setTextIfChanged (hearWithoutButton, hearingWithout ? "Hear it back" : "Hear without");

    {
        // Both stacks are read under one hold, so the two buttons describe the same moment.
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        undoButton.setEnabled (! processorRef.undoStack.empty());
        redoButton.setEnabled (! processorRef.redoStack.empty());
    }

    refreshFilterButtons();
    // Placement can close open pages and show or hide controls, so it runs before the panel is
    // repainted.
    placeInspector();
    movePanel.repaint();
}

// Outlines the similar moves while the pointer is over the enabled button or pressing it. The
// checks on the timeline's list mean that repeated calls in the same state neither copy nor
// repaint.
void GainwrightEditor::sameForSimilarHovered()
{
    const auto state = sameForSimilarButton.getState();
    const bool pointed = (state == juce::Button::buttonOver || state == juce::Button::buttonDown)
                         && sameForSimilarButton.isEnabled();
    if (pointed && timeline.similarMoves.empty())
    {
        timeline.similarMoves = similarMoves;
        timeline.repaint();
    }
    else if (! pointed && ! timeline.similarMoves.empty())
    {
        timeline.similarMoves.clear();
        timeline.repaint();
    }
}

// Copies the selected move's stored decision and amount to the similar moves. If the selected move
// has no stored decision, theirs are erased as well, so the group ends up equally undecided.
void GainwrightEditor::sameForSimilarClicked()
{
    const auto selected = timeline.selectedStart;
    if (selected < 0 || similarMoves.empty())
        return;

    {
        // Held from the copy to the commit, so no other edit comes in between.
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        auto e = processorRef.edits;
        const auto d = e.decisions.find (selected);
        const auto a = e.amounts.find (selected);
        const bool hasDecision = d != e.decisions.end();
        const bool hasAmount = a != e.amounts.end();
        // The values are copied out of the iterators before the loop changes the maps. The
        // fallbacks are never written to the edits, because the two flags guard the writes.
        const gw::Decision decision = hasDecision ? d->second : gw::decisionKeep;
        const float amount = hasAmount ? a->second : 1.0f;

        // The View may be older than the edits: marks are checked against the edits themselves.
        const auto view = processorRef.loadView();
        const auto* plan = view != nullptr ? view->plan.get() : nullptr;
        const std::int64_t hop = view != nullptr ? view->hop : 0;
        // Protect marks still flagged for review don't hold a move back; the others do, like
        // Locks.
        std::vector<gw::LockRange> activeProtects;
        for (const auto& r : e.protects)
            if (! r.review)
                activeProtects.push_back (r);

        for (const auto start : similarMoves)
        {
            if (start == selected)
                continue;
            // A start that the current plan doesn't have, or a missing plan, gives no range to
            // test, so that move is still changed.
            if (const auto* c = plan != nullptr ? review::firstSegmentAt (*plan, start) : nullptr)
                if (review::overlapsAny (e.locks, c->start, c->end, hop)
                    || review::overlapsAny (activeProtects, c->start, c->end, hop))
                    continue;

            // The old amount goes first, so a move that had a custom amount doesn't keep it beside
            // a copied decision that carries none.
            e.amounts.erase (start);
            if (! hasDecision)
                e.decisions.erase (start);
            else
            {
                e.decisions[start] = decision;
                if (hasAmount)
                    e.amounts[start] = amount;
            }
        }
        // The whole group goes in as a single commit, still under the lock taken before the copy.
        processorRef.changeEdits (std::move (e), true);
    }

    // The refresh clears the outlines only when the list changed or no move is selected, so they
    // are cleared here explicitly.
    timeline.similarMoves.clear();
    refreshInspector();
    timeline.repaint();
}
