#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <cstddef>

/** Replacing a whole file so that a full disk, a cut-short write or a killed process never leaves
    it damaged: the new content goes to a hidden temporary file beside the target, every write and
    the flush to the disk are checked, and only a complete file is renamed over the target. When
    anything fails the target keeps its content byte for byte and the temporary file is removed.
    Every file the plug-in replaces (style, presets, settings, update state) is written here. */
namespace gw::files
{
/** Replaces the content of `target` with `size` bytes at `data`, making its folder when missing.
    A link at `target` is followed, so the file it points to is replaced and the link stays; a
    link that points nowhere is not replaced. Fails, with the reason, when the target cannot be
    replaced (a folder in its place, no room, no permission). */
juce::Result replaceContent (const juce::File& target, const void* data, size_t size);

/** The text as UTF-8 without a byte-order mark, every line end written as CR LF. */
juce::Result replaceText (const juce::File& target, const juce::String& text);

/** Whether `name` is that of a temporary file a replacement of `target` makes or made beside it:
    this writer's hidden ".<name>.<hex>.tmp", and those of the framework's writers used before
    ("<stem>_temp<hex><ext>", the hidden ".<stem>_temp<hex><ext>" and ".<stem>_temp<hex>_temp<hex><ext>"
    of a text replace through a temporary file, "<name>.<hex>.tmp"). */
bool isTemporaryOf (const juce::File& target, const juce::String& name);

/** How old a temporary file must be before it counts as left by a writer that died: far longer
    than any write takes. */
inline constexpr juce::int64 staleAfterMilliseconds = 60 * 1000;

/** Removes the temporary files of `target` older than staleAfterMilliseconds. */
void removeStaleTemporaries (const juce::File& target);

/** The one place the bytes reach the disk; tests put a failing one here (a full disk) and put
    back writeToDisk when done. It has the contract of POSIX write(). */
using WriteFunction = ssize_t (*) (int fd, const void* data, size_t size);
ssize_t writeToDisk (int fd, const void* data, size_t size);
void useWriteFunction (WriteFunction);
} // namespace gw::files
