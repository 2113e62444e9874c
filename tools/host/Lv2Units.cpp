#include "Lv2Units.h"

#include "processor/Parameters.h"

namespace host
{
std::map<juce::String, juce::String> lv2UnitsOfBundle (const juce::File& bundle)
{
    std::map<juce::String, juce::String> units;
    const auto ttl = bundle.getChildFile ("dsp.ttl").loadFileAsString();

    // "@prefix plug:  <URI:> ." names the parameters' namespace.
    const int prefixAt = ttl.indexOf ("@prefix plug:");
    if (prefixAt < 0)
        return units;
    const int open = ttl.indexOfChar (prefixAt, '<');
    const int close = ttl.indexOfChar (open, '>');
    if (open < 0 || close < 0)
        return units;
    const auto plug = ttl.substring (open + 1, close);

    // Each parameter is a block "plug:ID\n\ta lv2:Parameter ;\n ... .\n".
    auto lines = juce::StringArray::fromLines (ttl);
    juce::String current;
    for (const auto& line : lines)
    {
        if (line.startsWith ("plug:"))
            current = line.substring (5).trim();
        else if (line.isEmpty())
            current.clear();
        else if (current.isNotEmpty() && line.contains ("units:unit units:"))
            units["des:" + plug + current] = line.fromFirstOccurrenceOf ("units:unit units:", false, false)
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
