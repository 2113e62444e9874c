#pragma once

#include "../engine/UserEdits.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The per-user style file: every song's learned-style statistics, pooled into the edits' style
    base. Shared by every instance on the machine, so every writer holds the inter-process lock and
    then the process-wide critical section; readers take no lock. */
namespace gw::stylefile
{
inline constexpr const char* lockName = "FernwickGainwrightStyle";

/** Songs pooled at most: reading stops once the song count goes past this. */
inline constexpr int songsPooledAfter = 10000;
/** Counts outside 1 .. this are not believed. */
inline constexpr double countAtMost = 100000.0;

struct Pooled
{
    gw::StyleStats base {};
    std::int32_t songs = 0;
};

/** Pools the "songs" of a style file's root, skipping the song `ownId`. */
Pooled pool (const juce::var& root, const juce::String& ownId);

/** Read-modify-write of one song's entry: stores `stats` under `songId` when anything is counted,
    removes the entry otherwise; other songs and unknown members stay as read. Written as one line
    through a temporary file beside the target that then replaces it. An existing file that does
    not read as a style file is first kept aside (see keepAsideName) and a fresh one started, so no
    song in it is lost; when it cannot be moved nothing is written. After a successful write,
    temporary files of earlier writes that were cut short (older than a minute) are removed.
    Callers hold the write lock. Fails, with the reason, when the target was not replaced (it
    then keeps its content byte for byte). */
juce::Result writeSong (const juce::File& file, const juce::String& songId, const gw::StyleStats& stats);

/** A style file read at most: a song takes about 170 bytes, so this is some 90,000 songs (more
    than are read; see mostStyleMembers). */
inline constexpr std::size_t mostStyleBytes = 16 * 1024 * 1024;
/** Member names read at most: one a song, twice the songs pooled. The framework's parser interns
    each name in a sorted table and looks each up among its object's others, so the time grows
    with their square. */
inline constexpr int mostStyleMembers = 2 * songsPooledAfter;

/** The text of the style file; empty when it is missing, no regular file, larger than
    mostStyleBytes or unreadable. */
juce::String readStyleText (const juce::File& file);

/** The root of a style file's text when it can be read and written back without losing a song:
    a JSON object whose "songs", when present, is an object, within the bounds above and those of
    every outside text (see engine/OutsideText.h). Void when it cannot. */
juce::var parseStyleText (const juce::String& text);

/** Whether parseStyleText reads the text. */
bool readableStyleText (const juce::String& text);

/** The name an unreadable style file is kept under beside itself: "style.json" becomes
    "style-unreadable-20261231-142500.json" (local time of `when`). */
juce::String keepAsideName (const juce::File& file, juce::Time when);

/** Held around every write of the style file: the inter-process lock, then the process-wide
    critical section. It never waits for another process: a lock another process holds, or one
    that cannot be had at all, is not held, and the write must not go ahead (it is tried again
    at a later tick). */
class ScopedWriteLock
{
public:
    ScopedWriteLock();
    ~ScopedWriteLock();
    ScopedWriteLock (const ScopedWriteLock&) = delete;
    ScopedWriteLock& operator= (const ScopedWriteLock&) = delete;

    bool held() const noexcept { return isHeld; }

private:
    bool isHeld = false;
};

/** Puts the inter-process lock on another file (tests use one in their own folder; an empty
    file restores the usual place). Only while no write runs. */
void useLockFile (const juce::File& lockFile);
/** The file useLockFile put the lock on; empty for the usual place. */
juce::File lockFileInUse();
} // namespace gw::stylefile
