// gainwright-host: stands in for the plug-in's host on this machine. It plays WAV files through
// the linked GainwrightProcessor block by block, with a transport and the message loop running,
// and prints what the processor did. With --plugin it hands the whole command line to
// gainwright-plugin-host, which loads a built VST3 or LV2 instead (plug-in hosting needs a JUCE
// build of its own, which the plug-in itself must not carry).

#include "CommandLine.h"
#include "InProcessCommands.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

namespace
{
int runPluginHost (char** argv)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto helper = self.getSiblingFile ("gainwright-plugin-host");
    if (! helper.existsAsFile())
    {
        std::cerr << "gainwright-host: " << helper.getFullPathName() << " is missing (build the target gainwright-plugin-host)" << std::endl;
        return 1;
    }
    const auto path = helper.getFullPathName().toStdString();
    argv[0] = const_cast<char*> (path.c_str());
    ::execv (path.c_str(), argv);
    std::cerr << "gainwright-host: cannot run " << path << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto c = host::parseCommandLine (argc, argv);
    if (c.help)
    {
        std::cout << host::usageText();
        return 0;
    }
    if (! c.ok())
    {
        std::cerr << "gainwright-host: " << c.error << "\n" << host::usageText();
        return 2;
    }
    if (c.plugin.isNotEmpty())
        return runPluginHost (argv);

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
