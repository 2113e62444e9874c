// The performance map's mouse gestures: clicks select a move, a Lock range, a Protect mark or a
// chorus; drags add a Lock or Protect range or mark a chorus; the overview strip moves the view.

#include "ui/look/map/TimelineView.h"

#include "engine/EditRanges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
/** A chorus end this close (in seconds) to a phrase bound snaps to it. */
constexpr double chorusSnapSeconds = 0.6;
/** A chorus shorter than this (in seconds) is not marked. */
constexpr double shortestChorusSeconds = 0.25;

// Turns mouse input on the map into edits, selections and view moves. mouseDown settles what kind
// of press it is (overview, phrase strip or protect), mouseDrag follows the pointer, and mouseUp
// hands over to endDrag or endClick, which act on those flags. A drag edits through the processor,
// while a click only changes the selection. Where ranges overlap, the search here returns the last
// one holding the position, with the end excluded, or -1.
template <typename Range, typename Position>
int lastContaining (const std::vector<Range>& ranges, Position p)
{
    int found = -1;
    for (size_t i = 0; i < ranges.size(); ++i)
        if ((Position) ranges[i].start <= p && p < (Position) ranges[i].end)
            found = (int) i;
    return found;
}
} // namespace

// Moves each end of [s, e) to the nearest phrase bound in reach: starts to phrase starts, ends to
// phrase ends. Each is judged on its own, and the first phrase wins a tie.
gw::LockRange TimelineView::snapChorus (std::int64_t s, std::int64_t e, const std::vector<gw::Phrase>& phrases,
                                        std::int32_t hop, double sampleRate)
{
    // The added 1 makes the strict comparisons below include the limit: at 48 kHz a distance of
    // 28800 samples still snaps and 28801 does not.
    const auto tolerance = (std::int64_t) std::lround (chorusSnapSeconds * sampleRate) + 1;
    std::int64_t bestStart = tolerance, bestEnd = tolerance;
    std::int64_t start = s, end = e;
    for (const auto& phrase : phrases)
    {
        // Phrases count in hops, the range in samples.
        const std::int64_t ps = phrase.start * hop, pe = phrase.end * hop;
        if (std::llabs (ps - s) < bestStart)
        {
            bestStart = std::llabs (ps - s);
            start = ps;
        }
        if (std::llabs (pe - e) < bestEnd)
        {
            bestEnd = std::llabs (pe - e);
            end = pe;
        }
    }
    // In a pause between two phrases the start can snap forward to the next phrase and the end
    // back to the previous one. The range would then be empty or reversed, so the unsnapped one is
    // kept.
    if (end > start)
        return { start, end, false };
    return { s, e, false };
}

bool TimelineView::protectHeld (const juce::ModifierKeys& mods)
{
#if JUCE_MAC
    return mods.isAltDown();
#else
    // Most Linux window managers take an Alt-drag for moving the window, so Shift protects too.
    return mods.isAltDown() || mods.isShiftDown();
#endif
}

void TimelineView::mouseMove (const juce::MouseEvent& e)
{
    // -1 stands for no hover position.
    hoverX = overviewStrip.contains (e.position) ? -1.0f : (float) e.x;
    repaint();
}

void TimelineView::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1.0f;
    repaint();
}

void TimelineView::mouseDown (const juce::MouseEvent& e)
{
    // A press on the level labels left of the map starts at its left edge, as a drag ends there:
    // otherwise the slightest move would already drag from before the take's start.
    dragStartX = dragX = juce::jlimit (mainArea.getX(), mainArea.getRight(), (float) e.x);
    isDragging = false;
    optionDrag = protectHeld (e.mods);

    // The phrase strip is thin, so a press just above or below it still counts.
    const auto p = e.position;
    // With the protect key held the strip does not claim the press, so the drag adds a Protect
    // range there too.
    phraseStripPress = p.x >= phraseStrip.getX() && p.x < phraseStrip.getRight() && p.y >= phraseStrip.getY() - 3.0f
                    && p.y < phraseStrip.getBottom() + 3.0f && ! optionDrag;

    overviewDrag = overviewStrip.contains (p);
    if (overviewDrag)
        centreViewAt ((float) e.x);
}

void TimelineView::mouseDrag (const juce::MouseEvent& e)
{
    if (overviewDrag)
    {
        centreViewAt ((float) e.x);
        return;
    }
    dragX = juce::jlimit (mainArea.getX(), mainArea.getRight(), (float) e.x);
    // Never reset during the drag: returning to the starting point does not turn it back into a
    // click.
    if (std::abs (dragX - dragStartX) > dragThreshold)
        isDragging = true;
    hoverX = -1.0f;
    repaint();
}

