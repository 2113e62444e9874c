#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace host
{
/** One line per parameter, tab separated:
        ID  name  default  range  text of the default
    In process the default is the plain value and the range is "min .. max step s" for a
    number, the choices joined by "|" for a choice and "off|on" for a switch. A hosted binary
    reports only normalised values, so there the default is normalised and the range reads
    "normalised, N steps" (or "normalised, continuous"); VST3 hosting reports numeric IDs. */
juce::StringArray listParameters (juce::AudioProcessor& processor);

/** Sets a parameter from "id=value": matched by ID, or by name (case-insensitive) for hosted
    binaries whose IDs are numbers. The value is a plain value or, for a choice or switch, its
    text ("Vocal", "On"). Returns false with a reason in error. */
bool setParameter (juce::AudioProcessor& processor, const juce::String& assignment, juce::String& error);

/** A plain number without trailing zeros: 55, 0.5, -50. */
juce::String plainNumber (double value);
} // namespace host
