#include "StyleFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw::stylefile
{
namespace
{
bool lockWhole (int fd, short type, int command) noexcept
{
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    fl.l_type = type;
    for (;;)
    {
        if (fcntl (fd, command, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}
constexpr int longestWaitMs = 1000;

bool lockWholeWithin (int fd, int milliseconds) noexcept
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    for (;;)
    {
        if (lockWhole (fd, F_WRLCK, F_SETLK))
            return true;
        if ((errno != EAGAIN && errno != EACCES) || juce::Time::getMillisecondCounter() >= until)
            return false;
        juce::Thread::sleep (2);
    }
}
} // namespace

juce::File defaultLockFile (const juce::String& name)
{
   #if JUCE_MAC
    const juce::File caches ("~/Library/Caches/com.juce.locks");
    if (caches.createDirectory())
        return caches.getChildFile (name);
    return juce::File ("/tmp/com.juce.locks").getChildFile (name);
   #else
    const juce::File folder ("/var/tmp");
    return (folder.isDirectory() ? folder : juce::File ("/tmp")).getChildFile (name);
   #endif
}

SharedLock::SharedLock (juce::File lockFile) : path (std::move (lockFile)) {}

SharedLock::~SharedLock()
{
    if (handle >= 0)
        ::close (handle);
}

bool SharedLock::enter()
{
    return enterWithin (longestWaitMs);
}

bool SharedLock::tryEnter()
{
    return enterWithin (0);
}

bool SharedLock::enterWithin (int milliseconds)
{
    const std::lock_guard<std::mutex> lock (guard);
    if (holders > 0)
    {
        ++holders;
        return true;
    }

    // Not through a link: in a shared folder such as /var/tmp, a link planted by someone else
    // must not make this process create or open a file of theirs.
    const int fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Waits, when asked to, while another process writes (each write takes milliseconds), but not
    // for ever: a process stopped while it holds the lock must not stop this one. A lock not had
    // in time is a failed write, tried again later.
    if (! lockWholeWithin (fd, milliseconds))
    {
        ::close (fd);
        return false;
    }
    handle = fd;
    holders = 1;
    return true;
}

void SharedLock::exit()
{
    const std::lock_guard<std::mutex> lock (guard);
    jassert (holders > 0);
    if (holders <= 0 || --holders > 0)
        return;
    lockWhole (handle, F_UNLCK, F_SETLK);
    ::close (handle);
    handle = -1;
}
} // namespace gw::stylefile
