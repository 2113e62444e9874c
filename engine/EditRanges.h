#pragma once

#include "UserEdits.h"

#include <cstdint>
#include <vector>

namespace gw
{
/** Sorts ranges by start and joins every range whose start lies at or before the end of the range
    kept before it (so touching ranges join too): the end becomes the larger of the two and the
    review flag is kept when either carried it. In place. */
void mergeRanges (std::vector<LockRange>& ranges);

/** The length of a user's gesture from a to b in samples, without overflowing for any pair. */
std::uint64_t rangeLength (std::int64_t a, std::int64_t b) noexcept;
} // namespace gw
