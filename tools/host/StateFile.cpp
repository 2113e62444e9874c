#include "StateFile.h"

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace host
{
bool readStateFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error)
{
    if (! readBinaryFile (path, data, error))
        return false;
    if (data.isEmpty())
    {
        error = "the state file " + path + " is empty: no project state was saved in it";
        return false;
    }
    if (data.getSize() > (size_t) std::numeric_limits<int>::max())
    {
        error = "the state file " + path + " is larger than any project state can be";
        return false;
    }
    return true;
}

juce::String stateProblem (const juce::MemoryBlock& data)
{
    // The framework's wrapper: a magic number, the length of the document, then the document.
    constexpr std::uint32_t wrapperMagic = 0x21324356;
    constexpr size_t headerBytes = 8;
    const auto* bytes = static_cast<const char*> (data.getData());
    if (data.getSize() < headerBytes || (std::uint32_t) juce::ByteOrder::littleEndianInt (bytes) != wrapperMagic)
        return "it is not a saved project state (it does not begin as one)";
    const auto declared = (size_t) (std::uint32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared > data.getSize() - headerBytes)
        return "it is cut short (its document should have " + juce::String ((juce::int64) declared) + " bytes, the file holds "
             + juce::String ((juce::int64) (data.getSize() - headerBytes)) + ")";
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr)
        return "its document is damaged (not readable XML)";
    if (! xml->hasTagName ("Gainwright"))
        return "it holds a <" + xml->getTagName() + "> document, not a Gainwright project";
    return {};
}

juce::String refusedStateMessage (const juce::String& path, const juce::MemoryBlock& data)
{
    auto why = stateProblem (data);
    if (why.isEmpty())
        why = "its project document is damaged or cut short";
    return "the processor refused the state in " + path + " (" + juce::String ((juce::int64) data.getSize())
         + " bytes): " + why + "; nothing was played";
}
} // namespace host
