// STUB so that the plug-in links; replaced whole by the project state's own implementation.
#include "PluginProcessor.h"

void GainwrightProcessor::getStateInformation (juce::MemoryBlock&) {}
void GainwrightProcessor::setStateInformation (const void*, int) {}
