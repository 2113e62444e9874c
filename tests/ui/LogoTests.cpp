/*
 * Checks the embedded logo artwork and the code that draws and measures it, once for each of the
 * two themes. Decoded images give the pixel sizes, and those sizes give the widths expected of
 * drawing 26 px high. The drawing tests paint into blank images through a juce::Graphics and then
 * read the pixels back, so position, extent and opacity are judged from the result. The measuring
 * function must agree exactly with the width the drawing function returns.
 */
#include "LookTestSupport.h"

#include "ui/look/Logo.h"

#include <gtest/gtest.h>

namespace
{
using namespace lookTest;

// The tests rely on the order of themes(): index 0 must be the light theme and index 1 the dark
// one, or the expected widths change places.
const gw::ui::Theme& light() { return gw::ui::themes()[0]; }
const gw::ui::Theme& dark() { return gw::ui::themes()[1]; }

TEST (Logo, EmbeddedImagesHaveTheirSizes)
{
    const auto dark12 = juce::ImageFileFormat::loadFrom (gw::ui::logo::logo12Png, (size_t) gw::ui::logo::logo12PngSize);
    const auto light14 = juce::ImageFileFormat::loadFrom (gw::ui::logo::logo14Png, (size_t) gw::ui::logo::logo14PngSize);
    // An invalid image has no size to compare, so the test stops here. The sizes checked below are
    // the ratios the drawing tests use.
    ASSERT_TRUE (dark12.isValid());
    ASSERT_TRUE (light14.isValid());
    EXPECT_EQ (dark12.getWidth(), 526);
    EXPECT_EQ (dark12.getHeight(), 120);
    EXPECT_EQ (light14.getWidth(), 599);
    EXPECT_EQ (light14.getHeight(), 120);
}

/** Mean brightness of the logo's opaque pixels. */
double inkBrightness (const juce::Image& image)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (auto c = image.getPixelAt (x, y); c.getAlpha() > 200)
            {
                sum += c.getPerceivedBrightness();
                ++n;
            }
    // Minus one lies outside the brightness range of 0 to 1 and avoids a division by zero when no
    // pixel passes the alpha limit.
    return n > 0 ? sum / n : -1.0;
}

TEST (Logo, DarkThemeArtworkIsLightAndLightThemeArtworkIsDark)
{
    const auto dark12 = juce::ImageFileFormat::loadFrom (gw::ui::logo::logo12Png, (size_t) gw::ui::logo::logo12PngSize);
    const auto light14 = juce::ImageFileFormat::loadFrom (gw::ui::logo::logo14Png, (size_t) gw::ui::logo::logo14PngSize);
    EXPECT_GT (inkBrightness (dark12), 0.6);
    EXPECT_LT (inkBrightness (light14), 0.4);
}

TEST (Logo, DrawnTwentySixHighAtTheTopLeftAndReturnsItsWidth)
{
    struct Case { const gw::ui::Theme& theme; double width; };
    // Width follows from the height: 26 * 599 / 120 is about 129.78 and 26 * 526 / 120 about
    // 113.97. The 26.0 keeps the sum out of integer division.
    for (const auto& c : { Case { light(), 26.0 * 599 / 120 }, Case { dark(), 26.0 * 526 / 120 } })
    {
        auto image = blank (200, 60);
        float width = 0.0f;
        {
            juce::Graphics g (image);
            width = gw::ui::drawFernwickLogo (g, { 16.0f, 15.0f, 10.0f, 10.0f }, c.theme);
        }
        EXPECT_NEAR (width, c.width, 1e-3) << c.theme.name;

        const auto ink = inkBounds (image);
        EXPECT_GE (ink.getX(), 16) << c.theme.name;
        EXPECT_GE (ink.getY(), 15) << c.theme.name;
        // The extra pixel here and on the right edge allows for antialiasing where the scaled logo
        // ends between pixels.
        EXPECT_LE (ink.getBottom(), 15 + 26 + 1) << c.theme.name;
        EXPECT_LE (ink.getRight(), 16 + (int) std::ceil (width) + 1) << c.theme.name << ": the rectangle's size does not matter";
        EXPECT_GT (ink.getWidth(), (int) (0.8 * width)) << c.theme.name;
    }

    // Drawn into a 1 x 1 scratch image it only measures.
    auto scratch = blank (1, 1);
    juce::Graphics g (scratch);
    EXPECT_NEAR (gw::ui::drawFernwickLogo (g, {}, light()), 129.8, 0.05);
    EXPECT_NEAR (gw::ui::drawFernwickLogo (g, {}, dark()), 113.9, 0.1);
}

TEST (Logo, ItsWidthIsKnownWithoutDrawingAndMatchesTheDrawnOne)
{
    struct Case { const gw::ui::Theme& theme; double width; };
    for (const auto& c : { Case { light(), 26.0 * 599 / 120 }, Case { dark(), 26.0 * 526 / 120 } })
    {
        EXPECT_NEAR (gw::ui::fernwickLogoWidth (c.theme), c.width, 1e-3) << c.theme.name;
        auto scratch = blank (1, 1);
        juce::Graphics g (scratch);
        // Compared without tolerance: both functions must arrive at the very same float, so a
        // layout may use either one.
        EXPECT_EQ (gw::ui::fernwickLogoWidth (c.theme), gw::ui::drawFernwickLogo (g, {}, c.theme)) << c.theme.name;
    }
    EXPECT_GT (gw::ui::fernwickLogoWidth (light()), gw::ui::fernwickLogoWidth (dark()) + 10.0f)
        << "the header's steps move with the theme";
}

TEST (Logo, DrawnOpaqueWhateverColourWasSetBefore)
{
    for (const auto* theme : { &light(), &dark() })
    {
        auto reference = blank (160, 40);
        {
            juce::Graphics g (reference);
            gw::ui::drawFernwickLogo (g, { 4.0f, 4.0f, 1.0f, 1.0f }, *theme);
        }
        auto afterFaintColour = blank (160, 40);
        {
            juce::Graphics g (afterFaintColour);
            // Graphics draws images with the opacity of the current colour, so this faint red
            // would fade a logo that doesn't set its own.
            g.setColour (juce::Colours::red.withAlpha ((juce::uint8) 0x20));
            gw::ui::drawFernwickLogo (g, { 4.0f, 4.0f, 1.0f, 1.0f }, *theme);
            // The logo starts at (4, 4), so this corner pixel shows just the colour the painter
            // holds after the call.
            g.fillRect (0, 0, 1, 1);
        }
        EXPECT_EQ (afterFaintColour.getPixelAt (0, 0), juce::Colours::red.withAlpha ((juce::uint8) 0x20))
            << theme->name << ": the painter's colour is left as it was";

        int opaque = 0, differing = 0;
        // Columns start at 1 to leave out the corner pixel, which was filled in one image and not
        // in the other.
        for (int y = 0; y < 40; ++y)
            for (int x = 1; x < 160; ++x)
            {
                differing += afterFaintColour.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
                opaque += reference.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << theme->name << ": the logo is drawn at full opacity";
        // Two empty images would also match, so some fully opaque pixels are required.
        EXPECT_GT (opaque, 50) << theme->name;
    }
}
} // namespace
