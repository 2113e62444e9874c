// The remap's fast paths (levels compared four at a time, padded arrays, places given up once they
// cannot matter) against the plain algorithm written out hop by hop.

#include "engine/Levels.h"
#include "engine/Remap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// Checks gw::estimateShift, gw::remapMarks and gw::markMatchCost against slow versions of the same
// search that visit every hop. denseOf turns a take into a gapless row of levels; plainShift finds
// the shift between two such rows, and plainRemap places one mark by minimising plainCost around
// that shift. randomTake supplies the material from fixed seeds. Both sides of a remap get the
// same shift, so a difference in the marks comes from the placing. The thresholds, the order of
// visits and the strict comparisons in the plain versions decide ties, so changing one of them
// changes the expected results.
constexpr int hop = 480;
constexpr double inf = std::numeric_limits<double>::infinity();

struct Dense
{
    std::int64_t first = 0;
    std::vector<double> v;
    // Hops outside the take read as -90 dB, the same as hops missing inside it, so a window may
    // hang over either end without a bounds check at the caller.
    double at (std::int64_t k) const { return k >= first && k < first + (std::int64_t) v.size() ? v[(size_t) (k - first)] : -90.0; }
};

Dense denseOf (const gw::AnalysisData& t)
{
    Dense d;
    if (t.frames.empty())
        return d;
    // The frames are ordered by hop, so the first and last entries give the range. Frames at hops
    // 10 and 13 make four levels, the middle two staying at -90.
    d.first = t.frames.begin()->first;
    d.v.assign ((size_t) (t.frames.rbegin()->first - d.first + 1), -90.0);
    for (const auto& [k, f] : t.frames)
        d.v[(size_t) (k - d.first)] = std::max (-90.0, gw::powerToDb (f.weighted));
    return d;
}

std::int64_t plainShift (const gw::AnalysisData& a, const gw::AnalysisData& b)
{
    const auto x = denseOf (a), y = denseOf (b);
    if (x.v.empty() || y.v.empty())
        return 0;
    std::int64_t best = 0;
    double bestCost = inf;
    // Hop h of the first take is compared with hop h + lag of the second, so a positive lag means
    // the material now lies later. Lags rise from -300 and a later one must be strictly cheaper,
    // so of equal costs the more negative lag stays.
    for (std::int64_t lag = -300; lag <= 300; ++lag)
    {
        double sum = 0;
        int n = 0;
        for (std::int64_t k = 0; k < (std::int64_t) x.v.size(); ++k)
        {
            const auto j = k + (x.first - y.first) + lag;
            if (j < 0 || j >= (std::int64_t) y.v.size())
                continue;
            const double p = x.v[(size_t) k], q = y.v[(size_t) j];
            // Hops quiet in both takes are left out of the sum and the count; otherwise long
            // shared rests would pull the mean difference down at wrong lags.
            if (p < -60 && q < -60)
                continue;
            ++n;
            sum += std::abs (p - q);
        }
        // A lag with fewer than 50 compared hops is no candidate, since a tiny overlap could match
        // by chance. If no lag qualifies, the result stays 0.
        if (n < 50)
            continue;
        // Distance costs little next to level: a lag of 200 hops adds 0.1 to the mean difference
        // in dB.
        const double c = (double) std::llabs (lag) * 0.0005 + sum / n;
        if (c < bestCost)
        {
            bestCost = c;
            best = lag;
        }
    }
    return best;
}

double plainCost (const std::vector<double>& profile, std::int64_t position, const Dense& d, std::int64_t shift)
{
    double se = 0, sf = 0;
    int i = 0, j = 0;
    for (size_t n = 0; n < profile.size(); ++n)
    {
        const double f = profile[n], e = d.at (position + shift + (std::int64_t) n);
        if (f < -60 && e < -60)
            continue;
        se += e;
        sf += f;
        ++i;
        if (f >= -60)
            ++j;
    }
    // Too little to judge: at least 8 hops must be compared and at least 8 profile hops must reach
    // -60 dB. Infinity then loses against any finite cost.
    if (i < 8 || j < 8)
        return inf;
    // The mean level difference is taken out before the shapes are compared, so a take that is
    // louder throughout still matches. It is averaged from levels that reach down to -90, while
    // the comparison below stops at -70.
    const double offset = (se - sf) / i;
    double sum = 0;
    for (size_t n = 0; n < profile.size(); ++n)
    {
        const auto k = position + shift + (std::int64_t) n;
        const double f = profile[n], e = d.at (k);
        if (f < -60 && e < -60)
            continue;
        const double r = std::max (-70.0, f) + offset;
        double m = inf;
        // The closest of three neighbouring hops counts, which forgives timing that is off by one
        // hop.
        for (const auto x : { d.at (k - 1), e, d.at (k + 1) })
            m = std::min (m, std::abs (r - std::max (-70.0, x)));
        sum += m;
    }
    // The first decibel of overall level difference is free and each further one costs 0.12: an
    // offset of 4 dB adds 0.36.
    return std::max (std::abs (offset) - 1, 0.0) * 0.12 + sum / i;
}

