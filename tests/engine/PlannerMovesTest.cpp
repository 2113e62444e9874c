// Causes, suggested moves, confidence and decisions of the ride planner.

#include "TakeFixture.h"
#include "engine/planner/PhraseWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gw
{
namespace
{
using test::Sound;
using test::TakeBuilder;
using test::settingsFor;

// Five 300 ms words at -20 dB with short rests; the middle one is changed by `middle`.
AnalysisData fiveWords (const Sound& middle, bool presence = false, double allDb = 0.0)
{
    TakeBuilder b;
    b.rest (300.0);
    for (int i = 0; i < 5; ++i)
    {
        Sound s;
        s.levelDb = -20.0 + allDb;
        s.hasPresence = presence;
        if (i == 2)
        {
            // The middle word replaces the whole sound, its presence flag included, so a caller
            // who wants presence throughout has to set it on the middle word as well. The common
            // offset is added again to keep the distance to the neighbours the same.
            s = middle;
            s.levelDb += allDb;
        }
        b.sound (s).rest (60.0);
    }
    b.rest (300.0);
    return b.take();
}

Sound wordAt (double levelDb, bool presence = false)
{
    Sound s;
    s.levelDb = levelDb;
    s.hasPresence = presence;
    return s;
}

// A copy: the plans these tests look at are temporaries.
Segment middleOf (const Plan& p)
{
    // The size check reports a take that was split in another way; at() then throws if there is no
    // third segment instead of reading past the end.
    EXPECT_EQ (p.segments.size(), 5u);
    return p.segments.at (2);
}

TEST (PlannerMoves, WordSixDecibelsBelowItsNeighboursPerVersion)
{
    // Polished, Vocal, Ride 55 %, Preserve 80 %: tolerance 2.5 dB, excess 3.5 dB.
    struct Case
    {
        int version;
        float suggested;
    };
    // The excess of 3.5 dB times Ride 0.55 gives 1.925 dB. Planners 3 and 4 suggest half of that
    // for the same word, 0.9625 dB.
    for (const Case c : { Case { 1, 1.925f }, Case { 2, 1.925f }, Case { 3, 0.9625f }, Case { 4, 0.9625f } })
    {
        const Plan p = RidePlanner::build (fiveWords (wordAt (-26.0)), settingsFor (Source::Vocal, c.version), {});
        const Segment s = middleOf (p);
        EXPECT_NEAR (s.vsNeighboursDb, -6.0, 1e-3);
        EXPECT_NEAR (s.confidence, 1.0, 1e-6);
        EXPECT_EQ (s.cause, 0);
        EXPECT_EQ (s.kind, 1);
        EXPECT_NEAR (s.suggestedDb, c.suggested, 1e-4) << "version " << c.version;
        EXPECT_NEAR (s.appliedDb, c.suggested, 1e-4);
        // The four words at the common level must stay untouched: the quiet word among their
        // neighbours may not pull them along.
        for (int i : { 0, 1, 3, 4 })
            EXPECT_EQ (p.segments[(std::size_t) i].suggestedDb, 0.0f);
    }
}

TEST (PlannerMoves, LiftNeverTakesThePeakAboveMinusPointThreeDecibels)
{
    // The level of -26 dB plus a crest of 25 dB puts the peak at -1 dBFS. Up to the ceiling of
    // -0.3 that leaves 0.7 dB, less than any version's own lift, so all four versions end at the
    // same value.
    Sound hot = wordAt (-26.0);
    hot.crestDb = 25.0; // peak at -1 dBFS
    for (int version = 1; version <= 4; ++version)
    {
        // Every version would lift it by more (1.925 or 0.9625 dB).
        const Segment s = middleOf (RidePlanner::build (fiveWords (hot), settingsFor (Source::Vocal, version), {}));
        EXPECT_NEAR (s.peakDb, -1.0, 1e-3);
        EXPECT_NEAR (s.suggestedDb, 0.7, 1e-4) << "version " << version;
        EXPECT_EQ (s.kind, 1);
    }
}

// The word stands at -33 against -20, so 13 dB below. Past 12 dB below, the word gets no lift at
// all rather than a limited one, and its kind stays 0.
TEST (PlannerMoves, FarTooQuietWordGetsNoWordLift)
{
    const Segment s = middleOf (RidePlanner::build (fiveWords (wordAt (-33.0)), settingsFor (Source::Vocal, 2), {}));
    EXPECT_LT (s.vsNeighboursDb, -12.0f);
    EXPECT_EQ (s.suggestedDb, 0.0f);
    EXPECT_EQ (s.kind, 0);
}

TEST (PlannerMoves, RideAndBoostLimitTheMove)
{
    Settings zero = settingsFor (Source::Vocal, 2);
    // Ride multiplies the excess, so 0 removes the move whatever the distance.
    zero.ride = 0.0f;
    EXPECT_EQ (middleOf (RidePlanner::build (fiveWords (wordAt (-26.0)), zero, {})).suggestedDb, 0.0f);

    Settings small = settingsFor (Source::Vocal, 2);
    // The sign of the limit is ignored: -1.0 allows a lift of up to 1 dB, which cuts the 1.925 dB
    // down to 1.0. Read with its sign it would leave no room for a lift.
    small.maxBoostDb = -1.0f; // a magnitude
    EXPECT_NEAR (middleOf (RidePlanner::build (fiveWords (wordAt (-26.0)), small, {})).suggestedDb, 1.0, 1e-6);
}

TEST (PlannerMoves, EmphasisAndSameToneAboveTheNeighbours)
{
    // Vocal, planner 2, Polished, Preserve 0.8: 8 dB above, hard start, no crest rise.
    const Segment noPresence =
        middleOf (RidePlanner::build (fiveWords (wordAt (-12.0)), settingsFor (Source::Vocal, 2), {}));
    EXPECT_EQ (noPresence.cause, 9);
    // This is 1 - 0.667 x 0.7, about 0.533: 8 dB above still counts largely as emphasis, of which
    // 0.7 is kept.
    EXPECT_NEAR (noPresence.expression, 1.0 - (2.0 / 3.0) * 0.7, 1e-4);

    const Segment sameTone =
        middleOf (RidePlanner::build (fiveWords (wordAt (-12.0, true), true), settingsFor (Source::Vocal, 2), {}));
    // With presence on all five words the tones can be compared, and an equal tone makes the loud
    // word a slip instead of emphasis. The cut would be (8 - 2.5) x 0.55 = 3.025 dB, just past the
    // range.
    EXPECT_EQ (sameTone.cause, 5);
    EXPECT_NEAR (sameTone.suggestedDb, -3.0, 1e-4); // limited by the 3 dB range

    const Segment tooFar =
        middleOf (RidePlanner::build (fiveWords (wordAt (-7.5)), settingsFor (Source::Vocal, 2), {}));
    EXPECT_EQ (tooFar.cause, 0); // 12.5 dB above: no emphasis

    const Segment version1 =
        middleOf (RidePlanner::build (fiveWords (wordAt (-12.0)), settingsFor (Source::Vocal, 1), {}));
    EXPECT_EQ (version1.cause, 0);
}

TEST (PlannerMoves, AccentByHarderAttack)
{
    // At 6 dB above the neighbours the word is beyond the tolerance, which the cause tests need
    // before they look at the attack.
    Sound hard = wordAt (-14.0);
    hard.crestDb = 11.0; // 5 dB more crest than its neighbours
    const Segment s = middleOf (RidePlanner::build (fiveWords (hard), settingsFor (Source::Vocal, 2), {}));
    EXPECT_EQ (s.cause, 4);
    EXPECT_EQ (s.accent, 1);
    // The share depends on Preserve: 0.3 x (1.2 - 0.8) = 0.12.
    EXPECT_NEAR (s.expression, 0.3 * (1.2 - 0.8), 1e-5);
}

TEST (PlannerMoves, GuitarNoteBelowIsBreathyOrHasNoCause)
{
    // The two words differ only in their share of tone, so the cause has to come from that. Both
    // are 5 dB below; the plain one keeps a lift with no cause, and the breathy one gets the share
    // 0.1.
    Sound plain = wordAt (-25.0, true);
    Sound breathy = plain;
    breathy.toneShare = 0.4;
    const Segment a = middleOf (RidePlanner::build (fiveWords (plain, true), settingsFor (Source::Guitar), {}));
    const Segment b = middleOf (RidePlanner::build (fiveWords (breathy, true), settingsFor (Source::Guitar), {}));
    EXPECT_EQ (a.cause, 0);
    EXPECT_GT (a.suggestedDb, 0.0f);
    EXPECT_EQ (b.cause, 3);
    EXPECT_NEAR (b.expression, 0.1, 1e-6);
}

TEST (PlannerMoves, SynthRepeatingFigureIsLeftAsPlayed)
{
    TakeBuilder b;
    b.rest (300.0);
    // The levels alternate between -20 and -16 dB at an even 260 ms spacing. Each note thus
    // differs from its direct neighbours by 4 dB, yet the pattern repeats, and so all eight get
    // cause 7 instead of being evened out.
    for (int i = 0; i < 8; ++i)
        b.word (200.0, i % 2 ? -16.0 : -20.0).rest (60.0);
    b.rest (300.0);
    const Plan p = RidePlanner::build (b.take(), settingsFor (Source::Synth), {});
    ASSERT_EQ (p.segments.size(), 8u);
    for (const auto& s : p.segments)
    {
        EXPECT_EQ (s.cause, 7);
        EXPECT_NEAR (s.expression, 0.05, 1e-6);
    }
}

TEST (PlannerMoves, HeldPeakOfThePhraseKeepsItsLevelByCharacter)
{
    struct Case
    {
        int character;
        double share;
    };
    // Polished gives 0.06, character 2 gives 0.06 + 0.329 = 0.389, and character 0 gives about
    // 0.06 x 0.4 = 0.024, as the fourth power of 0.06 is close to nothing.
    for (const Case c : { Case { 1, 0.06 }, Case { 2, 0.06 + 0.35 * 0.94 }, Case { 0, 0.06 * (0.4 + 0.6 * std::pow (0.06, 4)) } })
    {
        TakeBuilder b;
        b.rest (300.0);
        for (int i = 0; i < 4; ++i)
            b.sound (wordAt (-20.0)).rest (60.0);
        Sound held = wordAt (-16.0);
        held.ms = 1500.0;
        b.sound (held).rest (400.0);
        const Plan p = RidePlanner::build (b.take(), settingsFor (Source::Vocal, 2, c.character), {});
        // The held note is the fifth sound, so its first piece is at index 4. At 1.5 s it is split
        // further, which is why the last segment is one of its continuations.
        const Segment& peak = p.segments.at (4);
        EXPECT_EQ (peak.cause, 8);
        EXPECT_NEAR (peak.expression, c.share, 1e-4) << "character " << c.character;
        EXPECT_EQ (p.segments.back().cause, 8); // its continuations carry the cause
    }
}

TEST (PlannerMoves, NaturalWithholdsUnclearCorrections)
{
    // Two short quiet words side by side: each has a like neighbour (near 0.4) and 120 ms (0.75):
    // confidence 0.3. Natural's tolerance is 3 dB.
    TakeBuilder b;
    b.rest (300.0);
    for (int i = 0; i < 6; ++i)
    {
        // The quiet words stand at indices 2 and 3 with two normal words on each side, so the
        // median of their neighbours stays at -20 dB although each has one quiet neighbour.
        if (i == 2 || i == 3)
            b.sound ([] { Sound s = wordAt (-26.0); s.ms = 100.0; return s; }());
        else
            b.sound (wordAt (-20.0));
        b.rest (60.0);
    }
    b.rest (300.0);

    const Plan v2 = RidePlanner::build (b.take(), settingsFor (Source::Vocal, 2, 0), {});
    const Segment& s = v2.segments.at (2);
    ASSERT_NEAR (s.confidence, 0.3, 1e-4);
    EXPECT_EQ (s.cause, 6); // part of a build-up or fade
    // The word is 6 dB below, and Natural's tolerance takes 3 of that: 3.0 x confidence 0.3 x Ride
    // 0.55 = 0.495 dB. Planner 2 applies a fifth, 0.099 dB, and reports the other 0.396 dB as
    // withheld; the two always add up to the full move.
    const double full = 3.0 * 0.3 * 0.55;
    EXPECT_NEAR (s.suggestedDb, 0.2 * full, 1e-4);
    EXPECT_NEAR (s.withheldDb, 0.8 * full, 1e-4);

    // Planner 1 has no partial move: for the same word the whole 0.495 dB is withheld.
    const Plan v1 = RidePlanner::build (b.take(), settingsFor (Source::Vocal, 1, 0), {});
    EXPECT_EQ (v1.segments.at (2).suggestedDb, 0.0f);
    EXPECT_NEAR (v1.segments.at (2).withheldDb, full, 1e-4);

    const Plan polished = RidePlanner::build (b.take(), settingsFor (Source::Vocal, 2, 1), {});
    EXPECT_EQ (polished.segments.at (2).withheldDb, 0.0f);
}

// Units of one phrase as the cause stage sees them, one segment per unit, each `hops` long.
struct CauseCase
{
    planner::Tuning tuning;
    planner::PhraseWork phrase;
    Plan plan;

    CauseCase (Source source, int version, int character = 1)
    {
        // A hop of 480 samples at 48 kHz is 10 ms, so the hop counts given to add() are tens of
        // milliseconds: 30 hops are a 300 ms word.
        tuning = planner::makeTuning (settingsFor (source, version, character), 48000.0, 480);
        // The plan needs its phrase entry before the stages run; tests also set the weight on it
        // directly.
        plan.phrases.resize (1);
    }

    // Appends a unit together with its one segment, so both have the same index. The defaults give
    // it the same tone and crest as its neighbours and a hard start, so a test sets only what it
    // is about. The returned reference points into a vector and is valid only until the next call,
    // which may move the units.
    planner::Unit& add (double levelDb, double vs, std::uint64_t hops = 30, bool consonant = false, std::uint64_t gap = 0)
    {
        // A unit starts where the one before it ends, plus the gap. The first always starts at 0,
        // and a gap passed for it has no effect.
        const std::uint64_t from = phrase.units.empty() ? 0 : phrase.units.back().ranges.back().second + gap;
        planner::Unit u;
        u.levelDb = (float) levelDb;
        u.vsNeighboursDb = (float) vs;
        // Kept consistent with the other two values: a level of -26 that is 6 dB below its
        // neighbours gives a median of -20.
        u.neighbourMedianDb = (float) (levelDb - vs);
        u.isConsonant = consonant ? 1 : 0;
        u.hardStart = 1;
        u.ranges = { { from, from + hops } };
        u.body.levelDb = (float) levelDb;
        u.body.crestDb = 6.0f;
        u.body.tone = 0.05f;
        u.neighbourTone = 0.05f;
        u.neighbourCrestDb = 6.0f;
        Segment seg;
        seg.start = (std::int64_t) from;
        seg.end = (std::int64_t) (from + hops);
        seg.levelDb = (float) levelDb;
        seg.role = consonant ? 3 : 0;
        plan.segments.push_back (seg);
        // This has to come before the unit is appended: the size is then the index the new unit is
        // about to get. Afterwards it would point one past it.
        phrase.unitOf.push_back (phrase.units.size());
        phrase.units.push_back (u);
        phrase.segmentCount = phrase.units.size();
        return phrase.units.back();
    }

    // The cause stage writes to both sides: causes go into the plan's segments, while the
    // expression shares and the peak factor are left in the phrase. Tests therefore read the plan
    // returned here and the phrase member.
    const Plan& run()
    {
        planner::findCauses (phrase, tuning, plan);
        return plan;
    }
};

TEST (PlannerMoves, CausesByLevelToneAttackAndPresence)
{
    // Vocal, Polished, Preserve 0.8: tolerance 2.5 dB, accent share 0.12, emphasis keep 0.7.
    struct Case
    {
        const char* what;
        Source source;
        int version;
        double vs;
        bool hardStart;
        double crestRise;
        double tone;              // the unit's, its neighbours' stay at 0.05
        bool presenceComparable;
        double presenceVs;
        int cause;
        double share;
    };
    const double emphasis8 = 1.0 - (1.0 - 1.0 / 3.0) * 0.7;
    // Several rows sit on a limit: exactly 2.5 dB is still within the tolerance, even with 9 dB
    // more crest; exactly 12 dB is no longer emphasis; a tone of 0.25 counts as whispered and 0.24
    // does not. For a word 8 dB above, presence of 1.5 dB means the same tone, 4 dB leaves it
    // emphasis and 6.8 dB makes it a brighter tone.
    const Case cases[] = {
        { "emphasis, presence not comparable", Source::Vocal, 2, 8.0, true, 0.0, 0.05, false, 0.0, 9, emphasis8 },
        { "emphasis, presence 4 dB above theirs", Source::Vocal, 2, 8.0, true, 0.0, 0.05, true, 4.0, 9, emphasis8 },
        { "same tone above", Source::Vocal, 2, 8.0, true, 0.0, 0.05, true, 1.5, 5, 1.0 },
        { "brighter tone", Source::Vocal, 2, 8.0, true, 0.0, 0.05, true, 6.8, 4, 0.12 },
        { "harder attack", Source::Vocal, 2, 8.0, true, 4.0, 0.05, true, 4.0, 4, 0.12 },
        { "12 dB above: no emphasis", Source::Vocal, 2, 12.0, true, 0.0, 0.05, false, 0.0, 0, 1.0 },
        { "soft start: no emphasis", Source::Vocal, 2, 8.0, false, 0.0, 0.05, false, 0.0, 0, 1.0 },
        { "planner 1: no emphasis", Source::Vocal, 1, 8.0, true, 0.0, 0.05, false, 0.0, 0, 1.0 },
        { "General: no emphasis", Source::General, 2, 8.0, true, 0.0, 0.05, false, 0.0, 0, 1.0 },
        { "within the tolerance", Source::Vocal, 2, 2.5, true, 9.0, 0.05, true, 0.0, 0, 1.0 },
        { "whispered", Source::Vocal, 2, -6.0, true, 0.0, 0.25, true, 0.0, 3, 0.1 },
        { "not breathy enough", Source::Vocal, 2, -6.0, true, 0.0, 0.24, false, 0.0, 0, 1.0 },
        { "darker tone", Source::Vocal, 2, -6.0, true, 0.0, 0.05, true, -6.2, 2, 0.5 },
        { "same tone below", Source::Vocal, 2, -6.0, true, 0.0, 0.05, true, -1.5, 1, 1.0 },
        { "another tone below", Source::Vocal, 2, -6.0, true, 0.0, 0.05, true, 3.0, 0, 1.0 },
        { "Guitar has no presence tests", Source::Guitar, 4, -5.0, true, 0.0, 0.05, true, 0.0, 0, 1.0 },
        { "Guitar, breathy", Source::Guitar, 4, -5.0, true, 0.0, 0.4, true, 0.0, 3, 0.1 },
    };
    for (const Case& c : cases)
    {
        // A new case for each row, because the stage writes its results into the phrase and the
        // plan.
        CauseCase cc (c.source, c.version);
        for (int i = 0; i < 5; ++i)
        {
            planner::Unit& u = cc.add (i == 2 ? -20.0 + c.vs : -20.0, i == 2 ? c.vs : 0.0);
            // The four neighbours stay as add() made them. The changes below go through the
            // reference before the next add() can invalidate it.
            if (i != 2)
                continue;
            u.hardStart = c.hardStart ? 1 : 0;
            u.body.crestDb = (float) (6.0 + c.crestRise);
            u.body.tone = (float) c.tone;
            u.presenceComparable = c.presenceComparable ? 1 : 0;
            u.presenceVsNeighboursDb = (float) c.presenceVs;
        }
        const Plan& p = cc.run();
        EXPECT_EQ (p.segments[2].cause, c.cause) << c.what;
        EXPECT_NEAR (cc.phrase.units[2].expression, c.share, 1e-5) << c.what;
        // The accent flag goes with cause 4 alone, whether a brighter tone or a harder attack led
        // to it; emphasis does not set it.
        EXPECT_EQ (p.segments[2].accent, c.cause == 4 ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ (p.segments[2].vsNeighboursDb, (float) c.vs);
        EXPECT_EQ (cc.phrase.peakFactor, 1.0) << c.what; // 300 ms is too short to be held
    }
}

TEST (PlannerMoves, HeldPeakFactorScalesThePhrasesCutsByCharacter)
{
    // A held note of 1.5 s at the phrase's top level, 4 dB above its neighbours, last in its phrase,
    // presence not comparable, Preserve 0.8: score 1, share 0.06.
    struct Case
    {
        int character;
        double factor;
    };
    for (const Case c : { Case { 1, 0.06 }, Case { 2, 0.06 + 0.35 * 0.94 }, Case { 0, 0.06 * (0.4 + 0.6 * std::pow (0.06, 4)) } })
    {
        CauseCase cc (Source::Vocal, 2, c.character);
        for (int i = 0; i < 4; ++i)
            cc.add (-20.0, 0.0);
        // 150 hops are 1.5 s, at -16 dB the highest level in the phrase.
        cc.add (-16.0, 4.0, 150);
        cc.run();
        EXPECT_EQ (cc.phrase.units[4].cause, 8);
        // The unit's own share is 0.06 for every character; only the factor for the phrase's other
        // cuts depends on the character. The two must not be mixed up, although they are equal for
        // Polished.
        EXPECT_NEAR (cc.phrase.units[4].expression, 0.06, 1e-6);
        EXPECT_NEAR (cc.phrase.peakFactor, c.factor, 1e-6) << "character " << c.character;
        // Checks the formulas of the table against plain numbers, so a slip in writing them down
        // does not go unnoticed.
        EXPECT_NEAR (c.factor, c.character == 2 ? 0.389 : (c.character == 0 ? 0.024 : 0.06), 1e-3);
    }

    // A word after it: score 0.7. Planner 1 and other Sources find no held peak.
    CauseCase followed (Source::Vocal, 2);
    for (int i = 0; i < 4; ++i)
        followed.add (-20.0, 0.0);
    followed.add (-16.0, 4.0, 150);
    // With a word after it the held note is no longer last in its phrase, which lowers the score
    // from 1 to 0.7 and leaves a share of 1 - 0.658 = 0.342.
    followed.add (-20.0, 0.0);
    followed.run();
    EXPECT_NEAR (followed.phrase.units[4].expression, 1.0 - 0.7 * 0.94, 1e-6);
    EXPECT_NEAR (followed.phrase.peakFactor, 1.0 - 0.7 * 0.94, 1e-6);
    for (const Source source : { Source::General, Source::Guitar })
    {
        CauseCase other (source, 2);
        for (int i = 0; i < 4; ++i)
            other.add (-20.0, 0.0);
        other.add (-16.0, 4.0, 150);
        other.run();
        // Without a held peak the factor has to stay exactly 1.0, so the cuts of the phrase are
        // not scaled.
        EXPECT_NE (other.phrase.units[4].cause, 8);
        EXPECT_EQ (other.phrase.peakFactor, 1.0);
    }
}

TEST (PlannerMoves, ConsonantsRightAfterAHeldNoteLengthenItsHold)
{
    // 800 ms of held note and two consonants of 250 ms after it at nearly its level. Each consonant
    // may start one hop after the one before it ends; a wider gap, or one more than 6 dB below the
    // held note, ends the tail. The hold reaches 1 at 1200 ms.
    auto share = [] (double ms) { return 1.0 - std::clamp ((ms - 350.0) / 850.0, 0.0, 1.0) * 0.94; };
    struct Case
    {
        const char* what;
        std::uint64_t gap;
        double secondLevel;
        double share;
    };
    // With both consonants the hold is 1300 ms, past the upper limit, so the share is 0.06. Two
    // hops of gap already stop at the first consonant: 800 ms gives 450 / 850 = 0.529 and a share
    // of about 0.502. At -22.5 dB the second is 6.5 dB below the held note, so only the first
    // counts: 1050 ms and about 0.226.
    const Case cases[] = {
        { "touching", 0, -20.0, share (1300.0) },
        { "one hop apart", 1, -20.0, share (1300.0) },
        { "two hops apart", 2, -20.0, share (800.0) },
        { "second consonant too quiet", 0, -22.5, share (1050.0) },
    };
    for (const Case& c : cases)
    {
        CauseCase cc (Source::Vocal, 2);
        for (int i = 0; i < 4; ++i)
            cc.add (-20.0, 0.0);
        // 80 hops are the 800 ms of the held note, and 25 hops each consonant's 250 ms. The same
        // gap goes before both consonants.
        cc.add (-16.0, 4.0, 80);
        cc.add (-20.0, -1.0, 25, true, c.gap);
        cc.add (c.secondLevel, -1.0, 25, true, c.gap);
        cc.run();
        EXPECT_EQ (cc.phrase.units[4].cause, 8) << c.what;
        EXPECT_NEAR (cc.phrase.units[4].expression, c.share, 1e-5) << c.what;
    }
}

TEST (PlannerMoves, NeighboursOfLikeLevelOrATrendLowerTheConfidence)
{
    // The unit under test (x = -6 dB unless stated) and its non-consonant neighbours in the phrase,
    // each given as {level, vs-neighbours}; a consonant between them is never a neighbour.
    struct Near
    {
        double level, vs;
    };
    struct Case
    {
        const char* what;
        std::vector<Near> before, after;
        double x;
        double confidence;
        int cause;
    };
    const double L = -26.0;
    // Where several signs meet, the lowest confidence holds: falling in steps gives 0.5, but with
    // a like word after it 0.4. A single neighbour off in the same way counts from half the
    // distance: -3.0 against -6.0 lowers it to 0.6, and -2.9 does not. Cause 6 also needs a
    // difference beyond the tolerance, so the row at -2.0 has confidence 0.4 and no cause.
    const Case cases[] = {
        { "alone", {}, {}, -6.0, 1.0, 0 },
        { "a like word before", { { -25.0, -4.0 } }, { { -18.0, 2.0 } }, -6.0, 0.4, 6 },
        { "a like word after", { { -18.0, 2.0 } }, { { -27.5, -3.0 } }, -6.0, 0.4, 6 },
        { "falling in steps", { { -20.0, 2.0 } }, { { -30.0, 2.0 } }, -6.0, 0.5, 6 },
        { "falling in steps, like word after", { { -20.0, 2.0 } }, { { -27.0, -3.0 } }, -6.0, 0.4, 6 },
        { "one side only, same way", { { -20.0, -3.0 } }, {}, -6.0, 0.6, 0 },
        { "one side only, other way", {}, { { -20.0, 3.0 } }, -6.0, 1.0, 0 },
        { "one side only, less than half as far", { { -20.0, -2.9 } }, {}, -6.0, 1.0, 0 },
        { "one side only, like word", {}, { { -25.0, -3.0 } }, -6.0, 0.4, 6 },
        { "like word within the tolerance", { { -25.0, -2.0 } }, {}, -2.0, 0.4, 0 },
        { "no difference at all", { { -25.0, 0.0 } }, { { -30.0, 0.0 } }, 0.0, 1.0, 0 },
    };
    for (const Case& c : cases)
    {
        CauseCase cc (Source::Vocal, 2);
        for (const Near& n : c.before)
            cc.add (n.level, n.vs);
        // Far quieter and only 60 ms long. If it were taken as the neighbour, it would stand in
        // front of the word meant to be there and change the rows with something before the unit,
        // and "alone" would no longer be alone.
        cc.add (-40.0, -10.0, 6, true); // a consonant right before it
        // Taken before the unit is added, so it is the index of the unit under test; the number of
        // units in front differs from row to row.
        const std::size_t at = cc.phrase.units.size();
        cc.add (L, c.x);
        for (const Near& n : c.after)
            cc.add (n.level, n.vs);
        cc.run();
        planner::Work work;
        // A gate this low keeps the level of the unit from lowering the confidence, so only the
        // neighbours can.
        work.gate = -100.0;
        cc.plan.hop = 480;
        cc.plan.sampleRate = 48000.0;
        // The move stage works on what the cause stage left in the phrase and the plan, so it has
        // to run second.
        planner::suggestMoves (cc.phrase, cc.tuning, work, {}, cc.plan);
        const Segment& s = cc.plan.segments[at];
        EXPECT_NEAR (s.confidence, c.confidence, 1e-6) << c.what;
        EXPECT_EQ (s.cause, c.cause) << c.what;
    }
}

TEST (PlannerMoves, NaturalWithholdsTheUnclearPartOfWordAndPhraseMoves)
{
    // Natural, Vocal, Preserve 0.8: tolerance 3 dB. A word alone in its phrase, 6 dB below its
    // neighbours' median, with clarity 0.3 (its level 3.6 dB above the gate - 6), in a phrase of
    // weight 0.4 whose surroundings stand 4 dB low: word move 3 x 0.3 x 0.55 = 0.495 dB, phrase move
    // 1 x 0.6 x 0.6 x 0.55 x 0.4 = 0.0792 dB.
    struct Case
    {
        int version;
        double suggested, withheld;
        int kind;
        const char* text;
    };
    // Together the two moves are 0.495 + 0.0792 = 0.5742 dB, the "0.6 dB" of both texts. Planner 1
    // withholds all of it. Planner 2 applies 0.2 of the word move and 0.6 of the phrase move,
    // 0.099 + 0.0475 = 0.1465 dB, shown as 0.1, and withholds the remaining 0.4277 dB.
    const Case cases[] = {
        { 1, 0.0, 0.495 + 0.0792, 0,
          "Word 6.0 dB below its neighbours - left alone: not a clear slip, and Natural only corrects clear ones (a sure lift would be 0.6 dB)" },
        { 2, 0.2 * 0.495 + 0.6 * 0.0792, 0.8 * 0.495 + 0.4 * 0.0792, 1,
          "Word 6.0 dB below its neighbours - not a clear slip, so Natural rides it only partly (lift 0.1 dB of a sure 0.6 dB)" },
    };
    for (const Case& c : cases)
    {
        CauseCase cc (Source::Vocal, c.version, 0);
        cc.add (-26.0, -6.0);
        cc.plan.phrases[0].weight = 0.4f;
        cc.plan.segments[0].vsNeighboursDb = -6.0f;
        cc.plan.segments[0].contextDb = -4.0f;
        cc.plan.hop = 480;
        cc.plan.sampleRate = 48000.0;
        cc.run();
        planner::Work work;
        // The gate comes to -23.6 dB, and 6 dB under it is -29.6. The word at -26 is 3.6 dB above
        // that, which gives the clarity of 0.3.
        work.gate = -26.0 + 6.0 - 3.6;
        planner::suggestMoves (cc.phrase, cc.tuning, work, {}, cc.plan);
        const Segment& s = cc.plan.segments[0];
        EXPECT_NEAR (s.confidence, 0.3, 1e-6);
        EXPECT_NEAR (s.suggestedDb, c.suggested, 1e-5) << c.version;
        EXPECT_NEAR (s.withheldDb, c.withheld, 1e-5) << c.version;
        EXPECT_EQ (s.kind, c.kind) << c.version;
        EXPECT_EQ (RidePlanner::describe (s, Source::Vocal, true), c.text);
    }

    // Polished applies both in full and withholds nothing.
    CauseCase polished (Source::Vocal, 2, 1);
    polished.add (-26.0, -6.0);
    polished.plan.phrases[0].weight = 0.4f;
    polished.plan.segments[0].contextDb = -4.0f;
    polished.plan.hop = 480;
    polished.run();
    planner::Work work;
    work.gate = -26.0 + 6.0 - 3.6;
    planner::suggestMoves (polished.phrase, polished.tuning, work, {}, polished.plan);
    EXPECT_EQ (polished.plan.segments[0].withheldDb, 0.0f);
    // Polished has a tolerance of 2.5 dB, so the word move alone is 3.5 x 0.3 x 0.55 = 0.5775 dB.
    // The low confidence still makes the move smaller, but nothing more is held back.
    EXPECT_GT (polished.plan.segments[0].suggestedDb, 0.3f);
}

// Two phrases 600 ms apart, the second 8 dB quieter with one word 6 dB below the others.
AnalysisData twoPhrases()
{
    TakeBuilder b;
    b.rest (300.0);
    for (int i = 0; i < 4; ++i)
        b.word (300.0, -20.0).rest (60.0);
    b.rest (600.0);
    for (int i = 0; i < 4; ++i)
        b.word (300.0, i == 1 ? -34.0 : -28.0).rest (60.0);
    b.rest (300.0);
    return b.take();
}

TEST (PlannerMoves, ProtectRemovesTheWordMoveButKeepsThePhraseMove)
{
    const AnalysisData take = twoPhrases();
    const Settings settings = settingsFor (Source::Vocal, 2);
    const Plan open = RidePlanner::build (take, settings, {});
    ASSERT_EQ (open.phrases.size(), 2u);
    ASSERT_EQ (open.segments.size(), 8u);
    // The first word of the quiet phrase is level with most of its phrase, so its move is the
    // phrase move alone, kind 2. That makes it the measure for what the protected word should
    // keep.
    const Segment& phraseMate = open.segments[4];
    EXPECT_EQ (phraseMate.kind, 2);
    EXPECT_GT (phraseMate.suggestedDb, 0.5f);
    EXPECT_GT (open.segments[5].suggestedDb, phraseMate.suggestedDb);

    UserEdits edits;
    // The start is in hops and the mark in samples. The mark covers only 100 samples inside the
    // word, yet the whole segment counts as protected.
    const std::int64_t at = open.segments[5].start * take.hop;
    edits.protects.push_back ({ at + 100, at + 200, false });
    const Plan guarded = RidePlanner::build (take, settings, edits);
    EXPECT_EQ (guarded.segments[5].isProtected, 1);
    EXPECT_EQ (guarded.segments[5].kind, 2);
    EXPECT_FLOAT_EQ (guarded.segments[5].suggestedDb, phraseMate.suggestedDb);

    // A mark waiting for review protects nothing.
    edits.protects[0].review = true;
    const Plan review = RidePlanner::build (take, settings, edits);
    EXPECT_EQ (review.segments[5].isProtected, 0);
    EXPECT_FLOAT_EQ (review.segments[5].suggestedDb, open.segments[5].suggestedDb);
}

TEST (PlannerMoves, DecisionsSetTheAmount)
{
    const AnalysisData take = fiveWords (wordAt (-26.0));
    const Settings settings = settingsFor (Source::Vocal, 2);
    // Decisions are keyed by the start of the segment in hops, read here from a plan without
    // decisions. Decisions do not move the segments, so the key fits in the later builds too.
    const std::int64_t start = middleOf (RidePlanner::build (take, settings, {})).start;
    struct Case
    {
        Decision decision;
        bool withAmount;
        float custom;
        float amount;
    };
    // A custom amount is limited to 0 to 1, so 1.7 becomes 1.0 and -2 becomes 0. A missing amount
    // and NaN both count as the full move. Reduce halves the move: 1.925 dB is applied as 0.9625.
    const Case cases[] = {
        { decisionKeep, false, 0.f, 1.0f },  { decisionReduce, false, 0.f, 0.5f }, { decisionReject, false, 0.f, 0.0f },
        { decisionCustom, true, 0.375f, 0.375f }, { decisionCustom, true, 1.7f, 1.0f }, { decisionCustom, true, -2.f, 0.0f },
        { decisionCustom, false, 0.f, 1.0f }, { decisionCustom, true, NAN, 1.0f },
    };
    for (const Case& c : cases)
    {
        UserEdits edits;
        edits.decisions[start] = c.decision;
        // Writes the entry only on request, because a custom decision with no entry at all is a
        // case of its own.
        if (c.withAmount)
            edits.amounts[start] = c.custom;
        const Segment s = middleOf (RidePlanner::build (take, settings, edits));
        EXPECT_EQ (s.decision, c.decision);
        EXPECT_FLOAT_EQ (s.amount, c.amount) << c.decision << " " << c.custom;
        EXPECT_FLOAT_EQ (s.appliedDb, s.suggestedDb * c.amount);
        EXPECT_NEAR (s.suggestedDb, 1.925, 1e-4); // a decision never changes the suggestion
    }
}

TEST (PlannerMoves, FadeOutFollowsARejectedWord)
{
    TakeBuilder b;
    b.rest (300.0);
    for (int i = 0; i < 3; ++i)
        b.word (300.0, -20.0).rest (60.0);
    Sound fade = wordAt (-10.0);
    fade.ms = 1000.0;
    // The note falls from -10 to -30 dB over a second, which gives two segments at the end of the
    // plan: the loud word and its fade-out with role 2.
    fade.endLevelDb = -30.0;
    b.sound (fade).rest (400.0);
    const Settings settings = settingsFor (Source::Vocal, 3);
    const Plan open = RidePlanner::build (b.take(), settings, {});
    ASSERT_GE (open.segments.size(), 5u);
    const Segment& fadeOut = open.segments.back();
    const Segment& word = open.segments[open.segments.size() - 2];
    ASSERT_EQ (fadeOut.role, 2);
    ASSERT_LT (word.suggestedDb, 0.0f);
    // The fade-out takes exactly the cut of its word, so no step in gain arises where they meet.
    // Its kind stays 0 because the move is not its own.
    EXPECT_EQ (fadeOut.suggestedDb, word.suggestedDb);
    EXPECT_EQ (fadeOut.kind, 0);

    UserEdits edits;
    // Only the word gets a decision. The fade-out takes over the amount of 0 and is not applied,
    // but its suggestion stays and its decision stays 0, since nobody decided on the fade-out
    // itself.
    edits.decisions[word.start] = decisionReject;
    const Plan rejected = RidePlanner::build (b.take(), settings, edits);
    EXPECT_EQ (rejected.segments.back().suggestedDb, word.suggestedDb);
    EXPECT_EQ (rejected.segments.back().amount, 0.0f);
    EXPECT_EQ (rejected.segments.back().appliedDb, 0.0f);
    EXPECT_EQ (rejected.segments.back().decision, 0);
    EXPECT_EQ (RidePlanner::describe (rejected.segments.back(), Source::Vocal, true),
               "Fade-out - follows its note, never lifted");
}

// A word and its held continuation as the move stage sees them: one unit, no neighbours, clear
// confidence. The word's own move is a 2 dB lift and the held note's a 1 dB lift.
struct HeldNoteCase
{
    planner::Tuning tuning;
    planner::Work work;
    planner::PhraseWork phrase;
    Plan plan;

    HeldNoteCase (Source source, float heldPeakDb)
    {
        tuning = planner::makeTuning (settingsFor (source, 2), 48000.0, 480);
        work.gate = -100.0;
        plan.hop = 480;
        plan.sampleRate = 48000.0;
        plan.phrases.resize (1);
        // The gain per decibel of excess, negative since a word below its neighbours is lifted.
        // The line after it solves the move formula for the distance: with a note gain of 1, Ride
        // 0.55 and a tolerance of 2.5, a 2 dB lift needs 2 / -0.55 - 2.5 = -6.14 dB. The wanted
        // lifts thus hold for each Source, whatever its tuning.
        const double A = -1.0 * tuning.strategy.noteGain * tuning.ride;
        auto vsFor = [&] (double lift) { return (float) (lift / A - tuning.tolerance); };
        Segment word;
        word.start = 100;
        word.end = 130;
        word.levelDb = -20.0f;
        word.peakDb = -14.0f;
        word.tone = 0.05f;
        word.hardStart = 1;
        word.vsNeighboursDb = vsFor (2.0);
        // The held note starts as a copy of the word and directly follows it. Only its role, its
        // soft start, its peak and its smaller distance differ, so a different result comes from
        // these.
        Segment held = word;
        held.start = 130;
        held.end = 160;
        held.role = 1;
        held.hardStart = 0;
        held.peakDb = heldPeakDb;
        held.vsNeighboursDb = vsFor (1.0);
        plan.segments = { word, held };

        planner::Unit u;
        u.levelDb = -20.0f;
        u.vsNeighboursDb = word.vsNeighboursDb;
        u.ranges = { { 0, 30 }, { 30, 60 } };
        phrase.units = { u };
        // Both segments belong to the one unit, which is how the move stage knows that the second
        // continues the first.
        phrase.unitOf = { 0, 0 };
        phrase.segmentCount = 2;
    }

    const Plan& run (const UserEdits& edits = {})
    {
        planner::suggestMoves (phrase, tuning, work, edits, plan);
        return plan;
    }
};

// The peak of -14 dB leaves far more room than the 2 dB lift needs, so the headroom plays no part.
// With Vocal the held note gets its own 1 dB; with Guitar it takes the 2 dB of its start, and its
// kind 0 marks a move that is not its own.
TEST (PlannerMoves, HeldNoteTakesItsOwnSmallerLiftOnlyWhereTheSourceAllowsIt)
{
    HeldNoteCase vocal (Source::Vocal, -14.0f);
    const Plan& v = vocal.run();
    EXPECT_NEAR (v.segments[0].suggestedDb, 2.0, 1e-4);
    EXPECT_NEAR (v.segments[1].suggestedDb, 1.0, 1e-4);
    EXPECT_NE (v.segments[1].kind, 0);

    HeldNoteCase guitar (Source::Guitar, -14.0f);
    const Plan& g = guitar.run();
    EXPECT_NEAR (g.segments[0].suggestedDb, 2.0, 1e-4);
    EXPECT_NEAR (g.segments[1].suggestedDb, 2.0, 1e-4);
    EXPECT_EQ (g.segments[1].kind, 0);
    EXPECT_EQ (RidePlanner::describe (g.segments[1], Source::Guitar, true), "Held note - follows its start");
}

TEST (PlannerMoves, HeldNoteLimitedByHeadroomStillFollowsItsStartsDecision)
{
    // The held note follows its start's lift, then its own peak limits it; it is still the start's
    // move, so rejecting the start rejects it too.
    HeldNoteCase guitar (Source::Guitar, -1.5f);
    UserEdits edits;
    // 100 is the start of the word. The held note at 130 gets no decision of its own.
    edits.decisions[100] = decisionReject;
    const Plan& g = guitar.run (edits);
    // From the peak at -1.5 dB up to the ceiling of -0.3 there are 1.2 dB, less than the 2 dB it
    // would take over. The limit gives it a kind of its own, so the kind alone cannot tell whether
    // a held note follows its start.
    EXPECT_NEAR (g.segments[1].suggestedDb, 1.2, 1e-4);
    EXPECT_NE (g.segments[1].kind, 0);
    EXPECT_EQ (g.segments[0].amount, 0.0f);
    EXPECT_EQ (g.segments[1].amount, 0.0f);
    EXPECT_EQ (g.segments[1].appliedDb, 0.0f);
}

TEST (PlannerMoves, HeldNotesFollowTheirStartUnlessTheSourceLetsThemCutDeeper)
{
    // A loud note held for 1.5 s that gets quieter: with Vocal its later pieces may take a deeper cut
    // than its start; with Guitar (no length cut) the note stays one segment.
    TakeBuilder b;
    b.rest (300.0);
    for (int i = 0; i < 3; ++i)
        b.word (300.0, -20.0).rest (60.0);
    // Three words without a rest between them make one sounding note of 1.5 s that is loudest in
    // its middle.
    b.word (500.0, -15.0).word (500.0, -11.0).word (500.0, -15.0).rest (400.0);
    const Plan vocal = RidePlanner::build (b.take(), settingsFor (Source::Vocal, 3), {});
    for (std::size_t i = 1; i < vocal.segments.size(); ++i)
    {
        const Segment& s = vocal.segments[i];
        if (s.role == 1)
        {
            // Cuts are negative, so "at most the one before" means as deep or deeper. Each held
            // piece is compared with the segment right before it, and so along the note none may
            // be cut less than its start; the small margin allows for float rounding.
            EXPECT_LE (s.suggestedDb, vocal.segments[i - 1].suggestedDb + 1e-6f);
        }
    }
}

} // namespace
} // namespace gw
