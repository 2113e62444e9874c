/*
 * Checks how text is measured, shortened and squeezed. The painting tests draw into a blank image
 * through a RecordingContext, then judge the recorded glyphs for content, height and line, and the
 * inked pixels for the space really covered. textWidth() supplies the natural widths from which
 * the boxes and expected positions are worked out, so its own tests come first. squeezeToFit() is
 * tested with bare numbers, and fittedText() for the same limits as they appear on the image.
 */
#include "LookTestSupport.h"

#include "ui/look/TextPainters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lookTest;

TEST (TextWidth, EmptyIsZeroAndBlanksCount)
{
    EXPECT_EQ (textWidth ("", 13.0f, true), 0.0f);
    EXPECT_EQ (textWidth ("", 24.0f, false), 0.0f);

    const float word = textWidth ("Keep", 13.0f, true);
    EXPECT_GT (word, 0.0f);
    EXPECT_GT (textWidth ("Keep  ", 13.0f, true), word) << "trailing blanks are part of the width";
    EXPECT_GT (textWidth (" ", 13.0f, false), 0.0f) << "a lone blank has a width";
}

TEST (TextWidth, GrowsWithHeightAndWeightAndHasNoLimit)
{
    const juce::String s ("GAINWRIGHT");
    EXPECT_GT (textWidth (s, 24.0f, true), textWidth (s, 12.0f, true));
    // Greater or equal, since a typeface whose bold letters are no wider than the regular ones is
    // allowed.
    EXPECT_GE (textWidth (s, 14.0f, true), textWidth (s, 14.0f, false));

    // A very long line is measured whole, never cut at some width.
    const auto longLine = juce::String::repeatedString ("wide words ", 400);
    // Each copy ends in a blank, which counts towards the width, so the copies add up. Half a
    // pixel is allowed per copy, 200 in all.
    EXPECT_NEAR (textWidth (longLine, 12.0f, false), 400.0f * textWidth ("wide words ", 12.0f, false),
                 400.0f * 0.5f);
}

TEST (TextPainter, NarrowRectangleShortensWithEllipsisOnOneLine)
{
    const juce::String s ("Analyze the whole part before riding it");
    const float height = 13.0f;
    const auto font = paintFont (height, false);

    // The image is larger than the rectangle on every side, so text that ran past the edge or onto
    // a second line would leave ink that can be seen.
    auto image = blank (200, 60);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        text (g, s, { 10.0f, 10.0f, 60.0f, 20.0f }, height, juce::Colours::red, juce::Justification::centredLeft,
              false);
    }

    const auto& glyphs = context.glyphs;
    // Room for one letter and three dots; it also keeps size() - 3 below from wrapping round, as
    // the size is unsigned.
    ASSERT_GE (glyphs.size(), 4u);
    // The limit is the 33 characters that aren't blanks, so leaving out the blanks alone can't
    // pass for a shortened line.
    EXPECT_LT (glyphs.size(), (size_t) s.removeCharacters (" ").length()) << "the line was shortened";

    const int period = firstGlyphOf (".", font);
    for (size_t i = glyphs.size() - 3; i < glyphs.size(); ++i)
        EXPECT_EQ (glyphs[i].glyph, period) << "the line ends in an ellipsis";

    for (const auto& gl : glyphs)
    {
        EXPECT_FLOAT_EQ (gl.y, glyphs.front().y) << "never wrapped onto a second line";
        EXPECT_EQ (gl.colour, juce::Colours::red);
        EXPECT_FLOAT_EQ (gl.fontHeight, height);
        EXPECT_FALSE (gl.bold);
    }

    const auto ink = inkBounds (image);
    EXPECT_GE (ink.getX(), 10);
    // The rectangle ends at x 70; one more pixel is allowed for a partly covered edge.
    EXPECT_LE (ink.getRight(), 10 + 60 + 1) << "the shortened line stays inside its rectangle";
}