/** One mark, hop by hop: {new start, flagged, ambiguous}. */
struct PlainResult { std::int64_t start; bool flagged, ambiguous; };
PlainResult plainRemap (const gw::LockRange& mark, const gw::AnalysisData& earlier, const gw::AnalysisData& later, std::int64_t shift)
{
    const auto e = denseOf (earlier), n = denseOf (later);
    // Integer division cuts towards zero, so hops before zero need a correction: sample -1 belongs
    // to hop -1, not hop 0.
    auto floorDiv = [] (std::int64_t x, std::int64_t h) { return x / h - (x % h != 0 && x < 0 ? 1 : 0); };
    auto ceilDiv = [] (std::int64_t x, std::int64_t h) { return x / h + (x % h != 0 && x > 0 ? 1 : 0); };
    // The hops from a up to but not including b cover the mark, partly touched ones included. A
    // mark from 899 * 480 + 5 to 950 * 480 gives 899 and 950; an empty mark still gets one hop.
    const auto a = floorDiv (mark.start, hop), b = std::max (ceilDiv (mark.end, hop), a + 1);
    std::vector<double> profile;
    int voiced = 0;
    // The profile takes in 50 hops on either side of the mark, so its first entry belongs to hop a
    // - 50, the position the cost below starts from.
    for (auto k = a - 50; k < b + 50; ++k)
    {
        profile.push_back (e.at (k));
        if (k >= a && k < b && e.at (k) > -60)
            ++voiced;
    }
    // With two voiced hops or fewer inside the mark there is nothing to match, so it simply moves
    // with the shift and is not flagged.
    if (voiced <= 2)
        return { mark.start + shift * hop, false, false };
    if (n.v.empty())
        return { mark.start + shift * hop, true, false };

    auto cost = [&] (std::int64_t o) { return plainCost (profile, a - 50, n, o); };
    auto dist = [&] (std::int64_t o) { return 0.0004 * (double) std::llabs (o - shift); };
    // The given shift goes first and has no distance cost, so another place must be strictly
    // cheaper to replace it.
    std::int64_t best = shift;
    double bestC = cost (shift);
    std::vector<std::int64_t> candidates;
    // At the first offset the window ends just before the new take, and the last offsets reach the
    // point where it begins just after it, so every overlap lies within the range. Steps of three
    // hops are enough here because the walk below refines the winner.
    for (auto o = n.first - b - 50; o <= n.first + (std::int64_t) n.v.size() - a + 50; o += 3)
    {
        candidates.push_back (o);
        const double c = cost (o) + dist (o);
        if (c < bestC)
        {
            best = o;
            bestC = c;
        }
    }
    // Single hops from three before the best place. The end moves along with each improvement:
    // from 100 the walk starts at 97, and if 103 turns out cheaper it goes on to 106.
    for (auto k = best - 3;; ++k)
    {
        const double c = cost (k) + dist (k);
        if (c < bestC)
        {
            best = k;
            bestC = c;
        }
        if (k >= best + 3)
            break;
    }
    // The distance cost only helps to choose a place; whether that place is good enough is judged
    // on the match alone.
    const double cb = cost (best);
    const bool near = std::llabs (best - shift) <= 2;
    // A place within two hops of the shift may cost up to 3, one further away only 2. Written as a
    // negation, the test also turns down a cost that is not a number.
    if (! (cb <= (near ? 3.0 : 2.0)))
        return { mark.start + shift * hop, true, false };
    // Agreement with the overall shift settles the matter, so repeats elsewhere are not looked
    // for.
    if (near)
        return { mark.start + best * hop, false, false };
    double rival = inf;
    // A rival must lie further off than the mark's length plus 50 hops, or it would be the same
    // place again. Coarse places within 4 of the best cost are refined by two hops each way, since
    // the grid may have stepped over their lowest point.
    for (const auto o : candidates)
        if (std::llabs (o - best) > (b - a) + 50 && cost (o) <= cb + 4)
            for (auto k = o - 2; k <= o + 2; ++k)
                rival = std::min (rival, cost (k));
    // The best place must beat its rival by more than 0.8. Costs of 1.0 and 1.7 are ambiguous, so
    // the mark follows the shift and is flagged; with no rival the infinite cost lets it pass.
    if (cb + 0.8 >= rival)
        return { mark.start + shift * hop, true, true };
    return { mark.start + best * hop, false, false };
}

