/*
 * Reads the parameter units out of an LV2 bundle's dsp.ttl and uses them to replace a hosted bare
 * number with the linked processor's own percent or decibel text.
 */
#include "Lv2Units.h"

#include "processor/Parameters.h"

namespace host
{
std::map<juce::String, juce::String> lv2UnitsOfBundle (const juce::File& bundle)
{
    std::map<juce::String, juce::String> units;
    // A missing or unreadable file loads as an empty string, so the map stays empty and no unit is
    // known for the bundle.
    const auto ttl = bundle.getChildFile ("dsp.ttl").loadFileAsString();

    // Each parameter is a control port, "[ ... lv2:symbol "ID" ; ... units:unit units:pc ; ... ]",
    // which JUCE's hosting names "sym:ID".
    juce::String port;
    for (const auto& line : juce::StringArray::fromLines (ttl))
    {
        // Closing the port here keeps a later unit from being filed under the previous symbol;
        // within a port, the symbol line must come before the unit line.
        if (line.trim().startsWith ("]"))
            port.clear();
        else if (line.contains ("lv2:symbol \""))
            port = line.fromFirstOccurrenceOf ("lv2:symbol \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        else if (port.isNotEmpty() && line.contains ("units:unit units:"))
            units["sym:" + port] = line.fromFirstOccurrenceOf ("units:unit units:", false, false)
                                       .upToFirstOccurrenceOf (" ", false, false)
                                       .upToFirstOccurrenceOf (";", false, false)
                                       .trim();
    }
    return units;
}

juce::String textWithUnit (const juce::String& unit, float plainValue, const juce::String& hostedText)
{
    if (unit == "pc")
        return percentText (plainValue, 1024);
    if (unit == "db")
        return decibelText (plainValue, 1024);
    return hostedText;
}
} // namespace host
