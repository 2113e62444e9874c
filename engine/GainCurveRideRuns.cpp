#include "GainCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Ride runs: the curve cut, once on the message thread, into stretches the audio thread can ride
// from three exact values each. How long a run may be follows from bounds on the derivatives of the
// dB value over each piece (a piece: a stretch between breakpoints, where every part of the curve
// keeps one form), worked out from the parts that shape the piece. Each part is a raised cosine of
// the position or a constant, and the value is (moves + chorus lift) times the region weight times
// the Lock fades, so the bounds of a product follow by Leibniz's rule. Where many Lock fades overlap
// their product is tiny and so are its derivatives, which lets one run span a whole gap between
// Locks; where chorus lifts cross, the larger one changes and the piece is cut at the crossing.

namespace gw
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double dbToExponent = 0.11512925464970229; // ln(10) / 20

// Bounds on |f|, |f'|, |f''|, |f'''| over a stretch.
struct Jet
{
    double d[4] {};
};

Jet constantJet (double value) noexcept { return { { std::fabs (value), 0.0, 0.0, 0.0 } }; }

Jet productOf (const Jet& f, const Jet& g) noexcept
{
    return { { f.d[0] * g.d[0], f.d[1] * g.d[0] + f.d[0] * g.d[1], f.d[2] * g.d[0] + 2.0 * f.d[1] * g.d[1] + f.d[0] * g.d[2],
               f.d[3] * g.d[0] + 3.0 * f.d[2] * g.d[1] + 3.0 * f.d[1] * g.d[2] + f.d[0] * g.d[3] } };
}

Jet sumOf (const Jet& f, const Jet& g) noexcept
{
    return { { f.d[0] + g.d[0], f.d[1] + g.d[1], f.d[2] + g.d[2], f.d[3] + g.d[3] } };
}

// rc(t) = 0.5 - 0.5 cos(pi t) over a stretch where t runs linearly from t0 to t1 at `rate` per
// sample (either direction), clamped to [0, 1] as the curve clamps it. With theta = pi t:
// rc <= theta^2 / 4, |sin| <= min(theta, pi - theta, 1) and |cos| <= 1, bounds that need no cosine
// (the runs of a crowded stretch are bounded over thousands of Lock fades).
Jet raisedCosineJet (double t0, double t1, double rate) noexcept
{
    const double lo = std::clamp (std::min (t0, t1), 0.0, 1.0);
    const double hi = std::clamp (std::max (t0, t1), 0.0, 1.0);
    if (lo >= 1.0)
        return constantJet (1.0);
    if (hi <= 0.0)
        return constantJet (0.0);
    const double a = pi * lo, b = pi * hi;
    const double maxSin = b <= 0.5 * pi ? b : a >= 0.5 * pi ? pi - a : 1.0;
    const double w = pi * rate;
    return { { std::min (1.0, 0.25 * b * b), 0.5 * w * maxSin, 0.5 * w * w, 0.5 * w * w * w * maxSin } };
}

// b - a for b >= a, without overflow.
std::uint64_t distance (std::int64_t a, std::int64_t b) noexcept { return (std::uint64_t) b - (std::uint64_t) a; }

std::int64_t advanceBy (std::int64_t p, std::uint64_t n) noexcept { return (std::int64_t) ((std::uint64_t) p + n); }

// The longest node span a moving run may have, from the bounds of the dB value over its stretch.
// For the gain G = exp(k g): G'''/G = k g''' + 3k² g' g'' + k³ g'³ and G''/G = k g'' + k² g'². Three
// nodes over a span e leave at most 0.0081 e³ max|G'''| (where G is three times differentiable), and
// at most 0.28 e² max|G''| where only the second derivative is bounded: across a breakpoint, where
// the parts join with a matching slope (a raised cosine begins and ends flat) but a jump in curvature.
struct SpanBounds
{
    double second = 0.0; // bound of |G''| / G
    double third = 0.0;  // bound of |G'''| / G
};

SpanBounds boundsOf (const Jet& g) noexcept
{
    const double k = dbToExponent;
    SpanBounds b;
    b.second = k * g.d[2] + k * k * g.d[1] * g.d[1];
    b.third = k * g.d[3] + 3.0 * k * k * g.d[1] * g.d[2] + k * k * k * g.d[1] * g.d[1] * g.d[1];
    return b;
}

