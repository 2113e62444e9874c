#pragma once

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace host
{
/** One line per parameter, tab separated:
        ID  name  default  range  text of the default
    In process the default is the plain value and the range is "min .. max step s" for a
    number, the choices joined by "|" for a choice and "off|on" for a switch. A hosted binary
    reports only normalised values, so there the default is normalised and the range reads
    "normalised, N steps" (or "normalised, continuous"); VST3 hosting reports numeric IDs.
    textOfDefault, when given, writes the last column from the parameter's ID and the text the
    parameter gives (a hosted LV2's texts lack the units its bundle declares). */
using DefaultText = std::function<juce::String (const juce::String& id, const juce::String& text)>;
juce::StringArray listParameters (juce::AudioProcessor& processor, const DefaultText& textOfDefault = {});

/** A parameter and the normalised value an "id=value" on the command line asks for. */
struct Assignment
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
};

/** Reads "id=value" strictly: the parameter is matched by ID, or by name (case-insensitive)
    for hosted binaries whose IDs are numbers. A number must be written out in full, finite and
    in the parameter's range; a choice is one of its names (any case) or its number; a switch is
    on, off, 1 or 0. Anything else is refused with the accepted form in error, and nothing is set. */
bool parseAssignment (juce::AudioProcessor& processor, const juce::String& assignment, Assignment& out, juce::String& error);

/** Every --set in order; false at the first that does not parse, with its reason in error. */
bool parseAssignments (juce::AudioProcessor& processor, const juce::StringArray& assignments, std::vector<Assignment>& out,
                       juce::String& error);

/** Sets the parameter as a host would, inside a change gesture. */
void applyAssignment (const Assignment& a);

/** A plain number without trailing zeros: 55, 0.5, -50. */
juce::String plainNumber (double value);
} // namespace host
