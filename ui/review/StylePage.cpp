// The Your style page of the move panel: how many choices from how many songs the learned style
// stands on, and for every kind with enough choices how much of its moves the user keeps.

#include "ui/editor/PluginEditor.h"
#include "ui/review/PageTexts.h"

void GainwrightEditor::paintStylePage (gw::ui::PanelCanvas& canvas)
{
    bool styleOn = false;
    gw::StyleStats pairs {};
    int songs = 0;
    {
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        styleOn = processorRef.edits.styleOn;
        pairs = processorRef.edits.styleBase;
        songs = processorRef.edits.styleSongs;
    }

    // This take counts as a song once it taught something.
    const auto view = processorRef.loadView();
    const auto* plan = view != nullptr ? view->plan.get() : nullptr;
    if (plan != nullptr)
    {
        pairs = pageText::summedStyle (pairs, plan->style);
        if (pageText::countSum (plan->style) > 0)
            ++songs;
    }

    const auto& theme = look.theme;
    const float W = (float) movePanel.getWidth(), cw = W - 28.0f;
    const auto left = juce::Justification::centredLeft;

    canvas.line ("Your style", { 14.0f, 46.0f, cw, 22.0f }, 15.0f, theme.colour (5), left, true);
    // The summary before anything is learned is wider than the panel: squeezed, not cut off.
    canvas.fitted (pageText::styleSummary (pageText::countSum (pairs), songs), { 14.0f, 67.0f, cw, 16.0f }, 12.0f,
                   false, theme.colour (12), left, 1, 0.8f);

    if (plan != nullptr && styleOn && plan->styledMoves > 0)
    {
        const float xu = (float) useMyStyleToggle.getRight();
        // Beside the switch: two short lines rather than a cut-off one.
        canvas.fitted (pageText::styleFollowers (plan->styledMoves), { xu + 4.0f, 90.0f, W - 18.0f - xu, 28.0f },
                       12.0f, false, theme.colour (12), juce::Justification::centredRight, 2, 0.9f);
    }

    canvas.horizontalRule (122.0f, 14.0f, W - 14.0f, theme.colour (3));

    const auto items = pageText::styleItems (pairs);
    const float resetTop = (float) resetStyleButton.getY();
    const int n = (int) items.size();
    const int shown = pageText::styleRowsShown (resetTop, n);
    for (int j = 0; j < shown; ++j)
    {
        const auto& item = items[(size_t) j];
        const float y = 127.0f + 28.0f * (float) j;
        canvas.fitted (item.name, { 14.0f, y, cw - 56.0f, 15.0f }, 12.5f, true, theme.colour (5), left, 1, 0.8f);
        canvas.line (item.detail, { 14.0f, y + 14.0f, cw - 56.0f, 14.0f }, 12.0f, theme.colour (12), left, false);
        canvas.line (item.percent, { W - 70.0f, y, 56.0f, 28.0f }, 15.0f, theme.colour (item.accent ? 27 : 12),
                     juce::Justification::centredRight, true);
    }

    const float y = 127.0f + 28.0f * (float) shown;
    if (n > shown)
        canvas.line (pageText::styleOverflow (n - shown), { 14.0f, y, cw, 14.0f }, 12.0f, theme.colour (12), left,
                     false);

    const auto footer = pageText::styleFooter (shown, y, resetTop);
    const auto colour = theme.colour (shown > 0 ? 12 : 5);
    if (footer.oneLine)
        canvas.fitted (footer.text, { 14.0f, resetTop - 26.0f + 4.0f, cw, 18.0f }, 12.0f, false, colour,
                       juce::Justification::topLeft, 1, 0.9f);
    else
        canvas.fitted (footer.text, { 14.0f, y + 8.0f, cw, 66.0f }, 12.0f, false, colour, juce::Justification::topLeft,
                       4, 0.9f);
}
