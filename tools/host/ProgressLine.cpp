/*
 * Redraws one status line in place on standard error, erasing the old text before each new one.
 * Drawing records the object in a shared pointer, through which other output finds the line to
 * erase; the destructor resets that pointer so it does not outlive its object. Nothing is locked,
 * so all calls belong on one thread.
 */
#include "ProgressLine.h"

#include "MessagePump.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace host
{
namespace
{
constexpr double redrawMs = 200.0;
// Carriage return and "erase to the end of the line".
const char* const clearLine = "\r\033[K";
// The line now on the terminal; one pass shows at a time.
ProgressLine* current = nullptr;
} // namespace

juce::String clockTime (double seconds)
{
    // Fractions are cut off and negative times count as zero: 3723.9 gives 1:02:03 and 59.9 gives
    // 0:59.
    const auto whole = (long long) std::max (0.0, seconds);
    char text[48];
    if (whole >= 3600)
        std::snprintf (text, sizeof (text), "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf (text, sizeof (text), "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

juce::String ProgressLine::text (const juce::String& verb, std::int64_t frames, std::int64_t totalFrames, double sampleRate)
{
    // An empty total counts as complete, which also avoids dividing by zero.
    const int percent = totalFrames > 0 ? (int) (100 * frames / totalFrames) : 100;
    return verb + " " + clockTime ((double) frames / sampleRate) + " of " + clockTime ((double) totalFrames / sampleRate)
         + " (" + juce::String (percent) + "%)";
}

ProgressLine::ProgressLine (juce::String v, std::int64_t totalFrames, double sampleRate)
    : verb (std::move (v)), total (totalFrames), rate (sampleRate),
      enabled (sampleRate > 0.0 && (double) totalFrames / sampleRate >= longFileSeconds && ::isatty (STDERR_FILENO) == 1)
{
    show (0);
}

ProgressLine::~ProgressLine()
{
    clear();
    if (current == this)
        current = nullptr;
}

void ProgressLine::clear()
{
    if (shown)
        std::cerr << clearLine << std::flush;
    shown = false;
}

void ProgressLine::clearBeforeOutput()
{
    if (current != nullptr)
        current->clear();
}

void ProgressLine::show (std::int64_t frames)
{
    // A call within 200 ms of the last drawing is dropped, not queued.
    if (! enabled || nowMs() - lastMs < redrawMs)
        return;
    lastMs = nowMs();
    shown = true;
    current = this;
    std::cerr << clearLine << text (verb, frames, total, rate) << std::flush;
}
} // namespace host
