#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace host
{
/** A line on the terminal that shows how far a pass over a long file has come:
        riding 1:02:03 of 3:00:00 (34%)
    Written to standard error and only when that is a terminal, so what the commands print on
    standard output, and anything a script reads, stays as it was. Short files show nothing. */
class ProgressLine
{
public:
    /** Files shorter than this many seconds of audio show no progress. */
    static constexpr double longFileSeconds = 60.0;

    ProgressLine (juce::String verb, std::int64_t totalFrames, double sampleRate);
    /** Clears the line, so the next output starts on an empty line. */
    ~ProgressLine();

    /** Shows frames done; redrawn at most a few times a second. */
    void show (std::int64_t frames);

    /** Takes the line off the terminal before another line is printed (it comes back at the
        next show). Message thread. */
    static void clearBeforeOutput();

    /** The text of the line: "riding 1:02:03 of 3:00:00 (34%)". */
    static juce::String text (const juce::String& verb, std::int64_t frames, std::int64_t totalFrames, double sampleRate);

private:
    void clear();

    juce::String verb;
    std::int64_t total;
    double rate;
    bool enabled;
    bool shown = false;
    double lastMs = 0.0;
};

/** A time as h:mm:ss, or m:ss below an hour. */
juce::String clockTime (double seconds);
} // namespace host