gw::Frame frameAt (double db)
{
    gw::Frame f;
    // The frame stores power, so -20 dB becomes 0.01 and denseOf gets the level back through
    // powerToDb.
    f.weighted = f.full = (float) std::pow (10.0, db / 10.0);
    return f;
}

/** Words and rests; rests are either missing hops or quiet frames; now and then a repeated phrase. */
gw::AnalysisData randomTake (std::mt19937& rng, int hops, std::int64_t first, const std::vector<double>* phrase = nullptr)
{
    std::uniform_int_distribution<int> wordLen (5, 40), restLen (2, 25), kind (0, 2);
    std::uniform_real_distribution<double> level (-45.0, -8.0), wobble (-3.0, 3.0), quiet (-100.0, -62.0);
    gw::AnalysisData t;
    t.sampleRate = 48000.0;
    t.hop = hop;
    std::int64_t k = first;
    while (k < first + hops)
    {
        // About one draw in three repeats the phrase, and only where it ends before the take does.
        // Such repeats give a mark several equally good places.
        if (phrase != nullptr && kind (rng) == 0 && k + (std::int64_t) phrase->size() < first + hops)
        {
            for (const double l : *phrase)
                t.frames[k++] = frameAt (l);
            continue;
        }
        const double l = level (rng);
        for (int i = wordLen (rng); i > 0; --i)
            t.frames[k++] = frameAt (l + wobble (rng));
        const int rest = restLen (rng), how = kind (rng);
        // Quiet frames lie between -100 and -62 dB, under the -60 gate and partly under the -90
        // floor, so both limits are met. The last word or rest is not cut off, so a take may run
        // somewhat past the hops asked for.
        for (int i = 0; i < rest; ++i, ++k)
            if (how == 1)
                t.frames[k] = frameAt (quiet (rng));
        // how 0 or 2: the host did not play there (no frames)
    }
    return t;
}

TEST (RemapReference, TheShiftEstimateAgreesWithThePlainSearch)
{
    std::mt19937 rng (11);
    for (int round = 0; round < 12; ++round)
    {
        const auto a = randomTake (rng, 1500 + 100 * round, 200 * round - 900);
        gw::AnalysisData b;
        b.sampleRate = a.sampleRate;
        b.hop = a.hop;
        // Between -250 and 250 hops, inside the 300 that the search covers.
        const std::int64_t moved = (std::int64_t) (rng() % 501) - 250;
        for (const auto& [k, f] : a.frames)
            if (k % 97 != 0) // a few hops lost
                b.frames[k + moved] = f;
        const auto fresh = randomTake (rng, 300, a.frames.begin()->first + 400 + moved); // partly sung again
        for (const auto& [k, f] : fresh.frames)
            b.frames[k] = f;
        // The expected value is the plain search's answer and not the move itself, since lost hops
        // and the newly sung stretch may make another lag cheaper.
        EXPECT_EQ (gw::estimateShift (a, b), plainShift (a, b)) << "round " << round;
    }
}

