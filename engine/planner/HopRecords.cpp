/*
 * Turns the frame map of a take into a list of hop records, decides which hops are active, and
 * cuts those into phrases and segments. Short gaps between frames are filled with interpolated
 * records; longer ones split the list into runs, half-open ranges of record indices within which
 * levels, onsets and dips are judged. buildHopRecords must come first, as it makes the records,
 * runs and levels. findActiveHops then derives the gate and the active, onset and dip marks from
 * those levels, and cutPhrases reads the marks to write the phrases and, in parallel, their
 * segment lists. Work carries the state from one step to the next.
 */
#include "PlannerCore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace gw::planner
{

namespace
{
    // Frames from a damaged project may carry anything: their values are read as gw::cleanFrame
    // reads them, so that no later sort or sum sees a NaN.

    float toneOf (float above4k, float full) { return full > 1e-12f ? above4k / full : 0.0f; }

    // The cut-off meets the curve: 20 log10 (1e-6) is -120, so the result has no step there, and
    // zero never reaches the logarithm.
    float peakToDb (double amplitude) { return amplitude > 1e-6 ? (float) (20.0 * std::log10 (amplitude)) : -120.0f; }

    // Geometric interpolation between two powers, in single precision as the records hold them.
    float interpolatePower (float a, float b, float t)
    {
        // Halfway between 0.01 and 0.0001 this gives 0.001, the middle in decibels, where a plain
        // mean would give about 0.005. The 1e-20 floor keeps the logarithm finite when a power is
        // zero.
        return std::exp ((1.0f - t) * std::log (std::max (1e-20f, a)) + t * std::log (std::max (1e-20f, b)));
    }

    struct CleanFrame
    {
        // A negative above1k2 stands for a frame without a presence value, so its sign must be
        // tested before it is interpolated.
        float weighted, full, above4k, above1k2, peak;
    };

    CleanFrame clean (const Frame& f)
    {
        return { cleanPower (f.weighted), cleanPower (f.full), cleanPower (f.above4k), cleanPresence (f.above1k2),
                 cleanPeak (f.peak) };
    }

    F recordOf (std::int64_t hop, const CleanFrame& c)
    {
        F r;
        r.hop = hop;
        r.power = c.weighted;
        r.tone = toneOf (c.above4k, c.full);
        r.peakDb = peakToDb (c.peak);
        r.presencePower = c.above1k2;
        r.fullPower = c.full;
        // Tells records made from a frame from those filled in across a gap; the level slip search
        // keeps only the former.
        r.fromFrame = 1;
        return r;
    }
}

namespace
{
    using FrameIt = std::map<std::int64_t, Frame>::const_iterator;

    // Where each piece of the frame map begins, cut by hop index so the pieces hold about as many
    // frames each in a take without long gaps; pieces may be empty.
    std::vector<FrameIt> piecesOfFrames (const std::map<std::int64_t, Frame>& frames, std::size_t pieces)
    {
        // The extra last entry stays at end(), so piece i is [from[i], from[i + 1]). The map must
        // not be empty, since its first and last keys are read next.
        std::vector<FrameIt> from (pieces + 1, frames.end());
        from[0] = frames.begin();
        const auto first = (std::uint64_t) frames.begin()->first;
        const std::uint64_t span = (std::uint64_t) frames.rbegin()->first - first;
        for (std::size_t i = 1; i < pieces; ++i)
        {
            // Keys 0 to 100 in 4 pieces are cut at 25, 50 and 75. With keys far apart span * i can
            // exceed 64 bits, hence the 128-bit product.
            const auto offset = (std::uint64_t) ((unsigned __int128) span * i / pieces);
            from[i] = frames.lower_bound ((std::int64_t) (first + offset));
        }
        return from;
    }

    // The hops missing between a frame and the frame before it.
    std::uint64_t gapBefore (std::int64_t hop, std::int64_t previousHop)
    {
        // Unsigned difference: keys may lie anywhere in the 64-bit range without overflowing.
        return (std::uint64_t) hop - (std::uint64_t) previousHop - 1u;
    }

    // What one piece of the frame map adds: records, and the runs that start in it.
    struct PieceCount
    {
        std::size_t records = 0;
        std::size_t runs = 0;
    };

    // The gap before a frame belongs to that frame's piece, so std::prev may reach into the piece
    // before. The gap test must match the one in fillPiece, or pieces would write over each
    // other's records. With a gapLimit of 3, frames at hops 0, 1, 4 and 20 give 6 records in 2
    // runs: hops 2 and 3 are filled in, 5 to 19 are not.
    PieceCount countPiece (FrameIt from, FrameIt to, FrameIt begin, const Tuning& t)
    {
        PieceCount c;
        for (auto it = from; it != to; ++it)
        {
            if (it == begin)
                ++c.runs;
            else
            {
                const std::uint64_t gap = gapBefore (it->first, std::prev (it)->first);
                if (gap > (std::uint64_t) t.gapLimit)
                    ++c.runs;
                else
                    c.records += (std::size_t) gap;
            }
            ++c.records;
        }
        return c;
    }

    // Fills the piece's records from `at` on and the starts of its runs from `run` on.
    void fillPiece (FrameIt from, FrameIt to, FrameIt begin, const Tuning& t, Records& recs, std::size_t at,
                    std::vector<Run>& runs, std::size_t run)
    {
        if (from == to)
            return;
        bool first = from == begin;
        std::int64_t previousHop = first ? 0 : std::prev (from)->first;
        // The last frame of the piece before is needed to fill a gap that straddles the cut. The
        // very first frame has no predecessor; its placeholder values are not read while `first`
        // is set.
        CleanFrame previous = first ? CleanFrame {} : clean (std::prev (from)->second);

        for (auto it = from; it != to; ++it)
        {
            const std::int64_t hop = it->first;
            const CleanFrame current = clean (it->second);
            const std::uint64_t gap = first ? 0 : gapBefore (hop, previousHop);

            if (! first && gap >= 1 && gap <= (std::uint64_t) t.gapLimit)
            {
                const bool bothPresence = previous.above1k2 >= 0.0f && current.above1k2 >= 0.0f;
                // Peaks are not interpolated: each filled record takes the louder of the two
                // frames around the gap.
                const float peakDb = peakToDb (std::max (previous.peak, current.peak));
                for (std::uint64_t i = 1; i <= gap; ++i)
                {
                    // A gap of 3 gives 0.25, 0.5 and 0.75, so no filled record repeats either
                    // frame.
                    const float u = (float) i / (float) (gap + 1);
                    F r;
                    r.hop = previousHop + (std::int64_t) i;
                    r.power = interpolatePower (previous.weighted, current.weighted, u);
                    r.fullPower = interpolatePower (previous.full, current.full, u);
                    // The ratio is taken after both powers are interpolated, so the tone agrees
                    // with this record's own fullPower.
                    r.tone = toneOf (interpolatePower (previous.above4k, current.above4k, u), r.fullPower);
                    // One missing presence makes it missing for the whole gap. Interpolating the
                    // -1 would clamp it to 1e-20 and let it pass for a measured power.
                    r.presencePower = bothPresence ? interpolatePower (previous.above1k2, current.above1k2, u) : -1.0f;
                    r.peakDb = peakDb;
                    ::new ((void*) &recs[at++]) F (r);
                }
            }

            // The run starts at this frame's own record, so its index is noted before `at` moves
            // on. The end is set later, in buildHopRecords.
            if (first || gap > (std::uint64_t) t.gapLimit)
                runs[run++].first = at;

            ::new ((void*) &recs[at++]) F (recordOf (hop, current));

            first = false;
            previousHop = hop;
            previous = current;
        }
    }

    // Each record's level: the mean power of it and its neighbours within its run.
    void levelsOfRecords (Records& recs, const std::vector<Run>& runs, std::size_t from, std::size_t to)
    {
        // The first run that ends after `from`.
        auto run = std::upper_bound (runs.begin(), runs.end(), from, [] (std::size_t k, const Run& r) { return k < r.second; });
        for (; run != runs.end() && run->first < to; ++run)
        {
            const auto [a, b] = *run;
            // Pieces may share a run. Each reads powers across its border but writes only the
            // levels of its own records, so the threads do not disturb each other.
            for (std::size_t k = std::max (a, from); k < std::min (b, to); ++k)
            {
                const std::size_t lo = k > a ? k - 1 : a;
                // The window shrinks at the ends of a run: if a run opens with powers 0.01 and
                // 0.03, its first level comes from their mean, 0.02.
                const std::size_t hi = std::min (k + 1, b - 1);
                double sum = 0.0;
                for (std::size_t j = lo; j <= hi; ++j)
                    sum += recs[j].power;
                recs[k].levelDb = (float) dbOfPower (sum / (double) (hi - lo + 1));
            }
        }
    }
}

// Counting, filling, closing the runs and averaging are separate passes because each needs what
// all pieces of the pass before have produced. Without frames, the records, runs and plan are left
// as they were.
void buildHopRecords (const AnalysisData& analysis, const Tuning& t, Work& w, Plan& plan, const Workers& workers)
{
    const auto& frames = analysis.frames;
    auto& recs = w.records;
    if (frames.empty())
        return;

    // The frame map in pieces, each walked on a thread of its own: first counted, so every piece
    // knows where its records go, then filled in place.
    const std::size_t pieces = workers.piecesFor (frames.size(), 8192);
    const std::vector<FrameIt> from = piecesOfFrames (frames, pieces);
    std::vector<PieceCount> counts (pieces);
    workers.forPieces (pieces, 1, [&] (std::size_t, std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            counts[i] = countPiece (from[i], from[i + 1], frames.begin(), t);
    });
    // Running totals of the counts: pieces of 5, 3 and 4 records start at 0, 5 and 8, and the last
    // entry, 12, is the size of the whole list.
    std::vector<std::size_t> recordAt (pieces + 1, 0), runAt (pieces + 1, 0);
    for (std::size_t i = 0; i < pieces; ++i)
    {
        recordAt[i + 1] = recordAt[i] + counts[i].records;
        runAt[i + 1] = runAt[i] + counts[i].runs;
    }
    recs.resize (recordAt[pieces]); // each record is made by its piece

    w.runs.resize (runAt[pieces]);
    workers.forPieces (pieces, 1, [&] (std::size_t, std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            fillPiece (from[i], from[i + 1], frames.begin(), t, recs, recordAt[i], w.runs, runAt[i]);
    });
    // A run can end in a later piece than it starts in, so ends are set only when all starts are
    // known. The last run ends with the records.
    for (std::size_t r = 0; r < w.runs.size(); ++r)
        w.runs[r].second = r + 1 < w.runs.size() ? w.runs[r + 1].first : recs.size();

    // Played ranges are half-open in hops, hence the + 1.
    for (const auto& [a, b] : w.runs)
        plan.played.push_back ({ recs[a].hop, recs[b - 1].hop + 1 });
    workers.forPieces (recs.size(), 16384, [&] (std::size_t, std::size_t a, std::size_t b) {
        levelsOfRecords (recs, w.runs, a, b);
    });
}

namespace
{
    // The level below which a tenth of the records lie.
    double floorOf (const Records& recs)
    {
        const std::size_t n = recs.size();
        std::vector<float> levels (n);
        for (std::size_t i = 0; i < n; ++i)
            levels[i] = recs[i].levelDb;
        // With 101 records this is index 10; with 10 or fewer it is 0, the quietest. The levels
        // are copied because nth_element reorders them, while the records must stay in hop order.
        const std::size_t floorIndex = std::min (n - 1, (std::size_t) std::floor (0.1 * (double) (n - 1)));
        std::nth_element (levels.begin(), levels.begin() + (std::ptrdiff_t) floorIndex, levels.end());
        return levels[floorIndex];
    }

    // 20 dB below the median level of the records above the silence threshold; -140 when none is.
    double medianLess20Of (const Records& recs, const Tuning& t)
    {
        std::vector<float> levels;
        levels.reserve (recs.size());
        for (const auto& r : recs)
            if ((double) r.levelDb > t.silenceDb)
                levels.push_back (r.levelDb);
        if (levels.empty())
            return -140.0;
        // An even count takes the lower of the two middle levels: index 1 of 4.
        const std::size_t m = (std::size_t) std::floor (0.5 * (double) (levels.size() - 1));
        std::nth_element (levels.begin(), levels.begin() + (std::ptrdiff_t) m, levels.end());
        return (double) levels[m] - 20.0;
    }

    // Onsets and dips of the records [from, to), each judged within its run.
    void onsetsAndDips (Records& recs, const std::vector<Run>& runs, std::vector<std::uint8_t>& dip,
                        std::size_t from, std::size_t to)
    {
        auto run = std::upper_bound (runs.begin(), runs.end(), from, [] (std::size_t k, const Run& r) { return k < r.second; });
        for (; run != runs.end() && run->first < to; ++run)
        {
            const auto [a, b] = *run;
            for (std::size_t k = std::max (a, from); k < std::min (b, to); ++k)
            {
                const double level = recs[k].levelDb;
                if (k > a)
                {
                    double lowest = 1e30;
                    for (std::size_t j = (k >= a + 3 ? k - 3 : a); j < k; ++j)
                        lowest = std::min (lowest, (double) recs[j].levelDb);
                    // An onset stands at least 6 dB above the lowest of up to three records before
                    // it: -40, -38, -37 and then -34 is one. The first record of a run has nothing
                    // to rise from and is not judged.
                    recs[k].onset = level - lowest >= 6.0 ? 1 : 0;
                }

                bool lowestNear = true;
                const std::size_t nearLo = k >= a + 6 ? k - 6 : a;
                const std::size_t nearHi = std::min (k + 6, b - 1);
                // Only a strictly lower neighbour rules a record out, so equal levels along a flat
                // bottom can all pass.
                for (std::size_t j = nearLo; j <= nearHi && lowestNear; ++j)
                    if (level > (double) recs[j].levelDb)
                        lowestNear = false;
                if (! lowestNear)
                    continue;

                // A side without records keeps -200, which stops the first and last record of a
                // run from counting as a dip at any level above -204 dB.
                double left = -200.0, right = -200.0;
                for (std::size_t j = (k >= a + 15 ? k - 15 : a); j < k; ++j)
                    left = std::max (left, (double) recs[j].levelDb);
                const std::size_t farHi = std::min (k + 15, b - 1);
                for (std::size_t j = k + 1; j <= farHi; ++j)
                    right = std::max (right, (double) recs[j].levelDb);
                // The lower of the two shoulders decides: a level of -40 between peaks of -30 and
                // -37 rises only 3 dB on the right and is no dip.
                dip[k] = std::min (left, right) - level >= 4.0 ? 1 : 0;
            }
        }
    }
}

// Needs the levels and closed runs from buildHopRecords. The gate must be final before hops are
// marked, and all marks must be set before the mean behind the breath test is taken.
void findActiveHops (const Tuning& t, Work& w, Plan& plan, const Workers& workers)
{
    auto& recs = w.records;
    const std::size_t n = recs.size();
    constexpr std::size_t smallest = 16384;

    // The floor and the median are found side by side.
    double floorDb = -120.0, medianLess20 = -140.0;
    auto percentile = [&] (std::size_t which) {
        if (which == 0)
            floorDb = floorOf (recs);
        else
            medianLess20 = medianLess20Of (recs, t);
    };
    Workers (workers.piecesFor (n, smallest) > 1 ? 2 : 1).forPieces (2, 1, [&] (std::size_t, std::size_t a, std::size_t b) {
        for (std::size_t which = a; which < b; ++which)
            percentile (which);
    });
    plan.floorDb = (float) floorDb;
    // With a floor of -60 and a median of -20 the candidates are -48 and -40; the lower, -48,
    // becomes the gate unless silenceDb is higher.
    const double gate = std::max (t.silenceDb, std::min (medianLess20, floorDb + 12.0));
    w.gate = gate;

    workers.forPieces (n, smallest, [&] (std::size_t, std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            recs[i].active = (double) recs[i].levelDb > gate ? 1 : 0;
    });
    // Summed in record order, as the level of the active hops always is.
    double activeSum = 0.0;
    std::size_t activeCount = 0;
    for (const auto& r : recs)
        if (r.active)
        {
            activeSum += r.power;
            ++activeCount;
        }
    const double meanActive = activeCount > 0 ? activeSum / (double) activeCount : 0.0;
    // 12 dB below the mean active power: a mean of 0.01 is -20 dB and gives -32. The fallback,
    // -132, is the same sum at a power of 1e-12.
    const double breathFloor = (activeCount > 0 && meanActive > 1e-12) ? 10.0 * std::log10 (meanActive) - 12.0 : -132.0;

    // Sized before the threads start; entries stay 0 wherever onsetsAndDips finds no dip.
    w.dip.assign (n, 0);
    workers.forPieces (n, smallest, [&] (std::size_t, std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
        {
            F& r = recs[i];
            // Drops weak hops with more than 55 % of their power above 4k. They were still part of
            // the mean above, so the outcome does not depend on the order in which pieces run.
            if (r.active && (double) r.tone > 0.55 && (double) r.levelDb < breathFloor)
                r.active = 0;
        }
        onsetsAndDips (recs, w.runs, w.dip, a, b);
    });
}

namespace
{
    // Takes a non-empty range [s, e) of record indices. Each call appends one phrase and one
    // segment list, so the two lists share their index.
    void emitPhrase (std::size_t s, std::size_t e, const Tuning& t, Work& w, Plan& plan)
    {
        const auto& recs = w.records;
        Phrase p;
        p.start = recs[s].hop;
        p.end = recs[e - 1].hop + 1;
        plan.phrases.push_back (p);

        std::vector<SegIdx> segs;
        const auto minSeg = (std::size_t) t.minSegment;
        const auto longest = (std::size_t) t.longestSegment;
        std::size_t a = s;
        while (true)
        {
            while (a < e && ! recs[a].active)
                ++a;
            if (a >= e)
                break;
            std::uint8_t hard = 1;
            std::size_t i = a + 1;
            for (; i < e && recs[i].active; ++i)
            {
                // An onset or dip closer than minSeg to the segment's start is passed over. The
                // length limit below cuts without either, and a limit of 0 turns it off.
                const bool cut = i - a >= minSeg && (recs[i].onset || w.dip[i]);
                if (cut || (longest > 0 && i - a >= longest))
                {
                    segs.push_back ({ a, i, hard });
                    a = i;
                    // A segment after an onset or dip starts hard; one begun only because the last
                    // grew too long does not.
                    hard = cut ? 1 : 0;
                }
            }
            // A short tail joins the segment it touches: with a minSeg of 10, a cut at 25 and
            // activity ending at 30, [0, 25) becomes [0, 30). After a pause there is nothing to
            // touch, so even a short stretch stays a segment of its own.
            if (i - a < minSeg && ! segs.empty() && segs.back().end == a)
                segs.back().end = i;
            else
                segs.push_back ({ a, i, hard });
            a = i;
        }
        w.phraseSegments.push_back (std::move (segs));
    }

    // The quietest point between the earliest and latest cut of an over-long phrase; e when none.
    std::size_t quietestCut (std::size_t s, std::size_t e, const Tuning& t, const Work& w)
    {
        const auto earliest = (std::size_t) t.hops (1500.0);
        const auto latest = (std::size_t) t.hops (5000.0);
        // At least one hop in: with hops of seconds the earliest cut rounds to none, and a cut at s itself
        // would emit an empty phrase and never shorten the rest.
        const std::size_t from = s + std::max<std::size_t> (1, earliest);
        // Leaves at least `earliest` records after the cut. When e is too small for the
        // subtraction, 0 makes the search range empty.
        const std::size_t to = std::min (s + latest, e >= earliest ? e - earliest : 0);
        std::size_t best = e;
        double bestScore = 0.0;
        for (std::size_t j = from; j < to; ++j)
        {
            const std::size_t lo = j >= 4 ? j - 4 : 0;
            const std::size_t hi = std::min (j + 4, e - 1);
            double sum = 0.0;
            // Inactive hops all count as 6 dB below the gate, so a pause scores by how much of the
            // window it fills, not by how deep it is.
            for (std::size_t k = lo; k <= hi; ++k)
                sum += w.records[k].active ? (double) w.records[k].levelDb : w.gate - 6.0;
            const double score = sum / (double) (hi - lo + 1);
            // The strict comparison keeps the earliest of equally quiet points.
            if (best == e || score < bestScore)
            {
                best = j;
                bestScore = score;
            }
        }
        return best;
    }
}

void cutPhrases (const Tuning& t, Work& w, Plan& plan)
{
    const auto& recs = w.records;
    const bool cutLong = t.version >= 3 && t.findsSlipsAndLongPhrases();
    const auto longLimit = (std::size_t) t.hops (6000.0);

    for (const auto& [a, b] : w.runs)
    {
        std::size_t cursor = a;
        while (true)
        {
            std::size_t s = cursor;
            while (s < b && ! recs[s].active)
                ++s;
            if (s >= b)
                break;

            // r is the last active record so far. With a phraseGap of 20, a pause of 19 inactive
            // records is bridged and the 20th ends the phrase.
            std::size_t r = s, quiet = 0, k = s + 1;
            for (; k < b; ++k)
            {
                if (recs[k].active)
                {
                    r = k;
                    quiet = 0;
                }
                else if (++quiet >= (std::size_t) t.phraseGap)
                    break;
            }
            // The phrase ends just after its last active record, leaving out the quiet that closed
            // it.
            const std::size_t e = r + 1;

            if (cutLong)
            {
                // Each cut lies past s, so the rest shrinks until it fits or no cut is found;
                // whatever remains is emitted below as one phrase.
                while (e - s > longLimit)
                {
                    const std::size_t j = quietestCut (s, e, t, w);
                    if (j >= e)
                        break;
                    emitPhrase (s, j, t, w, plan);
                    s = j;
                }
            }
            emitPhrase (s, e, t, w, plan);
            cursor = e;
        }
    }
}

} // namespace gw::planner
