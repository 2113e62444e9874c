#pragma once

#include "engine/Settings.h"

#include <juce_graphics/juce_graphics.h>

// The window's shared one-line text painters; every painter of the look, the map and the panels
// goes through these so that text is always a single line, shortened with an ellipsis.

/** The font every painter uses: the framework's default typeface at `height`, bold or plain. */
juce::Font paintFont (float height, bool bold);

/** Draws `s` on one line into `area` with `justification`, shortened with an ellipsis when it does
    not fit; never wraps. */
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
           juce::Colour colour, juce::Justification justification, bool bold);

/** How far sideways a fitted line may be squeezed before it is shortened with an ellipsis. */
constexpr float minimumTextSqueeze = 0.7f;

/** The horizontal scale that fits a line `naturalWidth` wide into `boxWidth`: 1 when it fits
    (and when either width is not positive), else the squeeze that makes it fit, but never
    below minimumTextSqueeze. */
float squeezeToFit (float naturalWidth, float boxWidth);

/** Like `text`, for boxes sized for a narrower font than the platform's: a line too wide for
    `area` is first squeezed sideways (squeezeToFit) at its own height, and only shortened with
    an ellipsis when even the narrowest squeeze does not fit. */
void fittedText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, const juce::Font& font,
                 juce::Colour colour, juce::Justification justification);

/** The same in the painters' font of `height`, bold or plain. */
void fittedText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
                 juce::Colour colour, juce::Justification justification, bool bold);

/** Width of the glyph box of `s` laid out on one line (whitespace included, no width limit);
    0 for an empty string. */
float textWidth (const juce::String& s, float height, bool bold);

/** The same measurement in an explicit font. */
float textWidth (const juce::String& s, const juce::Font& font);

/** A time in seconds as "m:ss.s"; negative input counts as 0. The seconds are rounded to tenths
    before the minutes are split off, so 59.96 s reads "1:00.0", never "0:60.0". */
juce::String timeText (double seconds);

/** A gain as "+x.x dB" or "-x.x dB" (ASCII hyphen-minus); "0.0 dB" when under 0.05 dB in size.
    The integer is not used. */
juce::String dbText (float gainDb, int unused = 0);

/** The kind of a segment in words for its role (0 word or note, 1 held note, 2 fade-out,
    3 consonant or breath) and the take's source; empty for any other role. */
juce::String roleLabel (int role, gw::Source source);
