// The capture runs its filters two, four or eight sections at a time, whichever the processor
// allows, and the aim ceiling and the frame peak look for the largest magnitude several lanes at a
// time. Each way must give what the plain per-sample loop gives, to the last bit: every frame and
// every filter state, after every block, over a table of rates, channel counts, block sizes, start
// positions, jumps, stops, non-finite samples and signals.

#include "engine/GainwrightEngine.h"
#include "engine/Peaks.h"
#include "tests/support/ReferenceRide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

enum class Signal { partials, noise, fullScale, subnormal, silence };

// A deterministic signal per channel.
float sampleOf (Signal s, std::int64_t n, int ch)
{
    switch (s)
    {
        case Signal::partials:
            return (float) (0.3 * std::sin (0.013 * (double) n + ch) + 0.05 * std::sin (0.41 * (double) n));
        case Signal::noise:
        case Signal::fullScale:
        {
            std::uint64_t x = (std::uint64_t) (n * 2 + ch) * 6364136223846793005ull + 1442695040888963407ull;
            x ^= x >> 29;
            const float u = (float) ((double) (x >> 40) / (double) (1ull << 24)) * 2.0f - 1.0f; // -1 .. 1
            return s == Signal::fullScale ? (u < 0.0f ? -1.0f : 1.0f) : 0.5f * u;
        }
        case Signal::subnormal:
            return (float) (1e-39 * std::sin (0.07 * (double) n + ch));
        case Signal::silence:
            return 0.0f;
    }
    return 0.0f;
}

struct Case
{
    std::string name;
    double rate;
    int channels;
    std::vector<int> blocks; // block sizes, taken in turn
    std::int64_t start;      // the first block's position
    Signal signal;
    std::int64_t jumpAt = -1, jumpTo = 0;    // after this many samples played, the position jumps
    std::int64_t stopAt = -1;                // one block with the transport stopped
    std::int64_t badAt = -1;                 // a non-finite sample here (played count)
    float bad = notANumber;
    std::int64_t length = 20000;
};

std::vector<Case> cases()
{
    const std::vector<int> mixed { 1, 7, 479, 480, 481, 3, 512, 64, 960, 2 };
    return {
        { "stereo, mixed blocks from 0", 48000, 2, mixed, 0, Signal::partials },
        { "stereo, single samples across hop edges", 48000, 2, { 1 }, 470, Signal::noise, -1, 0, -1, -1, notANumber, 2000 },
        { "stereo, starts mid-hop", 48000, 2, { 512 }, 100 * 480 + 17, Signal::noise },
        { "stereo, negative positions", 48000, 2, { 7, 300 }, -2000, Signal::partials },
        { "stereo, jump into a hop", 48000, 2, mixed, 0, Signal::noise, 6000, 77 * 480 + 123 },
        { "stereo, stopped block", 48000, 2, { 64, 480 }, 0, Signal::partials, -1, 0, 7000 },
        { "stereo, NaN mid-hop", 48000, 2, mixed, 0, Signal::noise, -1, 0, -1, 5000 + 200 },
        { "stereo, infinity on a hop edge", 48000, 2, { 480 }, 0, Signal::partials, -1, 0, -1, 4800, infinite },
        { "stereo, full scale", 48000, 2, mixed, 0, Signal::fullScale },
        { "stereo, subnormal input", 48000, 2, mixed, 0, Signal::subnormal },
        { "stereo, silence", 48000, 2, { 512 }, 0, Signal::silence },
        { "stereo at 44.1 kHz", 44100, 2, { 441, 440, 1, 4096 }, 3, Signal::partials },
        { "stereo at 96 kHz", 96000, 2, { 4096, 960, 13 }, 0, Signal::noise },
        { "mono, mixed blocks", 48000, 1, mixed, 0, Signal::partials },
        { "mono, NaN", 48000, 1, { 256 }, 0, Signal::noise, -1, 0, -1, 3333 },
        { "three channels, jump", 48000, 3, mixed, 0, Signal::noise, 9000, 500 },
    };
}

