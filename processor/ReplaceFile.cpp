#include "ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw::files
{
namespace
{
std::atomic<WriteFunction> writeFunction { &writeToDisk };

juce::Result failure (const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (error)));
}

/** The file a replacement of `target` writes: the target itself, or what a link there points to
    (followed to the end, so a link the user made stays a link). Nothing for a link to nowhere:
    making a file there would silently cut the user's link. */
std::optional<juce::File> fileToReplace (const juce::File& target, int& error)
{
    struct stat info {};
    if (::lstat (target.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return target;

    char resolved[PATH_MAX];
    if (::realpath (target.getFullPathName().toRawUTF8(), resolved) == nullptr)
    {
        error = errno;
        return std::nullopt;
    }
    return juce::File (juce::String::fromUTF8 (resolved));
}

juce::String randomHex()
{
    return juce::Uuid().toString().substring (0, 16);
}

/** Writes all of the bytes, going on after a write the system cut short; errno tells a failure. */
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = writeFunction.load() (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = ENOSPC; // no progress: the disk takes no more
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}

bool isHexRun (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly ("0123456789abcdefABCDEF");
}

/** "<hex>", "<hex>_<n>" (a taken name numbered) or several of them joined by "_temp". */
bool isFrameworkSuffix (const juce::String& middle)
{
    juce::StringArray parts;
    parts.addTokens (middle, "_", {});
    if (parts.isEmpty())
        return false;
    bool expectHex = true;
    for (const auto& part : parts)
    {
        if (expectHex)
        {
            if (! isHexRun (part))
                return false;
            expectHex = false;
        }
        else if (part.startsWith ("temp") && isHexRun (part.substring (4)))
        {
            // the temporary file of a temporary file
        }
        else if (! part.containsOnly ("0123456789") || part.isEmpty())
        {
            return false;
        }
    }
    return true;
}
} // namespace

ssize_t writeToDisk (int fd, const void* data, size_t size)
{
    return ::write (fd, data, size);
}

void useWriteFunction (WriteFunction f)
{
    writeFunction.store (f != nullptr ? f : &writeToDisk);
}

juce::Result replaceContent (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File())
        return juce::Result::fail ("no file to write");

    int error = 0;
    const auto destination = fileToReplace (target, error);
    if (! destination)
        return failure ("cannot follow the link", target, error);

    const auto folder = destination->getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return failure ("cannot make the folder of", *destination, errno != 0 ? errno : EACCES);

    // O_EXCL: a name taken (by a writer in another process) is never written into; another
    // random name is tried instead.
    juce::File temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile ("." + destination->getFileName() + "." + randomHex() + ".tmp");
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failure ("cannot write beside", *destination, errno);

    // The content must be on the disk before the rename makes it the file: a write that did not
    // all land, or a flush that failed (a full disk can report only then), keeps the old file.
    bool complete = writeAll (fd, static_cast<const char*> (data), size);
    if (complete && ::fsync (fd) != 0)
        complete = false;
    error = complete ? 0 : errno;
    if (::close (fd) != 0 && complete)
    {
        complete = false;
        error = errno;
    }
    if (complete && ::rename (temporary.getFullPathName().toRawUTF8(), destination->getFullPathName().toRawUTF8()) != 0)
    {
        complete = false;
        error = errno;
    }
    if (! complete)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure ("cannot write", *destination, error);
    }
    return juce::Result::ok();
}

juce::Result replaceText (const juce::File& target, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");
    return replaceContent (target, bytes.getData(), bytes.getDataSize());
}

bool isTemporaryOf (const juce::File& target, const juce::String& name)
{
    const auto fileName = target.getFileName();
    // This writer's, and the update state's of before: "<name>.<hex>.tmp", hidden or not.
    for (const auto& start : { "." + fileName + ".", fileName + "." })
        if (name.startsWith (start) && name.endsWith (".tmp")
            && isHexRun (name.substring (start.length(), name.length() - 4)))
            return true;

    // The framework's: "<stem>_temp<suffix><ext>", hidden or not.
    const auto visible = name.startsWithChar ('.') && ! fileName.startsWithChar ('.') ? name.substring (1) : name;
    const auto start = target.getFileNameWithoutExtension() + "_temp";
    const auto extension = target.getFileExtension();
    if (! visible.startsWith (start) || ! visible.endsWith (extension)
        || visible.length() <= start.length() + extension.length())
        return false;
    return isFrameworkSuffix (visible.substring (start.length(), visible.length() - extension.length()));
}

void removeStaleTemporaries (const juce::File& target)
{
    const auto now = juce::Time::getCurrentTime();
    for (const auto& candidate : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        if (isTemporaryOf (target, candidate.getFileName())
            && (now - candidate.getLastModificationTime()).inMilliseconds() > staleAfterMilliseconds)
            candidate.deleteFile();
}
} // namespace gw::files
