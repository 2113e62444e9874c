/*
 * Drives a GainwrightProcessor as a host would, through parameter changes, prepareToPlay and
 * processBlock, and checks what it publishes in its members and its engine. The playback and Aim
 * cases share a fixture holding the processor, a fake play head and a buffer, while the plain
 * property cases build a bare processor. Aim cases store measurement values straight into the
 * processor's atomics, then read what reached the engine or the Output parameter. Play head cases
 * change what the head reports between blocks, so each expectation depends on the blocks before
 * it. The lock cases use real threads and sleeps, and the closing cases hold the tables in ids
 * against the parameters themselves.
 */
#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/PlainParameter.h"
#include "tests/support/RideStates.h"
#include "tests/support/RidingProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
// A prepared stereo processor with a play head attached, built afresh for each case so that no
// parameter or atomic carries over.
struct Proc
{
    explicit Proc (double rate = 48000.0)
    {
        // The processor keeps only this pointer, so the head must outlive it or be detached first,
        // as the destructor does.
        p.setPlayHead (&head);
        p.setPlayConfigDetails (2, 2, rate, 512);
        p.prepareToPlay (rate, 512);
    }
    ~Proc() { p.setPlayHead (nullptr); }

    // Runs one block of a constant value on both channels, so a test can compare an output sample
    // with the exact input. The length may exceed the 512 announced to prepareToPlay; one test
    // passes 4800.
    void block (int n = 512, float value = 0.1f)
    {
        // The last argument keeps the old allocation when it is large enough. Nothing is cleared,
        // which is why the loops write every sample.
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, value);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    // Takes the value in the parameter's own units: 70 for Ride, which currentSettings then
    // returns as 0.7.
    void set (const char* id, float plainValue) { gwtest::setPlain (p, id, plainValue); }
    // The id must name an existing parameter, since getRawParameterValue returns null for an
    // unknown one and the result is dereferenced at once.
    float get (const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    // Declared before the processor, so it is destroyed after it.
    gwtest::FakePlayHead head;
    GainwrightProcessor p;
    juce::AudioBuffer<float> buffer;
};

using Set = juce::AudioChannelSet;

// Asks about a layout with exactly one input and one output bus. Mono and stereo pass when both
// sides match; 5.1 is refused even though its sides match.
bool supports (const Set& in, const Set& out)
{
    GainwrightProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return p.checkBusesLayoutSupported (layout);
}
} // namespace

TEST (Processor, BusLayouts)
{
    EXPECT_TRUE (supports (Set::mono(), Set::mono()));
    EXPECT_TRUE (supports (Set::stereo(), Set::stereo()));
    EXPECT_FALSE (supports (Set::mono(), Set::stereo()));
    EXPECT_FALSE (supports (Set::stereo(), Set::mono()));
    EXPECT_FALSE (supports (Set::create5point1(), Set::create5point1()));
    EXPECT_FALSE (supports (Set::disabled(), Set::stereo()));
    EXPECT_FALSE (supports (Set::stereo(), Set::disabled()));

    GainwrightProcessor p;
    // With no buses at all the layout already differs from the processor's one input and one
    // output.
    juce::AudioProcessor::BusesLayout none;
    EXPECT_FALSE (p.checkBusesLayoutSupported (none));
}

