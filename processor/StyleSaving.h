#pragma once

#include <juce_core/juce_core.h>

/** Getting the learned style into the style file when the file resists: a write or a reset that
    cannot take the lock (another process holds it) or cannot write the file (a full disk, a
    folder or a broken link in its place) is tried again at later ticks until it lands, never
    waited for on the message thread; once it has failed several times in a row, the status line
    says so. */
namespace gw::stylefile
{
/** The name of the copy a reset keeps beside the style file. */
inline constexpr const char* backupName = "style-before-reset.json";
/** What a reset leaves in the style file: a file with no songs. */
inline constexpr const char* emptyText = "{\"v\":1,\"songs\":{}}";

/** Copies the style file at `path` to backupName beside it (replacing an older copy; skipped when
    there is no file, the two are one file, or the copy cannot be written) and then replaces it
    with a file of no songs. The caller holds the write lock. Fails, with the reason, when the
    style file was not replaced (it then keeps its content). */
juce::Result resetFile (const juce::File& path);

/** Failures in a row after which the status line tells the user. */
inline constexpr int failuresBeforeSaying = 8;

/** What keeps the style file from being written, as far as the user is told. */
enum class Trouble
{
    none,
    inUse,       // its lock could not be had
    unwritable,  // it could not be written
};

/** The status line's words for `trouble` ("learned style not saved yet: ..."), naming the reset
    when one is waiting; empty for none. */
juce::String troubleText (Trouble trouble, bool resetWaiting);

/** Counts the writes and resets of the style file that did not land. */
class Saving
{
public:
    void landed() noexcept;
    void lockNotHad() noexcept;
    /** A write that had the lock and failed; `reason` goes to the log when the user is told. */
    void writeFailed (const juce::String& reason);

    /** What the user is told now: none until failuresBeforeSaying failures in a row. */
    Trouble trouble() const noexcept;
    int failuresInARow() const noexcept { return failures; }

private:
    void failed (Trouble kind, const juce::String& reason);

    int failures = 0;
    Trouble last = Trouble::none;
};
} // namespace gw::stylefile
