#include "PlannerCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gw::planner
{

namespace
{
    void buildPrefixSums (Work& w, const Workers& workers)
    {
        const std::size_t n = w.records.size();
        assignInPieces (w.activePowerPrefix, n + 1, 0.0, workers);
        assignInPieces (w.activeCountPrefix, n + 1, (std::int64_t) 0, workers);
        for (std::size_t i = 0; i < n; ++i)
        {
            const bool on = w.records[i].active != 0;
            w.activePowerPrefix[i + 1] = w.activePowerPrefix[i] + (on ? (double) w.records[i].power : 0.0);
            w.activeCountPrefix[i + 1] = w.activeCountPrefix[i] + (on ? 1 : 0);
        }
    }

    void buildBlocks (const Tuning& t, Work& w)
    {
        const auto n = (std::int64_t) w.records.size();
        const std::int64_t bl = std::max<std::int64_t> (1, t.hops (500.0));
        for (std::int64_t x = 0; x + bl <= n; x += bl)
        {
            const std::int64_t count = w.activeCountPrefix[(std::size_t) (x + bl)] - w.activeCountPrefix[(std::size_t) x];
            if (2 * count >= bl)
            {
                const double sum = w.activePowerPrefix[(std::size_t) (x + bl)] - w.activePowerPrefix[(std::size_t) x];
                w.blocks.push_back ({ x + bl / 2, (float) dbOfPower (sum / (double) count) });
                w.blockPower.push_back (std::pow (10.0, (double) w.blocks.back().levelDb / 10.0));
            }
        }
    }

    // Gaussian-weighted level of the active hops around a phrase, itself left out.
    // exp (-0.5 z^2) of the distance from a phrase's middle, which lies on a half hop: each
    // distance's weight computed once per build and looked up after. Only distances exact as
    // doubles are kept; the hops of a take far out in the 64-bit range compute theirs afresh.
    class GaussWeights
    {
    public:
        explicit GaussWeights (double s) : sigma (s) {}

        // The weight of hop - c, with c = (start + end) / 2.
        double at (std::int64_t hop, std::int64_t start, std::int64_t end, double c)
        {
            constexpr std::int64_t exact = std::int64_t (1) << 50;
            if (hop <= -exact || hop >= exact || start <= -exact || start >= exact || end <= -exact || end >= exact)
                return weightOf (((double) hop - c) / sigma);
            const std::int64_t twice = 2 * hop - start - end; // 2 (hop - c), exactly
            const std::uint64_t k = (std::uint64_t) (twice < 0 ? -twice : twice);
            if (k >= limit)
                return weightOf (((double) hop - c) / sigma);
            auto& table = twice < 0 ? below : above;
            if (table.size() <= k)
                table.resize ((std::size_t) k + 1, -1.0);
            double& g = table[(std::size_t) k];
            if (g < 0.0)
                g = weightOf (((double) hop - c) / sigma);
            return g;
        }

    private:
        static constexpr std::uint64_t limit = 1u << 22; // the table stays a few MB however long the reach
        double sigma;
        std::vector<double> above, below; // by twice the distance; -1 not yet computed

        static double weightOf (double z) { return std::exp (-0.5 * z * z); }
    };

    void sectionByDistance (Phrase& p, const Tuning& t, const Work& w, double activeLevel, GaussWeights& weights)
    {
        const auto& recs = w.records;
        const double c = 0.5 * ((double) p.start + (double) p.end);
        const double sigma = t.realHops (2000.0);
        const double window = std::ceil (3.0 * sigma);
        const double lo = std::floor (c) - window;
        const double hi = std::floor (c) + window;

        const auto first = std::lower_bound (recs.begin(), recs.end(), lo,
                                             [] (const F& r, double v) { return (double) r.hop < v; });
        double weightSum = 0.0, weightedPower = 0.0;
        for (auto it = first; it != recs.end() && (double) it->hop <= hi; ++it)
        {
            if (! it->active || (it->hop >= p.start && it->hop < p.end))
                continue;
            const double g = weights.at (it->hop, p.start, p.end, c);
            weightSum += g;
            weightedPower += g * (double) it->power;
        }
        const double section = weightSum > 0.5 ? dbOfPower (weightedPower / weightSum) : (double) p.levelDb;
        p.contextDb = (float) section;
        p.offsetDb = (float) ((double) p.levelDb - (activeLevel + t.preserve * (section - activeLevel)));
    }

    struct Neighbour
    {
        double level;
        std::int64_t length;
    };

    // Context from the length-weighted median of the neighbouring phrases.
    void sectionByNeighbours (std::vector<Phrase>& phrases, const Tuning& t, double activeLevel)
    {
        const std::int64_t sectionReach = t.hops (20000.0);
        const std::int64_t neighbourReach = t.hops (8000.0);
        const std::size_t n = phrases.size();
        std::vector<std::int64_t> centre (n);
        for (std::size_t i = 0; i < n; ++i)
            centre[i] = (std::int64_t) (((__int128) phrases[i].start + phrases[i].end) / 2); // truncated, no overflow

        std::vector<Phrase> result = phrases;
        std::vector<Neighbour> list;
        for (std::size_t i = 0; i < n; ++i)
        {
            double levelSum = 0.0;
            double lengthSum = 0.0;
            list.clear();
            // Phrases are in time order, so their centres are too: look outwards until out of reach.
            auto visit = [&] (std::size_t j) {
                const Phrase& q = phrases[j];
                if ((double) q.levelDb < -100.0)
                    return;
                const std::int64_t len = q.end - q.start;
                const std::int64_t d = centre[j] > centre[i] ? centre[j] - centre[i] : centre[i] - centre[j];
                if (d <= sectionReach)
                {
                    levelSum += (double) q.levelDb * (double) len;
                    lengthSum += (double) len;
                }
                if (j != i && d <= neighbourReach)
                    list.push_back ({ (double) q.levelDb, len });
            };
            for (std::size_t j = i + 1; j-- > 0;)
            {
                if (centre[i] - centre[j] > sectionReach)
                    break;
                visit (j);
            }
            for (std::size_t j = i + 1; j < n; ++j)
            {
                if (centre[j] - centre[i] > sectionReach)
                    break;
                visit (j);
            }
            if (list.size() < 2)
                continue;

            std::stable_sort (list.begin(), list.end(), [] (const Neighbour& x, const Neighbour& y) {
                return x.level < y.level || (x.level == y.level && x.length < y.length);
            });
            double total = 0.0;
            for (const auto& e : list)
                total += (double) e.length;
            double running = 0.0;
            double median = list.back().level;
            for (const auto& e : list)
            {
                running += (double) e.length;
                if (running >= 0.5 * total)
                {
                    median = e.level;
                    break;
                }
            }
            const double sectionMean = lengthSum > 0.0 ? levelSum / lengthSum : activeLevel;
            Phrase& p = result[i];
            p.contextDb = (float) median;
            p.offsetDb = (float) (((double) p.levelDb - median) + (1.0 - t.preserve) * (median - sectionMean));
        }
        phrases = std::move (result);
    }

}

void weighPhrases (std::vector<Phrase>& phrases, const Tuning& t, double gate)
{
    const std::size_t n = phrases.size();
    std::vector<float> weights (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double L = phrases[i].levelDb;
        const double o = phrases[i].offsetDb;
        const bool hasBefore = i > 0, hasAfter = i + 1 < n;
        double trend = 1.0;
        if (std::fabs (o) >= 1e-6)
        {
            auto near = [&] (const Phrase& q) {
                return std::fabs ((double) q.levelDb - L) <= 2.0 && sameSignLikeSize (o, q.offsetDb);
            };
            if ((hasBefore && near (phrases[i - 1])) || (hasAfter && near (phrases[i + 1])))
                trend = 0.4;

            if (hasBefore && hasAfter)
            {
                const double P = phrases[i - 1].levelDb, N = phrases[i + 1].levelDb;
                if ((L - P >= 0.5 && N - L >= 0.5) || (P - L >= 0.5 && L - N >= 0.5))
                    trend = std::min (trend, 0.5);
            }
            else if (hasBefore || hasAfter)
            {
                const Phrase& q = hasBefore ? phrases[i - 1] : phrases[i + 1];
                if (sameSignLikeSize (o, q.offsetDb))
                    trend = std::min (trend, 0.6);
            }
            if (t.version >= 3 && trend < 1.0)
                trend = 1.0 - 0.5 * (1.0 - trend);
        }
        weights[i] = (float) (clampd ((L - (gate - 6.0)) / 12.0, 0.0, 1.0) * trend);
    }
    for (std::size_t i = 0; i < n; ++i)
        phrases[i].weight = weights[i];
}

void measurePhrases (const Tuning& t, Work& w, Plan& plan, const Workers& workers)
{
    buildPrefixSums (w, workers);
    const std::size_t n = w.records.size();
    const std::int64_t activeCount = w.activeCountPrefix[n];
    const double activeLevel = activeCount > 0 ? dbOfPower (w.activePowerPrefix[n] / (double) activeCount) : -120.0;
    plan.activeLevelDb = (float) activeLevel;

    // Each phrase's level and section read only the records and the phrase itself, so the phrases
    // are measured side by side; each piece keeps its own table of weights, whose entries are the
    // same numbers on every thread.
    workers.forPieces (plan.phrases.size(), 32, [&] (std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
        {
            double sum = 0.0;
            std::int64_t count = 0;
            for (const auto& s : w.phraseSegments[i])
                for (std::uint64_t k = s.first; k < s.end; ++k)
                    if (w.records[k].active)
                    {
                        sum += w.records[k].power;
                        ++count;
                    }
            plan.phrases[i].levelDb = (float) (count > 0 ? dbOfPower (sum / (double) count) : -120.0);
        }
        GaussWeights weights (t.realHops (2000.0));
        for (std::size_t i = from; i < to; ++i)
            sectionByDistance (plan.phrases[i], t, w, activeLevel, weights);
    });
    if (t.version >= 3 && plan.phrases.size() >= 3)
        sectionByNeighbours (plan.phrases, t, activeLevel);
    weighPhrases (plan.phrases, t, w.gate);

    buildBlocks (t, w);
}

namespace
{
Body bodyStatsOver (const F* recs, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges, bool breathFilter,
                    double attackSkipMs, const Tuning& t)
{
    const auto skip = (std::uint64_t) t.hops (attackSkipMs);
    double highestPeak = -120.0;
    // Loudest first; equal powers stay in time order and the result never depends on the sort.
    // Each hop is a key whose order is that order: its power's bits, which order the non-negative
    // powers the records hold (a zero of either sign as one), inverted in the high half, and its
    // record's index (records of a take held in memory number far below 2^32) in the low half.
    // Called for every segment and unit: the scratch lists are kept per thread instead of reallocated.
    thread_local std::vector<std::uint64_t> all, body;
    all.clear();
    body.clear();
    for (const auto& [a, b] : ranges)
    {
        const bool skipAttack = b - a > skip + 3;
        for (std::uint64_t k = a; k < b; ++k)
        {
            const F& r = recs[k];
            highestPeak = std::max (highestPeak, (double) r.peakDb);
            if (! r.active)
                continue;
            std::uint32_t bits = 0;
            if (r.power != 0.0f)
                std::memcpy (&bits, &r.power, sizeof (bits));
            const std::uint64_t key = ((std::uint64_t) (0xffffffffu - bits) << 32) | (k & 0xffffffffu);
            all.push_back (key);
            if (skipAttack && k - a < skip)
                continue;
            if (breathFilter && (double) r.tone > 0.45)
                continue;
            body.push_back (key);
        }
    }
    Body out;
    if (all.empty())
        return out;
    // Only the louder half is read, so only it is put in order.
    std::vector<std::uint64_t>& keys = body.size() < 3 ? all : body;
    const std::size_t h = std::max<std::size_t> (1, (keys.size() + 1) / 2);
    if (h < keys.size())
        std::nth_element (keys.begin(), keys.begin() + (std::ptrdiff_t) h, keys.end());
    std::sort (keys.begin(), keys.begin() + (std::ptrdiff_t) h);

    double power = 0.0, tone = 0.0, above = 0.0, full = 0.0;
    bool allPresence = true;
    for (std::size_t i = 0; i < h; ++i)
    {
        const F& r = recs[keys[i] & 0xffffffffu];
        power += r.power;
        tone += r.tone;
        full += r.fullPower;
        if (r.presencePower < 0.0f)
            allPresence = false;
        else
            above += r.presencePower;
    }
    out.levelDb = (float) dbOfPower (power / (double) h);
    out.tone = (float) (tone / (double) h);
    if (allPresence && full > 1e-12)
    {
        out.presenceValid = 1;
        const double ratio = std::max (above, 1e-12) / full;
        out.presenceDb = (float) (ratio > 1e-12 ? 10.0 * std::log10 (ratio) : -120.0);
    }
    out.crestDb = (float) (highestPeak - (double) out.levelDb);
    return out;
}

} // namespace

Body bodyStats (const Records& records, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                bool breathFilter, double attackSkipMs, const Tuning& t)
{
    return bodyStatsOver (records.data(), ranges, breathFilter, attackSkipMs, t);
}

Body bodyStats (const std::vector<F>& records, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                bool breathFilter, double attackSkipMs, const Tuning& t)
{
    return bodyStatsOver (records.data(), ranges, breathFilter, attackSkipMs, t);
}

} // namespace gw::planner
