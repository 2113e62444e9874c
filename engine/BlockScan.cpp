#include "BlockScan.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gw
{
namespace
{
constexpr float runawayLimit = 31.6f; // about +30 dBFS

// Squares are summed in single precision over short stretches and the stretches in double: a
// meter needs no more, and the single-precision lanes run sixteen samples at a time.
constexpr int stretch = 64;

// Sample by sample, in double: the tail of a block, and a stretch whose single-precision sum is
// not finite (a non-finite sample, or squares beyond single precision).
template <bool Input>
double sumOfSquaresOneByOne (const float* x, int n, bool& flagged) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        sum += (double) x[i] * x[i];
        flagged = flagged || (Input ? BlockScan::nonFinite (x[i]) : ! (std::fabs (x[i]) <= runawayLimit));
    }
    return sum;
}

template <bool Input>
double sumOfSquares (const float* x, int n, bool& flagged) noexcept
{
    double sum = 0.0;
    int i = 0;
#if defined(__SSE2__)
    // A NaN or infinite sample makes its stretch's sum non-finite, so only such a stretch needs a
    // look at each sample; the largest output magnitude (which passes over NaN) finds the rest of
    // the runaway samples.
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 largest0 = _mm_setzero_ps(), largest1 = _mm_setzero_ps();
    for (; i + stretch <= n; i += stretch)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
        for (int j = i; j < i + stretch; j += 16)
        {
            const __m128 v0 = _mm_loadu_ps (x + j), v1 = _mm_loadu_ps (x + j + 4);
            const __m128 v2 = _mm_loadu_ps (x + j + 8), v3 = _mm_loadu_ps (x + j + 12);
            a0 = _mm_add_ps (a0, _mm_mul_ps (v0, v0));
            a1 = _mm_add_ps (a1, _mm_mul_ps (v1, v1));
            a2 = _mm_add_ps (a2, _mm_mul_ps (v2, v2));
            a3 = _mm_add_ps (a3, _mm_mul_ps (v3, v3));
            if (! Input)
            {
                // maxps keeps its second operand where either is NaN.
                largest0 = _mm_max_ps (_mm_and_ps (v0, absMask), largest0);
                largest1 = _mm_max_ps (_mm_and_ps (v1, absMask), largest1);
                largest0 = _mm_max_ps (_mm_and_ps (v2, absMask), largest0);
                largest1 = _mm_max_ps (_mm_and_ps (v3, absMask), largest1);
            }
        }
        const __m128 lanes4 = _mm_add_ps (_mm_add_ps (a0, a1), _mm_add_ps (a2, a3));
        // Non-finite by bit pattern, so that fast-math builds still see it.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (lanes4), exponent), exponent)) != 0)
        {
            sum += sumOfSquaresOneByOne<Input> (x + i, stretch, flagged);
            continue;
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, lanes4);
        sum += ((double) lanes[0] + (double) lanes[1]) + ((double) lanes[2] + (double) lanes[3]);
    }
    if (! Input)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_max_ps (largest0, largest1));
        for (float v : lanes)
            flagged = flagged || v > runawayLimit;
    }
#endif
    return sum + sumOfSquaresOneByOne<Input> (x + i, n - i, flagged);
}

template <bool Input>
BlockScan scan (const float* const* channels, int numChannels, int numSamples) noexcept
{
    BlockScan s;
    if (numChannels <= 0 || numSamples <= 0)
        return s;
    double sum = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
        sum += sumOfSquares<Input> (channels[ch], numSamples, s.flagged);
    s.meanSquare = sum / ((double) numChannels * numSamples);
    return s;
}
} // namespace

BlockScan BlockScan::input (const float* const* channels, int numChannels, int numSamples) noexcept
{
    return scan<true> (channels, numChannels, numSamples);
}

BlockScan BlockScan::output (const float* const* channels, int numChannels, int numSamples) noexcept
{
    return scan<false> (channels, numChannels, numSamples);
}
} // namespace gw
