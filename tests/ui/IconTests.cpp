/*
 * Checks the icon drawing function by rendering icons into small blank images and reading the
 * pixels back. Most tests go through one helper that draws an icon 4 pixels inside a square image,
 * so lines that overhang the icon's rectangle stay visible. The checks range from broad ones (ink
 * present, right colour, inside the bounds, no two figures alike) to exact ones: a table of points
 * that each figure must cover or leave empty, and a pixel comparison of undo and redo as
 * reflections. One test covers what the caller sees afterwards, namely that its font is unchanged.
 */
#include "LookTestSupport.h"

#include "ui/look/Icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace lookTest;

// The order matters in one place: "wave" must come before "src1", because the comparison of pairs
// looks for the alias in that order.
const char* const allIcons[] = { "wave", "src0", "src1", "src2", "src3", "src4", "src5", "clear", "view",
                                 "help", "check", "chevronR", "chevron", "ride", "preserve", "undo", "redo",
                                 "range" };

// At the default size of 48 the icon's rectangle runs from 4 to 44, which makes it 40 pixels wide
// and high.
juce::Image iconImage (const juce::String& name, int size = 48, juce::Colour colour = juce::Colours::black,
                       float stroke = 2.0f)
{
    auto image = blank (size, size);
    juce::Graphics g (image);
    drawIcon (g, name, { 4.0f, 4.0f, (float) size - 8.0f, (float) size - 8.0f }, colour, stroke);
    return image;
}

TEST (Icons, EveryNamedIconDrawsInsideItsRectangleInItsColour)
{
    const auto colour = juce::Colour (0xFF2060C0);
    for (auto* name : allIcons)
    {
        const auto image = iconImage (name, 48, colour);
        const auto ink = inkBounds (image);
        EXPECT_FALSE (ink.isEmpty()) << name;
        // Lines may overhang the rectangle by half their width (and the clef's dots a little more).
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 48, 48).reduced (1).contains (ink)) << name;

        // Looks for the first fully opaque pixel and compares that one. Edge pixels are only
        // partly covered, so their colour is less exact after blending.
        bool opaqueInColour = false;
        for (int y = 0; y < 48 && ! opaqueInColour; ++y)
            for (int x = 0; x < 48; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                {
                    EXPECT_TRUE (near (image.getPixelAt (x, y), colour, 1)) << name;
                    opaqueInColour = true;
                    // Leaves the current row only; the flag in the outer loop's condition ends the
                    // search.
                    break;
                }
        EXPECT_TRUE (opaqueInColour) << name;
    }
}

TEST (Icons, UnknownNamesDrawNothing)
{
    // The names cover wrong case, a number one past the last source, an empty string, a direction
    // that does not exist and a leading space, so matching must be exact and untrimmed.
    for (auto* name : { "Wave", "WAVE", "src6", "", "chevronL", " check" })
        EXPECT_TRUE (inkBounds (iconImage (name)).isEmpty()) << "'" << name << "'";
}

TEST (Icons, IconsDifferFromEachOther)
{
    // Each name has its own figure; aliases are only the two full waveforms.
    for (size_t i = 0; i < std::size (allIcons); ++i)
        for (size_t j = i + 1; j < std::size (allIcons); ++j)
        {
            // For this pair the images must be identical, and for every other pair they must
            // differ. The 18 names make 153 pairs.
            const bool aliases = juce::String (allIcons[i]) == "wave" && juce::String (allIcons[j]) == "src1";
            EXPECT_EQ (samePixels (iconImage (allIcons[i]), iconImage (allIcons[j])), aliases)
                << allIcons[i] << " vs " << allIcons[j];
        }
}

TEST (Icons, GeneralWaveformIsFlatterThanTheFullOne)
{
    const auto full = inkBounds (iconImage ("wave"));
    const auto flat = inkBounds (iconImage ("src0"));
    EXPECT_EQ (full.getWidth(), flat.getWidth());
    EXPECT_LT (flat.getHeight(), full.getHeight());
    // The rectangle is 40 high, so 0.7 of it is 28, and a stroke of 2 adds 1 at each end: 30, give
    // or take 2.
    EXPECT_NEAR ((double) flat.getHeight(), 0.7 * 40.0 + 2.0, 2.0) << "0.7 of the full height plus the round caps";
}

