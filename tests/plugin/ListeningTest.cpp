/*
 * Runs the processor through captures as a host would and checks the status code, the take, the
 * plan and the user's marks along the way. A press of Analyze arms a capture; blocks played by the
 * rig lead to frames in the engine's ring, and the message thread's tick drains them into the
 * take. Three stopped ticks, fifteen ticks without a block, or a second press finish the capture,
 * and a take with frames then gets a plan and a curve. Several tests skip the audio and write
 * frames, flags or status codes straight into the processor's members. Blocks and ticks are called
 * in turn from the test itself, so their order in a test matters.
 */
#include "ListeningTestHarness.h"
#include "tests/support/PlatformWordsCases.h"

#include <gtest/gtest.h>

#include <limits>

using gwtest::Rig;

namespace
{
// With the default 0.35 s tone and 0.12 s pause a word takes 0.47 s, so the eight words repeat
// after 3.76 s. Two seconds reach into the fifth word; four seconds hear them all.
const std::vector<float> unevenWords { 0.3f, 0.08f, 0.25f, 0.35f, 0.05f, 0.3f, 0.2f, 0.4f };

// Analyze, play the words, stop, tick until the analysis finished by itself.
int analyseWords (Rig& rig, double seconds, const std::vector<float>& amplitudes = unevenWords)
{
    rig.proc->pressAnalyze();
    // Rewinding makes a repeated analysis cover the same hops with the same words, which the tests
    // that carry decisions over rely on.
    rig.head.position = 0;
    // Ticking after every 0.1 s drains about ten frames at a time, as a running host would,
    // instead of leaving the whole take waiting in the ring.
    for (double played = 0.0; played < seconds; played += 0.1)
    {
        rig.play (0.1, gwtest::words (amplitudes, rig.rate));
        rig.tick();
    }
    // Callers expect 3, the number of stopped ticks that ends a capture; -1 means it was still
    // listening at the limit of 40 ticks.
    return rig.ticksUntilFinished();
}

// One second of words and a tick: with the capture armed, it has heard audio and keeps listening.
void hearOneSecond (Rig& rig)
{
    // The head is not rewound, so two calls in a row play two adjoining seconds.
    rig.play (1.0, gwtest::words (unevenWords, rig.rate));
    rig.tick();
}

void armAndHearOneSecond (Rig& rig)
{
    rig.proc->pressAnalyze();
    hearOneSecond (rig);
}

// The codes are those whose texts EachCodeHasItsText lists.
std::int32_t statusOf (Rig& rig) { return rig.proc->status.load(); }
} // namespace

TEST (ListeningStatus, ArmedNamesTheHost)
{
    Rig rig;
    rig.proc->status.store (1);
    // The code stays 1 while the words change, so the host's name has to be looked up when the
    // text is asked for, not when the status is set.
    for (const auto& platform : gwtest::bothPlatforms())
    {
        const gw::ScopedPlatformWords words (platform.words);
        EXPECT_EQ (rig.proc->getStatusText(),
                   platform.pick ("Analyze armed - press play in Logic", "Analyze armed - press play in Ardour"));
    }
    const gw::ScopedPlatformWords unknown (gw::linuxWords ({}));
    EXPECT_EQ (rig.proc->getStatusText(), "Analyze armed - press play in your host");
}

TEST (ListeningStatus, EachCodeHasItsText)
{
    // Code 1 names the host, so the words are pinned; otherwise the expected "Logic" would depend
    // on the machine running the test.
    const gw::ScopedPlatformWords mac (gw::macWords());
    Rig rig;
    // Code 4 gives the bare "Riding" here because a fresh processor has no lost marks, open
    // reviews, unmatched decisions or level change to report. Codes outside 0 to 6 give an empty
    // text.
    const std::vector<std::pair<int, juce::String>> table {
        { 0, "Press Analyze, then play the part" },
        { 1, "Analyze armed - press play in Logic" },
        { 2, "Listening... stop playback when done" },
        { 3, "Building curve..." },
        { 4, "Riding" },
        { 5, "Re-analyze needed - audio no longer matches" },
        { 6, "Re-analyze needed - sample rate changed" },
        { 7, "" },
        { -1, "" },
    };
    for (const auto& [code, text] : table)
    {
        rig.proc->status.store (code);
        EXPECT_EQ (rig.proc->getStatusText(), text) << "code " << code;
    }
}

