#include "GainCurve.h"
#include "SaturatingMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Span evaluation: the same values as gainDbAt, read through a cursor so that the cost of a
// position does not grow with the number of regions, Lock ranges or chorus lifts.

namespace gw
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// First index from i on for which before(index) is false, where before is true up to some index and
// false after it. A few steps are walked (the common case: the position moved a little), then the
// rest is searched, so a jump costs a logarithm and never a scan.
template <typename Before>
std::size_t advance (std::size_t i, std::size_t n, Before before) noexcept
{
    for (int step = 0; i < n && before (i); ++i)
    {
        if (++step == 8)
        {
            std::size_t lo = i + 1, hi = n;
            while (lo < hi)
            {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (before (mid))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        }
    }
    return i;
}

// The first index at or below i for which before(index - 1) holds (or 0), walking at most a few
// steps; near turns false when that was not enough.
template <typename Before>
std::size_t retreat (std::size_t i, bool& near, Before before) noexcept
{
    for (int step = 0; i > 0 && ! before (i - 1); --i)
        if (++step == 8)
        {
            near = false;
            return i;
        }
    return i;
}

// Positions come from a saved project too: their sums saturate.
std::int64_t plus (std::int64_t a, std::int64_t b) noexcept { return saturatingAdd (a, b); }

// The middle of [a, b], rounded down (where the nearer of two edges changes sides).
std::int64_t middleOf (std::int64_t a, std::int64_t b) noexcept
{
    return a + (std::int64_t) (((std::uint64_t) b - (std::uint64_t) a) / 2);
}

std::vector<GainCurve::SpanRegion> spanRegionsOf (const std::vector<GainCurve::Region>& regions)
{
    std::vector<GainCurve::SpanRegion> out;
    bool ordered = true;
    for (size_t i = 1; i < regions.size() && ordered; ++i)
        ordered = regions[i].start >= regions[i - 1].end && regions[i - 1].end >= regions[i - 1].start;
    if (ordered)
    {
        for (const auto& r : regions)
            if (r.end > r.start)
                out.push_back ({ r.start, r.end, r.start, r.end });
        return out;
    }

    // Overlapping or unordered regions: cut the timeline at every edge and give each stretch the
    // first region that holds it, as gainDbAt does.
    std::vector<std::int64_t> edges;
    for (const auto& r : regions)
        if (r.end > r.start)
        {
            edges.push_back (r.start);
            edges.push_back (r.end);
        }
    std::sort (edges.begin(), edges.end());
    edges.erase (std::unique (edges.begin(), edges.end()), edges.end());
    for (size_t j = 0; j + 1 < edges.size(); ++j)
    {
        const std::int64_t a = edges[j], b = edges[j + 1];
        for (const auto& r : regions)
            if (r.start <= a && a < r.end)
            {
                if (! out.empty() && out.back().end == a && out.back().regionStart == r.start && out.back().regionEnd == r.end)
                    out.back().end = b;
                else
                    out.push_back ({ a, b, r.start, r.end });
                break;
            }
    }
    return out;
}
} // namespace

void GainCurve::indexSpans()
{
    spanRegions = spanRegionsOf (regions);

    zeroReach.resize (zeroRanges.size());
    std::int64_t reach = std::numeric_limits<std::int64_t>::min();
    for (size_t i = 0; i < zeroRanges.size(); ++i)
    {
        const auto& z = zeroRanges[i];
        reach = std::max (reach, std::max (z.start, plus (z.end, shortFade - 1)));
        zeroReach[i] = reach;
    }

    chorusSpans.clear();
    for (const auto& lift : chorusLifts)
        chorusSpans.push_back ({ plus (lift.start, -(chorusLead + chorusFade - 1)), plus (lift.start, -chorusLead), lift.end,
                                 plus (lift.end, chorusFade), lift.lift });
    std::stable_sort (chorusSpans.begin(), chorusSpans.end(),
                      [] (const ChorusSpan& a, const ChorusSpan& b) { return a.from < b.from; });
    chorusReach.resize (chorusSpans.size());
    reach = std::numeric_limits<std::int64_t>::min();
    for (size_t i = 0; i < chorusSpans.size(); ++i)
    {
        reach = std::max (reach, std::max (chorusSpans[i].hold, chorusSpans[i].to));
        chorusReach[i] = reach;
    }
    indexRideRuns();
    spansIndexed = true;
}

