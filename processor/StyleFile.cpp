// STUB so that the plug-in links; replaced whole by the per-user files' own implementation.
#include "PluginProcessor.h"

juce::File GainwrightProcessor::userDir() { return {}; }
juce::File GainwrightProcessor::settingsFile() { return {}; }
juce::File GainwrightProcessor::styleFile() { return {}; }
juce::var GainwrightProcessor::readStyleJson (const juce::File&) { return juce::var (new juce::DynamicObject()); }
juce::CriticalSection& GainwrightProcessor::styleFileGuard()
{
    static juce::CriticalSection guard;
    return guard;
}
void GainwrightProcessor::refreshStyleBase() {}
void GainwrightProcessor::writeStyleIfChanged() {}
