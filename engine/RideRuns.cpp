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


// Largest error of the quadratic through three exact gains of a run, relative to the gain (a bound:
// the error met in practice is far below it). The step-by-step one-pole in single precision stalls
// up to some 3e-6 short of its target, so with this the result stays within 1e-5 of it.
constexpr double runTolerance = GainCurve::rideRunTolerance;

// The longest run whose quadratic stays within the tolerance. The dB value's n-th derivative is at
// most amplitude * rate^n, so with u = amplitude * ln(10)/20 the gain's third derivative is at most
// gain * rate^3 * (u^3 + 3u^2 + u); three nodes over e samples leave at most 0.0081 e^3 times that.
int runLengthFor (double rate, double amplitude) noexcept
{
    if (! (rate > 0.0))
        return RideRuns::maxRun;
    const double u = amplitude * ln10Over20;
    const double third = u * u * u + 3.0 * u * u + u;
    if (! (third > 0.0))
        return RideRuns::maxRun;
    const double e = std::cbrt (runTolerance / (0.0081 * third)) / rate;
    return e >= RideRuns::maxRun ? RideRuns::maxRun : std::max (1, (int) e);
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
    cachedAt = std::numeric_limits<std::int64_t>::min();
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

float RideRuns::dbOf (const GainCurve& curve, GainCurve::Cursor& cursor, std::size_t& run, std::int64_t p, bool& zero) noexcept
{
    const auto& runs = curve.rideRuns;
    run = curve.rideRunFrom (p, run);
    if (run < runs.size() && runs[run].start <= p)
    {
        zero = runs[run].kind == GainCurve::RunKind::locked;
        return zero ? 0.0f : (float) GainCurve::rideRunDb (runs[run], p);
    }
    curve.seek (p, cursor);
    zero = curve.inZeroRangeAt (cursor);
    return zero ? 0.0f : (float) curve.valueAt (cursor);
}

float RideRuns::runDbAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& zero) noexcept
{
    float g = dbOf (*s.curve, lastCursor, lastRun, p, zero);
    if (zero)
        return 0.0f;
    if (crossfadePosition < s.crossfadeLength)
    {
        float gp = 0.0f;
        bool previousZero = false;
        if (s.previous != nullptr)
            gp = dbOf (*s.previous, previousCursor, previousRun, p, previousZero);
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

void RideRuns::openQuadratic (const Stretch& s, const Nodes& nodes, std::int64_t at, int length, float gain) noexcept
{
    const double middle = (double) nodes.middle, last = (double) nodes.last;
    const double* g = nodes.gain;
    const double d1 = (g[1] - g[0]) / middle;
    const double d2 = (g[2] - g[0]) / last;
    const double curvature = (d2 - d1) / (last - middle);
    const double slopeAtFirst = d1 - curvature * middle;

    // The same quadratic written from this stretch's first sample on.
    const double j = (double) (at - nodes.first);
    const double t0 = g[0] + j * (slopeAtFirst + j * curvature);
    const double slope = slopeAtFirst + 2.0 * curvature * j;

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

double RideRuns::exactGainAt (const Stretch& s, std::int64_t p) noexcept
{
    if (p != cachedAt)
    {
        bool zero = false;
        const float db = dbAt (s, p, s.crossfadeLength, zero) * s.weight;
        cachedGain = db != 0.0f ? std::exp ((double) db * ln10Over20) : 1.0;
        cachedAt = p;
    }
    return cachedGain;
}

int RideRuns::rideFromSpans (const Stretch& s, std::int64_t at, std::int64_t until, int n, float& gain, float* gains) noexcept
{
    // Runs follow the curve and the timeline only, never the block: how the host cuts the audio
    // into blocks must not change a sample.
    s.curve->seek (at, lastCursor);
    const auto piece = s.curve->pieceAt (lastCursor);
    const std::int64_t end = std::min (piece.end, until);
    const std::int64_t left = end - at;
    if (piece.zero || (piece.rate == 0.0 && piece.amplitude == 0.0))
    {
        const int done = (int) std::min<std::int64_t> (n, left);
        stepTowardUnity (gain, piece.zero ? 0.0012f : 1e-7f, done, gains);
        return done;
    }
    // Runs of one piece share their bounds: the cube root is taken once for them.
    const double amplitude = piece.amplitude * std::fabs ((double) s.weight);
    if (piece.rate != lengthRate || amplitude != lengthAmplitude)
    {
        lengthRate = piece.rate;
        lengthAmplitude = amplitude;
        lengthForBounds = runLengthFor (piece.rate, amplitude);
    }
    const std::int64_t length = piece.exact ? 1 : std::min<std::int64_t> (left, lengthForBounds);
    if (length <= 2)
    {
        // Too short for a curve through three nodes: the per-sample step.
        bool zero = false;
        const float db = dbAt (s, at, s.crossfadeLength, zero) * s.weight;
        gain = stepOnce (gain, dbToLinear (db), coefficient, 1e-7f);
        gains[0] = gain;
        return 1;
    }
    // Nodes at the run's start, middle and end; the end node is the next run's start when that
    // still lies in the same piece, so most runs cost two new exact values.
    Nodes nodes;
    nodes.first = at;
    nodes.last = at + length < end ? length : length - 1;
    nodes.middle = nodes.last / 2;
    nodes.gain[0] = exactGainAt (s, at);
    nodes.gain[1] = exactGainAt (s, at + nodes.middle);
    nodes.gain[2] = exactGainAt (s, at + nodes.last);
    openQuadratic (s, nodes, at, (int) length, gain);
    return continueQuadratic (n, gains);
}

int RideRuns::rideFromRun (const Stretch& s, const GainCurve::RideRun& run, std::int64_t at, int n, float& gain, float* gains) noexcept
{
    const std::int64_t into = at - run.start;
    const std::int64_t left = run.length - into;
    if (run.kind != GainCurve::RunKind::moving)
    {
        const int done = (int) std::min<std::int64_t> (n, left);
        stepTowardUnity (gain, run.kind == GainCurve::RunKind::locked ? 0.0012f : 1e-7f, done, gains);
        return done;
    }
    if (run.last < 2)
    {
        // Too short for a curve through three nodes: the per-sample step.
        const float db = (float) GainCurve::rideRunDb (run, at) * s.weight;
        gain = stepOnce (gain, dbToLinear (db), coefficient, 1e-7f);
        gains[0] = gain;
        return 1;
    }
    // The run's gains at its nodes: the curve keeps them for the full ride weight.
    Nodes nodes;
    nodes.first = run.start;
    nodes.middle = run.middle;
    nodes.last = run.last;
    for (int i = 0; i < 3; ++i)
    {
        const float db = run.db[i] * s.weight;
        nodes.gain[i] = s.weight == 1.0f ? run.gain[i] : db != 0.0f ? std::exp ((double) db * ln10Over20) : 1.0;
    }
    const std::int64_t stretchEnd = std::min<std::int64_t> (run.length, (into / maxRun + 1) * maxRun);
    openQuadratic (s, nodes, at, (int) (stretchEnd - into), gain);
    return continueQuadratic (n, gains);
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
    cachedAt = std::numeric_limits<std::int64_t>::min(); // weight and curves may differ from the last block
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
            lastRun = s.curve->rideRunFrom (at, lastRun);
            if (lastRun < runs.size() && runs[lastRun].start <= at)
                done = rideFromRun (s, runs[lastRun], at, n - i, gain, gains + i);
            else // between crowded stretches: straight from the span tables, up to the next one
                done = rideFromSpans (s, at, lastRun < runs.size() ? runs[lastRun].start : std::numeric_limits<std::int64_t>::max(),
                                      n - i, gain, gains + i);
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
