// Whatever the take, the planner finishes, stays within its bounds and gives the same plan each time.

#include "TakeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace gw
{
namespace
{
using test::TakeBuilder;
using test::settingsFor;

// Every field of every segment and phrase, in text: two plans are the same when their prints are.
std::string print (const Plan& p, Source source)
{
    // Nine significant digits tell any two different floats apart, so a change in the last bit of
    // a float field still shows in the text. Comparing text also lets NaN match NaN, which
    // comparing the fields with == would not.
    std::ostringstream o;
    o.precision (9);
    o << p.sampleRate << ' ' << p.hop << ' ' << p.floorDb << ' ' << p.activeLevelDb << ' ' << p.styledMoves << '\n';
    for (const auto& r : p.played)
        o << r.first << '-' << r.second << ' ';
    for (const auto& s : p.style)
        o << s.amountSum << ':' << s.count << ' ';
    for (const auto& ph : p.phrases)
        o << '\n' << ph.start << ' ' << ph.end << ' ' << ph.levelDb << ' ' << ph.contextDb << ' ' << ph.offsetDb << ' ' << ph.weight;
    // The casts to int make the small flags print as numbers even where their type would stream as
    // a character. The two texts at the end are compared as well, so a change of wording alone
    // makes two prints differ.
    for (const auto& s : p.segments)
        o << '\n' << s.start << ' ' << s.end << ' ' << s.phrase << ' ' << s.levelDb << ' ' << s.peakDb << ' ' << s.tone << ' '
          << s.vsNeighboursDb << ' ' << s.contextDb << ' ' << s.confidence << ' ' << s.phraseConfidence << ' ' << s.presenceDb
          << ' ' << s.presenceVsNeighboursDb << ' ' << s.crestDb << ' ' << s.cause << ' ' << s.expression << ' '
          << (int) s.accent << ' ' << (int) s.hardStart << ' ' << s.role << ' ' << s.appliedDb << ' ' << s.suggestedDb << ' '
          << s.kind << ' ' << s.decision << ' ' << s.amount << ' ' << s.withheldDb << ' ' << (int) s.isProtected << ' '
          << (int) s.levelSlip << ' ' << (int) s.splitRemainder << ' ' << s.styleClass << ' ' << (int) s.styleFollowed << ' '
          << (int) s.decisionFromSplit << ' ' << RidePlanner::describe (s, source, true) << " | "
          << RidePlanner::appliedText (s);
    return o.str();
}

TEST (PlannerRobustness, SameInputsGiveTheSamePlan)
{
    const AnalysisData take = test::syntheticTake (90.0, 7);
    UserEdits edits;
    edits.styleOn = true;
    edits.styleBase[0] = { 3.0f, 6 };
    edits.styleBase[3] = { 4.0f, 8 };
    const Plan first = RidePlanner::build (take, settingsFor (Source::Vocal, 4), edits);
    // Decisions are keyed by a segment's start, so a plan has to be built first to learn a start
    // that really exists. The loop stops at the first move, which leaves one decision in the edits
    // for both builds below.
    for (const auto& s : first.segments)
        if (isMove (s))
        {
            edits.decisions[s.start] = decisionReduce;
            break;
        }
    const Plan a = RidePlanner::build (take, settingsFor (Source::Vocal, 4), edits);
    // This build reads fresh copies of the take and the edits, so a result that hung on where the
    // inputs sit in memory would differ from the first.
    const Plan b = RidePlanner::build (AnalysisData (take), settingsFor (Source::Vocal, 4), UserEdits (edits));
    EXPECT_EQ (print (a, Source::Vocal), print (b, Source::Vocal));
    // Two empty plans would print alike, so the comparison above proves something only if there
    // are segments.
    EXPECT_FALSE (a.segments.empty());
}

// The rules every plan keeps, for every version, Source and Character.
void expectSound (const Plan& p, const Settings& st)
{
    // The sign of either limit is ignored: a maxBoostDb of -6 allows up to +6, and a maxCutDb of
    // -6 allows down to -6.
    const double boost = std::fabs (st.maxBoostDb), cut = -std::fabs (st.maxCutDb);
    // Starting at the lowest value lets the first segment begin at any hop, negative ones
    // included. After that a segment may touch the one before it but not overlap it.
    std::int64_t lastEnd = std::numeric_limits<std::int64_t>::min();
    for (const auto& s : p.segments)
    {
        ASSERT_LT (s.start, s.end);
        ASSERT_GE (s.start, lastEnd);
        lastEnd = s.end;
        // These two are asserts because the phrase is used as an index just below; a failure
        // leaves the function before the read.
        ASSERT_GE (s.phrase, 0);
        ASSERT_LT ((std::size_t) s.phrase, p.phrases.size());
        const Phrase& ph = p.phrases[(std::size_t) s.phrase];
        EXPECT_TRUE (s.start >= ph.start && s.end <= ph.end);
        EXPECT_TRUE (std::isfinite (s.suggestedDb) && std::isfinite (s.appliedDb) && std::isfinite (s.levelDb));
        EXPECT_GE (s.suggestedDb, cut - 1e-4);
        EXPECT_LE (s.suggestedDb, boost + 1e-4);
        if (s.suggestedDb > 0.0f)
        {
            // A boost may not lift the peak above -0.3 dB. With a peak of -2 the most allowed is
            // 1.7; with a peak of -0.1 the headroom is negative, max turns it into 0, and no boost
            // beyond the tolerance passes. Cuts skip this check.
            EXPECT_LE (s.suggestedDb, std::max (0.0f, -0.3f - s.peakDb) + 1e-4f);
        }
        // A suggestion of -4 dB at an amount of 0.5 must be applied as -2 dB.
        EXPECT_NEAR (s.appliedDb, s.suggestedDb * s.amount, 1e-5);
        EXPECT_GE (s.amount, 0.0f);
        EXPECT_LE (s.amount, 1.0f);
        EXPECT_GE (s.confidence, 0.0f);
        EXPECT_LE (s.confidence, 1.0f);
        EXPECT_GE (s.phraseConfidence, 0.0f);
        EXPECT_LE (s.phraseConfidence, 1.0f);
        EXPECT_TRUE (s.role >= 0 && s.role <= 3);
        EXPECT_TRUE (s.kind >= 0 && s.kind <= 2);
        EXPECT_TRUE (s.cause >= 0 && s.cause <= 9);
        // The style class is set exactly when the segment is a move: a move without one fails, and
        // so does a class on a segment that is not a move.
        EXPECT_EQ (s.styleClass >= 0, isMove (s));
        if (s.role == 2)
        {
            EXPECT_EQ (s.kind, 0);
        }
        if (st.plannerVersion == 1)
        {
            EXPECT_TRUE (s.cause != 8 && s.cause != 9);
        }
        const bool slips = st.plannerVersion >= 4 && (st.source == Source::General || st.source == Source::Vocal);
        if (! slips)
        {
            EXPECT_TRUE (s.levelSlip == 0 && s.splitRemainder == 0);
        }
        // With ride at zero, level slips are the only segments that may still carry a suggestion
        // or a non-zero kind. The comparison with zero is exact, with no tolerance.
        if (st.ride == 0.0f && ! s.levelSlip)
        {
            EXPECT_EQ (s.suggestedDb, 0.0f);
        }
        if (st.ride == 0.0f && s.kind != 0)
        {
            EXPECT_EQ (s.levelSlip, 1);
        }
        EXPECT_LE (RidePlanner::describe (s, st.source, true).size(), 223u);
    }
    for (std::size_t i = 1; i < p.phrases.size(); ++i)
        EXPECT_LE (p.phrases[i - 1].end, p.phrases[i].start);
    // A NaN weight fails too, since both comparisons are false for it.
    for (const auto& ph : p.phrases)
        EXPECT_TRUE (ph.weight >= 0.0f && ph.weight <= 1.0f);
}

TEST (PlannerRobustness, EveryVersionSourceAndCharacterKeepsThePlansRules)
{
    const AnalysisData take = test::syntheticTake (60.0, 11);
    for (int version = 1; version <= 4; ++version)
        for (int source = 0; source < numSources; ++source)
            for (int character = 0; character <= 2; ++character)
            {
                Settings st = settingsFor ((Source) source, version, character);
                const Plan p = RidePlanner::build (take, st, {});
                SCOPED_TRACE (testing::Message() << version << "/" << source << "/" << character);
                // The segment checks in expectSound pass trivially on an empty plan, so emptiness
                // is ruled out first. A failure here ends the whole test, while a failed assert
                // inside expectSound only leaves that function and the loops go on.
                ASSERT_FALSE (p.segments.empty());
                expectSound (p, st);
            }
}

TEST (PlannerRobustness, ExtremeSettingsAreBounded)
{
    const AnalysisData take = test::syntheticTake (30.0, 5);
    struct Case
    {
        float ride, preserve, boost, cut, silence;
    };
    const Case cases[] = {
        { 0.0f, 0.8f, 3.0f, 3.0f, -50.0f },  { 1.0f, 0.0f, 12.0f, 12.0f, -50.0f },
        { 5.0f, -3.0f, -6.0f, -6.0f, -90.0f }, { NAN, NAN, INFINITY, NAN, NAN },
        { 0.55f, 0.8f, 0.0f, 0.0f, 0.0f },   { 0.55f, 0.8f, 3.0f, 3.0f, -200.0f },
    };
    for (const Case& c : cases)
    {
        Settings st = settingsFor (Source::Vocal, 4);
        st.ride = c.ride;
        st.preserve = c.preserve;
        st.maxBoostDb = c.boost;
        st.maxCutDb = c.cut;
        st.silenceDb = c.silence;
        const Plan p = RidePlanner::build (take, st, {});
        // The planner gets the raw settings; this copy holds the values it is expected to fall
        // back on. A ride of 5 counts as 1 and a NaN ride as 0.55. An infinite boost counts as 3,
        // since an infinite limit would let any finite boost pass. Negative limits stay as they
        // are because expectSound drops the sign.
        Settings bounded = st;
        bounded.ride = std::isfinite (c.ride) ? std::clamp (c.ride, 0.0f, 1.0f) : 0.55f;
        bounded.maxBoostDb = std::isfinite (c.boost) ? c.boost : 3.0f;
        bounded.maxCutDb = std::isfinite (c.cut) ? c.cut : 3.0f;
        SCOPED_TRACE (testing::Message() << c.ride << " " << c.preserve << " " << c.boost);
        expectSound (p, bounded);
    }

    // Preserve above 1 behaves as 1.
    Settings one = settingsFor (Source::Vocal, 4);
    one.preserve = 1.0f;
    Settings more = one;
    more.preserve = 3.0f;
    EXPECT_EQ (print (RidePlanner::build (take, one, {}), Source::Vocal), print (RidePlanner::build (take, more, {}), Source::Vocal));
}

TEST (PlannerRobustness, DamagedFramesNeverBreakThePlan)
{
    TakeBuilder b;
    b.rest (300.0).word (400.0, -20.0).rest (60.0).word (400.0, -18.0).rest (300.0);
    AnalysisData take = b.take();
    const float bad[] = { NAN, INFINITY, -INFINITY, -1.0f, 0.0f, 1e30f, 1e-30f };
    int i = 0;
    for (auto& [hop, f] : take.frames)
    {
        // The value is picked before the counter moves on and the fields after it. On the third
        // frame v is the third entry, -INFINITY, i is then 3, and weighted takes it. On the
        // twelfth, v is 0 and goes to weighted, full and above1k2 together.
        const float v = bad[(std::size_t) (i++ % 7)];
        if (i % 3 == 0)
            f.weighted = v;
        if (i % 4 == 0)
            f.full = v;
        if (i % 5 == 0)
            f.above4k = v;
        if (i % 6 == 0)
            f.above1k2 = v;
        if (i % 7 == 0)
            f.peak = v;
    }
    for (int version = 1; version <= 4; ++version)
    {
        const Settings st = settingsFor (Source::Vocal, version);
        const Plan p = RidePlanner::build (take, st, {});
        // Only finite results are asked for here, not the full rules of expectSound, and a plan
        // without segments passes.
        EXPECT_TRUE (std::isfinite (p.floorDb) && std::isfinite (p.activeLevelDb));
        for (const auto& s : p.segments)
            EXPECT_TRUE (std::isfinite (s.suggestedDb) && std::isfinite (s.appliedDb));
    }
}

TEST (PlannerRobustness, FramesFarApartAndSingleFrames)
{
    struct Case
    {
        std::vector<std::int64_t> hops;
    };
    // The gaps are too wide to visit hop by hop in reasonable time. In the last case the distance
    // between the two hops is exactly the largest int64, so their difference still fits.
    const Case cases[] = {
        { { 0 } },
        { { 1000000000 } },
        { { 0, 1000000000 } },
        { { -5, 1000000000 } },
        { { std::numeric_limits<std::int64_t>::min() / 2, std::numeric_limits<std::int64_t>::max() / 2 } },
    };
    for (const Case& c : cases)
        for (int version = 1; version <= 4; ++version)
        {
            TakeBuilder b;
            for (const auto hop : c.hops)
                b.frameAt (hop, test::frameOf (-20.0));
            const Plan p = RidePlanner::build (b.take(), settingsFor (Source::Vocal, version), {});
            // Each lone frame counts as a played region of its own, but it need not yield a
            // segment.
            EXPECT_EQ (p.played.size(), c.hops.size());
            EXPECT_LE (p.segments.size(), c.hops.size());
        }

    // Two sung stretches a billion hops apart: two played regions, each with its words.
    TakeBuilder b;
    b.rest (300.0).word (400.0, -20.0).rest (300.0);
    b.startAt (1000000000).rest (300.0).word (400.0, -20.0).rest (300.0);
    const Plan p = RidePlanner::build (b.take(), settingsFor (Source::Vocal, 4), {});
    ASSERT_EQ (p.played.size(), 2u);
    EXPECT_EQ (p.segments.size(), 2u);
    EXPECT_EQ (p.phrases.size(), 2u);
}

TEST (PlannerRobustness, SilentTakeOfZeroPowers)
{
    TakeBuilder b;
    b.rest (3000.0, -120.0);
    const Plan p = RidePlanner::build (b.take(), settingsFor (Source::General, 4), {});
    // With every frame at one level, the floor and the active level both land exactly on it. The
    // silence still counts as one played region, though it holds no segments.
    EXPECT_EQ (p.floorDb, -120.0f);
    EXPECT_EQ (p.activeLevelDb, -120.0f);
    EXPECT_TRUE (p.segments.empty());
    EXPECT_EQ (p.played.size(), 1u);
}

} // namespace
} // namespace gw
