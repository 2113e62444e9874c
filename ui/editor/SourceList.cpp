// The Source list: the pop-up under the header's Source button with a heading and one row per
// source. A row sets the "source" parameter and closes the list; the rows draw themselves.

#include "ui/editor/PluginEditor.h"

#include "ui/look/TextPainters.h"

#include <algorithm>

void GainwrightEditor::sourceRowClicked (int index)
{
    // A plain set, as a menu choice: the host records it as one change without a gesture.
    if (auto* parameter = processorRef.parameters.getParameter (ids::source))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    closePanels();
}

void GainwrightEditor::paintSourceList (juce::Graphics& g)
{
    const auto& theme = look.theme;
    const float W = (float) sourceList.getWidth(), H = (float) sourceList.getHeight();

    juce::Path shape;
    shape.addRectangle (6.0f, 6.0f, std::max (0.0f, W - 12.0f), std::max (0.0f, H - 12.0f));
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) (theme.dark ? 0x80 : 0x2E)), 22, { 0, 8 })
        .drawForPath (g, shape);

    const juce::Rectangle<float> card (0.5f, 0.5f, std::max (0.0f, W - 1.0f), std::max (0.0f, H - 1.0f));
    g.setColour (theme.colour (2));
    g.fillRoundedRectangle (card, 9.0f);
    g.setColour (theme.colour (3));
    g.drawRoundedRectangle (card, 9.0f, 1.0f);

    text (g, "What is on this track?", { 14.0f, 8.0f, std::max (0.0f, W - 28.0f), 22.0f }, 12.0f, theme.colour (12),
          juce::Justification::centredLeft, true);
}
