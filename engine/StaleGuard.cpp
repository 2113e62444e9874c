#include "StaleGuard.h"

#include "GainCurve.h"

#include "Levels.h"

#include <algorithm>
#include <cmath>

namespace gw
{
void StaleGuard::prepare (double sampleRate) noexcept
{
    weightStep = 1.0f / (float) std::max (0.2 * sampleRate, 1.0);
    reset();
}

void StaleGuard::reset() noexcept
{
    emptyRings();
    noLongerMatches.exchange (false);
    levelChanged.exchange (false);
    rideWeight = 1.0f;
}

void StaleGuard::emptyRings() noexcept
{
    levelCount = levelPos = toneCount = tonePos = 0;
}

namespace
{
void push (std::array<float, StaleGuard::ringSize>& ring, std::int32_t& position, std::int32_t& count, float value) noexcept
{
    ring[(std::size_t) position] = value;
    position = (position + 1) % StaleGuard::ringSize;
    count = std::min (count + 1, StaleGuard::ringSize);
}
} // namespace

void StaleGuard::onHop (std::int64_t hopIndex, const Frame& frame, const GainCurve& curve, float silence) noexcept
{
    const GainCurve::Ref* reference = curve.findRef (hopIndex);
    if (reference == nullptr)
        return; // outside the take, or a hop it never heard

    const auto live = (float) powerToDb (frame.weighted);
    const auto ref = reference->level;
    // A level that is not a number (absurd input, a damaged take) would break the ordering the
    // statistics rely on; such a hop says nothing about the audio anyway.
    if (! std::isfinite (live) || ! std::isfinite (ref))
        return;
    if (silence >= std::max (live, ref))
        return; // both quiet: silence says nothing about whether it is the same audio

    // Tone only where both are clearly above the threshold, where the 4 kHz share means something.
    if (std::min (live, ref) > silence + 12.0f)
    {
        const float toneDifference = GainCurve::toneOf (frame) - reference->tone;
        if (std::isfinite (toneDifference))
            push (toneRing, tonePos, toneCount, toneDifference);
    }

    const bool enoughBefore = levelCount >= 11;
    push (levelRing, levelPos, levelCount, live - ref);
    if (! enoughBefore)
        return;

    float m12 = 0.0f, s12 = 0.0f;
    stats (levelRing.data(), levelPos, levelCount, 12, m12, s12);
    float published = m12;
    bool mismatch = s12 > 6.0f || std::fabs (m12) > 18.0f;
    if (levelCount >= 50)
    {
        float m50 = 0.0f, s50 = 0.0f;
        stats (levelRing.data(), levelPos, levelCount, 50, m50, s50);
        published = m50;
        mismatch = mismatch || s50 > 3.0f || std::fabs (m50) > 12.0f;
    }
    if (toneCount >= 50)
    {
        float t50 = 0.0f, u50 = 0.0f;
        stats (toneRing.data(), tonePos, toneCount, 50, t50, u50);
        mismatch = mismatch || std::fabs (t50) > 8.0f || u50 > 4.0f;
    }

    // Sticky: once the audio stopped looking like the take, only a reset or a preparation clears it.
    if (mismatch)
        noLongerMatches.exchange (true);
    levelChanged.exchange (std::fabs (published) > 6.0f);
}

void StaleGuard::stats (const float* ring, int writePosition, int count, int n, float& median, float& spread) noexcept
{
    const int k = std::clamp (std::min (count, n), 0, ringSize);
    median = 0.0f;
    spread = 0.0f;
    if (k == 0)
        return;

    float values[ringSize] {}; // zeroed, so no path can read a value it never wrote
    for (int i = 0; i < k; ++i) // newest first
        values[i] = ring[(std::size_t) (((writePosition - 1 - i) % ringSize + ringSize) % ringSize)];

    const int rank = k / 2;
    std::nth_element (values, values + rank, values + k);
    median = values[rank];
    for (int i = 0; i < k; ++i)
        values[i] = std::fabs (values[i] - median);
    std::nth_element (values, values + rank, values + k);
    spread = values[rank];
}
} // namespace gw
