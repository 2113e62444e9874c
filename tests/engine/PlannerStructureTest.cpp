// Hop records, gate, phrases, segments, levels, roles and phrase weights of the ride planner.

#include "TakeFixture.h"
#include "engine/planner/PhraseWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace gw
{
namespace
{
using test::Sound;
using test::TakeBuilder;
using test::settingsFor;

Plan planOf (const AnalysisData& take, const Settings& settings, const UserEdits& edits = {})
{
    return RidePlanner::build (take, settings, edits);
}

TEST (PlannerStructure, EmptyTakeGivesEmptyPlan)
{
    AnalysisData take;
    take.sampleRate = 48000.0;
    take.hop = 480;
    const Plan p = planOf (take, settingsFor (Source::Vocal));
    EXPECT_EQ (p.sampleRate, 48000.0);
    EXPECT_EQ (p.hop, 480);
    EXPECT_EQ (p.floorDb, -120.0f);
    EXPECT_EQ (p.activeLevelDb, -120.0f);
    EXPECT_TRUE (p.segments.empty());
    EXPECT_TRUE (p.phrases.empty());
    EXPECT_TRUE (p.played.empty());
    EXPECT_EQ (p.styledMoves, 0);
}

TEST (PlannerStructure, TakeWithoutHopLengthOrRateGivesEmptyPlan)
{
    for (const auto& [rate, hop] : std::vector<std::pair<double, int>> { { 48000.0, 0 }, { 48000.0, -5 }, { 0.0, 480 }, { NAN, 480 } })
    {
        TakeBuilder b;
        b.word (500.0, -20.0);
        AnalysisData take = b.take();
        take.sampleRate = rate;
        take.hop = hop;
        const Plan p = planOf (take, settingsFor (Source::General));
        EXPECT_TRUE (p.segments.empty() && p.phrases.empty() && p.played.empty()) << rate << " " << hop;
        EXPECT_EQ (p.hop, hop);
    }
}

TEST (PlannerStructure, TakeBelowTheGateGivesPlayedRegionsButNoPhrases)
{
    TakeBuilder b;
    b.rest (2000.0, -70.0).missing (20).rest (1000.0, -65.0);
    const Plan p = planOf (b.take(), settingsFor (Source::Vocal));
    ASSERT_EQ (p.played.size(), 2u);
    EXPECT_EQ (p.played[0].first, 0);
    EXPECT_EQ (p.played[0].second, 200);
    EXPECT_TRUE (p.phrases.empty());
    EXPECT_TRUE (p.segments.empty());
    EXPECT_NEAR (p.floorDb, -70.0, 1e-3);
}

TEST (PlannerStructure, GapsUpToSixtyMillisecondsAreBridgedLongerOnesSplitThePlayedRegions)
{
    struct Case
    {
        std::int64_t apart;
        std::size_t regions;
    };
    for (const Case c : { Case { 7, 1 }, Case { 8, 2 }, Case { 1, 1 } })
    {
        TakeBuilder b;
        b.word (300.0, -20.0);
        const std::int64_t last = b.nextHop() - 1;
        b.startAt (last + c.apart).word (300.0, -20.0);
        const Plan p = planOf (b.take(), settingsFor (Source::General));
        ASSERT_EQ (p.played.size(), c.regions) << c.apart;
        EXPECT_EQ (p.played.front().first, 0);
        EXPECT_EQ (p.played.back().second, b.nextHop());
    }
}

TEST (PlannerStructure, InterpolatedRecordsAreGeometricMeans)
{
    // Power 0 and power 1e-4 two hops apart: the hop between gets sqrt(1e-20 * 1e-4) = 1e-12.
    TakeBuilder b;
    Frame silent {};
    silent.above1k2 = 0.0f;
    Frame loud = test::frameOf (-40.0);
    b.frameAt (10, silent).frameAt (12, loud);
    const auto t = planner::makeTuning (settingsFor (Source::General), 48000.0, 480);
    planner::Work w;
    Plan plan;
    planner::buildHopRecords (b.take(), t, w, plan);
    ASSERT_EQ (w.records.size(), 3u);
    EXPECT_EQ (w.records[1].hop, 11);
    EXPECT_NEAR (w.records[1].power / 1e-12, 1.0, 1e-3);
    EXPECT_EQ (w.records[1].peakDb, w.records[2].peakDb); // the larger of the two peaks
    // Presence interpolates only when both frames carry it.
    EXPECT_GE (w.records[1].presencePower, 0.0f);

    // A run of one hop has the level of that hop alone; a run's ends average two hops.
    ASSERT_EQ (w.runs.size(), 1u);
    EXPECT_NEAR (w.records[2].levelDb, 10.0 * std::log10 ((1e-4 + 1e-12) / 2.0), 1e-3);
}

TEST (PlannerStructure, PresenceIsNotInventedAcrossAFrameWithoutIt)
{
    TakeBuilder b;
    Sound old;
    old.hasPresence = false;
    old.ms = 10.0;
    b.sound (old).missing (3).word (10.0, -20.0);
    const auto t = planner::makeTuning (settingsFor (Source::General), 48000.0, 480);
    planner::Work w;
    Plan plan;
    planner::buildHopRecords (b.take(), t, w, plan);
    ASSERT_EQ (w.records.size(), 5u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ (w.records[(std::size_t) i].presencePower, -1.0f);
}

TEST (PlannerStructure, FloorIsTheTenthPercentileOfHopLevels)
{
    // Frames far apart: every run is one hop and keeps its own level.
    TakeBuilder b;
    for (int i = 0; i < 11; ++i)
        b.frameAt (i * 20, test::frameOf (-60.0 + i));
    EXPECT_NEAR (planOf (b.take(), settingsFor (Source::General)).floorDb, -59.0, 1e-3);

    TakeBuilder one;
    one.frameAt (5, test::frameOf (-33.0));
    EXPECT_NEAR (planOf (one.take(), settingsFor (Source::General)).floorDb, -33.0, 1e-3);
}

TEST (PlannerStructure, BreathFloorTakesOnlyHopsBrighterThanTheLimit)
{
    // Ten hops at -20 dB and three quiet, bright ones at -35 dB: the gate is -40, the breath floor about -33.1.
    // The float nearest 0.55 lies above 0.55 and counts as brighter; the one below it does not.
    const auto t = planner::makeTuning (settingsFor (Source::General), 48000.0, 480);
    planner::Work w;
    const float tones[] = { 0.55f, std::nextafter (0.55f, 0.0f), 0.7f };
    for (int i = 0; i < 10; ++i)
    {
        planner::F r;
        r.hop = i;
        r.levelDb = -20.0f;
        r.power = 0.01f;
        r.tone = 0.05f;
        w.records.push_back (r);
    }
    for (const float tone : tones)
    {
        planner::F r;
        r.hop = (std::int64_t) w.records.size();
        r.levelDb = -35.0f;
        r.power = 3.1623e-4f;
        r.tone = tone;
        w.records.push_back (r);
    }
    w.runs.push_back ({ 0, w.records.size() });
    Plan plan;
    planner::findActiveHops (t, w, plan);
    EXPECT_NEAR (w.gate, -40.0, 1e-4);
    EXPECT_EQ (w.records[10].active, 0);
    EXPECT_EQ (w.records[11].active, 1);
    EXPECT_EQ (w.records[12].active, 0);
}


// Hop records made directly, for checking one stage at a time: stretches of steady hops.
struct Stretch
{
    int hops;
    double levelDb;
    bool active = true;
    float tone = 0.05f;
    double presenceDb = -6.0;
};

planner::Work workOf (const std::vector<Stretch>& stretches)
{
    planner::Work w;
    for (const auto& st : stretches)
        for (int i = 0; i < st.hops; ++i)
        {
            planner::F r;
            r.hop = (std::int64_t) w.records.size();
            r.power = (float) std::pow (10.0, st.levelDb / 10.0);
            r.levelDb = (float) st.levelDb;
            r.fullPower = r.power;
            r.tone = st.tone;
            r.presencePower = (float) (r.power * std::pow (10.0, st.presenceDb / 10.0));
            r.peakDb = (float) (st.levelDb + 6.0);
            r.active = st.active ? 1 : 0;
            w.records.push_back (r);
        }
    w.runs.push_back ({ 0, w.records.size() });
    w.dip.assign (w.records.size(), 0);
    w.gate = -60.0;
    return w;
}

// A phrase over the records [first, end) with one segment cut over the same records.
void addPhrase (planner::Work& w, Plan& plan, std::size_t first, std::size_t end)
{
    Phrase p;
    p.start = w.records[first].hop;
    p.end = w.records[end - 1].hop + 1;
    plan.phrases.push_back (p);
    w.phraseSegments.push_back ({ planner::SegIdx { first, end, 1 } });
}

std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> cutsOf (const planner::Work& w, std::size_t phrase)
{
    std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> out;
    for (const auto& c : w.phraseSegments[phrase])
        out.emplace_back (c.first, c.end, (int) c.hardStart);
    return out;
}

using Cuts = std::vector<std::tuple<std::uint64_t, std::uint64_t, int>>;

TEST (PlannerStructure, SegmentsAreCutAtOnsetsAndDipsAndShortTailsJoinOnlyWhatTouchesThem)
{
    // 20 active, 3 off, 4 active, 3 off, 16 active, then quiet to the end of the run.
    planner::Work w = workOf ({ { 20, -20.0 }, { 3, -70.0, false }, { 4, -20.0 }, { 3, -70.0, false }, { 16, -20.0 },
                                { 14, -70.0, false } });
    w.records[5].onset = 1;  // 5 hops in: shorter than the minimum, no cut
    w.records[12].onset = 1; // 12 hops in: cut
    w.records[17].onset = 1; // 5 hops after that cut: none
    w.dip[40] = 1;           // 10 hops into the third stretch: cut, and the 6 hops after it join it again
    Plan plan;
    planner::cutPhrases (planner::makeTuning (settingsFor (Source::General, 4), 48000.0, 480), w, plan);
    ASSERT_EQ (plan.phrases.size(), 1u);
    EXPECT_EQ (plan.phrases[0].start, 0);
    EXPECT_EQ (plan.phrases[0].end, 46);
    // The lone 4-hop stretch stays a segment of its own: the one before it ends at 20, not at 23.
    EXPECT_EQ (cutsOf (w, 0), (Cuts { { 0, 12, 1 }, { 12, 20, 1 }, { 23, 27, 1 }, { 30, 46, 1 } }));
}

TEST (PlannerStructure, LengthCutsStartSoftPiecesUnlessAnOnsetFallsOnThem)
{
    struct Case
    {
        int activeHops;
        int onsetAt; // -1: none
        Cuts cuts;
    };
    const Case cases[] = {
        { 105, -1, { { 0, 50, 1 }, { 50, 105, 0 } } },            // the 5-hop tail joins the piece before it
        { 120, -1, { { 0, 50, 1 }, { 50, 100, 0 }, { 100, 120, 0 } } },
        { 120, 100, { { 0, 50, 1 }, { 50, 100, 0 }, { 100, 120, 1 } } }, // a length cut on an onset is hard
        { 120, 70, { { 0, 50, 1 }, { 50, 70, 0 }, { 70, 120, 1 } } },
    };
    for (const Case& c : cases)
    {
        planner::Work w = workOf ({ { c.activeHops, -20.0 }, { 30, -70.0, false } });
        if (c.onsetAt >= 0)
            w.records[(std::size_t) c.onsetAt].onset = 1;
        Plan plan;
        planner::cutPhrases (planner::makeTuning (settingsFor (Source::General, 4), 48000.0, 480), w, plan);
        ASSERT_EQ (plan.phrases.size(), 1u);
        EXPECT_EQ (cutsOf (w, 0), c.cuts) << c.activeHops << " " << c.onsetAt;
    }
}

TEST (PlannerStructure, LongPhraseIsCutAtItsQuietestPointEarliestOnTies)
{
    // 10 s of singing: three quieter hops around 3 s and one inactive hop at 6 s, which scores as gate - 6.
    planner::Work w = workOf ({ { 300, -20.0 }, { 3, -30.0 }, { 297, -20.0 }, { 1, -20.0, false }, { 399, -20.0 } });
    w.gate = -40.0;
    Plan v2, v3;
    planner::Work w2 = w;
    planner::cutPhrases (planner::makeTuning (settingsFor (Source::Vocal, 2), 48000.0, 480), w2, v2);
    EXPECT_EQ (v2.phrases.size(), 1u);
    planner::cutPhrases (planner::makeTuning (settingsFor (Source::Vocal, 3), 48000.0, 480), w, v3);
    // First cut: every window from 298 to 304 holds the three quiet hops, 298 is the earliest. Then
    // [298, 1000) is still longer than 6 s: its quietest point is the first window holding hop 600.
    ASSERT_EQ (v3.phrases.size(), 3u);
    EXPECT_EQ (v3.phrases[0].start, 0);
    EXPECT_EQ (v3.phrases[0].end, 298);
    EXPECT_EQ (v3.phrases[1].end, 596);
    EXPECT_EQ (v3.phrases[2].start, 596);
    EXPECT_EQ (v3.phrases[2].end, 1000);
}

TEST (PlannerStructure, OnsetsRiseSixDecibelsDipsLieFourBelowBothSides)
{
    std::vector<Stretch> levels (41, Stretch { 1, -20.0 });
    levels[5].levelDb = -13.9;  // 6.1 dB over the three before: onset
    levels[8].levelDb = -14.1;  // 5.9 dB: none
    levels[20].levelDb = -24.1; // 4.1 dB below the highest on either side: dip
    levels[32].levelDb = -23.9; // 3.9 dB: none
    planner::Work w = workOf (levels);
    Plan plan;
    planner::findActiveHops (planner::makeTuning (settingsFor (Source::General, 4), 48000.0, 480), w, plan);
    for (std::size_t k = 0; k < w.records.size(); ++k)
    {
        EXPECT_EQ (w.records[k].onset, k == 5 ? 1 : 0) << k;
        // The two plain hops between the rises lie 5.9 dB below both sides: dips as well.
        EXPECT_EQ (w.dip[k], k == 20 || k == 6 || k == 7 ? 1 : 0) << k;
    }
}

TEST (PlannerStructure, SectionByDistanceIsTheGaussianLevelOfTheSurroundings)
{
    // Phrases at -20, -26 and, 19 s later, -23 dB: the first two see only each other, the last sees nothing.
    planner::Work w = workOf ({ { 30, -20.0 }, { 70, -70.0, false }, { 30, -26.0 }, { 1870, -70.0, false }, { 30, -23.0 } });
    Plan plan;
    addPhrase (w, plan, 0, 30);
    addPhrase (w, plan, 100, 130);
    addPhrase (w, plan, 2000, 2030);
    planner::measurePhrases (planner::makeTuning (settingsFor (Source::Vocal, 2), 48000.0, 480), w, plan);
    const double active = 10.0 * std::log10 ((std::pow (10.0, -2.0) + std::pow (10.0, -2.6) + std::pow (10.0, -2.3)) / 3.0);
    EXPECT_NEAR (plan.activeLevelDb, active, 1e-4);
    const double context[] = { -26.0, -20.0, -23.0 };
    const double level[] = { -20.0, -26.0, -23.0 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (plan.phrases[i].levelDb, level[i], 1e-4);
        EXPECT_NEAR (plan.phrases[i].contextDb, context[i], 1e-4) << i;
        EXPECT_NEAR (plan.phrases[i].offsetDb, level[i] - (active + 0.8 * (context[i] - active)), 1e-4) << i;
    }
}

TEST (PlannerStructure, NeighbourMedianReachesHalfTheLengthFromVersionThree)
{
    struct Case
    {
        int lastLength;
        double context[3];
        double offset[3];
    };
    // Equal lengths: the lower of two neighbours already reaches half the length. A last phrase twice as
    // long outweighs the other neighbour of the first phrase.
    const Case cases[] = {
        { 30, { -26.0, -23.0, -26.0 }, { 5.4, -3.0, 2.4 } },
        { 60, { -23.0, -23.0, -26.0 }, { 3.0, -3.0, 2.4 } },
    };
    for (const Case& c : cases)
    {
        planner::Work w = workOf ({ { 30, -20.0 }, { 70, -70.0, false }, { 30, -26.0 }, { 470, -70.0, false },
                                    { c.lastLength, -23.0 } });
        Plan plan;
        addPhrase (w, plan, 0, 30);
        addPhrase (w, plan, 100, 130);
        addPhrase (w, plan, 600, 600 + (std::size_t) c.lastLength);
        planner::measurePhrases (planner::makeTuning (settingsFor (Source::Vocal, 3), 48000.0, 480), w, plan);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (plan.phrases[i].contextDb, c.context[i], 1e-4) << c.lastLength << " " << i;
            EXPECT_NEAR (plan.phrases[i].offsetDb, c.offset[i], 1e-3) << c.lastLength << " " << i;
        }
    }
}

TEST (PlannerStructure, SegmentContextFromBlocksFromVersionThree)
{
    // 20 s at -20 dB with one louder second around 10 s; a segment in its middle.
    planner::Work base = workOf ({ { 950, -20.0 }, { 100, -14.0 }, { 950, -20.0 } });
    const double loud = std::pow (10.0, -1.4), quiet = 0.01;
    const double local = 10.0 * std::log10 ((100.0 * loud + 140.0 * quiet) / 240.0);
    const double wide = 10.0 * std::log10 ((2.0 * loud + 38.0 * quiet) / 40.0);
    for (const int version : { 2, 3 })
    {
        planner::Work w = base;
        Plan plan;
        addPhrase (w, plan, 0, 2000);
        const auto t = planner::makeTuning (settingsFor (Source::Vocal, version), 48000.0, 480);
        planner::measurePhrases (t, w, plan);
        ASSERT_EQ (w.blocks.size(), 40u);
        planner::PhraseWork pw;
        pw.cuts = { planner::SegIdx { 990, 1010, 1 } };
        planner::measureSegments (pw, t, w, plan);
        ASSERT_EQ (plan.segments.size(), 1u);
        // The blocks from 120 to 800 hops away are all at -20 dB: their median.
        const double expected = version >= 3 ? (local + 20.0) + 0.2 * (-20.0 - wide) : plan.phrases[0].offsetDb;
        EXPECT_NEAR (plan.segments[0].contextDb, expected, 1e-4) << version;
    }
}

TEST (PlannerStructure, UnitsCompareWithUpToThreeNonConsonantNeighboursEachSide)
{
    // Words of 100 ms at these levels, the second and fourth brighter; the third is a 50 ms consonant.
    const double levels[] = { -20.0, -24.0, -22.0, -18.0, -21.0, -26.0 };
    std::vector<Stretch> st { { 30, -70.0, false } };
    for (int i = 0; i < 6; ++i)
        st.push_back ({ i == 2 ? 5 : 10, levels[i], true, i == 1 || i == 3 ? 0.2f : 0.05f });
    st.push_back ({ 30, -70.0, false });
    planner::Work w = workOf (st);
    Plan plan;
    addPhrase (w, plan, 30, 85);
    const auto t = planner::makeTuning (settingsFor (Source::Vocal, 2), 48000.0, 480);
    planner::measurePhrases (t, w, plan);
    planner::PhraseWork pw;
    std::uint64_t at = 30;
    for (int i = 0; i < 6; ++i)
    {
        const std::uint64_t len = i == 2 ? 5 : 10;
        pw.cuts.push_back ({ at, at + len, 1 });
        at += len;
    }
    planner::measureSegments (pw, t, w, plan);
    planner::compareUnits (pw, plan);
    ASSERT_EQ (pw.units.size(), 6u);
    EXPECT_EQ (plan.segments[2].role, 3);
    const double median[] = { -21.0, -20.5, -21.0, -22.5, -22.0, -21.0 };
    const double tone[] = { 0.2, 0.05, 0.05, 0.05, 0.125, 0.2 };
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (pw.units[i].neighbourMedianDb, median[i], 1e-4) << i;
        EXPECT_NEAR (pw.units[i].vsNeighboursDb, levels[i] - median[i], 1e-4) << i;
        EXPECT_NEAR (pw.units[i].neighbourTone, tone[i], 1e-6) << i;
        EXPECT_EQ (pw.units[i].presenceComparable, 1) << i;
        EXPECT_NEAR (pw.units[i].presenceVsNeighboursDb, 0.0, 1e-4) << i;
    }
}

TEST (PlannerStructure, GateIsTheLowerOfMedianLessTwentyAndFloorPlusTwelveNeverBelowSilence)
{
    struct Case
    {
        std::vector<Stretch> levels;
        double gate;
    };
    const Case cases[] = {
        // Floor -40 (+12: -23.1 with the probes), median -15 (-20: -35).
        { { { 2, -40.0 }, { 1, -35.1 }, { 1, -34.9 }, { 18, -15.0 } }, -35.0 },
        // Floor -60 (+12: -48), median -20 (-20: -40).
        { { { 10, -60.0 }, { 1, -48.1 }, { 1, -47.9 }, { 10, -20.0 } }, -48.0 },
        // Nothing above the silence threshold: the threshold itself.
        { { { 10, -60.0 }, { 5, -55.0 } }, -50.0 },
    };
    for (const Case& c : cases)
    {
        planner::Work w = workOf (c.levels);
        Plan plan;
        planner::findActiveHops (planner::makeTuning (settingsFor (Source::General), 48000.0, 480), w, plan);
        EXPECT_NEAR (w.gate, c.gate, 1e-4);
        for (const auto& r : w.records)
            EXPECT_EQ (r.active, (double) r.levelDb > c.gate ? 1 : 0) << r.levelDb;
    }
}

TEST (PlannerStructure, RolesFromDropDecayAndTheLastRealSegment)
{
    // A word, a length-cut piece that falls 6.1 dB, a second length-cut piece, then a short consonant.
    struct Case
    {
        double secondPieceDb;
        int role;
    };
    for (const Case c : { Case { -24.0, 2 }, Case { -22.9, 1 } })
    {
        planner::Work w = workOf ({ { 30, -70.0, false }, { 20, -20.0 }, { 14, -20.0 }, { 6, -26.1 }, { 20, c.secondPieceDb },
                                    { 5, -20.0 }, { 30, -70.0, false } });
        Plan plan;
        addPhrase (w, plan, 30, 95);
        const auto t = planner::makeTuning (settingsFor (Source::Vocal, 2), 48000.0, 480);
        planner::measurePhrases (t, w, plan);
        planner::PhraseWork pw;
        pw.cuts = { { 30, 50, 1 }, { 50, 70, 0 }, { 70, 90, 0 }, { 90, 95, 1 } };
        planner::measureSegments (pw, t, w, plan);
        ASSERT_EQ (plan.segments.size(), 4u);
        EXPECT_EQ (plan.segments[0].role, 0);
        EXPECT_EQ (plan.segments[1].role, 2); // drop of 6.1 dB over its thirds
        // The last real segment follows a body 3 dB louder: a fade-out; 2.9 dB: a held note.
        EXPECT_EQ (plan.segments[2].role, c.role) << c.secondPieceDb;
        EXPECT_EQ (plan.segments[3].role, 3);
        // The held note and the fade-out join the word's unit; the consonant starts its own.
        EXPECT_EQ (pw.units.size(), 2u);
    }

    // A word with a hard start that falls by 6.1 dB is a fade-out only when it is the last real one.
    for (const double tail : { -26.1, -25.9 })
    {
        planner::Work w = workOf ({ { 30, -70.0, false }, { 14, -20.0 }, { 7, tail }, { 30, -70.0, false } });
        Plan plan;
        addPhrase (w, plan, 30, 51);
        const auto t = planner::makeTuning (settingsFor (Source::Vocal, 2), 48000.0, 480);
        planner::measurePhrases (t, w, plan);
        planner::PhraseWork pw;
        pw.cuts = { { 30, 51, 1 } };
        planner::measureSegments (pw, t, w, plan);
        ASSERT_EQ (plan.segments.size(), 1u);
        EXPECT_EQ (plan.segments[0].role, tail < -26.0 ? 2 : 0) << tail;
    }
}

TEST (PlannerStructure, RideZeroSuggestsNothingAndOnlySlipPiecesKeepAMoveKind)
{
    const AnalysisData take = test::syntheticTake (60.0, 9);
    for (int version = 1; version <= 4; ++version)
        for (const Source source : { Source::General, Source::Vocal, Source::Bass, Source::Synth })
        {
            Settings st = settingsFor (source, version);
            st.ride = 0.0f;
            const Plan p = planOf (take, st);
            ASSERT_FALSE (p.segments.empty());
            std::size_t slipPieces = 0;
            for (const auto& seg : p.segments)
            {
                EXPECT_EQ (seg.suggestedDb, 0.0f) << version << " " << (int) source;
                EXPECT_EQ (seg.appliedDb, 0.0f);
                EXPECT_TRUE (seg.kind == 0 || (seg.kind == 1 && seg.levelSlip == 1)) << version << " " << (int) source;
                slipPieces += seg.levelSlip;
            }
            if (version < 4 || (source != Source::General && source != Source::Vocal))
            {
                EXPECT_EQ (slipPieces, 0u);
            }
        }
}

TEST (PlannerStructure, ToleranceAndHopCountsDerivedFromTheSettings)
{
    struct ToleranceCase
    {
        Source source;
        int character;
        float preserve;
        double tolerance, phraseFactor;
    };
    const ToleranceCase tolerances[] = {
        { Source::Vocal, 1, 0.8f, 2.5, 1.0 },  { Source::Vocal, 0, 0.8f, 3.0, 0.6 }, { Source::Vocal, 2, 0.8f, 2.2, 1.3 },
        { Source::Keys, 0, 1.0f, 4.5, 0.6 },   { Source::Bass, 2, 0.0f, 0.3, 1.3 },  { Source::Guitar, 7, 0.2f, 1.5, 1.0 },
        { Source::Synth, -1, 1.5f, 3.5, 1.0 },
    };
    for (const auto& c : tolerances)
    {
        Settings st = settingsFor (c.source, 4, c.character);
        st.preserve = c.preserve;
        const auto t = planner::makeTuning (st, 48000.0, 480);
        EXPECT_NEAR (t.tolerance, c.tolerance, 1e-6) << (int) c.source << " " << c.character;
        EXPECT_EQ (t.phraseFactor, c.phraseFactor) << c.character;
    }

    // Durations round to whole hops, halves away from zero; each count has its floor.
    struct HopCase
    {
        Source source;
        int hop; // samples at 48 kHz
        std::int64_t gapLimit, phraseGap, minSegment, longestSegment;
    };
    const HopCase hops[] = {
        { Source::Vocal, 480, 6, 25, 8, 50 },   { Source::Bass, 480, 6, 12, 8, 0 },   { Source::Keys, 480, 6, 30, 8, 0 },
        { Source::General, 960, 3, 13, 4, 25 }, { Source::Bass, 960, 3, 6, 4, 0 },    { Source::Synth, 1200, 2, 10, 3, 20 },
        { Source::Vocal, 4800, 1, 3, 1, 5 },    { Source::Vocal, 7680, 1, 2, 1, 3 }, { Source::General, 441, 7, 27, 9, 54 },
    };
    for (const auto& c : hops)
    {
        const auto t = planner::makeTuning (settingsFor (c.source), 48000.0, c.hop);
        EXPECT_EQ (t.gapLimit, c.gapLimit) << c.hop;
        EXPECT_EQ (t.phraseGap, c.phraseGap) << (int) c.source << " " << c.hop;
        EXPECT_EQ (t.minSegment, c.minSegment) << c.hop;
        EXPECT_EQ (t.longestSegment, c.longestSegment) << (int) c.source << " " << c.hop;
    }
}

// One steady note, 1.2 s, between silences.
Plan heldNotePlan (Source source)
{
    TakeBuilder b;
    b.rest (300.0).word (1200.0, -20.0).rest (300.0);
    return planOf (b.take(), settingsFor (source, 4));
}

TEST (PlannerStructure, LongNoteIsCutByTheLengthLimitOnlyWhereTheSourceHasOne)
{
    const Plan general = heldNotePlan (Source::General);
    ASSERT_EQ (general.segments.size(), 3u);
    // The stretch starts one hop early: the smoothed level of the hop before the note is already active.
    EXPECT_EQ (general.segments[0].start, 29);
    EXPECT_EQ (general.segments[0].end - general.segments[0].start, 50);
    EXPECT_EQ (general.segments[1].end - general.segments[1].start, 50);
    EXPECT_EQ (general.segments[0].hardStart, 1);
    EXPECT_EQ (general.segments[1].hardStart, 0);
    EXPECT_EQ (general.segments[2].hardStart, 0);
    EXPECT_EQ (general.segments[1].role, 1);

    for (Source s : { Source::Bass, Source::Guitar, Source::Keys })
    {
        const Plan p = heldNotePlan (s);
        ASSERT_EQ (p.segments.size(), 1u) << (int) s;
        EXPECT_EQ (p.segments[0].hardStart, 1);
    }
}

// Words of 400 ms separated by 100 ms rests, for `seconds`: no pause long enough to end a phrase.
AnalysisData longPhrase (double seconds)
{
    TakeBuilder b;
    b.rest (500.0);
    int i = 0;
    while (b.nextHop() < b.hopsOf (seconds * 1000.0 + 500.0))
        b.word (400.0, -20.0 + ((i++ % 3) - 1) * 1.5).rest (100.0);
    b.rest (500.0);
    return b.take();
}

TEST (PlannerStructure, PhrasesLongerThanSixSecondsAreCutFromVersionThreeForGeneralAndVocal)
{
    const AnalysisData take = longPhrase (10.0);
    EXPECT_EQ (planOf (take, settingsFor (Source::Vocal, 2)).phrases.size(), 1u);
    EXPECT_EQ (planOf (take, settingsFor (Source::Guitar, 3)).phrases.size(), 1u);

    for (Source s : { Source::Vocal, Source::General })
    {
        const Plan p = planOf (take, settingsFor (s, 3));
        ASSERT_GE (p.phrases.size(), 2u);
        const Phrase& first = p.phrases.front();
        EXPECT_GE (first.end - first.start, 150);
        EXPECT_LT (first.end - first.start, 500);
        for (const auto& ph : p.phrases)
            EXPECT_LE (ph.end - ph.start, 600);
        // The cut lies in a rest, the quietest place.
        EXPECT_EQ (p.phrases[1].start, first.end);
        for (const auto& seg : p.segments)
            EXPECT_TRUE (seg.start >= p.phrases[(std::size_t) seg.phrase].start
                         && seg.end <= p.phrases[(std::size_t) seg.phrase].end);
    }
}

// Phrases of four 300 ms words at the given levels, 600 ms apart.
AnalysisData phrasesAt (const std::vector<double>& levels)
{
    TakeBuilder b;
    b.rest (300.0);
    for (const double level : levels)
    {
        for (int i = 0; i < 4; ++i)
            b.word (300.0, level).rest (60.0);
        b.rest (600.0);
    }
    return b.take();
}

TEST (PlannerStructure, PhraseContextFromNeighbouringPhrasesFromVersionThree)
{
    const AnalysisData take = phrasesAt ({ -20.0, -26.0, -20.0, -23.0 });
    const Plan v2 = planOf (take, settingsFor (Source::Vocal, 2));
    const Plan v3 = planOf (take, settingsFor (Source::Vocal, 3));
    ASSERT_EQ (v3.phrases.size(), 4u);
    // The second phrase's neighbours are the -23, -20 and -20 phrases, all of one length: the weighted
    // median is the level of a -20 phrase.
    EXPECT_FLOAT_EQ (v3.phrases[1].contextDb, v3.phrases[2].levelDb);
    EXPECT_NE (v2.phrases[1].contextDb, v3.phrases[1].contextDb);
    // Offset: the distance from the median, plus the section's part that Preserve lets through.
    const double sectionMean = (v3.phrases[0].levelDb + v3.phrases[1].levelDb + v3.phrases[2].levelDb + v3.phrases[3].levelDb) / 4.0;
    EXPECT_NEAR (v3.phrases[1].offsetDb,
                 (v3.phrases[1].levelDb - v3.phrases[1].contextDb) + 0.2 * (v3.phrases[1].contextDb - sectionMean), 0.01);

    // With two phrases only, the context by distance stays.
    const AnalysisData two = phrasesAt ({ -20.0, -26.0 });
    const Plan twoV2 = planOf (two, settingsFor (Source::Vocal, 2));
    const Plan twoV3 = planOf (two, settingsFor (Source::Vocal, 3));
    ASSERT_EQ (twoV3.phrases.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (twoV2.phrases[i].contextDb, twoV3.phrases[i].contextDb);
        EXPECT_EQ (twoV2.phrases[i].offsetDb, twoV3.phrases[i].offsetDb);
    }
}

TEST (PlannerStructure, ShortOrQuietSegmentsAreConsonantsOrBreaths)
{
    TakeBuilder b;
    b.rest (300.0).word (300.0, -20.0).rest (80.0);
    const std::int64_t shortStart = b.nextHop();
    b.word (70.0, -20.0).rest (80.0);       // 7 hops + the two smoothed edges: 90 ms
    const std::int64_t longerStart = b.nextHop();
    b.word (80.0, -20.0).rest (80.0);       // 100 ms with its edges
    const std::int64_t quietStart = b.nextHop();
    b.word (300.0, -37.2).rest (80.0);      // more than 15 dB below the phrase
    b.word (300.0, -20.0).rest (300.0);
    // Version 3: with version 4 the quiet word would also be cut out as a level slip.
    const Plan p = planOf (b.take(), settingsFor (Source::Vocal, 3));
    ASSERT_EQ (p.phrases.size(), 1u);

    const auto shortOne = test::segmentsBetween (p, shortStart - 1, shortStart + 1);
    ASSERT_EQ (shortOne.size(), 1u);
    EXPECT_EQ (shortOne[0]->end - shortOne[0]->start, 9);
    EXPECT_EQ (shortOne[0]->role, 3);

    const auto longer = test::segmentsBetween (p, longerStart - 1, longerStart + 1);
    ASSERT_EQ (longer.size(), 1u);
    EXPECT_EQ (longer[0]->end - longer[0]->start, 10);
    EXPECT_EQ (longer[0]->role, 0);

    const auto quiet = test::segmentsBetween (p, quietStart - 1, quietStart + 1);
    ASSERT_EQ (quiet.size(), 1u);
    EXPECT_LT (quiet[0]->levelDb, p.phrases[0].levelDb - 15.0f);
    EXPECT_EQ (quiet[0]->role, 3);
}

TEST (PlannerStructure, FadingEndOfALongNoteIsAFadeOut)
{
    TakeBuilder b;
    Sound fade;
    fade.ms = 1000.0;
    fade.levelDb = -18.0;
    fade.endLevelDb = -34.0;
    b.rest (300.0).word (300.0, -20.0).rest (60.0).sound (fade).rest (400.0);
    const Plan p = planOf (b.take(), settingsFor (Source::Vocal, 3));
    ASSERT_GE (p.segments.size(), 3u);
    EXPECT_EQ (p.segments.back().role, 2);
    EXPECT_EQ (p.segments.back().hardStart, 0);
    EXPECT_EQ (p.segments.back().kind, 0); // a fade-out never has a move of its own
}

TEST (PlannerStructure, AttackSkipKeepsShortSegmentsWhole)
{
    // Bass leaves 3 hops of attack out of the body only when the range is longer than 6 hops.
    const auto t = planner::makeTuning (settingsFor (Source::Bass), 48000.0, 480);
    std::vector<planner::F> recs (7);
    for (std::size_t i = 0; i < recs.size(); ++i)
    {
        recs[i].active = 1;
        recs[i].power = i < 3 ? 1.0f : 0.01f; // a loud attack, then the body
        recs[i].fullPower = recs[i].power;
        recs[i].presencePower = 0.1f * recs[i].power;
    }
    const auto six = planner::bodyStats (recs, { { 0, 6 } }, false, 25.0, t);
    const auto seven = planner::bodyStats (recs, { { 0, 7 } }, false, 25.0, t);
    EXPECT_NEAR (six.levelDb, 0.0, 1e-4);     // loudest half of all six: the attack
    EXPECT_NEAR (seven.levelDb, -20.0, 1e-4); // attack left out: the body
    EXPECT_EQ (seven.presenceValid, 1);
    EXPECT_NEAR (seven.presenceDb, -10.0, 1e-4);
}

TEST (PlannerStructure, BreathFilterFallsBackToAllActiveHops)
{
    const auto t = planner::makeTuning (settingsFor (Source::Vocal), 48000.0, 480);
    std::vector<planner::F> recs (5);
    for (auto& r : recs)
    {
        r.active = 1;
        r.power = 0.01f;
        r.fullPower = 0.01f;
        r.tone = 0.6f;
    }
    const auto body = planner::bodyStats (recs, { { 0, 5 } }, true, 0.0, t);
    EXPECT_NEAR (body.levelDb, -20.0, 1e-4);
    EXPECT_EQ (body.presenceValid, 0); // no presence figures in these hops
}

struct WeightCase
{
    int version;
    std::vector<std::pair<float, float>> levelAndOffset;
    std::vector<float> weights;
};

TEST (PlannerStructure, PhraseWeightsFollowTrendsPerVersion)
{
    const std::vector<WeightCase> cases = {
        { 2, { { -18.f, 2.f }, { -20.f, 1.8f }, { -22.f, 1.6f } }, { 0.4f, 0.4f, 0.4f } },
        { 3, { { -18.f, 2.f }, { -20.f, 1.8f }, { -22.f, 1.6f } }, { 0.7f, 0.7f, 0.7f } },
        { 2, { { -17.f, 2.f }, { -20.f, 1.8f }, { -23.f, 1.6f } }, { 0.6f, 0.5f, 0.6f } },
        { 4, { { -17.f, 2.f }, { -20.f, 1.8f }, { -23.f, 1.6f } }, { 0.8f, 0.75f, 0.8f } },
        { 2, { { -17.f, 2.f }, { -20.f, -1.8f }, { -17.f, 1.6f } }, { 1.0f, 1.0f, 1.0f } },
        { 2, { { -17.f, 0.f }, { -20.f, 0.f } }, { 1.0f, 1.0f } },
    };
    for (const auto& c : cases)
    {
        const auto t = planner::makeTuning (settingsFor (Source::Vocal, c.version), 48000.0, 480);
        std::vector<Phrase> phrases;
        for (const auto& [level, offset] : c.levelAndOffset)
        {
            Phrase p;
            p.levelDb = level;
            p.offsetDb = offset;
            phrases.push_back (p);
        }
        planner::weighPhrases (phrases, t, -100.0);
        for (std::size_t i = 0; i < phrases.size(); ++i)
            EXPECT_NEAR (phrases[i].weight, c.weights[i], 1e-6) << "version " << c.version << " phrase " << i;
    }

    // Quiet phrases near the gate weigh less.
    const auto t = planner::makeTuning (settingsFor (Source::Vocal, 2), 48000.0, 480);
    std::vector<Phrase> quiet (1);
    quiet[0].levelDb = -50.0f;
    planner::weighPhrases (quiet, t, -50.0);
    EXPECT_NEAR (quiet[0].weight, 0.5f, 1e-6);
}

TEST (PlannerStructure, SingleWordPhraseHasNoNeighbours)
{
    TakeBuilder b;
    b.rest (300.0).word (400.0, -20.0).rest (300.0);
    const Plan p = planOf (b.take(), settingsFor (Source::Vocal));
    ASSERT_EQ (p.segments.size(), 1u);
    // Its neighbour median is the phrase level; its presence is not comparable.
    EXPECT_NEAR (p.segments[0].vsNeighboursDb, p.segments[0].levelDb - p.phrases[0].levelDb, 1e-4);
    EXPECT_EQ (p.segments[0].presenceVsNeighboursDb, 0.0f);
}

TEST (PlannerStructure, CharacterOutsideItsRangeIsPolishedAndSourceIsClamped)
{
    const AnalysisData take = test::syntheticTake (40.0, 3);
    auto same = [] (const Plan& a, const Plan& b) {
        if (a.segments.size() != b.segments.size())
            return false;
        for (std::size_t i = 0; i < a.segments.size(); ++i)
            if (a.segments[i].suggestedDb != b.segments[i].suggestedDb || a.segments[i].cause != b.segments[i].cause
                || a.segments[i].start != b.segments[i].start)
                return false;
        return true;
    };
    Settings polished = settingsFor (Source::Vocal, 4, 1);
    Settings seven = polished;
    seven.character = 7;
    EXPECT_TRUE (same (planOf (take, polished), planOf (take, seven)));

    Settings synth = settingsFor (Source::Synth);
    Settings beyond = synth;
    beyond.source = static_cast<Source> (11);
    EXPECT_TRUE (same (planOf (take, synth), planOf (take, beyond)));
    Settings general = settingsFor (Source::General);
    Settings below = general;
    below.source = static_cast<Source> (-4);
    EXPECT_TRUE (same (planOf (take, general), planOf (take, below)));
}

TEST (PlannerStructure, PhrasesEndAtPausesAndSegmentsStayInsideTheirPhrase)
{
    TakeBuilder b;
    b.rest (300.0).word (300.0, -20.0).rest (200.0).word (300.0, -20.0).rest (280.0).word (300.0, -20.0).rest (300.0);
    const Plan p = planOf (b.take(), settingsFor (Source::Vocal));
    // The smoothed edges of a rest are active: 200 ms leaves 18 inactive hops, inside a phrase;
    // 280 ms leaves 26, more than the 250 ms phrase gap.
    ASSERT_EQ (p.phrases.size(), 2u);
    EXPECT_EQ (p.segments.size(), 3u);
    EXPECT_EQ (p.segments[2].phrase, 1);
    EXPECT_NEAR (p.activeLevelDb, -20.0, 1.0);
}

// Hops of several seconds (the longest a saved project may carry): the earliest long-phrase cut rounds
// to no hop at all, and every phrase must still hold at least its first hop.
TEST (PlannerStructure, VeryLongHopsGiveOnlyPhrasesThatHoldHops)
{
    for (int version = 1; version <= 4; ++version)
        for (int source = 0; source < numSources; ++source)
        {
            TakeBuilder b (8000.0, 65536);
            for (int i = 0; i < 12; ++i)
                b.frameAt (i, test::frameOf (-20.0 - (double) (i % 4)));
            const Plan p = planOf (b.take(), settingsFor ((Source) source, version));
            ASSERT_FALSE (p.phrases.empty());
            for (const auto& ph : p.phrases)
                EXPECT_GT (ph.end, ph.start) << version << " " << source;
            for (const auto& s : p.segments)
            {
                EXPECT_GT (s.end, s.start);
                EXPECT_GE (s.start, p.phrases[(std::size_t) s.phrase].start);
                EXPECT_LE (s.end, p.phrases[(std::size_t) s.phrase].end);
            }
        }
}

} // namespace
} // namespace gw
