#pragma once

#include "../engine/OutsideText.h"

#include <cstddef>
#include <limits>

/** How much of a project state's XML text the plug-in reads (see engine/OutsideText.h). A state
    this plug-in wrote is three elements deep with a dozen attributes at most, so the bounds leave
    ample room while keeping the framework's parser (and the value-tree reader, which looks every
    attribute up among those already read) on short paths. Its size is the host's business. */
namespace gw::statetext
{
/** Elements nested at most (the document element counts as one). */
inline constexpr int deepestNesting = 64;
/** Attributes of one element at most. */
inline constexpr int mostAttributes = 128;

inline constexpr gw::outsidetext::XmlBounds bounds { std::numeric_limits<std::size_t>::max(), deepestNesting,
                                                     mostAttributes };

using gw::outsidetext::Verdict;

/** The verdict on UTF-8 text of `length` bytes (no terminating zero needed). */
inline Verdict check (const char* text, std::size_t length) noexcept
{
    return gw::outsidetext::checkXml (text, length, bounds);
}
} // namespace gw::statetext