// One text is shown at a time: lost marks come before marks to review, then unmatched decisions,
// then the level change. In the second case all four apply (3, 2, 4, true) and the text speaks of
// the 3 lost marks.
TEST (ListeningStatus, RidingTextsInOrderOfPrecedence)
{
    Rig rig;
    auto& p = *rig.proc;
    p.status.store (4);

    struct Case
    {
        // The lost and unmatched numbers go into the processor's counters, while review is the
        // number of flagged marks the loop below creates.
        int lost, review, unmatched;
        bool levelChanged;
        const char* text;
    };
    const Case cases[] {
        { 1, 0, 0, false, "Riding - 1 Protect mark no longer covers a note - check them" },
        { 3, 2, 4, true, "Riding - 3 Protect marks no longer cover a note - check them" },
        { 0, 1, 0, false, "Riding - 1 Protect mark needs review - switched off until you check it" },
        { 0, 2, 5, true, "Riding - 2 Protect marks need review - switched off until you check them" },
        { 0, 0, 1, false, "Riding - 1 earlier decision didn't match the new take" },
        { 0, 0, 12, true, "Riding - 12 earlier decisions didn't match the new take" },
        { 0, 0, 0, true, "Riding - input level changed, consider re-analyzing" },
        { 0, 0, 0, false, "Riding" },
    };
    for (const auto& c : cases)
    {
        p.lostProtects = c.lost;
        p.unmatchedDecisions = c.unmatched;
        p.edits.protects.clear();
        // Two marks more than needed are added without the flag, so a text that counted all marks
        // would fail: for review = 2 there are four marks and the text must say 2.
        for (int i = 0; i < c.review + 2; ++i)
            p.edits.protects.push_back ({ i * 10000, i * 10000 + 5000, i < c.review });
        p.engine.guard.levelChanged.store (c.levelChanged);
        EXPECT_EQ (p.getStatusText(), juce::String (c.text));
    }
}

TEST (ListeningArm, ArmsCaptureAtTheHostRate)
{
    Rig rig (44100.0);
    auto& p = *rig.proc;
    p.engine.ring.push (5, gw::Frame {}); // left over from before: must not enter the take
    p.unmatchedDecisions = 3;
    p.pressAnalyze();
    EXPECT_EQ (p.unmatchedDecisions, 0);
    EXPECT_TRUE (p.listening);
    EXPECT_FALSE (p.heard);
    EXPECT_TRUE (p.newTake);
    EXPECT_EQ (p.engine.captureFlag.load(), 1);
    EXPECT_EQ (statusOf (rig), 1);
    EXPECT_EQ (p.take.sampleRate, 44100.0);
    // A hop is 10 ms: 44100 * 0.01 = 441 samples.
    EXPECT_EQ (p.take.hop, 441);
    EXPECT_EQ (p.engine.ring.waiting(), 0);
    // Blocks from before the press must not pass for blocks of this capture, so the two counters
    // start out equal.
    EXPECT_EQ (p.lastSeenBlock, p.blockCounter.load());
}

TEST (ListeningArm, WithoutHostRateUses48k)
{
    // Declared before the processor, so the private folder and variables are in place when it is
    // constructed and stay until it is destroyed.
    gwtest::PrivateUserFiles files;
    GainwrightProcessor p; // never prepared
    p.pressAnalyze();
    EXPECT_EQ (p.take.sampleRate, 48000.0);
    EXPECT_EQ (p.take.hop, 480);
}

TEST (ListeningArm, WithoutHostRateATakeOfAnotherRateIsNotRelabelled)
{
    // A restored 44.1 kHz take, and Analyze pressed before the host prepared: the capture assumes
    // 48 kHz, so the old frames must not stay under the new rate and hop.
    gwtest::PrivateUserFiles files;
    GainwrightProcessor p;
    // The take's hop is 441 samples here, against the 480 that the assumed 48 kHz gives.
    p.take = gwtest::syntheticTake ({ -20.0f, -26.0f }, 35, 12, 44100.0);
    p.pressAnalyze();
    EXPECT_TRUE (p.take.frames.empty());
    EXPECT_EQ (p.take.hop, 480);

    // The counterpart: a 48 kHz take with 480-sample hops agrees with the assumed rate, so arming
    // leaves its frames alone.
    GainwrightProcessor same;
    same.take = gwtest::syntheticTake ({ -20.0f, -26.0f });
    same.pressAnalyze();
    EXPECT_FALSE (same.take.frames.empty());
}

TEST (ListeningArm, TakeOfAnotherRateIsDroppedOnArming)
{
    Rig rig (44100.0);
    auto& p = *rig.proc;
    // The reverse of the case above: 480-sample hops meet a host whose hop is 441.
    p.take = gwtest::syntheticTake ({ -20.0f, -26.0f }, 35, 12, 48000.0);
    p.pressAnalyze();
    EXPECT_TRUE (p.take.frames.empty());

    Rig same (48000.0);
    same.proc->take = gwtest::syntheticTake ({ -20.0f, -26.0f });
    const auto frames = same.proc->take.frames.size();
    same.proc->pressAnalyze();
    EXPECT_EQ (same.proc->take.frames.size(), frames); // kept until the first new frame
}

