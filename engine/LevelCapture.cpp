#include "LevelCapture.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Processors with AVX2 take four filter sections at a time, with AVX-512 eight (chosen when the
// capture is prepared).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GW_CAPTURE_AVX2 1
#include <immintrin.h>
#else
#define GW_CAPTURE_AVX2 0
#endif

namespace gw
{
std::int32_t LevelCapture::hopFor (double rate) noexcept
{
    const long h = std::lround (0.01 * rate);
    return (std::int32_t) (h > 1 ? h : 1);
}

void LevelCapture::prepare (double hostRate) noexcept
{
    sampleRate = hostRate > 0.0 ? hostRate : 48000.0;
    hop = hopFor (sampleRate);
#if GW_CAPTURE_AVX2
    wide = __builtin_cpu_supports ("avx512f") ? 2 : __builtin_cpu_supports ("avx2") ? 1 : 0;
#endif
    for (int ch = 0; ch < measuredChannels; ++ch)
        setUpSections (&filters[(size_t) (ch * sectionsPerChannel)], sampleRate);
    interrupt();
}

void LevelCapture::setUpSections (Biquad* s, double rate) noexcept
{
    s[0].setHighPass (40.0, rate);
    s[1].setHighShelf4dB (1500.0, rate);
    s[2].setHighPass (4000.0, rate);
    s[3].setHighPass (4000.0, rate);
    s[4].setHighPass (1200.0, rate);
    s[5].setHighPass (1200.0, rate);
}

void LevelCapture::resetHop() noexcept
{
    hopIndex = none;
    fill = 0;
    started = false;
    sumWeighted = sumFull = sumAbove4k = sumAbove1k2 = 0.0;
    peak = 0.0f;
}

void LevelCapture::clearFilters() noexcept
{
    for (auto& f : filters)
        f.clear();
}

void LevelCapture::interrupt() noexcept
{
    clearFilters();
    resetHop();
    nextPosition = none;
}

namespace
{
// Runs `count` samples of the measured channels through their filters and adds them to the hop's
// sums. Filter states and sums live in locals for the run (the sink cannot touch them here), and
// the additions happen in sample order, so how a hop is split into runs never changes a frame.
// The sums hold the channels' mean; within a run they are kept as the channels' total instead (a
// factor of 1 or 2, exact in binary), which takes the per-sample division by the channel count out.
template <int Channels>
void accumulate (const float* const* channels, int offset, int count, Biquad* filters, double& sumW, double& sumX,
                 double& sumH4, double& sumH12, float& peak) noexcept
{
    constexpr double perChannel = 1.0 / Channels;
    Biquad f[6 * Channels];
    for (int j = 0; j < 6 * Channels; ++j)
        f[j] = filters[j];
    double w2s = sumW * Channels, x2s = sumX * Channels, h4s = sumH4 * Channels, h12s = sumH12 * Channels;
    float pk = peak;

    for (int i = offset; i < offset + count; ++i)
    {
        double w2 = 0.0, x2 = 0.0, h4 = 0.0, h12 = 0.0;
        for (int ch = 0; ch < Channels; ++ch)
        {
            const double x = channels[ch][i];
            Biquad* s = f + 6 * ch;
            const double w = s[1].process (s[0].process (x));
            const double a = s[3].process (s[2].process (x));
            const double b = s[5].process (s[4].process (x));
            w2 += w * w;
            x2 += x * x;
            h4 += a * a;
            h12 += b * b;
            const float ax = std::fabs ((float) x);
            pk = ax > pk ? ax : pk;
        }
        w2s += w2;
        x2s += x2;
        h4s += h4;
        h12s += h12;
    }

    for (int j = 0; j < 6 * Channels; ++j)
        filters[j] = f[j];
    sumW = w2s * perChannel;
    sumX = x2s * perChannel;
    sumH4 = h4s * perChannel;
    sumH12 = h12s * perChannel;
    peak = pk;
}

#if defined(__SSE2__)
// Two channels in one register per section: the same operations in the same order as the one-
// channel form above, two at a time, so every frame is the same to the last bit.
struct SectionPair
{
    __m128d b0, b1, b2, a1, a2, z1, z2;

    void load (const Biquad& left, const Biquad& right) noexcept
    {
        b0 = _mm_set_pd (right.b0, left.b0);
        b1 = _mm_set_pd (right.b1, left.b1);
        b2 = _mm_set_pd (right.b2, left.b2);
        a1 = _mm_set_pd (right.a1, left.a1);
        a2 = _mm_set_pd (right.a2, left.a2);
        z1 = _mm_set_pd (right.z1, left.z1);
        z2 = _mm_set_pd (right.z2, left.z2);
    }

