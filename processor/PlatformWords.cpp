#include "processor/PlatformWords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace gw
{
namespace
{
std::atomic<const PlatformWords*> wordsInPlace { nullptr };

const PlatformWords& runningPlatformWords()
{
#if JUCE_MAC
    return macWords();
#else
    // The host does not change while the plug-in is loaded.
    static const PlatformWords words = linuxWords (runningHostName());
    return words;
#endif
}
} // namespace

PlatformWords linuxWords (const juce::String& hostName)
{
    const bool named = hostName.isNotEmpty();
    const juce::String host = named ? hostName : juce::String ("your host");
    const juce::String hostWindow = named ? hostName + "'s window" : juce::String ("your host's window");
    return {
        host,
        "Shift-drag",
        "Shift-click",
        "Ctrl-Z",
        "Shift-Ctrl-Z",
        "this computer",
        "Match system",
        "the project in " + host,
        // Whether a key the window leaves alone reaches the host from there depends on the host
        // and its window embedding, so the text promises only what holds in every host.
        "Click the Gainwright window first: keys reach Gainwright only while its window has focus. Keys it "
        "does not use may not reach " + host + " from there; click " + hostWindow + " to use them.",
        "Appears at the bottom when an update is out. Its installer can't be opened on this computer, so "
        "nothing is installed here: get the new version from its page, which Get it and the Fernwick logo "
        "open in your browser. Later hides the bar; Skip this version stops offering it.",
    };
}

juce::String runningHostName()
{
    const juce::PluginHostType hostType;
    if (hostType.type == juce::PluginHostType::UnknownHost)
        return {};
    return hostType.getHostDescription();
}

const PlatformWords& platformWords()
{
    if (const auto* words = wordsInPlace.load())
        return *words;
    return runningPlatformWords();
}

ScopedPlatformWords::ScopedPlatformWords (PlatformWords words)
    : held (std::move (words)), previous (wordsInPlace.exchange (&held))
{
}

ScopedPlatformWords::~ScopedPlatformWords()
{
    wordsInPlace.store (previous);
}
} // namespace gw