void GainCurve::seek (std::int64_t p, Cursor& c) const noexcept
{
    // A step back (the ride reads a block's last sample after its run's end) walks back a few
    // entries; anything further starts from the beginning.
    if (p < c.at && c.at != std::numeric_limits<std::int64_t>::min())
    {
        bool near = true;
        c.region = retreat (c.region, near, [&] (std::size_t i) { return spanRegions[i].end <= p; });
        c.point = retreat (c.point, near, [&] (std::size_t i) { return points[i].position <= p; });
        c.zeroFirst = retreat (c.zeroFirst, near, [&] (std::size_t i) { return zeroReach[i] <= p; });
        c.zeroNext = retreat (c.zeroNext, near, [&] (std::size_t i) { return plus (zeroRanges[i].start, 1 - shortFade) <= p; });
        c.chorusFirst = retreat (c.chorusFirst, near, [&] (std::size_t i) { return chorusReach[i] <= p; });
        c.chorusNext = retreat (c.chorusNext, near, [&] (std::size_t i) { return chorusSpans[i].from <= p; });
        if (! near)
            c = Cursor {};
    }
    else if (c.at == std::numeric_limits<std::int64_t>::min())
    {
        c = Cursor {};
    }
    c.at = p;
    c.region = advance (c.region, spanRegions.size(), [&] (std::size_t i) { return spanRegions[i].end <= p; });
    c.point = advance (c.point, points.size(), [&] (std::size_t i) { return points[i].position <= p; });
    c.zeroFirst = advance (c.zeroFirst, zeroRanges.size(), [&] (std::size_t i) { return zeroReach[i] <= p; });
    c.zeroNext = advance (std::max (c.zeroNext, c.zeroFirst), zeroRanges.size(),
                          [&] (std::size_t i) { return plus (zeroRanges[i].start, 1 - shortFade) <= p; });
    c.chorusFirst = advance (c.chorusFirst, chorusSpans.size(), [&] (std::size_t i) { return chorusReach[i] <= p; });
    c.chorusNext = advance (std::max (c.chorusNext, c.chorusFirst), chorusSpans.size(),
                            [&] (std::size_t i) { return chorusSpans[i].from <= p; });
}

bool GainCurve::inZeroRangeAt (const Cursor& c) const noexcept
{
    const std::int64_t p = c.at;
    for (std::size_t i = c.zeroFirst; i < c.zeroNext; ++i)
        if (zeroRanges[i].start <= p && p < zeroRanges[i].end)
            return true;
    return false;
}

double GainCurve::valueAt (const Cursor& c) const noexcept
{
    // The steps and their order are gainDbAt's, so the value is the same to the last bit; only the
    // entries that can shape this position are looked at.
    const std::int64_t p = c.at;
    if (points.empty() || c.region >= spanRegions.size() || p < spanRegions[c.region].start)
        return 0.0;
    const auto& region = spanRegions[c.region];
    double w = raisedCosine ((double) std::min (region.regionEnd - 1 - p, p - region.regionStart) / (double) regionFade);
    if (w <= 0.0)
        return 0.0;

    if (! weighByZeroRanges (p, zeroRanges.data() + c.zeroFirst, zeroRanges.data() + c.zeroNext, w))
        return 0.0;
    if ((float) w <= 0.0f)
        return 0.0;

    std::size_t hint = c.point;
    const double v = pointValueAt (p, hint);

    double chorus = 0.0;
    for (std::size_t i = c.chorusFirst; i < c.chorusNext; ++i)
    {
        const auto& s = chorusSpans[i];
        if ((double) s.lift > chorus) // a raised cosine never exceeds 1: a lower lift cannot raise the larger
            chorus = std::max (chorus, liftAt (p, s.hold, s.end, s.lift));
    }
    return (v + chorus) * w;
}

