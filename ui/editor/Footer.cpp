// The footer strip behind the review and hearing controls: captions, the two group
// backgrounds, the small moves the filter hides, the position in the review list and the
// blind test's question, answer and score.

#include "ui/editor/PluginEditor.h"

#include "ui/look/TextPainters.h"

#include <algorithm>

namespace
{
constexpr float stripTop = 654.0f;

/** The rounded background that joins a group of buttons; `first` and `last` in canvas pixels. */
void groupBackground (juce::Graphics& g, const gw::ui::Theme& theme, juce::Rectangle<int> first,
                      juce::Rectangle<int> last)
{
    juce::Rectangle<int> r;
    if (first.isEmpty())
        r = last;
    else if (last.isEmpty())
        r = first;
    else
        r = first.getUnion (last);
    const auto box = r.toFloat().translated (0.0f, -stripTop).expanded (2.0f);
    g.setColour (theme.colour (2));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (theme.colour (3));
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, std::max (0.0f, box.getWidth() - 1.0f),
                            std::max (0.0f, box.getHeight() - 1.0f), 8.0f, 1.0f);
}
} // namespace

void GainwrightEditor::paintFooter (juce::Graphics& g)
{
    const auto& theme = look.theme;
    const float W = (float) footerStrip.getWidth();
    const auto line = [&] (const juce::String& s, float x, float width, int colour, juce::Justification j) {
        text (g, s, { x, 8.0f, std::max (0.0f, width), 30.0f }, 12.0f, theme.colour (colour), j, false);
    };

    g.setColour (theme.colour (3));
    g.fillRect (0.0f, 0.0f, W, 1.0f);
    line ("Review", 14.0f, 50.0f, 12, juce::Justification::centredLeft);
    groupBackground (g, theme, filterButtons.front().getBounds(), filterButtons.back().getBounds());

    const auto settings = readWindowSettings();
    const auto view = processorRef.loadView();
    const bool auditioning = processorRef.audition.load() >= 0;
    const int hidden = panelText::hiddenSmallCount (view != nullptr ? view->plan.get() : nullptr,
                                                    settings.reviewFilter, settings.showSmall);
    if (hidden > 0 && ! auditioning && ! blindOn)
        line (juce::String (hidden) + " hidden", (float) smallMovesToggle.getRight() + 2.0f, 64.0f, 12,
              juce::Justification::centredLeft);

    if (! blindOn)
        groupBackground (g, theme, hearingButtons.front().getBounds(), blindButton.getBounds());

    const float between = (float) previousButton.getRight();
    line (panelText::reviewPosition (timeline.moveIndex()), between, (float) nextButton.getX() - between, 12,
          juce::Justification::centred);

    if (! blindOn)
    {
        line (panelText::hearingCaption (auditioning), (float) hearingButtons.front().getX() - 168.0f, 156.0f,
              auditioning ? 27 : 12, juce::Justification::centredRight);
        return;
    }

    // The blind test's line runs from past "This one is better" up to Done; "Blind" captions the
    // X and Y buttons and ends before X.
    const float lineLeft = (float) blindBetter.getRight() + 10.0f;
    line (panelText::blindLine (blindRevealed, blindPick, blindPickRidden, blindRight, blindRounds), lineLeft,
          (float) blindDone.getX() - 8.0f - lineLeft, blindRevealed ? 27 : 12, juce::Justification::centredLeft);
    const float captionLeft = (float) nextButton.getRight() + 8.0f;
    line ("Blind", captionLeft, (float) blindX.getX() - 6.0f - captionLeft, 12, juce::Justification::centredRight);
}
