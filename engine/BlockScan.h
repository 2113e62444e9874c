#pragma once

#include <cstdint>
#include <cstring>

namespace gw
{
/** One look at every sample of a block: its mean square (over all channels and samples) and
    whether any sample is out of bounds. Audio thread; no allocation. */
struct BlockScan
{
    double meanSquare = 0.0;
    bool flagged = false;

    /** NaN or infinite, by bit pattern, so that fast-math builds still see them. */
    static bool nonFinite (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return (bits & 0x7f800000u) == 0x7f800000u;
    }

    /** Flags NaN and infinite samples (by bit pattern, so fast-math builds still see them). */
    static BlockScan input (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Flags NaN and samples above +30 dBFS (31.6) in absolute value. */
    static BlockScan output (const float* const* channels, int numChannels, int numSamples) noexcept;
};
} // namespace gw
