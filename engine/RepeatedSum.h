#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gw
{
/** What `for (times) sum += value;` gives, to the last bit, for a sum and a value that are 0 or
    more: a long take's figures add one held gain for every hop of a stretch.

    Where every one of those additions is exact, the loop's result is sum + times * value, which
    then needs no loop. They are: the partial sums lie on the grid of the lowest set bit of sum and
    of value (q), and grow towards the last one, so when that one's spacing (its ulp) is no coarser
    than q every partial sum is representable. times * value is exact while times has fewer bits
    than value has trailing zero bits in its significand; rounding the final sum only coarsens its
    ulp, so checking the rounded result is safe. Anything else (a value of many bits, a sum too
    large for its bits, a negative, an infinity or a NaN) is added one time after another. */
inline double addRepeatedly (double sum, double value, std::int64_t times) noexcept
{
    struct Parts
    {
        int exponent;      // biased; 0 or 2047 for zero, subnormals, infinities and NaNs
        int trailingZeros; // of the 53-bit significand
    };
    const auto partsOf = [] (double x) noexcept {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        constexpr std::uint64_t hidden = (std::uint64_t) 1 << 52;
        const int exponent = (int) ((bits >> 52) & 0x7ff);
        const std::uint64_t significand = (bits & (hidden - 1)) | hidden;
        return Parts { exponent, __builtin_ctzll (significand) };
    };
    const auto oneByOne = [] (double s, double v, std::int64_t n) noexcept {
        for (std::int64_t i = 0; i < n; ++i)
            s += v;
        return s;
    };

    const bool sumAtLeastZero = sum >= 0.0 && ! std::signbit (sum);
    if (times <= 0 || (value == 0.0 && sumAtLeastZero))
        return sum; // sum + 0 is sum for every sum of 0 or more (+0 included)
    if (times < 4 || ! sumAtLeastZero || ! (value > 0.0))
        return oneByOne (sum, value, times);

    const Parts v = partsOf (value);
    if (v.exponent == 0 || v.exponent == 2047 || (times >> v.trailingZeros) != 0)
        return oneByOne (sum, value, times);
    int grid = v.exponent + v.trailingZeros; // the lowest set bit, as a biased exponent
    if (sum != 0.0)
    {
        const Parts s = partsOf (sum);
        if (s.exponent == 0 || s.exponent == 2047)
            return oneByOne (sum, value, times);
        grid = std::min (grid, s.exponent + s.trailingZeros);
    }
    const double total = sum + (double) times * value;
    const Parts t = partsOf (total);
    if (t.exponent == 0 || t.exponent == 2047 || t.exponent > grid)
        return oneByOne (sum, value, times);
    return total;
}
} // namespace gw