void TimelineView::mouseUp (const juce::MouseEvent& e)
{
    // A release after moving the view must neither select nor edit.
    if (overviewDrag)
    {
        overviewDrag = false;
        return;
    }

    const auto view = processor.loadView();
    if (view == nullptr || view->plan == nullptr || view->hop <= 0)
    {
        isDragging = false;
        return;
    }

    if (isDragging)
        endDrag (*view);
    else
        endClick (*view, e);
}

void TimelineView::endDrag (const View& view)
{
    isDragging = false;
    // Ordering the two ends lets a drag run either way. hopAt gives a fractional hop: 10.5 at a
    // hop of 480 becomes sample 5040.
    const auto lo = (std::int64_t) (hopAt (std::min (dragX, dragStartX)) * view.hop);
    const auto hi = (std::int64_t) (hopAt (std::max (dragX, dragStartX)) * view.hop);

    if (phraseStripPress)
    {
        markChorus ((double) lo, (double) hi);
        clearSelection();

        // Loaded again because `view` predates the edit. Snapping and merging may have moved the
        // chorus's bounds, so it is found by overlap with the drag, not by its start.
        const auto marked = processor.loadView();
        int chorus = -1;
        if (marked != nullptr)
            for (size_t i = 0; i < marked->choruses.size(); ++i)
                if (marked->choruses[i].start < hi && marked->choruses[i].end > lo)
                    chorus = (int) i;

        if (chorus >= 0 && onChorusClicked)
            onChorusClicked (chorus);
        else
            notifySelectionChanged();
        repaint();
        return;
    }

    if (optionDrag)
        processor.addProtect (lo, hi);
    else
        processor.addLock (lo, hi);
    clearSelection();
    notifySelectionChanged();
    repaint();
}

void TimelineView::markChorus (double lo, double hi)
{
    // Held until the edits are handed over, so that the range is worked out from the same take and
    // the copied edits cannot change in between.
    GainwrightProcessor::FairLock::Scoped hold (processor.editLock);
    const auto& take = processor.take;
    if (take.frames.empty() || take.hop <= 0)
        return;

    const std::int64_t first = take.frames.begin()->first * take.hop;
    // One past the last hop, as range ends are exclusive: a last key of 99 at 480 samples gives
    // 48000.
    const std::int64_t last = (take.frames.rbegin()->first + 1) * take.hop;
    const auto s = juce::jlimit (first, last, (std::int64_t) lo);
    const auto e = juce::jlimit (first, last, (std::int64_t) hi);

    const auto view = processor.loadView();
    static const std::vector<gw::Phrase> noPhrases;
    const auto& phrases = view != nullptr && view->plan != nullptr ? view->plan->phrases : noPhrases;
    const auto range = snapChorus (s, e, phrases, take.hop, take.sampleRate);

    // Tested after snapping, so a very short drag still counts when it snaps out to a whole
    // phrase.
    if (range.end - range.start < (std::int64_t) (shortestChorusSeconds * take.sampleRate))
        return;

    auto copy = processor.edits;
    copy.choruses.push_back (range);
    // The new range may overlap choruses already marked.
    gw::mergeRanges (copy.choruses);
    processor.changeEdits (std::move (copy), true);
}

void TimelineView::endClick (const View& view, const juce::MouseEvent& e)
{
    const double f = hopAt ((float) e.x);
    // Locks, protects and choruses are searched by sample (p), segments by hop (f).
    const double p = f * view.hop;

    if (phraseStripPress)
    {
        // A press on the strip that hits no chorus falls through to the ordinary selection below.
        const auto chorus = std::find_if (view.choruses.begin(), view.choruses.end(), [p] (const gw::LockRange& r)
                                          { return (double) r.start <= p && p < (double) r.end; });
        if (chorus != view.choruses.end())
        {
            clearSelection();
            if (onChorusClicked)
                onChorusClicked ((int) (chorus - view.choruses.begin()));
            repaint();
            return;
        }
    }

    clearSelection();
    // A Lock range comes first, then a Protect mark if the key is held at release, and a segment
    // only when neither was hit.
    selectedLock = lastContaining (view.locks, p);
    if (selectedLock < 0 && protectHeld (e.mods))
        selectedProtect = lastContaining (view.protects, p);
    if (selectedLock < 0 && selectedProtect < 0)
    {
        const auto segment = lastContaining (view.plan->segments, f);
        if (segment >= 0)
            selectedStart = view.plan->segments[(size_t) segment].start;
    }
    notifySelectionChanged();
    repaint();
}
