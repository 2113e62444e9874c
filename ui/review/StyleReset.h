#pragma once

#include "processor/StyleSaving.h"

#include <juce_core/juce_core.h>

namespace review
{
/** The name of the copy the reset keeps beside the style file. */
inline constexpr const char* styleBackupName = gw::stylefile::backupName;
/** What the reset leaves in the style file: a file with no songs. */
inline constexpr const char* emptyStyleText = gw::stylefile::emptyText;

/** Copies the style file at `path` to "style-before-reset.json" beside it (replacing an older
    copy; skipped when there is no file, the two are one file, or the copy cannot be written) and
    then replaces it with a file of no songs, through a temporary file. The caller holds the style
    file's write lock. Returns true when the style file was replaced; otherwise it keeps its
    content. */
inline bool resetStyleFile (const juce::File& path)
{
    return gw::stylefile::resetFile (path).wasOk();
}
} // namespace review
