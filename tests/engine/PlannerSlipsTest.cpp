// Level slips: found in the take as ridden by the suggestions and cut out of their segments.

#include "TakeFixture.h"
#include "engine/planner/PhraseWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gw
{
namespace
{
using test::TakeBuilder;
using test::settingsFor;

// One sung stretch with a slip of `slipMs` at `slipDb` in the middle of `contextMs` either side.
AnalysisData slipTake (double contextMs, double slipMs, double slipDb, std::int64_t startHop = 0)
{
    // The sung stretch sits between two 300 ms rests. startHop moves the whole take along the hop
    // axis, so two takes can be merged without sharing a hop.
    TakeBuilder b;
    b.startAt (startHop).rest (300.0).slippingWord (contextMs, slipMs, contextMs, -20.0, slipDb).rest (300.0);
    return b.take();
}

// Returns copies in plan order, so the result stays valid after the plan is gone. One slip can
// appear as several pieces, because it is cut separately in each segment it covers.
std::vector<Segment> slipsOf (const Plan& p)
{
    std::vector<Segment> out;
    std::copy_if (p.segments.begin(), p.segments.end(), std::back_inserter (out), [] (const Segment& s) { return s.levelSlip != 0; });
    return out;
}

// Neighbouring segments may touch or leave a gap between them; only an overlap or a wrong order
// fails. Counting from 1 lets a plan with no segment or one segment pass.
void expectOrderedAndCovering (const Plan& p)
{
    for (std::size_t i = 1; i < p.segments.size(); ++i)
        EXPECT_LE (p.segments[i - 1].end, p.segments[i].start);
}

// The plan as it stands when the level slips are looked for, with the build's own tuning and hop records.
struct BeforeSlips
{
    planner::Tuning tuning;
    planner::Work work;
    Plan plan;
};

// Runs the planner stages one by one and stops just before cutLevelSlips, so that stage can be
// tried alone on the tuning, work and plan it needs. The order matters: each stage reads what the
// earlier ones left in work and plan. The edits already count here, because suggestMoves takes
// them.
BeforeSlips planBeforeSlips (const AnalysisData& take, const Settings& settings, const UserEdits& edits)
{
    BeforeSlips b;
    b.plan.sampleRate = take.sampleRate;
    b.plan.hop = take.hop;
    b.tuning = planner::makeTuning (settings, take.sampleRate, take.hop);
    planner::buildHopRecords (take, b.tuning, b.work, b.plan);
    planner::findActiveHops (b.tuning, b.work, b.plan);
    planner::cutPhrases (b.tuning, b.work, b.plan);
    planner::measurePhrases (b.tuning, b.work, b.plan);
    // One PhraseWork serves the phrases in turn, so its index, cuts and peak factor are set again
    // before the stages run for each phrase. The cuts index hop records, not hops.
    planner::PhraseWork pw;
    for (std::size_t p = 0; p < b.plan.phrases.size(); ++p)
    {
        pw.phraseIndex = p;
        pw.cuts = b.work.phraseSegments[p];
        pw.peakFactor = 1.0;
        planner::measureSegments (pw, b.tuning, b.work, b.plan);
        planner::compareUnits (pw, b.plan);
        planner::findCauses (pw, b.tuning, b.plan);
        planner::suggestMoves (pw, b.tuning, b.work, edits, b.plan);
    }
    return b;
}

// Level slips found the plain way: one entry per hop of the whole span, every window summed afresh.
// The stage itself walks only the hops that have frames; both must find the same slips and pieces.
std::vector<Segment> plainSlips (const AnalysisData& take, const Plan& before, const planner::Tuning& t, const UserEdits& edits)
{
    // The take must hold at least one frame, as begin() and rbegin() are read unchecked. The
    // arrays below are indexed by hop less f, so a take that starts late costs nothing extra.
    const std::int64_t f = take.frames.begin()->first;
    const std::int64_t span = take.frames.rbegin()->first - f + 1;
    // Source is compared as a number: 0 and 1 are the two that get slips. A span under 60 hops is
    // returned untouched.
    if (t.version < 4 || t.source > 1 || span < 60)
        return before.segments;
    const auto n = (std::size_t) span;
    // The starting values carry meaning: a reference of NAN says that no median could be formed,
    // and a difference of 0 can neither start nor extend a run.
    std::vector<double> power (n, 0.0), presence (n, 0.0), level (n), local (n), reference (n, NAN), difference (n, 0.0);
    std::vector<std::uint8_t> present (n, 0), loud (n, 0);
    for (const auto& [hop, fr] : take.frames)
    {
        const auto i = (std::size_t) (hop - f);
        // A negative or non-finite power counts as silence. Missing presence is marked -1 instead,
        // so that it can be told from a true 0 and can rule out a slip later.
        power[i] = (std::isfinite (fr.weighted) && fr.weighted >= 0.0f) ? fr.weighted : 0.0;
        presence[i] = (std::isfinite (fr.above1k2) && fr.above1k2 >= 0.0f) ? fr.above1k2 : -1.0;
        present[i] = 1;
    }
    // Slips are judged on the take as it sounds after the suggested moves. Power and presence get
    // the same gain, so their ratio within a hop stays as it was; the test for presence above 0
    // keeps the -1 mark intact. A suggestion of +3 dB multiplies both by about 2.
    for (const auto& s : before.segments)
        for (std::int64_t h = std::max (s.start, f); h < std::min (s.end, f + span); ++h)
        {
            const auto i = (std::size_t) (h - f);
            power[i] *= std::pow (10.0, s.suggestedDb / 10.0);
            if (presence[i] > 0.0)
                presence[i] *= std::pow (10.0, s.suggestedDb / 10.0);
        }
    std::vector<double> audible;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The 1e-12 keeps the logarithm finite: power 0 gives -120 dB, which the -100 dB limit
        // then leaves out of the audible levels.
        level[i] = 10.0 * std::log10 (power[i] + 1e-12);
        if (present[i] && level[i] > -100.0)
            audible.push_back (level[i]);
    }
    if (audible.size() < 60)
        return before.segments;
    std::sort (audible.begin(), audible.end());
    // With 60 audible hops the index is floor (0.9 * 59) = 53. Taking the 90th percentile rather
    // than the maximum keeps a few very loud hops from raising the limit.
    const double p90 = audible[(std::size_t) std::floor (0.9 * (double) (audible.size() - 1))];
    // A hop without a frame is not loud, whatever its level entry says. With a 90th percentile of
    // -20 dB, hops above -38 dB count as loud.
    for (std::size_t i = 0; i < n; ++i)
        loud[i] = present[i] && level[i] > p90 - 18.0;
    // Mean power of the loud hops among 20: ten before, the hop itself and nine after. A loud hop
    // finds at least itself, so the 0.001 only matters at quiet hops, whose local level is not
    // read afterwards.
    for (std::int64_t i = 0; i < span; ++i)
    {
        double sum = 0.0;
        int count = 0;
        for (std::int64_t j = std::max<std::int64_t> (0, i - 10); j <= std::min (span - 1, i + 9); ++j)
            if (loud[(std::size_t) j])
            {
                sum += power[(std::size_t) j];
                ++count;
            }
        local[(std::size_t) i] = 10.0 * std::log10 (sum / std::max (0.001, (double) count) + 1e-12);
    }
    // Five hops share one reference, taken around the first of them: for b = 200 it is the median
    // over the loud hops from 50 to 349. With fewer than 31 loud hops the reference stays NAN and
    // the block can hold no slip.
    for (std::int64_t b = 0; b < span; b += 5)
    {
        std::vector<double> around;
        for (std::int64_t j = std::max<std::int64_t> (0, b - 150); j < std::min (span, b + 150); ++j)
            if (loud[(std::size_t) j])
                around.push_back (local[(std::size_t) j]);
        if (around.size() < 31)
            continue;
        std::sort (around.begin(), around.end());
        const std::size_t m = around.size() / 2;
        const double median = around.size() % 2 ? around[m] : 0.5 * (around[m - 1] + around[m]);
        for (std::int64_t k = b; k < std::min (span, b + 5); ++k)
            reference[(std::size_t) k] = median;
    }
    // Quiet hops and hops without a reference keep difference 0. The walk below then treats a
    // quiet one as a gap and a loud one as the end of a run.
    for (std::size_t i = 0; i < n; ++i)
        if (loud[i] && ! std::isnan (reference[i]))
            difference[i] = local[i] - reference[i];

    // Hops of the take, f included, with end exclusive. The regions come out in ascending order
    // and don't overlap, which the cutting loop relies on.
    struct Region { std::int64_t start, end; double correction, difference; };
    std::vector<Region> regions;
    // Negative, because the correction works against the difference. A ride of 0.55 gives -0.8,
    // and from 0.6875 upwards the factor stays at -1. At ride 0 the correction is 0, yet the
    // region is still recorded and cut out.
    const double g = -std::min (1.0, t.ride * 0.8 / 0.55);
    std::int64_t i = 0;
    while (i < span)
    {
        const double d0 = difference[(std::size_t) i];
        // A run needs 3 dB to start but only 1.8 dB in the same direction to go on, so small
        // wavering doesn't break it up.
        if (std::fabs (d0) < 3.0)
        {
            ++i;
            continue;
        }
        std::int64_t last = i, resume = span;
        int gap = 0;
        for (std::int64_t j = i; j < span; ++j)
        {
            const double d = difference[(std::size_t) j];
            // A loud hop that no longer fits ends the run at once. Quiet or missing hops are
            // bridged up to eight in a row; the ninth ends it. last stays on the last fitting hop,
            // so a trailing gap is not part of the slip.
            if (std::fabs (d) >= 1.8 && d * d0 > 0.0)
            {
                last = j;
                gap = 0;
            }
            else if (loud[(std::size_t) j] || ++gap > 8)
            {
                // The hop that ended the run is examined again as a possible start, for example of
                // a run in the other direction. The first hop of a run fits its own condition, so
                // resume lies beyond i and the outer loop advances.
                resume = j;
                break;
            }
        }
        // Both ends are counted in the run, so this admits 25 to 120 hops.
        if (last - i >= 24 && last - i <= 119)
        {
            double P1 = 0, W1 = 0, P2 = 0, W2 = 0;
            int n1 = 0, n2 = 0;
            bool allPresence = true;
            // Compares the run with the loud hops up to 150 before and 150 after it, clipped to
            // the take. The sums with 1 belong to the run, those with 2 to its surroundings.
            for (std::int64_t k = std::max<std::int64_t> (i, 150) - 150; k < std::min (last + 151, span); ++k)
            {
                const auto q = (std::size_t) k;
                if (! loud[q])
                    continue;
                // A single loud hop without presence, in the run or around it, rules the run out,
                // since its tone could not be compared.
                allPresence = allPresence && presence[q] >= 0.0;
                const bool inRun = k >= i && k <= last;
                (inRun ? P1 : P2) += presence[q];
                (inRun ? W1 : W2) += power[q];
                ++(inRun ? n1 : n2);
            }
            if (n2 >= 40 && n1 > 0 && allPresence)
            {
                // The size of the slip is measured anew from mean powers; the smoothed differences
                // above only served to find its ends.
                const double diff = 10.0 * std::log10 ((W1 / n1 + 1e-12) / (W2 / n2 + 1e-12));
                const double sd = diff > 0.0 ? 1.0 : (diff < 0.0 ? -1.0 : 0.0);
                // Change in the share of presence, signed so that positive means brighter when
                // louder or darker when quieter. A run 5 dB quieter whose share drops by 6 dB gets
                // +6, above the limit of 1.2 + 0.12 * 5 = 1.8, and is no slip.
                const double tone = sd * 10.0 * std::log10 ((P1 / (W1 + 1e-12) + 1e-12) / (P2 / (W2 + 1e-12) + 1e-12));
                // The correction leaves 1 dB of the difference standing. A difference of -5 dB at
                // ride 0.55 gives -1 * -0.8 * 4 = +3.2 dB.
                if (std::fabs (diff) >= 3.0 && tone <= 1.2 + 0.12 * std::fabs (diff) && tone >= -2.2)
                    regions.push_back ({ f + i, f + last + 1, sd * g * (std::fabs (diff) - 1.0), diff });
            }
        }
        i = resume;
    }
    if (regions.empty())
        return before.segments;

    auto amountOf = [] (Decision d) { return d == decisionReduce ? 0.5f : (d == decisionReject ? 0.0f : 1.0f); };
    // What is left of a segment outside its slips; once a slip has cut it, the piece is a remainder.
    auto remainder = [&] (const Segment& s, std::int64_t from, std::int64_t to) {
        Segment rest = s;
        rest.start = from;
        rest.end = to;
        // A piece that still begins where its segment began keeps that segment's flags and
        // decision. Only one that starts after a slip becomes a remainder.
        if (from != s.start)
        {
            rest.hardStart = 1;
            rest.splitRemainder = 1;
            // Decisions are keyed by start hop, so a remainder can have one of its own. Without it
            // the segment's decision stands, and anything other than keep is marked as inherited.
            const auto found = edits.decisions.find (rest.start);
            if (found != edits.decisions.end())
            {
                rest.decision = found->second;
                rest.amount = amountOf (found->second);
                rest.appliedDb = rest.suggestedDb * rest.amount;
            }
            else
                rest.decisionFromSplit = rest.decision != decisionKeep;
        }
        return rest;
    };
    std::vector<Segment> out;
    for (const auto& s : before.segments)
    {
        // Protected segments pass through whole, even where a region crosses them.
        if (s.isProtected)
        {
            out.push_back (s);
            continue;
        }
        // First hop of the segment not yet handed out. Each piece starts here or later, so several
        // regions in one segment cannot produce overlapping pieces.
        std::int64_t cursor = s.start;
        for (const auto& r : regions)
        {
            if (r.end <= s.start || r.start >= s.end || cursor >= s.end)
                continue;
            const std::int64_t a = std::max (cursor, r.start), e = std::min (r.end, s.end);
            // An overlap of one or two hops is not worth a piece; those hops stay with the rest of
            // the segment.
            if (e - a < 3)
                continue;
            Segment piece = s;
            // A lead of fewer than three hops is taken into the slip rather than left as a sliver.
            // With the cursor at 100, a region from 102 gives a piece from 100, while one from 103
            // leaves a remainder of 100 to 103.
            if (a - cursor >= 3)
            {
                out.push_back (remainder (s, cursor, a));
                piece.start = a;
            }
            else
                piece.start = cursor;
            piece.end = e;
            // The region was measured with the segment's suggestion already applied, so the
            // correction is added to that suggestion before the sum is held to the range.
            double x = std::clamp ((double) s.suggestedDb + (float) r.correction, t.cut, t.boost);
            // A boost may lift the peak to -0.3 dB at most: a peak at -2 dB allows 1.7 dB. The
            // inner max turns a peak already above that into no boost rather than into a cut.
            if (x > 0.0)
                x = std::min (x, std::max (0.0, -0.3 - (double) s.peakDb));
            piece.suggestedDb = std::fabs (x) < 0.05 ? 0.0f : (float) x;
            // This is the difference of the whole region, so all pieces cut from one slip carry
            // the same figure.
            piece.vsNeighboursDb = (float) r.difference;
            piece.cause = 1;
            piece.expression = piece.confidence = 1.0f;
            piece.role = 0;
            piece.hardStart = 1;
            piece.kind = 1;
            piece.levelSlip = 1;
            // Unlike a remainder, a slip piece doesn't inherit: without a decision at its own
            // start it is kept in full, even if the segment was rejected.
            const auto found = edits.decisions.find (piece.start);
            piece.decision = found != edits.decisions.end() ? found->second : decisionKeep;
            piece.amount = found != edits.decisions.end() ? amountOf (found->second) : 1.0f;
            piece.appliedDb = piece.suggestedDb * piece.amount;
            out.push_back (piece);
            cursor = e;
        }
        if (cursor < s.end)
            out.push_back (remainder (s, cursor, s.end));
    }
    return out;
}

// Runs cutLevelSlips and plainSlips on the same earlier plan and compares their pieces field by
// field, first without decisions and then with decisions made from the first result. At the end it
// checks that the stages run by hand give what RidePlanner::build gives.
TEST (PlannerSlips, FrameWalkFindsWhatThePlainHopByHopSearchFinds)
{
    struct Case
    {
        AnalysisData take;
        Source source;
        float ride;
    };
    std::vector<Case> cases;
    // Six takes with rides from 0.4 to 0.9, on both sides of 0.6875 where the correction factor
    // reaches its limit, alternating between the two sources that get slips.
    for (unsigned seed = 1; seed <= 6; ++seed)
        cases.push_back ({ test::syntheticTake (120.0, seed), seed % 2 ? Source::Vocal : Source::General, 0.3f + 0.1f * (float) seed });
    cases.push_back ({ slipTake (500.0, 500.0, -5.0), Source::Vocal, 0.55f });
    cases.push_back ({ slipTake (1500.0, 1100.0, 4.5), Source::General, 0.8f });
    {
        // Dropouts inside and beside a slip: bridged ones, and ones long enough to end the walk.
        TakeBuilder b;
        b.rest (300.0).word (600.0, -20.0).word (150.0, -25.0).missing (5).word (150.0, -25.0).missing (12);
        b.word (200.0, -25.0).word (600.0, -20.0).missing (3).word (300.0, -20.0).rest (300.0);
        cases.push_back ({ b.take(), Source::Vocal, 0.55f });
    }

    std::size_t slipsSeen = 0;
    for (const Case& c : cases)
    {
        Settings settings = settingsFor (c.source, 4);
        settings.ride = c.ride;
        settings.maxBoostDb = 6.0f;
        UserEdits edits;
        for (int pass = 0; pass < 2; ++pass)
        {
            const BeforeSlips b = planBeforeSlips (c.take, settings, edits);
            // cutLevelSlips changes the plan it is given, so it works on a copy and the plain
            // search still gets the uncut segments.
            Plan walked = b.plan;
            planner::cutLevelSlips (b.work, b.tuning, edits, walked);
            const std::vector<Segment> plain = plainSlips (c.take, b.plan, b.tuning, edits);
            ASSERT_EQ (walked.segments.size(), plain.size());
            for (std::size_t k = 0; k < plain.size(); ++k)
            {
                const Segment& x = walked.segments[k];
                const Segment& y = plain[k];
                SCOPED_TRACE (testing::Message() << "segment " << k << " pass " << pass);
                EXPECT_EQ (x.start, y.start);
                EXPECT_EQ (x.end, y.end);
                EXPECT_EQ (x.levelSlip, y.levelSlip);
                EXPECT_EQ (x.splitRemainder, y.splitRemainder);
                EXPECT_EQ (x.hardStart, y.hardStart);
                // Starts, ends and flags must match exactly, but the levels get a tolerance
                // because the two ways add up their powers differently.
                EXPECT_NEAR (x.suggestedDb, y.suggestedDb, 1e-4);
                EXPECT_NEAR (x.vsNeighboursDb, y.vsNeighboursDb, 1e-4);
                EXPECT_EQ (x.decision, y.decision);
                EXPECT_EQ (x.decisionFromSplit, y.decisionFromSplit);
                EXPECT_FLOAT_EQ (x.amount, y.amount);
                EXPECT_NEAR (x.appliedDb, y.appliedDb, 1e-4);
                slipsSeen += x.levelSlip;
            }
            // The second pass decides every other slip piece and remainder, and rejects the segments they came from.
            int k = 0;
            for (const auto& s : walked.segments)
                if (s.levelSlip || s.splitRemainder)
                    edits.decisions[s.start] = (k++ % 2) ? decisionReduce : decisionKeep;
            // Rejects every third segment that has a move and no decision yet. The count guards a
            // slip piece that begins where its segment begins: both share one key, and the
            // decision just made for the piece must stay.
            for (const auto& s : b.plan.segments)
                if (s.suggestedDb != 0.0f && edits.decisions.count (s.start) == 0 && (k++ % 3) == 0)
                    edits.decisions[s.start] = decisionReject;
        }

        // The staged plan is the build's own.
        const BeforeSlips again = planBeforeSlips (c.take, settings, edits);
        Plan staged = again.plan;
        planner::cutLevelSlips (again.work, again.tuning, edits, staged);
        planner::applyLearnedStyle (edits, staged);
        const Plan built = RidePlanner::build (c.take, settings, edits);
        ASSERT_EQ (staged.segments.size(), built.segments.size());
        for (std::size_t k = 0; k < built.segments.size(); ++k)
        {
            EXPECT_EQ (staged.segments[k].start, built.segments[k].start);
            EXPECT_EQ (staged.segments[k].appliedDb, built.segments[k].appliedDb);
        }
    }
    EXPECT_GT (slipsSeen, 10u); // the takes do have slips to compare
}

TEST (PlannerSlips, SlipIsCorrectedToWithinOneDecibelScaledByTheRide)
{
    struct Case
    {
        float ride;
        double scale;
    };
    // The scale is min (1, ride * 0.8 / 0.55): 0.8 at 0.55, exactly 1 at 0.6875, and held at 1 for
    // 0.9, where the product would be about 1.31.
    for (const Case c : { Case { 0.55f, 0.8 }, Case { 0.6875f, 1.0 }, Case { 0.9f, 1.0 } })
    {
        Settings s = settingsFor (Source::Vocal, 4);
        s.ride = c.ride;
        // A 5 dB slip asks for about 3.2 to 4 dB here, which a 3 dB limit would clip and so hide
        // the scale.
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
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ (RidePlanner::describe (slip, Source::Vocal, false).rfind ("Level slip: ", 0), 0u);
    }
}

TEST (PlannerSlips, SlipCorrectionStaysWithinTheRange)
{
    const Plan p = RidePlanner::build (slipTake (500.0, 500.0, -5.0), settingsFor (Source::Vocal, 4), {});
    const auto slips = slipsOf (p);
    ASSERT_EQ (slips.size(), 1u);
    // A measured 5 dB asks for 0.8 * 4 = 3.2 dB, which the 3 dB range clips. The min also covers a
    // measurement slightly under 5 dB, where the limit is not reached.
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
            // The version and the source must both fit, so every other pairing has to come out
            // without slips, and below also without remainders, which only a slip can leave.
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
    // The 1.5 s on either side fill the 150-hop reach of the reference, so its median stays at the
    // level of the surroundings although the slip is long.
    EXPECT_FALSE (slipsOf (RidePlanner::build (slipTake (1500.0, 1100.0, -5.0), s, {})).empty());
    // The run of differences starts a few hops into the slip: 1.2 s gives a run of about 115 hops,
    // 1.3 s one of about 125, beyond the 119 a slip may last.
    const auto within = slipsOf (RidePlanner::build (slipTake (1500.0, 1200.0, -5.0), s, {}));
    ASSERT_FALSE (within.empty());
    // The slip may come back as several pieces, so its length is taken from the first start to the
    // last end.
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
    // The dip is again 5 dB over 500 ms, which is found as a slip when presence is there; only the
    // missing figures make the difference.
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
    // Protected ranges are in samples: 2000 hops of 480 reach far past the roughly 210 hops of
    // this take, so every segment is protected.
    edits.protects.push_back ({ 0, 2000 * 480, false });
    const Plan p = RidePlanner::build (take, settingsFor (Source::Vocal, 4), edits);
    EXPECT_TRUE (slipsOf (p).empty());
    for (const auto& s : p.segments)
        EXPECT_EQ (s.isProtected, 1);
}

TEST (PlannerSlips, TooShortATakeHasNoSlips)
{
    TakeBuilder b;
    // 25 and 30 hops make 55, under the 60 a take needs, although the step of 5 dB would be large
    // enough.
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
    // The parent and the first slip piece need different start hops here. With a common one, the
    // second decision would replace the first and the remainder would have nothing to inherit.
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

TEST (PlannerSlips, PieceBetweenTwoSlipsIsARemainderWithADecisionOfItsOwn)
{
    // Two slips inside one segment leave a piece between them. It begins where a slip ended, so it
    // starts hard, carries its segment's decision as inherited only, and the user can decide it.
    const AnalysisData take = test::syntheticTake (120.0, 1);
    const Settings settings = settingsFor (Source::Vocal, 4);
    const Plan whole = planBeforeSlips (take, settings, {}).plan;
    // True for a start that no uncut segment has, so only a slip can have put it there.
    auto isCutStart = [&] (std::int64_t start) {
        return std::none_of (whole.segments.begin(), whole.segments.end(), [&] (const Segment& s) { return s.start == start; });
    };
    const Plan open = RidePlanner::build (take, settings, {});
    const Segment* between = nullptr;
    const Segment* parent = nullptr;
    // The bounds leave a neighbour on either side of each candidate. The pointer goes into
    // open.segments, so open must stay unchanged for the rest of the test.
    for (std::size_t i = 1; i + 1 < open.segments.size() && between == nullptr; ++i)
    {
        const Segment& s = open.segments[i];
        if (! s.levelSlip && open.segments[i - 1].levelSlip && open.segments[i + 1].levelSlip && isCutStart (s.start)
            && open.segments[i + 1].start == s.end && isMove (s))
            between = &s;
    }
    ASSERT_NE (between, nullptr) << "the take has no segment with two slips in it";
    for (const auto& s : whole.segments)
        if (s.start < between->start && s.end > between->start)
            parent = &s;
    ASSERT_NE (parent, nullptr);
    EXPECT_EQ (between->splitRemainder, 1);
    EXPECT_EQ (between->hardStart, 1);

    UserEdits parentRejected;
    parentRejected.decisions[parent->start] = decisionReject;
    const Plan inherited = RidePlanner::build (take, settings, parentRejected);
    const auto inheritedPiece = std::find_if (inherited.segments.begin(), inherited.segments.end(),
                                              [&] (const Segment& s) { return s.start == between->start; });
    ASSERT_NE (inheritedPiece, inherited.segments.end());
    EXPECT_EQ (inheritedPiece->decision, decisionReject);
    EXPECT_EQ (inheritedPiece->decisionFromSplit, 1); // not the user's own decision
    EXPECT_EQ (inheritedPiece->appliedDb, 0.0f);

    UserEdits ownRejected;
    // The parent stays undecided this time, so the rejection can only come from the piece's own
    // start hop, and it must not be marked as inherited.
    ownRejected.decisions[between->start] = decisionReject;
    const Plan decided = RidePlanner::build (take, settings, ownRejected);
    const auto decidedPiece = std::find_if (decided.segments.begin(), decided.segments.end(),
                                            [&] (const Segment& s) { return s.start == between->start; });
    ASSERT_NE (decidedPiece, decided.segments.end());
    EXPECT_EQ (decidedPiece->decision, decisionReject);
    EXPECT_EQ (decidedPiece->decisionFromSplit, 0);
    EXPECT_EQ (decidedPiece->amount, 0.0f);
    EXPECT_EQ (decidedPiece->appliedDb, 0.0f);
    EXPECT_EQ (RidePlanner::appliedText (*decidedPiece).find ("Applied 0.0 dB (rejected)") != std::string::npos, true);
}

TEST (PlannerSlips, FramesFarApartNeedNoMemoryForTheHopsBetween)
{
    // The slip near the start, a few more frames just under 200,000,000 hops later: the working
    // arrays follow the frames, not the span between them.
    AnalysisData take = slipTake (500.0, 500.0, -5.0);
    // A 0 dB slip leaves this far stretch level, so it adds none of its own. It ends at hop
    // 199,999,209, just within the limit. plainSlips is not compared here: its six arrays of
    // doubles alone would take 9.6 GB over such a span.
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
    // Starting 1,100 hops later pushes the span past 200,000,000, and the slip near the start,
    // found above, must no longer be reported.
    const AnalysisData further = slipTake (500.0, 500.0, 0.0, 200000100);
    beyond.frames.insert (further.frames.begin(), further.frames.end());
    EXPECT_TRUE (slipsOf (RidePlanner::build (beyond, settingsFor (Source::Vocal, 4), {})).empty());
}

} // namespace
} // namespace gw