TEST (Icons, UndoAndRedoAreMirrorImages)
{
    // Redo must be undo reflected about the rectangle's vertical centre line. Drawing undo through
    // a reflection gives the reference; the rasteriser may differ by a level or two of coverage.
    for (int size : { 16, 24, 40 })
    {
        // The centre line falls at 3 + (size - 6) / 2 = size / 2. The reflection therefore maps
        // whole pixels onto whole pixels, and the two images can be compared directly.
        const juce::Rectangle<float> area (3.0f, 2.0f, (float) size - 6.0f, (float) size - 4.0f);
        auto redo = blank (size, size);
        auto mirroredUndo = blank (size, size);
        {
            juce::Graphics g (redo);
            drawIcon (g, "redo", area, juce::Colours::black, 1.6f);
        }
        {
            juce::Graphics g (mirroredUndo);
            // Scaling x by -1 about the centre line sends x to size - x and leaves y alone.
            g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, area.getCentreX(), 0.0f));
            drawIcon (g, "undo", area, juce::Colours::black, 1.6f);
        }
        int worst = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                worst = juce::jmax (worst, std::abs ((int) redo.getPixelAt (x, y).getAlpha()
                                                     - (int) mirroredUndo.getPixelAt (x, y).getAlpha()));
        EXPECT_LE (worst, 3) << "size " << size;

        auto undo = blank (size, size);
        {
            juce::Graphics g (undo);
            drawIcon (g, "undo", area, juce::Colours::black, 1.6f);
        }
        // Guards the comparison above: a figure that is its own mirror image would pass it even if
        // redo were drawn without any reflection.
        EXPECT_FALSE (samePixels (undo, redo)) << "the figure is not symmetric itself";
        const auto u = inkBounds (undo), r = inkBounds (redo);
        EXPECT_EQ (u.getY(), r.getY());
        EXPECT_EQ (u.getHeight(), r.getHeight());
        // Compares undo's gap at the left edge of the area, x = 3, with redo's gap at the right
        // edge, x = size - 3.
        EXPECT_NEAR (u.getX() - 3, size - 3 - r.getRight(), 1) << "ink mirrored about the centre line";
    }
}

TEST (Icons, StrokeWidthThickensTheLines)
{
    auto inkCount = [] (float stroke) { return inkIn (iconImage ("range", 48, juce::Colours::black, stroke), { 0, 0, 48, 48 }); };
    EXPECT_GT (inkCount (3.0f), inkCount (1.0f));
}

TEST (Icons, HelpIconLeavesTheCallersFontAlone)
{
    auto image = blank (40, 40);
    juce::Graphics g (image);
    // An unusual height is set first, so a font left behind by the icon would show up as a
    // different number.
    g.setFont (juce::Font (9.0f));
    drawIcon (g, "help", { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::black, 1.5f);
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 9.0f);
}

