#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

namespace gw::numbers
{
/** Narrows a number read from a file without relying on out-of-range float conversion (which is
    undefined): what does not fit becomes infinite, NaN stays NaN. */
inline float toFloat (double d) noexcept
{
    if (std::isnan (d))
        return std::numeric_limits<float>::quiet_NaN();
    if (d > (double) FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (d < -(double) FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return (float) d;
}
} // namespace gw::numbers
