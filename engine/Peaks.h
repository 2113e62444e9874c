#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gw
{
/** The largest of `start` and x[0, n) (after `magnitude`, their absolute values), as a loop of
    `v > m ? v : m` gives it: a NaN is passed over. Four lanes at a time where the processor has
    them; the largest value is exact, so the order of the comparisons changes nothing. */
template <bool Magnitude>
float largestOf (const float* x, int n, float start) noexcept
{
    float m = start;
    int i = 0;
#if defined(__SSE2__)
    if (n >= 8)
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 m0 = _mm_set1_ps (start), m1 = m0;
        for (; i + 8 <= n; i += 8)
        {
            __m128 v0 = _mm_loadu_ps (x + i), v1 = _mm_loadu_ps (x + i + 4);
            if (Magnitude)
            {
                v0 = _mm_and_ps (v0, absMask);
                v1 = _mm_and_ps (v1, absMask);
            }
            // maxps gives its second operand where either is NaN: the running largest stays.
            m0 = _mm_max_ps (v0, m0);
            m1 = _mm_max_ps (v1, m1);
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_max_ps (m0, m1));
        for (float v : lanes)
            m = v > m ? v : m;
    }
#endif
    for (; i < n; ++i)
    {
        const float v = Magnitude ? std::fabs (x[i]) : x[i];
        m = v > m ? v : m;
    }
    return m;
}

inline float largestMagnitude (const float* x, int n, float start = 0.0f) noexcept { return largestOf<true> (x, n, start); }
inline float largestValue (const float* x, int n, float start = 0.0f) noexcept { return largestOf<false> (x, n, start); }
} // namespace gw
