#include "InProcessCommands.h"

#include "MessagePump.h"
#include "ParameterListing.h"
#include "PlanReport.h"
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
    Audio in;
    std::unique_ptr<GainwrightProcessor> processor;
    std::unique_ptr<BlockPlayer> player;
    std::unique_ptr<StatusEcho> echo;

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

/** Loads --state-in into the processor and lets a rebuild it asks for run. */
bool loadState (GainwrightProcessor& p, const juce::String& path)
{
    juce::MemoryBlock data;
    juce::String error;
    if (! readBinaryFile (path, data, error))
    {
        fail (error);
        return false;
    }
    p.setStateInformation (data.getData(), (int) data.getSize());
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

/** Reads IN, builds the processor, loads --state-in, applies --set and prepares the transport. */
bool openSession (const CommandLine& c, Session& s)
{
    juce::String error;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (c.positional[0]);
    if (! readWav (file, s.in, error))
    {
        fail (error);
        return false;
    }
    s.processor = std::make_unique<GainwrightProcessor>();
    if (c.stateIn.isNotEmpty() && ! loadState (*s.processor, c.stateIn))
        return false;
    for (const auto& assignment : c.sets)
    {
        if (! setParameter (*s.processor, assignment, error))
        {
            fail (error);
            return false;
        }
    }
    s.player = std::make_unique<BlockPlayer> (*s.processor, s.in.sampleRate, s.in.samples.getNumChannels(), c.play);
    s.echo = std::make_unique<StatusEcho> (StatusEcho { *s.processor, {} });
    s.player->onIdle = [&s] { (*s.echo)(); };
    pumpMessages (0.0);
    (*s.echo)();
    return true;
}

/** Analyze, play IN once, stop, and wait until the processor has finished the analysis. */
void analyse (Session& s)
{
    auto& p = *s.processor;
    p.pressAnalyze();
    (*s.echo)();
    s.player->play (s.in.samples, nullptr, 0);
    if (! s.player->stop (finishWaitSeconds, [&p] { return analysisFinished (p); }) && p.listening)
    {
        say ("note: the analysis did not finish by itself after the transport stopped; pressing Analyze");
        p.pressAnalyze();
        (*s.echo)();
    }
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
    if (! openSession (c, s))
        return 1;
    if (analyseFirst)
        analyse (s);
    return 0;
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

    auto& p = *s.processor;
    gw::AnalysisData take;
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        take = p.take;
    }
    say ("frames captured: " + juce::String ((juce::int64) take.frames.size()) + " (hop " + juce::String (take.hop)
         + " samples at " + plainNumber (take.sampleRate) + " Hz)");
    int shown = 0;
    for (const auto& [hopIndex, frame] : take.frames)
    {
        if (shown++ == 8)
            break;
        char line[160];
        std::snprintf (line, sizeof (line), "hop %lld: weighted %.1f dB, full %.1f dB, above 4 kHz %.1f dB, peak %.1f dB",
                       (long long) hopIndex, gw::powerToDb (frame.weighted), gw::powerToDb (frame.full),
                       gw::powerToDb (frame.above4k), gw::amplitudeToDb (frame.peak));
        say (line);
    }
    return take.frames.empty() ? 1 : 0;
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
        if (! file.replaceWithText (planJson (p) + "\n"))
        {
            fail ("cannot write " + file.getFullPathName());
            return 1;
        }
        say ("plan written: " + file.getFullPathName());
    }
    return 0;
}

namespace
{
// Plays the input once from the start, writes what came out to the second file named on the
// command line and saves the state when asked; fails when the output holds non-finite samples.
int playOnceAndWrite (const CommandLine& c, Session& s, const juce::String& verb, bool withFigures)
{
    juce::AudioBuffer<float> out (s.in.samples.getNumChannels(), s.in.samples.getNumSamples());
    out.clear();
    s.player->play (s.in.samples, &out, 0);
    s.player->stop (0.1, {});

    juce::String error;
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (c.positional[1]);
    if (! writeWav (outFile, out, s.in, error))
    {
        fail (error);
        return 1;
    }
    bool finite = true;
    say (verb + ": " + outFile.getFullPathName() + " (peak " + db1 (peakDb (out, finite)) + ")");
    if (withFigures)
        printFigures (*s.processor);
    if (c.stateOut.isNotEmpty() && ! saveState (*s.processor, c.stateOut))
        return 1;
    return finite ? 0 : 1;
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
