#include "SlidingMedian.h"
#include "TakeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gw::planner
{

namespace
{
    constexpr std::uint64_t largestSpan = 200000000;

    // The take as ridden by the suggestions, one entry per hop that has a frame. Hops without a frame
    // are never loud, so walking only these gives what a full array over the hop span would, while the
    // memory stays bounded by the number of frames however far apart they lie.
    struct Hops
    {
        PieceVector<std::int64_t> rel;    // hop index minus the first hop of the take
        PieceVector<double> power;
        PieceVector<double> presence;     // -1 where the frame does not carry it
        PieceVector<std::uint8_t> loud;
        PieceVector<std::size_t> loudIdx; // the loud hops, in time order
        PieceVector<double> local;        // per loud hop (as loudIdx numbers them): its local level
        PieceVector<double> difference;
    };

    double levelOf (double x) { return 10.0 * std::log10 (x); }

    // The level of x and the power of a level differ from the exact values by a few units in the
    // last place; well outside this relative band around a level's power, the power alone tells
    // on which side of the level the logarithm falls.
    constexpr double closeCall = 1e-9;

    // Whether levelOf (x) > level, the logarithm taken only when x is close to the level's power.
    struct LevelAbove
    {
        explicit LevelAbove (double l) : level (l), power (std::pow (10.0, l / 10.0)) {}
        bool operator() (double x) const
        {
            if (x > power * (1.0 + closeCall))
                return true;
            if (x < power * (1.0 - closeCall))
                return false;
            return levelOf (x) > level;
        }
        double level, power;
    };

    // The rank-th smallest of the levels of xs (which it reorders), as an nth_element over the
    // levels gives: the powers around the rank-th smallest power decide it by their levels.
    double levelAtRank (PieceVector<double>& xs, std::size_t rank)
    {
        std::nth_element (xs.begin(), xs.begin() + (std::ptrdiff_t) rank, xs.end());
        const double x = xs[rank];
        const double from = x * (1.0 - closeCall), to = x * (1.0 + closeCall);
        std::size_t below = 0;
        std::vector<double> close;
        for (const double v : xs)
        {
            if (v < from)
                ++below;
            else if (v <= to)
                close.push_back (levelOf (v));
        }
        std::sort (close.begin(), close.end());
        return close[rank - below];
    }

    // The values of the items [0, n) that pass, in item order, gathered piece by piece: each piece
    // counts its own first, then writes them where they go.
    template <typename T, typename Passes, typename Value>
    void gatherInPieces (std::size_t n, std::size_t smallest, const Workers& workers, PieceVector<T>& out, Passes&& passes,
                         Value&& value)
    {
        std::vector<std::size_t> at (workers.piecesFor (n, smallest) + 1, 0);
        workers.forPieces (n, smallest, [&] (std::size_t piece, std::size_t from, std::size_t to) {
            std::size_t count = 0;
            for (std::size_t i = from; i < to; ++i)
                count += passes (i) ? 1 : 0;
            at[piece + 1] = count;
        });
        for (std::size_t p = 1; p < at.size(); ++p)
            at[p] += at[p - 1];
        out.clear();
        out.resize (at.back());
        workers.forPieces (n, smallest, [&] (std::size_t piece, std::size_t from, std::size_t to) {
            std::size_t k = at[piece];
            for (std::size_t i = from; i < to; ++i)
                if (passes (i))
                    out[k++] = value (i);
        });
    }

    bool fillHops (const Records& records, const Plan& plan, Hops& h, const Workers& workers)
    {
        // The records hold every frame's powers, already read as silence where they were not usable
        // numbers; the records filled in across short gaps are no frames and stay out. Counted
        // piece by piece first, so each piece knows where its hops go.
        const std::int64_t f = records.front().hop;
        constexpr std::size_t smallest = 16384;
        std::vector<std::size_t> at (workers.piecesFor (records.size(), smallest) + 1, 0);
        workers.forPieces (records.size(), smallest, [&] (std::size_t piece, std::size_t from, std::size_t to) {
            std::size_t frames = 0;
            for (std::size_t k = from; k < to; ++k)
                frames += records[k].fromFrame;
            at[piece + 1] = frames;
        });
        for (std::size_t p = 1; p < at.size(); ++p)
            at[p] += at[p - 1];
        h.rel.resize (at.back());
        h.power.resize (at.back());
        h.presence.resize (at.back());
        workers.forPieces (records.size(), smallest, [&] (std::size_t piece, std::size_t from, std::size_t to) {
            std::size_t i = at[piece];
            for (std::size_t k = from; k < to; ++k)
            {
                const F& r = records[k];
                if (! r.fromFrame)
                    continue;
                h.rel[i] = (std::int64_t) ((std::uint64_t) r.hop - (std::uint64_t) f);
                h.power[i] = (double) r.power;
                h.presence[i] = (double) r.presencePower;
                ++i;
            }
        });
        const std::size_t n = h.rel.size();

        // Apply the suggestions; segments are in time order, so one pointer walks the hops.
        std::size_t k = 0;
        for (const auto& s : plan.segments)
        {
            const std::int64_t a = (std::int64_t) ((std::uint64_t) s.start - (std::uint64_t) f);
            const std::int64_t b = (std::int64_t) ((std::uint64_t) s.end - (std::uint64_t) f);
            if (k > 0 && h.rel[k - 1] >= a)
                k = (std::size_t) (std::lower_bound (h.rel.begin(), h.rel.end(), a) - h.rel.begin());
            while (k < n && h.rel[k] < a)
                ++k;
            const double gain = std::pow (10.0, (double) s.suggestedDb / 10.0);
            for (; k < n && h.rel[k] < b; ++k)
            {
                h.power[k] *= gain;
                if (h.presence[k] > 0.0)
                    h.presence[k] *= gain;
            }
        }

        // A hop's level is 10 log10 (power + 1e-12); the logarithm is taken only where a comparison
        // with it is too close to call from the power. `audible` holds the powers of the hops above
        // -100 dB; the 90th percentile of their levels is the level of their 90th percentile power.
        PieceVector<double> audible;
        const LevelAbove audibleLevel (-100.0);
        gatherInPieces (
            n, smallest, workers, audible, [&] (std::size_t i) { return audibleLevel (h.power[i] + 1e-12); },
            [&] (std::size_t i) { return h.power[i] + 1e-12; });
        if (audible.size() < 60)
            return false;
        const std::size_t p90Index = (std::size_t) std::floor (0.9 * (double) (audible.size() - 1));
        const LevelAbove loudLevel (levelAtRank (audible, p90Index) - 18.0);
        h.loud.resize (n);
        workers.forPieces (n, smallest, [&] (std::size_t, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                h.loud[i] = loudLevel (h.power[i] + 1e-12) ? 1 : 0;
        });
        gatherInPieces (
            n, smallest, workers, h.loudIdx, [&] (std::size_t i) { return h.loud[i] != 0; }, [] (std::size_t i) { return i; });
        return true;
    }

    // The first loud hop (as loudIdx numbers them) at or after hop index k.
    std::size_t firstLoudFrom (const Hops& h, std::size_t k)
    {
        return (std::size_t) (std::lower_bound (h.loudIdx.begin(), h.loudIdx.end(), k) - h.loudIdx.begin());
    }

    // The first loud hop (as loudIdx numbers them) whose relative hop is at least rel.
    std::size_t firstLoudAtRel (const Hops& h, std::int64_t rel)
    {
        return (std::size_t) (std::lower_bound (h.loudIdx.begin(), h.loudIdx.end(), rel,
                                                [&] (std::size_t k, std::int64_t r) { return h.rel[k] < r; })
                              - h.loudIdx.begin());
    }

    // The local levels of the loud hops among the hops [from, to); only theirs are ever read.
    void localLevels (Hops& h, std::size_t from, std::size_t to)
    {
        const std::size_t n = h.rel.size();
        if (from >= to)
            return;
        std::size_t lo = (std::size_t) (std::lower_bound (h.rel.begin(), h.rel.end(), h.rel[from] - 10) - h.rel.begin());
        std::size_t hi = lo;
        std::size_t at = firstLoudFrom (h, from);
        for (std::size_t i = from; i < to; ++i)
        {
            while (hi < n && h.rel[hi] <= h.rel[i] + 9)
                ++hi;
            while (lo < hi && h.rel[lo] < h.rel[i] - 10)
                ++lo;
            if (! h.loud[i])
                continue;
            double sum = 0.0;
            int count = 0;
            for (std::size_t j = lo; j < hi; ++j)
                if (h.loud[j])
                {
                    sum += h.power[j];
                    ++count;
                }
            h.local[at++] = 10.0 * std::log10 (sum / std::max (0.001, (double) count) + 1e-12);
        }
    }

    // The block of 5 hops a hop lies in.
    std::int64_t blockOf (const Hops& h, std::size_t k) { return h.rel[k] / 5; }

    // Median local level of the loud hops within 150 hops, per block of 5 hops; the difference of
    // each loud hop from it; for the hops [from, to), which begin and end with a block.
    void differences (Hops& h, std::size_t from, std::size_t to)
    {
        if (from >= to)
            return;
        // The loud hops within reach of a block, kept in order as the reach slides on, from those in
        // reach of the first block to those in reach of the last.
        std::size_t lo = firstLoudAtRel (h, blockOf (h, from) * 5 - 150), hi = lo;
        SlidingMedian window (h.local.data(), lo, firstLoudAtRel (h, blockOf (h, to - 1) * 5 + 150));
        std::size_t i = from;
        while (i < to)
        {
            const std::int64_t b = blockOf (h, i) * 5;
            std::size_t blockEnd = i;
            bool anyLoud = false;
            for (; blockEnd < to && h.rel[blockEnd] < b + 5; ++blockEnd)
                anyLoud = anyLoud || h.loud[blockEnd] != 0;
            if (anyLoud)
            {
                while (hi < h.loudIdx.size() && h.rel[h.loudIdx[hi]] < b + 150)
                    window.insert (hi++);
                while (lo < hi && h.rel[h.loudIdx[lo]] < b - 150)
                    window.erase (lo++);
                if (window.size() >= 31)
                {
                    const double reference = window.median();
                    std::size_t at = firstLoudFrom (h, i);
                    for (std::size_t k = i; k < blockEnd; ++k)
                        if (h.loud[k])
                            h.difference[k] = h.local[at++] - reference;
                }
            }
            i = blockEnd;
        }
    }

    // The hops cut into pieces for the threads, each piece beginning with a block.
    std::vector<std::size_t> blockPieces (const Hops& h, const Workers& workers)
    {
        const std::size_t n = h.rel.size();
        std::vector<std::size_t> bounds { 0 };
        const std::size_t pieces = workers.piecesFor (n, 8192);
        for (std::size_t p = 1; p < pieces; ++p)
        {
            std::size_t k = std::max (bounds.back(), n / pieces * p);
            while (k < n && k > 0 && blockOf (h, k) == blockOf (h, k - 1))
                ++k;
            bounds.push_back (k);
        }
        bounds.push_back (n);
        return bounds;
    }

    std::vector<SlipRegion> findRegions (const Hops& h, std::int64_t f, std::int64_t span, double ride)
    {
        std::vector<SlipRegion> regions;
        const std::size_t n = h.rel.size();
        const double g = -std::min (1.0, ride * 0.8 / 0.55);

        std::size_t i = 0;
        while (i < n)
        {
            if (std::fabs (h.difference[i]) < 3.0)
            {
                ++i;
                continue;
            }
            const bool positive = h.difference[i] > 0.0;
            std::size_t last = i;
            int quiet = 0;
            std::int64_t endPoint = span; // hop (relative) where the scan resumes
            std::int64_t previousRel = h.rel[i] - 1;
            std::size_t j = i;
            for (; j < n; ++j)
            {
                // Hops without a frame between two frames are quiet hops of the walk.
                const std::int64_t missing = h.rel[j] - previousRel - 1;
                if (missing > 0)
                {
                    if (quiet + missing > 8)
                    {
                        endPoint = previousRel + 1 + (8 - quiet);
                        break;
                    }
                    quiet += (int) missing;
                }
                previousRel = h.rel[j];
                const double d = h.difference[j];
                if (std::fabs (d) >= 1.8 && (d > 0.0) == positive)
                {
                    last = j;
                    quiet = 0;
                }
                else if (h.loud[j])
                {
                    endPoint = h.rel[j];
                    break;
                }
                else if (++quiet > 8)
                {
                    endPoint = h.rel[j];
                    break;
                }
            }
            if (j >= n)
            {
                const std::int64_t tailMissing = span - 1 - previousRel;
                endPoint = (tailMissing > 0 && quiet + tailMissing > 8) ? previousRel + 1 + (8 - quiet) : span;
            }

            const std::int64_t runStart = h.rel[i], runLast = h.rel[last];
            const std::int64_t length = runLast - runStart;
            if (length >= 24 && length <= 119)
            {
                double P1 = 0.0, W1 = 0.0, P2 = 0.0, W2 = 0.0;
                int n1 = 0, n2 = 0;
                bool presenceEverywhere = true;
                const std::int64_t ctxFrom = std::max<std::int64_t> (runStart, 150) - 150;
                const std::int64_t ctxTo = std::min (runLast + 151, span);
                const auto first = std::lower_bound (h.rel.begin(), h.rel.end(), ctxFrom) - h.rel.begin();
                for (std::size_t k = (std::size_t) first; k < n && h.rel[k] < ctxTo; ++k)
                {
                    if (! h.loud[k])
                        continue;
                    if (h.presence[k] < 0.0)
                        presenceEverywhere = false;
                    if (h.rel[k] >= runStart && h.rel[k] <= runLast)
                    {
                        P1 += h.presence[k];
                        W1 += h.power[k];
                        ++n1;
                    }
                    else
                    {
                        P2 += h.presence[k];
                        W2 += h.power[k];
                        ++n2;
                    }
                }
                if (n2 >= 40 && n1 > 0 && presenceEverywhere)
                {
                    const double diff = 10.0 * std::log10 ((W1 / n1 + 1e-12) / (W2 / n2 + 1e-12));
                    if (std::fabs (diff) >= 3.0)
                    {
                        const double sd = diff > 0.0 ? 1.0 : (diff < 0.0 ? -1.0 : 0.0);
                        const double toneShift =
                            sd * 10.0 * std::log10 ((P1 / (W1 + 1e-12) + 1e-12) / (P2 / (W2 + 1e-12) + 1e-12));
                        if (! (toneShift > 1.2 + 0.12 * std::fabs (diff) || toneShift < -2.2))
                            regions.push_back ({ f + runStart, f + runLast + 1, (float) (sd * g * (std::fabs (diff) - 1.0)),
                                                 (float) diff });
                    }
                }
            }
            // Resume at the walk's end point: the first hop with a frame at or after it.
            i = (std::size_t) (std::lower_bound (h.rel.begin(), h.rel.end(), endPoint) - h.rel.begin());
            if (i <= last)
                i = last + 1;
        }
        return regions;
    }

    Segment slipPiece (const Segment& s, std::int64_t a, std::int64_t b, const SlipRegion& r, const Tuning& t)
    {
        Segment p = s;
        p.start = a;
        p.end = b;
        double x = clampd ((double) s.suggestedDb + (double) r.correction, t.cut, t.boost);
        if (x > 0.0)
            x = std::min (x, std::max (0.0, -0.3 - (double) s.peakDb));
        if (std::fabs (x) < 0.05)
            x = 0.0;
        p.suggestedDb = (float) x;
        p.vsNeighboursDb = r.difference;
        p.cause = 1;
        p.expression = 1.0f;
        p.confidence = 1.0f;
        p.role = 0;
        p.hardStart = 1;
        p.kind = 1;
        p.levelSlip = 1;
        p.isProtected = 0;
        return p;
    }

    Segment copyOver (const Segment& s, std::int64_t a, std::int64_t b)
    {
        Segment p = s;
        p.start = a;
        p.end = b;
        p.isProtected = 0;
        return p;
    }

    // What is left of a segment outside its slips. A piece that begins where a slip ended, between two
    // slips as well as after the last one, is a remainder: it starts hard and looks up a decision of
    // its own, so a move the user decides on it is applied.
    Segment remainderOver (const Segment& s, std::int64_t a, std::int64_t b)
    {
        Segment p = copyOver (s, a, b);
        if (a != s.start)
        {
            p.hardStart = 1;
            p.splitRemainder = 1;
        }
        return p;
    }

    std::vector<Segment> cutAround (const std::vector<Segment>& segments, const std::vector<SlipRegion>& regions,
                                    const Tuning& t)
    {
        std::vector<Segment> out;
        out.reserve (segments.size() + 2 * regions.size());
        std::size_t pointer = 0;
        for (const auto& s : segments)
        {
            while (pointer < regions.size() && regions[pointer].end <= s.start)
                ++pointer;
            if (s.isProtected)
            {
                out.push_back (s);
                continue;
            }
            std::int64_t cursor = s.start;
            for (std::size_t k = pointer; k < regions.size() && regions[k].start < s.end && cursor < s.end; ++k)
            {
                const std::int64_t a = std::max (cursor, regions[k].start);
                const std::int64_t b = std::min (regions[k].end, s.end);
                if (b - a < 3)
                    continue;
                std::int64_t pieceStart = cursor;
                if (a - cursor >= 3)
                {
                    out.push_back (remainderOver (s, cursor, a));
                    pieceStart = a;
                }
                out.push_back (slipPiece (s, pieceStart, b, regions[k], t));
                cursor = b;
            }
            if (cursor < s.end)
                out.push_back (remainderOver (s, cursor, s.end));
        }
        return out;
    }

    void decideNewPieces (std::vector<Segment>& segments, const UserEdits& edits)
    {
        for (auto& s : segments)
        {
            if (! s.levelSlip && ! s.splitRemainder)
                continue;
            const DecisionLookup d = lookUpDecision (edits, s.start);
            if (d.found)
            {
                s.decision = d.decision;
                s.amount = (float) d.amount;
                s.appliedDb = (float) ((double) s.suggestedDb * d.amount);
            }
            else if (s.splitRemainder)
                s.decisionFromSplit = s.decision != decisionKeep ? 1 : 0;
            else
            {
                s.decision = decisionKeep;
                s.amount = 1.0f;
                s.appliedDb = s.suggestedDb;
            }
        }
    }
}

std::vector<SlipRegion> findLevelSlips (const Work& w, const Tuning& t, const Plan& plan, const Workers& workers)
{
    if (t.version < 4 || ! t.findsSlipsAndLongPhrases() || w.records.empty())
        return {};
    const std::int64_t f = w.records.front().hop;
    const std::int64_t l = w.records.back().hop;
    const std::uint64_t span = (std::uint64_t) l - (std::uint64_t) f + 1u;
    if (span < 60 || span > largestSpan)
        return {};

    Hops h;
    if (! fillHops (w.records, plan, h, workers))
        return {};
    h.local.resize (h.loudIdx.size());
    const std::size_t n = h.rel.size();
    workers.forPieces (n, 8192, [&] (std::size_t, std::size_t from, std::size_t to) { localLevels (h, from, to); });
    assignInPieces (h.difference, n, 0.0, workers);
    const std::vector<std::size_t> bounds = blockPieces (h, workers);
    workers.forPieces (bounds.size() - 1, 1, [&] (std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p)
            differences (h, bounds[p], bounds[p + 1]);
    });
    return findRegions (h, f, (std::int64_t) span, t.ride);
}

void cutOutLevelSlips (const std::vector<SlipRegion>& regions, const Tuning& t, const UserEdits& edits, Plan& plan)
{
    if (regions.empty())
        return;
    plan.segments = cutAround (plan.segments, regions, t);
    decideNewPieces (plan.segments, edits);
}

void cutLevelSlips (const Work& w, const Tuning& t, const UserEdits& edits, Plan& plan)
{
    cutOutLevelSlips (findLevelSlips (w, t, plan), t, edits, plan);
}

} // namespace gw::planner