TEST (Processor, FixedAnswers)
{
    GainwrightProcessor p;
    EXPECT_EQ (p.getName(), "Fernwick Gainwright");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

// No prepareToPlay here, so these are the values from construction, before a host has given a
// rate.
TEST (Processor, InitialMembers)
{
    GainwrightProcessor p;
    EXPECT_EQ (p.themeName, "Light");
    EXPECT_EQ (p.scale, 1.0f);
    EXPECT_EQ (p.planner, 4);
    EXPECT_EQ (p.reviewFilter, 0);
    EXPECT_FALSE (p.showSmall);
    EXPECT_EQ (p.preset, "Default");
    EXPECT_FALSE (p.cardCompact);
    EXPECT_TRUE (p.edits.styleOn);
    EXPECT_EQ (p.audition.load(), -1);
    EXPECT_EQ (p.status.load(), 0);
    // -120 dB stands for no level yet. The helper for the Aim cases treats anything at or below
    // -100 dB as not measured.
    EXPECT_EQ (p.riddenLevelDb.load(), -120.0f);
    // A hop is a hundredth of the rate: 480 samples at 48000 Hz, and 960 at 96000 Hz in a later
    // test.
    EXPECT_EQ (p.engine.getHop(), 480);
    EXPECT_EQ (p.engine.getSampleRate(), 48000.0);

    // A view exists from the start, but its plan and curve are null and its rate is 0, so a reader
    // must check those and not just the view pointer.
    const auto v = p.loadView();
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->plan, nullptr);
    EXPECT_EQ (v->curve, nullptr);
    EXPECT_EQ (v->chorusLiftDb, 1.5f);
    EXPECT_TRUE (v->chorusOn);
    EXPECT_EQ (v->levelDb, -120.0f);
    EXPECT_EQ (v->peakDb, -120.0f);
    EXPECT_EQ (v->sampleRate, 0.0);
}

TEST (Processor, StyleIdIsNewRandomHexPerInstance)
{
    GainwrightProcessor a, b;
    EXPECT_NE (a.styleId, b.styleId);
    for (const auto* p : { &a, &b })
    {
        EXPECT_EQ (p->styleId.length(), 32);
        EXPECT_TRUE (p->styleId.containsOnly ("0123456789abcdef"));
        // With the dashes removed from the 8-4-4-4-12 form, the version digit follows the first 8
        // + 4 digits, at index 12.
        EXPECT_EQ (p->styleId[12], '4'); // version-4 UUID
    }
}

TEST (Parameters, TableExactly)
{
    // Rows stand in the order getParameters returns, and lo, hi and def are in plain units. The
    // version is JUCE's version hint, which affects parameter order in Audio Units, so changing it
    // for an existing row can upset saved automation.
    struct Row { const char* id; const char* name; float lo, hi, step, def; int version; const char* defText; };
    const Row rows[] = {
        { "ride", "Ride", 0, 100, 1, 55, 1, "55%" },
        { "preserve", "Preserve", 0, 100, 1, 80, 1, "80%" },
        { "range", "Range", 0.5f, 12, 0.1f, 4, 1, "4.0 dB" },
        { "source", "Source", 0, 5, 1, 0, 1, "General" },
        { "output", "Output", -12, 12, 0.1f, 0, 1, "0.0 dB" },
        { "split", "Split Boost/Cut", 0, 1, 1, 0, 1, "Off" },
        { "boost", "Max Boost", 0.5f, 12, 0.1f, 4, 1, "4.0 dB" },
        { "cut", "Max Cut", 0.5f, 12, 0.1f, 4, 1, "4.0 dB" },
        { "silence", "Silence Threshold", -70, -30, 1, -50, 1, "-50.0 dB" },
        { "character", "Character", 0, 2, 1, 1, 2, "Polished" },
        { "aimMode", "Aim", 0, 2, 1, 1, 3, "Line -18" },
    };
    GainwrightProcessor p;
    const auto& all = p.getParameters();
    ASSERT_EQ (all.size(), 11);
    for (int i = 0; i < 11; ++i)
    {
        const auto& r = rows[i];
        // The list holds base-class pointers, while the ID and the range need
        // RangedAudioParameter. A failed cast ends the test before it is used.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), r.id);
        EXPECT_EQ (param->getName (100), r.name);
        EXPECT_EQ (param->getVersionHint(), r.version) << r.id;
        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.lo) << r.id;
        EXPECT_FLOAT_EQ (range.end, r.hi) << r.id;
        EXPECT_FLOAT_EQ (range.interval, r.step) << r.id;
        EXPECT_EQ (range.skew, 1.0f);
        // JUCE keeps the default normalised: Range's 4 in 0.5 to 12 is 3.5 / 11.5, about 0.304,
        // and is converted back to plain units for the comparison.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (param->getDefaultValue()), r.def) << r.id;
        EXPECT_EQ (param->getText (param->getDefaultValue(), 100), r.defText) << r.id;
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_EQ (p.parameters.getRawParameterValue (r.id)->load(), r.def) << r.id;
    }
    EXPECT_EQ (p.parameters.state.getType().toString(), "params");
    auto* aim = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (ids::aimMode));
    // The parameter's value is an index into this list, so the order matters: the Aim cases use 1
    // for Line and 2 for the pad.
    EXPECT_EQ (aim->choices, (juce::StringArray { "Off", "Line -18", "Preamp pad -38" }));
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (ids::source));
    EXPECT_EQ (source->choices, (juce::StringArray { "General", "Vocal", "Bass", "Guitar", "Keys", "Synth" }));
}

