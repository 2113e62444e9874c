// gainwright-host: stands in for the plug-in's host on this machine. It plays WAV files through
// the linked GainwrightProcessor block by block, with a transport and the message loop running,
// and prints what the processor did. With --plugin it hands the whole command line to
// gainwright-plugin-host, which loads a built VST3 or LV2 instead (plug-in hosting needs a JUCE
// build of its own, which the plug-in itself must not carry).

#include "CommandLine.h"
#include "InProcessCommands.h"
#include "OutputPaths.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
juce::File pluginHostFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("gainwright-plugin-host");
}

bool pluginHostMissing()
{
    if (pluginHostFile().existsAsFile())
        return false;
    std::cerr << "gainwright-host: " << pluginHostFile().getFullPathName()
              << " is missing (build the target gainwright-plugin-host)" << std::endl;
    return true;
}

/** Replaces this process by the plug-in host with the same command line. */
int execPluginHost (char** argv)
{
    if (pluginHostMissing())
        return 1;
    const auto path = pluginHostFile().getFullPathName().toStdString();
    argv[0] = const_cast<char*> (path.c_str());
    ::execv (path.c_str(), argv);
    std::cerr << "gainwright-host: cannot run " << path << std::endl;
    return 1;
}

/** Runs the plug-in host with these arguments (no shell) and returns its exit code. */
int runPluginHost (const std::vector<std::string>& args)
{
    if (pluginHostMissing())
        return 1;
    const auto path = pluginHostFile().getFullPathName().toStdString();
    std::vector<char*> argv;
    argv.push_back (const_cast<char*> (path.c_str()));
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    std::cout.flush();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::execv (path.c_str(), argv.data());
        ::_exit (127);
    }
    int status = 0;
    if (child < 0 || ::waitpid (child, &status, 0) != child)
        return 1;
    return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
}

/** ride --plugin: Analyze is no parameter of a hosted binary, so the take is analysed in process;
    the project that analysis produced is then played through the binary, which writes OUT. */
int rideThroughPlugin (const host::CommandLine& c)
{
    if (c.positional.size() != 2)
    {
        std::cerr << "gainwright-host: ride needs 2 files\n" << host::usageText();
        return 2;
    }
    // Every output is checked before the analysis, which takes as long as the take.
    juce::String error;
    if (const int code = host::checkOutputs (host::inputsOf (c), host::outputsOf (c), error))
    {
        host::fail (error);
        return code;
    }
    const juce::TemporaryFile state ("gainwright-ride.state");
    const juce::TemporaryFile analysed (".wav");
    int rc = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        auto inProcess = c;
        inProcess.plugin = {};
        inProcess.positional.set (1, analysed.getFile().getFullPathName());
        inProcess.stateOut = state.getFile().getFullPathName();
        std::cout << "analysing in process (Analyze is no parameter of a hosted binary)" << std::endl;
        rc = host::runRide (inProcess);
    }
    if (rc != 0)
        return rc;

    std::vector<std::string> args { "play", c.positional[0].toStdString(), c.positional[1].toStdString(),
                                    "--state-in", state.getFile().getFullPathName().toStdString(),
                                    "--plugin", c.plugin.toStdString(),
                                    "--block", std::to_string (c.play.blockSize),
                                    "--speed", juce::String (c.play.speed).toStdString() };
    if (c.stateOut.isNotEmpty())
    {
        args.push_back ("--state-out");
        args.push_back (c.stateOut.toStdString());
    }
    std::cout << "riding through " << c.plugin << std::endl;
    return runPluginHost (args);
}
} // namespace

int main (int argc, char** argv)
{
    const auto c = host::parseCommandLine (argc, argv);
    if (const int code = host::answerHelpOrError (c); code >= 0)
        return code;
    if (c.plugin.isNotEmpty())
        return c.command == "ride" ? rideThroughPlugin (c) : execPluginHost (argv);

    const juce::ScopedJuceInitialiser_GUI juce;
    if (c.command == "params")
        return host::runParams (c);
    if (c.command == "capture")
        return host::runCapture (c);
    if (c.command == "plan")
        return host::runPlan (c);
    if (c.command == "ride")
        return host::runRide (c);
    if (c.command == "play")
        return host::runPlay (c);
    if (c.command == "check")
    {
        std::cerr << "gainwright-host: check needs --plugin PATH" << std::endl;
        return 2;
    }
    std::cerr << "gainwright-host: unknown command " << c.command << "\n" << host::usageText();
    return 2;
}
