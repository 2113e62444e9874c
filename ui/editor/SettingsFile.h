#pragma once

#include <juce_core/juce_core.h>

/** The editor's own per-user settings file: one JSON object of which the window reads and writes
    "tourOff" and keeps every other key. A file larger than 64 KiB, anything but a regular file,
    text nested deeper than 64 levels or with more than 4096 member names (see
    engine/OutsideText.h), or text that is not a JSON object counts as holding no settings. */
namespace settingsFile
{
inline constexpr juce::int64 sizeLimit = 65536;

/** The settings the file holds, as an object (empty when it holds none). */
juce::var readSettings (const juce::File& file);

/** Whether the file switches the tour off ("tourOff" read as a truth value). */
bool tourSwitchedOff (const juce::File& file);

/** Stores "tourOff": true, keeping the other settings, as multi-line JSON with CR LF line ends
    written through a temporary file; creates the folder. False when the write failed. */
bool switchTourOff (const juce::File& file);
} // namespace settingsFile
