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

    // A parameter is either a control port, "[ ... lv2:symbol "ID" ; ... units:unit units:pc ; ... ]",
    // which JUCE's hosting names "sym:ID", or a patch property, a block "plug:ID\n\ta lv2:Parameter
    // ;\n ... .\n", which it names "des:" + the property's URI.
    const auto unitOf = [] (const juce::String& line) {
        return line.fromFirstOccurrenceOf ("units:unit units:", false, false)
            .upToFirstOccurrenceOf (" ", false, false)
            .upToFirstOccurrenceOf (";", false, false)
            .trim();
    };
    auto lines = juce::StringArray::fromLines (ttl);
    juce::String property, port;
    for (const auto& line : lines)
    {
        if (line.startsWith ("plug:"))
            property = line.substring (5).trim();
        else if (line.isEmpty())
            property.clear();
        if (line.trim().startsWith ("]"))
            port.clear();
        else if (line.contains ("lv2:symbol \""))
            port = line.fromFirstOccurrenceOf ("lv2:symbol \"", false, false).upToFirstOccurrenceOf ("\"", false, false);

        if (! line.contains ("units:unit units:"))
            continue;
        if (property.isNotEmpty())
            units["des:" + plug + property] = unitOf (line);
        else if (port.isNotEmpty())
            units["sym:" + port] = unitOf (line);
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
