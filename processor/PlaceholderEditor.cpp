/*
 * Opens a window of 1120 by 700 and fills it with white.
 */
#include "PlaceholderEditor.h"

PlaceholderEditor::PlaceholderEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
{
    setSize (1120, 700);
}

void PlaceholderEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
