#pragma once

#include <cstdint>
#include <limits>

namespace gw
{
/** a + b, kept at the end of the 64-bit range instead of wrapping. Positions and marks come from
    saved projects too: a mark that reaches the end of time must not turn into one that ended
    long ago. */
inline std::int64_t saturatingAdd (std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t r;
    if (__builtin_add_overflow (a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}
} // namespace gw
