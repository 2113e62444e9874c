#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A component whose whole drawing is a stored callback: the editor builds its panels, cards,
    header and pop-ups from it. Without a callback it draws nothing. */
class Painted : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> paintCallback;

    void paint (juce::Graphics& g) override;
};
