#pragma once

#include <cstddef>

/** A linear look at a project state's XML text before the framework's parser sees it. That parser
    recurses once per nested element (a deep enough document overflows the host thread's stack),
    expands entities from a document type declaration into more elements, and the value-tree
    reader looks every attribute up among those already read. A state this plug-in wrote is three
    elements deep with a dozen attributes at most, so the bounds below leave ample room while
    keeping every one of those paths short; text outside them is refused like any corrupt state.

    The check follows the parser's own reading of tags, quoted values, comments, CDATA sections
    and processing instructions, so that its nesting depth is never lower than the parser's. It
    refuses what the plug-in never writes and the parser reads in ways of its own: a document type
    declaration, a processing instruction inside the document element (the parser can loop over
    one for ever), a reference to any entity but the five predefined ones and well-formed
    character references, a space after "<", and names outside ASCII letters, digits and "_-:.". */
namespace gw::statetext
{
/** Elements nested at most (the document element counts as one). */
inline constexpr int deepestNesting = 64;
/** Attributes of one element at most. */
inline constexpr int mostAttributes = 128;

enum class Verdict
{
    readable,
    tooDeep,
    tooManyAttributes,
    unsupported, // something the check does not follow as the parser does, or the parser mishandles
};

/** The verdict on UTF-8 text of `length` bytes (no terminating zero needed). */
Verdict check (const char* text, std::size_t length) noexcept;
} // namespace gw::statetext
