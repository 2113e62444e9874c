/*
 * Runs a five-step tour that dims the window, leaves one part of it clear and explains that part
 * in a bubble. showTour is the entry point: it sets tourStep, where -1 means closed, then has
 * layoutTour work out the spotlight, bubble and button places. paintTour draws from those stored
 * rectangles, so they have to be laid out again whenever the controls they are taken from move.
 */
#include "ui/editor/PluginEditor.h"

#include "ui/editor/TourLayout.h"
#include "ui/look/TextPainters.h"

#include "processor/PlatformWords.h"

#include <cmath>

const char* const GainwrightEditor::tourTitle[5] = { "Source", "Analyze", "The map", "This take", "Hearing" };

juce::String GainwrightEditor::tourText (int step)
{
    const auto& words = gw::platformWords();
    // Clamped, so a step out of range still yields a text: -1 reads as 0, and 7 as 4, the default
    // case.
    switch (juce::jlimit (0, 4, step))
    {
        case 0: return "Tell Gainwright what is on the track. It judges a vocal differently from a bass or a synth.";
        case 1:
            return "Press Analyze, then play the part in " + words.host + " and press stop. Gainwright listens to the "
                   "whole part before it moves anything.";
        case 2:
            return "Every move is a block: lifts above the line, cuts below. Click one to see why. Drag to lock, "
                   + words.protectDrag + " to protect, drag the phrase strip to mark a chorus.";
        case 3:
            return "The numbers for the whole take. Point at Largest move to see it on the map; the rows with an arrow "
                   "open their page.";
        default:
            return "Compare Ridden with Matched A/B (same loudness) or the Original. Blind hides which one you hear.";
    }
}

namespace
{
/** The step's text wrapped at `width` in the framework's default 13-point plain font. */
juce::TextLayout tourTextLayout (int step, float width, juce::Colour colour)
{
    // Shared by measuring and painting, so the height the bubble is sized for comes from the same
    // font and wrapping as the drawn text.
    juce::AttributedString text (GainwrightEditor::tourText (step));
    text.setFont (juce::Font (13.0f, juce::Font::plain));
    text.setColour (colour);
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout;
}
} // namespace

void GainwrightEditor::showTour (int step)
{
    // A step past either end, such as -1 or 5, closes the tour.
    if (step < 0 || step > 4)
    {
        tourStep = -1;
        tourOverlay.setVisible (false);
        return;
    }

    // Only when the tour opens, not between steps. Panels and the guide card go first, and the
    // inspector is placed again, before layoutTour reads any bounds.
    if (tourStep < 0)
    {
        closePanels();
        if (guideCard.isVisible())
        {
            moreButton.setToggleState (false, juce::dontSendNotification);
            guideCard.setVisible (false);
            placeInspector();
        }
    }

    tourStep = step;
    const juce::String next = step == 4 ? "Done" : "Next";
    if (tourNext.getButtonText() != next)
        tourNext.setButtonText (next);
    tourBack.setVisible (step != 0);
    // Needs tourStep already set, since it returns at once while the step is negative.
    layoutTour();
    tourOverlay.setVisible (true);
    tourOverlay.toFront (false);
    tourOverlay.repaint();
}

void GainwrightEditor::layoutTour()
{
    if (tourStep < 0)
        return;

    juce::Rectangle<int> spot;
    switch (tourStep)
    {
        case 0:
        {
            const int left = (int) stepsLeft;
            // The width is chosen so that the right edge falls at left - 8 + presetX - left - 6,
            // 14 pixels short of the preset button.
            spot = { left - 8, sourceButton.getY() - 6, presetButton.getX() - left - 6, sourceButton.getHeight() + 12 };
            break;
        }
        case 1: spot = tourLayout::grown (analyzeButton.getBounds(), 6); break;
        case 2: spot = tourLayout::grown (timeline.getBounds(), 4); break;
        case 3: spot = tourLayout::grown (takePanel.getBounds(), 4); break;
        default: spot = tourLayout::hearingSpotlight (hearingButtons[0].getBounds(), blindButton.getBounds()); break;
    }
    tourSpotlight = spot;

    // Rounded up, so a fractional text height does not cost the last line its bottom pixels.
    const int t = (int) std::ceil (tourTextLayout (tourStep, (float) tourLayout::textWidth, look.theme.colour (5)).getHeight());
    const auto placement = tourLayout::place (spot, t);
    tourBubble = placement.bubble;
    tourNotNow.setBounds (placement.notNow);
    tourNever.setBounds (placement.never);
    tourBack.setBounds (placement.back);
    tourNext.setBounds (placement.next);
}

void GainwrightEditor::paintTour (juce::Graphics& g)
{
    if (tourStep < 0)
        return;
    const auto& theme = look.theme;
    const auto spot = tourSpotlight.toFloat();

    juce::Path dim;
    dim.addRectangle (tourOverlay.getLocalBounds().toFloat());
    dim.addRoundedRectangle (spot, 10.0f);
    // With even-odd filling, the area inside both shapes counts as outside, which leaves the
    // spotlight undimmed.
    dim.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0x8C0A0E14));
    g.fillPath (dim);

    g.setColour (theme.colour (25));
    g.drawRoundedRectangle (spot, 10.0f, 2.0f);

    const auto bubble = tourBubble.toFloat();
    juce::Path bubblePath;
    bubblePath.addRoundedRectangle (bubble, 12.0f);
    // Drawn before the bubble's fill, which then covers the part of the shadow beneath it.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) (theme.dark ? 0x8C : 0x47)), 26, { 0, 10 })
        .drawForPath (g, bubblePath);
    g.setColour (theme.colour (2));
    g.fillPath (bubblePath);
    g.setColour (theme.colour (3));
    // The half-pixel inset puts the one-pixel outline on whole pixels; the fixed 379 fits a bubble
    // 380 wide.
    g.drawRoundedRectangle (bubble.getX() + 0.5f, bubble.getY() + 0.5f, 379.0f, bubble.getHeight() - 1.0f, 12.0f, 1.0f);

    const float bx = bubble.getX(), by = bubble.getY();
    text (g, tourLayout::counterLine (tourStep), { bx + 16.0f, by + 14.0f, 200.0f, 16.0f }, 12.0f, theme.colour (12),
          juce::Justification::centredLeft, true);
    const int index = juce::jlimit (0, 4, tourStep);
    text (g, tourLayout::titleLine (tourStep, tourTitle[index]), { bx + 16.0f, by + 34.0f, bubble.getWidth() - 32.0f, 24.0f },
          16.0f, theme.colour (5), juce::Justification::centredLeft, true);

    // This width has to equal tourLayout::textWidth, which layoutTour measured with; otherwise the
    // text could wrap into more lines than the bubble has room for.
    const auto layout = tourTextLayout (tourStep, bubble.getWidth() - 32.0f, theme.colour (5));
    layout.draw (g, { bx + 16.0f, by + 64.0f, bubble.getWidth() - 32.0f, layout.getHeight() + 2.0f });
}