TEST (ListeningArm, MarksOfATakeOfAnotherRateKeepTheirTimesAtTheHostsRate)
{
    // A project made at 44.1 kHz, opened where the host runs at 48 kHz: the timeline counts other
    // samples, so the marks' samples are moved to the same times when the new take is captured.
    Rig rig (48000.0);
    auto& p = *rig.proc;
    p.take = gwtest::syntheticTake ({ -20.0f, -26.0f }, 35, 12, 44100.0);
    // Samples scale by 48000 / 44100, so 1 s to 2 s moves from 44100..88200 to 48000..96000.
    p.edits.locks = { { 44100, 88200, false } };
    // Given out of time order and with different review flags: the conversion must change neither
    // the order nor the flags.
    p.edits.protects = { { 22050, 33075, true }, { 11025, 13230, false } };
    p.edits.choruses = { { 132300, 176400, false } };
    p.edits.decisions[150] = gw::decisionReject; // keyed by 10 ms hop, the same time at any rate
    p.pressAnalyze();
    EXPECT_EQ (p.edits.locks, (std::vector<gw::LockRange> { { 48000, 96000, false } }));
    EXPECT_EQ (p.edits.protects, (std::vector<gw::LockRange> { { 24000, 36000, true }, { 12000, 14400, false } }));
    EXPECT_EQ (p.edits.choruses, (std::vector<gw::LockRange> { { 144000, 192000, false } }));
    EXPECT_EQ (p.edits.decisions.count (150), 1u);

    // At the take's own rate, or for a take of another hop at that rate, they stay where they are.
    for (const int hop : { 441, 512 })
    {
        // The rate ratio alone decides whether marks move. A hop of 512 differs from the 441 this
        // rate gives, yet the marks are stored in samples and keep their values.
        Rig same (44100.0);
        same.proc->take = gwtest::syntheticTake ({ -20.0f, -26.0f }, 35, 12, 44100.0);
        same.proc->take.hop = hop;
        same.proc->edits.locks = { { 44100, 88200, false } };
        same.proc->pressAnalyze();
        EXPECT_EQ (same.proc->edits.locks, (std::vector<gw::LockRange> { { 44100, 88200, false } }));
    }
}

TEST (ListeningArm, TakeOfAnotherHopIsDroppedOnArming)
{
    // A restored take at the host's rate but with 512-sample hops: relabelled as 480-sample hops
    // its frames would sit at other places, and a finish without new frames would ride them there.
    Rig rig (48000.0);
    auto& p = *rig.proc;
    p.take = gwtest::syntheticTake ({ -20.0f, -26.0f });
    // A frame's place is its hop index times the hop: index 100 means sample 51200 with this hop
    // but 48000 with a hop of 480.
    p.take.hop = 512;
    p.pressAnalyze();
    EXPECT_TRUE (p.take.frames.empty());
    EXPECT_EQ (p.take.hop, 480);
    // The second press finishes before a frame came. With the old frames gone there is nothing to
    // ride, hence status 0 and no curve.
    p.pressAnalyze();
    EXPECT_EQ (statusOf (rig), 0);
    EXPECT_EQ (p.loadView()->curve, nullptr);
}

TEST (ListeningTick, PlayThenStopFinishesOnTheThirdStoppedTick)
{
    Rig rig;
    auto& p = *rig.proc;
    p.pressAnalyze();
    rig.tick();
    EXPECT_EQ (statusOf (rig), 1) << "no audio yet";

    hearOneSecond (rig);
    EXPECT_EQ (statusOf (rig), 2);
    EXPECT_TRUE (p.heard);
    // drainedFrames counts the last tick alone. One second holds 48000 / 480 = 100 hops, and the
    // lower bound leaves room for a few that have not come through yet.
    EXPECT_GT (p.drainedFrames, 90);
    EXPECT_LE (p.drainedFrames, 100);

    // Ticks without frames while the host still plays neither count as stopped nor finish.
    for (int t = 0; t < 5; ++t)
        rig.tick();
    EXPECT_TRUE (p.listening);
    EXPECT_EQ (p.notPlayingTicks, 0);
    // Five ticks without a block stay below the fifteen that would finish the capture.
    EXPECT_EQ (p.noBlockTicks, 5);

    rig.play (2.0, gwtest::words (unevenWords, rig.rate));
    rig.tick();
    // Here a stopped block comes before each tick, so the stop rule ends the capture long before
    // the rule for missing blocks could.
    EXPECT_EQ (rig.ticksUntilFinished(), 3);
    EXPECT_FALSE (p.listening);
    EXPECT_EQ (p.engine.captureFlag.load(), 0);
    EXPECT_EQ (statusOf (rig), 4);
    EXPECT_EQ (p.getStatusText(), "Riding");
    EXPECT_NE (p.loadView()->plan, nullptr);
    // One second and then two more make 3 s, or 300 hops of 10 ms; the tolerance covers frames
    // lost at the edges.
    EXPECT_NEAR ((double) p.take.frames.size(), 300.0, 3.0);
}

