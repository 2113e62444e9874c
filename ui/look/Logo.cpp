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
} // namespace

float drawFernwickLogo (juce::Graphics& g, juce::Rectangle<float> area, const Theme& theme)
{
    const auto& image = theme.dark ? img12() : img14();
    if (! image.isValid() || image.getHeight() <= 0)
        return 0.0f;

    const float width = logoHeight * (float) image.getWidth() / (float) image.getHeight();

    // Images take the opacity of the context's current colour; the logo must look the same
    // whatever colour the painter drew with before, and leave that colour as it was.
    juce::Graphics::ScopedSaveState keepState (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> (area.getX(), area.getY(), width, logoHeight));
    return width;
}
} // namespace gw::ui
