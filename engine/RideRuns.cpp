#include "RideRuns.h"

#include "Levels.h"

#include <algorithm>
#include <cmath>

namespace gw
{
namespace
{
constexpr double ln10Over20 = 0.11512925464970229;

/** One sample of the one-pole glide toward `target`. Toward unity it snaps to 1 once within
    `epsilon` or stuck (single precision stalls short of the target). */
inline float stepOnce (float gain, float target, float coefficient, float epsilon) noexcept
{
    const float before = gain;
    gain += (target - gain) * coefficient;
    if (target == 1.0f && (std::fabs (gain - 1.0f) < epsilon || gain == before))
        return 1.0f;
    return gain;
}

} // namespace

void RideRuns::prepare (float c) noexcept
{
    coefficient = c;
    const double r = 1.0 - (double) c;
    double power = 1.0;
    for (std::size_t k = 0; k < polePowers.size(); ++k)
    {
        polePowers[k] = (float) power;
        power *= r;
    }
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = (float) k;
    open.active = false;
}

void RideRuns::handOver() noexcept
{
    previousCursor = lastCursor;
    lastCursor = {};
    previousRun = lastRun;
    lastRun = 0;
    open.active = false;
}

float RideRuns::dbAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& zero) noexcept
{
    // Published curves always carry their span tables (publishCurve sees to it).
    s.curve->seek (p, lastCursor);
    zero = s.curve->inZeroRangeAt (lastCursor);
    if (zero)
        return 0.0f;
    float g = (float) s.curve->valueAt (lastCursor);
    if (crossfadePosition < s.crossfadeLength)
    {
        float gp = 0.0f;
        if (s.previous != nullptr)
        {
            s.previous->seek (p, previousCursor);
            gp = (float) s.previous->valueAt (previousCursor);
        }
        g = gp + (g - gp) * (float) crossfadePosition / (float) s.crossfadeLength;
    }
    return g;
}

float RideRuns::runDbAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& zero) noexcept
{
    const auto& runs = s.curve->rideRuns;
    lastRun = s.curve->rideRunAt (p, lastRun);
    zero = lastRun < runs.size() && runs[lastRun].kind == GainCurve::RunKind::locked;
    if (zero)
        return 0.0f;
    float g = lastRun < runs.size() ? (float) GainCurve::rideRunDb (runs[lastRun], p) : 0.0f;
    if (crossfadePosition < s.crossfadeLength)
    {
        float gp = 0.0f;
        if (s.previous != nullptr)
        {
            previousRun = s.previous->rideRunAt (p, previousRun);
            if (previousRun < s.previous->rideRuns.size())
                gp = (float) GainCurve::rideRunDb (s.previous->rideRuns[previousRun], p);
        }
        g = gp + (g - gp) * (float) crossfadePosition / (float) s.crossfadeLength;
    }
    return g;
}

void RideRuns::rideSamples (const Stretch& s, std::int64_t p, int n, std::int32_t crossfadePosition, const float* weights,
                            float& gain, float* gains) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float weight = weights != nullptr ? weights[i] : s.weight;
        float g = 0.0f;
        float epsilon = 1e-7f;
        if (weight > 0.0f && s.curve != nullptr)
        {
            bool zero = false;
            g = runDbAt (s, p + i, crossfadePosition, zero);
            if (zero)
                epsilon = 0.0012f;
            g *= weight;
        }
        if (crossfadePosition < s.crossfadeLength)
            ++crossfadePosition;
        gain = stepOnce (gain, dbToLinear (g), coefficient, epsilon);
        gains[i] = gain;
    }
}

void RideRuns::stepTowardUnity (float& gain, float epsilon, int n, float* gains) const noexcept
{
    // The per-sample step exactly, so the glide snaps to unity on the sample it always did.
    int k = 0;
    for (; k < n && gain != 1.0f; ++k)
    {
        gain = stepOnce (gain, 1.0f, coefficient, epsilon);
        gains[k] = gain;
    }
    std::fill (gains + k, gains + n, 1.0f);
}

void RideRuns::openQuadratic (const Stretch& s, const GainCurve::RideRun& run, std::int64_t at, int length, float gain) noexcept
{
    // The run's gains at its nodes: the curve keeps them for the full ride weight.
    double g[3];
    for (int i = 0; i < 3; ++i)
    {
        const float db = run.db[i] * s.weight;
        g[i] = s.weight == 1.0f ? run.gain[i] : db != 0.0f ? std::exp ((double) db * ln10Over20) : 1.0;
    }
    const double middle = (double) run.middle, last = (double) run.last;
    const double d1 = (g[1] - g[0]) / middle;
    const double d2 = (g[2] - g[0]) / last;
    const double curvature = (d2 - d1) / (last - middle);
    const double slopeAtStart = d1 - curvature * middle;

    // The same quadratic written from this stretch's first sample on.
    const double j = (double) (at - run.start);
    const double t0 = g[0] + j * (slopeAtStart + j * curvature);
    const double slope = slopeAtStart + 2.0 * curvature * j;

    // s[k] = r s[k-1] + c t[k] with t[k] = t0 + slope k + curvature k^2 is the quadratic
    // S[k] = alpha + beta k + gamma k^2 plus (s[-1] - S[-1]) r^(k+1). Written around t0 the
    // single-precision terms stay small, so the closed form loses no more than the step would.
    const double c = coefficient, r = 1.0 - c;
    const double gamma = curvature;
    const double beta = slope - 2.0 * r * curvature / c;
    const double alphaOffset = -(r / c) * (beta - gamma); // alpha - t0
    const double startOffset = (double) gain - (t0 + alphaOffset - beta + gamma);
    open = { true, s.curve, s.weight, at, at, length,
             (float) t0, (float) alphaOffset, (float) beta, (float) gamma, (float) startOffset };
}