constexpr double unbounded = 4.0e18;

// A dB value this small is unity to the ride: 10^(g/20) in single precision is exactly 1 (its
// exponent is below 2^-25), so the per-sample ride steps toward 1 and snaps there as at 0 dB. Gaps
// between Lock marks packed closer than their fades are such stretches: their fades' product is tiny.
constexpr double unityBound = 1e-7;

double spanForSecond (double second) noexcept
{
    return second > 0.0 ? std::sqrt (GainCurve::rideRunTolerance / (0.28 * second)) : unbounded;
}

double spanForThird (double third) noexcept
{
    return third > 0.0 ? std::cbrt (GainCurve::rideRunTolerance / (0.0081 * third)) : unbounded;
}

// A stretch of the timeline over which the curve keeps one form: the unit the runs are cut from.
struct Part
{
    std::int64_t start = 0, end = 0;
    GainCurve::RunKind kind = GainCurve::RunKind::flat;
    SpanBounds bounds;
    bool joinsSmoothly = false; // the value and its slope carry on from the piece before
};

// The chorus lift of span s at p: what liftAt gives.
double liftOf (const GainCurve& c, const GainCurve::ChorusSpan& s, std::int64_t p) noexcept
{
    return c.liftAt (p, s.hold, s.end, s.lift);
}

// The bounds of one chorus lift (or none: index < 0) over [a, b].
Jet chorusJet (const GainCurve& c, int index, std::int64_t a, std::int64_t b) noexcept
{
    if (index < 0)
        return constantJet (0.0);
    const auto& s = c.chorusSpans[(std::size_t) index];
    const double rate = 1.0 / (double) c.chorusFade;
    const auto tOf = [&] (std::int64_t p) {
        if (p < s.hold)
            return 1.0 - (double) distance (p, s.hold) / (double) c.chorusFade;
        if (p >= s.end)
            return 1.0 - (double) distance (s.end, p) / (double) c.chorusFade;
        return 1.0;
    };
    Jet j = raisedCosineJet (tOf (a), tOf (b), rate);
    for (double& d : j.d)
        d *= std::fabs ((double) s.lift);
    return j;
}

// The bounds of the dB value over [a, b] (a piece, or part of one), with chorus lift `lift` the
// larger of all there.
Jet valueJet (const GainCurve& c, const GainCurve::Cursor& at, std::int64_t a, std::int64_t b, int lift) noexcept
{
    // Moves: the raised cosine between two points, or a held gain.
    Jet moves;
    if (at.point == 0)
        moves = constantJet (c.points.front().gain);
    else if (at.point >= c.points.size())
        moves = constantJet (c.points.back().gain);
    else
    {
        const auto& p0 = c.points[at.point - 1];
        const auto& p1 = c.points[at.point];
        const double span = (double) distance (p0.position, p1.position);
        const double step = std::fabs ((double) p1.gain - (double) p0.gain);
        Jet shape = raisedCosineJet ((double) distance (p0.position, a) / span, (double) distance (p0.position, b) / span, 1.0 / span);
        moves = { { std::max (std::fabs ((double) p0.gain), std::fabs ((double) p1.gain)), step * shape.d[1], step * shape.d[2],
                    step * shape.d[3] } };
    }

    Jet weight;
    {
        const auto& r = c.spanRegions[at.region];
        const auto edgeDistance = [&] (std::int64_t p) {
            return (double) std::min (distance (p, r.regionEnd - 1), distance (r.regionStart, p));
        };
        const double fade = (double) c.regionFade;
        weight = raisedCosineJet (edgeDistance (a) / fade, edgeDistance (b) / fade, 1.0 / fade);
    }
    const double fade = (double) c.shortFade;
    for (std::size_t i = at.zeroFirst; i < at.zeroNext; ++i)
    {
        const auto& z = c.zeroRanges[i];
        const auto lockDistance = [&] (std::int64_t p) {
            return p < z.start ? (double) distance (p, z.start) : (double) distance (z.end, p) + 1.0;
        };
        const double da = lockDistance (a), db = lockDistance (b);
        if (da >= fade && db >= fade)
            continue; // too far to fade anything here
        weight = productOf (weight, raisedCosineJet (da / fade, db / fade, 1.0 / fade));
    }
    return productOf (sumOf (moves, chorusJet (c, lift, a, b)), weight);
}

