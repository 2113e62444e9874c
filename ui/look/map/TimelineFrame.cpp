// The performance map's layout, the frame every paint draws (title, status line, legend) and
// what it shows before a take exists (the listening screen and the first-use screen).

#include "ui/look/map/TimelineView.h"

#include "ui/look/TextPainters.h"

#include <algorithm>

TimelineView::Bands TimelineView::bandsFor (float width, float height)
{
    const float w = std::max (width - 28.0f, 0.0f);
    const float titleHeight = std::min (std::max (height, 0.0f), 34.0f);
    Bands b;
    b.title = { 14.0f, 0.0f, w, titleHeight };

    juce::Rectangle<float> rest { 14.0f, titleHeight, w, std::max (height, 0.0f) - titleHeight };
    rest.removeFromLeft (34.0f); // the gutter of the dB and gain scale labels
    b.hint = rest.removeFromBottom (22.0f);
    b.overview = rest.removeFromTop (34.0f);
    rest.removeFromTop (6.0f);
    b.ruler = rest.removeFromTop (18.0f);
    b.gain = rest.removeFromBottom (108.0f);
    rest.removeFromBottom (6.0f);
    b.phrase = rest.removeFromBottom (18.0f);
    rest.removeFromBottom (4.0f);
    b.main = rest;
    return b;
}

void TimelineView::resized()
{
    const auto b = bandsFor ((float) getWidth(), (float) getHeight());
    titleArea = b.title;
    overviewStrip = b.overview;
    timeRuler = b.ruler;
    mainArea = b.main;
    phraseStrip = b.phrase;
    gainLane = b.gain;
    hintStrip = b.hint;
}

void TimelineView::paint (juce::Graphics& g)
{
    if (theme == nullptr)
        return;
    paintFrame (g);
}

void TimelineView::paintFrame (juce::Graphics&) {}
void TimelineView::paintStatusLine (juce::Graphics&) {}
void TimelineView::paintLegend (juce::Graphics&) {}
void TimelineView::paintListening (juce::Graphics&, int) {}
void TimelineView::paintFirstUse (juce::Graphics&) {}
