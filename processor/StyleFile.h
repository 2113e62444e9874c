#pragma once

#include "../engine/UserEdits.h"

#include <juce_core/juce_core.h>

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
    through a temporary file beside the target that then replaces it. Callers hold the write lock.
    Returns true when the target was replaced. */
bool writeSong (const juce::File& file, const juce::String& songId, const gw::StyleStats& stats);

/** Held around every write of the style file: the inter-process lock, then the process-wide
    critical section. One lock object serves the whole process: POSIX file locks belong to the
    process, so a second object closing its handle would free the lock under the first. */
class ScopedWriteLock
{
public:
    ScopedWriteLock();
    ~ScopedWriteLock();
    ScopedWriteLock (const ScopedWriteLock&) = delete;
    ScopedWriteLock& operator= (const ScopedWriteLock&) = delete;
};
} // namespace gw::stylefile