TEST (Parameters, ValueTexts)
{
    // Percent texts round halves to the even number: 54.5 gives 54% but 55.5 gives 56%, and 0.5
    // gives 0%. Decibel texts keep one decimal, and the second argument of 2 does not shorten
    // them.
    struct Case { float v; const char* percent; const char* db; };
    for (const auto& c : { Case { 55, "55%", "55.0 dB" }, Case { 54.5f, "54%", "54.5 dB" }, Case { 55.5f, "56%", "55.5 dB" },
                           Case { 0.5f, "0%", "0.5 dB" }, Case { 1.5f, "2%", "1.5 dB" }, Case { -12, "-12%", "-12.0 dB" },
                           Case { -50, "-50%", "-50.0 dB" }, Case { 4, "4%", "4.0 dB" }, Case { -2.5f, "-2%", "-2.5 dB" },
                           Case { 99.6f, "100%", "99.6 dB" } })
    {
        EXPECT_EQ (percentText (c.v, 0), c.percent) << c.v;
        EXPECT_EQ (decibelText (c.v, 2), c.db) << c.v;
    }
}

TEST (Settings, CurrentSettingsWithAndWithoutSplit)
{
    Proc t;
    t.set (ids::ride, 70);
    t.set (ids::preserve, 20);
    t.set (ids::range, 6);
    t.set (ids::boost, 2);
    t.set (ids::cut, 9);
    t.set (ids::silence, -40);
    t.set (ids::source, 2);
    t.set (ids::character, 2);
    // The planner version is a plain member and not a parameter, so it is set directly.
    t.p.planner = 3;

    auto s = t.p.currentSettings();
    EXPECT_FLOAT_EQ (s.ride, 0.7f);
    EXPECT_FLOAT_EQ (s.preserve, 0.2f);
    EXPECT_FLOAT_EQ (s.maxBoostDb, 6.0f); // split off: both limits are Range
    EXPECT_FLOAT_EQ (s.maxCutDb, 6.0f);
    EXPECT_FLOAT_EQ (s.silenceDb, -40.0f);
    EXPECT_EQ (s.source, gw::Source::Bass);
    EXPECT_EQ (s.character, 2);
    EXPECT_EQ (s.plannerVersion, 3);

    // Boost and Cut kept their 2 and 9 while Range's 6 stood in for both, so turning Split on
    // brings them back without setting them again.
    t.set (ids::split, 1);
    s = t.p.currentSettings();
    EXPECT_FLOAT_EQ (s.maxBoostDb, 2.0f);
    EXPECT_FLOAT_EQ (s.maxCutDb, 9.0f);
}

