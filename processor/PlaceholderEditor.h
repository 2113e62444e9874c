#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A plain window of the canvas size, shown until the real editor is in place. */
class PlaceholderEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlaceholderEditor (juce::AudioProcessor& processor);
    void paint (juce::Graphics& g) override;
};
