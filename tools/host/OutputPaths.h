#pragma once

#include <juce_core/juce_core.h>

namespace host
{
/** Checks every file a command will write before any audio is processed, so that a run never
    ends by destroying an input or failing after half its work. An output may not be one of the
    inputs or another output (compared by resolved path and, when both exist, by file identity,
    so links and other spellings are caught), a folder or anything but a plain file, nor lie in a
    folder that is missing or cannot be written. Paths are relative to the working folder.
    Returns 0 when every output can be written, else the exit code with the reason in error:
    2 when the command line names one file twice (a bad command line), 1 otherwise. */
int checkOutputs (const juce::StringArray& inputs, const juce::StringArray& outputs, juce::String& error);

struct CommandLine;

/** The files a command reads (IN, --state-in) and writes (OUT and --state-out of ride and play,
    --json of plan), for checkOutputs. */
juce::StringArray inputsOf (const CommandLine& c);
juce::StringArray outputsOf (const CommandLine& c);
} // namespace host