TEST (TextPainter, FittingTextIsDrawnWholeWithItsJustification)
{
    const juce::String s ("Keep");
    auto image = blank (200, 40);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        text (g, s, { 0.0f, 0.0f, 200.0f, 40.0f }, 14.0f, juce::Colours::black, juce::Justification::centredRight,
              true);
    }
    ASSERT_EQ (context.glyphs.size(), 4u);
    EXPECT_TRUE (context.glyphs.front().bold);

    const float width = textWidth (s, 14.0f, true);
    // The text has to end at x 200, so its first glyph starts one text width before that.
    EXPECT_NEAR (context.glyphs.front().x, 200.0f - width, 1.0f) << "right-aligned at the rectangle's edge";
}

TEST (TextSqueeze, FitsTheBoxDownToTheNarrowestSqueeze)
{
    struct Case { float natural, box, scale; };
    const Case cases[] = {
        { 50.0f, 100.0f, 1.0f },  // fits: never widened
        { 100.0f, 100.0f, 1.0f }, // exactly fits
        { 100.0f, 80.0f, 0.8f },  // squeezed just enough
        { 100.0f, 70.0f, 0.7f },  // the narrowest squeeze
        { 100.0f, 50.0f, 0.7f },  // too wide even then: the ellipsis shortens the rest
        { 0.0f, 30.0f, 1.0f },    // empty text
        { 40.0f, 0.0f, 1.0f },    // no room at all: left to the ellipsis
        { 40.0f, -5.0f, 1.0f },
    };
    // The scale is box / natural, held between 0.7 and 1: 80 / 100 gives 0.8, while 50 / 100 is
    // raised to 0.7. A box of zero or less gives 1, not the lower limit.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (squeezeToFit (c.natural, c.box), c.scale) << c.natural << " into " << c.box;
    // The table writes 0.7 out as a number, so a change of the constant needs its rows changed
    // too.
    EXPECT_FLOAT_EQ (minimumTextSqueeze, 0.7f);
}

TEST (TextPainter, FittedTextSqueezesALineThatIsSlightlyTooWide)
{
    const juce::String s ("Vocal, Bass, Guitar... at the top");
    const float natural = textWidth (s, 12.0f, false);
    // 0.85 lies above the 0.7 limit, so squeezing alone is enough and no letter may be lost.
    const float box = natural * 0.85f;
    // Wide enough for the line at its natural width from x 10, so a missing squeeze shows as ink
    // beyond the box and isn't clipped away.
    auto image = blank ((int) natural + 40, 30);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        fittedText (g, s, { 10.0f, 0.0f, box, 30.0f }, 12.0f, juce::Colours::black, juce::Justification::centredLeft,
                    false);
    }
    EXPECT_TRUE (drewText (context.glyphs, s, 12.0f, false)) << "drawn whole, at its height, no ellipsis";
    const auto ink = inkBounds (image);
    EXPECT_GE (ink.getX(), 10);
    EXPECT_LE (ink.getRight(), (int) std::ceil (10.0f + box) + 1) << "inside its box";
    // A line always squeezed to 0.7 would end near 10 + 0.7 * natural and fail here.
    EXPECT_GT (ink.getRight(), (int) (10.0f + 0.75f * natural)) << "squeezed no more than needed";

    // Far too wide: squeezed as far as allowed, then shortened with an ellipsis.
    auto narrow = blank ((int) natural + 40, 30);
    RecordingContext shortened (narrow);
    {
        juce::Graphics g (shortened);
        fittedText (g, s, { 10.0f, 0.0f, natural * 0.4f, 30.0f }, 12.0f, juce::Colours::black,
                    juce::Justification::centredLeft, false);
    }
    // Glyphs are counted instead of looking for dots, because the text has three dots of its own.
    // At 0.7 the line is still wider than the 0.4 box, so letters have to go.
    EXPECT_LT (shortened.glyphs.size(), (size_t) s.removeCharacters (" ").length());
    EXPECT_LE (inkBounds (narrow).getRight(), (int) std::ceil (10.0f + natural * 0.4f) + 1);
}
} // namespace