    void store (Biquad& left, Biquad& right) const noexcept
    {
        left.z1 = _mm_cvtsd_f64 (z1);
        right.z1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (z1, z1));
        left.z2 = _mm_cvtsd_f64 (z2);
        right.z2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (z2, z2));
    }

    __m128d process (__m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        return y;
    }
};

// The largest absolute sample, four lanes at a time (the input holds no NaN: it was cleaned first).
float peakOf (const float* x, int n, float peak) noexcept
{
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 m = _mm_set1_ps (peak);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        m = _mm_max_ps (m, _mm_and_ps (_mm_loadu_ps (x + i), absMask));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, m);
    peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    for (; i < n; ++i)
    {
        const float ax = std::fabs (x[i]);
        peak = ax > peak ? ax : peak;
    }
    return peak;
}

// The end of a run of both channels: the channel totals (weighted, above 4 kHz, above 1.2 kHz, full
// band) become the mean again, and the run's peak joins the hop's.
void finishStereoRun (const double* total, const float* const* channels, int offset, int count, double& sumW,
                      double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    sumW = total[0] * 0.5;
    sumH4 = total[1] * 0.5;
    sumH12 = total[2] * 0.5;
    sumX = total[3] * 0.5;
    peak = peakOf (channels[1] + offset, count, peakOf (channels[0] + offset, count, peak));
}

void accumulateStereo (const float* const* channels, int offset, int count, Biquad* filters, double& sumW,
                       double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    SectionPair s[6];
    for (int j = 0; j < 6; ++j)
        s[j].load (filters[j], filters[6 + j]);
    // Channel totals in pairs: (weighted, above 4 kHz) and (full band, above 1.2 kHz).
    __m128d wa = _mm_set_pd (sumH4 * 2.0, sumW * 2.0);
    __m128d xb = _mm_set_pd (sumH12 * 2.0, sumX * 2.0);
    const float* left = channels[0];
    const float* right = channels[1];
    for (int i = offset; i < offset + count; ++i)
    {
        const __m128d x = _mm_set_pd ((double) right[i], (double) left[i]);
        const __m128d w = s[1].process (s[0].process (x));
        const __m128d a = s[3].process (s[2].process (x));
        const __m128d b = s[5].process (s[4].process (x));
        const __m128d ww = _mm_mul_pd (w, w), aa = _mm_mul_pd (a, a);
        const __m128d xx = _mm_mul_pd (x, x), bb = _mm_mul_pd (b, b);
        // left + right for each sum, as the one-channel form adds them.
        wa = _mm_add_pd (wa, _mm_add_pd (_mm_unpacklo_pd (ww, aa), _mm_unpackhi_pd (ww, aa)));
        xb = _mm_add_pd (xb, _mm_add_pd (_mm_unpacklo_pd (xx, bb), _mm_unpackhi_pd (xx, bb)));
    }
    for (int j = 0; j < 6; ++j)
        s[j].store (filters[j], filters[6 + j]);
    const double total[4] = { _mm_cvtsd_f64 (wa), _mm_cvtsd_f64 (_mm_unpackhi_pd (wa, wa)),
                              _mm_cvtsd_f64 (_mm_unpackhi_pd (xb, xb)), _mm_cvtsd_f64 (xb) };
    finishStereoRun (total, channels, offset, count, sumW, sumX, sumH4, sumH12, peak);
}
#endif

#if GW_CAPTURE_AVX2
#if defined(__clang__)
#pragma clang attribute push (__attribute__ ((target ("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target ("avx2")
// A fused multiply-add rounds once where the one-channel form rounds twice: never contract.
#pragma GCC optimize ("fp-contract=off")
#endif
// With AVX2, four sections per register: the first stages of a channel's three chains in one,
// their second stages in another, and in each a fourth lane that passes the input through (which
// yields the square of the input itself). So both registers of a channel take the same broadcast
// sample, and the left and right channels' squares line up lane for lane, ready to be added
// without a shuffle. The arithmetic is the one-channel form's, operation for operation.
struct SectionQuad
{
    __m256d b0, b1, b2, a1, a2, z1, z2;

    static __m256d lanes (double l0, double l1, double l2, double l3) noexcept { return _mm256_set_pd (l3, l2, l1, l0); }

    __m256d process (__m256d x) noexcept
    {
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), z1);
        z1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, x), _mm256_mul_pd (a1, y)), z2);
        z2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));
        return y;
    }
};

