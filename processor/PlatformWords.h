#pragma once

#include <juce_core/juce_core.h>

/** The words of the window, the guide, the tour, the map and the status that depend on the
    platform Gainwright runs on: the host application the user plays the part in, the protect
    gesture, the undo keys, the computer and the theme that follows the desktop. Every text that
    names one of them is composed from this one table, so a text never speaks of a Mac on Linux.
    The macOS table's words give the texts exactly as macOS users read them. */
namespace gw
{
struct PlatformWords
{
    juce::String host;             ///< the host application, as in "press play in Logic"
    juce::String protectDrag;      ///< the gesture that makes a Protect mark
    juce::String protectClick;     ///< the click that opens a Protect mark
    juce::String undoKey;          ///< the undo shortcut
    juce::String redoKey;          ///< the redo shortcut
    juce::String thisComputer;     ///< as in "Kept on this Mac only"
    juce::String matchSystemTheme; ///< the name of the theme setting that follows the desktop
    juce::String savedWith;        ///< what the project is saved with, as in "saved with the Logic session"
    juce::String keysIntro;        ///< the guide's introduction to the keys: where keys go
    juce::String updateBar;        ///< the guide's text on the update bar: what Update now does here
};

/** The macOS table: Logic, Option, Command and the Mac. */
const PlatformWords& macWords();

/** The Linux table for the named host application ("your host" when the name is empty):
    Shift for Option (window managers take Alt-drags for moving windows), Ctrl for Command. */
PlatformWords linuxWords (const juce::String& hostName);

/** The host application as the framework recognises it, empty when it does not. */
juce::String runningHostName();

/** The running platform's table (on Linux for the running host), or the one a test put in place. */
const PlatformWords& platformWords();

/** Puts a table in place of the running platform's while it lives, so tests can render the
    texts of either platform. Message thread; one at a time. */
class ScopedPlatformWords
{
public:
    explicit ScopedPlatformWords (PlatformWords words);
    ~ScopedPlatformWords();
    ScopedPlatformWords (const ScopedPlatformWords&) = delete;
    ScopedPlatformWords& operator= (const ScopedPlatformWords&) = delete;

private:
    PlatformWords held;
    const PlatformWords* previous;
};
} // namespace gw
