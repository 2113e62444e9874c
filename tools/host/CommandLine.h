#pragma once

#include "BlockPlayer.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace host
{
/** The stand-in's command line, shared by the in-process host and the plug-in host so that both
    read the same flags the same way. */
struct CommandLine
{
    juce::String command;          // params, capture, plan, ride, play, check
    juce::StringArray positional;  // IN.wav, OUT.wav
    juce::StringArray sets;        // --set id=value, in order
    juce::String jsonFile;         // --json FILE
    juce::String stateIn;          // --state-in F
    juce::String stateOut;         // --state-out F
    juce::String plugin;           // --plugin PATH
    PlayOptions play;              // --block N, --speed X
    bool help = false;
    juce::String error;            // set when the line cannot be read

    bool ok() const { return error.isEmpty(); }
};

CommandLine parseCommandLine (int argc, char** argv);

/** A decimal number written out in full ("12", "-0.5", "2.5e3"); none for anything else
    ("", ".", "1.2.3", "12abc", "inf", "nan", "0x10") and for a value too large to be finite. */
std::optional<double> strictNumber (const juce::String& text);

/** One line of the command's output, and one line of an error report. */
void say (const juce::String& line);
void fail (const juce::String& line);

/** The usage text printed by --help and after a command-line error. */
juce::String usageText();

/** Answers --help (exit code 0) and a line that cannot be read (exit code 2, with the usage);
    returns -1 when the command should run. */
int answerHelpOrError (const CommandLine& c);

/** Reads a whole file into a memory block (a saved state). */
bool readBinaryFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error);
/** Writes a memory block, replacing the file through a temporary one. */
bool writeBinaryFile (const juce::String& path, const juce::MemoryBlock& data, juce::String& error);
} // namespace host