TEST (ListeningTick, HostThatStopsCallingBackFinishesAfter15Ticks)
{
    Rig rig;
    auto& p = *rig.proc;
    armAndHearOneSecond (rig);
    ASSERT_TRUE (p.heard);
    ASSERT_TRUE (p.engine.isPlaying()); // the last block the host gave was still rolling

    int finishedAt = -1;
    // Runs past the expected tick so that a late finish shows its number instead of -1. Fifteen
    // ticks of 33 ms are about half a second.
    for (int t = 1; t <= 20 && finishedAt < 0; ++t)
    {
        rig.tick(); // no block at all between ticks
        if (! p.listening)
            finishedAt = t;
    }
    EXPECT_EQ (finishedAt, 15);
    EXPECT_EQ (statusOf (rig), 4);
}

TEST (ListeningTick, ArmedWithoutAudioWaitsForever)
{
    Rig rig;
    rig.proc->pressAnalyze();
    // Forty ticks are well past both limits, 3 stopped ticks and 15 without a block.
    for (int t = 0; t < 40; ++t)
        rig.tick(); // neither the stop rule nor the block rule applies before audio was heard
    EXPECT_TRUE (rig.proc->listening);
    EXPECT_EQ (statusOf (rig), 1);
}

TEST (ListeningFinish, PressWhileArmedKeepsThePreviousTake)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 2.0), 3);
    const auto frames = p.take.frames;
    // Kept across the rebuild, since the end of the test compares both the pointer and the number
    // of segments with the new plan.
    const auto planBefore = p.loadView()->plan;
    ASSERT_FALSE (frames.empty());

    p.pressAnalyze(); // arm
    p.pressAnalyze(); // and finish at once, before any frame came
    EXPECT_FALSE (p.listening);
    EXPECT_EQ (p.take.frames.size(), frames.size());
    EXPECT_EQ (statusOf (rig), 4);
    ASSERT_NE (p.loadView()->plan, nullptr);
    EXPECT_NE (p.loadView()->plan, planBefore); // rebuilt
    // The plan is a new object, but the same frames and edits must give as many segments as
    // before.
    EXPECT_EQ (p.loadView()->plan->segments.size(), planBefore->segments.size());
}

TEST (ListeningFinish, NewTakeReplacesTheOldOneAndDropsUndo)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 2.0), 3);
    // The undo entry and the audition are planted by hand so that the finish has something to
    // clear; both would refer to the take being replaced.
    p.undoStack.push_back ({ p.edits, nullptr });
    p.audition.store (0);

    p.pressAnalyze();
    // Sample 480000 is hop 1000, while the first take ended near hop 200. Any index below 1000 at
    // the end would be a leftover from the old take.
    rig.head.position = 480000; // the second take lies elsewhere on the timeline
    hearOneSecond (rig);
    EXPECT_FALSE (p.earlierTake.frames.empty()) << "set aside while listening";
    EXPECT_NE (p.earlierPlan, nullptr);
    EXPECT_EQ (rig.ticksUntilFinished(), 3);

    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_EQ (p.audition.load(), -1);
    // The copy set aside is needed only until the finish has matched the edits against it;
    // afterwards take, rate and plan are all emptied.
    EXPECT_TRUE (p.earlierTake.frames.empty());
    EXPECT_EQ (p.earlierTake.sampleRate, 0.0);
    EXPECT_EQ (p.earlierPlan, nullptr);
    EXPECT_FALSE (p.newTake);
    EXPECT_GE (p.take.frames.begin()->first, 1000) << "only the new take's frames";
}

TEST (ListeningFinish, EmptyTakeGoesBackToStatusZero)
{
    Rig rig;
    auto& p = *rig.proc;
    p.pressAnalyze();
    // Unlike PressWhileArmedKeepsThePreviousTake there is no earlier take to fall back on, so the
    // finish ends in status 0 rather than 4.
    p.pressAnalyze();
    EXPECT_EQ (statusOf (rig), 0);
    EXPECT_EQ (p.loadView()->curve, nullptr);
}

TEST (ListeningFinish, ClearsTheAudioFlagsAndAsksForAReset)
{
    Rig rig;
    auto& p = *rig.proc;
    armAndHearOneSecond (rig);
    // Both flags are raised in the middle of the capture, as if the old curve had been compared
    // with new audio. The press that finishes must lower them, or the fresh take would at once be
    // reported as stale.
    p.engine.guard.noLongerMatches.store (true);
    p.engine.guard.levelChanged.store (true);
    p.pressAnalyze();
    EXPECT_FALSE (p.engine.audioNoLongerMatches());
    EXPECT_FALSE (p.engine.inputLevelChanged());
    EXPECT_TRUE (p.engine.resetRequest.load());
    EXPECT_EQ (statusOf (rig), 4);
}

