#include "CommandLine.h"

#include <iostream>

namespace host
{
juce::String usageText()
{
    return "usage: gainwright-host COMMAND [ARGS] [OPTIONS]\n"
           "  params                           one line per parameter: ID, name, default, range, text of the default\n"
           "  capture IN.wav                   press Analyze, play IN once, print the frames captured\n"
           "  plan IN.wav [--json FILE]        analyse IN and print the ride plan\n"
           "  ride IN.wav OUT.wav              analyse IN, play it again and write the ridden OUT\n"
           "                                   (with --plugin: analysed in process, ridden through the binary)\n"
           "  play IN.wav OUT.wav --state-in F play IN once through a processor that loaded the state F\n"
           "  check --plugin PATH              load a built VST3 or LV2, print buses and parameters,\n"
           "                                   process audio and report the size of its state\n"
           "options:\n"
           "  --block N        block size in samples (default 512)\n"
           "  --speed X        1 plays in real time (default), 2 twice as fast, 0 as fast as possible\n"
           "  --set id=value   set a parameter before playing (plain value or choice text); repeatable\n"
           "  --json FILE      plan: also write the plan as JSON\n"
           "  --state-in F     load a saved processor state before playing\n"
           "  --state-out F    ride: save the processor state afterwards\n"
           "  --plugin PATH    use a built VST3 (.vst3) or LV2 (.lv2 bundle) instead of the linked processor\n";
}

CommandLine parseCommandLine (int argc, char** argv)
{
    CommandLine c;
    auto needValue = [&] (int& i, const juce::String& flag) -> juce::String {
        if (i + 1 >= argc)
        {
            c.error = flag + " needs a value";
            return {};
        }
        return juce::String::fromUTF8 (argv[++i]);
    };

    for (int i = 1; i < argc && c.ok(); ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--help" || arg == "-h")
            c.help = true;
        else if (arg == "--block")
        {
            const auto v = needValue (i, arg);
            if (c.ok() && (! v.containsOnly ("0123456789") || v.isEmpty() || v.getIntValue() < 1 || v.getIntValue() > 65536))
                c.error = "--block needs a whole number from 1 to 65536";
            c.play.blockSize = v.getIntValue();
        }
        else if (arg == "--speed")
        {
            const auto v = needValue (i, arg);
            if (c.ok() && (! v.containsOnly ("0123456789.") || v.isEmpty() || v.getDoubleValue() < 0.0))
                c.error = "--speed needs a number of 0 or more";
            c.play.speed = v.getDoubleValue();
        }
        else if (arg == "--set")
            c.sets.add (needValue (i, arg));
        else if (arg == "--json")
            c.jsonFile = needValue (i, arg);
        else if (arg == "--state-in")
            c.stateIn = needValue (i, arg);
        else if (arg == "--state-out")
            c.stateOut = needValue (i, arg);
        else if (arg == "--plugin")
            c.plugin = needValue (i, arg);
        else if (arg.startsWith ("--"))
            c.error = "unknown option " + arg;
        else if (c.command.isEmpty())
            c.command = arg;
        else
            c.positional.add (arg);
    }
    if (c.ok() && c.command.isEmpty() && ! c.help)
        c.error = "no command given";
    return c;
}

bool readBinaryFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error)
{
    const juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! f.existsAsFile() || ! f.loadFileAsData (data))
    {
        error = "cannot read " + f.getFullPathName();
        return false;
    }
    return true;
}

bool writeBinaryFile (const juce::String& path, const juce::MemoryBlock& data, juce::String& error)
{
    const juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::TemporaryFile temp (f);
    bool written = false;
    {
        juce::FileOutputStream out (temp.getFile());
        written = out.openedOk() && out.write (data.getData(), data.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (! written || ! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + f.getFullPathName();
        return false;
    }
    return true;
}

void say (const juce::String& line)
{
    std::cout << line << std::endl;
}

void fail (const juce::String& line)
{
    std::cerr << "gainwright-host: " << line << std::endl;
}

int answerHelpOrError (const CommandLine& c)
{
    if (c.help)
    {
        std::cout << usageText();
        return 0;
    }
    if (! c.ok())
    {
        std::cerr << "gainwright-host: " << c.error << "\n" << usageText();
        return 2;
    }
    return -1;
}

} // namespace host
