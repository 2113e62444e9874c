#include "InProcessCommands.h"

#include "MessagePump.h"
#include "OutputPaths.h"
#include "ParameterListing.h"
#include "PlanReport.h"
#include "ProgressLine.h"
#include "StateFile.h"
#include "WavFiles.h"

#include "processor/PluginProcessor.h"

#include "engine/Levels.h"

#include <cstdio>
#include <iostream>

namespace host
{
namespace
{
// Longest wait for the processor to finish an analysis by itself once the transport stopped; it
// needs three ticks of 33 ms, and a large take's plan some more.
constexpr double finishWaitSeconds = 20.0;

/** Prints the status line every time its text changes. */
struct StatusEcho
{
    GainwrightProcessor& processor;
    juce::String last;

    void operator()()
    {
        const auto text = processor.getStatusText();
        if (text != last)
        {
            last = text;
            say ("status: " + text);
        }
    }
};

/** The processor, the file and the transport of one command. */
struct Session
{
    WavInput in;
    std::unique_ptr<GainwrightProcessor> processor;
    std::unique_ptr<BlockPlayer> player;
    std::unique_ptr<StatusEcho> echo;
    ProgressLine* progress = nullptr; // of the pass now playing

    ~Session()
    {
        player.reset();
        processor.reset();
        pumpMessages (0.0);
    }
};

bool analysisFinished (const GainwrightProcessor& p)
{
    const int s = p.status.load();
    return ! p.listening && s != 1 && s != 2 && s != 3;
}

/** Loads --state-in as a host does, and lets the rebuild it asks for run. setStateInformation
    keeps to itself whether the processor took the state, so this takes its two steps one at a
    time: restoreState says whether the block was accepted, and only then is the load rebuilt. */
bool loadState (GainwrightProcessor& p, const juce::String& path)
{
    juce::MemoryBlock data;
    juce::String error;
    if (! readStateFile (path, data, error))
    {
        fail (error);
        return false;
    }
    if (! p.loadState (data.getData(), (int) data.getSize()))
    {
        fail (refusedStateMessage (path, data));
        return false;
    }
    pumpMessages (100.0);
    say ("state loaded: " + juce::String ((juce::int64) data.getSize()) + " bytes from " + path);
    return true;
}

bool saveState (GainwrightProcessor& p, const juce::String& path)
{
    juce::MemoryBlock data;
    p.getStateInformation (data);
    juce::String error;
    if (! writeBinaryFile (path, data, error))
    {
        fail (error);
        return false;
    }
    say ("state saved: " + juce::String ((juce::int64) data.getSize()) + " bytes to " + path);
    return true;
}

/** Builds the processor and reads --set against it, checks the outputs, opens IN, loads
    --state-in, applies --set and prepares the transport. Returns 0, or the exit code of the
    failure: 2 for a bad command line, 1 for a file that cannot be used. */
int openSession (const CommandLine& c, Session& s)
{
    juce::String error;
    s.processor = std::make_unique<GainwrightProcessor>();
    std::vector<Assignment> assignments;
    if (! parseAssignments (*s.processor, c.sets, assignments, error))
    {
        fail (error);
        return 2;
    }
    if (const int code = checkOutputs (inputsOf (c), outputsOf (c), error))
    {
        fail (error);
        return code;
    }
    if (! s.in.open (juce::File::getCurrentWorkingDirectory().getChildFile (c.positional[0]), error))
    {
        fail (error);
        return 1;
    }
    const auto& wav = s.in.form();
    if (wav.truncated())
        fail (cutShortWarning (c.positional[0], wav));
    if (c.stateIn.isNotEmpty() && ! loadState (*s.processor, c.stateIn))
        return 1;
    for (const auto& a : assignments)
        applyAssignment (a);
    s.player = std::make_unique<BlockPlayer> (*s.processor, wav.sampleRate, wav.channels, c.play);
    s.echo = std::make_unique<StatusEcho> (StatusEcho { *s.processor, {} });
    s.player->onIdle = [&s] {
        (*s.echo)();
        if (s.progress != nullptr)
            s.progress->show (s.player->getPlayedFrames());
    };
    pumpMessages (0.0);
    (*s.echo)();
    return 0;
}

/** Plays IN once from its start, into out when given, with a progress line on long files. */
void playPass (Session& s, const juce::String& verb, BlockSink* out)
{
    s.in.rewind();
    ProgressLine line (verb, s.in.form().frames, s.in.form().sampleRate);
    s.progress = &line;
    s.player->play (s.in, s.in.form().frames, out, 0);
    s.progress = nullptr;
}

int takeHop (GainwrightProcessor& p)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    return p.take.hop;
}

bool takeEmpty (GainwrightProcessor& p)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    return p.take.frames.empty();
}

