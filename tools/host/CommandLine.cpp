/*
 * Turns the arguments into a CommandLine record and supplies the strict number reading, file
 * access and console output that the commands share. Parsing prints nothing: it stops at the first
 * error and keeps the text in the record. The caller then hands the record to answerHelpOrError,
 * which prints the usage or says that the command should go ahead. Results go to stdout and
 * failures to stderr, and say and fail clear a progress line before they write.
 */
#include "CommandLine.h"

#include "ProgressLine.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace host
{
juce::String usageText()
{
    // The defaults named in this text repeat those in PlayOptions, 512 and 1, and have to change
    // together with them.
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
           "  --set id=value   set a parameter before playing: a number in its range and on its step,\n"
           "                   a choice by name (any case) or number, a switch as on, off, 1 or 0; repeatable\n"
           "  --json FILE      plan: also write the plan as JSON\n"
           "  --state-in F     load a saved processor state before playing\n"
           "  --state-out F    ride: save the processor state afterwards\n"
           "  --plugin PATH    use a built VST3 (.vst3) or LV2 (.lv2 bundle) instead of the linked processor\n";
}

std::optional<double> strictNumber (const juce::String& text)
{
    // sign, digits with at most one point and at least one digit, then an optional exponent
    const auto* p = text.toRawUTF8();
    // strtod alone would also take inf, nan, hexadecimal and trailing text, so the whole form is
    // checked first and start keeps the beginning for it. In -.5e3 the sign is passed, one digit
    // is counted after the point and the exponent runs to the final zero byte, giving -500.
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9')
        ++p, ++digits;
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! (*p >= '0' && *p <= '9'))
            return std::nullopt;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    if (*p != 0)
        return std::nullopt;
    const double value = std::strtod (start, nullptr);
    // A well-formed number can still overflow: 1e999 becomes infinity and is refused here.
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

CommandLine parseCommandLine (int argc, char** argv)
{
    CommandLine c;
    // Moves i on to the value, so the loop does not read it as an argument of its own. A value is
    // taken even if it starts with dashes: --speed -1 is reported as out of range, and --json
    // --block names a file called --block.
    auto needValue = [&] (int& i, const juce::String& flag) -> juce::String {
        if (i + 1 >= argc)
        {
            c.error = flag + " needs a value";
            return {};
        }
        const auto value = juce::String::fromUTF8 (argv[++i]);
        // An empty value would read as the option not given at all.
        if (value.isEmpty())
            c.error = flag + " needs a value, got an empty one";
        return value;
    };

    // Ending at the first error keeps its message from being overwritten. The order of arguments
    // matters too: --help --bogus has already set help and exits with 0, while --bogus --help
    // stops before help is seen and exits with 2.
    for (int i = 1; i < argc && c.ok(); ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--help" || arg == "-h")
            c.help = true;
        else if (arg == "--block")
        {
            const auto v = needValue (i, arg);
            const auto n = strictNumber (v);
            // ok() is tested first so that a missing value keeps its own message. 5e2 passes as
            // 500, while 2.5 fails the comparison with its floor.
            if (c.ok() && (! n || *n != std::floor (*n) || *n < 1.0 || *n > 65536.0))
                c.error = "--block needs a whole number from 1 to 65536 (--block 512), got \"" + v + "\"";
            // Reading n is defined only because ok() still holds: an n without a value has set the
            // error just above.
            c.play.blockSize = c.ok() ? (int) *n : c.play.blockSize;
        }
        else if (arg == "--speed")
        {
            const auto v = needValue (i, arg);
            const auto x = strictNumber (v);
            if (c.ok() && (! x || *x < 0.0))
                c.error = "--speed needs a number of 0 or more (--speed 2 plays twice as fast, 0 as fast as "
                          "possible), got \"" + v + "\"";
            c.play.speed = c.ok() ? *x : c.play.speed;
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
        // This inner block closes the stream before the temporary file takes the target's place.
        // The flush comes before the status is read, since a write error such as a full disk may
        // show only when the buffered bytes go out.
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
    ProgressLine::clearBeforeOutput();
    std::cout << line << std::endl;
}

void fail (const juce::String& line)
{
    // Without this the message would be appended to a progress line still standing on the
    // terminal.
    ProgressLine::clearBeforeOutput();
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
    // 0 is a real exit code, the one for help, so the caller has to test for 0 or more rather than
    // for non-zero.
    return -1;
}

} // namespace host
