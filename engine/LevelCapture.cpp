#include "LevelCapture.h"

#include "Peaks.h"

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

// The end of a run of both channels: the channel totals (weighted, above 4 kHz, above 1.2 kHz, full
// band) become the mean again, and the run's peak joins the hop's.
void finishStereoRun (const double* total, const float* const* channels, int offset, int count, double& sumW,
                      double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    sumW = total[0] * 0.5;
    sumH4 = total[1] * 0.5;
    sumH12 = total[2] * 0.5;
    sumX = total[3] * 0.5;
    peak = largestMagnitude (channels[1] + offset, count, largestMagnitude (channels[0] + offset, count, peak));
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
// With AVX2, four sections per register and no lane to spare: the twelve sections fill three
// registers. The first stages of both channels' weighting and 4 kHz chains share one register and
// their second stages another, lane for lane, so each second stage takes the first's output as it
// comes. The third register holds the 1.2 kHz chain: its first stage (lanes 0 and 1) runs one
// sample ahead of its second (lanes 2 and 3), which so takes the output its first stage gave one
// step earlier. The filters' state is carried from sample to sample through a chain of four
// dependent operations a section; three registers instead of four leave the processor room to
// keep that chain busy. The arithmetic is the one-channel form's, operation for operation.
struct SectionQuad
{
    __m256d b0, b1, b2, a1, a2, z1, z2;

    void load (const Biquad& l0, const Biquad& l1, const Biquad& l2, const Biquad& l3) noexcept
    {
        b0 = _mm256_set_pd (l3.b0, l2.b0, l1.b0, l0.b0);
        b1 = _mm256_set_pd (l3.b1, l2.b1, l1.b1, l0.b1);
        b2 = _mm256_set_pd (l3.b2, l2.b2, l1.b2, l0.b2);
        a1 = _mm256_set_pd (l3.a1, l2.a1, l1.a1, l0.a1);
        a2 = _mm256_set_pd (l3.a2, l2.a2, l1.a2, l0.a2);
        z1 = _mm256_set_pd (l3.z1, l2.z1, l1.z1, l0.z1);
        z2 = _mm256_set_pd (l3.z2, l2.z2, l1.z2, l0.z2);
    }

    void store (Biquad& l0, Biquad& l1, Biquad& l2, Biquad& l3) const noexcept
    {
        alignas (32) double s1[4], s2[4];
        _mm256_store_pd (s1, z1);
        _mm256_store_pd (s2, z2);
        Biquad* lanes[4] = { &l0, &l1, &l2, &l3 };
        for (int l = 0; l < 4; ++l)
        {
            lanes[l]->z1 = s1[l];
            lanes[l]->z2 = s2[l];
        }
    }

    __m256d process (__m256d x) noexcept
    {
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), z1);
        z1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, x), _mm256_mul_pd (a1, y)), z2);
        z2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));
        return y;
    }
};

// Both channels' sample i as doubles: (left, right).
inline __m128d stereoPairAt (const float* left, const float* right, int i) noexcept
{
    return _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)));
}

