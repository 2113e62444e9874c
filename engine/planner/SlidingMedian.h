#pragma once

// The median of a sliding window over a fixed list of values. Private to the planner.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gw::planner
{

// The median of a sliding set of values, each inserted and erased once by its index. The values
// are spread over buckets in value order, counted per bucket and per group of buckets, and the
// median is found from a group cursor that follows it as the set slides, so a slide costs a
// step or two instead of shifting a sorted list. The few values sharing the median's bucket
// are ordered exactly, so the median is the very value (or mean of the two values) a sorted
// list gives.
class SlidingMedian
{
public:
    explicit SlidingMedian (const std::vector<double>& v) : SlidingMedian (v.data(), 0, v.size()) {}

    // Over the values [from, to) of v only: the ids inserted and erased lie in that range. The
    // median does not depend on the range, only the memory and the set-up do.
    SlidingMedian (const double* v, std::size_t from, std::size_t to)
        : values (v), first (from), bucket (to - from, 0), next (to - from, none), previous (to - from, none),
          counts (buckets, 0), groupCounts (groups, 0), head (buckets, none)
    {
        if (to <= from)
            return;
        const auto [lowest, highest] = std::minmax_element (v + from, v + to);
        const double low = *lowest, width = *highest - *lowest;
        const double scale = width > 0.0 ? (double) (buckets - 1) / width : 0.0;
        // (x - low) * scale never decreases as x grows, so neither does the bucket; it is never
        // negative, so the conversion rounds it down.
        for (std::size_t id = 0; id < to - from; ++id)
        {
            const double q = (v[from + id] - low) * scale;
            bucket[id] = q < (double) (buckets - 1) ? (std::uint32_t) q : buckets - 1;
        }
    }

    std::size_t size() const { return count; }

    void insert (std::size_t value)
    {
        const std::size_t id = value - first;
        const std::uint32_t b = bucket[id];
        next[id] = head[b];
        previous[id] = none;
        if (head[b] != none)
            previous[head[b]] = (std::uint32_t) id;
        head[b] = (std::uint32_t) id;
        add (b, 1);
    }

    void erase (std::size_t value)
    {
        const std::size_t id = value - first;
        const std::uint32_t b = bucket[id];
        if (previous[id] != none)
            next[previous[id]] = next[id];
        else
            head[b] = next[id];
        if (next[id] != none)
            previous[next[id]] = previous[id];
        add (b, -1);
    }

    // Middle value, mean of the two middle ones for an even count.
    double median()
    {
        const std::size_t m = count / 2;
        return count % 2 == 1 ? smallest (m) : 0.5 * (smallest (m - 1) + smallest (m));
    }

private:
    static constexpr std::uint32_t groupSize = 64;
    static constexpr std::uint32_t groups = 64;
    static constexpr std::uint32_t buckets = groupSize * groups;
    static constexpr std::uint32_t none = 0xffffffffu;

    const double* values;
    std::size_t first;                                 // the index of values that id 0 stands for
    std::vector<std::uint32_t> bucket, next, previous; // per id: its bucket, its bucket's list
    std::vector<std::int64_t> counts, groupCounts;
    std::vector<std::uint32_t> head; // first index of each bucket's list
    std::vector<double> sharing;     // scratch: the values of one bucket
    std::size_t count = 0;
    std::uint32_t cursor = 0;  // a group
    std::int64_t before = 0;   // how many values lie in the groups before the cursor

    void add (std::uint32_t b, std::int64_t d)
    {
        counts[b] += d;
        groupCounts[b / groupSize] += d;
        if (b / groupSize < cursor)
            before += d;
        count = (std::size_t) ((std::int64_t) count + d);
    }

    // The rank-th smallest value held (rank from 0, below the count).
    double smallest (std::size_t rank)
    {
        const auto r = (std::int64_t) rank;
        while (before > r)
            before -= groupCounts[--cursor];
        while (before + groupCounts[cursor] <= r)
            before += groupCounts[cursor++];
        std::int64_t rest = r - before;
        std::uint32_t at = cursor * groupSize;
        while (counts[at] <= rest)
            rest -= counts[at++];
        sharing.clear();
        for (std::uint32_t id = head[at]; id != none; id = next[id])
            sharing.push_back (values[first + id]);
        std::nth_element (sharing.begin(), sharing.begin() + rest, sharing.end());
        return sharing[(std::size_t) rest];
    }
};

} // namespace gw::planner
