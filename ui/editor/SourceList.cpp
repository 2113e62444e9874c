// The Source list: the pop-up under the header's Source button with a heading and one row per
// source. A row sets the "source" parameter and closes the list; the rows draw themselves.

#include "ui/editor/PluginEditor.h"

#include "ui/editor/PopupCard.h"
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

    paintPopupCard (g, theme, W, H);

    text (g, "What is on this track?", { 14.0f, 8.0f, std::max (0.0f, W - 28.0f), 22.0f }, 12.0f, theme.colour (12),
          juce::Justification::centredLeft, true);
}
