#include "PlatformOpen.h"

#include <mutex>

namespace fernwick::platform
{
namespace
{
constexpr size_t maxRecorded = 64;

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

[[maybe_unused]] void record (const juce::String& kind, const juce::String& target)
{
    const std::lock_guard<std::mutex> hold (recordLock());
    auto& list = recorded();
    if (list.size() >= maxRecorded)
        list.erase (list.begin());
    list.push_back ({ kind, target });
}
} // namespace

bool openDocument (const juce::File& file)
{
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
#if JUCE_MAC
    return juce::URL (url).launchInDefaultBrowser();
#else
    record ("page", url);
    return true;
#endif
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
