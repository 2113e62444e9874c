#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace host
{
/** The units an LV2 bundle's description gives its parameters (`units:unit units:pc` or
    `units:db` in dsp.ttl), keyed by the parameter IDs JUCE's LV2 hosting reports ("sym:" + the
    control port's symbol). JUCE's hosting shows a bare number and drops the unit. */
std::map<juce::String, juce::String> lv2UnitsOfBundle (const juce::File& bundle);

/** A plain value written as the processor writes it for that unit (the percent and decibel
    texts of the linked processor); other units, or none, leave the hosted text. */
juce::String textWithUnit (const juce::String& unit, float plainValue, const juce::String& hostedText);
} // namespace host
