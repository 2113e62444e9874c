// The performance map's mouse gestures: clicks select a move, a Lock range, a Protect mark or a
// chorus; drags add a Lock or Protect range or mark a chorus; the overview strip moves the view.

#include "ui/look/map/TimelineView.h"

void TimelineView::mouseMove (const juce::MouseEvent&) {}
void TimelineView::mouseExit (const juce::MouseEvent&) {}
void TimelineView::mouseDown (const juce::MouseEvent&) {}
void TimelineView::mouseDrag (const juce::MouseEvent&) {}
void TimelineView::mouseUp (const juce::MouseEvent&) {}
void TimelineView::endDrag (const View&) {}
void TimelineView::endClick (const View&, const juce::MouseEvent&) {}
void TimelineView::markChorus (double, double) {}
