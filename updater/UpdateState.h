#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace fernwick
{
/** The one process-wide, recursive lock every read and write of the update state file holds. */
juce::CriticalSection& stateLock();

/** The per-user update state file, shared by every process of the user that runs the updater:
    per product key the last good feed answer ("answer"), when it was fetched ("checkedAt") and
    the version the user chose to skip ("skip"). Called only from worker threads. */
struct UpdateState
{
    /** "Application Support/Fernwick/Updates/state.json" in the user's application-data folder. */
    static juce::File file();

    /** The file read at most, in bytes; a larger one counts as empty. Entries for a few products
        of the maker take a few kilobytes. */
    static constexpr std::size_t mostFileBytes = 1024 * 1024;
    /** A feed entry longer than this (in characters, as stored) is not stored: a real one takes
        well under a kilobyte. */
    static constexpr int mostAnswerLength = 64 * 1024;

    /** Takes and leaves the inter-process lock once: whether a change made now would hold it.
        False when another process holds it throughout or its lock file cannot be opened. */
    static bool canTakeInterProcessLock();

    /** Puts the inter-process lock on another file (tests use one in their own folder; an empty
        file restores the usual place). */
    static void useLockFile (const juce::File& lockFile);

    /** The entry stored under the slug; void when the file, the object or the key is missing. */
    static juce::var load (const juce::String& slug);

    /** Stores the entry under the slug, keeping every other product's entry. Reports nothing. */
    static void save (const juce::String& slug, const juce::var& entry);

    /** Replaces the slug's entry with what the change makes of it (the change gets the stored
        entry, void when there is none), keeping every other product's entry. The file is read
        once, under the state lock and the inter-process lock, so the change applies to what
        another process may have written a moment ago; when the inter-process lock cannot be
        had, the change applies to the file as read without it. Reports nothing. */
    static void update (const juce::String& slug, const std::function<juce::var (const juce::var&)>& change);
};
} // namespace fernwick