TEST (ListeningDrain, FramesWhileNotListeningAreDropped)
{
    Rig rig;
    auto& p = *rig.proc;
    for (int k = 0; k < 10; ++k)
        p.engine.ring.push (k, gw::Frame { 0.01f, 0.01f, 0.0f, 0.0f, 0.1f });
    rig.tick();
    EXPECT_TRUE (p.take.frames.empty());
    // The tick empties the ring even when nothing listens, and drainedFrames stays 0 because no
    // frame was taken into the take.
    EXPECT_EQ (p.engine.ring.waiting(), 0);
    EXPECT_EQ (p.drainedFrames, 0);
}

TEST (ListeningDrain, LaterFrameOfTheSameHopReplacesTheEarlier)
{
    Rig rig;
    auto& p = *rig.proc;
    p.pressAnalyze();
    p.engine.ring.push (7, gw::Frame { 0.01f, 0.01f, 0.0f, 0.0f, 0.1f });
    p.engine.ring.push (8, gw::Frame { 0.01f, 0.01f, 0.0f, 0.0f, 0.1f });
    // Hop 7 comes again after hop 8, as when the host loops back over a passage.
    p.engine.ring.push (7, gw::Frame { 0.02f, 0.02f, 0.0f, 0.0f, 0.2f });
    rig.tick();
    // Counts the frames read, not the hops filled: three frames land on two hops.
    EXPECT_EQ (p.drainedFrames, 3);
    ASSERT_EQ (p.take.frames.size(), 2u);
    EXPECT_EQ (p.take.frames.at (7).weighted, 0.02f);
}

TEST (ListeningStatusSwitch, StaleAudioTogglesBetweenRidingAndReanalyze)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 2.0), 3);
    ASSERT_EQ (statusOf (rig), 4);
    // Raised by hand in place of audio that differs. The status follows the flag at the next tick,
    // in both directions.
    p.engine.guard.noLongerMatches.store (true);
    rig.tick();
    EXPECT_EQ (statusOf (rig), 5);
    EXPECT_EQ (p.getStatusText(), "Re-analyze needed - audio no longer matches");
    p.engine.guard.noLongerMatches.store (false);
    rig.tick();
    EXPECT_EQ (statusOf (rig), 4);

    // Other codes are left alone.
    for (int code : { 0, 6 })
    {
        // Only 4 and 5 swap with the flag. Were 0 or 6 changed too, the text would hide that there
        // is no take or that the rate is wrong.
        p.status.store (code);
        p.engine.guard.noLongerMatches.store (true);
        rig.tick();
        EXPECT_EQ (statusOf (rig), code);
    }
}

TEST (ListeningStatusSwitch, HostRateChangeAfterAnalysisGivesStatusSix)
{
    Rig rig (48000.0);
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 2.0), 3);
    p.prepareToPlay (44100.0, Rig::blockSize);
    EXPECT_EQ (statusOf (rig), 6);
    EXPECT_EQ (p.getStatusText(), "Re-analyze needed - sample rate changed");
    // The take itself stays, but the engine gets no curve while the rates differ; this is what
    // lets the return to 48 kHz below ride again without a new analysis.
    EXPECT_EQ (p.engine.currentCurve.load(), nullptr);

    p.prepareToPlay (48000.0, Rig::blockSize); // back at the take's rate: riding again
    EXPECT_EQ (statusOf (rig), 4);
    EXPECT_NE (p.engine.currentCurve.load(), nullptr);
}

TEST (ListeningStatusSwitch, RebuildWhileListeningKeepsTheStatus)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 2.0), 3);
    p.pressAnalyze();
    // The earlier take is still there while armed, so a rebuild has something to build. It must
    // not set the status to 4 in the middle of a capture.
    p.rebuildNow();
    EXPECT_EQ (statusOf (rig), 1);
    rig.play (0.5, gwtest::words (unevenWords, rig.rate));
    rig.tick();
    // The second way to a rebuild: the flag leaves it to the next tick, which clears the flag and
    // must keep status 2.
    p.rebuildPending.store (true);
    rig.play (0.5, gwtest::words (unevenWords, rig.rate));
    rig.tick();
    EXPECT_FALSE (p.rebuildPending.load());
    EXPECT_EQ (statusOf (rig), 2);
}

