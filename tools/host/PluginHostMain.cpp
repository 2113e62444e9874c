// gainwright-plugin-host: the half of gainwright-host that loads a built VST3 or LV2 binary
// through JUCE's plug-in hosting (gainwright-host --plugin PATH runs it with the same command
// line). A hosted binary is reached only through the audio-processor interface: parameters,
// buses, audio and state. Analyze is no parameter, so analysing runs in process.

#include "BlockPlayer.h"
#include "CommandLine.h"
#include "Lv2Units.h"
#include "MessagePump.h"
#include "OutputPaths.h"
#include "ParameterListing.h"
#include "ProgressLine.h"
#include "StateEnvelope.h"
#include "StateFile.h"
#include "WavFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
using host::fail;
using host::say;

/** The URI of the first plug-in a bundle's manifest declares. */
juce::String lv2UriOfBundle (const juce::File& bundle)
{
    // A manifest that is missing or cannot be read comes back as an empty string, so the loop does
    // not run and the empty result makes loadPlugin report that no plug-in is declared.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    // Each '<' is tried as the start of a URI. In "<urn:x> a lv2:Plugin" the text after the '>'
    // begins with the plug-in type, so urn:x is returned; the address in a prefix line is followed
    // by a dot and is passed over.
    for (int from = manifest.indexOfChar ('<'); from >= 0; from = manifest.indexOfChar (from + 1, '<'))
    {
        const int to = manifest.indexOfChar (from, '>');
        if (to < 0)
            break;
        // Trimming lets the type stand on the next line as well, but it has to be the first thing
        // said about the URI to count.
        const auto rest = manifest.substring (to + 1).trimStart();
        if (rest.startsWith ("a lv2:Plugin") || rest.startsWith ("a <http://lv2plug.in/ns/lv2core#Plugin>"))
            return manifest.substring (from + 1, to);
    }
    return {};
}

// A hosted plug-in together with what the commands need to talk to it. Members are destroyed in
// reverse order, so the instance goes before the format manager that made it; keep the manager
// declared first.
struct Loaded
{
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Exactly "VST3" or "LV2": unwrapState and wrapState pick the envelope by this text and give
    // an empty block for another one.
    juce::String formatName;
    std::map<juce::String, juce::String> units; // LV2: parameter ID -> unit from the bundle
};

/** The default's text with the unit the bundle declares, as the linked processor writes it;
    JUCE's LV2 hosting gives the bare plain number. */
juce::StringArray parameterLines (Loaded& loaded)
{
    return host::listParameters (*loaded.instance, [&loaded] (const juce::String& id, const juce::String& text) {
        // The map stays empty for VST3, so those texts pass through unchanged. For an LV2
        // parameter with a declared unit, the number is read back out of the text and handed to
        // textWithUnit along with the text itself.
        const auto unit = loaded.units.find (id);
        return unit == loaded.units.end() ? text : host::textWithUnit (unit->second, text.getFloatValue(), text);
    });
}