TEST (Settings, ParameterChangesMarkARebuildOrFeedTheEngine)
{
    Proc t;
    // Cleared before each change, so that a true afterwards can come only from that change. The
    // flag is read right after the set, with no message loop run in between.
    t.p.rebuildPending.store (false);
    t.set (ids::ride, 10);
    EXPECT_TRUE (t.p.rebuildPending.load());

    t.p.rebuildPending.store (false);
    // Silence does both: it asks for a rebuild and reaches the engine at once.
    t.set (ids::silence, -60);
    EXPECT_TRUE (t.p.rebuildPending.load());
    EXPECT_EQ (t.p.engine.silenceDb.load(), -60.0f);

    t.p.rebuildPending.store (false);
    // Output is only a gain after the ride, so it goes to the engine and must not cause a rebuild.
    t.set (ids::output, 3);
    EXPECT_FALSE (t.p.rebuildPending.load());
    EXPECT_FLOAT_EQ (t.p.engine.outputDb.load(), 3.0f); // Aim has no measurement: Output applies
}

namespace
{
// Puts the processor in the state of a finished measurement. The levels count as valid above -100
// dB, and the span of 1000 to 500000 is only a mark to find again in the engine.
void measured (GainwrightProcessor& p, float levelDb, float peakDb)
{
    p.riddenLevelDb.store (levelDb);
    p.riddenPeakDb.store (peakDb);
    p.aimValid.store (levelDb > -100.0f);
    p.aimStart.store (1000);
    p.aimEnd.store (500000);
}
} // namespace

TEST (Aim, TrimFromTheRiddenTake)
{
    // Line's trim is -18 minus the level, held so that peak plus trim stays at -3 dB or below.
    // Level -24 asks for +6, but a peak of -6 allows only +3. Level -30 with peak -20 gets its
    // full +12. The pad aims at -38 without that ceiling, so -24 gives -14.
    struct Case { int mode; float level, peak; float trim; bool limited; };
    for (const auto& c : { Case { 1, -24, -6, 3.0f, true },     // peak ceiling holds the trim down
                           Case { 2, -24, -6, -14.0f, false },  // pad: no ceiling
                           Case { 1, -30, -20, 12.0f, false },
                           Case { 1, -80, -70, 24.0f, false },  // clamped to +24
                           Case { 2, 10, 0, -36.0f, false },    // clamped to -36
                           Case { 1, -20.04f, -30, 2.0f, false }, // rounded to 0.1
                           Case { 0, -24, -6, 3.0f, false } })  // Off still measures, flag only in Line
    {
        Proc t;
        measured (t.p, c.level, c.peak);
        t.set (ids::aimMode, (float) c.mode);
        // Computes the trim from the levels stored above and hands the outcome to the engine.
        t.p.applyOutputAndAB();
        EXPECT_FLOAT_EQ (t.p.aimTrimDb.load(), c.trim) << c.mode << " " << c.level;
        EXPECT_EQ (t.p.aimPeakLimited.load(), c.limited) << c.mode << " " << c.level;
        // With Aim off the trim is still published in aimTrimDb, but the engine receives 0.
        EXPECT_FLOAT_EQ (t.p.engine.aimDb.load(), c.mode == 0 ? 0.0f : c.trim);
        // The measured span reaches the engine unchanged in each mode, Off included.
        EXPECT_EQ (t.p.engine.aimSpanStart.load(), 1000);
        EXPECT_EQ (t.p.engine.aimSpanEnd.load(), 500000);
    }
}

