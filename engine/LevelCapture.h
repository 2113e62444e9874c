#pragma once

#include "Biquad.h"
#include "Frame.h"

#include <array>
#include <cstdint>
#include <limits>

namespace gw
{
/** Receives every complete hop the capture measures (audio thread). */
class FrameSink
{
public:
    virtual ~FrameSink() = default;
    virtual void takeFrame (std::int64_t hopIndex, const Frame& frame) noexcept = 0;
};

/** Measures the input in hops on the host timeline: loudness-weighted, full-band, above 4 kHz and
    above 1.2 kHz power plus peak, over the first two channels. Only hops measured from their first
    to their last sample without a break become frames. Audio thread only (and the preparation). */
class LevelCapture
{
public:
    static constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();

    // Section order per channel: 40 Hz high-pass, 1.5 kHz shelf, 4 kHz high-pass x2, 1.2 kHz high-pass x2.
    static constexpr int sectionsPerChannel = 6;
    static constexpr int measuredChannels = 2;

    /** Rate (48000 when not above 0), hop, coefficients; filters and hop state cleared. */
    void prepare (double hostRate) noexcept;

    /** Drops the partial hop (index none, fill 0, sums and peak 0). */
    void resetHop() noexcept;

    /** Zeroes every filter state. */
    void clearFilters() noexcept;

    /** A break in the measurement: filters zeroed, partial hop dropped, no position expected. */
    void interrupt() noexcept;

    /** One rolling block starting at host position firstPosition. */
    void measure (const float* const* channels, int numChannels, int numSamples,
                  std::int64_t firstPosition, FrameSink& sink) noexcept;

    /** Finishes the current hop: a complete one goes to the sink; the hop state is cleared. */
    void flush (FrameSink& sink) noexcept;

    static std::int32_t hopFor (double sampleRate) noexcept;

    /** One channel's six measuring sections for a rate, in the order above. */
    static void setUpSections (Biquad* sections, double sampleRate) noexcept;

    double sampleRate = 48000.0;
    std::int32_t hop = 480;
    std::array<Biquad, sectionsPerChannel * measuredChannels> filters {};
    std::int64_t hopIndex = none;
    std::int64_t nextPosition = none;
    std::int32_t fill = 0;
    bool started = false;
    double sumWeighted = 0.0, sumFull = 0.0, sumAbove4k = 0.0, sumAbove1k2 = 0.0;
    float peak = 0.0f;

    int wide = 0; // filter sections at a time: 0 two, 1 four (AVX2), 2 eight (AVX-512)
};
} // namespace gw
