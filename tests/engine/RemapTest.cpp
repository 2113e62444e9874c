// Take remapping: shift estimate, Protect marks following their audio, decisions carried to the
// matching moves, and bounded work for takes and marks no real session produces.

#include "engine/Remap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace
{
using gw::AnalysisData;
using gw::LockRange;

// Samples per hop, 10 ms at the 48000 Hz the takes here use. Marks are given in samples, while
// frame keys, shifts and plan segments count hops, so hop 500 is sample 240000.
constexpr int hop = 480;

// Builds a frame whose power reads back as levelDb: -20 dB gives a weighted power of 0.01. Power
// uses a divisor of 10, but the peak is an amplitude and uses 20, set 6 dB higher: -14 dB, about
// 0.2.
gw::Frame frameAt (double levelDb)
{
    gw::Frame f;
    f.weighted = (float) std::pow (10.0, levelDb / 10.0);
    f.full = f.weighted;
    f.above4k = f.weighted * 0.05f;
    f.peak = (float) std::pow (10.0, (levelDb + 6.0) / 20.0);
    return f;
}

/** A sung part: words of 8 to 40 hops at -35 to -10 dB with rests of 3 to 30 hops between
    them (rests have no frame below -90 dB, as when the host plays silence). Deterministic. */
std::vector<double> singing (int hops, unsigned seed)
{
    // The standard fixes the generator's numbers for a seed but not how the distributions turn
    // them into values, so another standard library may give another part. Expectations must
    // therefore not depend on particular levels.
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> wordLen (8, 40), restLen (3, 30);
    std::uniform_real_distribution<double> level (-35.0, -10.0), wobble (-2.0, 2.0);
    std::vector<double> out;
    // Both inner loops check the size as well, so the last word or rest is cut off and the result
    // has exactly the requested number of hops.
    while ((int) out.size() < hops)
    {
        // One level per word, with up to 2 dB of wobble on each hop, so voiced hops lie between
        // -37 and -8 dB. That variation is what makes one alignment distinguishable from another.
        const double l = level (rng);
        for (int i = wordLen (rng); i > 0 && (int) out.size() < hops; --i)
            out.push_back (l + wobble (rng));
        for (int i = restLen (rng); i > 0 && (int) out.size() < hops; --i)
            out.push_back (-100.0);
    }
    return out;
}

// Lays the levels out as consecutive frames from firstHop, which may be negative. The gain is
// applied to voiced hops alone: a rest at -100 dB raised by 25.9 dB would become -74.1 dB, rise
// above the -90 dB limit and count as voiced.
AnalysisData takeOf (const std::vector<double>& levels, std::int64_t firstHop, double gainDb = 0.0)
{
    AnalysisData t;
    t.sampleRate = 48000.0;
    t.hop = hop;
    for (std::size_t i = 0; i < levels.size(); ++i)
        t.frames[firstHop + (std::int64_t) i] = frameAt (levels[i] > -90.0 ? levels[i] + gainDb : levels[i]);
    return t;
}

/** A sung part played again 400 hops later: beyond the shift estimate's reach of 300 hops. */
struct MovedBeyondReach
{
    AnalysisData earlier, moved;
    std::int64_t shift; // what estimateShift makes of it
};

// Earlier and moved hold identical audio, so the true shift is 400 by construction. Tests using
// this assert that the estimate is something else before they rely on the search that does not
// need it.
MovedBeyondReach movedBeyondReach (unsigned seed)
{
    const auto part = singing (4000, seed);
    MovedBeyondReach m { takeOf (part, 0), takeOf (part, 400), 0 };
    m.shift = gw::estimateShift (m.earlier, m.moved);
    return m;
}

// Turns hop positions into a mark in samples: (500, 700) becomes 240000 to 336000. The comparisons
// include the review flag, so expected marks must state it when it should be set.
LockRange markOverHops (std::int64_t a, std::int64_t b, bool review = false)
{
    return { a * hop, b * hop, review };
}

// ---- estimateShift ------------------------------------------------------------------------

TEST (EstimateShift, FindsAKnownMoveWithinItsReach)
{
    const auto part = singing (3000, 1);
    const auto earlier = takeOf (part, 1000);
    // A positive result means the new take lies later on the timeline. Both ends of the reach,
    // -300 and 300, must be found, so the lag range is inclusive.
    for (const std::int64_t moved : { -300, -250, -7, 0, 1, 120, 299, 300 })
        EXPECT_EQ (gw::estimateShift (earlier, takeOf (part, 1000 + moved)), moved) << "moved " << moved;
}

TEST (EstimateShift, FindsTheShiftOfAPartlyReplacedAndTrimmedTake)
{
    auto part = singing (3000, 2);
    const auto earlier = takeOf (part, 0);
    // The new take: the first 400 hops trimmed away, a stretch in the middle sung again.
    auto replaced = singing (600, 99);
    std::copy (replaced.begin(), replaced.end(), part.begin() + 1500);
    // Hops 1500 to 2099 now hold other singing and the first 400 are gone, which leaves 2000
    // unchanged hops. Starting the new take at 400 + 57 puts old hop k at k + 57, so trimming must
    // not be mistaken for a move of 457.
    part.erase (part.begin(), part.begin() + 400);
    EXPECT_EQ (gw::estimateShift (earlier, takeOf (part, 400 + 57)), 57);
}

TEST (EstimateShift, IsZeroWithoutFramesOrWithoutEnoughVoicedOverlap)
{
    const auto part = singing (3000, 3);
    const auto earlier = takeOf (part, 0);
    EXPECT_EQ (gw::estimateShift (earlier, AnalysisData {}), 0);
    EXPECT_EQ (gw::estimateShift (AnalysisData {}, earlier), 0);

    // 40 voiced hops can overlap at best: no lag has 50 counted pairs.
    const auto shortTake = takeOf (std::vector<double> (40, -20.0), 5000);
    // The two takes start 100 hops apart, well within reach, so the zero comes from too few voiced
    // pairs and not from the distance.
    const auto other = takeOf (std::vector<double> (40, -20.0), 5100);
    EXPECT_EQ (gw::estimateShift (shortTake, other), 0);
}

TEST (EstimateShift, CannotFindAMoveBeyondItsReach)
{
    const auto part = singing (3000, 4);
    // Pins down just that 400 is not reported. Which other lag comes out depends on chance
    // resemblances in the part, so the test leaves it open.
    EXPECT_NE (gw::estimateShift (takeOf (part, 0), takeOf (part, 400)), 400);
}

// ---- remapMarks ---------------------------------------------------------------------------

TEST (RemapMarks, MarksFollowAMovedTakeWithoutFlags)
{
    const auto part = singing (4000, 5);
    const auto earlier = takeOf (part, 0);
    const auto moved = takeOf (part, 120);
    const std::vector<LockRange> marks { markOverHops (500, 700), markOverHops (2000, 2100, true), markOverHops (3100, 3400) };

    // The unconfirmed count covers marks this remap could not confirm. The second mark arrives
    // with its review flag already set and keeps it, yet the count stays 0.
    const auto r = gw::remapMarks (marks, earlier, moved, gw::estimateShift (earlier, moved));
    ASSERT_EQ (r.marks.size(), 3u);
    EXPECT_EQ (r.marks[0], markOverHops (620, 820));
    EXPECT_EQ (r.marks[1], markOverHops (2120, 2220, true)); // its own review flag stays
    EXPECT_EQ (r.marks[2], markOverHops (3220, 3520));
    EXPECT_EQ (r.moved, 3);
    EXPECT_EQ (r.unconfirmed, 0);
    EXPECT_EQ (r.ambiguous, 0);
}

TEST (RemapMarks, TheCoarseSearchFindsAMarkTheShiftMissed)
{
    const auto [earlier, moved, shift] = movedBeyondReach (6);
    // If the estimate did find 400, the mark would land correctly by the plain shift and the test
    // would no longer exercise the coarse search.
    ASSERT_NE (shift, 400);

    const auto r = gw::remapMarks ({ markOverHops (1000, 1200) }, earlier, moved, shift);
    EXPECT_EQ (r.marks[0], markOverHops (1400, 1600));
    EXPECT_EQ (r.unconfirmed, 0);
}

TEST (RemapMarks, AMarkOverAlmostNothingMovesByThePlainShift)
{
    // Clears hops 800 to 899 except 800 and 801, leaving too little voiced audio in the mark to
    // compare. The new take is empty, so an attempted check would have to fail: the missing flag
    // shows that none was made. The mark just moves 17 hops, 800 to 817, and counts as moved.
    auto part = singing (2000, 7);
    for (int i = 800; i < 900; ++i)
        part[(std::size_t) i] = i < 802 ? -20.0 : -100.0; // two voiced hops in the mark
    const auto earlier = takeOf (part, 0);
    const auto r = gw::remapMarks ({ markOverHops (800, 880) }, earlier, AnalysisData {}, 17);
    EXPECT_EQ (r.marks[0], markOverHops (817, 897));
    EXPECT_FALSE (r.marks[0].review);
    EXPECT_EQ (r.unconfirmed, 0);
    EXPECT_EQ (r.moved, 1);
}

// With rests of at most 30 hops, a mark of 300 hops is certain to contain plenty of voiced ones,
// so it does get checked. With nothing to match, it keeps the plain shift of 0, is flagged, and is
// left out of the moved count.
TEST (RemapMarks, AVoicedMarkOnAnEmptyNewTakeIsFlagged)
{
    const auto earlier = takeOf (singing (2000, 8), 0);
    const auto r = gw::remapMarks ({ markOverHops (100, 400) }, earlier, AnalysisData {}, 0);
    EXPECT_EQ (r.marks[0], markOverHops (100, 400, true));
    EXPECT_EQ (r.unconfirmed, 1);
    EXPECT_EQ (r.moved, 0);
}

TEST (RemapMarks, AMarkThatMatchesTwoPlacesIsAmbiguous)
{
    // A phrase with its surroundings (the mark's context), sung once in the earlier take...
    const auto phrase = singing (250, 9);
    // The phrase fills hops 950 to 1199, so a mark over 1000 to 1149 has 50 hops of its own
    // surroundings on each side. The copies below carry those along, so context cannot tell them
    // apart.
    auto earlierPart = singing (3000, 10);
    std::copy (phrase.begin(), phrase.end(), earlierPart.begin() + 950);
    // ...and twice in the new one, far from where it was and far apart.
    auto newPart = singing (5000, 11);
    std::copy (phrase.begin(), phrase.end(), newPart.begin() + 1950);
    std::copy (phrase.begin(), phrase.end(), newPart.begin() + 3950);

    // The copies sit at shifts of 1000 and 3000 and match equally well. Neither is chosen: the
    // mark stays at the given shift of 0, flagged, and is counted under both unconfirmed and
    // ambiguous.
    const auto r = gw::remapMarks ({ markOverHops (1000, 1150) }, takeOf (earlierPart, 0), takeOf (newPart, 0), 0);
    EXPECT_EQ (r.unconfirmed, 1);
    EXPECT_EQ (r.ambiguous, 1);
    EXPECT_EQ (r.marks[0], markOverHops (1000, 1150, true));
}

TEST (RemapMarks, NearTheShiftACostOfAboutThreeIsTakenFartherAwayItIsNot)
{
    // A steady level difference of D dB costs (D - 1) * 0.12 where the audio lines up.
    const auto part = singing (3000, 12);
    const auto earlier = takeOf (part, 0);
    struct Case { double gainDb; std::int64_t shiftGiven; bool taken; };
    // The audio really moved 200 hops. At 25.9 dB the cost is 24.9 * 0.12 = 2.988, at 26.1 dB it
    // is 3.012, so the limit of 3 falls between them when the given shift is 2 hops off. At 3 hops
    // off, 2.988 is refused as well, while 17 dB, costing 1.92, is still taken.
    for (const auto& c : { Case { 25.9, 198, true }, Case { 26.1, 198, false }, Case { 25.9, 197, false },
                           Case { 17.0, 197, true } })
    {
        const auto louder = takeOf (part, 200, c.gainDb);
        const auto r = gw::remapMarks ({ markOverHops (1000, 1200) }, earlier, louder, c.shiftGiven);
        // A refused match falls back to the given shift with a flag: for 198 that is 1198 to 1398,
        // not the true 1200 to 1400.
        const auto expected = c.taken ? markOverHops (1200, 1400) : markOverHops (1000 + c.shiftGiven, 1200 + c.shiftGiven, true);
        EXPECT_EQ (r.marks[0], expected) << c.gainDb << " dB, shift " << c.shiftGiven;
        EXPECT_EQ (r.unconfirmed, c.taken ? 0 : 1);
    }
}

// -1000 / 480 is about -2.08, so rounding down gives hop -3 (samples -1440 to -961) and truncation
// gives -2. The case sits exactly on the boundary between two voiced hops, which go unchecked, and
// three, which are checked.
TEST (RemapMarks, PositionsBeforeTheTimelineZeroUseTheHopBelow)
{
    // Voiced hops -3, -2 and -1 only; the mark starts inside hop -3 (sample -1000).
    AnalysisData earlier;
    earlier.sampleRate = 48000.0;
    earlier.hop = hop;
    for (int k = -3; k < 0; ++k)
        earlier.frames[k] = frameAt (-20.0);
    // Floor puts sample -1000 in hop -3: three voiced hops, so the mark is checked (and, with no new
    // take to confirm it, flagged). Truncation toward zero would see two and leave it unflagged.
    const auto r = gw::remapMarks ({ { -1000, -1, false } }, earlier, AnalysisData {}, 0);
    EXPECT_EQ (r.unconfirmed, 1);
    EXPECT_TRUE (r.marks[0].review);
}

TEST (RemapMarks, MarksBeforeTheTimelineZeroFollowTheirAudio)
{
    const auto part = singing (3000, 13);
    const auto earlier = takeOf (part, -2000);
    const auto moved = takeOf (part, -2000 + 75);
    // The ends are deliberately off the hop grid, by +7 and -5 samples. A move adds whole hops (75
    // * 480 = 36000 samples), so those remainders must come back unchanged instead of being
    // rounded to a hop.
    const auto r = gw::remapMarks ({ { -1500 * hop + 7, -1300 * hop - 5, false } }, earlier, moved, 75);
    EXPECT_EQ (r.marks[0].start, -1425 * hop + 7);
    EXPECT_EQ (r.marks[0].end, -1225 * hop - 5);
    EXPECT_EQ (r.unconfirmed, 0);
}

// ---- bounded work ---------------------------------------------------------------------------

TEST (RemapBounds, TakesWithFramesFarApartAreNotComparedButNeverCrash)
{
    auto part = singing (2000, 14);
    auto wide = takeOf (part, 0);
    // Two stray frames stretch the take over an enormous span. An array with one level per hop
    // could not be held, so the dense form comes back empty and whatever is built on it must cope
    // with that: the shift becomes 0 and voiced marks are flagged.
    wide.frames[(std::int64_t) 1 << 50] = frameAt (-20.0);
    wide.frames[-((std::int64_t) 1 << 62)] = frameAt (-20.0);
    const auto normal = takeOf (part, 30);

    EXPECT_TRUE (gw::DenseLevels::of (wide).empty());
    EXPECT_EQ (gw::estimateShift (wide, normal), 0);
    EXPECT_EQ (gw::estimateShift (normal, wide), 0);

    const std::vector<LockRange> marks { markOverHops (500, 700) };
    const auto fromWide = gw::remapMarks (marks, wide, normal, 0);
    EXPECT_EQ (fromWide.marks[0], markOverHops (500, 700, true)); // cannot be checked: flagged
    const auto ontoWide = gw::remapMarks (marks, normal, wide, 0);
    EXPECT_EQ (ontoWide.unconfirmed, 1);

    // Just inside the bound a take is still compared.
    auto farButHeld = takeOf (part, 0);
    // With the first frame at hop 0, a last one at maxHops - 1 spans exactly maxHops, so the bound
    // itself is still accepted. The lone distant frame must not disturb the estimate of 30 either.
    farButHeld.frames[gw::DenseLevels::maxHops - 1] = frameAt (-20.0);
    EXPECT_EQ ((std::int64_t) gw::DenseLevels::of (farButHeld).levels.size(), gw::DenseLevels::maxHops);
    EXPECT_EQ (gw::estimateShift (farButHeld, takeOf (part, 30)), 30);
}

TEST (RemapBounds, MarksWithAbsurdEndsComeBackFlaggedAndQuickly)
{
    const auto part = singing (3000, 15);
    const auto earlier = takeOf (part, 0);
    const auto moved = takeOf (part, 120);
    constexpr auto big = std::numeric_limits<std::int64_t>::max();
    constexpr auto small = std::numeric_limits<std::int64_t>::min();
    // The first three marks cover the sung part and run to one or both limits of the 64-bit range.
    // The fourth lies wholly at the upper limit, where there is no audio. The last is ordinary and
    // shows that its neighbours do not spoil it.
    const std::vector<LockRange> marks { { 500 * hop, big, false }, { small, 700 * hop, false }, { small, big, false },
                                         { big - 10, big, false }, { 1000 * hop, 1200 * hop, false } };

    const auto t0 = std::chrono::steady_clock::now();
    const auto r = gw::remapMarks (marks, earlier, moved, 120);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT (seconds, 5.0); // a hang, not a timing: the real figure is in the benchmarks

    ASSERT_EQ (r.marks.size(), marks.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (r.marks[(std::size_t) i].review) << i;
        EXPECT_LE (r.marks[(std::size_t) i].start, r.marks[(std::size_t) i].end) << i; // saturated, never wrapped
    }
    // The start moves normally, 500 + 120 = 620 hops. Adding 57600 samples to the end would
    // overflow, so it stays at the maximum.
    EXPECT_EQ (r.marks[0].start, 620 * hop);
    EXPECT_EQ (r.marks[0].end, big);
    EXPECT_FALSE (r.marks[3].review); // nothing voiced there: plain shift
    EXPECT_EQ (r.marks[4], markOverHops (1120, 1320));
    // Just the three marks with extreme ends over voiced audio. The silent fourth and the matched
    // fifth do not count.
    EXPECT_EQ (r.unconfirmed, 3);
}

TEST (RemapBounds, FramesWithPowersThatAreNotNumbersNeverCrashARemap)
{
    const auto part = singing (2000, 17);
    auto damaged = takeOf (part, 0);
    // Hops 600 and 601 fall inside the first mark, 550 to 700, and outside the second, 1200 to
    // 1300. The second must therefore still match exactly, whereas nothing is asserted about where
    // the first ends up.
    damaged.frames[600].weighted = std::numeric_limits<float>::infinity();
    damaged.frames[601].weighted = std::numeric_limits<float>::quiet_NaN();
    const auto moved = takeOf (part, 40);
    EXPECT_EQ (gw::estimateShift (damaged, moved), 40);
    const auto r = gw::remapMarks ({ markOverHops (550, 700), markOverHops (1200, 1300) }, damaged, moved, 40);
    EXPECT_EQ (r.marks[1], markOverHops (1240, 1340));
    // The same damage on the new side, with the shift's sign reversed because the roles are
    // swapped. What matters is that the call returns one mark for the one given.
    EXPECT_EQ (gw::remapMarks ({ markOverHops (550, 700) }, moved, damaged, -40).marks.size(), 1u);
}

// ---- mergeRanges, the level reference ------------------------------------------------------

TEST (MergeRanges, JoinsOverlappingAndTouchingRangesAndKeepsFlags)
{
    struct Case { std::vector<LockRange> in, out; };
    // Ranges join when one ends where the next starts; a gap of one, 10 to 11, keeps them apart. A
    // joined range carries the review flag if either part had it. The fourth case is unsorted: 0
    // to 10, 5 to 31 and 30 to 40 chain into 0 to 40.
    const std::vector<Case> cases {
        { { { 0, 10 }, { 10, 20 } }, { { 0, 20 } } },
        { { { 0, 10 }, { 11, 20 } }, { { 0, 10 }, { 11, 20 } } },
        { { { 0, 10, true }, { 5, 8 } }, { { 0, 10, true } } },
        { { { 30, 40 }, { 0, 10 }, { 5, 31, true } }, { { 0, 40, true } } },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        // The merge works in place, so it gets a copy and the case stays intact.
        auto ranges = c.in;
        gw::mergeRanges (ranges);
        EXPECT_EQ (ranges, c.out);
    }
}

TEST (LevelReference, IsTheUpperMedianOfTheLevelsAboveMinus90)
{
    auto seg = [] (float db) { gw::Segment s; s.levelDb = db; return s; };
    // Without a usable level the reference is 0. Exactly -90 dB does not count as usable, as the
    // next line shows.
    EXPECT_EQ (gw::remapDecisions ({}), 0.0f);
    EXPECT_EQ (gw::remapDecisions ({ seg (-90.0f), seg (-120.0f) }), 0.0f);
    // -95 is dropped, leaving -30, -20, -10 with -20 in the middle. With an even number, as in the
    // next line, the louder of the two middle levels is taken, not their average.
    EXPECT_EQ (gw::remapDecisions ({ seg (-10.0f), seg (-95.0f), seg (-30.0f), seg (-20.0f) }), -20.0f);
    EXPECT_EQ (gw::remapDecisions ({ seg (-30.0f), seg (-20.0f) }), -20.0f);
}

// ---- markMatchCost -------------------------------------------------------------------------

TEST (MarkMatchCost, IsInfiniteWithFewVoicedPairsAndZeroWhereTheLevelsLineUp)
{
    gw::DenseLevels levels;
    // Entry i stands for hop 100 + i, so the voiced stretch, entries 10 to 29, covers hops 110 to
    // 129.
    levels.first = 100;
    levels.levels.assign (40, -90.0f);
    for (int i = 10; i < 30; ++i)
        levels.levels[(std::size_t) i] = -20.0f - (float) (i % 5);

    std::vector<float> profile (20);
    // Repeats the pattern from entry 10 onwards, so the profile equals the voiced stretch exactly.
    for (int i = 0; i < 20; ++i)
        profile[(std::size_t) i] = -20.0f - (float) ((i + 10) % 5);
    EXPECT_NEAR (gw::markMatchCost (profile, 110, levels, 0), 0.0, 1e-9);
    // The place compared is the profile's first hop plus the shift: 100 + 10 reaches the same hops
    // as 110 + 0 above, so both cost nothing.
    EXPECT_NEAR (gw::markMatchCost (profile, 100, levels, 10), 0.0, 1e-9);

    std::vector<float> quiet (20, -90.0f);
    for (int i = 0; i < 7; ++i)
        quiet[(std::size_t) i] = -20.0f;
    EXPECT_TRUE (std::isinf (gw::markMatchCost (quiet, 5000, levels, 0))); // 7 voiced: too little
}

// ---- carryDecisions ------------------------------------------------------------------------

gw::Segment segment (std::int64_t start, std::int64_t end, float levelDb)
{
    // Start and end are in hops, and the start doubles as the key under which a decision is
    // stored. Kind and suggested amount are the same throughout, so candidates differ just in
    // position, length and level.
    gw::Segment s;
    s.start = start;
    s.end = end;
    s.levelDb = levelDb;
    s.kind = 1;
    s.suggestedDb = 1.0f;
    return s;
}

// The rate and hop matter to the matching: they make a hop 10 ms, which turns the 40 ms start
// tolerance into 4 hops.
gw::Plan planOf (std::vector<gw::Segment> segments)
{
    gw::Plan p;
    p.sampleRate = 48000.0;
    p.hop = hop;
    p.segments = std::move (segments);
    return p;
}

TEST (CarryDecisions, DecisionsFollowTheirMovesAndOnlyCustomAmountsStay)
{
    const auto earlierPlan = planOf ({ segment (100, 140, -20), segment (200, 230, -25), segment (300, 350, -18) });
    const auto newPlan = planOf ({ segment (220, 260, -20), segment (320, 350, -25), segment (420, 470, -18) });
    const std::map<std::int64_t, gw::Decision> decisions { { 100, gw::decisionReject }, { 200, gw::decisionCustom },
                                                           { 300, gw::decisionReduce } };
    // The amount at 300 belongs to a reduce decision and is dropped; the one at 200 belongs to a
    // custom decision and moves with it to 320.
    const std::map<std::int64_t, float> amounts { { 200, 0.4f }, { 300, 0.7f } };

    // Both takes are empty, so the matches here rest on the plans and the shift of 120 alone.
    const auto c = gw::carryDecisions (decisions, amounts, earlierPlan, newPlan, AnalysisData {}, AnalysisData {}, 120);
    EXPECT_EQ (c.decisions, (std::map<std::int64_t, gw::Decision> { { 220, gw::decisionReject }, { 320, gw::decisionCustom },
                                                                    { 420, gw::decisionReduce } }));
    EXPECT_EQ (c.amounts, (std::map<std::int64_t, float> { { 320, 0.4f } }));
    EXPECT_EQ (c.unmatched, 0);
}

TEST (CarryDecisions, AMatchNeedsNearbyStartSimilarLengthAndLevel)
{
    // 48 kHz with 480-sample hops: 40 ms is 4 hops.
    struct Case { gw::Segment candidate; bool matches; const char* why; };
    // The earlier move, 0 to 40, is expected at 120 to 160. Each limit is tried on both sides:
    // lengths of 24 and 64 hops are exactly 0.6 and 1.6 of 40 and match, while 23 and 65 do not.
    const std::vector<Case> cases {
        { segment (124, 164, -20), true, "4 hops off" },
        { segment (125, 165, -20), false, "5 hops off" },
        { segment (120, 144, -20), true, "0.6 of the length" },
        { segment (120, 143, -20), false, "under 0.6 of the length" },
        { segment (120, 184, -20), true, "1.6 of the length" },
        { segment (120, 185, -20), false, "over 1.6 of the length" },
        { segment (120, 160, -23), true, "3 dB quieter" },
        { segment (120, 160, -23.5f), false, "3.5 dB quieter" },
    };
    const auto earlierPlan = planOf ({ segment (0, 40, -20), segment (500, 540, -20) });
    for (const auto& c : cases)
    {
        // A second, unchanged move keeps the plans' level reference where it was.
        const auto newPlan = planOf ({ c.candidate, segment (620, 660, -20) });
        const auto r = gw::carryDecisions ({ { 0, gw::decisionReject } }, {}, earlierPlan, newPlan, AnalysisData {},
                                           AnalysisData {}, 120);
        EXPECT_EQ (r.unmatched, c.matches ? 0 : 1) << c.why;
        EXPECT_EQ (r.decisions.count (c.candidate.start), c.matches ? 1u : 0u) << c.why;
    }
}

TEST (CarryDecisions, TwoDecisionsNeverShareAMoveAndMissingMovesAreUnmatched)
{
    const auto earlierPlan = planOf ({ segment (100, 140, -20), segment (102, 142, -20) });
    const auto newPlan = planOf ({ segment (101, 141, -20), segment (104, 144, -20) });
    const std::map<std::int64_t, gw::Decision> decisions { { 100, gw::decisionReject }, { 102, gw::decisionCustom },
                                                           { 777, gw::decisionReduce } };
    const auto c = gw::carryDecisions (decisions, {}, earlierPlan, newPlan, AnalysisData {}, AnalysisData {}, 0);
    // 100 takes 101 (nearest); 102 would prefer 101 too, so it takes 104; 777 has no earlier move.
    EXPECT_EQ (c.decisions, (std::map<std::int64_t, gw::Decision> { { 101, gw::decisionReject }, { 104, gw::decisionCustom } }));
    EXPECT_EQ (c.amounts, (std::map<std::int64_t, float> { { 104, 1.0f } })); // a custom decision without an amount: 1.0
    EXPECT_EQ (c.unmatched, 1);

    // With no moves in the new plan, each of the three decisions counts as unmatched and none is
    // kept under its old key.
    EXPECT_EQ (gw::carryDecisions (decisions, {}, earlierPlan, planOf ({}), AnalysisData {}, AnalysisData {}, 0).unmatched, 3);
}

TEST (CarryDecisions, ADecisionFollowsItsMovesAudioWhenTheShiftMissesIt)
{
    const auto [earlier, moved, shift] = movedBeyondReach (16);
    // The test needs a wrong shift. Any estimate within the reach of 300 hops lands at least 100
    // hops short of 1400, far outside the 4-hop tolerance.
    ASSERT_NE (shift, 400);

    const auto earlierPlan = planOf ({ segment (1000, 1060, -20), segment (2000, 2050, -22) });
    const auto newPlan = planOf ({ segment (1400, 1460, -20), segment (2400, 2450, -22) });
    // Unlike the tests above, this one passes the real takes, so the move's own audio can supply
    // the 400 hops that the given shift lacks.
    const auto c = gw::carryDecisions ({ { 1000, gw::decisionReject } }, {}, earlierPlan, newPlan, earlier, moved, shift);
    EXPECT_EQ (c.unmatched, 0);
    EXPECT_EQ (c.decisions, (std::map<std::int64_t, gw::Decision> { { 1400, gw::decisionReject } }));
}
} // namespace