TEST (Aim, HearingModesAndOutput)
{
    // The levels used give a Line trim of 12. In hearing mode 0 a valid Aim sends that 12 and
    // silences Output; otherwise Output's 2 applies. Mode 2 bypasses with both gains at 0. Mode 1
    // bypasses too but adds the -1.5 offset: 2 - 1.5 = 0.5 with Aim off, or 12 and -1.5 with Aim
    // on.
    struct Case { int aim; bool valid; int hearing; float engineAim; float engineOut; bool bypass; };
    for (const auto& c : { Case { 0, true, 0, 0, 2, false }, Case { 1, true, 0, 12, 0, false }, Case { 1, false, 0, 0, 2, false },
                           Case { 1, true, 2, 0, 0, true }, Case { 0, true, 2, 0, 0, true }, Case { 0, true, 1, 0, 2 - 1.5f, true },
                           Case { 1, true, 1, 12, -1.5f, true } })
    {
        Proc t;
        measured (t.p, -30, -20);
        // Must follow the helper, which has just marked the measurement valid.
        t.p.aimValid.store (c.valid);
        t.p.abOffsetDb.store (-1.5f);
        t.p.hearing.store (c.hearing);
        t.set (ids::output, 2);
        t.set (ids::aimMode, (float) c.aim);
        t.p.applyOutputAndAB();
        EXPECT_FLOAT_EQ (t.p.engine.aimDb.load(), c.engineAim) << c.aim << c.valid << c.hearing;
        EXPECT_FLOAT_EQ (t.p.engine.outputDb.load(), c.engineOut) << c.aim << c.valid << c.hearing;
        EXPECT_EQ (t.p.engine.hearingBypass.load(), c.bypass);
    }
}

TEST (Aim, EffectiveOutput)
{
    Proc t;
    t.set (ids::output, -4);
    t.set (ids::aimMode, 1);
    EXPECT_FLOAT_EQ (t.p.getEffectiveOutputDb(), -4.0f); // no measurement yet
    // Stored without applying anything, so the next check shows that the answer is worked out from
    // the current atomics on each call.
    t.p.aimValid.store (true);
    t.p.aimTrimDb.store (7.5f);
    EXPECT_FLOAT_EQ (t.p.getEffectiveOutputDb(), 7.5f);
    t.set (ids::aimMode, 0);
    EXPECT_FLOAT_EQ (t.p.getEffectiveOutputDb(), -4.0f);
}

TEST (Aim, SwitchingOffKeepsTheHeardLevel)
{
    Proc t;
    t.set (ids::aimMode, 1);
    t.p.aimValid.store (true);
    t.p.aimTrimDb.store (15.0f);
    // Switching Aim off copies its trim into Output so that the level does not jump. Here 15
    // exceeds Output's top of 12, so only 12 can be kept.
    t.p.setAimMode (0);
    EXPECT_FLOAT_EQ (t.get (ids::output), 12.0f); // clamped to the Output range
    EXPECT_EQ (t.get (ids::aimMode), 0.0f);

    t.p.setAimMode (2);
    EXPECT_EQ (t.get (ids::aimMode), 2.0f);
    EXPECT_FLOAT_EQ (t.get (ids::output), 12.0f); // switching on leaves Output alone
    t.p.setAimMode (5);                            // clamped to 2: already there, nothing happens
    EXPECT_EQ (t.get (ids::aimMode), 2.0f);
    t.p.aimTrimDb.store (-3.3f);
    // A mode below the range counts as 0, so this is another switch-off. The trim of -3.3 fits
    // Output's range and is taken over, within float rounding of its 0.1 steps.
    t.p.setAimMode (-1);
    EXPECT_NEAR (t.get (ids::output), -3.3f, 1e-4);
    EXPECT_EQ (t.get (ids::aimMode), 0.0f);
}

TEST (Aim, SwitchingOffWithoutMeasurementLeavesOutput)
{
    Proc t;
    t.set (ids::output, 1);
    t.set (ids::aimMode, 1);
    // A trim left without a valid measurement: it was not being heard, so switching off must not
    // copy it into Output.
    t.p.aimTrimDb.store (9.0f);
    t.p.setAimMode (0);
    EXPECT_FLOAT_EQ (t.get (ids::output), 1.0f);
}

