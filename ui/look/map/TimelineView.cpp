// The performance map's model: its review lists, stepping through them, and the visible range
// (fit-all, re-centring, wheel zoom and scroll).

#include "ui/look/map/TimelineView.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::size_t largestListLength = 10;

// Limits for one zoom step, in hops of visible width. The wheel handler fits the range to the take
// afterwards, so a short take caps the width well below the upper limit.
constexpr double minZoomHops = 20.0;
constexpr double maxZoomHops = 10000000.0;

// A decision with a nonzero decisionFromSplit does not count as an edit, even though it differs
// from keep.
bool isUserEdited (const gw::Segment& s) { return s.decision != gw::decisionKeep && s.decisionFromSplit == 0; }

bool passesFilter (const gw::Segment& s, int filter)
{
    const bool move = gw::isMove (s);
    switch (filter)
    {
        // Accepts every move here; reviewList does the ranking and the cut to ten once the whole
        // list is known.
        case TimelineView::filterLargest: return move;
        case TimelineView::filterUnsure: return move && gw::reviewConfidence (s) < gw::unsureBelow;
        case TimelineView::filterEdited: return isUserEdited (s);
        case TimelineView::filterSlips: return move && s.levelSlip != 0;
        default: return true;
    }
}

// Small moves drop out while the switch is off, but one whose decision is no longer keep stays
// listed. The edited filter ignores the switch altogether.
bool hiddenAsSmall (const gw::Segment& s, int filter, bool showSmall)
{
    return filter != TimelineView::filterEdited && gw::isSmallMove (s) && ! showSmall && s.decision == gw::decisionKeep;
}

/** Position of the last entry that starts at `start`, or -1. */
int lastIndexOf (const std::vector<const gw::Segment*>& list, std::int64_t start)
{
    for (int i = (int) list.size(); --i >= 0;)
        if (list[(size_t) i]->start == start)
            return i;
    return -1;
}
} // namespace

TimelineView::TimelineView (GainwrightProcessor& p) : processor (p) {}

TimelineView::~TimelineView()
{
    similarMoves.clear();
    glowMoves.clear();
    onChorusClicked = nullptr;
    onSelectionChanged = nullptr;
}

TimelineView::ReviewSettings TimelineView::reviewSettings() const
{
    const GainwrightProcessor::FairLock::Scoped hold (processor.editLock);
    return { (int) processor.reviewFilter, processor.showSmall };
}

std::vector<const gw::Segment*> TimelineView::reviewList (const View& view, int filter) const
{
    std::vector<const gw::Segment*> list;
    if (view.plan == nullptr)
        return list;

    const auto settings = reviewSettings();
    if (filter < 0)
        filter = settings.filter;
    // A stored setting or an argument outside the enum falls back to the full list instead of
    // giving an empty one.
    if (filter < filterAll || filter > filterSlips)
        filter = filterAll;

    for (const auto& s : view.plan->segments)
    {
        // A segment that is not a move still gets through when the user edited it, so the all and
        // edited filters can list it.
        if (! gw::isMove (s) && ! isUserEdited (s))
            continue;
        if (passesFilter (s, filter) && ! hiddenAsSmall (s, filter, settings.showSmall))
            list.push_back (&s);
    }

    if (filter == filterLargest)
    {
        // Size counts, not direction: -4 dB ranks ahead of +3 dB. The stable sort leaves equal
        // sizes in plan order, so stepping through the list is repeatable.
        std::stable_sort (list.begin(), list.end(), [] (const gw::Segment* a, const gw::Segment* b)
                          { return std::abs (a->suggestedDb) > std::abs (b->suggestedDb); });
        if (list.size() > largestListLength)
            list.resize (largestListLength);
    }
    return list;
}

int TimelineView::reviewCount (int filter) const
{
    const auto view = processor.loadView();
    return view == nullptr ? 0 : (int) reviewList (*view, filter).size();
}

std::int64_t TimelineView::moveIndex() const
{
    const auto view = processor.loadView();
    if (view == nullptr)
        return 0;
    const auto list = reviewList (*view, -1);
    if (list.empty())
        return 0;
    // With five entries and the third selected this gives 5 in the upper half and 3 in the lower.
    // An unlisted selection makes lastIndexOf return -1, which becomes 0.
    return ((std::int64_t) list.size() << 32) | (std::int64_t) (lastIndexOf (list, selectedStart) + 1);
}

