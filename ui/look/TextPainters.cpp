#include "ui/look/TextPainters.h"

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