// Sections of a quad, by channel and index; -1 passes the input through.
constexpr int quadLayout[4][4][2] = {
    { { 0, 0 }, { 0, 2 }, { 0, 4 }, { -1, 0 } }, // left first stages
    { { 1, 0 }, { 1, 2 }, { 1, 4 }, { -1, 0 } }, // right first stages
    { { 0, 1 }, { 0, 3 }, { 0, 5 }, { -1, 0 } }, // left second stages
    { { 1, 1 }, { 1, 3 }, { 1, 5 }, { -1, 0 } }, // right second stages
};

void accumulateStereoAvx2 (const float* const* channels, int offset, int count, Biquad* filters, double& sumW,
                           double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    const Biquad through;
    SectionQuad q[4];
    for (int v = 0; v < 4; ++v)
    {
        const Biquad* f[4];
        for (int l = 0; l < 4; ++l)
        {
            const auto& at = quadLayout[v][l];
            f[l] = at[0] < 0 ? &through : &filters[at[0] * 6 + at[1]];
        }
        q[v].b0 = SectionQuad::lanes (f[0]->b0, f[1]->b0, f[2]->b0, f[3]->b0);
        q[v].b1 = SectionQuad::lanes (f[0]->b1, f[1]->b1, f[2]->b1, f[3]->b1);
        q[v].b2 = SectionQuad::lanes (f[0]->b2, f[1]->b2, f[2]->b2, f[3]->b2);
        q[v].a1 = SectionQuad::lanes (f[0]->a1, f[1]->a1, f[2]->a1, f[3]->a1);
        q[v].a2 = SectionQuad::lanes (f[0]->a2, f[1]->a2, f[2]->a2, f[3]->a2);
        q[v].z1 = SectionQuad::lanes (f[0]->z1, f[1]->z1, f[2]->z1, f[3]->z1);
        q[v].z2 = SectionQuad::lanes (f[0]->z2, f[1]->z2, f[2]->z2, f[3]->z2);
    }
    // Channel totals: (weighted, above 4 kHz, above 1.2 kHz, full band).
    __m256d sums = SectionQuad::lanes (sumW * 2.0, sumH4 * 2.0, sumH12 * 2.0, sumX * 2.0);
    const float* left = channels[0];
    const float* right = channels[1];
    for (int i = offset; i < offset + count; ++i)
    {
        const __m256d leftOut = q[2].process (q[0].process (_mm256_set1_pd ((double) left[i])));    // wL h4L h12L xL
        const __m256d rightOut = q[3].process (q[1].process (_mm256_set1_pd ((double) right[i]))); // wR h4R h12R xR
        const __m256d leftSide = _mm256_mul_pd (leftOut, leftOut), rightSide = _mm256_mul_pd (rightOut, rightOut);
        sums = _mm256_add_pd (sums, _mm256_add_pd (leftSide, rightSide));
    }
    for (int v = 0; v < 4; ++v)
    {
        alignas (32) double z1[4], z2[4];
        _mm256_store_pd (z1, q[v].z1);
        _mm256_store_pd (z2, q[v].z2);
        for (int l = 0; l < 4; ++l)
        {
            const auto& at = quadLayout[v][l];
            if (at[0] >= 0)
            {
                filters[at[0] * 6 + at[1]].z1 = z1[l];
                filters[at[0] * 6 + at[1]].z2 = z2[l];
            }
        }
    }
    alignas (32) double total[4];
    _mm256_store_pd (total, sums);
    finishStereoRun (total, channels, offset, count, sumW, sumX, sumH4, sumH12, peak);
}
#if defined(__clang__)
#pragma clang attribute pop
#endif

#if defined(__clang__)
#pragma clang attribute push (__attribute__ ((target ("avx512f"))), apply_to = function)
#else
#pragma GCC target ("avx512f")
// GCC 12 takes the undefined upper lanes inside its own insert and extract intrinsics for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// With AVX-512, all six first stages of both channels in one register and their second stages in
// another; the two spare lanes pass each channel's input through. The lower half holds the left
// channel's (weighted, above 4 kHz, above 1.2 kHz, input) and the upper half the right's.
struct SectionOctet
{
    __m512d b0, b1, b2, a1, a2, z1, z2;

    __m512d process (__m512d x) noexcept
    {
        const __m512d y = _mm512_add_pd (_mm512_mul_pd (b0, x), z1);
        z1 = _mm512_add_pd (_mm512_sub_pd (_mm512_mul_pd (b1, x), _mm512_mul_pd (a1, y)), z2);
        z2 = _mm512_sub_pd (_mm512_mul_pd (b2, x), _mm512_mul_pd (a2, y));
        return y;
    }
};

// Section index of each lane per stage, per channel half; -1 passes the input through.
constexpr int octetLayout[2][4] = { { 0, 2, 4, -1 }, { 1, 3, 5, -1 } };

