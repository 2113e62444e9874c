/*
 * Runs the processor's rebuild under different takes, edits and settings and checks what it
 * publishes. Most tests put a synthetic take into the processor, call rebuildNow() or let a tick
 * run the pending rebuild, and then read the View together with the atomics and the curve pointer
 * the engine uses. View and engine must agree: where there is no curve to ride, the engine's
 * pointer is null too. The status tells the outcome: 0 without frames, 2 during a capture, 4 when
 * ridden, 5 when the audio no longer matches and 6 when the sample rate differs.
 */
#include "ListeningTestHarness.h"

#include "engine/Levels.h"
#include "engine/TakeFigures.h"
#include "tests/support/PlainParameter.h"

#include <gtest/gtest.h>

#include <thread>

using gwtest::Rig;

namespace
{
// Uneven words, loud enough to be measured and different enough to be ridden.
const std::vector<float> wordLevels { -20.0f, -32.0f, -22.0f, -18.0f, -34.0f, -21.0f, -24.0f, -19.0f };

// Replaces only the take; the published View stays as it was until a rebuild runs. The lock ends
// with this function, so a caller can rebuild afterwards without holding it.
void giveTake (GainwrightProcessor& p, const std::vector<float>& levels = wordLevels)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.take = gwtest::syntheticTake (levels);
}

// The View a rebuild of the standard take publishes.
auto rebuiltViewOfTake (GainwrightProcessor& p)
{
    giveTake (p);
    p.rebuildNow();
    return p.loadView();
}

// Moves under 1 dB are passed over, so that removing the one found makes a clear difference in the
// curve. The pointer leads into the plan's own segments, so the caller must keep the View or plan
// alive while using it.
const gw::Segment* firstMove (const gw::Plan& plan)
{
    for (const auto& s : plan.segments)
        if (gw::isMove (s) && std::abs (s.appliedDb) >= 1.0f)
            return &s;
    return nullptr;
}

// The halving is done in whole hops before the multiplication, so the result lies on a hop
// boundary: hops 100 to 151 at 480 samples give 125 * 480 = 60000.
std::int64_t middleOf (const gw::Segment& s, std::int32_t hop) { return (s.start + s.end) / 2 * hop; }
} // namespace

TEST (Rebuild, WithoutFramesPublishesAFlatViewOfTheEdits)
{
    Rig rig;
    auto& p = *rig.proc;
    p.edits.locks = { { 10, 20, false } };
    p.edits.protects = { { 30, 40, true } };
    p.edits.choruses = { { 50, 60, false } };
    p.edits.chorusLiftDb = 2.5f;
    p.edits.chorusOn = false;
    gwtest::setPlain (p, ids::source, 2.0f);
    // These start away from their resting values, so the zeros and false checked below show that
    // the rebuild reset them and did not merely leave them alone.
    p.abOffsetDb.store (3.0f);
    p.aimValid.store (true);
    p.status.store (4);
    p.rebuildPending.store (true);

    p.rebuildNow();

    const auto v = p.loadView();
    EXPECT_EQ (v->plan, nullptr);
    EXPECT_EQ (v->curve, nullptr);
    EXPECT_TRUE (v->levels.empty());
    // Marks and chorus settings reach the View even with no plan, so they can be shown before
    // anything is analysed.
    EXPECT_EQ (v->locks, p.edits.locks);
    EXPECT_EQ (v->protects, p.edits.protects);
    EXPECT_EQ (v->choruses, p.edits.choruses);
    EXPECT_EQ (v->chorusLiftDb, 2.5f);
    EXPECT_FALSE (v->chorusOn);
    EXPECT_EQ (v->sampleRate, 0.0);
    EXPECT_EQ (v->hop, 0);
    EXPECT_EQ (v->source, 2);
    EXPECT_EQ (v->overallRideDb, 0.0f);
    EXPECT_EQ (v->largestRideDb, 0.0f);
    EXPECT_EQ (v->shareRidden, 0.0f);
    EXPECT_EQ (v->levelDb, -120.0f);
    EXPECT_EQ (v->peakDb, -120.0f);

    EXPECT_EQ (p.engine.currentCurve.load(), nullptr);
    EXPECT_EQ (p.abOffsetDb.load(), 0.0f);
    EXPECT_FALSE (p.aimValid.load());
    EXPECT_EQ (p.engine.aimDb.load(), 0.0f) << "no aim trim without a measurement";
    EXPECT_EQ (p.status.load(), 0);
    EXPECT_FALSE (p.rebuildPending.load());
}

