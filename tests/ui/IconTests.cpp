#include "LookTestSupport.h"

#include "ui/look/Icons.h"

#include <gtest/gtest.h>

namespace
{
using namespace lookTest;

const char* const allIcons[] = { "wave", "src0", "src1", "src2", "src3", "src4", "src5", "clear", "view",
                                 "help", "check", "chevronR", "chevron", "ride", "preserve", "undo", "redo",
                                 "range" };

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

        bool opaqueInColour = false;
        for (int y = 0; y < 48 && ! opaqueInColour; ++y)
            for (int x = 0; x < 48; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                {
                    EXPECT_TRUE (near (image.getPixelAt (x, y), colour, 1)) << name;
                    opaqueInColour = true;
                    break;
                }
        EXPECT_TRUE (opaqueInColour) << name;
    }
}

TEST (Icons, UnknownNamesDrawNothing)
{
    for (auto* name : { "Wave", "WAVE", "src6", "", "chevronL", " check" })
        EXPECT_TRUE (inkBounds (iconImage (name)).isEmpty()) << "'" << name << "'";
}

TEST (Icons, IconsDifferFromEachOther)
{
    // Each name has its own figure; aliases are only the two full waveforms.
    for (size_t i = 0; i < std::size (allIcons); ++i)
        for (size_t j = i + 1; j < std::size (allIcons); ++j)
        {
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
    EXPECT_NEAR ((double) flat.getHeight(), 0.7 * 40.0 + 2.0, 2.0) << "0.7 of the full height plus the round caps";
}

TEST (Icons, UndoAndRedoAreMirrorImages)
{
    // Redo must be undo reflected about the rectangle's vertical centre line. Drawing undo through
    // a reflection gives the reference; the rasteriser may differ by a level or two of coverage.
    for (int size : { 16, 24, 40 })
    {
        const juce::Rectangle<float> area (3.0f, 2.0f, (float) size - 6.0f, (float) size - 4.0f);
        auto redo = blank (size, size);
        auto mirroredUndo = blank (size, size);
        {
            juce::Graphics g (redo);
            drawIcon (g, "redo", area, juce::Colours::black, 1.6f);
        }
        {
            juce::Graphics g (mirroredUndo);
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
        EXPECT_FALSE (samePixels (undo, redo)) << "the figure is not symmetric itself";
        const auto u = inkBounds (undo), r = inkBounds (redo);
        EXPECT_EQ (u.getY(), r.getY());
        EXPECT_EQ (u.getHeight(), r.getHeight());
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
    g.setFont (juce::Font (9.0f));
    drawIcon (g, "help", { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::black, 1.5f);
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 9.0f);
}
} // namespace
