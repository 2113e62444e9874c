#pragma once

#include "../engine/OutsideText.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The framework's side of reading outside text (engine/OutsideText.h): the plug-in's and the
    window's readers of per-user files come through here, so the framework's parsers see only
    text the bounded check let through, and a file is read only when it is a regular one of a
    size the reader takes. */
namespace gw::outsidefiles
{
/** Bytes as the framework reads a file's text (UTF-8, or UTF-16 after its mark). The framework
    looks one byte past the end of bytes that hold a UTF-8 byte-order mark and nothing else, so
    every outside text is made here, where that case is answered as no text first. */
juce::String textOfBytes (const void* data, std::size_t size);

/** The text of `file` as the framework reads a file's text (UTF-8, or UTF-16 after its mark);
    nothing when it is missing, no regular file, larger than `mostBytes` or unreadable. */
std::optional<juce::String> readText (const juce::File& file, std::size_t mostBytes);

/** The parsed text, or void when the check refuses it or it does not parse. */
juce::var parseJson (const juce::String& text, const gw::outsidetext::JsonBounds& bounds);

/** The parsed document element, or nothing when the check refuses the text or the parser
    reports an error. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const gw::outsidetext::XmlBounds& bounds);
} // namespace gw::outsidefiles
