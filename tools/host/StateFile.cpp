/*
 * Reads a saved project state and judges, without asking a processor, whether it can be one. The
 * judgement goes from cheap to costly: header, declared length, a check of the raw text, then the
 * XML parse and the root tag. An empty reason means nothing was found wrong; otherwise the reason
 * goes into the message the user sees.
 */
#include "StateFile.h"

#include "CommandLine.h"
#include "processor/StateTextCheck.h"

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
    // JUCE's state calls take the size as an int, so a larger block would get a wrong length at
    // the cast.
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
    // The header test above keeps this subtraction from wrapping. A declared 500 in a file of 408
    // bytes exceeds the 400 after the header and counts as cut short; extra bytes behind the
    // document are accepted.
    if (declared > data.getSize() - headerBytes)
        return "it is cut short (its document should have " + juce::String ((juce::int64) declared) + " bytes, the file holds "
             + juce::String ((juce::int64) (data.getSize() - headerBytes)) + ")";
    // The framework's parser sees only text the processor's own check lets through: deeper text
    // would take it past the end of the stack, some instructions round a loop for ever.
    const auto* text = bytes + headerBytes;
    // strnlen stops at the first zero byte or at the end of the block, so text without a
    // terminator is not read past its end.
    switch (gw::statetext::check (text, strnlen (text, data.getSize() - headerBytes)))
    {
        case gw::statetext::Verdict::readable:
            break;
        case gw::statetext::Verdict::tooDeep:
            return "its document nests deeper than any project state does";
        case gw::statetext::Verdict::tooMany:
            return "its document has more attributes on one element than any project state has";
        case gw::statetext::Verdict::tooLarge: // the state's size is not bounded
        case gw::statetext::Verdict::unsupported:
            return "its document is damaged (it holds XML no project state holds)";
    }
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr)
        return "its document is damaged (not readable XML)";
    if (! xml->hasTagName ("Gainwright"))
        return "it holds a <" + xml->getTagName() + "> document, not a Gainwright project";
    return {};
}

juce::String refusedStateMessage (const juce::String& path, const juce::MemoryBlock& data, juce::String why)
{
    if (why.isEmpty())
        why = stateProblem (data);
    // Still empty when stateProblem finds nothing wrong either, so the general wording steps in.
    if (why.isEmpty())
        why = "its project document is damaged or cut short";
    return "the processor refused the state in " + path + " (" + juce::String ((juce::int64) data.getSize())
         + " bytes): " + why + "; nothing was played";
}
} // namespace host
