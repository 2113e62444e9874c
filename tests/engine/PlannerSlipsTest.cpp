// Level slips: found in the take as ridden by the suggestions and cut out of their segments.

#include "TakeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gw
{
namespace
{
using test::TakeBuilder;
using test::settingsFor;

// One sung stretch with a slip of `slipMs` at `slipDb` in the middle of `contextMs` either side.
AnalysisData slipTake (double contextMs, double slipMs, double slipDb, std::int64_t startHop = 0)
{
    TakeBuilder b;
    b.startAt (startHop).rest (300.0).slippingWord (contextMs, slipMs, contextMs, -20.0, slipDb).rest (300.0);
    return b.take();
}

std::vector<Segment> slipsOf (const Plan& p)
{
    std::vector<Segment> out;
    std::copy_if (p.segments.begin(), p.segments.end(), std::back_inserter (out), [] (const Segment& s) { return s.levelSlip != 0; });
    return out;
}

void expectOrderedAndCovering (const Plan& p)
{
    for (std::size_t i = 1; i < p.segments.size(); ++i)
        EXPECT_LE (p.segments[i - 1].end, p.segments[i].start);
}

TEST (PlannerSlips, SlipIsCorrectedToWithinOneDecibelScaledByTheRide)
{
    struct Case
    {
        float ride;
        double scale;
    };
    for (const Case c : { Case { 0.55f, 0.8 }, Case { 0.6875f, 1.0 }, Case { 0.9f, 1.0 } })
    {
        Settings s = settingsFor (Source::Vocal, 4);
        s.ride = c.ride;
        s.maxBoostDb = 6.0f;
        const Plan p = RidePlanner::build (slipTake (500.0, 500.0, -5.0), s, {});
        const auto slips = slipsOf (p);
        ASSERT_EQ (slips.size(), 1u) << c.ride;
        const Segment& slip = slips[0];
        EXPECT_NEAR (slip.vsNeighboursDb, -5.0, 0.5);
        // The segment the slip lies in suggests nothing of its own here.
        EXPECT_NEAR (slip.suggestedDb, c.scale * (std::fabs (slip.vsNeighboursDb) - 1.0), 1e-3) << c.ride;
        EXPECT_EQ (slip.cause, 1);
        EXPECT_EQ (slip.kind, 1);
        EXPECT_EQ (slip.role, 0);
        EXPECT_EQ (slip.hardStart, 1);
        EXPECT_EQ (slip.confidence, 1.0f);
        EXPECT_GE (slip.end - slip.start, 24);
        EXPECT_EQ (slip.appliedDb, slip.suggestedDb);
        expectOrderedAndCovering (p);
        EXPECT_EQ (RidePlanner::describe (slip, Source::Vocal, false).rfind ("Level slip: ", 0), 0u);
    }
}

TEST (PlannerSlips, SlipCorrectionStaysWithinTheRange)
{
    const Plan p = RidePlanner::build (slipTake (500.0, 500.0, -5.0), settingsFor (Source::Vocal, 4), {});
    const auto slips = slipsOf (p);
    ASSERT_EQ (slips.size(), 1u);
    EXPECT_NEAR (slips[0].suggestedDb, std::min (3.0, 0.8 * (std::fabs (slips[0].vsNeighboursDb) - 1.0)), 1e-3);
}

TEST (PlannerSlips, LoudSlipIsCut)
{
    const Plan p = RidePlanner::build (slipTake (500.0, 500.0, 4.5), settingsFor (Source::General, 4), {});
    const auto slips = slipsOf (p);
    ASSERT_FALSE (slips.empty()); // one region, cut into a piece per segment it covers
    for (const auto& slip : slips)
    {
        EXPECT_GT (slip.vsNeighboursDb, 3.0f);
        EXPECT_FLOAT_EQ (slip.vsNeighboursDb, slips[0].vsNeighboursDb);
        EXPECT_LT (slip.suggestedDb, 0.0f);
    }
}

TEST (PlannerSlips, OnlyVersionFourWithGeneralOrVocalFindsSlips)
{
    const AnalysisData take = slipTake (500.0, 500.0, -5.0);
    for (int version = 1; version <= 4; ++version)
        for (int source = 0; source < numSources; ++source)
        {
            const Plan p = RidePlanner::build (take, settingsFor ((Source) source, version), {});
            const bool expected = version == 4 && source <= 1;
            EXPECT_EQ (! slipsOf (p).empty(), expected) << version << " " << source;
            for (const auto& s : p.segments)
                if (! expected)
                {
                    EXPECT_EQ (s.splitRemainder, 0);
                }
        }
}

TEST (PlannerSlips, RunsOutsideTheirLengthAreNoSlips)
{
    const Settings s = settingsFor (Source::Vocal, 4);
    EXPECT_FALSE (slipsOf (RidePlanner::build (slipTake (1500.0, 1100.0, -5.0), s, {})).empty());
    // The run of differences starts a few hops into the slip: 1.2 s gives a run of about 115 hops,
    // 1.3 s one of about 125, beyond the 119 a slip may last.
    const auto within = slipsOf (RidePlanner::build (slipTake (1500.0, 1200.0, -5.0), s, {}));
    ASSERT_FALSE (within.empty());
    EXPECT_LE (within.back().end - within.front().start, 120);
    EXPECT_TRUE (slipsOf (RidePlanner::build (slipTake (1500.0, 1300.0, -5.0), s, {})).empty());
    EXPECT_TRUE (slipsOf (RidePlanner::build (slipTake (1500.0, 1400.0, -5.0), s, {})).empty());
    // Too short a dip.
    EXPECT_TRUE (slipsOf (RidePlanner::build (slipTake (1000.0, 150.0, -5.0), s, {})).empty());
    // Too small a change.
    EXPECT_TRUE (slipsOf (RidePlanner::build (slipTake (500.0, 500.0, -2.5), s, {})).empty());
}

TEST (PlannerSlips, SlipWithAnotherToneIsNoSlip)
{
    TakeBuilder b;
    test::Sound around;
    around.ms = 500.0;
    test::Sound darker = around;
    darker.levelDb = -25.0;
    darker.presenceDb = -6.0 - 6.0; // 6 dB less presence while 5 dB quieter: more than 2.2 dB against
    b.rest (300.0).sound (around).sound (darker).sound (around).rest (300.0);
    EXPECT_TRUE (slipsOf (RidePlanner::build (b.take(), settingsFor (Source::Vocal, 4), {})).empty());

    // Frames without presence figures give no slips either.
    TakeBuilder old;
    test::Sound plain;
    plain.ms = 500.0;
    plain.hasPresence = false;
    test::Sound low = plain;
    low.levelDb = -25.0;
    old.rest (300.0).sound (plain).sound (low).sound (plain).rest (300.0);
    EXPECT_TRUE (slipsOf (RidePlanner::build (old.take(), settingsFor (Source::Vocal, 4), {})).empty());
}

TEST (PlannerSlips, SlipInsideAProtectedWordIsNotCutOut)
{
    const AnalysisData take = slipTake (500.0, 500.0, -5.0);
    UserEdits edits;
    edits.protects.push_back ({ 0, 2000 * 480, false });
    const Plan p = RidePlanner::build (take, settingsFor (Source::Vocal, 4), edits);
    EXPECT_TRUE (slipsOf (p).empty());
    for (const auto& s : p.segments)
        EXPECT_EQ (s.isProtected, 1);
}

TEST (PlannerSlips, TooShortATakeHasNoSlips)
{
    TakeBuilder b;
    b.word (250.0, -20.0).word (300.0, -25.0);
    EXPECT_TRUE (slipsOf (RidePlanner::build (b.take(), settingsFor (Source::Vocal, 4), {})).empty());
}

TEST (PlannerSlips, PiecesTakeTheirOwnDecisionsOrCarryTheirParents)
{
    const AnalysisData take = slipTake (1500.0, 1100.0, -5.0);
    const Settings s = settingsFor (Source::Vocal, 4);
    const Plan open = RidePlanner::build (take, s, {});
    const auto remainder = std::find_if (open.segments.begin(), open.segments.end(),
                                         [] (const Segment& x) { return x.splitRemainder != 0; });
    ASSERT_NE (remainder, open.segments.end());
    EXPECT_EQ (remainder->hardStart, 1);

    // The segment the remainder was cut from, as the plan without slips has it.
    const Plan whole = RidePlanner::build (take, settingsFor (Source::Vocal, 3), {});
    const auto parent = std::find_if (whole.segments.begin(), whole.segments.end(), [&] (const Segment& x) {
        return x.start < remainder->start && x.end >= remainder->end;
    });
    ASSERT_NE (parent, whole.segments.end());

    UserEdits edits;
    edits.decisions[parent->start] = decisionReject;
    const auto slips = slipsOf (open);
    ASSERT_FALSE (slips.empty());
    edits.decisions[slips.front().start] = decisionReduce;
    const Plan decided = RidePlanner::build (take, s, edits);

    const auto rest = std::find_if (decided.segments.begin(), decided.segments.end(),
                                    [&] (const Segment& x) { return x.start == remainder->start; });
    ASSERT_NE (rest, decided.segments.end());
    EXPECT_EQ (rest->decision, decisionReject);
    EXPECT_EQ (rest->decisionFromSplit, 1);
    EXPECT_EQ (rest->amount, 0.0f);
    EXPECT_EQ (rest->appliedDb, 0.0f);

    const auto firstSlip = std::find_if (decided.segments.begin(), decided.segments.end(),
                                         [&] (const Segment& x) { return x.start == slips.front().start; });
    ASSERT_NE (firstSlip, decided.segments.end());
    EXPECT_EQ (firstSlip->decision, decisionReduce);
    EXPECT_FLOAT_EQ (firstSlip->appliedDb, 0.5f * firstSlip->suggestedDb);
}

TEST (PlannerSlips, FramesFarApartNeedNoMemoryForTheHopsBetween)
{
    // The slip near the start, a few more frames just under 200,000,000 hops later: the working
    // arrays follow the frames, not the span between them.
    AnalysisData take = slipTake (500.0, 500.0, -5.0);
    const AnalysisData far = slipTake (500.0, 500.0, 0.0, 199999000);
    take.frames.insert (far.frames.begin(), far.frames.end());
    ASSERT_LE (take.frames.rbegin()->first - take.frames.begin()->first + 1, 200000000);
    const Plan p = RidePlanner::build (take, settingsFor (Source::Vocal, 4), {});
    EXPECT_EQ (p.played.size(), 2u);
    const auto slips = slipsOf (p);
    ASSERT_EQ (slips.size(), 1u);
    EXPECT_LT (slips[0].start, 1000);

    // Beyond the span limit no slips are looked for.
    AnalysisData beyond = slipTake (500.0, 500.0, -5.0);
    const AnalysisData further = slipTake (500.0, 500.0, 0.0, 200000100);
    beyond.frames.insert (further.frames.begin(), further.frames.end());
    EXPECT_TRUE (slipsOf (RidePlanner::build (beyond, settingsFor (Source::Vocal, 4), {})).empty());
}

} // namespace
} // namespace gw
