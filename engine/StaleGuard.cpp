#include "StaleGuard.h"

#include "GainCurve.h"

#include <algorithm>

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

// The comparison itself is filled in with the stale-audio guard; until then no hop raises a flag.
void StaleGuard::onHop (std::int64_t, const Frame&, const GainCurve&, float) noexcept {}

void StaleGuard::stats (const float*, int, int, int, float& median, float& spread) noexcept
{
    median = 0.0f;
    spread = 0.0f;
}
} // namespace gw