TEST (ListeningRemap, ProtectMarkOverSilenceIsReportedLost)
{
    Rig rig;
    auto& p = *rig.proc;
    // Words, then a long quiet stretch, then words again; the Protect mark lies in the quiet.
    const auto signal = [&] (std::int64_t pos) {
        // Silent from 1.5 s to 2.5 s. The mark from 1.7 s to 2.3 s keeps 0.2 s clear of the words
        // on both sides, so rounding to hops cannot make it touch one.
        const auto s = (double) pos / rig.rate;
        return s > 1.5 && s < 2.5 ? 0.0f : gwtest::words (unevenWords, rig.rate) (pos);
    };
    p.pressAnalyze();
    // All four seconds arrive before a single tick, so about 400 frames wait in the ring together.
    rig.play (4.0, signal);
    rig.tick();
    EXPECT_EQ (rig.ticksUntilFinished(), 3);
    // Set after the first analysis, so it is the second one that has to judge the mark.
    p.edits.protects = { { (std::int64_t) (1.7 * rig.rate), (std::int64_t) (2.3 * rig.rate), false } };

    p.pressAnalyze();
    rig.head.position = 0;
    rig.play (4.0, signal);
    rig.tick();
    EXPECT_EQ (rig.ticksUntilFinished(), 3);
    EXPECT_EQ (p.lostProtects, 1);
    EXPECT_EQ (p.getStatusText(), "Riding - 1 Protect mark no longer covers a note - check them");

    // The next analysis starts the count again.
    p.edits.protects.clear();
    // Arming and finishing without a frame rebuilds from the kept take. With the marks cleared,
    // the count must drop to 0 rather than stay at 1.
    p.pressAnalyze();
    p.pressAnalyze();
    EXPECT_EQ (p.lostProtects, 0);
    EXPECT_EQ (p.getStatusText(), "Riding");
}

TEST (ListeningRemap, DecisionsOnTheSameTakeCarryOver)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 4.0), 3);
    const auto plan = p.loadView()->plan;
    ASSERT_NE (plan, nullptr);
    const gw::Segment* move = nullptr;
    for (const auto& s : plan->segments)
        if (gw::isMove (s) && move == nullptr)
            move = &s;
    ASSERT_NE (move, nullptr) << "the uneven words should give at least one move";
    // Decisions and amounts are keyed by the hop at which a move starts. The same words from
    // position 0 give the same start again, which is how the decision finds its move.
    const auto key = move->start;
    p.edits.decisions[key] = gw::decisionCustom;
    p.edits.amounts[key] = 0.25f;
    // Hop 999999 lies nearly three hours into the timeline, far past the four seconds played.
    p.edits.decisions[999999] = gw::decisionReject; // a move that will not be in the new take

    ASSERT_EQ (analyseWords (rig, 4.0), 3);
    EXPECT_EQ (p.unmatchedDecisions, 1);
    ASSERT_EQ (p.edits.decisions.count (key), 1u);
    EXPECT_EQ (p.edits.decisions.at (key), gw::decisionCustom);
    EXPECT_FLOAT_EQ (p.edits.amounts.at (key), 0.25f);
    EXPECT_EQ (p.edits.decisions.count (999999), 0u);
    EXPECT_EQ (p.getStatusText(), "Riding - 1 earlier decision didn't match the new take");
}

TEST (ListeningRemap, LockAndChorusMarksKeepTheirPlace)
{
    Rig rig;
    auto& p = *rig.proc;
    ASSERT_EQ (analyseWords (rig, 2.0), 3);
    const std::vector<gw::LockRange> locks { { 1000, 20000, false } };
    const std::vector<gw::LockRange> choruses { { 30000, 60000, false } };
    p.edits.locks = locks;
    p.edits.choruses = choruses;
    p.pressAnalyze();
    // The new take starts at sample 24000, after the lock has ended at 20000. The lock must stay
    // all the same: unlike decisions, these marks are not dropped for want of a match.
    rig.head.position = 24000;
    rig.play (2.0, gwtest::words (unevenWords, rig.rate));
    rig.tick();
    EXPECT_EQ (rig.ticksUntilFinished(), 3);
    EXPECT_EQ (p.edits.locks, locks);
    EXPECT_EQ (p.edits.choruses, choruses);
    EXPECT_EQ (p.loadView()->locks, locks);
}

TEST (ListeningTick, StyleTicksCountOnlyWhileNeitherListeningNorDragging)
{
    Rig rig;
    auto& p = *rig.proc;
    // Set by hand so that the counts below start from a known value.
    p.styleTick = 0;
    for (int t = 0; t < 4; ++t)
        rig.tick();
    EXPECT_EQ (p.styleTick, 4);

    p.dragging = true;
    rig.tick();
    EXPECT_EQ (p.styleTick, 4);
    p.dragging = false;

    p.pressAnalyze();
    for (int t = 0; t < 3; ++t)
        rig.tick();
    EXPECT_EQ (p.styleTick, 4) << "no style write while listening";
    // Finishes the capture. The press itself adds no style tick; the tick after it brings the
    // count to 5.
    p.pressAnalyze();
    rig.tick();
    EXPECT_EQ (p.styleTick, 5);
}