TEST (PlayHead, CarriesOnWhenTheHostGivesNoPosition)
{
    Proc t;
    // While this is set and the transport plays, the engine puts one slot in the ring for each
    // hop. A block of 480 is exactly one hop at 48000 Hz.
    t.p.engine.captureFlag.store (1);
    t.head.position = 0;
    t.head.playing = true;
    t.block (480);
    EXPECT_EQ (t.p.engine.getPlayPosition(), 0);
    t.head.report = false; // LV2 host: nothing until the transport changes
    for (int i = 1; i < 5; ++i)
    {
        t.block (480);
        // The position is the start of the latest block, so the first block gave 0. Without a
        // report each later block adds the length of the one before.
        EXPECT_EQ (t.p.engine.getPlayPosition(), 480 * i);
        EXPECT_TRUE (t.p.engine.isPlaying());
    }
    // A wrong guess at the position would show here as a skipped or repeated hop index.
    std::vector<std::int64_t> hops;
    t.p.engine.ring.drain ([&] (const gw::FrameRing::Slot& s) { hops.push_back (s.hopIndex); });
    EXPECT_EQ (hops, (std::vector<std::int64_t> { 0, 1, 2, 3, 4 })); // captured without a break

    t.head.report = true;
    t.head.playing = false;
    // A fresh report overrides the carried position, which would have been 2400 by now.
    t.head.position = 9600;
    t.block (100);
    t.head.report = false;
    t.block (100);
    EXPECT_FALSE (t.p.engine.isPlaying());
    EXPECT_EQ (t.p.engine.getPlayPosition(), 9600); // stopped: it stays where the host stopped
}

TEST (PlayHead, NoPositionEverMeansStopped)
{
    Proc t;
    t.head.report = false;
    t.p.engine.captureFlag.store (1);
    // Two full hops with capture on would fill two slots if the transport counted as playing.
    t.block (480);
    t.block (480);
    EXPECT_FALSE (t.p.engine.isPlaying());
    EXPECT_EQ (t.p.engine.ring.waiting(), 0);
}

TEST (PlayHead, APositionOffTheTimelineIsAStoppedBlockThatReturns)
{
    // A host's garbage position: blocks whose samples would run past the 64-bit range, and ones
    // beyond the 2^62 samples either side of the origin where a take's positions can lie at all.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    // most - 511 is the tightest overflow case: the last of 512 samples lands on the largest
    // value, and the end of the block is one past it. The final two lie just outside 2^62 on
    // either side.
    for (const std::int64_t position : { most - 100, most - 511, std::numeric_limits<std::int64_t>::min(),
                                         ((std::int64_t) 1 << 62) + 5, -((std::int64_t) 1 << 62) - 1 })
    {
        SCOPED_TRACE (position);
        Proc t;
        // Aim off and Output at its default of 0 leave the ride as the only gain that could alter
        // the samples.
        t.set (ids::aimMode, 0.0f);
        gwtest::rideAlong (t.p, gwtest::ridingCurve(), { -20.0f, -6.0f, 10000 * 480 });
        t.head.playing = true;
        t.head.position = position;
        t.block (512, 0.1f);
        EXPECT_FALSE (t.p.engine.isPlaying());
        // The block's last sample is checked, so a gain fading in across the block would show as
        // well.
        EXPECT_EQ (t.buffer.getSample (0, 511), 0.1f) << "passed on as a stopped block is";

        // Carrying on must not turn the refused position into a playing one, nor add to it until
        // it overflows.
        t.head.report = false; // carried on from there
        t.block (512, 0.1f);
        EXPECT_FALSE (t.p.engine.isPlaying());

        // Capturing there measures nothing; back on the timeline, the ride goes on.
        t.head.report = true;
        t.p.engine.captureFlag.store (1);
        // Ten hops' worth of audio, so a wrongly accepted position would leave slots in the ring.
        t.block (4800, 0.1f);
        EXPECT_EQ (t.p.engine.ring.waiting(), 0);
        t.p.engine.captureFlag.store (0);
        // The head has been playing throughout, so a usable position alone is enough to bring
        // playback back.
        t.head.position = 48000;
        t.block (512, 0.1f);
        EXPECT_TRUE (t.p.engine.isPlaying());
        EXPECT_EQ (t.p.engine.getPlayPosition(), 48000);
    }
}

