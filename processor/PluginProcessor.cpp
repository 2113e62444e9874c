/*
 * Sets up the processor and its parameters, runs the audio callback and turns the Output, Aim and
 * hearing choices into engine gains. Audio goes from processBlock through readPlayHead, which
 * finds the block's place on the timeline, into the engine. A parameter change either feeds the
 * engine at once or sets rebuildPending, so that the costly rebuild happens elsewhere.
 * applyOutputAndAB is where the rebuild's measured level and peak meet the parameters; it runs
 * after such a change and at the end of prepareToPlay.
 */
#include "PluginProcessor.h"

#include "ui/editor/PluginEditor.h"

#include <cmath>

namespace
{
bool finite (float v) noexcept { return std::isfinite (v); }

// Rounds to the nearest mode from 0 to 2, so 1.6 gives 2 and 7 gives 2. The finite test comes
// first because lround has no defined result for NaN or infinity.
int roundedMode (float v) noexcept
{
    if (! finite (v))
        return 0;
    return juce::jlimit (0, 2, (int) std::lround (v));
}

/** A number parameter that says its steps to hosts (whole steps for Ride, Preserve and Silence,
    0.1 dB for the others): its step count is its range's, so a VST3 host offers only the values
    the processor holds. */
class SteppedFloat : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;
    // Passes over AudioParameterFloat's own answer to the base's, which counts from the range:
    // Ride, 0 to 100 in steps of 1, gives 101.
    int getNumSteps() const override { return juce::RangedAudioParameter::getNumSteps(); }
};

// Rounds to 0.1 dB with halves away from zero.
float roundToTenth (float v) noexcept
{
    // For example -2.25 becomes -22.5, rounds to -23 and returns as -2.3.
    return (float) (std::round ((double) v * 10.0) / 10.0);
}
} // namespace

GainwrightProcessor::GainwrightProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "params", createLayout())
{
    // Looked up before the listeners are added, since parameterChanged reads values through these
    // pointers.
    for (int i = 0; i < ids::count; ++i)
        rawParams[(size_t) i] = parameters.getRawParameterValue (ids::all[i]);

    for (auto* id : ids::all)
        parameters.addParameterListener (id, this);

    // An empty View goes in before the timer starts, so loadView never returns null.
    storeView (std::make_shared<const View>());

    edits.styleOn = true;
    styleId = juce::Uuid().toString();
    {
        const FairLock::Scoped lock (editLock);
        // Follows the setting of styleOn and styleId: both belong to the saved state, and a fresh
        // instance's first values are no change to tell the host.
        takeStateAsHostsOwn();
    }

    startTimer (33);
}

