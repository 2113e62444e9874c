#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The two things the updater asks of the desktop: open a downloaded package with the system's
    default application (the installer) and show a web page in the default browser. On macOS
    both go to the system. Elsewhere a package is never opened (there is no installer for a macOS
    package, and the framework's generic "open document" runs a shell and would execute a file
    that has its run bit set; the request is only recorded), and a page goes to the desktop's
    opener, xdg-open. Tests put a recorder in place of the system, which records each request
    so it can be seen what would have been opened, and opens nothing. Any thread. */
namespace fernwick::platform
{
/** True when the system reports that it opened the file. Always false where nothing is opened. */
bool openDocument (const juce::File& file);

/** Shows the address in the default browser; true when the system took it. An address with a
    character a shell would read (it goes through one on Linux) is not handed over. */
bool openWebPage (const juce::String& url);

/** While on, nothing is opened: every request is recorded, pages count as opened when
    `pagesOpen` says so, and packages never do. Tests turn it on before anything runs. */
void recordInsteadOfOpening (bool on, bool pagesOpen = true);

struct OpenRequest
{
    juce::String kind;   ///< "document" or "page"
    juce::String target; ///< the full path or the address
};

/** The requests recorded, oldest first (at most the last 64). */
std::vector<OpenRequest> recordedRequests();
void clearRecordedRequests();

/** Whether an address may be handed to the browser: http or https, and only the characters of
    a plain address (no quotes, spaces, dollars, backslashes or backticks). */
bool isPlainWebAddress (const juce::String& url);
} // namespace fernwick::platform
