#pragma once

#include <juce_core/juce_core.h>

namespace host
{
/** Reads a saved project state (--state-in); an empty file is refused, since no state is empty. */
bool readStateFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error);

/** Why a state block is not a Gainwright project, as far as its wrapping tells: not in the
    framework's binary XML wrapper, or a document of another kind. Empty when it looks like one
    (the processor may still refuse a damaged or cut-short document). */
juce::String stateProblem (const juce::MemoryBlock& data);

/** The message for a state the processor refused, giving `why` (found by stateProblem if empty). */
juce::String refusedStateMessage (const juce::String& path, const juce::MemoryBlock& data, juce::String why = {});
} // namespace host
