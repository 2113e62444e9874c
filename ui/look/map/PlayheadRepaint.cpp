// The playhead's own repaint: two narrow columns a poll instead of the whole map, and none while
// it is drawn where it was.

#include "ui/look/map/TimelineView.h"

#include "ui/look/map/TakeLayers.h"

#include <cmath>

namespace
{
/** Half the width the playhead covers: its 10 px marker, the 1.5 px line, a pixel for rounding. */
constexpr float playheadHalfWidth = 7.0f;
} // namespace

bool TimelineView::playheadSpots (std::int64_t position, PlayheadSpot& spot) const
{
    const auto view = processor.loadView();
    double first = 0.0, last = 0.0;
    if (view == nullptr || view->hop <= 0 || ! takeExtent (*view, first, last))
        return false;
    const double h = (double) position / (double) view->hop;
    const double span = std::max (1.0, last - first);
    spot.line = xOfHop (h);
    spot.tick = overviewStrip.getX() + (float) ((h - first) / span * (double) overviewStrip.getWidth());
    return true;
}

void TimelineView::repaintPlayhead (std::int64_t from, std::int64_t to)
{
    const float top = timeRuler.getY(), bottom = gainLane.getBottom();
    for (const std::int64_t position : { from, to })
    {
        PlayheadSpot spot;
        if (! playheadSpots (position, spot))
        {
            repaint();
            return;
        }
        const float x = spot.line;
        if (std::isfinite (x) && x > -playheadHalfWidth && x < (float) getWidth() + playheadHalfWidth)
            repaint (juce::Rectangle<float> (x - playheadHalfWidth, top, 2.0f * playheadHalfWidth, bottom - top)
                         .getSmallestIntegerContainer());

        const float px = spot.tick;
        if (std::isfinite (px) && px >= overviewStrip.getX() - 2.0f && px <= overviewStrip.getRight() + 2.0f)
            repaint (juce::Rectangle<float> (px - 2.0f, overviewStrip.getY(), 4.0f, overviewStrip.getHeight())
                         .getSmallestIntegerContainer());
    }
}

bool TimelineView::playheadMovesOnScreen (std::int64_t from, std::int64_t to) const
{
    PlayheadSpot a, b;
    if (! playheadSpots (from, a) || ! playheadSpots (to, b))
        return true;
    using gw::ui::map::overviewTickX;
    using gw::ui::map::playheadLineX;
    // Not finite (a View without levels yet): the paint decides, so repaint.
    if (! std::isfinite (a.line) || ! std::isfinite (b.line) || ! std::isfinite (a.tick) || ! std::isfinite (b.tick))
        return true;
    return playheadLineX (a.line) != playheadLineX (b.line) || overviewTickX (a.tick) != overviewTickX (b.tick);
}

const TimelineView::TakeSummary& TimelineView::takeSummary (const View& view, double first, double span, int cols) const
{
    // While the kept View lives its address cannot be taken by another, so the address tells.
    const auto kept = summary.of.lock();
    if (kept.get() == &view && summary.first == first && summary.span == span && summary.cols == cols)
        return summary;

    const auto current = processor.loadView();
    summary.of = current.get() == &view ? current : std::shared_ptr<const View>();
    summary.first = first;
    summary.span = span;
    summary.cols = cols;
    summary.highestDb = gw::ui::map::highestLevel (view);
    summary.overview = gw::ui::map::overviewColumns (view.levels, first, span, cols);
    return summary;
}
