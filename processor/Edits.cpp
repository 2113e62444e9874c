// The user's edits of a take (decisions, amounts, Lock, Protect and Chorus marks) and their undo
// and redo. Every change builds a changed copy of the edits and hands it to changeEdits, so there is
// one place that decides about undo steps and rebuilds.

#include "PluginProcessor.h"

#include "../engine/EditRanges.h"

#include <algorithm>

namespace
{
// Shorter gestures are clicks, not marks.
constexpr std::uint64_t shortestMarkSamples = 15;

void dropOldestBeyondLimit (std::vector<GainwrightProcessor::UndoStep>& stack)
{
    if ((int) stack.size() > GainwrightProcessor::maxUndoSteps)
        stack.erase (stack.begin(), stack.begin() + (std::ptrdiff_t) (stack.size() - (std::size_t) GainwrightProcessor::maxUndoSteps));
}

bool topHoldsOnly (const std::vector<GainwrightProcessor::UndoStep>& stack, const gw::UserEdits& e)
{
    return ! stack.empty() && stack.back().analysis == nullptr && stack.back().edits == e;
}

/** Undo and redo mirror each other: the newest step of `from` comes back, and what it replaces
    (with the take, when the step brings a take back) goes onto `to`. Called with the edit lock held. */
void stepBetween (GainwrightProcessor& p, std::vector<GainwrightProcessor::UndoStep>& from,
                  std::vector<GainwrightProcessor::UndoStep>& to)
{
    GainwrightProcessor::UndoStep step = std::move (from.back());
    from.pop_back();
    to.push_back ({ p.edits, step.analysis != nullptr ? std::make_shared<const gw::AnalysisData> (p.take) : nullptr });
    p.restore (step);
}

void addRange (std::vector<gw::LockRange>& ranges, std::int64_t a, std::int64_t b)
{
    ranges.push_back ({ std::min (a, b), std::max (a, b), false });
    gw::mergeRanges (ranges);
}

/** Lock and Protect marks are added alike: a click is no mark, and the rest merge with the marks
    they overlap or touch. */
void addMark (GainwrightProcessor& p, std::vector<gw::LockRange> gw::UserEdits::*marks, std::int64_t a, std::int64_t b)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    if (gw::rangeLength (a, b) <= shortestMarkSamples)
        return;
    auto copy = p.edits;
    addRange (copy.*marks, a, b);
    p.changeEdits (std::move (copy), true);
}
} // namespace

void GainwrightProcessor::changeEdits (gw::UserEdits newEdits, bool commit)
{
    FairLock::Scoped lock (editLock);
    if (newEdits == edits)
        return;

    if (commit)
        pushUndo (false);
    else if (gestureStart != nullptr)
    {
        // The first change of a drag keeps the state from before it, so the whole drag undoes at once.
        if (! topHoldsOnly (undoStack, *gestureStart))
        {
            undoStack.push_back ({ std::move (*gestureStart), nullptr });
            dropOldestBeyondLimit (undoStack);
        }
        redoStack.clear();
        gestureStart.reset();
    }

    edits = std::move (newEdits);

    if (commit || ! dragging)
        rebuildNow();
    else
        rebuildPending.store (true); // during a drag the tick or endEdit rebuilds, at most once a tick
}

void GainwrightProcessor::pushUndo (bool withAnalysis)
{
    if (! withAnalysis && topHoldsOnly (undoStack, edits))
        return;

    UndoStep step { edits, withAnalysis ? std::make_shared<const gw::AnalysisData> (projectTake()) : nullptr };
    undoStack.push_back (std::move (step));
    dropOldestBeyondLimit (undoStack);
    redoStack.clear();
}

void GainwrightProcessor::beginEdit()
{
    FairLock::Scoped lock (editLock);
    gestureStart = std::make_unique<gw::UserEdits> (edits);
    dragging = true;
}

void GainwrightProcessor::endEdit()
{
    FairLock::Scoped lock (editLock);
    gestureStart.reset();
    dragging = false;
    if (rebuildPending.load())
        rebuildNow();
}

void GainwrightProcessor::undo()
{
    FairLock::Scoped lock (editLock);
    // While a drag runs (a key pressed with the mouse still held) the step on top is the drag's
    // own: taken now, the rest of the drag would have no undo step at all.
    if (undoStack.empty() || listening || dragging)
        return;

    stepBetween (*this, undoStack, redoStack);
}

void GainwrightProcessor::redo()
{
    FairLock::Scoped lock (editLock);
    if (redoStack.empty() || listening || dragging)
        return;

    // Only redo's own steps come back, so the undo stack needs no limit here.
    stepBetween (*this, redoStack, undoStack);
}

void GainwrightProcessor::restore (UndoStep& step)
{
    FairLock::Scoped lock (editLock);
    edits = step.edits;
    if (step.analysis != nullptr)
    {
        take = *step.analysis;
        // Another take: whatever the guard saw was measured against the one that is gone.
        engine.requestReset();
        engine.clearAudioFlags();
        status.store (take.frames.empty() ? 0 : 4);
    }
    audition.store (-1);
    rebuildNow();
}

void GainwrightProcessor::setDecision (std::int64_t startHop, gw::Decision d)
{
    FairLock::Scoped lock (editLock);
    auto copy = edits;
    copy.amounts.erase (startHop);
    copy.decisions[startHop] = d;
    changeEdits (std::move (copy), true);
}

void GainwrightProcessor::setAudition (std::int64_t startHop)
{
    FairLock::Scoped lock (editLock);
    if (startHop == audition.load())
        return;
    audition.store (startHop);
    rebuildNow();
}

void GainwrightProcessor::addLock (std::int64_t a, std::int64_t b)
{
    addMark (*this, &gw::UserEdits::locks, a, b);
}

void GainwrightProcessor::addProtect (std::int64_t a, std::int64_t b)
{
    addMark (*this, &gw::UserEdits::protects, a, b);
}

void GainwrightProcessor::removeLockAt (std::int64_t position)
{
    FairLock::Scoped lock (editLock);
    auto copy = edits;
    copy.locks.erase (std::remove_if (copy.locks.begin(), copy.locks.end(),
                                      [position] (const gw::LockRange& r) { return r.start <= position && position < r.end; }),
                      copy.locks.end());
    changeEdits (std::move (copy), true);
}

gw::ChorusMarks GainwrightProcessor::getChorus()
{
    FairLock::Scoped lock (editLock);
    return edits.chorusMarks();
}