/** Analyze, play IN once, stop, and wait until the processor has finished the analysis. A file
    shorter than one hop is refused before it plays: no frame could be measured in it. */
int analyse (const CommandLine& c, Session& s)
{
    auto& p = *s.processor;
    p.pressAnalyze();
    (*s.echo)();
    const auto& wav = s.in.form();
    if (const int hop = takeHop (p); wav.frames < hop)
    {
        fail (c.positional[0] + " is too short to analyse: it holds " + framesAndSeconds (wav.frames, wav.sampleRate)
              + ", and the analysis measures whole hops of " + juce::String (hop) + " frames (10 ms at "
              + plainNumber (wav.sampleRate) + " Hz); it needs at least " + juce::String (hop) + " frames");
        return 1;
    }
    playPass (s, "analysing", nullptr);
    if (! s.player->stop (finishWaitSeconds, [&p] { return analysisFinished (p); }) && p.listening)
    {
        say ("note: the analysis did not finish by itself after the transport stopped; pressing Analyze");
        p.pressAnalyze();
        (*s.echo)();
    }
    if (takeEmpty (p))
    {
        fail ("nothing was captured from " + c.positional[0] + ": the processor measured no hop of it");
        return 1;
    }
    return 0;
}

bool expectFiles (const CommandLine& c, int count)
{
    if (c.positional.size() != count)
    {
        fail (c.command + " needs " + juce::String (count) + (count == 1 ? " file" : " files") + "\n" + usageText());
        return false;
    }
    return true;
}

juce::String db1 (double db)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f dB", db);
    return text;
}

void printFigures (GainwrightProcessor& p)
{
    for (const auto& line : takeFigureLines (p))
        say (line);
}

/** Checks the number of files, opens the session and, when asked, analyses IN. Returns the exit
    code of a failure (2 for a bad command line, 1 for a file that cannot be used), else 0. */
int sessionError (const CommandLine& c, Session& s, int files, bool analyseFirst)
{
    if (! expectFiles (c, files))
        return 2;
    if (const int code = openSession (c, s))
        return code;
    return analyseFirst ? analyse (c, s) : 0;
}
} // namespace

int runParams (const CommandLine& c)
{
    if (! expectFiles (c, 0))
        return 2;
    GainwrightProcessor processor;
    for (const auto& line : listParameters (processor))
        say (line);
    return 0;
}

int runCapture (const CommandLine& c)
{
    Session s;
    if (const int error = sessionError (c, s, 1, true))
        return error;

    // Printed from the take itself, under the lock: a copy of hours of frames is not needed.
    auto& p = *s.processor;
    juce::StringArray lines;
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        const auto& take = p.take;
        lines.add ("frames captured: " + juce::String ((juce::int64) take.frames.size()) + " (hop " + juce::String (take.hop)
                   + " samples at " + plainNumber (take.sampleRate) + " Hz)");
        for (const auto& [hopIndex, frame] : take.frames)
        {
            if (lines.size() == 9)
                break;
            char line[160];
            std::snprintf (line, sizeof (line), "hop %lld: weighted %.1f dB, full %.1f dB, above 4 kHz %.1f dB, peak %.1f dB",
                           (long long) hopIndex, gw::powerToDb (frame.weighted), gw::powerToDb (frame.full),
                           gw::powerToDb (frame.above4k), gw::amplitudeToDb (frame.peak));
            lines.add (line);
        }
    }
    for (const auto& line : lines)
        say (line);
    return 0;
}

