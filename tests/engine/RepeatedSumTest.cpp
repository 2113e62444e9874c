// Adding one value many times in a single step must give what adding it one time after another
// gives, to the last bit, or fall back to doing just that.

#include "engine/RepeatedSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
double oneByOne (double sum, double value, std::int64_t times)
{
    for (std::int64_t i = 0; i < times; ++i)
        sum += value;
    return sum;
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (RepeatedSum, GivesTheSumOfAddingOneTimeAfterAnother)
{
    // Sums of held gains as a take's figures build them, and sums and values that round.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<float> gain (0.0f, 12.0f);
    std::uniform_int_distribution<int> times (0, 3000);
    int summedInOneStep = 0;
    double running = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        const double value = i % 5 == 0 ? (double) gain (random) * 1e-3 : (double) std::abs (gain (random));
        const std::int64_t n = times (random);
        const double expected = oneByOne (running, value, n);
        const double got = gw::addRepeatedly (running, value, n);
        ASSERT_TRUE (sameBits (got, expected)) << running << " + " << n << " x " << value;
        summedInOneStep += n >= 4 && got == running + (double) n * value ? 1 : 0;
        running = expected;
    }
    EXPECT_GT (summedInOneStep, 10000) << "held gains should mostly be summed in one step";

    struct Case
    {
        double sum, value;
        std::int64_t times;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { 0.0, 0.1, 1000 },                   // a value of many bits: every addition rounds
        { 1e17, 3.0, 100 },                   // a sum too large for the value's bits
        { 9007199254740990.0, 1.0, 10 },      // crossing 2^53, where the spacing doubles
        { 0.5, 0.25, 1 << 20 },
        { 1.0, 1.0f / 3.0f, 1 << 28 },        // as many times as a float's trailing zeros allow
        { 0.0, 0.0, 10 }, { -0.0, 0.0, 10 }, { -0.0, 2.0, 10 }, { 3.0, -0.0, 10 },
        { -5.0, 1.5, 10 }, { 5.0, -1.5, 10 },
        { inf, 1.0, 10 }, { 1.0, inf, 10 }, { nan, 1.0, 10 }, { 1.0, nan, 10 },
        { 1.0, std::numeric_limits<double>::denorm_min(), 10 },
        { std::numeric_limits<double>::max() / 2.0, std::numeric_limits<double>::max() / 8.0, 10 },
        { 2.0, 0.5, 0 }, { 2.0, 0.5, -3 },
    };
    for (const auto& c : cases)
    {
        const auto n = c.times > (1 << 22) ? std::int64_t { 0 } : c.times;
        if (n != c.times)
        {
            // Too many to add one by one here: the step must still be the exact one.
            const double got = gw::addRepeatedly (c.sum, c.value, c.times);
            const long double exact = (long double) c.sum + (long double) c.times * (long double) c.value;
            if (c.times < (1 << 29))
            {
                EXPECT_TRUE (sameBits (got, (double) exact)) << c.sum << " + " << c.times << " x " << c.value;
            }
            continue;
        }
        EXPECT_TRUE (sameBits (gw::addRepeatedly (c.sum, c.value, c.times), oneByOne (c.sum, c.value, c.times)))
            << c.sum << " + " << c.times << " x " << c.value;
    }
}
