#include "PlatformOpen.h"

#include <atomic>
#include <mutex>

namespace fernwick::platform
{
namespace
{
constexpr size_t maxRecorded = 64;

std::atomic<bool> recording { false };
std::atomic<bool> recordedPagesOpen { true };

std::mutex& recordLock()
{
    static std::mutex m;
    return m;
}

std::vector<OpenRequest>& recorded()
{
    static std::vector<OpenRequest> list;
    return list;
}

void record (const juce::String& kind, const juce::String& target)
{
    const std::lock_guard<std::mutex> hold (recordLock());
    auto& list = recorded();
    if (list.size() >= maxRecorded)
        list.erase (list.begin());
    list.push_back ({ kind, target });
}

#if ! JUCE_MAC
/** The framework hands a page to xdg-open and, failing that, to a list of browsers; without the
    desktop's opener on the path there is no default browser to speak of. */
bool desktopOpenerInstalled()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        if (folder.startsWithChar ('/') && juce::File (folder).getChildFile ("xdg-open").existsAsFile())
            return true;
    return false;
}
#endif
} // namespace

bool isPlainWebAddress (const juce::String& url)
{
    const bool web = url.startsWith ("https://") || url.startsWith ("http://");
    return web && url.length() <= 2048
           && url.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!&()*+,;=%");
}

bool openDocument (const juce::File& file)
{
    if (recording.load())
    {
        record ("document", file.getFullPathName());
        return false;
    }
#if JUCE_MAC
    // The system's workspace opens a package in its installer; no shell is involved.
    return file.startAsProcess();
#else
    record ("document", file.getFullPathName());
    return false;
#endif
}

bool openWebPage (const juce::String& url)
{
    if (recording.load())
    {
        record ("page", url);
        return recordedPagesOpen.load();
    }
    if (! isPlainWebAddress (url))
        return false;
#if JUCE_MAC
    return juce::URL (url).launchInDefaultBrowser();
#else
    // The framework runs the opener through a shell with the address in double quotes, which
    // the plain characters above cannot leave.
    return desktopOpenerInstalled() && juce::URL (url).launchInDefaultBrowser();
#endif
}

void recordInsteadOfOpening (bool on, bool pagesOpen)
{
    recordedPagesOpen.store (pagesOpen);
    recording.store (on);
}

std::vector<OpenRequest> recordedRequests()
{
    const std::lock_guard<std::mutex> hold (recordLock());
    return recorded();
}

void clearRecordedRequests()
{
    const std::lock_guard<std::mutex> hold (recordLock());
    recorded().clear();
}
} // namespace fernwick::platform
