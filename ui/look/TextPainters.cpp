/*
 * Draws and measures single lines of text and puts times, gains and segment roles into words. The
 * height-based painters and measurements share paintFont, so a width measured at a height matches
 * what is drawn at it. fittedText measures first, gets a horizontal scale from squeezeToFit and
 * leaves what still overflows to the ellipsis.
 */
#include "ui/look/TextPainters.h"

#include <cmath>

juce::Font paintFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
           juce::Colour colour, juce::Justification justification, bool bold)
{
    g.setColour (colour);
    g.setFont (paintFont (height, bold));
    g.drawText (s, area, justification, true);
}

float squeezeToFit (float naturalWidth, float boxWidth)
{
    if (! (naturalWidth > boxWidth) || ! (boxWidth > 0.0f))
        return 1.0f;
    return std::max (boxWidth / naturalWidth, minimumTextSqueeze);
}

void fittedText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, const juce::Font& font,
                 juce::Colour colour, juce::Justification justification)
{
    // Measured a hair wide, so that float rounding never tips a line squeezed to exactly the
    // box's width into the ellipsis.
    const float squeeze = squeezeToFit (textWidth (s, font) * 1.001f, area.getWidth());
    g.setColour (colour);
    // Multiplied into the font's own scale, so a font that is already narrowed stays so.
    g.setFont (squeeze < 1.0f ? font.withHorizontalScale (font.getHorizontalScale() * squeeze) : font);
    g.drawText (s, area, justification, true);
}

void fittedText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, float height,
                 juce::Colour colour, juce::Justification justification, bool bold)
{
    fittedText (g, s, area, paintFont (height, bold), colour, justification);
}

float textWidth (const juce::String& s, const juce::Font& font)
{
    if (s.isEmpty())
        return 0.0f;

    // A practically unlimited width keeps the whole string on its line, trailing blanks included.
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, s, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

float textWidth (const juce::String& s, float height, bool bold)
{
    return textWidth (s, paintFont (height, bold));
}

juce::String timeText (double seconds)
{
    // Whole tenths first: splitting off the minutes before rounding would print 59.96 s as 0:60.0.
    const double t = std::max (seconds, 0.0);
    const auto tenths = (long long) std::llround (t * 10.0);
    const auto minutes = tenths / 600;
    const auto rest = tenths - minutes * 600;
    // Padding to four characters supplies the leading zero: 65.3 s is 653 tenths, 1 minute and 53
    // left, and "5.3" becomes "05.3".
    return juce::String (minutes) + ":" + (juce::String (rest / 10) + "." + juce::String (rest % 10)).paddedLeft ('0', 4);
}

juce::String dbText (float gainDb, int)
{
    // The sign is added by hand below, so without this exit 0.04 would read "+0.0 dB". The negated
    // test sends NaN this way too.
    if (! (std::abs (gainDb) >= 0.05f))
        return "0.0 dB";
    return juce::String (gainDb > 0.0f ? "+" : "-") + juce::String (std::abs (gainDb), 1) + " dB";
}

juce::String roleLabel (int role, gw::Source source)
{
    switch (role)
    {
        case 0: return source == gw::Source::Vocal ? "Word" : "Note";
        case 1: return "Held note";
        case 2: return "Fade-out";
        case 3: return source == gw::Source::Vocal ? "Consonant / breath" : "Short sound";
        default: return {};
    }
}
