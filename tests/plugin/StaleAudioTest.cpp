// The processor riding audio after an analysis: the same audio rides on, louder audio is reported,
// moved or replaced audio stops the ride; a new analysis carries Protect marks and decisions over.

#include "ListeningTestHarness.h"

#include <gtest/gtest.h>

#include <random>

using gwtest::Rig;

namespace
{
gwtest::PrivateUserFiles privateFiles;

constexpr double rate = 48000.0;
// 10 ms at 48 kHz. Plan segments and decisions are counted in hops, Protect marks and locks in
// samples, so a shift of 60 hops is 28800 samples.
constexpr int hop = 480;

/** A sung-like part that never repeats itself: words of 0.15 to 0.5 s at uneven levels with
    pauses of 0.05 to 0.25 s, a 220 Hz tone with a little air at 5 kHz. Silent before 0. */
struct Part
{
    // The same seed gives the same words within a run, so a part can be played again exactly. The
    // default of 14 s outlasts the longest play here, 12.6 s, so a part doesn't run out before a
    // test does.
    explicit Part (unsigned seed, double seconds = 14.0)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> len (0.15, 0.5), gap (0.05, 0.25), amp (0.03, 0.4);
        for (double t = 0.1; t < seconds;)
        {
            Word w;
            w.start = (std::int64_t) (t * rate);
            w.end = w.start + (std::int64_t) (len (rng) * rate);
            w.amplitude = (float) amp (rng);
            words.push_back (w);
            // The next word is placed from this one's end plus a pause, so words are sorted and
            // don't overlap, which the binary search in operator() relies on.
            t = (double) w.end / rate + gap (rng);
        }
    }

    float operator() (std::int64_t p) const
    {
        if (p < 0)
            return 0.0f;
        // Finds the first word that starts after p, so the one before it is the only word that can
        // hold p. With the first word at sample 4800, p = 4799 gives begin() and silence, p = 4800
        // gives that word. A word's end is exclusive.
        const auto it = std::upper_bound (words.begin(), words.end(), p, [] (std::int64_t x, const Word& w) { return x < w.start; });
        if (it == words.begin() || p >= std::prev (it)->end)
            return 0.0f;
        // The phase runs on the part's own time, not from each word's start, so the value depends
        // on p alone, however the playback is cut into blocks.
        const double t = (double) p / rate;
        return std::prev (it)->amplitude
             * (float) (std::sin (2.0 * M_PI * 220.0 * t) + 0.1 * std::sin (2.0 * M_PI * 5000.0 * t));
    }

    struct Word
    {
        std::int64_t start, end;
        float amplitude;
    };
    std::vector<Word> words;
};

// The returned function refers to the part, which must outlive it; the gain is copied. 0 dB gives
// a factor of exactly 1, 7 dB about 2.24 and 13 dB about 4.47.
std::function<float (std::int64_t)> louder (const Part& part, double db)
{
    const auto g = (float) std::pow (10.0, db / 20.0);
    return [&part, g] (std::int64_t p) { return g * part (p); };
}

// Positive samples move the part later: with 480, position 480 plays what was at 0, and earlier
// positions ask for negative ones, which are silent. The part must outlive the returned function.
std::function<float (std::int64_t)> movedBy (const Part& part, std::int64_t samples)
{
    return [&part, samples] (std::int64_t p) { return part (p - samples); };
}

/** Plays from 0 with the tick running, as a host does; returns the first channel's output. */
std::vector<float> playWithTicks (Rig& rig, const std::function<float (std::int64_t)>& signal, double seconds)
{
    // Starting at 0 makes an index into the returned output equal to the timeline position, as
    // largestRideDifference needs.
    rig.head.position = 0;
    std::vector<float> out;
    // Adding 0.1 repeatedly can end a hair below the target; without the 1e-9 that would play one
    // block too many. 12.0 s takes 120 steps.
    for (double played = 0.0; played < seconds - 1e-9; played += 0.1)
    {
        const auto block = rig.play (0.1, signal);
        out.insert (out.end(), block.begin(), block.end());
        rig.tick();
    }
    return out;
}

// Leaves the rig with a finished take and status 4, the riding state the tests start from. It must
// return void because of the ASSERTs.
void analyse (Rig& rig, const std::function<float (std::int64_t)>& signal, double seconds)
{
    rig.proc->pressAnalyze();
    playWithTicks (rig, signal, seconds);
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    ASSERT_EQ (rig.proc->status.load(), 4);
}