TEST (Rebuild, FirstViewHasTheDefaults)
{
    // Declared before the processor so that it is in place during construction and is destroyed
    // after it.
    gwtest::PrivateUserFiles files;
    GainwrightProcessor p;
    // No rebuild is called here: a View must already exist once the constructor is done, so
    // readers need no null check on the View itself, only on its plan and curve.
    const auto v = p.loadView();
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->chorusLiftDb, 1.5f);
    EXPECT_TRUE (v->chorusOn);
    EXPECT_EQ (v->levelDb, -120.0f);
    EXPECT_EQ (v->peakDb, -120.0f);
    EXPECT_EQ (v->plan, nullptr);
}

TEST (Rebuild, TakePublishesPlanCurveLevelsAndFigures)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    // Hop 1000 lies far past the words, so it is the last frame and sets the end of the aim span.
    // Its zero power must come out as the -120 dB floor.
    p.take.frames[1000] = gw::Frame {}; // a frame of digital silence
    p.rebuildNow();

    const auto v = p.loadView();
    ASSERT_NE (v->plan, nullptr);
    ASSERT_NE (v->curve, nullptr);
    EXPECT_EQ (p.engine.currentCurve.load(), v->curve.get()) << "the audio thread rides what the View shows";
    EXPECT_EQ (v->sampleRate, 48000.0);
    EXPECT_EQ (v->hop, 480);
    ASSERT_EQ (v->levels.size(), p.take.frames.size());
    auto frame = p.take.frames.begin();
    for (const auto& l : v->levels)
    {
        EXPECT_EQ (l.hopIndex, frame->first);
        EXPECT_FLOAT_EQ (l.db, (float) gw::powerToDb (frame->second.weighted));
        ++frame;
    }
    EXPECT_EQ (v->levels.back().db, -120.0f);

    const auto expected = gw::measureTakeFigures (p.take, *v->curve, p.currentSettings().silenceDb);
    EXPECT_EQ (v->overallRideDb, expected.overallRideDb);
    EXPECT_EQ (v->largestRideDb, expected.largestRideDb);
    EXPECT_EQ (v->shareRidden, expected.shareRidden);
    EXPECT_EQ (v->levelDb, expected.levelDb);
    EXPECT_EQ (v->peakDb, expected.peakDb);
    EXPECT_NE (v->largestRideDb, 0.0f) << "uneven words are ridden";
    EXPECT_GT (v->shareRidden, 0.0f);

    // The stored values are the same figures passed on, not measured again, so exact equality is
    // expected.
    EXPECT_EQ (p.abOffsetDb.load(), expected.overallRideDb);
    EXPECT_EQ (p.riddenLevelDb.load(), expected.levelDb);
    EXPECT_EQ (p.riddenPeakDb.load(), expected.peakDb);
    EXPECT_TRUE (p.aimValid.load());
    EXPECT_EQ (p.aimStart.load(), 0);
    // The end is exclusive: the last frame is hop 1000, so the span ends at 1001 * 480 = 480480
    // samples.
    EXPECT_EQ (p.aimEnd.load(), 1001 * 480);
    EXPECT_EQ (p.engine.aimSpanEnd.load(), 1001 * 480) << "the trims reach the engine at the end of the rebuild";
    EXPECT_EQ (p.engine.aimDb.load(), p.aimTrimDb.load()) << "Aim defaults to Line -18";
    EXPECT_EQ (p.status.load(), 4);
}

TEST (Rebuild, SilentTakeGivesNoAimMeasurement)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p, { -55.0f, -60.0f, -52.0f }); // all below the -50 dB Silence threshold
    p.rebuildNow();
    const auto v = p.loadView();
    // A plan is still published although no hop is loud enough to be measured; only the figures
    // and the aim stay empty.
    ASSERT_NE (v->plan, nullptr);
    EXPECT_EQ (v->overallRideDb, 0.0f);
    EXPECT_EQ (v->shareRidden, 0.0f);
    EXPECT_EQ (v->levelDb, -120.0f);
    EXPECT_EQ (v->peakDb, -120.0f);
    EXPECT_FALSE (p.aimValid.load());
    EXPECT_EQ (p.engine.aimDb.load(), 0.0f);
}

