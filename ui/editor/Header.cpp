// The header: the maker's logo, the product name and the three numbered steps (Source,
// Analyze, Review) whose labels tell the user where the work stands.

#include "ui/editor/PluginEditor.h"

#include "ui/look/Icons.h"
#include "ui/look/Logo.h"
#include "ui/look/TextPainters.h"

#include <algorithm>

namespace
{
// paintStepCircle takes these values as a plain int, and its two comparisons send anything that is
// neither done nor current to the pending colour.
enum StepLook
{
    done = 0,
    current = 1,
    pending = 2
};

void connector (juce::Graphics& g, float x, float centreY, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle ({ x, centreY - 1.0f, 16.0f, 2.0f }, 1.0f);
}
} // namespace

// Takes one snapshot for the label functions. The status is loaded once, so the branches below and
// the caller all work from the same value.
panelText::StepState GainwrightEditor::stepState() const
{
    panelText::StepState s;
    s.status = processorRef.status.load();
    s.statusText = processorRef.getStatusText();
    s.analyzedSeconds = takeFigures.analyzedSeconds;
    if (s.status == 2)
    {
        // Only the listening time needs the take itself.
        const GainwrightProcessor::FairLock::Scoped hold (processorRef.editLock);
        // These five reads share one hold of editLock, so rate, hop and frame count describe the
        // same take. The lock ends with this block, before the timeline is asked for its count.
        s.listening = processorRef.listening;
        s.newTakePending = processorRef.newTake;
        s.sampleRate = processorRef.take.sampleRate;
        s.hop = processorRef.take.hop;
        s.frames = (std::int64_t) processorRef.take.frames.size();
    }
    if (s.status == 4)
        s.reviewCount = timeline.reviewCount (0);
    return s;
}

// Any step other than 2 gets step three's label; step 1 has a fixed text in paintHeader. Each call
// builds a new state and so may wait for editLock.
juce::String GainwrightEditor::stepLabel (int step) const
{
    const auto s = stepState();
    return step == 2 ? panelText::stepTwoLabel (s) : panelText::stepThreeLabel (s);
}

// Draws a 24 px disc whose left edge is x and returns where the step's label starts, 7 px past the
// disc: x = 100 gives 131.
float GainwrightEditor::paintStepCircle (juce::Graphics& g, float x, float centreY, int step, int stepLook) const
{
    const auto& theme = look.theme;
    const float top = centreY - 12.0f;
    if (stepLook == current)
    {
        // The halo goes down before the disc, which covers its middle and leaves a 4 px ring. It
        // therefore reaches 4 px left of x.
        g.setColour (theme.colour (25, (juce::uint8) 0x2E));
        g.fillEllipse (x - 4.0f, top - 4.0f, 32.0f, 32.0f);
    }
    const int fill = stepLook == done ? 22 : stepLook == current ? 25 : 28;
    g.setColour (theme.colour (fill));
    g.fillEllipse (x, top, 24.0f, 24.0f);
    if (stepLook == done)
        drawIcon (g, "check", { x + 6.0f, top + 6.0f, 12.0f, 12.0f }, juce::Colours::white, 2.0f);
    else
        text (g, juce::String (step), { x, top, 24.0f, 24.0f }, 12.0f, juce::Colours::white,
              juce::Justification::centred, true);
    return x + 24.0f + 7.0f;
}

void GainwrightEditor::paintHeader (juce::Graphics& g)
{
    const auto& theme = look.theme;
    const float W = (float) headerPanel.getWidth(), H = (float) headerPanel.getHeight();
    const float cy = H / 2.0f;

    // At a width of 28 px or less the inset line would have no length, so it is left out.
    if (W - 14.0f > 14.0f)
    {
        g.setColour (theme.colour (3));
        g.fillRect (14.0f, H - 1.0f, W - 28.0f, 1.0f);
    }

    const float logo = gw::ui::drawFernwickLogo (g, { 16.0f, cy - 13.0f, 1.0f, 26.0f }, theme);
    text (g, "GAINWRIGHT", { logo + 30.0f, 0.0f, 200.0f, H }, 24.0f, theme.colour (5),
          juce::Justification::centredLeft, true);

    // Step 1, Source: always done; the Source button sits between its label and the connector.
    paintStepCircle (g, stepsLeft, cy, 1, done);
    // The 31 px repeat paintStepCircle's 24 + 7, since its result is not used for this step.
    // Change both together.
    text (g, "Source", { stepsLeft + 31.0f, 0.0f, textWidth ("Source", 14.0f, false) + 4.0f, H }, 14.0f,
          theme.colour (12), juce::Justification::centredLeft, false);
    // Everything further right hangs on this edge. With b = 200 the connector runs from 208 to 224
    // and the next circle starts at 232, 8 px clear on both sides.
    const float b = (float) sourceButton.getRight();
    connector (g, b + 8.0f, cy, theme.colour (9));

    // Step 2, Analyze.
    const auto state = stepState();
    const bool riding = state.status == 4;
    const float x2 = paintStepCircle (g, b + 32.0f, cy, 2, riding ? done : current);
    const auto t2 = panelText::stepTwoLabel (state);
    // Measured in the weight it is drawn in, bold unless riding, because step 3's position follows
    // from this width.
    const float w2 = textWidth (t2, 14.0f, ! riding);
    text (g, t2, { x2, 0.0f, w2 + 4.0f, H }, 14.0f, theme.colour (panelText::stepTwoColour (state.status)),
          juce::Justification::centredLeft, ! riding);
    connector (g, x2 + w2 + 8.0f, cy, theme.colour (riding ? 9 : 3));

    // Step 3, Review: cut short 12 px before the Preset button.
    const float x3 = paintStepCircle (g, x2 + w2 + 32.0f, cy, 3, riding ? current : pending);
    const float p = (float) presetButton.getX();
    // With the button at 500 and x3 at 420 the label gets 68 px; once the button is too close, the
    // width stops at zero instead of going negative.
    text (g, panelText::stepThreeLabel (state), { x3, 0.0f, std::max (0.0f, p - 12.0f - x3), H }, 14.0f,
          theme.colour (panelText::stepThreeColour (state.status, state.statusText)),
          juce::Justification::centredLeft, riding);
}
