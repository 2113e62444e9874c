/*
 * Hands all painting to a stored callback and skips an empty one.
 */
#include "ui/look/Painted.h"

void Painted::paint (juce::Graphics& g)
{
    if (paintCallback)
        paintCallback (g);
}
