#include "PlannerCore.h"

#include <algorithm>
#include <cmath>

namespace gw::planner
{

namespace
{
    // Frames from a damaged project may carry anything; a power that is not a finite, non-negative
    // number is read as silence so that no later sort or sum sees a NaN.
    float cleanPower (float p) { return (std::isfinite (p) && p >= 0.0f) ? p : 0.0f; }
    float cleanPresence (float p) { return (std::isfinite (p) && p >= 0.0f) ? p : -1.0f; }
    float cleanPeak (float p) { return std::isfinite (p) ? std::fabs (p) : 0.0f; }

    float toneOf (float above4k, float full) { return full > 1e-12f ? above4k / full : 0.0f; }

    float peakToDb (double amplitude) { return amplitude > 1e-6 ? (float) (20.0 * std::log10 (amplitude)) : -120.0f; }

    // Geometric interpolation between two powers, in single precision as the records hold them.
    float interpolatePower (float a, float b, float t)
    {
        return std::exp ((1.0f - t) * std::log (std::max (1e-20f, a)) + t * std::log (std::max (1e-20f, b)));
    }

    struct CleanFrame
    {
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
        r.fromFrame = 1;
        return r;
    }
}

void buildHopRecords (const AnalysisData& analysis, const Tuning& t, Work& w, Plan& plan)
{
    auto& recs = w.records;
    recs.reserve (analysis.frames.size() + 64);

    bool first = true;
    std::int64_t previousHop = 0;
    CleanFrame previous {};

    for (const auto& [hop, frame] : analysis.frames)
    {
        const CleanFrame current = clean (frame);
        // Unsigned difference: keys may lie anywhere in the 64-bit range without overflowing.
        const std::uint64_t gap = first ? 0 : (std::uint64_t) hop - (std::uint64_t) previousHop - 1u;

        if (! first && gap >= 1 && gap <= (std::uint64_t) t.gapLimit)
        {
            const bool bothPresence = previous.above1k2 >= 0.0f && current.above1k2 >= 0.0f;
            const float peakDb = peakToDb (std::max (previous.peak, current.peak));
            for (std::uint64_t i = 1; i <= gap; ++i)
            {
                const float u = (float) i / (float) (gap + 1);
                F r;
                r.hop = previousHop + (std::int64_t) i;
                r.power = interpolatePower (previous.weighted, current.weighted, u);
                r.fullPower = interpolatePower (previous.full, current.full, u);
                r.tone = toneOf (interpolatePower (previous.above4k, current.above4k, u), r.fullPower);
                r.presencePower = bothPresence ? interpolatePower (previous.above1k2, current.above1k2, u) : -1.0f;
                r.peakDb = peakDb;
                recs.push_back (r);
            }
        }

        if (first || gap > (std::uint64_t) t.gapLimit)
            w.runs.push_back ({ recs.size(), recs.size() });

        recs.push_back (recordOf (hop, current));
        w.runs.back().second = recs.size();

        first = false;
        previousHop = hop;
        previous = current;
    }

    for (const auto& [a, b] : w.runs)
    {
        plan.played.push_back ({ recs[a].hop, recs[b - 1].hop + 1 });
        for (std::size_t k = a; k < b; ++k)
        {
            const std::size_t lo = k > a ? k - 1 : a;
            const std::size_t hi = std::min (k + 1, b - 1);
            double sum = 0.0;
            for (std::size_t j = lo; j <= hi; ++j)
                sum += recs[j].power;
            recs[k].levelDb = (float) dbOfPower (sum / (double) (hi - lo + 1));
        }
    }
}

void findActiveHops (const Tuning& t, Work& w, Plan& plan)
{
    auto& recs = w.records;
    const std::size_t n = recs.size();

    std::vector<float> levels (n);
    for (std::size_t i = 0; i < n; ++i)
        levels[i] = recs[i].levelDb;

    const std::size_t floorIndex = std::min (n - 1, (std::size_t) std::floor (0.1 * (double) (n - 1)));
    std::nth_element (levels.begin(), levels.begin() + (std::ptrdiff_t) floorIndex, levels.end());
    const double floorDb = levels[floorIndex];
    plan.floorDb = (float) floorDb;

    levels.clear();
    for (const auto& r : recs)
        if ((double) r.levelDb > t.silenceDb)
            levels.push_back (r.levelDb);
    double medianLess20 = -140.0;
    if (! levels.empty())
    {
        const std::size_t m = (std::size_t) std::floor (0.5 * (double) (levels.size() - 1));
        std::nth_element (levels.begin(), levels.begin() + (std::ptrdiff_t) m, levels.end());
        medianLess20 = (double) levels[m] - 20.0;
    }
    const double gate = std::max (t.silenceDb, std::min (medianLess20, floorDb + 12.0));
    w.gate = gate;

    double activeSum = 0.0;
    std::size_t activeCount = 0;
    for (auto& r : recs)
    {
        r.active = (double) r.levelDb > gate ? 1 : 0;
        if (r.active)
        {
            activeSum += r.power;
            ++activeCount;
        }
    }
    const double meanActive = activeCount > 0 ? activeSum / (double) activeCount : 0.0;
    const double breathFloor = (activeCount > 0 && meanActive > 1e-12) ? 10.0 * std::log10 (meanActive) - 12.0 : -132.0;
    for (auto& r : recs)
        if (r.active && (double) r.tone > 0.55 && (double) r.levelDb < breathFloor)
            r.active = 0;

    w.dip.assign (n, 0);
    for (const auto& [a, b] : w.runs)
    {
        for (std::size_t k = a; k < b; ++k)
        {
            const double level = recs[k].levelDb;
            if (k > a)
            {
                double lowest = 1e30;
                for (std::size_t j = (k >= a + 3 ? k - 3 : a); j < k; ++j)
                    lowest = std::min (lowest, (double) recs[j].levelDb);
                recs[k].onset = level - lowest >= 6.0 ? 1 : 0;
            }

            bool lowestNear = true;
            const std::size_t nearLo = k >= a + 6 ? k - 6 : a;
            const std::size_t nearHi = std::min (k + 6, b - 1);
            for (std::size_t j = nearLo; j <= nearHi && lowestNear; ++j)
                if (level > (double) recs[j].levelDb)
                    lowestNear = false;
            if (! lowestNear)
                continue;

            double left = -200.0, right = -200.0;
            for (std::size_t j = (k >= a + 15 ? k - 15 : a); j < k; ++j)
                left = std::max (left, (double) recs[j].levelDb);
            const std::size_t farHi = std::min (k + 15, b - 1);
            for (std::size_t j = k + 1; j <= farHi; ++j)
                right = std::max (right, (double) recs[j].levelDb);
            w.dip[k] = std::min (left, right) - level >= 4.0 ? 1 : 0;
        }
    }
}

namespace
{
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
                const bool cut = i - a >= minSeg && (recs[i].onset || w.dip[i]);
                if (cut || (longest > 0 && i - a >= longest))
                {
                    segs.push_back ({ a, i, hard });
                    a = i;
                    hard = cut ? 1 : 0;
                }
            }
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
        const std::size_t to = std::min (s + latest, e >= earliest ? e - earliest : 0);
        std::size_t best = e;
        double bestScore = 0.0;
        for (std::size_t j = from; j < to; ++j)
        {
            const std::size_t lo = j >= 4 ? j - 4 : 0;
            const std::size_t hi = std::min (j + 4, e - 1);
            double sum = 0.0;
            for (std::size_t k = lo; k <= hi; ++k)
                sum += w.records[k].active ? (double) w.records[k].levelDb : w.gate - 6.0;
            const double score = sum / (double) (hi - lo + 1);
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
            const std::size_t e = r + 1;

            if (cutLong)
            {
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
