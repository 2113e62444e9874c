#include "LevelCapture.h"

#include <algorithm>
#include <cmath>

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
template <int Channels>
void accumulate (const float* const* channels, int offset, int count, Biquad* filters, double& sumW, double& sumX,
                 double& sumH4, double& sumH12, float& peak) noexcept
{
    constexpr double perChannel = 1.0 / Channels;
    Biquad f[6 * Channels];
    for (int j = 0; j < 6 * Channels; ++j)
        f[j] = filters[j];
    double w2s = sumW, x2s = sumX, h4s = sumH4, h12s = sumH12;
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
        w2s += w2 * perChannel;
        x2s += x2 * perChannel;
        h4s += h4 * perChannel;
        h12s += h12 * perChannel;
    }

    for (int j = 0; j < 6 * Channels; ++j)
        filters[j] = f[j];
    sumW = w2s;
    sumX = x2s;
    sumH4 = h4s;
    sumH12 = h12s;
    peak = pk;
}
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
            accumulate<2> (channels, i, run, filters.data(), sumWeighted, sumFull, sumAbove4k, sumAbove1k2, peak);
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
