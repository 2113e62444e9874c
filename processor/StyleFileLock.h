#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace gw::stylefile
{
/** The inter-process lock around writes of the style file: a POSIX write lock on a lock file, in
    the place the framework's own inter-process lock of that name uses, so processes that take
    either exclude each other. Unlike the framework's lock, it reports failure when the lock file
    cannot be opened (a folder in its place, another user's file on a shared machine): a write
    that believes itself alone when it is not loses the other writer's songs.

    POSIX record locks belong to the process, so one object serves the whole process (closing a
    second handle on the file would free the lock under the first); within the process the
    holders count up and down, and the process-wide critical section orders them. */
class SharedLock
{
public:
    explicit SharedLock (juce::File lockFile);
    ~SharedLock();
    SharedLock (const SharedLock&) = delete;
    SharedLock& operator= (const SharedLock&) = delete;

    /** Takes the lock, waiting up to a second while another process holds it. False when it
        cannot be had: the lock file could not be opened or locked, or was held all that time. */
    bool enter();
    /** Takes the lock only when it can be had at once: for the message thread, which must never
        wait for another process. */
    bool tryEnter();
    /** Gives back one successful enter. */
    void exit();

private:
    bool enterWithin (int milliseconds);

    juce::File path;
    std::mutex guard;
    int handle = -1;
    int holders = 0;
};

/** The lock file the framework's inter-process lock of `name` uses on this platform. */
juce::File defaultLockFile (const juce::String& name);
} // namespace gw::stylefile