// Fills loaded from the bundle at pathText, which is taken relative to the working directory
// unless it is absolute. The extension alone picks the format. Each failure prints its own message
// before returning false, so the caller only has to end with an error code.
bool loadPlugin (const juce::String& pathText, double rate, int blockSize, Loaded& loaded)
{
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (pathText);
    if (! path.exists())
    {
        fail ("no such plug-in: " + path.getFullPathName());
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    if (path.getFileExtension().equalsIgnoreCase (".vst3"))
    {
        // The format manager owns the format once it is added; the raw pointer is kept only for
        // the scan.
        auto* vst3 = new juce::VST3PluginFormat();
        loaded.formats.addFormat (vst3);
        vst3->findAllTypesForFile (found, path.getFullPathName());
        loaded.formatName = "VST3";
    }
    else if (path.getFileExtension().equalsIgnoreCase (".lv2"))
    {
        auto* lv2 = new juce::LV2PluginFormat();
        loaded.formats.addFormat (lv2);
        const auto uri = lv2UriOfBundle (path);
        if (uri.isEmpty())
        {
            fail ("no plug-in declared in " + path.getChildFile ("manifest.ttl").getFullPathName());
            return false;
        }
        // JUCE's LV2 format looks plug-ins up by URI rather than by path. Searching the folder
        // that holds the bundle makes the bundle known to it, so this has to come before the
        // lookup of the URI.
        lv2->searchPathsForPlugins (juce::FileSearchPath (path.getParentDirectory().getFullPathName()), false, false);
        lv2->findAllTypesForFile (found, uri);
        loaded.formatName = "LV2";
        loaded.units = host::lv2UnitsOfBundle (path);
    }
    else
    {
        fail ("--plugin needs a .vst3 or .lv2 bundle, got " + path.getFullPathName());
        return false;
    }

    if (found.isEmpty())
    {
        fail ("no " + loaded.formatName + " plug-in found in " + path.getFullPathName());
        return false;
    }
    juce::String error;
    // When a binary declares several plug-ins, the first one found is used. A null instance comes
    // with its reason in error.
    loaded.instance = loaded.formats.createPluginInstance (*found[0], rate, blockSize, error);
    if (loaded.instance == nullptr)
    {
        fail ("cannot load " + path.getFullPathName() + ": " + error);
        return false;
    }
    return true;
}

// The index has to be below getBusCount for the same direction, because getBus gives null beyond
// it and the pointer is used unchecked. A stereo input named Main reads: input bus 0: "Main", 2
// channels (Stereo).
juce::String busLine (juce::AudioProcessor& p, bool input, int index)
{
    auto* bus = p.getBus (input, index);
    return juce::String (input ? "input" : "output") + " bus " + juce::String (index) + ": \"" + bus->getName() + "\", "
         + juce::String (bus->getNumberOfChannels()) + " channels (" + bus->getCurrentLayout().getDescription() + ")"
         + (bus->isEnabled() ? "" : ", disabled");
}

int runParams (Loaded& loaded)
{
    for (const auto& line : parameterLines (loaded))
        say (line);
    return 0;
}

/** Loads the binary, reports its buses and parameters, plays a second of tone through it and
    reports what came out and the size of its state. */
int runCheck (Loaded& loaded, const host::CommandLine& c)
{
    // The buses and parameters are listed before any audio is played, so they are already printed
    // if processing goes wrong.
    auto& p = *loaded.instance;
    say ("plugin: " + p.getName() + " (" + loaded.formatName + ")");
    say ("input buses: " + juce::String (p.getBusCount (true)));
    for (int i = 0; i < p.getBusCount (true); ++i)
        say (busLine (p, true, i));
    say ("output buses: " + juce::String (p.getBusCount (false)));
    for (int i = 0; i < p.getBusCount (false); ++i)
        say (busLine (p, false, i));
    say ("parameters: " + juce::String (p.getParameters().size()));
    for (const auto& line : parameterLines (loaded))
        say (line);

    // One second at this rate is 48000 frames. Both channels carry the same 440 Hz sine with an
    // amplitude of 0.25, so the input peak prints as -12.0 dB (20 * log10 (0.25)).
    const double rate = 48000.0;
    juce::AudioBuffer<float> tone (2, (int) rate);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const float v = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate);
        tone.setSample (0, i, v);
        tone.setSample (1, i, v);
    }
    juce::AudioBuffer<float> out (2, tone.getNumSamples());
    // A new AudioBuffer is not zeroed, and a sample left unwritten would otherwise enter the
    // output peak as garbage.
    out.clear();
    {
        // The options are copied because the command line is const; only the speed is replaced,
        // and the other play options stay as given.
        auto options = c.play;
        options.speed = 0.0;
        host::BlockPlayer player (p, rate, 2, options);
        host::BufferSource source (tone);
        host::BufferSink sink (out);
        player.play (source, tone.getNumSamples(), &sink, 0);
    }
    // peakDb sets the flags itself and leaves non-finite samples out of the peak, so the printed
    // level is a number even beside NOT FINITE. Only the output's flag decides the exit code.
    bool finiteIn = true, finiteOut = true;
    const double inPeak = host::peakDb (tone, finiteIn);
    const double outPeak = host::peakDb (out, finiteOut);
    char line[160];
    std::snprintf (line, sizeof (line), "processed: %d samples, input peak %.1f dB, output peak %.1f dB, %s",
                   tone.getNumSamples(), inPeak, outPeak, finiteOut ? "finite" : "NOT FINITE");
    say (line);

    juce::MemoryBlock envelope;
    p.getStateInformation (envelope);
    // An envelope that cannot be read gives an empty block, which shows here as a processor state
    // of 0 bytes; the size is printed but does not change the result.
    const auto state = host::unwrapState (loaded.formatName, envelope);
    say ("state: " + juce::String ((juce::int64) envelope.getSize()) + " bytes, processor state "
         + juce::String ((juce::int64) state.getSize()) + " bytes");
    return finiteOut ? 0 : 1;
}

/** Plays IN once through the binary after it loaded the saved state, and writes OUT through a
    temporary file that replaces it only when everything succeeded. */