TEST (RemapReference, EqualShiftCostsKeepTheMoreNegativeLagWhateverIsCostedFirst)
{
    // Two levels taking turns, moved by one hop: one hop either way lines up exactly, so lags -1
    // and +1 cost the same and the more negative one wins.
    gw::AnalysisData a, b;
    a.sampleRate = b.sampleRate = 48000.0;
    a.hop = b.hop = hop;
    for (std::int64_t k = 0; k < 400; ++k)
    {
        a.frames[k] = frameAt (k % 2 == 0 ? -20.0 : -30.0);
        b.frames[k + 1] = a.frames[k];
    }
    // Every odd lag lines up here, but lag 3 costs 0.0015 for its distance against 0.0005 for lag
    // -1.
    EXPECT_EQ (plainShift (a, b), -1);
    EXPECT_EQ (gw::estimateShift (a, b), -1);

    // Nothing lines up anywhere (constant against a different constant): every lag costs its
    // distance plus the same difference, so no lag is given up wrongly and 0 wins.
    gw::AnalysisData c, d;
    c.sampleRate = d.sampleRate = 48000.0;
    c.hop = d.hop = hop;
    for (std::int64_t k = 0; k < 900; ++k)
        c.frames[k] = frameAt (-20.0);
    for (std::int64_t k = 100; k < 800; ++k)
        d.frames[k] = frameAt (-35.0);
    EXPECT_EQ (gw::estimateShift (c, d), plainShift (c, d));
}

TEST (RemapReference, MarksOverAudioTheNewTakeDoesNotHaveLandWhereThePlainSearchPutsThem)
{
    // Another part entirely, and the same part moved far beyond the shift estimate's reach: the
    // searches that cannot stop early and the rival check both run.
    std::mt19937 rng (14);
    for (int round = 0; round < 6; ++round)
    {
        const auto earlier = randomTake (rng, 2000, 0);
        const auto later = round % 2 == 0 ? randomTake (rng, 2200, -100) : [&] {
            gw::AnalysisData t;
            t.sampleRate = earlier.sampleRate;
            t.hop = hop;
            // Rounds 1, 3 and 5 move the take by 850, 1150 and 1450 hops.
            const std::int64_t by = 700 + 150 * round;
            for (const auto& [k, f] : earlier.frames)
                t.frames[k + by] = f;
            return t;
        }();
        const auto shift = gw::estimateShift (earlier, later);
        // Stops the test here on a mismatch, because both remaps below start from this shift.
        ASSERT_EQ (shift, plainShift (earlier, later));
        std::vector<gw::LockRange> marks;
        for (int m = 0; m < 5; ++m)
        {
            const std::int64_t start = (std::int64_t) (rng() % 1800) * hop;
            marks.push_back ({ start, start + (std::int64_t) (20 + rng() % 150) * hop, false });
        }
        const auto got = gw::remapMarks (marks, earlier, later, shift);
        for (size_t m = 0; m < marks.size(); ++m)
        {
            const auto want = plainRemap (marks[m], earlier, later, shift);
            EXPECT_EQ (got.marks[m].start, want.start) << "round " << round << " mark " << m;
            EXPECT_EQ (got.marks[m].review, want.flagged) << "round " << round << " mark " << m;
        }
    }
}

TEST (RemapReference, MarksOverRepeatingMaterialLandWhereThePlainSearchPutsThem)
{
    // A figure repeating every few hops makes many places on both sides of the shift cost nearly
    // or exactly the same: the order in which places are visited must not change which one wins.
    for (const int period : { 2, 3, 6, 9 })
        for (const std::int64_t givenShift : { 97, 100, 101, 103, 109 })
        {
            std::mt19937 rng ((unsigned) (period * 1000 + givenShift));
            auto earlier = randomTake (rng, 2400, -1);
            std::uniform_real_distribution<double> level (-35.0, -10.0);
            std::vector<double> figure ((size_t) period);
            for (auto& l : figure)
                l = level (rng);
            for (std::int64_t k = 800; k < 1500; ++k)
                earlier.frames[k] = frameAt (figure[(size_t) (k % period)]);
            gw::AnalysisData later;
            later.sampleRate = earlier.sampleRate;
            later.hop = hop;
            for (const auto& [k, f] : earlier.frames)
                later.frames[k + 103] = f;

            // Both marks and their 50 hops of context lie inside the repeating stretch from 800 to
            // 1500. The second starts five samples into a hop, and that remainder has to survive
            // the move.
            const std::vector<gw::LockRange> marks { { 1000 * hop, 1200 * hop, false }, { 899 * hop + 5, 950 * hop, false } };
            const auto got = gw::remapMarks (marks, earlier, later, givenShift);
            for (size_t m = 0; m < marks.size(); ++m)
            {
                const auto want = plainRemap (marks[m], earlier, later, givenShift);
                EXPECT_EQ (got.marks[m].start, want.start) << "period " << period << " shift " << givenShift << " mark " << m;
                EXPECT_EQ (got.marks[m].review, want.flagged) << "period " << period << " shift " << givenShift << " mark " << m;
            }
        }
}