TEST (Rebuild, RateMismatchRidesNothing)
{
    // The host runs at 44100 while the take keeps its 48000. Hop positions would fall at other
    // times in the song, so the rebuild must drop the plan and curve.
    Rig rig (44100.0);
    auto& p = *rig.proc;
    giveTake (p); // analysed at 48000
    p.abOffsetDb.store (2.0f);
    p.rebuildNow();
    const auto v = p.loadView();
    EXPECT_EQ (p.status.load(), 6);
    EXPECT_EQ (v->plan, nullptr);
    EXPECT_EQ (v->curve, nullptr);
    EXPECT_TRUE (v->levels.empty());
    EXPECT_EQ (p.engine.currentCurve.load(), nullptr);
    EXPECT_EQ (p.abOffsetDb.load(), 0.0f);
    EXPECT_FALSE (p.aimValid.load());
}

TEST (Rebuild, StaleAudioGivesStatusFive)
{
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    // The flag is set by hand in place of playing changed audio, so this tests only how the
    // rebuild reports it.
    p.engine.guard.noLongerMatches.store (true);
    p.rebuildNow();
    EXPECT_EQ (p.status.load(), 5);
}

TEST (Rebuild, AuditionRejectsOneMoveInTheCurveOnly)
{
    Rig rig;
    auto& p = *rig.proc;
    const auto normal = rebuiltViewOfTake (p);
    const auto* move = firstMove (*normal->plan);
    ASSERT_NE (move, nullptr);
    const auto at = middleOf (*move, normal->hop);
    // Without a clear gain here to begin with, the near-zero check after the audition would prove
    // nothing.
    ASSERT_GT (std::abs (normal->curve->gainDbAt (at)), 0.5f);

    // Stored beside the edits, not in them, which is why the decisions must still be empty at the
    // end.
    p.audition.store (move->start);
    p.rebuildNow();
    const auto hearing = p.loadView();
    EXPECT_EQ (p.audition.load(), move->start);
    EXPECT_NEAR (hearing->curve->gainDbAt (at), 0.0f, 0.05f) << "heard without its correction";
    const auto* shown = firstMove (*hearing->plan);
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->start, move->start);
    EXPECT_EQ (shown->appliedDb, move->appliedDb) << "the View still shows the real plan";
    EXPECT_TRUE (p.edits.decisions.empty()) << "the user's edits stay untouched";
}

TEST (Rebuild, AuditionOfAVanishedMoveIsCleared)
{
    Rig rig;
    auto& p = *rig.proc;
    const auto normal = rebuiltViewOfTake (p);
    // No segment of this short take starts at that hop, so the rebuild finds nothing to audition
    // and must set it back to -1.
    p.audition.store (123456);
    p.rebuildNow();
    EXPECT_EQ (p.audition.load(), -1);
    const auto after = p.loadView();
    // A step of 997 samples shares no factor with the 480-sample hop, so the 193 positions fall at
    // changing places within the hops, fades included.
    for (std::int64_t pos = 0; pos < 400 * 480; pos += 997)
        ASSERT_EQ (after->curve->gainDbAt (pos), normal->curve->gainDbAt (pos)) << pos;
}

TEST (Rebuild, SettingsReachPlanAndCurve)
{
    Rig rig;
    auto& p = *rig.proc;
    const auto before = rebuiltViewOfTake (p);

    gwtest::setPlain (p, ids::ride, 0.0f);
    gwtest::setPlain (p, ids::source, 2.0f); // Bass
    // A parameter change only requests the rebuild; the tick carries it out.
    EXPECT_TRUE (p.rebuildPending.load());
    rig.tick();
    EXPECT_FALSE (p.rebuildPending.load());
    const auto after = p.loadView();
    // Compares addresses. The old View is still held here, so a new one cannot have been given the
    // same address.
    EXPECT_NE (after, before);
    EXPECT_EQ (after->source, 2);
    // 720 samples are 15 ms at 48000.
    EXPECT_EQ (after->curve->shortFade, 720);
    EXPECT_LT (std::abs (after->largestRideDb), std::abs (before->largestRideDb)) << "Ride 0 rides less";
}

