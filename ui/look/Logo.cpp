#include "ui/look/Logo.h"

namespace gw::ui
{
namespace
{
// Decoded once each and kept for the life of the process; static initialisation is thread-safe.
const juce::Image& img12()
{
    static const juce::Image image = juce::ImageFileFormat::loadFrom (logo::logo12Png, (size_t) logo::logo12PngSize);
    return image;
}

const juce::Image& img14()
{
    static const juce::Image image = juce::ImageFileFormat::loadFrom (logo::logo14Png, (size_t) logo::logo14PngSize);
    return image;
}

constexpr float logoHeight = 26.0f;

const juce::Image& imageFor (const Theme& theme)
{
    return theme.dark ? img12() : img14();
}
} // namespace

float fernwickLogoWidth (const Theme& theme)
{
    const auto& image = imageFor (theme);
    if (! image.isValid() || image.getHeight() <= 0)
        return 0.0f;
    return logoHeight * (float) image.getWidth() / (float) image.getHeight();
}

float drawFernwickLogo (juce::Graphics& g, juce::Rectangle<float> area, const Theme& theme)
{
    const float width = fernwickLogoWidth (theme);
    if (width <= 0.0f)
        return 0.0f;
    const auto& image = imageFor (theme);

    // Images take the opacity of the context's current colour; the logo must look the same
    // whatever colour the painter drew with before, and leave that colour as it was.
    juce::Graphics::ScopedSaveState keepState (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> (area.getX(), area.getY(), width, logoHeight));
    return width;
}
} // namespace gw::ui