GainCurve::Piece GainCurve::pieceAt (const Cursor& c) const noexcept
{
    const std::int64_t p = c.at;
    Piece piece;
    const auto until = [&] (std::int64_t boundary) {
        if (boundary > p && boundary < piece.end)
            piece.end = boundary;
    };

    // Outside every region (or with no moves at all) the curve is 0 up to the next region.
    if (points.empty())
        return piece;
    if (c.region >= spanRegions.size())
        return piece;
    const auto& region = spanRegions[c.region];
    if (p < region.start)
    {
        until (region.start);
        return piece;
    }
    until (region.end);
    {
        const std::int64_t rs = region.regionStart, re = region.regionEnd;
        until (plus (rs, regionFade));
        until (plus (re, -regionFade));
        until (plus (middleOf (rs, plus (re, -1)), 1)); // where the nearer edge changes sides
        if (std::min (re - 1 - p, p - rs) < regionFade)
            piece.rate += pi / (double) regionFade;
    }

    for (std::size_t i = c.zeroFirst; i < c.zeroNext; ++i)
    {
        const auto& z = zeroRanges[i];
        if (p < z.start)
        {
            until (z.start);
            piece.rate += pi / (double) shortFade;
        }
        else if (p < z.end)
        {
            until (z.end);
            piece.zero = true;
        }
        else if (p - z.end + 1 < shortFade)
        {
            until (plus (z.end, shortFade - 1));
            piece.rate += pi / (double) shortFade;
        }
    }
    if (c.zeroNext < zeroRanges.size())
        until (plus (zeroRanges[c.zeroNext].start, 1 - shortFade));

    if (c.point < points.size())
    {
        until (points[c.point].position);
        if (c.point > 0)
        {
            const auto& a = points[c.point - 1];
            const auto& b = points[c.point];
            if (a.gain != b.gain)
                piece.rate += pi / (double) (b.position - a.position);
            piece.amplitude = std::max (std::fabs ((double) a.gain), std::fabs ((double) b.gain));
        }
        else
        {
            piece.amplitude = std::fabs ((double) points.front().gain);
        }
    }
    else
    {
        piece.amplitude = std::fabs ((double) points.back().gain);
    }

    // The larger of several lifts: a held lift at least as high as every fading one is all there is;
    // otherwise where a fading lift crosses another the larger switches sides, a corner that no
    // smooth stretch follows, and such stretches are read sample by sample.
    int moving = 0, held = 0;
    double highestMoving = 0.0, highestHeld = 0.0;
    for (std::size_t i = c.chorusFirst; i < c.chorusNext; ++i)
    {
        const auto& s = chorusSpans[i];
        const double lift = std::fabs ((double) s.lift);
        if (p < s.hold)
            until (s.hold);
        else if (p < s.end)
        {
            until (s.end);
            ++held;
            highestHeld = std::max (highestHeld, lift);
            continue;
        }
        else if (p < s.to)
            until (s.to);
        else
            continue;
        ++moving;
        highestMoving = std::max (highestMoving, lift);
    }
    if (c.chorusNext < chorusSpans.size())
        until (chorusSpans[c.chorusNext].from);
    const bool heldWins = held > 0 && highestHeld >= highestMoving;
    if (moving > 0 && ! heldWins)
    {
        piece.rate += pi / (double) chorusFade;
        piece.exact = moving > 1 || held > 0;
    }
    piece.amplitude += std::max (highestHeld, highestMoving);
    return piece;
}
} // namespace gw