/** Largest |output - input| over a stretch of samples. */
float largestRideDifference (const std::vector<float>& out, const std::function<float (std::int64_t)>& in, std::int64_t from,
                             std::int64_t to)
{
    float d = 0.0f;
    // Position p is used both as index and as input position, so from must not be negative. An
    // empty stretch gives 0.
    for (auto p = from; p < to && p < (std::int64_t) out.size(); ++p)
        d = std::max (d, std::abs (out[(std::size_t) p] - in (p)));
    return d;
}

TEST (StaleAudio, TheRideFollowsTheAudioUnderTheTake)
{
    const Part part (1), otherPart (2);
    struct Case
    {
        const char* what;
        std::function<float (std::int64_t)> audio;
        // A mismatch outranks a level change: 13 dB sets both here, but the level flag is checked
        // only where the audio still matches.
        bool levelChanged, noLongerMatches;
    };
    const std::vector<Case> cases {
        { "the same audio", louder (part, 0.0), false, false },
        { "7 dB louder", louder (part, 7.0), true, false },
        { "13 dB louder", louder (part, 13.0), true, true },
        { "moved by 0.37 s", movedBy (part, (std::int64_t) (0.37 * rate)), false, true },
        { "replaced", louder (otherPart, 0.0), false, true },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, since a mismatch flag would stick and carry into the next
        // one.
        Rig rig (rate);
        auto& p = *rig.proc;
        analyse (rig, part, 12.0);
        const auto out = playWithTicks (rig, c.audio, 12.0);

        EXPECT_EQ (p.engine.audioNoLongerMatches(), c.noLongerMatches) << c.what;
        if (! c.noLongerMatches)
        {
            EXPECT_EQ (p.engine.inputLevelChanged(), c.levelChanged) << c.what;
        }
        EXPECT_EQ (p.status.load(), c.noLongerMatches ? 5 : 4) << c.what;

        // Only the last of the 12 seconds is compared, which leaves the detection and the fade
        // time to finish.
        const auto lastSecond = (std::int64_t) out.size() - (std::int64_t) rate;
        if (c.noLongerMatches)
        {
            EXPECT_EQ (p.getStatusText(), "Re-analyze needed - audio no longer matches") << c.what;
            // Faded out: neither ride nor aim trim touches the audio any more.
            EXPECT_EQ (largestRideDifference (out, c.audio, lastSecond, (std::int64_t) out.size()), 0.0f) << c.what;
            EXPECT_EQ (p.engine.getRideDb(), 0.0f) << c.what;
        }
        else
        {
            EXPECT_EQ (p.getStatusText(), c.levelChanged ? "Riding - input level changed, consider re-analyzing" : "Riding") << c.what;
            EXPECT_GT (largestRideDifference (out, c.audio, lastSecond, (std::int64_t) out.size()), 1e-3f) << c.what;
        }
    }
}

TEST (StaleAudio, OnlyAPreparationOrANewAnalysisLetsTheRideBackIn)
{
    const Part part (3);
    Rig rig (rate);
    auto& p = *rig.proc;
    analyse (rig, part, 12.0);
    playWithTicks (rig, louder (part, 13.0), 12.0);
    ASSERT_EQ (p.status.load(), 5);

    // The right audio again: the flag is sticky, the ride stays off.
    auto out = playWithTicks (rig, part, 6.0);
    EXPECT_EQ (p.status.load(), 5);
    // An exact zero from the first sample on: the ride had already faded out in the previous pass
    // and doesn't come back with the matching audio.
    EXPECT_EQ (largestRideDifference (out, part, 0, (std::int64_t) out.size()), 0.0f);

    // A preparation clears the flags and the weight; the status waits for the tick.
    p.prepareToPlay (rate, Rig::blockSize);
    EXPECT_FALSE (p.engine.audioNoLongerMatches());
    EXPECT_FALSE (p.engine.inputLevelChanged());
    // Full weight at once, with no fade in.
    EXPECT_EQ (p.engine.guard.rideWeight, 1.0f);
    EXPECT_EQ (p.status.load(), 5);
    rig.tick();
    EXPECT_EQ (p.status.load(), 4);

    out = playWithTicks (rig, part, 6.0);
    EXPECT_EQ (p.status.load(), 4);
    EXPECT_GT (largestRideDifference (out, part, 0, (std::int64_t) out.size()), 1e-3f);

    // A new analysis of the changed audio rides it.
    analyse (rig, louder (part, 13.0), 12.0);
    playWithTicks (rig, louder (part, 13.0), 6.0);
    EXPECT_EQ (p.status.load(), 4);
    EXPECT_FALSE (p.engine.audioNoLongerMatches());
}