GainwrightProcessor::~GainwrightProcessor()
{
    // Timer and listeners both call into this object, so they are detached before its members are
    // destroyed.
    stopTimer();
    for (auto* id : ids::all)
        parameters.removeParameterListener (id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout GainwrightProcessor::createLayout()
{
    auto all = createParameters();
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (all.begin(), all.end());
    return layout;
}

// The lambdas read range, step and default by paramIndex, so a new parameter needs its entry at
// the same position in every table of ids and in paramIndex, and its push_back at that place here.
std::vector<std::unique_ptr<juce::RangedAudioParameter>> GainwrightProcessor::createParameters()
{
    using Choice = juce::AudioParameterChoice;
    const auto percent = juce::AudioParameterFloatAttributes().withStringFromValueFunction (percentText);
    const auto decibels = juce::AudioParameterFloatAttributes().withStringFromValueFunction (decibelText);
    const auto linear = [] (int index) { return juce::NormalisableRange<float> (ids::lows[index], ids::highs[index], ids::steps[index]); };

    const auto byDefault = [] (int index) { return ids::defaults[index]; };
    const auto choiceByDefault = [] (int index) { return static_cast<int> (ids::defaults[index]); };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> all;
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::ride, 1 }, "Ride", linear (paramIndex::ride), byDefault (paramIndex::ride), percent));
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::preserve, 1 }, "Preserve", linear (paramIndex::preserve), byDefault (paramIndex::preserve), percent));
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::range, 1 }, "Range", linear (paramIndex::range), byDefault (paramIndex::range), decibels));
    // A choice takes its range from its number of names, not from linear: six names give indexes 0
    // to 5, which must agree with ids::lows and ids::highs.
    all.push_back (std::make_unique<Choice> (juce::ParameterID { ids::source, 1 }, "Source",
                                       juce::StringArray { "General", "Vocal", "Bass", "Guitar", "Keys", "Synth" }, choiceByDefault (paramIndex::source)));
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::output, 1 }, "Output", linear (paramIndex::output), byDefault (paramIndex::output), decibels));
    all.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::split, 1 }, "Split Boost/Cut", byDefault (paramIndex::split) != 0.0f));
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::boost, 1 }, "Max Boost", linear (paramIndex::boost), byDefault (paramIndex::boost), decibels));
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::cut, 1 }, "Max Cut", linear (paramIndex::cut), byDefault (paramIndex::cut), decibels));
    all.push_back (std::make_unique<SteppedFloat> (juce::ParameterID { ids::silence, 1 }, "Silence Threshold", linear (paramIndex::silence), byDefault (paramIndex::silence), decibels));
    // The second number is JUCE's version hint, which Audio Units use to order parameters: a
    // higher hint places this one after those with hint 1.
    all.push_back (std::make_unique<Choice> (juce::ParameterID { ids::character, 2 }, "Character",
                                       juce::StringArray { "Natural", "Polished", "Forward" }, choiceByDefault (paramIndex::character)));
    all.push_back (std::make_unique<Choice> (juce::ParameterID { ids::aimMode, 3 }, "Aim",
                                       juce::StringArray { "Off", "Line -18", "Preamp pad -38" }, choiceByDefault (paramIndex::aimMode)));
    return all;
}

const juce::String GainwrightProcessor::getName() const { return "Fernwick Gainwright"; }

void GainwrightProcessor::releaseResources() {}

double GainwrightProcessor::getTailLengthSeconds() const { return 0.0; }
bool GainwrightProcessor::acceptsMidi() const { return false; }
bool GainwrightProcessor::producesMidi() const { return false; }
bool GainwrightProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* GainwrightProcessor::createEditor() { return new GainwrightEditor (*this); }
bool GainwrightProcessor::hasEditor() const { return true; }

int GainwrightProcessor::getNumPrograms() { return 1; }
int GainwrightProcessor::getCurrentProgram() { return 0; }
void GainwrightProcessor::setCurrentProgram (int) {}
const juce::String GainwrightProcessor::getProgramName (int) { return {}; }
void GainwrightProcessor::changeProgramName (int, const juce::String&) {}

// Accepts mono to mono and stereo to stereo; mono in with stereo out is refused.
bool GainwrightProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void GainwrightProcessor::timerCallback()
{
    messageThreadTick();
}

void GainwrightProcessor::prepareToPlay (double sampleRate, int)
{
    // hostRate starts at 0, so the first call counts as a rate change and brings a rebuild. A
    // later call at the same rate rebuilds only if something else left rebuildPending set.
    const double oldRate = hostRate.exchange (sampleRate);
    engine.prepare (sampleRate);
    // parameterChanged sends the threshold only when it changes, so the engine is given the
    // current one here.
    engine.setSilenceDb (paramValue (paramIndex::silence));
    setLatencySamples (0);

    if (oldRate != sampleRate)
    {
        rebuildPending.store (true);
        captureAtAnotherRate();
    }
    if (rebuildPending.load())
        rebuildNow();
    // Comes after the rebuild, which writes the measurements that the aim trim is worked out from.
    applyOutputAndAB();
}

gw::GainwrightEngine::BlockInfo GainwrightProcessor::readPlayHead (int numSamples) noexcept
{
    bool gave = false;
    std::int64_t position = 0;
    bool isPlaying = false;
    // The play head, its position and the sample time may each be absent. Then gave stays false
    // and the transport carries on from earlier blocks; a playing flag without a sample time is
    // not used.
    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            if (const auto samples = info->getTimeInSamples())
            {
                gave = true;
                position = *samples;
                isPlaying = info->getIsPlaying();
                // No take lies further than 2^62 samples from the origin, and the ride and the
                // capture work out positions past a block's end: a position beyond that is no
                // place on the timeline, so the block counts as stopped at its edge.
                constexpr std::int64_t edge = (std::int64_t) 1 << 62;
                if (position < -edge || position > edge)
                {
                    position = position < 0 ? -edge : edge;
                    isPlaying = false;
                }
            }
        }
    }
    const auto carried = transport.next (gave, position, isPlaying, numSamples, isNonRealtime());
    return { carried.position, carried.rolling };
}

void GainwrightProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    blockCounter.fetch_add (1);

    const int numSamples = buffer.getNumSamples();
    // Channels beyond the inputs may hold leftover data, and the engine processes the buffer in
    // place.
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    const auto info = readPlayHead (numSamples);
    engine.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples, info);
}

// May run on the audio thread, so it never rebuilds, only asks for it. The value argument is
// ignored because the parameter tree updates the raw value before it calls its listeners.
void GainwrightProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ids::output || parameterID == ids::aimMode)
    {
        applyOutputAndAB();
    }
    else if (parameterID == ids::silence)
    {
        // The engine and the plan both depend on the threshold: the engine gets it now, the plan
        // at the next rebuild.
        engine.setSilenceDb (paramValue (paramIndex::silence));
        rebuildPending.store (true);
    }
    else
    {
        rebuildPending.store (true);
    }
}

void GainwrightProcessor::applyOutputAndAB()
{
    const float outParam = paramValue (paramIndex::output);
    const float out = finite (outParam) ? outParam : 0.0f;

    const float aimParam = paramValue (paramIndex::aimMode);
    const int mode = roundedMode (aimParam);
    const bool padTarget = finite (aimParam) && std::lround (aimParam) >= 2;
    const float targetDb = padTarget ? -38.0f : -18.0f;

    const float level = riddenLevelDb.load();
    // No signal peaks below its mean level: a peak under the level (a damaged take) is not
    // believed, so the limit still holds.
    const float peak = std::max (riddenPeakDb.load(), level);
    // With "Line -18", a level of -30 and a peak of -12, the trim is 12 dB and would put the peak
    // at 0 dBFS. That is over the -3 limit, so the trim becomes 9. "Preamp pad -38" has no peak
    // limit.
    float trim = targetDb - level;
    const bool limited = peak > -100.0f && trim + peak > aimPeakLimitDb && mode < 2;
    if (limited)
        trim = aimPeakLimitDb - peak;
    // The starting level of -120 asks for 102 dB and is held at 24.
    trim = finite (trim) ? juce::jlimit (-36.0f, 24.0f, roundToTenth (trim)) : 0.0f;
    // Rounding to 0.1 dB may land just above the limit; the step below keeps it.
    if (limited && trim + peak > aimPeakLimitDb)
        trim = juce::jmax (-36.0f, trim - 0.1f);
    // Stored in every mode, Off included, where it is worked out for the -18 target but not
    // applied below.
    aimTrimDb.store (trim);
    aimPeakLimited.store (limited && mode == 1);

    const int hearingMode = hearing.load();
    const bool original = hearingMode == 2;
    float aim = 0.0f;
    float output = out;
    // A valid aim replaces the Output parameter instead of adding to it. With Aim off or no valid
    // measurement, Output applies and the aim gain is 0.
    if (mode != 0 && aimValid.load())
    {
        aim = original ? 0.0f : trim;
        output = 0.0f;
    }

    engine.setAimSpan (aimStart.load(), aimEnd.load());
    // The measured limit, held by the audio path as well: a take that no longer describes the
    // audio under it must not lift that audio past the limit either.
    engine.setAimCeiling (mode == 1 ? std::pow (10.0f, aimPeakLimitDb / 20.0f) : 0.0f);
    engine.setAimDb (finite (aim) ? aim : 0.0f);
    // Matched A/B and Original both bypass; they differ in the output gain set below. Original
    // gets 0 dB, while Matched adds its offset, so with Aim off an Output of 2 dB and an offset of
    // 1.5 give 3.5.
    engine.setHearingBypass (hearingMode != 0);

    if (original)
        engine.setOutputDb (0.0f);
    else if (hearingMode == 1)
        engine.setOutputDb (output + abOffsetDb.load());
    else
        engine.setOutputDb (output);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper that calls this owns the new processor.
    return new GainwrightProcessor();
}
