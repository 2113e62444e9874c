#pragma once

#include <juce_core/juce_core.h>

namespace review
{
/** The name of the copy the reset keeps beside the style file. */
inline constexpr const char* styleBackupName = "style-before-reset.json";
/** What the reset leaves in the style file: a file with no songs. */
inline constexpr const char* emptyStyleText = "{\"v\":1,\"songs\":{}}";

/** Copies the style file at `path` to "style-before-reset.json" beside it (replacing an older
    copy; skipped when there is no file or the two are one file) and then replaces it with a file
    of no songs, through a temporary file. Failures are not reported: a copy that cannot be made
    is skipped, a file that cannot be written keeps its content. The caller holds the style
    file's write lock. Returns true when the style file was replaced. */
bool resetStyleFile (const juce::File& path);
} // namespace review