// Where the larger chorus lift changes inside [a, end): the first position at which another lift
// rises above the one that is larger at a (end when none does), and the larger one at a (-1: no
// lift is above 0). Inside a piece every lift keeps one form, rising, held or falling, and any two
// such forms cross at most once there, so each crossing is found by bisection.
std::int64_t largerLiftUntil (const GainCurve& c, const GainCurve::Cursor& at, std::int64_t a, std::int64_t end, int& larger) noexcept
{
    larger = -1;
    double best = 0.0;
    // A lift never rises above its height: one no higher than the larger value so far is passed over.
    for (std::size_t i = at.chorusFirst; i < at.chorusNext; ++i)
    {
        if (! ((double) c.chorusSpans[i].lift > best))
            continue;
        const double v = liftOf (c, c.chorusSpans[i], a);
        if (v > best)
        {
            best = v;
            larger = (int) i;
        }
    }
    const auto largerAt = [&] (std::int64_t p) {
        return larger < 0 ? 0.0 : liftOf (c, c.chorusSpans[(std::size_t) larger], p);
    };
    std::int64_t until = end;
    const std::int64_t last = end - 1;
    const double largerAtLast = largerAt (last);
    for (std::size_t i = at.chorusFirst; i < at.chorusNext; ++i)
    {
        if ((int) i == larger)
            continue;
        const auto& s = c.chorusSpans[i];
        if (! ((double) s.lift > largerAtLast) || ! (liftOf (c, s, last) > largerAtLast))
            continue;
        std::int64_t lo = a, hi = last; // above at hi, not at lo
        while (distance (lo, hi) > 1)
        {
            const std::int64_t mid = advanceBy (lo, distance (lo, hi) / 2);
            if (liftOf (c, s, mid) > largerAt (mid))
                hi = mid;
            else
                lo = mid;
        }
        until = std::min (until, hi);
    }
    return until;
}