void accumulateStereoAvx512 (const float* const* channels, int offset, int count, Biquad* filters, double& sumW,
                             double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    const Biquad through;
    SectionOctet o[2];
    for (int stage = 0; stage < 2; ++stage)
    {
        alignas (64) double c[7][8];
        for (int lane = 0; lane < 8; ++lane)
        {
            const int section = octetLayout[stage][lane % 4];
            const Biquad& f = section < 0 ? through : filters[(lane / 4) * 6 + section];
            const double values[7] = { f.b0, f.b1, f.b2, f.a1, f.a2, f.z1, f.z2 };
            for (int k = 0; k < 7; ++k)
                c[k][lane] = values[k];
        }
        o[stage] = { _mm512_load_pd (c[0]), _mm512_load_pd (c[1]), _mm512_load_pd (c[2]), _mm512_load_pd (c[3]),
                     _mm512_load_pd (c[4]), _mm512_load_pd (c[5]), _mm512_load_pd (c[6]) };
    }
    __m256d sums = _mm256_set_pd (sumX * 2.0, sumH12 * 2.0, sumH4 * 2.0, sumW * 2.0);
    const float* left = channels[0];
    const float* right = channels[1];
    for (int i = offset; i < offset + count; ++i)
    {
        const __m512d x = _mm512_insertf64x4 (_mm512_set1_pd ((double) left[i]), _mm256_set1_pd ((double) right[i]), 1);
        const __m512d out = o[1].process (o[0].process (x));
        const __m512d sq = _mm512_mul_pd (out, out);
        sums = _mm256_add_pd (sums, _mm256_add_pd (_mm512_castpd512_pd256 (sq), _mm512_extractf64x4_pd (sq, 1)));
    }
    for (int stage = 0; stage < 2; ++stage)
    {
        alignas (64) double z1[8], z2[8];
        _mm512_store_pd (z1, o[stage].z1);
        _mm512_store_pd (z2, o[stage].z2);
        for (int lane = 0; lane < 8; ++lane)
        {
            const int section = octetLayout[stage][lane % 4];
            if (section >= 0)
            {
                filters[(lane / 4) * 6 + section].z1 = z1[lane];
                filters[(lane / 4) * 6 + section].z2 = z2[lane];
            }
        }
    }
    alignas (32) double total[4];
    _mm256_store_pd (total, sums);
    finishStereoRun (total, channels, offset, count, sumW, sumX, sumH4, sumH12, peak);
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif
} // namespace

void LevelCapture::measure (const float* const* channels, int numChannels, int numSamples,
                            std::int64_t firstPosition, FrameSink& sink) noexcept
{
    if (firstPosition != nextPosition)
    {
        clearFilters();
        resetHop();
    }
    nextPosition = firstPosition + numSamples;

    const int measured = numChannels < measuredChannels ? numChannels : measuredChannels;

    // The block is walked in runs that end at hop boundaries, so the per-sample work has no branch.
    int i = 0;
    while (i < numSamples)
    {
        const std::int64_t p = firstPosition + i;
        const std::int64_t k = hopIndexOf (p, hop);
        if (k != hopIndex)
        {
            flush (sink);
            hopIndex = k;
            started = (p == k * (std::int64_t) hop);
        }
        const std::int64_t boundary = (k + 1) * (std::int64_t) hop;
        const int run = (int) std::min<std::int64_t> (numSamples - i, boundary - p);

        if (measured == 2)
#if GW_CAPTURE_AVX2
            (wide == 2 ? accumulateStereoAvx512 : wide == 1 ? accumulateStereoAvx2 : accumulateStereo) (
                channels, i, run, filters.data(), sumWeighted, sumFull, sumAbove4k, sumAbove1k2, peak);
#elif defined(__SSE2__)
            accumulateStereo (channels, i, run, filters.data(), sumWeighted, sumFull, sumAbove4k, sumAbove1k2, peak);
#else
            accumulate<2> (channels, i, run, filters.data(), sumWeighted, sumFull, sumAbove4k, sumAbove1k2, peak);
#endif
        else if (measured == 1)
            accumulate<1> (channels, i, run, filters.data(), sumWeighted, sumFull, sumAbove4k, sumAbove1k2, peak);
        fill += run;
        i += run;
    }

    if (fill == hop)
        flush (sink);
}

void LevelCapture::flush (FrameSink& sink) noexcept
{
    if (fill == hop && started && hopIndex != none)
    {
        Frame f;
        f.weighted = (float) (sumWeighted / fill);
        f.full = (float) (sumFull / fill);
        f.above4k = (float) (sumAbove4k / fill);
        f.above1k2 = (float) (sumAbove1k2 / fill);
        f.peak = peak;
        sink.takeFrame (hopIndex, f);
    }
    resetHop();
}
} // namespace gw
