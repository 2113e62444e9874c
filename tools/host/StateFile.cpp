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
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr)
        return "it is not a saved project state (no state wrapper around an XML document)";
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
