// The Analyze row: between the Analyze button and Undo / Redo, one sentence that says what to do
// next or what is being heard. The button's click is wired with the header's controls.

#include "ui/editor/PluginEditor.h"

#include "ui/look/TextPainters.h"

juce::String GainwrightEditor::analyzeSentenceNow() const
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
    return panelText::analyzeSentence (s);
}

void GainwrightEditor::followAnalyzeSentence()
{
    // The sentence follows what is heard and the take's counts as well as the status; the
    // hearing buttons, Hear without and the decisions change it without a status change.
    const auto now = analyzeSentenceNow();
    if (now != analyzeSentenceShown)
    {
        analyzeSentenceShown = now;
        analyzeRow.repaint();
    }
}

void GainwrightEditor::paintAnalyzeRow (juce::Graphics& g)
{
    g.setColour (look.theme.colour (12));
    g.setFont (paintFont (14.0f, false));
    const int width = juce::jmax (0, undoButton.getX() - 318);
    g.drawFittedText (analyzeSentenceNow(), { 302, 0, width, analyzeRow.getHeight() },
                      juce::Justification::centredLeft, 2, 0.9f);
}