// Plays a case through the engine (capturing, at most `width` sections wide) and the per-sample
// reference; returns the first difference, or an empty text.
std::string differenceIn (const Case& c, int width)
{
    gw::GainwrightEngine engine;
    gwtest::ReferenceRide reference;
    engine.prepare (c.rate);
    reference.prepare (c.rate);
    engine.capture.wide = std::min (engine.capture.wide, width);
    engine.captureFlag.store (1);
    reference.captureFlag = 1;

    std::vector<gwtest::ReferenceRide::HopFrame> frames;
    std::vector<std::vector<float>> a ((size_t) c.channels), b ((size_t) c.channels);
    std::vector<float*> pa ((size_t) c.channels), pb ((size_t) c.channels);
    std::int64_t position = c.start;
    size_t turn = 0;
    for (std::int64_t played = 0; played < c.length; ++turn)
    {
        const int n = (int) std::min<std::int64_t> (c.blocks[turn % c.blocks.size()], c.length - played);
        if (c.jumpAt >= 0 && played <= c.jumpAt && c.jumpAt < played + n)
            position = c.jumpTo;
        const bool rolling = ! (c.stopAt >= 0 && played <= c.stopAt && c.stopAt < played + n);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            auto& x = a[(size_t) ch];
            x.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
                x[(size_t) i] = played + i == c.badAt && ch == c.channels - 1 ? c.bad : sampleOf (c.signal, played + i, ch);
            b[(size_t) ch] = x;
            pa[(size_t) ch] = x.data();
            pb[(size_t) ch] = b[(size_t) ch].data();
        }
        engine.process (pa.data(), c.channels, n, { position, rolling });
        reference.process (pb.data(), c.channels, n, { position, rolling });
        engine.ring.drain ([&] (const gw::FrameRing::Slot& s) { frames.push_back ({ s.hopIndex, s.frame }); });

        for (size_t j = 0; j < 12; ++j)
        {
            const auto& x = engine.capture.filters[j];
            const auto& y = reference.measuringFilters()[j];
            if (! (x.z1 == y.z1 && x.z2 == y.z2))
                return "filter section " + std::to_string (j) + " after " + std::to_string (played + n) + " samples";
        }
        if (frames.size() != reference.captured.size())
            return std::to_string (frames.size()) + " frames instead of " + std::to_string (reference.captured.size())
                 + " after " + std::to_string (played + n) + " samples";
        for (size_t f = 0; f < frames.size(); ++f)
            if (frames[f].hopIndex != reference.captured[f].hopIndex || frames[f].frame != reference.captured[f].frame)
                return "frame " + std::to_string (f) + " (hop " + std::to_string (frames[f].hopIndex) + ")";
        if (rolling)
            position += n;
        played += n;
    }
    if (frames.empty() && c.signal != Signal::silence)
        return "no frame captured";
    return {};
}
} // namespace

TEST (CaptureWidths, EveryWidthMeasuresAsThePerSampleLoop)
{
    // Widths this processor cannot run fall back to the widest it can.
    for (const auto& c : cases())
        for (int width : { 0, 1, 2 })
        {
            const auto d = differenceIn (c, width);
            EXPECT_TRUE (d.empty()) << c.name << ", width " << width << ": " << d;
        }
}

TEST (CaptureWidths, LargestOfPassesOverNaNAsTheLoopDoes)
{
    // Lengths around the four-lane steps, unaligned starts, NaN and negative values anywhere.
    std::vector<float> x (80);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (0.7 * (double) i) * (float) (i % 5);
    x[13] = notANumber;
    x[40] = -7.5f;
    x[41] = notANumber;
    x[66] = 6.0f;
    for (int offset = 0; offset < 4; ++offset)
        for (int n = 0; n <= 76; ++n)
            for (float start : { 0.0f, 2.5f, 100.0f })
            {
                float magnitude = start, value = start;
                for (int i = offset; i < offset + n; ++i)
                {
                    const float v = x[(size_t) i];
                    magnitude = std::fabs (v) > magnitude ? std::fabs (v) : magnitude;
                    value = v > value ? v : value;
                }
                EXPECT_EQ (gw::largestMagnitude (x.data() + offset, n, start), magnitude) << offset << " " << n;
                EXPECT_EQ (gw::largestValue (x.data() + offset, n, start), value) << offset << " " << n;
            }
}
