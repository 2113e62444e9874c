#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The two things the updater asks of the desktop: open a downloaded package with the system's
    default application (the installer) and show a web page in the default browser. On macOS
    they go to the system. Elsewhere nothing is opened: there is no installer for a macOS package,
    and the framework's generic "open document" runs a shell and would execute a file that has
    its run bit set. There each request is only recorded, so it can be seen what would have been
    opened. Any thread. */
namespace fernwick::platform
{
/** True when the system reports that it opened the file. Always false where nothing is opened. */
bool openDocument (const juce::File& file);

/** Shows the address in the default browser; true when the system took it. */
bool openWebPage (const juce::String& url);

struct OpenRequest
{
    juce::String kind;   ///< "document" or "page"
    juce::String target; ///< the full path or the address
};

/** The requests recorded where nothing is opened, oldest first (at most the last 64). */
std::vector<OpenRequest> recordedRequests();
void clearRecordedRequests();
} // namespace fernwick::platform