std::vector<Part> piecesOf (const GainCurve& c, std::int64_t from, std::int64_t to)
{
    std::vector<Part> out;
    GainCurve::Cursor at;
    std::int64_t p = from;
    int largerBefore = -1; // the larger chorus lift of the last part
    while (p < to)
    {
        c.seek (p, at);
        const auto shape = c.pieceAt (at);
        const std::int64_t end = std::min (shape.end, to);
        Part piece;
        piece.start = p;
        piece.end = end;
        const bool inRegion = at.region < c.spanRegions.size() && p >= c.spanRegions[at.region].start;
        // A piece that begins a region's stretch may not carry on from the one before: where
        // overlapping regions were cut, the weight can jump. Nor may the one from a region's middle
        // on, where the nearer edge changes sides: in a short region the weight peaks there.
        bool regionTurns = false;
        if (inRegion)
        {
            const auto& r = c.spanRegions[at.region];
            const std::int64_t middle = advanceBy (r.regionStart, distance (r.regionStart, r.regionEnd - 1) / 2 + 1);
            regionTurns = p == r.start || p == middle;
        }
        if (shape.zero || ! inRegion)
        {
            piece.kind = shape.zero ? GainCurve::RunKind::locked : GainCurve::RunKind::flat;
            out.push_back (piece);
            largerBefore = -1;
            p = end;
            continue;
        }
        // Cut where the larger chorus lift changes: the value turns a corner there.
        bool first = true;
        for (std::int64_t q = p; q < end;)
        {
            int larger = -1;
            const std::int64_t until = largerLiftUntil (c, at, q, end, larger);
            const Jet value = valueJet (c, at, q, until - 1, larger);
            Part part;
            part.start = q;
            part.end = until;
            part.kind = value.d[0] > unityBound ? GainCurve::RunKind::moving : GainCurve::RunKind::flat;
            part.bounds = boundsOf (value);
            // Where the larger lift changes hands the value may turn a corner.
            part.joinsSmoothly = first && ! regionTurns && larger == largerBefore;
            out.push_back (part);
            largerBefore = larger;
            first = false;
            q = until;
        }
        p = end;
    }
    return out;
}
// Where more than two Lock fades or more than one chorus lift shape the curve, within the played
// regions: the stretches whose reading through the span tables costs more the more marks there are.
std::vector<std::pair<std::int64_t, std::int64_t>> crowdedStretches (const GainCurve& c)
{
    std::vector<std::pair<std::int64_t, int>> lockEdges, chorusEdges; // position, +1 or -1
    for (const auto& z : c.zeroRanges)
    {
        const std::int64_t from = advanceBy (z.start, (std::uint64_t) -(c.shortFade - 1)); // wraps like plus()
        const std::int64_t to = z.end > std::numeric_limits<std::int64_t>::max() - c.shortFade ? std::numeric_limits<std::int64_t>::max()
                                                                                             : z.end + c.shortFade - 1;
        const std::int64_t start = z.start < std::numeric_limits<std::int64_t>::min() + c.shortFade ? std::numeric_limits<std::int64_t>::min() : from;
        if (to > start)
        {
            lockEdges.push_back ({ start, 1 });
            lockEdges.push_back ({ to, -1 });
        }
    }
    for (const auto& s : c.chorusSpans)
        if (s.to > s.from)
        {
            chorusEdges.push_back ({ s.from, 1 });
            chorusEdges.push_back ({ s.to, -1 });
        }
    const auto crowded = [] (std::vector<std::pair<std::int64_t, int>>& edges, int above) {
        std::sort (edges.begin(), edges.end()); // ends before starts at the same position
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        int count = 0;
        std::int64_t from = 0;
        for (const auto& [p, step] : edges)
        {
            const bool was = count > above;
            count += step;
            if (! was && count > above)
                from = p;
            else if (was && count <= above && p > from)
                out.push_back ({ from, p });
        }
        return out;
    };
    auto stretches = crowded (lockEdges, 2);
    const auto choruses = crowded (chorusEdges, 1);
    stretches.insert (stretches.end(), choruses.begin(), choruses.end());
    std::sort (stretches.begin(), stretches.end());

    // Merged, and kept inside the regions' extent (outside them the curve is 0 dB anyway).
    const std::int64_t first = c.spanRegions.front().start, last = c.spanRegions.back().end;
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (auto [from, to] : stretches)
    {
        from = std::max (from, first);
        to = std::min (to, last);
        if (to <= from)
            continue;
        if (! out.empty() && from <= out.back().second)
            out.back().second = std::max (out.back().second, to);
        else
            out.push_back ({ from, to });
    }
    return out;
}
} // namespace