TEST (Rebuild, OldViewsStayIntactForTheirReaders)
{
    Rig rig;
    auto& p = *rig.proc;
    const auto held = rebuiltViewOfTake (p);
    const auto levels = held->levels.size();
    // Taken before the next rebuild, to show that the held View keeps its own curve and is not
    // refilled in place.
    const auto curve = held->curve;
    giveTake (p, { -20.0f, -21.0f });
    p.rebuildNow();
    EXPECT_EQ (held->levels.size(), levels);
    EXPECT_EQ (held->curve, curve);
    EXPECT_NE (p.loadView()->levels.size(), levels);
}

TEST (Rebuild, PreparationOnAHostThreadWhileTheTickRuns)
{
    // Hosts prepare on their own thread; the rebuild it runs must get along with the tick.
    Rig rig;
    auto& p = *rig.proc;
    giveTake (p);
    std::atomic<bool> done { false };
    std::thread host ([&] {
        // The rates alternate from 44100, which does not fit the take, to 48000, which does. The
        // last pass, i = 19, sets 48000, so the run must end with the take ridden again.
        for (int i = 0; i < 20; ++i)
            p.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, Rig::blockSize);
        done = true;
    });
    while (! done)
        rig.tick();
    host.join();
    // A last tick after the join handles what the final preparation left behind, with no other
    // thread at work during the checks.
    rig.tick();
    EXPECT_EQ (p.hostRate.load(), 48000.0);
    EXPECT_EQ (p.status.load(), 4);
    ASSERT_NE (p.loadView()->curve, nullptr);
    EXPECT_EQ (p.engine.currentCurve.load(), p.loadView()->curve.get());
    EXPECT_LE (p.engine.retiredCount(), 2u) << "the tick frees curves the audio thread no longer uses";
}

TEST (Rebuild, FiguresCountOnlyHopsAboveTheSilenceSetting)
{
    // Words at -55 and -60 dB: pauses under the default -50 dB threshold, measured under -70 dB.
    struct Case
    {
        float silenceDb;
        bool measured;
    };
    // At -50 both word levels count as pauses, at -58 only the -55 dB words are measured, and at
    // -70 both are.
    for (const auto c : { Case { -50.0f, false }, Case { -58.0f, true }, Case { -70.0f, true } })
    {
        Rig rig;
        auto& p = *rig.proc;
        gwtest::setPlain (p, ids::silence, c.silenceDb);
        giveTake (p, { -55.0f, -60.0f, -55.0f, -60.0f });
        p.rebuildNow();
        const auto v = p.loadView();
        EXPECT_EQ (p.aimValid.load(), c.measured) << "silence " << c.silenceDb;
        // The bound lies below both word levels and far above the -120 dB floor, so it tells
        // measured from unmeasured without fixing an exact level.
        if (c.measured)
            EXPECT_GT (v->levelDb, -65.0f) << "silence " << c.silenceDb;
        else
            EXPECT_EQ (v->levelDb, -120.0f) << "silence " << c.silenceDb;
    }
}

TEST (Rebuild, HostRateChangeDuringACaptureLeavesTheStatusToTheCapture)
{
    Rig rig;
    auto& p = *rig.proc;
    p.pressAnalyze();
    rig.play (1.0, gwtest::words ({ 0.3f, 0.08f, 0.25f }, rig.rate));
    rig.tick();
    ASSERT_EQ (p.status.load(), 2);

    p.prepareToPlay (44100.0, Rig::blockSize); // the rebuild sees a take of another rate
    // The mismatch already takes the curve away, but status 2 must stay while the capture runs.
    // Only the second press, which ends the capture, turns it into 6.
    EXPECT_EQ (p.status.load(), 2);
    EXPECT_EQ (p.engine.currentCurve.load(), nullptr);

    p.pressAnalyze(); // finishing reports it
    EXPECT_EQ (p.status.load(), 6);
    EXPECT_EQ (p.getStatusText(), "Re-analyze needed - sample rate changed");
}