TEST (Processor, BlocksCountAndPrepareFollowsTheHostRate)
{
    Proc t (96000.0);
    EXPECT_EQ (t.p.engine.getHop(), 960);
    EXPECT_EQ (t.p.hostRate.load(), 96000.0);
    // The count is compared with its value here, so the test does not depend on where it starts.
    const int before = t.p.blockCounter.load();
    t.block();
    t.block();
    EXPECT_EQ (t.p.blockCounter.load(), before + 2);
    t.p.rebuildPending.store (false);
    t.p.prepareToPlay (96000.0, 512);
    EXPECT_FALSE (t.p.rebuildPending.load()); // same rate: no rebuild needed
    t.p.prepareToPlay (0.0, 512);
    EXPECT_EQ (t.p.engine.getSampleRate(), 48000.0); // no rate given: placeholder
}

TEST (Processor, WindowOpensAtTheCanvasSize)
{
    GainwrightProcessor p;
    // createEditor hands ownership to the caller. The editor must go before its processor, which
    // declaring it second ensures.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 700);
}

// ---- edit lock -------------------------------------------------------------------------

TEST (FairLock, OrdinaryTakersYieldToAWaitingSave)
{
    // A priority taker counts itself in waiting while it queues, and ordinary takers hold back as
    // long as that count is above zero, for 100 ms at most.
    GainwrightProcessor::FairLock lock;
    std::atomic<bool> saveHasLock { false };
    std::atomic<bool> tickGotLockBeforeSave { false };

    lock.enter(); // something holds the lock while a save arrives
    std::thread save ([&] {
        lock.enterPriority();
        saveHasLock.store (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        saveHasLock.store (false);
        lock.exit();
    });
    // The tick may start only once the save has announced itself; otherwise it could take its
    // place first and the test would show nothing.
    while (lock.waiting.load() == 0)
        std::this_thread::yield();

    std::thread tick ([&] {
        lock.enter();
        // Holding the lock while a save still waits and has not had it means that the tick
        // overtook it.
        if (! saveHasLock.load() && lock.waiting.load() > 0)
            tickGotLockBeforeSave.store (true);
        lock.exit();
    });
    // Gives the tick time to reach enter. It must stay well under the 100 ms limit, after which
    // the tick would stop yielding.
    std::this_thread::sleep_for (std::chrono::milliseconds (2));
    lock.exit(); // the save (not the tick) gets the lock next
    save.join();
    tick.join();
    EXPECT_FALSE (tickGotLockBeforeSave.load());
    // A count left above zero would make each later ordinary enter wait out its full limit.
    EXPECT_EQ (lock.waiting.load(), 0);
}

TEST (FairLock, CourtesyWaitEndsAfter100ms)
{
    GainwrightProcessor::FairLock lock;
    // Nobody holds the lock, so the time measured below is purely the courtesy wait. Without a
    // limit, this stuck count would block the thread for good.
    lock.waiting.store (1); // a save that never arrives
    std::thread other ([&] {
        const auto start = std::chrono::steady_clock::now();
        lock.enter();
        const auto waited = std::chrono::steady_clock::now() - start;
        lock.exit();
        EXPECT_GE (waited, std::chrono::milliseconds (100));
        // A generous upper bound, so a slow machine does not fail the test.
        EXPECT_LT (waited, std::chrono::milliseconds (1000));
    });
    other.join();
    lock.waiting.store (0);
}

TEST (FairLock, NestedAcquisitionNeverWaits)
{
    GainwrightProcessor::FairLock lock;
    lock.enter();
    lock.waiting.store (1);
    const auto start = std::chrono::steady_clock::now();
    // A thread that already holds the lock must not yield: the waiting save cannot go on until
    // this same thread lets go, so sleeping would only delay both.
    lock.enter(); // depth > 0: no sleep
    lock.exit();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (20));
    // The lock counts its nesting: after two enters and one exit it is still held.
    EXPECT_TRUE (lock.heldByThisThread());
    lock.exit();
    EXPECT_FALSE (lock.heldByThisThread());
    lock.waiting.store (0);
}

