// The chorus page of the move panel: where the shown chorus lies, which of the marks it is, how
// far the common lift really lifts it and what chorus marks do. The Lift slider, its switch and
// the two Remove buttons stand on it as controls of their own.

#include "ui/editor/PluginEditor.h"
#include "ui/review/PageTexts.h"

#include <cmath>

void GainwrightEditor::paintChorusPage (gw::ui::PanelCanvas& canvas, const GainwrightProcessor::View& v)
{
    const int n = (int) v.choruses.size();
    if (n == 0 || ! (v.sampleRate > 0.0))
        return;

    const auto& theme = look.theme;
    const float W = (float) movePanel.getWidth(), cw = W - 28.0f;
    const auto left = juce::Justification::centredLeft;
    const int i = juce::jlimit (0, n - 1, (int) timeline.selectedChorus);
    const auto& c = v.choruses[(size_t) i];

    canvas.line ("Chorus", { 14.0f, 46.0f, cw, 22.0f }, 15.0f, theme.colour (5), left, true);
    canvas.line (pageText::chorusPosition (c, v.sampleRate, i, n), { 14.0f, 67.0f, cw, 16.0f }, 12.0f,
                 theme.colour (12), left, false);
    canvas.line ("Lift", { 14.0f, 92.0f, 40.0f, 24.0f }, 13.0f, theme.colour (12), left, false);

    // The curve may give a chorus less than the lift asked for, where its peaks would clip.
    if (v.curve != nullptr)
    {
        float limit = -1.0f;
        for (const auto& lift : v.curve->chorusLifts)
            if (lift.start == c.start)
                limit = lift.lift;
        const auto note = pageText::chorusLimitNote (v.chorusOn, v.chorusLiftDb, limit);
        if (note.isNotEmpty())
        {
            const float xl = (float) chorusLiftToggle.getRight();
            // Beside the switch there is room for a few words only: the note may take three
            // short lines between the Lift slider and the rule rather than lose its end.
            canvas.fitted (note, { xl + 2.0f, 117.0f, W - 14.0f - (xl + 2.0f), 38.0f }, 12.0f, false,
                           theme.colour (24), juce::Justification::centredRight, 3, 0.85f);
        }
    }

    canvas.horizontalRule (156.0f, 14.0f, W - 14.0f, theme.colour (3));

    const float aim = parameterValue (ids::aimMode);
    const bool aimOn = std::isfinite (aim) && std::lround (aim) > 0 && processorRef.aimValid.load();
    const float yr = (float) removeMarkButton.getY();
    canvas.fitted (pageText::chorusExplanation (aimOn), { 14.0f, 164.0f, cw, yr - 172.0f }, 12.5f, false,
                   theme.colour (12), juce::Justification::topLeft, 9, 1.0f);
}
