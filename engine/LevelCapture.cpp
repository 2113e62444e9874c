#include "LevelCapture.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    for (int ch = 0; ch < measuredChannels; ++ch)
    {
        auto* s = &filters[(size_t) (ch * sectionsPerChannel)];
        s[0].setHighPass (40.0, sampleRate);
        s[1].setHighShelf4dB (1500.0, sampleRate);
        s[2].setHighPass (4000.0, sampleRate);
        s[3].setHighPass (4000.0, sampleRate);
        s[4].setHighPass (1200.0, sampleRate);
        s[5].setHighPass (1200.0, sampleRate);
    }
    interrupt();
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

float peakOf (const float* x, int n, float peak) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float ax = std::fabs (x[i]);
        peak = ax > peak ? ax : peak;
    }
    return peak;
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
    sumW = _mm_cvtsd_f64 (wa) * 0.5;
    sumH4 = _mm_cvtsd_f64 (_mm_unpackhi_pd (wa, wa)) * 0.5;
    sumX = _mm_cvtsd_f64 (xb) * 0.5;
    sumH12 = _mm_cvtsd_f64 (_mm_unpackhi_pd (xb, xb)) * 0.5;
    peak = peakOf (right + offset, count, peakOf (left + offset, count, peak));
}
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
#if defined(__SSE2__)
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
