#include "LevelCapture.h"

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
    const double perChannel = measured > 0 ? 1.0 / measured : 0.0;

    // The hop boundary is tracked incrementally instead of dividing at every sample.
    std::int64_t boundary = hopIndex != none ? (hopIndex + 1) * (std::int64_t) hop : 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const std::int64_t p = firstPosition + i;
        if (hopIndex == none || p >= boundary || p < boundary - hop)
        {
            const std::int64_t k = hopIndexOf (p, hop);
            if (k != hopIndex)
            {
                flush (sink);
                hopIndex = k;
                started = (p == k * (std::int64_t) hop);
            }
            boundary = (k + 1) * (std::int64_t) hop;
        }

        double w2 = 0.0, x2 = 0.0, h4 = 0.0, h12 = 0.0;
        for (int ch = 0; ch < measured; ++ch)
        {
            const double x = channels[ch][i];
            auto* s = &filters[(size_t) (ch * sectionsPerChannel)];
            const double w = s[1].process (s[0].process (x));
            const double a = s[3].process (s[2].process (x));
            const double b = s[5].process (s[4].process (x));
            w2 += w * w;
            x2 += x * x;
            h4 += a * a;
            h12 += b * b;
            const float ax = std::fabs ((float) x);
            if (ax > peak)
                peak = ax;
        }
        sumWeighted += w2 * perChannel;
        sumFull += x2 * perChannel;
        sumAbove4k += h4 * perChannel;
        sumAbove1k2 += h12 * perChannel;
        ++fill;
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
