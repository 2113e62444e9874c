#include "EditRanges.h"

#include <algorithm>

namespace gw
{
void mergeRanges (std::vector<LockRange>& ranges)
{
    // Stable, so ranges with the same start keep their order and the result does not depend on
    // the sort's mood.
    std::stable_sort (ranges.begin(), ranges.end(),
                      [] (const LockRange& x, const LockRange& y) { return x.start < y.start; });

    std::size_t kept = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i)
    {
        if (kept > 0 && ranges[kept - 1].end >= ranges[i].start)
        {
            auto& previous = ranges[kept - 1];
            previous.end = std::max (previous.end, ranges[i].end);
            previous.review = previous.review || ranges[i].review;
            continue;
        }
        ranges[kept++] = ranges[i];
    }
    ranges.resize (kept);
}

std::uint64_t rangeLength (std::int64_t a, std::int64_t b) noexcept
{
    const auto lo = (std::uint64_t) std::min (a, b);
    const auto hi = (std::uint64_t) std::max (a, b);
    return hi - lo; // two's complement: exact for every pair of int64 values
}
} // namespace gw