TEST (RemapReference, TheMatchCostAgreesWithThePlainSumInsideAndAtTheEdges)
{
    std::mt19937 rng (12);
    const auto take = randomTake (rng, 600, 1000);
    const auto plain = denseOf (take);
    const auto levels = gw::DenseLevels::of (take);
    std::uniform_real_distribution<double> level (-95.0, -5.0);
    // Length 3 can never reach the eight hops needed, so each of its costs is infinite; the longer
    // profiles also turn infinite where they barely touch the take.
    for (const int length : { 3, 9, 40, 133, 301 })
    {
        std::vector<float> profile ((size_t) length);
        std::vector<double> plainProfile ((size_t) length);
        // The plain profile takes the value after its rounding to float, so both sides start from
        // identical levels.
        for (int i = 0; i < length; ++i)
            plainProfile[(size_t) i] = std::max (-90.0, (double) (profile[(size_t) i] = (float) std::max (-90.0, level (rng))));
        for (std::int64_t position = 1000 - length - 3; position < 1600 + 3; position += 7)
        {
            const double expected = plainCost (plainProfile, position, plain, 0);
            const double got = gw::markMatchCost (profile, position, levels, 0);
            // Infinite costs are checked apart, because the difference of two infinities is not a
            // number and would fail a tolerance check.
            if (std::isinf (expected))
                EXPECT_TRUE (std::isinf (got)) << length << " at " << position;
            else
                EXPECT_NEAR (got, expected, 1e-3 * std::max (1.0, expected)) << length << " at " << position;
        }
    }
}

TEST (RemapReference, MarksLandWhereThePlainSearchPutsThem)
{
    std::mt19937 rng (13);
    std::uniform_real_distribution<double> level (-40.0, -10.0);
    std::vector<double> phrase (120);
    for (auto& l : phrase)
        l = level (rng);

    // Counted from the plain results, to show at the end that the random material reached these
    // outcomes.
    int flagged = 0, ambiguous = 0, moved = 0;
    for (int round = 0; round < 10; ++round)
    {
        const auto earlier = randomTake (rng, 2500, 0, &phrase);
        gw::AnalysisData later;
        later.sampleRate = earlier.sampleRate;
        later.hop = hop;
        // Up to 450 hops either way, so some rounds may exceed the 300 hops of the shift search
        // and leave the marks to find their own place.
        const std::int64_t by = (std::int64_t) (rng() % 901) - 450;
        for (const auto& [k, f] : earlier.frames)
            later.frames[k + by] = f;
        if (round % 3 == 1) // a stretch sung again differently
            for (const auto& [k, f] : randomTake (rng, 500, 1000 + by).frames)
                later.frames[k] = f;
        if (round % 3 == 2) // 4 dB louder throughout
            for (auto& [k, f] : later.frames)
                f.weighted *= 2.5f;

        const auto shift = gw::estimateShift (earlier, later);
        std::vector<gw::LockRange> marks;
        for (int m = 0; m < 6; ++m)
        {
            // Start and end fall inside hops here, so the rounding to whole hops is tested as
            // well.
            const std::int64_t start = (std::int64_t) (rng() % 2300) * hop + (std::int64_t) (rng() % hop);
            marks.push_back ({ start, start + (std::int64_t) (20 + rng() % 200) * hop + 13, false });
        }
        const auto got = gw::remapMarks (marks, earlier, later, shift);
        for (size_t m = 0; m < marks.size(); ++m)
        {
            const auto want = plainRemap (marks[m], earlier, later, shift);
            EXPECT_EQ (got.marks[m].start, want.start) << "round " << round << " mark " << m;
            // A remap moves a mark but keeps its length to the sample, also when the mark is
            // flagged.
            EXPECT_EQ (got.marks[m].end - got.marks[m].start, marks[m].end - marks[m].start);
            EXPECT_EQ (got.marks[m].review, want.flagged) << "round " << round << " mark " << m;
            flagged += want.flagged ? 1 : 0;
            ambiguous += want.ambiguous ? 1 : 0;
            moved += want.start != marks[m].start ? 1 : 0;
        }
    }
    // The sweep reaches every outcome: taken, flagged and ambiguous.
    EXPECT_GT (moved, 0);
    EXPECT_GT (flagged, 0);
    EXPECT_GT (ambiguous, 0);
}
} // namespace
