#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's shared one-line text painters; every painter of the look, the map and the panels
// goes through these so that text is always a single line, shortened with an ellipsis.

/** The font every painter uses: the framework's default typeface at `height`, bold or plain. */
juce::Font paintFont (float height, bool bold);

/** Draws `s` on one line into `area` with `justification`, shortened with an ellipsis when it does
    not fit; never wraps. */
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
           juce::Colour colour, juce::Justification justification, bool bold);

/** Width of the glyph box of `s` laid out on one line (whitespace included, no width limit);
    0 for an empty string. */
float textWidth (const juce::String& s, float height, bool bold);

/** The same measurement in an explicit font. */
float textWidth (const juce::String& s, const juce::Font& font);