TEST (ListeningTick, FreesCurvesTheAudioThreadNoLongerUses)
{
    Rig rig;
    auto& p = *rig.proc;
    p.take = gwtest::syntheticTake ({ -20.0f, -30.0f, -22.0f, -19.0f });
    // No tick comes in between, so the replaced curves pile up: freeing them is the tick's work,
    // not the rebuild's.
    for (int i = 0; i < 5; ++i)
        p.rebuildNow();
    EXPECT_GE (p.engine.retiredCount(), 5u);
    rig.tick();
    // The engine's list includes the curve in use, so 1 and not 0 is the lowest count once a curve
    // exists.
    EXPECT_EQ (p.engine.retiredCount(), 1u) << "only the current curve stays";
    EXPECT_EQ (p.engine.currentCurve.load(), p.loadView()->curve.get());
}

namespace
{
// One analysis of ready-made frames: arm, let the "audio thread" deliver them, finish.
void analyseFrames (GainwrightProcessor& p, const gw::AnalysisData& frames)
{
    // Arming has to come first because it empties the ring; frames pushed earlier would be lost.
    // No tick runs here, so the second press must itself drain what is waiting before it finishes.
    p.pressAnalyze();
    for (const auto& [hopIndex, frame] : frames.frames)
        p.engine.ring.push (hopIndex, frame);
    p.pressAnalyze();
}

gw::LockRange marksHops (std::int64_t fromHop, std::int64_t toHop, bool review = false)
{
    // Holds for 48 kHz takes, whose hop is 480 samples: hops 5 to 15 become samples 2400 to 7200.
    return { fromHop * 480, toHop * 480, review };
}
} // namespace

TEST (ListeningRemap, LostProtectMarksAreJudgedOnAPlanWithoutThem)
{
    // A Protect mark over a word takes that word's own move away; judged on a plan that honoured
    // the marks, every mark over a word would look as if it covered no note any more.
    Rig rig;
    auto& p = *rig.proc;
    const auto take = gwtest::syntheticTake ({ -20.0f, -32.0f, -22.0f, -18.0f, -34.0f, -21.0f, -24.0f, -19.0f });
    analyseFrames (p, take);
    const auto plan = p.loadView()->plan;
    ASSERT_NE (plan, nullptr);

    // The first move that is longer than 20 hops, so that a mark from 5 to 15 hops after its start
    // lies wholly inside it.
    const gw::Segment* word = nullptr;
    for (const auto& s : plan->segments)
        if (word == nullptr && gw::isMove (s) && s.role == 0 && s.kind == 1 && s.end - s.start > 20)
            word = &s;
    ASSERT_NE (word, nullptr);
    const auto overWord = marksHops (word->start + 5, word->start + 15);
    {
        // Checks the premise on a plan built apart from the processor: with the mark in place, the
        // segment around the marked hop is no move any more.
        gw::UserEdits withMark;
        withMark.protects = { overWord };
        const auto protectedPlan = gw::RidePlanner::build (take, p.currentSettings(), withMark);
        for (const auto& s : protectedPlan.segments)
        {
            if (s.start <= word->start + 5 && s.end > word->start + 5)
            {
                ASSERT_FALSE (gw::isMove (s)) << "the mark must silence the word's move for this test to mean anything";
            }
        }
    }

    // Over the word; over the pause after it; over the pause after the next word, flagged for review.
    const auto gapAfter = [&] (std::int64_t hop) {
        // Pause hops have a power of 1e-9 and the quietest word, at -34 dB, about 4e-4, so 1e-6
        // parts them clearly. Every word is followed by a pause, so a search that starts inside a
        // word ends before the frames do.
        std::int64_t k = hop;
        while (take.frames.at (k).weighted > 1e-6f)
            ++k;
        return k;
    };
    const auto gap1 = gapAfter (word->start + 5);
    // A pause is 12 hops long, so 13 hops after its start is already inside the next word, and the
    // search finds the pause after that one.
    const auto gap2 = gapAfter (gap1 + 13);
    // Hops 3 to 9 of a 12-hop pause touch neither neighbouring word.
    p.edits.protects = { overWord, marksHops (gap1 + 3, gap1 + 9), marksHops (gap2 + 3, gap2 + 9, true) };

    analyseFrames (p, take);
    // A lost mark is counted but not removed; all three must still be there in their order.
    ASSERT_EQ (p.edits.protects.size(), 3u);
    EXPECT_EQ (p.edits.protects[0], overWord);
    EXPECT_FALSE (p.edits.protects[1].review);
    EXPECT_TRUE (p.edits.protects[2].review);
    EXPECT_EQ (p.lostProtects, 1) << "only the unflagged mark over the pause";
    // The flagged mark would give a text of its own, but the lost one takes precedence.
    EXPECT_EQ (p.getStatusText(), "Riding - 1 Protect mark no longer covers a note - check them");
}

