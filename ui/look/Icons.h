#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws the named line icon into `area` in `colour`; lines are `stroke` wide with curved joints
    and rounded ends. Names: "wave", "src0" ... "src5", "clear", "view", "help", "check",
    "chevronR", "chevron", "ride", "preserve", "undo", "redo", "range". Any other name, the empty
    one included, draws nothing. */
void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
               juce::Colour colour, float stroke);