void TimelineView::selectAdjacent (int step)
{
    const auto view = processor.loadView();
    if (view == nullptr)
        return;
    const auto list = reviewList (*view, -1);
    if (list.empty())
        return;

    const int n = (int) list.size();
    const int at = lastIndexOf (list, selectedStart);
    const gw::Segment* next = nullptr;

    if (at >= 0)
        next = list[(size_t) ((at + step + n) % n)];
    else if (reviewSettings().filter == filterLargest)
        next = step > 0 ? list.front() : list.back();
    else if (step > 0)
    {
        // The selection is not in the list, so go to the first entry that starts after it, or wrap
        // to the front. With nothing selected, -1 lies before any start from 0 up.
        for (auto* s : list)
            if (s->start > selectedStart)
            {
                next = s;
                break;
            }
        if (next == nullptr)
            next = list.front();
    }
    else
    {
        // Searches backwards for the closest earlier entry. Without a selection the first one
        // tried, the last in the list, is taken.
        for (int i = n; --i >= 0 && next == nullptr;)
            if (list[(size_t) i]->start < selectedStart || selectedStart < 0)
                next = list[(size_t) i];
        if (next == nullptr)
            next = list.back();
    }

    selectedStart = next->start;
    selectedLock = -1;
    selectedProtect = -1;

    // Bring a fitted range up to date before the test below; a stale range could make the segment
    // look out of view and switch fitAll off.
    if (fitAll && ! view->levels.empty())
        applyFitAll (*view);

    if ((double) next->start < viewStart || (double) next->end > viewEnd)
    {
        // The width is kept and the segment's middle is centred: a range of 0 to 100 and a segment
        // of 200 to 220 give 160 to 260.
        fitAll = false;
        const double w = viewEnd - viewStart;
        viewStart = 0.5 * (double) (next->start + next->end) - 0.5 * w;
        viewEnd = viewStart + w;
    }

    notifySelectionChanged();
    repaint();
}

bool TimelineView::takeExtent (const View& view, double& first, double& last)
{
    if (view.levels.empty())
        return false;
    first = (double) view.levels.front().hopIndex;
    last = (double) view.levels.back().hopIndex + 1.0;
    return true;
}

void TimelineView::applyFitAll (const View& view)
{
    double first = 0.0, last = 0.0;
    if (! takeExtent (view, first, last))
        return;
    // 1.5 % of the take on either side, but at least 10 hops: 1000 hops get 15, while 400 hops get
    // 10.
    const double margin = std::max (10.0, 0.015 * (last - first));
    viewStart = first - margin;
    viewEnd = last + margin;
}

double TimelineView::hopAt (float x) const
{
    return viewStart + (double) (x - mainArea.getX()) / std::max ((double) mainArea.getWidth(), 1.0) * (viewEnd - viewStart);
}

float TimelineView::xOfHop (double h) const
{
    const double span = std::max (viewEnd - viewStart, 1.0e-9);
    return mainArea.getX() + (float) ((h - viewStart) / span * (double) mainArea.getWidth());
}

void TimelineView::centreViewAt (float x)
{
    const auto view = processor.loadView();
    double first = 0.0, last = 0.0;
    if (view == nullptr || ! takeExtent (*view, first, last))
        return;

    const double extent = last - first;
    const double w = viewEnd - viewStart;
    // The whole take is already in view, so re-centring would just push part of it out.
    if (fitAll && w >= extent)
        return;

    const double t = (double) (x - overviewStrip.getX()) / std::max ((double) overviewStrip.getWidth(), 1.0);
    const double centre = first + t * extent;
    fitAll = false;
    viewStart = centre - 0.5 * w;
    viewEnd = viewStart + w;
    repaint();
}

void TimelineView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto view = processor.loadView();
    double first = 0.0, last = 0.0;
    if (view == nullptr || ! takeExtent (*view, first, last))
        return;
    // While fitAll is set, painting refits the range and would undo this scroll or zoom.
    fitAll = false;

    const double w = viewEnd - viewStart;
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) || e.mods.isShiftDown())
    {
        // Shift with a plain vertical wheel leaves deltaX at zero, so deltaY drives the scroll
        // instead.
        const double delta = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
        const double shift = w * delta * -0.5;
        viewStart += shift;
        viewEnd += shift;
    }
    else
    {
        // Must be read before viewStart changes, since hopAt maps through the current range.
        const double anchor = hopAt ((float) e.x);
        // A deltaY of 0.25 scales the width by 0.8, so 1000 hops become 800; a negative deltaY
        // widens the range.
        const double width = juce::jlimit (minZoomHops, maxZoomHops, w * std::pow (0.8, 4.0 * wheel.deltaY));
        // Keeps the hop under the pointer in place: with start 0, anchor 300 and width 1000 to
        // 800, the start becomes 60, and 240 of 800 is still 30 % across.
        viewStart = anchor - (anchor - viewStart) * width / w;
        viewEnd = viewStart + width;
    }

    // Keep the range on the take: at most the take with its margins, never past them.
    const double extent = last - first;
    const double margin = std::max (20.0, 0.05 * extent);
    const double widest = extent + 2.0 * margin;
    if (viewEnd - viewStart > widest)
    {
        const double centre = 0.5 * (viewStart + viewEnd);
        viewStart = centre - 0.5 * widest;
        viewEnd = centre + 0.5 * widest;
    }
    // Taken after the narrowing above. As it is no wider than the take with both margins, shifting
    // the range off one edge cannot push it past the other.
    const double width = viewEnd - viewStart;
    if (viewStart < first - margin)
    {
        viewStart = first - margin;
        viewEnd = viewStart + width;
    }
    if (viewEnd > last + margin)
    {
        viewEnd = last + margin;
        viewStart = viewEnd - width;
    }
    repaint();
}

void TimelineView::mouseDoubleClick (const juce::MouseEvent&)
{
    // Setting the flag is enough, because the range is refitted on the next paint.
    fitAll = true;
    repaint();
}

void TimelineView::clearSelection()
{
    selectedStart = -1;
    selectedLock = -1;
    selectedProtect = -1;
}

void TimelineView::notifySelectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged();
}
