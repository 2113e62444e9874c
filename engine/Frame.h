#pragma once

#include <cmath>
#include <cstdint>
#include <map>

namespace gw
{
/** One 10 ms hop of measured input. The field order is also the order of a ring slot
    and of the saved take, so it must not change. All powers are linear (1.0 = full scale). */
struct Frame
{
    float weighted = 0.0f;  // 40 Hz high-pass then +4 dB shelf at 1.5 kHz
    float full = 0.0f;      // unfiltered
    float above4k = 0.0f;   // two cascaded 4 kHz high-pass sections
    float above1k2 = -1.0f; // two cascaded 1.2 kHz high-pass sections; -1 = not measured (older takes)
    float peak = 0.0f;      // largest absolute sample, linear

    bool operator== (const Frame& o) const noexcept
    {
        return weighted == o.weighted && full == o.full && above4k == o.above4k
            && above1k2 == o.above1k2 && peak == o.peak;
    }
    bool operator!= (const Frame& o) const noexcept { return ! (*this == o); }
};

/** A frame's values as everything after the capture reads them. A damaged project, or audio that
    held an infinity or a NaN, may give a frame anything: a power that is not a finite,
    non-negative number reads as silence, a 1.2 kHz power as not measured, a peak by its size. */
inline float cleanPower (float p) noexcept { return (std::isfinite (p) && p >= 0.0f) ? p : 0.0f; }
inline float cleanPresence (float p) noexcept { return (std::isfinite (p) && p >= 0.0f) ? p : -1.0f; }
inline float cleanPeak (float p) noexcept { return std::isfinite (p) ? std::fabs (p) : 0.0f; }

inline Frame cleanFrame (const Frame& f) noexcept
{
    return { cleanPower (f.weighted), cleanPower (f.full), cleanPower (f.above4k), cleanPresence (f.above1k2),
             cleanPeak (f.peak) };
}

/** One analysed take: hop index k covers host positions k*hop .. (k+1)*hop - 1.
    The map may have gaps where the host did not play. */
struct AnalysisData
{
    double sampleRate = 0.0;
    int32_t hop = 0;
    std::map<int64_t, Frame> frames;

    bool empty() const noexcept { return frames.empty(); }
    void clear() { sampleRate = 0.0; hop = 0; frames.clear(); }
};

/** The hop a host position belongs to, rounding toward minus infinity (position -1 is hop -1). */
inline int64_t hopIndexOf (int64_t position, int32_t hop) noexcept
{
    const int64_t h = hop > 0 ? hop : 1;
    int64_t k = position / h;
    if (position % h != 0 && position < 0)
        --k;
    return k;
}
} // namespace gw