int runPlan (const CommandLine& c)
{
    Session s;
    if (const int error = sessionError (c, s, 1, true))
        return error;
    auto& p = *s.processor;
    for (const auto& line : planLines (p))
        say (line);
    printFigures (p);
    if (c.jsonFile.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (c.jsonFile);
        const auto text = planJson (p) + "\n";
        juce::String error;
        if (! writeBinaryFile (c.jsonFile, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), error))
        {
            fail (error);
            return 1;
        }
        say ("plan written: " + file.getFullPathName());
    }
    return 0;
}

namespace
{
/** The failure to report when the processor's runaway guard silenced part of the pass (its
    output went beyond +30 dBFS or was not a number), or empty. Finite input samples of 10^30
    pass every input check and come out as silence: the file written would hold nothing of the
    ride, so it is not written. */
juce::String runawayMessage (const CommandLine& c, const Session& s, std::int64_t mutedBefore)
{
    const auto muted = s.processor->engine.getRunawayMutedSamples() - mutedBefore;
    if (muted <= 0)
        return {};
    const auto& wav = s.in.form();
    return "the processor's runaway guard silenced " + framesAndSeconds (juce::jmin (muted, wav.frames), wav.sampleRate)
           + " of the " + framesAndSeconds (wav.frames, wav.sampleRate) + " of output, because its samples went beyond "
           + "+30 dBFS (is " + c.positional[0] + " scaled far beyond full scale?); " + c.positional[1] + " was not written";
}

// Plays the input once from the start, streams what came out into a temporary file beside the
// second file named on the command line, saves the state when asked, and only then replaces
// that file; fails, leaving it as it was, when the output holds non-finite samples or the
// processor's runaway guard silenced any of it.
int playOnceAndWrite (const CommandLine& c, Session& s, const juce::String& verb, bool withFigures)
{
    juce::String error;
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (c.positional[1]);
    WavOutput out;
    if (! out.open (outFile, s.in.form(), error))
    {
        fail (error);
        return 1;
    }
    const auto mutedBefore = s.processor->engine.getRunawayMutedSamples();
    playPass (s, withFigures ? "riding" : "playing", &out);
    s.player->stop (0.1, {});

    if (! out.finish (error))
    {
        fail (error);
        return 1;
    }
    if (const auto runaway = runawayMessage (c, s, mutedBefore); runaway.isNotEmpty())
    {
        fail (runaway);
        return 1;
    }
    // The state first: when it cannot be saved, OUT is not replaced either.
    if (c.stateOut.isNotEmpty() && ! saveState (*s.processor, c.stateOut))
        return 1;
    if (! out.commit (error))
    {
        fail (error);
        return 1;
    }
    say (verb + ": " + outFile.getFullPathName() + " (peak " + db1 (out.peakDb()) + ")");
    if (withFigures)
        printFigures (*s.processor);
    return 0;
}
} // namespace

int runRide (const CommandLine& c)
{
    Session s;
    if (const int error = sessionError (c, s, 2, true))
        return error;
    return playOnceAndWrite (c, s, "ridden", true);
}

int runPlay (const CommandLine& c)
{
    if (c.stateIn.isEmpty())
    {
        fail ("play needs --state-in F (a state saved by ride --state-out)");
        return 2;
    }
    Session s;
    if (const int error = sessionError (c, s, 2, false))
        return error;
    return playOnceAndWrite (c, s, "played", false);
}
} // namespace host
