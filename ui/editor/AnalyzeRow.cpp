// The Analyze row: between the Analyze button and Undo / Redo, one sentence that says what to do
// next or what is being heard. The button's click is wired with the header's controls.

#include "ui/editor/PluginEditor.h"

#include "ui/look/TextPainters.h"

void GainwrightEditor::paintAnalyzeRow (juce::Graphics& g)
{
    panelText::SentenceState s;
    s.status = processorRef.status.load();
    s.statusText = processorRef.getStatusText();
    s.blindOn = blindOn;
    s.auditionPos = processorRef.audition.load();
    s.hearingMode = processorRef.hearing.load();
    s.liftCount = takeFigures.liftCount;
    s.cutCount = takeFigures.cutCount;
    s.moveCount = takeFigures.moveCount;

    g.setColour (look.theme.colour (12));
    g.setFont (paintFont (14.0f, false));
    const int width = juce::jmax (0, undoButton.getX() - 318);
    g.drawFittedText (panelText::analyzeSentence (s), { 302, 0, width, analyzeRow.getHeight() },
                      juce::Justification::centredLeft, 2, 0.9f);
}