void GainCurve::indexRideRuns()
{
    rideRuns.clear();
    if (points.empty() || spanRegions.empty())
        return;

    std::vector<Part> pieces;
    for (const auto& [from, to] : crowdedStretches (*this))
    {
        auto more = piecesOf (*this, from, to);
        pieces.insert (pieces.end(), more.begin(), more.end());
    }

    Cursor at;
    const auto dbAt = [&] (std::int64_t p) {
        seek (p, at);
        return (float) valueAt (at);
    };
    const auto addUnity = [&] (std::int64_t start, std::int64_t end, RunKind kind) {
        if (! rideRuns.empty() && rideRuns.back().kind == kind && advanceBy (rideRuns.back().start, (std::uint64_t) rideRuns.back().length) == start)
        {
            rideRuns.back().length = (std::int64_t) distance (rideRuns.back().start, end);
            return;
        }
        RideRun run;
        run.start = start;
        run.length = (std::int64_t) distance (start, end);
        run.kind = kind;
        rideRuns.push_back (run);
    };
    const auto addMoving = [&] (std::int64_t start, std::int64_t length, std::int64_t last) {
        RideRun run;
        run.start = start;
        run.length = length;
        run.kind = RunKind::moving;
        run.last = last;
        run.middle = last / 2;
        const std::int64_t nodes[3] = { 0, run.middle, last };
        for (int i = 0; i < 3; ++i)
        {
            // The end node is usually the next run's first: read it once.
            const bool shared = i == 0 && ! rideRuns.empty() && rideRuns.back().kind == RunKind::moving
                             && advanceBy (rideRuns.back().start, (std::uint64_t) rideRuns.back().last) == start;
            run.db[i] = shared ? rideRuns.back().db[2] : dbAt (advanceBy (start, (std::uint64_t) nodes[i]));
            run.gain[i] = run.db[i] != 0.0f ? std::exp ((double) run.db[i] * dbToExponent) : 1.0;
        }
        rideRuns.push_back (run);
    };

    // Long runs are cut so that no node offset outgrows what the audio thread handles with ease.
    constexpr double longestRun = (double) (1 << 30);

    std::size_t i = 0;
    std::int64_t p = pieces.empty() ? 0 : pieces.front().start;
    while (i < pieces.size())
    {
        const auto& piece = pieces[i];
        p = std::max (p, piece.start); // crowded stretches lie apart
        if (piece.kind != RunKind::moving)
        {
            addUnity (piece.start, piece.end, piece.kind);
            p = piece.end;
            ++i;
            continue;
        }

        const double left = (double) distance (p, piece.end);
        const double within = std::min (longestRun, std::max (spanForThird (piece.bounds.third), spanForSecond (piece.bounds.second)));
        if (within < left)
        {
            // The run ends inside the piece: its end node is the next run's first.
            const auto length = std::max<std::int64_t> (1, (std::int64_t) within);
            addMoving (p, length, length > 1 ? length : 0); // a single sample is read on its own
            p = advanceBy (p, (std::uint64_t) length);
            continue;
        }

        // The rest of the piece fits; carry on into the pieces that join it smoothly while the bound
        // of the second derivative over all of them allows.
        double second = piece.bounds.second;
        std::int64_t end = piece.end;
        bool endsInside = false;
        std::size_t next = i + 1;
        while (next < pieces.size() && pieces[next].kind == RunKind::moving && pieces[next].joinsSmoothly
               && pieces[next].start == pieces[next - 1].end)
        {
            const double wider = std::max (second, pieces[next].bounds.second);
            const double span = std::min (longestRun, spanForSecond (wider));
            if (span <= (double) distance (p, pieces[next].start))
                break;
            second = wider;
            if (span < (double) distance (p, pieces[next].end))
            {
                end = advanceBy (p, (std::uint64_t) span);
                endsInside = true;
                break;
            }
            end = pieces[next].end;
            ++next;
        }
        const auto length = (std::int64_t) distance (p, end);
        addMoving (p, length, endsInside ? length : length - 1);
        p = end; // pieces follow each other without gaps
        i = next;
    }
}

std::size_t GainCurve::rideRunFrom (std::int64_t p, std::size_t hint) const noexcept
{
    const std::size_t n = rideRuns.size();
    const auto endsAfter = [&] (std::size_t i) {
        return p < rideRuns[i].start || distance (rideRuns[i].start, p) < (std::uint64_t) rideRuns[i].length;
    };
    const auto endsAfterPrevious = [&] (std::size_t i) { return i == 0 || ! endsAfter (i - 1); };
    // The answer is the first index for which endsAfter holds: a few steps from the hint, else a search.
    for (std::size_t i = std::min (hint, n), steps = 0; steps < 4; ++i, ++steps)
    {
        if (i < n && ! endsAfter (i))
            continue;
        if (endsAfterPrevious (i))
            return i;
        break;
    }
    // Runs do not overlap, so their ends rise with their starts.
    std::size_t lo = 0, hi = n;
    while (lo < hi)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (endsAfter (mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

double GainCurve::rideRunDb (const RideRun& run, std::int64_t p) noexcept
{
    if (run.kind != RunKind::moving)
        return 0.0;
    const double j = (double) distance (run.start, p);
    if (run.last == 0)
        return run.db[0];
    if (run.middle == 0)
        return run.db[0] + ((double) run.db[2] - (double) run.db[0]) * j / (double) run.last;
    const double m = (double) run.middle, e = (double) run.last;
    const double d1 = ((double) run.db[1] - (double) run.db[0]) / m;
    const double d2 = ((double) run.db[2] - (double) run.db[0]) / e;
    return run.db[0] + j * d1 + j * (j - m) * (d2 - d1) / (e - m);
}
} // namespace gw