void accumulateStereoAvx2 (const float* const* channels, int offset, int count, Biquad* filters, double& sumW,
                           double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    Biquad* l = filters;
    Biquad* r = filters + 6;
    const float* left = channels[0] + offset;
    const float* right = channels[1] + offset;

    // The 1.2 kHz chain's first stage takes the run's first sample before the loop, so that it is
    // one sample ahead from the start.
    __m128d ahead = _mm_set_pd (r[4].process ((double) right[0]), l[4].process ((double) left[0]));

    SectionQuad first, second, upper;
    first.load (l[0], r[0], l[2], r[2]);  // 40 Hz, 4 kHz (first)
    second.load (l[1], r[1], l[3], r[3]); // shelf, 4 kHz (second)
    upper.load (l[4], r[4], l[5], r[5]);  // 1.2 kHz: first stage a sample ahead, second stage

    // Channel totals: (weighted, full band, above 4 kHz, above 1.2 kHz).
    __m256d sums = _mm256_set_pd (sumH12 * 2.0, sumH4 * 2.0, sumX * 2.0, sumW * 2.0);
    // One sample: both channels' chains, the 1.2 kHz chain's first stage taking `next`.
    const auto step = [&] (__m128d x, __m128d next) noexcept
    {
        const __m256d out = second.process (first.process (_mm256_set_m128d (x, x))); // wL wR h4L h4R
        const __m256d high = upper.process (_mm256_set_m128d (ahead, next));           // next's, h12L h12R
        ahead = _mm256_castpd256_pd128 (high);
        const __m256d tail = _mm256_blend_pd (_mm256_castpd128_pd256 (x), high, 0b1100); // xL xR h12L h12R
        const __m256d a = _mm256_mul_pd (out, out), b = _mm256_mul_pd (tail, tail);
        // left + right for each sum, as the one-channel form adds them.
        sums = _mm256_add_pd (sums, _mm256_add_pd (_mm256_unpacklo_pd (a, b), _mm256_unpackhi_pd (a, b)));
    };
    __m128d x = stereoPairAt (left, right, 0);
    for (int i = 0; i + 1 < count; ++i)
    {
        const __m128d next = stereoPairAt (left, right, i + 1);
        step (x, next);
        x = next;
    }
    // The last sample has no next one: the first stage's lanes keep their state.
    const __m256d z1 = upper.z1, z2 = upper.z2;
    step (x, _mm_setzero_pd());
    upper.z1 = _mm256_blend_pd (z1, upper.z1, 0b1100);
    upper.z2 = _mm256_blend_pd (z2, upper.z2, 0b1100);

    first.store (l[0], r[0], l[2], r[2]);
    second.store (l[1], r[1], l[3], r[3]);
    upper.store (l[4], r[4], l[5], r[5]);

    alignas (32) double lanes[4];
    _mm256_store_pd (lanes, sums);
    const double total[4] = { lanes[0], lanes[2], lanes[3], lanes[1] }; // weighted, 4 kHz, 1.2 kHz, full
    finishStereoRun (total, channels, offset, count, sumW, sumX, sumH4, sumH12, peak);
}

// One channel in two registers: its three chains' first stages in one and their second stages in
// the other, lane for lane, and in each a fourth lane that passes the input through (which so
// yields the square of the input itself).
void accumulateMonoAvx2 (const float* const* channels, int offset, int count, Biquad* filters, double& sumW,
                         double& sumX, double& sumH4, double& sumH12, float& peak) noexcept
{
    const Biquad through;
    Biquad* f = filters;
    SectionQuad first, second;
    first.load (f[0], f[2], f[4], through);
    second.load (f[1], f[3], f[5], through);
    // (weighted, above 4 kHz, above 1.2 kHz, full band); one channel's sums are its mean already.
    __m256d sums = _mm256_set_pd (sumX, sumH12, sumH4, sumW);
    const float* x = channels[0] + offset;
    for (int i = 0; i < count; ++i)
    {
        const __m256d out = second.process (first.process (_mm256_set1_pd ((double) x[i])));
        sums = _mm256_add_pd (sums, _mm256_mul_pd (out, out));
    }
    Biquad unused;
    first.store (f[0], f[2], f[4], unused);
    second.store (f[1], f[3], f[5], unused);
    alignas (32) double lanes[4];
    _mm256_store_pd (lanes, sums);
    sumW = lanes[0];
    sumH4 = lanes[1];
    sumH12 = lanes[2];
    sumX = lanes[3];
    peak = largestMagnitude (x, count, peak);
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
#if GW_CAPTURE_AVX2
            (wide >= 1 ? accumulateMonoAvx2 : accumulate<1>) (channels, i, run, filters.data(), sumWeighted, sumFull,
                                                              sumAbove4k, sumAbove1k2, peak);
#else
            accumulate<1> (channels, i, run, filters.data(), sumWeighted, sumFull, sumAbove4k, sumAbove1k2, peak);
#endif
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