TEST (Icons, FiguresPassThroughTheirDefiningPoints)
{
    // Points as fractions of the 40-pixel icon rectangle at (4, 4): "on" points lie on a line or
    // inside a filled shape of the figure, "off" points lie at least three pixels from all of it.
    struct P { float a, b; };
    // The off points matter as much as the on points: without them a solid block would pass.
    struct Case { const char* name; std::vector<P> on, off; };
    // The rows for undo and redo mirror each other, each a being 1 minus the other's: 0.22 and
    // 0.78, 0.845 and 0.155. Move a point in one and the other must follow. The figure of src1 is
    // covered by "wave", which draws the same pixels.
    const Case cases[] = {
        { "wave", { { 0.5f, 0.05f }, { 0.08f, 0.5f }, { 0.92f, 0.5f } }, { { 0.08f, 0.3f }, { 0.92f, 0.33f } } },
        { "src0", { { 0.5f, 0.2f }, { 0.29f, 0.5f } }, { { 0.5f, 0.1f }, { 0.29f, 0.12f } } },
        { "src2", { { 0.24f, 0.43f }, { 0.87f, 0.27f }, { 0.87f, 0.55f }, { 0.15f, 0.95f } }, { { 0.87f, 0.41f }, { 0.5f, 0.95f } } },
        { "src3", { { 0.08f, 0.7f }, { 0.64f, 0.36f }, { 0.86f, 0.16f } }, { { 0.26f, 0.72f }, { 0.86f, 0.6f } } },
        { "src4", { { 0.28f, 0.3f }, { 0.28f, 0.75f }, { 0.06f, 0.5f } }, { { 0.17f, 0.3f }, { 0.17f, 0.75f } } },
        { "src5", { { 0.275f, 0.15f }, { 0.725f, 0.85f }, { 0.05f, 0.5f } }, { { 0.275f, 0.85f }, { 0.725f, 0.15f } } },
        { "clear", { { 0.5f, 0.14f }, { 0.86f, 0.5f }, { 0.14f, 0.5f } }, { { 0.5f, 0.86f }, { 0.5f, 0.5f } } },
        { "view", { { 0.5f, 0.5f }, { 0.04f, 0.5f }, { 0.96f, 0.5f }, { 0.5f, 0.225f }, { 0.5f, 0.775f } }, { { 0.5f, 0.08f }, { 0.5f, 0.92f } } },
        { "check", { { 0.42f, 0.74f }, { 0.84f, 0.26f }, { 0.3f, 0.63f } }, { { 0.42f, 0.3f }, { 0.2f, 0.85f } } },
        { "chevronR", { { 0.66f, 0.5f }, { 0.38f, 0.2f }, { 0.38f, 0.8f } }, { { 0.5f, 0.5f }, { 0.2f, 0.5f } } },
        { "chevron", { { 0.5f, 0.66f }, { 0.2f, 0.38f }, { 0.8f, 0.38f } }, { { 0.5f, 0.5f }, { 0.5f, 0.85f } } },
        { "ride", { { 0.1f, 0.5f }, { 0.32f, 0.1f }, { 0.48f, 0.9f }, { 0.62f, 0.3f }, { 0.9f, 0.5f } }, { { 0.32f, 0.9f }, { 0.48f, 0.1f } } },
        { "preserve", { { 0.36f, 0.64f }, { 0.92f, 0.08f }, { 0.1f, 0.9f } }, { { 0.1f, 0.1f }, { 0.9f, 0.9f } } },
        { "undo", { { 0.22f, 0.4f }, { 0.845f, 0.62f }, { 0.4f, 0.84f }, { 0.4f, 0.2f }, { 0.4f, 0.6f } }, { { 0.15f, 0.84f }, { 0.8f, 0.15f } } },
        { "redo", { { 0.78f, 0.4f }, { 0.155f, 0.62f }, { 0.6f, 0.84f }, { 0.6f, 0.2f }, { 0.6f, 0.6f } }, { { 0.85f, 0.84f }, { 0.2f, 0.15f } } },
        { "range", { { 0.5f, 0.5f }, { 0.24f, 0.28f }, { 0.76f, 0.72f } }, { { 0.24f, 0.5f }, { 0.76f, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        const auto image = iconImage (c.name);
        // Picks the pixel that contains the point: { 0.5, 0.05 } gives x = 4 + 20 = 24 and y = 4 +
        // 2 = 6.
        auto alphaAt = [&] (P p) { return image.getPixelAt ((int) std::floor (4.0f + 40.0f * p.a), (int) std::floor (4.0f + 40.0f * p.b)).getAlpha(); };
        // Any coverage is enough here, because a thin line may fill only part of a pixel; the off
        // points must be completely empty.
        for (auto p : c.on)
            EXPECT_GT (alphaAt (p), 0) << c.name << " should pass through (" << p.a << ", " << p.b << ")";
        for (auto p : c.off)
            EXPECT_EQ (alphaAt (p), 0) << c.name << " should leave (" << p.a << ", " << p.b << ") empty";
    }
}
} // namespace
