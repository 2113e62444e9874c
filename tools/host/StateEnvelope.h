#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The stand-in saves and loads the processor's own state (what getStateInformation returns in
    process). A hosted binary's state comes wrapped in its format's envelope: JUCE's VST3 hosting
    keeps the component state as base64 in a "VST3PluginState" XML, and LV2 hosting keeps a
    Turtle state whose JUCE property "StateString" holds the processor state as base64. These
    convert between the two, so one saved project plays in process and through either binary. */
namespace host
{
/** The processor state inside a hosted binary's state; empty when none is found. */
juce::MemoryBlock unwrapState (const juce::String& formatName, const juce::MemoryBlock& envelope);

/** The hosted binary's state envelope carrying the processor state; empty on failure.
    current is the binary's own state now, used as the template. */
juce::MemoryBlock wrapState (const juce::String& formatName, const juce::MemoryBlock& current,
                             const juce::MemoryBlock& processorState);
} // namespace host
