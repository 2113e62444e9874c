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
constexpr double runTolerance = 5e-6;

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
    cachedAt = std::numeric_limits<std::int64_t>::min();
    open.active = false;
}

void RideRuns::handOver() noexcept
{
    previousCursor = lastCursor;
    lastCursor = {};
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

RideRuns::Node RideRuns::nodeAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition) noexcept
{
    if (p == cachedAt && crossfadePosition == cachedCrossfade)
        return cached;
    bool zero = false;
    Node n;
    n.db = dbAt (s, p, crossfadePosition, zero) * s.weight;
    n.gain = n.db != 0.0f ? std::exp ((double) n.db * ln10Over20) : 1.0;
    cachedAt = p;
    cachedCrossfade = crossfadePosition;
    cached = n;
    return n;
}

std::int64_t RideRuns::runAt (const Stretch& s, std::int64_t p, std::int32_t crossfadePosition, bool& unity,
                              float& epsilon, std::int64_t& pieceEnd) noexcept
{
    // Runs follow the curve and the timeline only, never the block: how the host cuts the audio
    // into blocks must not change a sample.
    constexpr std::int64_t untilFurtherNotice = std::numeric_limits<std::int64_t>::max() / 2;
    unity = true;
    epsilon = 1e-7f;
    pieceEnd = p + untilFurtherNotice;
    if (s.curve == nullptr || ! (s.weight > 0.0f))
        return untilFurtherNotice;

    const bool crossfading = crossfadePosition < s.crossfadeLength;
    s.curve->seek (p, lastCursor);
    const auto piece = s.curve->pieceAt (lastCursor);
    if (piece.zero)
    {
        epsilon = 0.0012f;
        return piece.end - p;
    }

    std::int64_t end = piece.end;
    double rate = piece.rate, amplitude = piece.amplitude;
    bool exact = piece.exact;
    bool flatZero = piece.rate == 0.0 && piece.amplitude == 0.0;
    if (crossfading)
    {
        end = std::min<std::int64_t> (end, p + (s.crossfadeLength - crossfadePosition));
        if (s.previous != nullptr)
        {
            s.previous->seek (p, previousCursor);
            const auto before = s.previous->pieceAt (previousCursor);
            end = std::min (end, before.end);
            rate = std::max (rate, before.rate);
            amplitude += before.amplitude;
            exact = exact || before.exact;
            flatZero = flatZero && before.rate == 0.0 && before.amplitude == 0.0;
        }
        rate += 1.0 / (double) s.crossfadeLength;
    }
    pieceEnd = end;
    const std::int64_t length = end - p;
    if (flatZero)
        return length; // 0 dB all through: outside the regions, or a curve without moves
    unity = false;
    if (exact)
        return 1;
    // Runs of one piece share their bounds: the cube root is taken once for them.
    amplitude *= std::fabs ((double) s.weight);
    if (rate != lengthRate || amplitude != lengthAmplitude)
    {
        lengthRate = rate;
        lengthAmplitude = amplitude;
        lengthForBounds = runLengthFor (rate, amplitude);
    }
    return std::min<std::int64_t> (length, lengthForBounds);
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

void RideRuns::openQuadratic (const Stretch& s, std::int64_t at, int length, std::int64_t pieceEnd,
                              std::int32_t crossfadePosition, float gain) noexcept
{
    // Nodes at the run's start, middle and end; the end node is the next run's start when that
    // still lies in the same piece, so most runs cost two new exact values.
    const int last = at + length < pieceEnd ? length : length - 1;
    const int middle = last / 2;
    const Node n0 = nodeAt (s, at, crossfadePosition);
    const Node nm = nodeAt (s, at + middle, crossfadePosition + middle);
    const Node ne = nodeAt (s, at + last, std::min (crossfadePosition + last, s.crossfadeLength));
    const double d1 = (nm.gain - n0.gain) / middle;
    const double d2 = (ne.gain - n0.gain) / last;
    const double curvature = (d2 - d1) / (last - middle);
    const double slope = d1 - curvature * middle;

    // s[k] = r s[k-1] + c t[k] with t[k] = t0 + slope k + curvature k^2 is the quadratic
    // S[k] = alpha + beta k + gamma k^2 plus (s[-1] - S[-1]) r^(k+1). Written around t0 the
    // single-precision terms stay small, so the closed form loses no more than the step would.
    const double c = coefficient, r = 1.0 - c, t0 = n0.gain;
    const double gamma = curvature;
    const double beta = slope - 2.0 * r * curvature / c;
    const double alphaOffset = -(r / c) * (beta - gamma); // alpha - t0
    const double startOffset = (double) gain - (t0 + alphaOffset - beta + gamma);
    open = { true, s.curve, s.previous, s.weight, at, at, length,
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
    cachedAt = std::numeric_limits<std::int64_t>::min(); // weight and curves may differ from the last block
    float lastDb = 0.0f;
    int i = 0;
    while (i < n)
    {
        const std::int64_t at = p + i;
        const bool continues = open.active && open.next == at && open.curve == s.curve && open.previous == s.previous
                            && open.weight == s.weight;
        int done = 0;
        if (continues)
        {
            done = continueQuadratic (n - i, gains + i);
        }
        else
        {
            open.active = false;
            bool unity = true;
            float epsilon = 1e-7f;
            std::int64_t pieceEnd = 0;
            const std::int64_t length = runAt (s, at, crossfadePosition, unity, epsilon, pieceEnd);
            if (unity)
            {
                done = (int) std::min<std::int64_t> (length, n - i);
                stepTowardUnity (gain, epsilon, done, gains + i);
            }
            else if (length <= 2)
            {
                // Too short for a curve through three nodes: the per-sample step.
                bool zero = false;
                const float db = dbAt (s, at, crossfadePosition, zero) * s.weight;
                gain = stepOnce (gain, dbToLinear (db), coefficient, 1e-7f);
                gains[i] = gain;
                done = 1;
            }
            else
            {
                openQuadratic (s, at, (int) length, pieceEnd, crossfadePosition, gain);
                done = continueQuadratic (n - i, gains + i);
            }
        }
        gain = gains[i + done - 1];
        i += done;
        if (i == n) // the block publishes its last sample's dB
        {
            const std::int32_t x = std::min (crossfadePosition + done - 1, s.crossfadeLength);
            lastDb = s.curve == nullptr || ! (s.weight > 0.0f) ? 0.0f : nodeAt (s, p + n - 1, x).db;
        }
        crossfadePosition = std::min (crossfadePosition + done, s.crossfadeLength);
    }
    return lastDb;
}

float RideRuns::rideFading (const Stretch& s, std::int64_t p, int n, StaleGuard& guard, std::int32_t& crossfadePosition,
                            float& gain, float* gains, float* weights) noexcept
{
    open.active = false;
    float g = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float weight = guard.advanceWeight();
        weights[i] = weight;
        g = 0.0f;
        float epsilon = 1e-7f;
        if (weight > 0.0f && s.curve != nullptr)
        {
            bool zero = false;
            g = dbAt (s, p + i, crossfadePosition, zero);
            if (zero)
                epsilon = 0.0012f;
            g *= weight;
        }
        if (crossfadePosition < s.crossfadeLength)
            ++crossfadePosition;

        gain = stepOnce (gain, dbToLinear (g), coefficient, epsilon);
        gains[i] = gain;
    }
    return g;
}
} // namespace gw