TEST (ListeningTick, StoppedTicksAreNotForgottenWhileTheHostRollsWithoutFrames)
{
    Rig rig;
    auto& p = *rig.proc;
    armAndHearOneSecond (rig);
    ASSERT_TRUE (p.heard);
    for (int t = 0; t < 2; ++t)
    {
        // Two stopped ticks, one short of the three that finish.
        rig.idleBlock();
        rig.tick();
    }
    ASSERT_EQ (p.notPlayingTicks, 2);

    // The host rolls for less than a hop: no frame, but the playing flag is on.
    rig.play (100.0 / rig.rate, [] (std::int64_t) { return 0.0f; });
    ASSERT_TRUE (p.engine.isPlaying());
    rig.tick();
    ASSERT_EQ (p.drainedFrames, 0);
    EXPECT_TRUE (p.listening);
    // A tick while the host rolls without a frame neither adds to the stopped ticks nor clears
    // them, so a short roll cannot put off the finish.
    EXPECT_EQ (p.notPlayingTicks, 2);

    rig.idleBlock();
    rig.tick();
    EXPECT_FALSE (p.listening) << "the third stopped tick finishes";
}

TEST (ListeningRate, ACaptureThatHeardAudioTakesNoHopAfterTheHostRateChanged)
{
    Rig rig;
    auto& p = *rig.proc;
    armAndHearOneSecond (rig);
    const auto heard = p.take;
    ASSERT_FALSE (heard.frames.empty());

    p.prepareToPlay (44100.0, Rig::blockSize);

    // Hops at the new rate are of another length: none of them may join the 48 kHz take.
    rig.rate = 44100.0;
    // These 44.1 kHz blocks would give hops of 441 samples; stored by index beside the 480-sample
    // ones, they would stand for other times.
    hearOneSecond (rig);
    EXPECT_TRUE (p.listening) << "it finishes when the host stops";
    // Any finish will do here; the helper's -1 would mean that the capture never ended.
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    EXPECT_EQ (p.getStatusText(), "Re-analyze needed - sample rate changed");
    EXPECT_EQ (p.take.sampleRate, 48000.0);
    EXPECT_EQ (p.take.hop, 480);
    EXPECT_EQ (p.take.frames.size(), heard.frames.size());
    // Together with the equal count this shows that no hop was added at the end of the take.
    EXPECT_EQ (p.take.frames.rbegin()->first, heard.frames.rbegin()->first);
}

TEST (ListeningRate, ACaptureArmedBeforeTheHostRateChangesCapturesAtTheNewRate)
{
    Rig rig;
    auto& p = *rig.proc;
    p.pressAnalyze();
    // Nothing has been heard yet, so no frame ties the capture to 48 kHz: it stays armed and takes
    // the new rate, with a hop of 441 instead of 480.
    p.prepareToPlay (44100.0, Rig::blockSize);
    EXPECT_TRUE (p.listening);
    EXPECT_EQ (statusOf (rig), 1);

    rig.rate = 44100.0;
    rig.head.position = 0;
    hearOneSecond (rig);
    hearOneSecond (rig);
    ASSERT_GT (rig.ticksUntilFinished(), 0);
    EXPECT_EQ (p.take.sampleRate, 44100.0);
    EXPECT_EQ (p.take.hop, 441);
    EXPECT_EQ (p.getStatusText(), "Riding");
}

namespace
{
TEST (ListeningDrain, FramesThatAreNoNumberEnterTheTakeAsThePlannerReadsThem)
{
    // Audio that held an infinity or a NaN gives frames the take's figures cannot sum: they enter
    // the take as silence (a presence as not measured, a peak by its size), as a damaged
    // project's frames do.
    Rig rig;
    auto& p = *rig.proc;
    p.pressAnalyze();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Puts a bad number in four of the fields and a negative peak in the last. A single NaN would
    // turn every sum it enters into NaN.
    p.engine.ring.push (3, gw::Frame { inf, nan, -inf, nan, -0.5f });
    p.engine.ring.push (4, gw::Frame { 0.25f, 0.5f, 0.01f, 0.1f, 0.7f });
    // Called directly instead of through a tick, so that nothing but the draining acts on the
    // frames.
    p.drainAnalysisFrames();
    ASSERT_EQ (p.take.frames.size(), 2u);
    // The first three fields become 0, the unmeasured presence -1, and the peak of -0.5 keeps its
    // size as 0.5.
    EXPECT_EQ (p.take.frames.at (3), (gw::Frame { 0.0f, 0.0f, 0.0f, -1.0f, 0.5f }));
    EXPECT_EQ (p.take.frames.at (4), (gw::Frame { 0.25f, 0.5f, 0.01f, 0.1f, 0.7f })) << "a sound frame as it came";
}
} // namespace
