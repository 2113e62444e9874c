/*
 * Takes and releases an exclusive flock() on a named file so that separate processes keep out of
 * each other's way. enter() opens the file and retries until it has the lock or time runs out. fd
 * is set only while the lock is held, and exit() or the destructor gives it back.
 */
#include "PackageLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fernwick
{
namespace
{
constexpr int retryStepMs = 10;
}

juce::File PackageLock::lockFolder()
{
#if JUCE_MAC
    return juce::File ("~/Library/Caches/com.juce.locks");
#else
    const juce::File varTmp ("/var/tmp");
    return varTmp.isDirectory() ? varTmp : juce::File ("/tmp");
#endif
}

PackageLock::PackageLock (const juce::String& lockName) : file (lockFolder().getChildFile (lockName))
{
}

PackageLock::~PackageLock()
{
    exit();
}

PackageLock::Entry PackageLock::enter (int timeoutMs)
{
    // Opening the file a second time would create a rival handle, and flock() would report this
    // object's own lock as busy.
    if (fd >= 0)
        return Entry::entered;

    file.getParentDirectory().createDirectory();
    // Read access is enough for the lock, so a lock file another user of the machine created
    // can be shared; a link planted under the name is not followed.
    const int handle = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (handle < 0)
        return Entry::unavailable;

    // The deadline is tested after each try, so a time-out of 0 still makes one attempt.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);
    for (;;)
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
        {
            fd = handle;
            return Entry::entered;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            ::close (handle);
            return Entry::unavailable;
        }
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            ::close (handle);
            return Entry::busy;
        }
        juce::Thread::sleep (retryStepMs);
    }
}

// Does nothing when the lock isn't held, so calling it twice is harmless. The lock file itself
// stays in the folder.
void PackageLock::exit()
{
    if (fd < 0)
        return;
    ::flock (fd, LOCK_UN);
    ::close (fd);
    fd = -1;
}
} // namespace fernwick
