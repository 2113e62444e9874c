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
// meter needs no more, and the single-precision lanes run four samples at a time.
constexpr int stretch = 64;

template <bool Input>
double sumOfSquares (const float* x, int n, bool& flagged) noexcept
{
    double sum = 0.0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 limit = _mm_set1_ps (runawayLimit);
    __m128i flags = _mm_setzero_si128();
    for (; i + stretch <= n; i += stretch)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps();
        for (int j = i; j < i + stretch; j += 8)
        {
            const __m128 v0 = _mm_loadu_ps (x + j), v1 = _mm_loadu_ps (x + j + 4);
            a0 = _mm_add_ps (a0, _mm_mul_ps (v0, v0));
            a1 = _mm_add_ps (a1, _mm_mul_ps (v1, v1));
            if (Input)
            {
                flags = _mm_or_si128 (flags, _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (v0), exponent), exponent));
                flags = _mm_or_si128 (flags, _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (v1), exponent), exponent));
            }
            else
            {
                // "Not less or equal" also holds for NaN.
                flags = _mm_or_si128 (flags, _mm_castps_si128 (_mm_cmpnle_ps (_mm_and_ps (v0, absMask), limit)));
                flags = _mm_or_si128 (flags, _mm_castps_si128 (_mm_cmpnle_ps (_mm_and_ps (v1, absMask), limit)));
            }
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_add_ps (a0, a1));
        const double part = ((double) lanes[0] + (double) lanes[1]) + ((double) lanes[2] + (double) lanes[3]);
        if (std::isfinite (part))
            sum += part;
        else // squares beyond single precision (absurd input): this stretch in double
            for (int j = i; j < i + stretch; ++j)
                sum += (double) x[j] * x[j];
    }
    flagged = flagged || _mm_movemask_epi8 (flags) != 0;
#endif
    for (; i < n; ++i)
    {
        sum += (double) x[i] * x[i];
        flagged = flagged || (Input ? BlockScan::nonFinite (x[i]) : ! (std::fabs (x[i]) <= runawayLimit));
    }
    return sum;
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