int runPlay (Loaded& loaded, const host::CommandLine& c, host::WavInput& in)
{
    auto& p = *loaded.instance;
    juce::String error;
    std::vector<host::Assignment> assignments;
    // Assignments are parsed before a file is read, so a mistake in them ends with code 2 at once;
    // they are applied much later, when the player exists. Failures of files or state end with
    // code 1.
    if (! host::parseAssignments (p, c.sets, assignments, error))
    {
        fail (error);
        return 2;
    }
    juce::MemoryBlock state;
    if (! host::readStateFile (c.stateIn, state, error))
    {
        fail (error);
        return 1;
    }
    // The binary takes a state without saying whether it could read it; one that is plainly no
    // project is refused here rather than played as if it had loaded.
    if (const auto why = host::stateProblem (state); why.isNotEmpty())
    {
        fail (host::refusedStateMessage (c.stateIn, state, why));
        return 1;
    }
    // For LV2 the binary's present state is the template: only the text of its state literal is
    // exchanged and the Turtle around it is kept. For VST3 the template is not used.
    juce::MemoryBlock current;
    p.getStateInformation (current);
    const auto envelope = host::wrapState (loaded.formatName, current, state);
    if (envelope.isEmpty())
    {
        fail ("cannot wrap the state for " + loaded.formatName);
        return 1;
    }
    p.setStateInformation (envelope.getData(), (int) envelope.getSize());
    say ("state loaded: " + juce::String ((juce::int64) state.getSize()) + " bytes from " + c.stateIn);

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (c.positional[1]);
    // This object writes to a temporary file, which it drops when destroyed, so each early return
    // below leaves an existing OUT as it was.
    host::WavOutput out;
    if (! out.open (outFile, in.form(), error))
    {
        fail (error);
        return 1;
    }
    {
        host::BlockPlayer player (p, in.form().sampleRate, in.form().channels, c.play);
        // Values are set once the player has prepared the plug-in: JUCE's LV2 hosting makes a new
        // instance in prepareToPlay from the saved state, and a value set before it had not yet
        // reached the plug-in (it would be lost).
        for (const auto& a : assignments)
            host::applyAssignment (a);
        host::ProgressLine line ("playing", in.form().frames, in.form().sampleRate);
        // The position comes from the player itself whenever it reports being idle; show drops
        // calls that follow too closely, so calling it often costs little.
        player.onIdle = [&] { line.show (player.getPlayedFrames()); };
        host::pumpMessages (100.0);
        player.play (in, in.form().frames, &out, 0);
        player.stop (0.1, {});
    }
    if (! out.finish (error))
    {
        fail (error);
        return 1;
    }
    // The state is saved after the audio is finished but before it is committed, so a state that
    // cannot be written also keeps OUT from being replaced.
    if (c.stateOut.isNotEmpty())
    {
        juce::MemoryBlock afterEnvelope;
        p.getStateInformation (afterEnvelope);
        const auto after = host::unwrapState (loaded.formatName, afterEnvelope);
        if (! host::writeBinaryFile (c.stateOut, after, error))
        {
            fail (error);
            return 1;
        }
        say ("state saved: " + juce::String ((juce::int64) after.getSize()) + " bytes to " + c.stateOut);
    }
    if (! out.commit (error))
    {
        fail (error);
        return 1;
    }
    char line[64];
    std::snprintf (line, sizeof (line), " (peak %.1f dB)", out.peakDb());
    say ("played: " + outFile.getFullPathName() + juce::String (line));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto c = host::parseCommandLine (argc, argv);
    // A negative code means there was neither help to print nor an error to report, and the run
    // goes on; zero or more is the exit code.
    if (const int code = host::answerHelpOrError (c); code >= 0)
        return code;
    if (c.plugin.isEmpty())
    {
        fail ("gainwright-plugin-host needs --plugin PATH");
        return 2;
    }
    if (c.command == "capture" || c.command == "plan" || c.command == "ride")
    {
        fail (c.command + " presses Analyze, which a hosted binary does not offer (it is no parameter): run it "
              "without --plugin; ride --plugin analyses in process and rides through the binary, and "
              "play IN OUT --state-in F --plugin PATH plays a saved project through it");
        return 2;
    }

    // JUCE's message handling has to exist before a plug-in is loaded and outlast it. Declared
    // here, it lives until main returns, after the block that holds the plug-in.
    const juce::ScopedJuceInitialiser_GUI juce;
    host::WavInput in;
    // This rate serves params and check; play replaces it with the input's own rate, so the
    // instance is created at the rate it will run at.
    double rate = 48000.0;
    if (c.command == "play")
    {
        juce::String error;
        if (c.positional.size() != 2)
        {
            fail ("play needs IN.wav and OUT.wav\n" + host::usageText());
            return 2;
        }
        if (c.stateIn.isEmpty())
        {
            fail ("play needs --state-in F (a state saved by ride --state-out)");
            return 2;
        }
        if (const int code = host::checkOutputs (host::inputsOf (c), host::outputsOf (c), error))
        {
            fail (error);
            return code;
        }
        if (! in.open (juce::File::getCurrentWorkingDirectory().getChildFile (c.positional[0]), error))
        {
            fail (error);
            return 1;
        }
        // A cut-short input is a warning only: the run goes on with the frames the file holds.
        if (in.form().truncated())
            fail (host::cutShortWarning (c.positional[0], in.form()));
        rate = in.form().sampleRate;
    }
    else if (c.command != "params" && c.command != "check")
    {
        fail ("unknown command " + c.command + "\n" + host::usageText());
        return 2;
    }

    int rc = 1;
    {
        Loaded loaded;
        if (! loadPlugin (c.plugin, rate, c.play.blockSize, loaded))
            return 1;
        if (c.command == "params")
            rc = runParams (loaded);
        else if (c.command == "check")
            rc = runCheck (loaded, c);
        else
            rc = runPlay (loaded, c, in);
        // The instance goes first and the messages are pumped afterwards, so that what its
        // teardown posted can still be delivered while the format manager and JUCE's message
        // handling exist.
        loaded.instance.reset();
        host::pumpMessages (50.0);
    }
    return rc;
}
