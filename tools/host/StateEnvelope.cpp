#include "StateEnvelope.h"

#include <cstring>

namespace host
{
namespace
{
// JUCE's LV2 wrapper stores the state under the plug-in URI followed by this.
const char* const lv2StateKey = "StateString>";

/** Start and end (exclusive) of the text of the string literal that follows the LV2 state key. */
bool findLv2Literal (const juce::String& turtle, int& start, int& end)
{
    const int key = turtle.indexOf (lv2StateKey);
    if (key < 0)
        return false;
    const int quote = turtle.indexOfChar (key, '"');
    if (quote < 0)
        return false;
    const bool longString = turtle.substring (quote, quote + 3) == "\"\"\"";
    start = quote + (longString ? 3 : 1);
    end = longString ? turtle.indexOf (start, "\"\"\"") : turtle.indexOfChar (start, '"');
    return end >= start;
}
/** JUCE's VST3 wrapper appends its own block after the processor state: eight zero bytes, the
    private data, its size as a 64-bit integer and the identifier "JUCEPrivateData". */
void stripVst3PrivateData (juce::MemoryBlock& state)
{
    static const char identifier[] = "JUCEPrivateData";
    const size_t idLength = sizeof (identifier) - 1;
    const size_t total = state.getSize();
    if (total < idLength + 16)
        return;
    const auto* bytes = static_cast<const char*> (state.getData());
    if (std::memcmp (bytes + total - idLength, identifier, idLength) != 0)
        return;
    const auto privateSize = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + total - idLength - 8);
    const juce::uint64 extra = 8 + privateSize + 8 + idLength;
    if (privateSize > total || extra > total)
        return;
    state.setSize ((size_t) (total - extra));
}
} // namespace

juce::MemoryBlock unwrapState (const juce::String& formatName, const juce::MemoryBlock& envelope)
{
    juce::MemoryBlock state;
    if (formatName == "VST3")
    {
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (envelope.getData(), (int) envelope.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                state.fromBase64Encoding (component->getAllSubText().trim());
        stripVst3PrivateData (state);
    }
    else if (formatName == "LV2")
    {
        const auto turtle = envelope.toString();
        int start = 0, end = 0;
        if (findLv2Literal (turtle, start, end))
            state.fromBase64Encoding (turtle.substring (start, end).trim());
    }
    return state;
}

juce::MemoryBlock wrapState (const juce::String& formatName, const juce::MemoryBlock& current,
                             const juce::MemoryBlock& processorState)
{
    juce::MemoryBlock envelope;
    if (formatName == "VST3")
    {
        // Only the component state: the edit controller takes its parameters from it.
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (processorState.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (xml, envelope);
    }
    else if (formatName == "LV2")
    {
        const auto turtle = current.toString();
        int start = 0, end = 0;
        if (findLv2Literal (turtle, start, end))
        {
            const auto text = turtle.substring (0, start) + processorState.toBase64Encoding() + turtle.substring (end);
            envelope.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
    }
    return envelope;
}
} // namespace host
