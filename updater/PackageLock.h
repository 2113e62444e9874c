#pragma once

#include <juce_core/juce_core.h>

namespace fernwick
{
/** The lock that keeps installs of one package in several processes (several hosts) from
    working at once: an exclusive lock on a lock file of that name, in the folder where the
    framework keeps its inter-process locks. Unlike the framework's lock (which, on this
    framework version, reports a lock file it could not even open as entered), it tells a lock
    that is busy from one that cannot be taken at all. One thread at a time. */
class PackageLock
{
public:
    enum class Entry
    {
        entered,    ///< held now
        busy,       ///< another process holds it for the whole time-out
        unavailable ///< the lock file cannot be created or opened
    };

    explicit PackageLock (const juce::String& lockName);
    ~PackageLock(); ///< leaves it when held

    /** Tries for at most timeoutMs (every 10 ms) to take the lock. */
    Entry enter (int timeoutMs);
    void exit();
    bool isHeld() const noexcept { return fd >= 0; }

    /** Where the lock files live. */
    static juce::File lockFolder();

    PackageLock (const PackageLock&) = delete;
    PackageLock& operator= (const PackageLock&) = delete;

private:
    juce::File file;
    int fd = -1;
};
} // namespace fernwick
