#include "ui/editor/PluginEditor.h"

#include "ui/look/CardFace.h"

void GainwrightEditor::paint (juce::Graphics& g)
{
    g.fillAll (look.theme.colour (0));
}

void GainwrightEditor::paintBackdrop (juce::Graphics& g)
{
    const auto& theme = look.theme;
    g.fillAll (theme.colour (0));

    // The card that frames the map and the side panel; only light themes cast a shadow.
    const juce::Rectangle<float> card (14.0f, 64.0f, 1092.0f, 334.0f);
    // The card's opaque fill covers the shadow everywhere but at its edges and rounded corners: a
    // repaint inside (a playhead's columns over the map) skips the blur.
    if (! theme.dark && gw::ui::shadowShows (g, card, 8.0f, 16))
    {
        juce::Path shape;
        shape.addRectangle (card);
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x0F), 12, { 0, 3 }).drawForPath (g, shape);
    }
    g.setColour (theme.colour (11));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (theme.colour (3));
    g.drawRoundedRectangle ({ 14.5f, 64.5f, 1091.0f, 333.0f }, 8.0f, 1.0f);
}
