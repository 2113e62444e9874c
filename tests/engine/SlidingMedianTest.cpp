// The level-slip search's sliding median against a sorted list, bit for bit, over value lists that
// crowd its buckets (equal values, a handful of distinct ones, values a unit in the last place
// apart) or leave most of them empty (two clusters far apart), as the window grows, slides and
// shrinks.

#include "engine/planner/SlidingMedian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gw
{
namespace
{
double sortedMedian (std::vector<double> window)
{
    std::sort (window.begin(), window.end());
    const std::size_t m = window.size() / 2;
    return window.size() % 2 == 1 ? window[m] : 0.5 * (window[m - 1] + window[m]);
}

struct ValueList
{
    std::string name;
    std::vector<double> values;
};

std::vector<ValueList> valueLists()
{
    std::mt19937 rng (7u);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const std::size_t n = 3000;
    std::vector<ValueList> lists (6);
    lists[0].name = "spread levels";
    lists[1].name = "all equal";
    lists[2].name = "a few distinct levels";
    lists[3].name = "a unit in the last place apart";
    lists[4].name = "two clusters far apart";
    lists[5].name = "one far outlier";
    for (std::size_t i = 0; i < n; ++i)
    {
        lists[0].values.push_back (-60.0 + 60.0 * unit (rng));
        lists[1].values.push_back (-20.0);
        lists[2].values.push_back (-30.0 + 3.0 * std::floor (4.0 * unit (rng)));
        lists[3].values.push_back (std::nextafter (-12.5, (i % 3 == 0) ? 0.0 : -100.0) + (i % 5 == 0 ? 0.0 : 1e-15));
        lists[4].values.push_back ((i / 7) % 2 == 0 ? -80.0 + unit (rng) : 10.0 + unit (rng));
        lists[5].values.push_back (i == n / 2 ? 1e6 : -25.0 + 0.5 * unit (rng));
    }
    return lists;
}

TEST (SlidingMedian, GivesTheSortedListsMedianBitForBitAsTheWindowSlides)
{
    for (const auto& list : valueLists())
    {
        const auto& v = list.values;
        planner::SlidingMedian median (v);
        std::mt19937 rng (11u);
        std::size_t lo = 0, hi = 0, checked = 0;
        // The window's reach changes as it slides: it grows to 300 values, drops to one, and grows again.
        for (std::size_t step = 0; hi < v.size(); ++step)
        {
            const std::size_t reach = 1 + (step * 3) % 300;
            const std::size_t to = std::min (v.size(), hi + 1 + rng() % 6);
            for (; hi < to; ++hi)
                median.insert (hi);
            for (; hi - lo > reach; ++lo)
                median.erase (lo);
            ASSERT_EQ (median.size(), hi - lo) << list.name;
            const double expected = sortedMedian ({ v.begin() + (std::ptrdiff_t) lo, v.begin() + (std::ptrdiff_t) hi });
            const double got = median.median();
            ASSERT_EQ (std::memcmp (&expected, &got, sizeof (double)), 0)
                << list.name << ": window [" << lo << ", " << hi << ") gives " << got << " against " << expected;
            ++checked;
        }
        EXPECT_GT (checked, 500u) << list.name;
    }
}
// The level-slip search gives each thread a median over only the values its blocks can reach: over
// part of the list the medians are the whole list's, bit for bit, however the buckets fall.
TEST (SlidingMedian, OverPartOfTheListGivesTheWholeListsMedians)
{
    for (const auto& list : valueLists())
    {
        const auto& v = list.values;
        const std::size_t from = v.size() / 3, to = v.size() - v.size() / 5;
        planner::SlidingMedian whole (v);
        planner::SlidingMedian part (v.data(), from, to);
        std::size_t lo = from, hi = from, checked = 0;
        for (std::size_t step = 0; hi < to; ++step)
        {
            const std::size_t reach = 1 + (step * 7) % 250;
            for (const std::size_t end = std::min (to, hi + 1 + step % 5); hi < end; ++hi)
            {
                whole.insert (hi);
                part.insert (hi);
            }
            for (; hi - lo > reach; ++lo)
            {
                whole.erase (lo);
                part.erase (lo);
            }
            ASSERT_EQ (part.size(), whole.size()) << list.name;
            const double expected = whole.median();
            const double got = part.median();
            ASSERT_EQ (std::memcmp (&expected, &got, sizeof (double)), 0)
                << list.name << ": window [" << lo << ", " << hi << ") gives " << got << " against " << expected;
            ++checked;
        }
        EXPECT_GT (checked, 300u) << list.name;
    }
}
} // namespace
} // namespace gw
