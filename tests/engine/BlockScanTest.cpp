// The block scans sum squares several lanes at a time and look at each sample only where a stretch's
// sum is not finite: what they flag must be what a look at every sample flags, and the mean square
// must be the exact one within single precision, wherever in a block the odd sample lies.

#include "engine/BlockScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Odd
{
    const char* name;
    float value;
    bool flagsInput, flagsOutput;
};

float plainSample (int i, int ch) { return 0.5f * (float) std::sin (0.37 * i + ch); }
} // namespace

TEST (BlockScan, FlagsAsALookAtEverySampleWherever)
{
    const Odd odds[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), true, true },
        { "infinity", std::numeric_limits<float>::infinity(), true, true },
        { "minus infinity", -std::numeric_limits<float>::infinity(), true, true },
        { "square beyond single precision", 3e19f, false, true },
        { "just above +30 dBFS", -31.7f, false, true },
        { "at the runaway limit", 31.6f, false, false },
        { "ordinary", 0.9f, false, false },
    };
    for (int n : { 0, 1, 15, 63, 64, 65, 130, 200 })
        for (int channels : { 1, 2 })
            for (const auto& odd : odds)
                for (int at : { -1, 0, 5, 63, 64, 100, 199 })
                {
                    if (at >= n)
                        continue;
                    std::vector<std::vector<float>> x ((size_t) channels, std::vector<float> ((size_t) n));
                    double exact = 0.0;
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < n; ++i)
                        {
                            float& v = x[(size_t) ch][(size_t) i];
                            v = i == at && ch == channels - 1 ? odd.value : plainSample (i, ch);
                            exact += (double) v * v;
                        }
                    const float* p[2] = { x[0].data(), channels > 1 ? x[1].data() : nullptr };
                    const auto in = gw::BlockScan::input (p, channels, n);
                    const auto out = gw::BlockScan::output (p, channels, n);
                    const bool placed = at >= 0;
                    EXPECT_EQ (in.flagged, placed && odd.flagsInput) << odd.name << " at " << at << " of " << n;
                    EXPECT_EQ (out.flagged, placed && odd.flagsOutput) << odd.name << " at " << at << " of " << n;
                    if (n == 0 || ! std::isfinite (exact))
                        continue;
                    const double mean = exact / ((double) channels * n);
                    EXPECT_NEAR (in.meanSquare, mean, mean * 1e-5) << odd.name << " at " << at << " of " << n;
                    EXPECT_EQ (in.meanSquare, out.meanSquare);
                }
}
