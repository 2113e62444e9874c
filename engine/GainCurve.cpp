/*
 * Turns a plan's moves, played regions, Locks and chorus marks into a gain in dB at a sample
 * position. Building lays out the move points first, then measures chorus headroom through those
 * points, and derives the lookup tables last, so the order matters. A reading passes its gates
 * before any value is computed: outside a region or inside a Lock it is 0 dB. Elsewhere the
 * interpolated moves plus the largest chorus lift are scaled by one weight, the product of region
 * and Lock fades.
 */
#include "GainCurve.h"

#include "Levels.h"
#include "SaturatingMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gw
{
namespace
{
constexpr double pi = 3.14159265358979323846;

std::int64_t shortFadeFor (Source source, double rate) noexcept
{
    // In seconds: at 48 kHz this gives 1920 samples for Vocal, 720 for Bass and 1440 otherwise.
    const double t = source == Source::Vocal ? 0.04 : source == Source::Bass ? 0.015 : 0.03;
    // The floor of 16 keeps the fade usable as a divisor at very low rates.
    return std::max<std::int64_t> (16, std::lround (t * rate));
}

// Adds a point, or, when the last one already lies at or after the position, overwrites its gain:
// consecutive moves then share one point instead of running backwards.
void setOrAdd (std::vector<GainCurve::Point>& points, std::int64_t position, float gain)
{
    if (! points.empty() && points.back().position >= position)
        points.back().gain = gain;
    else
        points.push_back ({ position, gain });
}

// Segments must come in time order, since each one looks at the last point written and at the
// start of the next segment.
void addMovePoints (GainCurve& c, const Plan& plan, std::int64_t normalAttack, std::int64_t releaseLimit)
{
    const std::int64_t hop = c.hop;
    float level = 0.0f;
    const auto& segs = plan.segments;
    for (size_t i = 0; i < segs.size(); ++i)
    {
        const auto& seg = segs[i];
        const std::int64_t s = seg.start * hop;
        const std::int64_t e = seg.end * hop;
        const float g = seg.appliedDb;
        const std::int64_t ramp = seg.hardStart ? c.shortFade : normalAttack;
        const std::int64_t r = s - ramp;

        // The first ramp leaves from 0 dB. Later ones get a point at r only if the curve is
        // already settled before it; otherwise the ramp starts at the last point and is shorter.
        if (c.points.empty())
            c.points.push_back ({ r, 0.0f });
        else if (c.points.back().position < r)
            c.points.push_back ({ r, level });

        setOrAdd (c.points, s, g);

        // With no next segment the maximum leaves releaseLimit as the only bound on the release.
        const std::int64_t n = i + 1 < segs.size() ? segs[i + 1].start * hop
                                                   : std::numeric_limits<std::int64_t>::max();
        if (n <= e || g <= 0.0f)
        {
            level = g; // adjacent moves chain; a cut is held through a gap until the next move's ramp
            continue;
        }
        // The release ends at least shortFade before the next move, leaving that move room to
        // ramp. With e = 96000, n = 100000, shortFade = 1440 and releaseLimit = 14400 it ends at
        // 98560, not 110400.
        const std::int64_t rel = std::min (n - c.shortFade, e + releaseLimit);
        // The gap is no longer than shortFade, so the boost is held across it instead of released.
        if (rel <= e)
        {
            level = g;
            continue;
        }
        setOrAdd (c.points, e, g);
        setOrAdd (c.points, rel, 0.0f);
        level = 0.0f;
    }
}

void addChorusLifts (GainCurve& c, const AnalysisData& take, const ChorusMarks& marks)
{
    if (! marks.on || marks.ranges.empty() || ! (marks.liftDb > 0.0f))
        return;
    c.chorusLead = std::lround (0.25 * c.sampleRate);
    c.chorusFade = std::max<std::int64_t> (16, std::lround (c.sampleRate));
    const float cap = std::min (3.0f, marks.liftDb);
    const std::int64_t hop = c.hop;

    for (const auto& range : marks.ranges)
    {
        if (range.end <= range.start)
            continue;
        // This start value stands for silence: a range without a positive peak gets the full cap.
        double highest = -120.0;
        // A mark from a saved project may reach either end of time: its reach saturates.
        const std::int64_t firstHop = saturatingAdd (range.start, -(c.chorusLead + c.chorusFade)) / hop; // truncated
        const std::int64_t reachEnd = saturatingAdd (range.end, c.chorusFade);
        // The scan covers the fades as well as the range, because the lift already acts there.
        for (auto it = take.frames.lower_bound (firstHop); it != take.frames.end() && it->first * hop < reachEnd; ++it)
        {
            // The peak is taken after the moves, read at the hop's centre; region and Lock fades
            // are left out.
            if (it->second.peak > 0.0f)
                highest = std::max (highest, 20.0 * std::log10 ((double) it->second.peak)
                                                 + c.pointValueAt (it->first * hop + hop / 2));
        }
        // Lifts the loudest peak to -0.3 dB at most. A peak at -6 dB under a 4 dB move gives -2,
        // so the lift is 1.7 if the cap allows; at -0.3 or above there is none.
        const float lift = std::min (cap, (float) (-0.3 - highest));
        if (lift > 0.0f)
            c.chorusLifts.push_back ({ range.start, range.end, lift });
    }
}
} // namespace

float GainCurve::toneOf (const Frame& f) noexcept
{
    // The 1e-9 floor is -90 dB too, so a frame without high content never yields minus infinity.
    if (f.full > 1e-12f)
        return (float) (10.0 * std::log10 (std::max ((double) f.above4k / (double) f.full, 1e-9)));
    return -90.0f;
}

std::shared_ptr<const GainCurve> GainCurve::build (const Plan& plan, const AnalysisData& analysis,
                                                   const std::vector<LockRange>& locks, Source source,
                                                   const ChorusMarks& chorusMarks)
{
    auto c = std::make_shared<GainCurve>();
    c->sampleRate = plan.sampleRate;
    c->hop = plan.hop;
    // Written as negated tests so that a NaN rate is caught as well; the curve without points then
    // reads 0 dB everywhere.
    if (! (plan.hop > 0) || ! (plan.sampleRate > 0.0))
    {
        c->indexSpans();
        return c;
    }

    c->shortFade = shortFadeFor (source, c->sampleRate);
    c->regionFade = std::max<std::int64_t> (16, std::lround (0.02 * c->sampleRate));
    const std::int64_t releaseLimit = std::lround (0.3 * c->sampleRate);
    const std::int64_t normalAttack = std::lround (0.15 * c->sampleRate);
    const std::int64_t hop = c->hop;

    c->regions.reserve (plan.played.size());
    for (const auto& [s, e] : plan.played)
        c->regions.push_back ({ s * hop, e * hop });

    c->zeroRanges = locks;
    // inZeroRange stops at the first range starting after its position, which relies on this
    // order.
    std::sort (c->zeroRanges.begin(), c->zeroRanges.end(),
               [] (const LockRange& a, const LockRange& b) { return a.start < b.start; });

    addMovePoints (*c, plan, normalAttack, releaseLimit);
    addChorusLifts (*c, analysis, chorusMarks);

    c->refs.reserve (analysis.frames.size());
    // Frames are visited in hop order, which findRef's binary search needs.
    for (const auto& [k, f] : analysis.frames)
        c->refs.push_back ({ k, (float) powerToDb (f.weighted), toneOf (f) });

    c->indexSpans();
    return c;
}

double GainCurve::pointValueAt (std::int64_t p) const noexcept
{
    std::size_t hint = 0;
    return pointValueAt (p, hint);
}

double GainCurve::pointValueAt (std::int64_t p, std::size_t& hint) const noexcept
{
    if (points.empty())
        return 0.0;

    // next = index of the first point after p. The hint is checked first; only a miss searches.
    const std::size_t n = points.size();
    std::size_t next = hint;
    // The bounds test runs before any indexing, so a stale or oversized hint merely costs a
    // search.
    const bool hintHolds = next <= n && (next == n || p < points[next].position)
                        && (next == 0 || points[next - 1].position <= p);
    if (! hintHolds)
        next = (std::size_t) (std::upper_bound (points.begin(), points.end(), p,
                                                [] (std::int64_t pos, const Point& pt) { return pos < pt.position; })
                              - points.begin());
    hint = next;

    if (next == 0)
        return points.front().gain;
    if (next == n)
        return points.back().gain;
    const auto& a = points[next - 1];
    const auto& b = points[next];
    if (a.gain == b.gain)
        return a.gain; // a held gain: the interpolation would return it unchanged
    // The points bracket p, so the divisor is above zero. From 0 dB at 1000 to 6 dB at 2000,
    // position 1500 gives t = 0.5 and 3 dB.
    const double t = (double) (p - a.position) / (double) (b.position - a.position);
    return a.gain + raisedCosine (t) * ((double) b.gain - (double) a.gain);
}

bool GainCurve::inZeroRange (std::int64_t p) const noexcept
{
    for (const auto& z : zeroRanges)
    {
        if (p < z.start)
            return false; // sorted by start: no later range can hold p
        if (p < z.end)
            return true;
    }
    return false;
}

float GainCurve::gainDbAt (std::int64_t p) const noexcept
{
    std::size_t hint = 0;
    return gainDbAt (p, hint);
}

float GainCurve::gainDbAt (std::int64_t p, std::size_t& hint) const noexcept
{
    if (points.empty())
        return 0.0f;

    const Region* region = nullptr;
    for (const auto& r : regions)
        if (r.start <= p && p < r.end)
        {
            region = &r;
            break;
        }
    if (region == nullptr)
        return 0.0f;

    // Distance to the nearer edge, 0 on both the first and the last sample of the region. With
    // regionFade = 960, 480 samples in gives a weight of 0.5.
    double w = raisedCosine ((double) std::min (region->end - 1 - p, p - region->start) / (double) regionFade);
    if (w <= 0.0)
        return 0.0f;

    if (! weighByZeroRanges (p, zeroRanges.data(), zeroRanges.data() + zeroRanges.size(), w))
        return 0.0f;
    // Many overlapping Lock fades can shrink the weight until it vanishes in single precision.
    if ((float) w <= 0.0f)
        return 0.0f;

    const double v = pointValueAt (p, hint);

    double chorus = 0.0;
    // Overlapping lifts do not add up: the largest one counts.
    for (const auto& lift : chorusLifts)
        chorus = std::max (chorus, liftAt (p, lift.start - chorusLead, lift.end, lift.lift));

    return (float) ((v + chorus) * w);
}

// On false, w may already carry some fades, so the caller must discard it.
bool GainCurve::weighByZeroRanges (std::int64_t p, const LockRange* first, const LockRange* last, double& w) const noexcept
{
    for (const LockRange* z = first; z != last; ++z)
    {
        std::int64_t d;
        // The distance is 1 on the nearest sample at either side: for a Lock [100, 200) both 99
        // and 200 give d = 1.
        if (p < z->start)
            d = z->start - p;
        else if (p < z->end)
            return false;
        else
            d = p - z->end + 1;
        if (d < shortFade)
            w *= raisedCosine ((double) d / (double) shortFade);
    }
    return true;
}

// Here hold is the chorus start less the lead. With chorusFade = 48000, a position 24000 before
// hold or after end gives t = 0.5, half the lift.
double GainCurve::liftAt (std::int64_t p, std::int64_t hold, std::int64_t end, float lift) const noexcept
{
    double t;
    if (p < hold)
        t = 1.0 - (double) (hold - p) / (double) chorusFade;
    else if (p >= end)
        t = 1.0 - (double) (p - end) / (double) chorusFade;
    else
        t = 1.0;
    return t > 0.0 ? raisedCosine (t) * lift : 0.0;
}

const GainCurve::Ref* GainCurve::findRef (std::int64_t hopIndex) const noexcept
{
    const auto it = std::lower_bound (refs.begin(), refs.end(), hopIndex,
                                      [] (const Ref& r, std::int64_t k) { return r.hopIndex < k; });
    // The search lands on the first hop not below the one asked for, so a gap must be told apart:
    // with hops 3 and 5, asking for 4 finds 5 and returns nullptr. The pointer lives as long as
    // the curve.
    return it != refs.end() && it->hopIndex == hopIndex ? &*it : nullptr;
}
} // namespace gw