int RideRuns::continueQuadratic (int n, float* gains) noexcept
{
    const int from = (int) (open.next - open.start);
    const int count = std::min (n, open.length - from);
    const float* k = counts.data() + from;
    const float* pole = polePowers.data() + 1 + from;
    const float T = open.t0, A = open.a, B = open.b, C = open.c, E = open.e;
    for (int i = 0; i < count; ++i)
        gains[i] = T + ((A + k[i] * (B + k[i] * C)) + E * pole[i]);
    open.next += count;
    if (open.next == open.start + open.length)
        open.active = false;
    return count;
}

float RideRuns::ride (const Stretch& s, std::int64_t p, int n, std::int32_t& crossfadePosition, float& gain,
                      float* gains) noexcept
{
    const bool riding = s.curve != nullptr && s.weight > 0.0f;
    const std::int32_t firstCrossfadePosition = crossfadePosition;
    int i = 0;
    while (i < n)
    {
        const std::int64_t at = p + i;
        int done = 0;
        if (! riding)
        {
            open.active = false;
            done = n - i;
            stepTowardUnity (gain, 1e-7f, done, gains + i);
        }
        else if (crossfadePosition < s.crossfadeLength)
        {
            open.active = false;
            done = std::min (n - i, s.crossfadeLength - crossfadePosition);
            rideSamples (s, at, done, crossfadePosition, nullptr, gain, gains + i);
        }
        else if (open.active && open.next == at && open.curve == s.curve && open.weight == s.weight)
        {
            done = continueQuadratic (n - i, gains + i);
        }
        else
        {
            open.active = false;
            const auto& runs = s.curve->rideRuns;
            lastRun = s.curve->rideRunAt (at, lastRun);
            if (lastRun >= runs.size())
            {
                // 0 dB outside the runs: up to the first one, or for good after the last.
                const bool before = ! runs.empty() && at < runs.front().start;
                done = before ? (int) std::min<std::int64_t> (n - i, runs.front().start - at) : n - i;
                stepTowardUnity (gain, 1e-7f, done, gains + i);
            }
            else
            {
                const auto& run = runs[lastRun];
                const std::int64_t into = at - run.start;
                const std::int64_t left = run.length - into;
                if (run.kind != GainCurve::RunKind::moving)
                {
                    done = (int) std::min<std::int64_t> (n - i, left);
                    stepTowardUnity (gain, run.kind == GainCurve::RunKind::locked ? 0.0012f : 1e-7f, done, gains + i);
                }
                else if (run.last < 2)
                {
                    // Too short for a curve through three nodes: the per-sample step.
                    const float db = (float) GainCurve::rideRunDb (run, at) * s.weight;
                    gain = stepOnce (gain, dbToLinear (db), coefficient, 1e-7f);
                    gains[i] = gain;
                    done = 1;
                }
                else
                {
                    const std::int64_t stretchEnd = std::min<std::int64_t> (run.length, (into / maxRun + 1) * maxRun);
                    openQuadratic (s, run, at, (int) (stretchEnd - into), gain);
                    done = continueQuadratic (n - i, gains + i);
                }
            }
        }
        gain = gains[i + done - 1];
        i += done;
        crossfadePosition = std::min (crossfadePosition + done, s.crossfadeLength);
    }
    if (! riding || n == 0)
        return 0.0f;
    // The block publishes its last sample's dB, read exactly.
    bool zero = false;
    const std::int32_t x = std::min (firstCrossfadePosition + n - 1, s.crossfadeLength);
    return dbAt (s, p + n - 1, x, zero) * s.weight;
}

float RideRuns::rideFading (const Stretch& s, std::int64_t p, int n, StaleGuard& guard, std::int32_t& crossfadePosition,
                            float& gain, float* gains, float* weights) noexcept
{
    open.active = false;
    for (int i = 0; i < n; ++i)
        weights[i] = guard.advanceWeight();
    const std::int32_t x0 = crossfadePosition;
    rideSamples (s, p, n, x0, weights, gain, gains);
    crossfadePosition = std::min (crossfadePosition + n, s.crossfadeLength);
    if (n == 0 || ! (weights[n - 1] > 0.0f) || s.curve == nullptr)
        return 0.0f;
    // The last sample's dB, read exactly, is what the block publishes.
    bool zero = false;
    const std::int32_t x = std::min (x0 + n - 1, s.crossfadeLength);
    return dbAt (s, p + n - 1, x, zero) * weights[n - 1];
}
} // namespace gw
