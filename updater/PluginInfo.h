#pragma once

#include <juce_core/juce_core.h>

namespace fernwick
{
/** Who is asking for updates: the window passes {"gainwright", "Gainwright", "1.8.0"}. */
struct PluginInfo
{
    juce::String slug;     ///< lower-case product key: feed key, state-file key, product-page name
    juce::String name;     ///< display name used in messages
    juce::String version;  ///< the running version
};
} // namespace fernwick
