/*
 * Paints from back to front: shadow, fill, then border, so the fill covers the shadow beneath it.
 */
#include "ui/editor/PopupCard.h"

#include <algorithm>

void paintPopupCard (juce::Graphics& g, const gw::ui::Theme& theme, float w, float h)
{
    juce::Path shape;
    shape.addRectangle (juce::Rectangle<int> (6, 6, (int) std::max (0.0f, w - 12.0f), (int) std::max (0.0f, h - 12.0f)).toFloat());
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) (theme.dark ? 0x80 : 0x2E)), 22, { 0, 8 })
        .drawForPath (g, shape);

    // The half-pixel inset centres the one-pixel border within the outermost pixels, keeping it
    // inside the bounds.
    const juce::Rectangle<float> card (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
    g.setColour (theme.colour (2));
    g.fillRoundedRectangle (card, 9.0f);
    g.setColour (theme.colour (3));
    g.drawRoundedRectangle (card, 9.0f, 1.0f);
}
