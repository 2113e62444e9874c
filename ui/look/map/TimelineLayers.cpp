// The performance map's take layers: overview, scales, levels before and after, the moves in the
// gain lane, marks, phrases, the gain curve, drag preview, playhead and hover card.

#include "ui/look/map/TimelineView.h"

#include "ui/look/map/TakeLayers.h"

void TimelineView::paintTakeLayers (juce::Graphics& g, const View& view)
{
    // paint() has already fitted the range to the take when the whole take is shown.
    gw::ui::map::paintTakeLayers (g, *this, view);
}