TEST (ProcessorParameters, TheStepTableIsWhatTheParametersHold)
{
    // The LV2 entry tells a host back what the processor holds from this table.
    GainwrightProcessor p;
    const auto& params = p.getParameters();
    // Checked before the loop because the tables in ids are read by the same index as the
    // parameter list.
    ASSERT_EQ (params.size(), ids::count);
    for (int i = 0; i < ids::count; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->getParameterID().toStdString());
        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, ids::lows[i]);
        EXPECT_EQ (range.end, ids::highs[i]);
        // The step also sets the count checked below: Output spans 24 dB, so 24 / 0.1 = 240 steps
        // and 241 values. The quotient is rounded because 0.1 has no exact float, and truncating
        // could lose a step.
        EXPECT_EQ (range.interval, ids::steps[i]);
        // A VST3 host sees the steps of every parameter, whole or 0.1 dB.
        EXPECT_EQ (params[i]->getNumSteps(), (int) std::lround ((ids::highs[i] - ids::lows[i]) / ids::steps[i]) + 1);
    }
}

TEST (ProcessorParameters, AValueOffTheStepsIsHeldAsTheProcessorHoldsIt)
{
    // The LV2 entry tells a host back the value heldFromHost gives for one it set off the steps
    // (Ardour lets a script or an old session set Ride 80.4), so it must be what the processor
    // holds: choices round their halves to the even index, unlike std::round.
    GainwrightProcessor p;
    // A second set of parameters that belongs to no processor, showing that heldFromHost needs
    // only the parameter itself. It has the same order as ids::all.
    const auto own = GainwrightProcessor::createParameters();
    ASSERT_EQ ((int) own.size(), ids::count);
    struct Case
    {
        int index;
        float sent, held;
    };
    // Values between steps go to the nearest one, counted from the low end: Range 4.04 is 35.4
    // steps above 0.5, so 35 steps and 4.0. Values outside the range stop at its ends, as Ride 140
    // does at 100 and Boost -3 at 0.5.
    const Case cases[] = { { paramIndex::ride, 80.4f, 80.0f }, { paramIndex::ride, 80.6f, 81.0f }, { paramIndex::ride, 140.0f, 100.0f },
                           { paramIndex::source, 2.5f, 2.0f }, { paramIndex::source, 3.5f, 4.0f }, { paramIndex::character, 1.5f, 2.0f },
                           { paramIndex::character, 0.5f, 0.0f }, { paramIndex::aimMode, 0.6f, 1.0f }, { paramIndex::split, 0.6f, 1.0f },
                           { paramIndex::silence, -50.4f, -50.0f }, { paramIndex::silence, -50.6f, -51.0f },
                           { paramIndex::range, 4.04f, 4.0f }, { paramIndex::output, -6.06f, -6.1f }, { paramIndex::boost, -3.0f, 0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (ids::all[c.index]) + " " + std::to_string (c.sent));
        gwtest::setPlain (p, ids::all[c.index], c.sent);
        const float processorHolds = p.parameters.getRawParameterValue (ids::all[c.index])->load();
        // The hand-written value needs a tolerance for float steps, but the two computed ones must
        // match exactly, since the host is told one and the processor uses the other.
        EXPECT_NEAR (processorHolds, c.held, 1e-4f);
        EXPECT_EQ (heldFromHost (*own[(size_t) c.index], c.sent), processorHolds);
    }
}
