/*
 * Brings outside bytes and files into JUCE strings, JSON values and XML trees, with size and
 * content tests ahead of each conversion. readText gets a file's bytes from the engine's bounded
 * reader and decodes them through textOfBytes. parseJson and parseXml work on text already decoded
 * and run the engine's check before JUCE's parser sees it.
 */
#include "OutsideFiles.h"

namespace gw::outsidefiles
{
namespace
{
// Empty text is refused whatever the verdict.
bool readable (const juce::String& text, gw::outsidetext::Verdict verdict)
{
    return text.isNotEmpty() && verdict == gw::outsidetext::Verdict::readable;
}
} // namespace

juce::String textOfBytes (const void* data, std::size_t size)
{
    // createStringFromData takes an int, so a larger size would not survive the cast below.
    if (data == nullptr || size == 0 || size > (std::size_t) std::numeric_limits<int>::max())
        return {};
    if (size == 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return {};
    return juce::String::createStringFromData (data, (int) size);
}

std::optional<juce::String> readText (const juce::File& file, std::size_t mostBytes)
{
    std::string bytes;
    if (gw::outsidetext::readFile (file.getFullPathName().toRawUTF8(), mostBytes, bytes) != gw::outsidetext::FileRead::read)
        return std::nullopt;
    // Answered here as a failed read; textOfBytes would return an empty string, which looks like
    // an empty file.
    if (bytes.size() > (std::size_t) std::numeric_limits<int>::max())
        return std::nullopt;
    return textOfBytes (bytes.data(), bytes.size());
}

juce::var parseJson (const juce::String& text, const gw::outsidetext::JsonBounds& bounds)
{
    // The check reads the same UTF-8 the parser will, up to the end the parser sees.
    const auto* utf8 = text.toRawUTF8();
    if (! readable (text, gw::outsidetext::checkJson (utf8, std::strlen (utf8), bounds)))
        return {};
    return juce::JSON::parse (text);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const gw::outsidetext::XmlBounds& bounds)
{
    const auto* utf8 = text.toRawUTF8();
    if (! readable (text, gw::outsidetext::checkXml (utf8, std::strlen (utf8), bounds)))
        return nullptr;
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    // An element counts only when the parser recorded no error with it.
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return xml;
}
} // namespace gw::outsidefiles
