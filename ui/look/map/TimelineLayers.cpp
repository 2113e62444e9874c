// The performance map's take layers: overview, scales, levels before and after, the moves in the
// gain lane, marks, phrases, the gain curve, drag preview, playhead and hover card.

#include "ui/look/map/TimelineView.h"

void TimelineView::paintTakeLayers (juce::Graphics&, const View&) {}
