// The Lock and Protect pages of the move panel: what the mark is, where it lies and what it does.

#include "ui/editor/PluginEditor.h"
#include "ui/review/PageTexts.h"

void GainwrightEditor::paintMarkPage (gw::ui::PanelCanvas& canvas, const gw::LockRange& range, bool protect,
                                      double sampleRate)
{
    const auto& theme = look.theme;
    const float cw = (float) movePanel.getWidth() - 28.0f;
    const auto page = protect ? pageText::protectPage (range.review) : pageText::lockPage();

    canvas.line (page.title, { 14.0f, 46.0f, cw, 22.0f }, 15.0f, theme.colour (page.titleColour),
                 juce::Justification::centredLeft, true);
    canvas.line (pageText::rangeTimes (range, sampleRate), { 14.0f, 67.0f, cw, 16.0f }, 12.0f, theme.colour (12),
                 juce::Justification::centredLeft, false);
    canvas.fitted (page.body, { 14.0f, 90.0f, cw, page.bodyHeight }, 12.5f, false, theme.colour (5),
                   juce::Justification::topLeft, page.bodyLines, 0.0f);
}
