// The performance map's layout, the frame every paint draws (title, status line, legend) and
// what it shows before a take exists (the listening screen and the first-use screen).

#include "ui/look/map/TimelineView.h"

#include "processor/PlatformWords.h"
#include "ui/look/TextPainters.h"

#include <algorithm>
#include <cmath>

// Splits the component into fixed bands, chooses and draws the title row, and picks what goes
// below it: the take layers, the listening screen or the first-use screen. resized stores the
// bands that painting and the mouse gestures then work from. paint draws the frame first, then
// loads the processor's view and falls back to one of the two screens when that view has no levels
// or no plan. Layout and wording are worked out by functions that take plain values (bandsFor,
// statusLineFor, legendFor, firstUseCards), and the paint methods feed them the component's state.
TimelineView::Bands TimelineView::bandsFor (float width, float height)
{
    const float w = std::max (width - 28.0f, 0.0f);
    const float titleHeight = std::min (std::max (height, 0.0f), 34.0f);
    Bands b;
    b.title = { 14.0f, 0.0f, w, titleHeight };

    // The bands are cut off `rest` one after another, and each cut takes no more than is left. In
    // a window that is too low the later bands shrink to nothing first and `main`, which gets the
    // remainder, is the first to go. At a height of 400 the title and the cuts use 250 px, so
    // `main` runs from y 92 to 242.
    juce::Rectangle<float> rest { 14.0f, titleHeight, w, std::max (height, 0.0f) - titleHeight };
    // Cut before the other bands, so they all share the same left edge, 48 px from the
    // component's, and a time has the same x in each of them.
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

TimelineView::StatusLine TimelineView::statusLineFor (int status, int hearing, bool auditionSet, bool blindTest,
                                                      const juce::String& statusText)
{
    switch (status)
    {
        case 4:
        {
            // Only in this state do hearing, audition and the blind test change the line. The two
            // lines about the original replace the text and keep colour 21, while the other two
            // replace the colour as well.
            StatusLine line { statusText, 21 };
            if (hearing == 1)
                line.text = "A/B: hearing the original, level matched";
            else if (hearing == 2)
                line.text = "Hearing the original";
            else if (hearing == 0 && auditionSet)
                line = { "Hearing without the selected move", 27 };
            // Tested last so that it overrides the lines above, which would otherwise tell the
            // listener which version is playing.
            if (blindTest)
                line = { "Blind test: which sounds better?", 27 };
            return line;
        }
        case 1:
        case 2:
        case 3: return { statusText, 27 };
        case 5:
        case 6: return { statusText, 24 };
        default: return { statusText, 13 };
    }
}

// Places the chips from right to left and returns them in that order, so the last element is the
// leftmost one; legendPill relies on this. Text widths come from `measure`, which has to use the
// font that paintLegend draws with or the gaps will be off.
std::vector<TimelineView::LegendChip> TimelineView::legendFor (juce::Rectangle<float> title,
                                                               const std::function<float (const juce::String&)>& measure)
{
    // Laid out from the right, so the legend reads original, after, lift, cut, locked, edited.
    std::vector<LegendChip> chips;
    const float cy = title.getCentreY();
    // `r` is the running left edge of what has been placed. With the title ending at 714 it starts
    // at 702; a label 36 px wide then sits at 666, its dot at 656, and the next chip ends at 640.
    float r = title.getRight() - 12.0f;

    LegendChip edited;
    edited.label = "edited";
    edited.textWidth = measure (edited.label);
    r -= edited.textWidth;
    edited.textX = r;
    r -= 12.0f;
    edited.swatch = LegendChip::dot;
    edited.swatchArea = { r + 2.0f, cy - 3.0f, 6.0f, 6.0f };
    edited.colour = 5;
    r -= 14.0f;
    chips.push_back (edited);

    struct Entry
    {
        const char* label;
        int colour, alpha;
        LegendChip::Swatch swatch;
    };
    // Listed from right to left as well. An alpha of -1 means the theme colour is used as it is,
    // and paintLegend tests for the sign.
    static const Entry entries[] = { { "locked", 15, 0x99, LegendChip::block },
                                     { "cut", 8, -1, LegendChip::block },
                                     { "lift", 6, -1, LegendChip::block },
                                     { "after", 7, -1, LegendChip::line },
                                     { "original", 13, -1, LegendChip::line } };
    for (const auto& entry : entries)
    {
        LegendChip chip;
        chip.label = entry.label;
        chip.textWidth = measure (chip.label);
        r -= chip.textWidth;
        chip.textX = r;
        // 12 px of swatch and a 4 px gap before the text.
        r -= 16.0f;
        chip.swatch = entry.swatch;
        chip.swatchArea = entry.swatch == LegendChip::line ? juce::Rectangle<float> { r, cy - 1.0f, 12.0f, 2.0f }
                                                           : juce::Rectangle<float> { r, cy - 5.0f, 12.0f, 10.0f };
        chip.colour = entry.colour;
        chip.alpha = entry.alpha;
        // The gap between chips; legendPill subtracts the same 14 px, so the two have to change
        // together.
        r -= 14.0f;
        chips.push_back (chip);
    }
    return chips;
}

juce::Rectangle<float> TimelineView::legendPill (juce::Rectangle<float> title, const std::vector<LegendChip>& chips)
{
    // The running edge stands 14 px left of the last chip's swatch.
    const float r = chips.empty() ? title.getRight() - 12.0f : chips.back().swatchArea.getX() - 14.0f;
    // The pill reaches 12 px left of the leftmost swatch, the same room the rightmost label has
    // before the title's right edge.
    return { r + 2.0f, title.getCentreY() - 11.0f, title.getRight() - r - 2.0f, 22.0f };
}

void TimelineView::paint (juce::Graphics& g)
{
    if (theme == nullptr)
        return;
    paintFrame (g);

    // One view serves the checks and the drawing, so both see the same take.
    const auto view = processor.loadView();
    if (view == nullptr || view->levels.empty() || view->plan == nullptr)
    {
        const int status = processor.status.load();
        if (status == 1 || status == 2)
            paintListening (g, status);
        else
            paintFirstUse (g);
        return;
    }
    // Has to come before the layers, which draw whatever visible range is set at that moment.
    if (fitAll)
        applyFitAll (*view);
    paintTakeLayers (g, *view);
}

void TimelineView::paintFrame (juce::Graphics& g)
{
    text (g, "Performance map", { titleArea.getX(), titleArea.getY(), 160.0f, titleArea.getHeight() }, 15.0f,
          theme->colour (5), juce::Justification::centredLeft, true);
    paintStatusLine (g);
    paintLegend (g);
}

void TimelineView::paintStatusLine (juce::Graphics& g)
{
    // A negative audition means that no move is being auditioned.
    const auto line = statusLineFor (processor.status.load(), processor.hearing.load(), processor.audition.load() >= 0,
                                     blind, processor.getStatusText());
    const auto colour = theme->colour (line.colour);
    const float cy = titleArea.getCentreY();
    g.setColour (colour);
    g.fillEllipse (titleArea.getX() + 136.0f, cy - 4.0f, 8.0f, 8.0f);
    text (g, line.text, { titleArea.getX() + 150.0f, cy - 11.0f, 286.0f, 22.0f }, 12.5f, colour,
          juce::Justification::centredLeft, true);
}

void TimelineView::paintLegend (juce::Graphics& g)
{
    // Measured at 12 px and not bold, exactly as the labels are drawn below.
    const auto chips = legendFor (titleArea, [] (const juce::String& s) { return textWidth (s, 12.0f, false); });
    for (const auto& chip : chips)
    {
        text (g, chip.label, { chip.textX, titleArea.getY(), chip.textWidth + 2.0f, titleArea.getHeight() }, 12.0f,
              theme->colour (12), juce::Justification::centredLeft, false);
        g.setColour (chip.alpha < 0 ? theme->colour (chip.colour) : theme->colour (chip.colour, (juce::uint8) chip.alpha));
        switch (chip.swatch)
        {
            case LegendChip::dot: g.fillEllipse (chip.swatchArea); break;
            case LegendChip::line: g.fillRect (chip.swatchArea); break;
            case LegendChip::block: g.fillRoundedRectangle (chip.swatchArea, 2.0f); break;
        }
    }
    g.setColour (theme->colour (3));
    g.drawRoundedRectangle (legendPill (titleArea, chips), 11.0f, 1.0f);
}

// Length of the take being recorded, 0 when there is nothing to report; listeningLine then shows
// its advice instead of a time. The frames are counted, not spanned, so hops missing from the take
// add nothing: 1000 frames of 480 samples at 48 kHz are 10 s.
double TimelineView::capturedSeconds()
{
    // Held for the flags as well as the take, so that the frame count, hop and sample rate belong
    // together.
    GainwrightProcessor::FairLock::Scoped hold (processor.editLock);
    // Testing the sample rate here also keeps the division below from dividing by zero.
    if (! processor.listening || processor.newTake || processor.take.sampleRate <= 0.0)
        return 0.0;
    return (double) processor.take.frames.size() * (double) processor.take.hop / processor.take.sampleRate;
}

juce::String TimelineView::listeningLine (double seconds)
{
    if (seconds > 0.0)
        return timeText (seconds) + " captured. Press stop in " + gw::platformWords().host + " when the part is done.";
    return "Play the whole part, or just the section you want to ride.";
}

void TimelineView::paintListening (juce::Graphics& g, int status)
{
    const float w = std::max ((float) getWidth() - 80.0f, 0.0f);
    // From a height of 120 up this is simply the middle (250 for 500); in a lower window it stays
    // at 60, so the title does not slide off the top.
    const float yc = std::max ((float) getHeight() - 120.0f, 0.0f) / 2.0f + 60.0f;
    const auto title = status == 1 ? "Ready - press play in " + gw::platformWords().host : juce::String ("Listening...");
    text (g, title, { 40.0f, yc - 40.0f, w, 32.0f }, 24.0f, theme->colour (27), juce::Justification::centred, true);
    text (g, listeningLine (capturedSeconds()), { 40.0f, yc + 6.0f, w, 24.0f }, 14.0f, theme->colour (5),
          juce::Justification::centred, false);
}

// Three equal cards with 16 px between them, centred as a group. From a width of 700 the group is
// 640 px and each card about 202.7 px; below that the group keeps 30 px free on either side.
std::vector<juce::Rectangle<float>> TimelineView::firstUseCards (float width, float height)
{
    const float cx = width / 2.0f;
    // The same 8 px offset as in paintFirstUse, whose headline and closing line are placed around
    // these cards; change both or they drift into each other.
    const float cy = height / 2.0f + 8.0f;
    const float total = std::min (640.0f, width - 60.0f);
    const float cw = (total - 32.0f) / 3.0f;
    const float x0 = cx - total / 2.0f;
    std::vector<juce::Rectangle<float>> cards;
    for (int i = 0; i < 3; ++i)
        cards.push_back ({ x0 + (float) i * (cw + 16.0f), cy - 18.0f, cw, 60.0f });
    return cards;
}

void TimelineView::paintFirstUse (juce::Graphics& g)
{
    const float cx = (float) getWidth() / 2.0f;
    // Everything hangs from this line: the headline ends at cy - 28, the cards run from cy - 18 to
    // cy + 42, and the closing line starts at cy + 52.
    const float cy = (float) getHeight() / 2.0f + 8.0f;

    // An uneven wave and the even one it becomes.
    const float y0 = cy - 74.0f;
    juce::Path uneven, even;
    // 61 points over 340 px. Both curves use the same two phases, so their peaks line up, but the
    // uneven one can swing up to 21 px from its middle and the even one no more than 5.
    for (int i = 0; i <= 60; ++i)
    {
        const float x = cx - 170.0f + 340.0f * (float) i / 60.0f;
        const float a = 0.6f * (float) i, b = 0.245f * (float) i;
        const juce::Point<float> pu { x, y0 + 13.0f * std::sin (a) + 8.0f * std::sin (b) };
        const juce::Point<float> pe { x, y0 + 3.2f * std::sin (a) + 1.8f * std::sin (b) };
        if (i == 0)
        {
            uneven.startNewSubPath (pu);
            even.startNewSubPath (pe);
        }
        else
        {
            uneven.lineTo (pu);
            even.lineTo (pe);
        }
    }
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (theme->colour (4, 0x73));
    g.strokePath (uneven, stroke);
    g.setColour (theme->colour (7));
    g.strokePath (even, stroke);

    text (g, "Balance the sound. Preserve the performance.", { cx - 250.0f, cy - 50.0f, 500.0f, 22.0f }, 15.0f,
          theme->colour (5), juce::Justification::centred, true);

    const juce::String titles[] = { "Pick the Source", "Press Analyze", "Play the part in " + gw::platformWords().host };
    static const char* const subtitles[] = { "Vocal, Bass, Guitar... at the top", "the blue button below",
                                             "press stop when it's done" };
    // titles and subtitles are indexed by card, so both need an entry for each card that
    // firstUseCards returns.
    const auto cards = firstUseCards ((float) getWidth(), (float) getHeight());
    for (size_t i = 0; i < cards.size(); ++i)
    {
        const auto card = cards[i];
        const float x = card.getX(), y = card.getY(), cw = card.getWidth();
        g.setColour (theme->colour (2));
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (theme->colour (3));
        // The half-pixel inset keeps the 1 px outline inside the fill; 59 is the card's height of
        // 60 less that pixel, so it has to follow a change in firstUseCards.
        g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, std::max (cw - 1.0f, 0.0f), 59.0f }, 8.0f, 1.0f);
        g.setColour (theme->colour (i == 1 ? 25 : 28));
        g.fillEllipse (x + 12.0f, y + 18.0f, 24.0f, 24.0f);
        text (g, juce::String ((int) i + 1), { x + 12.0f, y + 18.0f, 24.0f, 24.0f }, 12.0f, juce::Colours::white,
              juce::Justification::centred, true);
        // The cards' boxes were sized for a narrower font than some platforms' default: a line
        // that does not fit is squeezed into its box rather than cut.
        fittedText (g, titles[i], { x + 44.0f, y + 11.0f, cw - 50.0f, 18.0f }, 13.0f, theme->colour (5),
                    juce::Justification::centredLeft, true);
        fittedText (g, subtitles[i], { x + 44.0f, y + 30.0f, cw - 50.0f, 18.0f }, 12.0f, theme->colour (12),
                    juce::Justification::centredLeft, false);
    }

    text (g, "Gainwright listens to the whole part first, then rides uneven words and notes with zero latency.",
          { cx - 320.0f, cy + 52.0f, 640.0f, 18.0f }, 12.0f, theme->colour (12), juce::Justification::centred, false);
}