// Returns the first move of at least 0.5 dB either way that starts at or after fromHop, or null.
// The pointer goes into the plan, so the plan must be kept alive while it is used. The default of
// -1 excludes nothing for the non-negative fromHop values used here.
const gw::Segment* moveNear (const gw::Plan& plan, std::int64_t fromHop, std::int64_t exceptStart = -1)
{
    for (const auto& s : plan.segments)
        if (s.start >= fromHop && s.start != exceptStart && gw::isMove (s) && std::abs (s.appliedDb) >= 0.5f)
            return &s;
    return nullptr;
}

TEST (StaleAudio, AfterANewAnalysisMarksAndDecisionsFollowMovedAudio)
{
    const Part part (4);
    Rig rig (rate);
    auto& p = *rig.proc;
    analyse (rig, part, 12.0);

    const auto plan = p.loadView()->plan;
    // Hop 300 is 3 s and hop 700 is 7 s. The first move is excluded from the second search because
    // it may itself lie beyond hop 700.
    const auto* first = moveNear (*plan, 300);
    ASSERT_NE (first, nullptr);
    const auto* second = moveNear (*plan, 700, first->start);
    ASSERT_NE (second, nullptr);
    const auto rejected = first->start, custom = second->start;
    p.setDecision (rejected, gw::decisionReject);
    // Copied after setDecision, so that the rejection is part of the edits handed back below.
    auto e = p.edits;
    e.decisions[custom] = gw::decisionCustom;
    e.amounts[custom] = 0.25f;
    p.changeEdits (e, true);
    // The odd 17 samples put the start off the hop grid, to show that a mark keeps its sample
    // offset and isn't rounded to a hop.
    p.addProtect (4 * (std::int64_t) rate + 17, 5 * (std::int64_t) rate);
    p.addLock (9 * (std::int64_t) rate, 10 * (std::int64_t) rate);

    // The part now starts 0.6 s (60 hops) later on the timeline.
    constexpr std::int64_t movedHops = 60;
    // 0.6 s longer than the first take, so the moved part is heard up to the same point.
    analyse (rig, movedBy (part, movedHops * hop), 12.6);

    // The start goes from 192017 to 220817 and the end from 240000 to 268800.
    EXPECT_EQ (p.edits.protects, (std::vector<gw::LockRange> { { 4 * (std::int64_t) rate + 17 + movedHops * hop,
                                                                 5 * (std::int64_t) rate + movedHops * hop, false } }));
    // Unlike Protect marks, locks belong to the timeline and stay where they were.
    EXPECT_EQ (p.edits.locks, (std::vector<gw::LockRange> { { 9 * (std::int64_t) rate, 10 * (std::int64_t) rate } }));
    // Decisions are keyed by a move's starting hop, so they shift by 60, and the custom amount
    // must move to the same new key.
    EXPECT_EQ (p.edits.decisions, (std::map<std::int64_t, gw::Decision> { { rejected + movedHops, gw::decisionReject },
                                                                          { custom + movedHops, gw::decisionCustom } }));
    EXPECT_EQ (p.edits.amounts, (std::map<std::int64_t, float> { { custom + movedHops, 0.25f } }));
    EXPECT_EQ (p.unmatchedDecisions, 0);
    EXPECT_EQ (p.getStatusText(), "Riding");
}

TEST (StaleAudio, AfterANewAnalysisOfOtherAudioTheStatusReportsWhatDidNotCarryOver)
{
    const Part part (5), otherPart (6);
    Rig rig (rate);
    auto& p = *rig.proc;
    analyse (rig, part, 12.0);
    const auto* move = moveNear (*p.loadView()->plan, 300);
    ASSERT_NE (move, nullptr);
    p.setDecision (move->start, gw::decisionReject);
    p.addProtect (4 * (std::int64_t) rate, 5 * (std::int64_t) rate);

    analyse (rig, otherPart, 12.0);
    ASSERT_EQ (p.edits.protects.size(), 1u);
    EXPECT_TRUE (p.edits.protects[0].review);
    // The mark is reported ahead of any unmatched decision, so it has to be cleared before the
    // other message can show.
    EXPECT_EQ (p.getStatusText(), "Riding - 1 Protect mark needs review - switched off until you check it");

    // Once the mark is dealt with, the decision that found no move is reported.
    auto e = p.edits;
    e.protects.clear();
    p.changeEdits (e, true);
    // Both outcomes are accepted, as the other part may happen to have a move that the old
    // decision matches.
    EXPECT_EQ (p.getStatusText(), p.unmatchedDecisions == 1 ? "Riding - 1 earlier decision didn't match the new take" : "Riding");
}
} // namespace
